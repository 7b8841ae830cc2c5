#include "core/charsets.h"

#include "core/errors.h"

namespace zor {

std::string OperatorChars;
std::string NameDelimiters;
std::string BracketFreeDelimiters;
std::string NumberChars;
std::string IntegerChars;
std::string UpperLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
char StatementSeparator = ';';
char ListSeparator = ',';
char DigitGroupingChar = ',';
char DecimalSeparator = '.';
char DataFileDecimalChar = '.';
std::array<unsigned char, 256> OperatorCodeTable{};
std::array<bool, 256> NameDelimiterTable{};

namespace {

char g_userDecimalSeparator = '.';

void Build(char list, char statement, char decimal, char grouping) {
  ListSeparator = list;
  StatementSeparator = statement;
  DecimalSeparator = decimal;
  DigitGroupingChar = grouping;
  OperatorChars = std::string{kEndMarkChar, ')', '(', list, '+', '-', '=', '*',
                              '/', kUnaryMinusChar, '^', ':'};
  // With a decimal point the separators ",", ":" and ";" all delimit names;
  // with a decimal comma the "," becomes a number character and ";" and ":"
  // take the places of "," and ";".
  const char colonSlot = ':';
  const char semiSlot = decimal == ',' ? ':' : ';';
  NameDelimiters = std::string{' ', '=', '+', '-', '*', '/', '^', '(', ')', '{', '}',
                               list, colonSlot, semiSlot, '[', ']', kUnaryMinusChar,
                               '\r', '"'};
  // The bracket-free set keeps its decimal-point contents in both
  // conventions (",", ":" and ";" all delimit).
  BracketFreeDelimiters = std::string{' ', '=', '+', '-', '*', '/', '^', '(', ')', '{', '}',
                                      ',', ':', ';', kUnaryMinusChar, '\r', '"'};
  NumberChars = std::string("0123456789") + decimal + "E+-";
  IntegerChars = std::string("0123456789") + decimal;
  UpperLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  OperatorCodeTable.fill(0);
  for (size_t k = OperatorChars.size(); k-- > 0;)
    OperatorCodeTable[static_cast<unsigned char>(OperatorChars[k])] = static_cast<unsigned char>(k + 1);
  NameDelimiterTable.fill(false);
  for (char c : NameDelimiters) NameDelimiterTable[static_cast<unsigned char>(c)] = true;
}

}  // namespace

void SetDecimalPointCharsets() { Build(',', ';', '.', ','); }
void SetDecimalCommaCharsets() { Build(';', ':', ',', '.'); }

bool InitCharacterSets(char systemDecimalSeparator) {
  DataFileDecimalChar = systemDecimalSeparator;
  SetDecimalPointCharsets();
  g_userDecimalSeparator = '.';
  if (systemDecimalSeparator == '.') return true;
  bool ok = true;
  if (systemDecimalSeparator != ',') {
    Alert(LoadMessage(kMsgDecimalSeparator), kAlertWarning, true);
    ok = false;
  }
  SetDecimalCommaCharsets();
  g_userDecimalSeparator = ',';
  return ok;
}

char UserDecimalSeparator() { return g_userDecimalSeparator; }
void KeepCharsetsAsUsers() { g_userDecimalSeparator = DecimalSeparator; }
void RestoreUserCharsets() {
  if (DecimalSeparator == g_userDecimalSeparator) return;
  if (g_userDecimalSeparator == ',')
    SetDecimalCommaCharsets();
  else
    SetDecimalPointCharsets();
}

// The character sets are valid before start-up runs (tests and tools that
// never call InitializeProgram see the decimal-point forms).
namespace {
struct CharsetInit {
  CharsetInit() { SetDecimalPointCharsets(); }
} charsetInit;
}  // namespace

}  // namespace zor
