// Character sets and separators of the equation language. They are chosen once
// at start-up from the system's decimal separator and never change during a
// run: with a decimal point, arguments are separated by "," and statements on
// one line by ";"; with a decimal comma, by ";" and ":" (":=" is never a
// separator).
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace zor {

// Internal marks written into the working copy of a statement.
inline constexpr char kEndMarkChar = static_cast<char>(193);     // end of expression
inline constexpr char kUnaryMinusChar = static_cast<char>(192);  // unary minus

// 12 characters; the 1-based position of a character is its operator code and
// its precedence in the compiler, so the order is fixed:
// end mark, ")", "(", list separator, "+", "-", "=", "*", "/", unary minus, "^", ":".
extern std::string OperatorChars;
// 19 characters that end a name: blank = + - * / ^ ( ) { } , : ; [ ] unary
// minus, carriage return, double quote (decimal comma: ";"->":" and ","->";").
extern std::string NameDelimiters;
// The decimal-point NameDelimiters without "[" and "]" (17 characters); the
// same in both conventions.
extern std::string BracketFreeDelimiters;
// "0123456789.E+-" ("," in place of "." with a decimal comma).
extern std::string NumberChars;
// The ten digits followed by DecimalSeparator.
extern std::string IntegerChars;
extern std::string UpperLetters;  // "A".."Z"
extern char StatementSeparator;   // ';' or ':'
extern char ListSeparator;        // ',' or ';'
extern char DigitGroupingChar;    // ',' or '.'
extern char DecimalSeparator;     // '.' or ','
// The system's decimal separator as found at start-up: the decimal character
// of data files written and read by the program.
extern char DataFileDecimalChar;

// Sets every character set to its decimal-point form ("." decimal).
void SetDecimalPointCharsets();
// Sets every character set to its decimal-comma form ("," decimal).
void SetDecimalCommaCharsets();
// Sets the character sets for the system's decimal separator: "." gives the
// decimal-point forms, "," the decimal-comma forms, any other character shows
// message 396 once (Alert kind 4 with sound) and uses the decimal-comma forms.
// Returns false when message 396 was shown.
bool InitCharacterSets(char systemDecimalSeparator);
// The user's convention: the decimal separator the start-up chose (the
// system's, or the one a distributable program sets). A document's $KEYBOARD
// changes the sets for that document only; the document reset puts the
// user's back.
char UserDecimalSeparator();
void KeepCharsetsAsUsers();
void RestoreUserCharsets();

// Per byte: its operator code and whether it is a name delimiter, made with
// the sets above (the compiler asks for every character of every equation).
extern std::array<unsigned char, 256> OperatorCodeTable;
extern std::array<bool, 256> NameDelimiterTable;

// Operator code of c: its 1-based position in OperatorChars, 0 for none.
inline int OperatorCode(char c) { return OperatorCodeTable[static_cast<unsigned char>(c)]; }
inline bool IsNameDelimiter(char c) { return NameDelimiterTable[static_cast<unsigned char>(c)]; }
inline bool IsNumberChar(char c) { return NumberChars.find(c) != std::string::npos; }
inline bool IsDecimalComma() { return DecimalSeparator == ','; }

}  // namespace zor
