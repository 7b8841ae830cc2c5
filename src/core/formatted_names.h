// Formatted names and units: how a variable name or a unit text is typeset
// when the formatted-names option is on. A name's text after "_" is a
// subscript, after "|" a superscript; a Greek letter name becomes the letter;
// _DOT, _DDOT, _BAR, _HAT and _TILDE become accents and _PRIME primes. In
// units a number right after a letter is an exponent ("m2" and "m^2", not
// "m2/s"), "_" starts a subscript, "ohm" is Ω and "delta" Δ.
//
// The rule places pieces of text (with their font and offset) and accents;
// it draws nothing. The Solution window, table headers and table printing
// draw the pieces with their own painter, so one rule serves every window.
//
// How to use it:
//   FixedPitchMeasure m;                      // or the window's font metrics
//   NameLayoutParams p{.lineHeight = 16};
//   TypesetText t = TypesetName("x_a|2", m, p);
//   for (const TypesetPiece& piece : t.pieces) draw(piece.text, x + piece.dx, top + piece.dy, piece.font);
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/text_measure.h"

namespace zor {

// The font of a piece drawn in the caller's look (normal or bold text).
inline constexpr int kLookFont = -1;

struct TypesetPiece {
  std::string text;  // UTF-8; Symbol-font letters already mapped to Unicode
  int font = kLookFont;  // kLookFont or a font code of core/text_measure.h
  int dx = 0, dy = 0;    // offset from the item's left and its line's top
};

enum class AccentKind { None, Bar, Hat, Tilde, Dot, DoubleDot };

struct TypesetAccent {
  AccentKind kind = AccentKind::None;
  std::string base;     // the letter under a bar or hat (UTF-8)
  int baseFont = kLookFont;
  int dx = 0, dy = 0;   // Bar, Hat, Tilde: left of the base and line top; dots: centre
  int width = 0;        // width of the base text
  int radius = 0;       // dots
};

struct TypesetText {
  std::vector<TypesetPiece> pieces;
  std::vector<TypesetAccent> accents;
  int width = 0;  // pixels from the item's left to the end of the text
};

struct NameLayoutParams {
  int lineHeight = 16;
  bool hasSuperscripts = false;  // some listed name has a "|": scripts are set further apart
  bool formatted = true;         // the formatted-names option
  double scale = 1.0;            // fixed pixel offsets: 1 on screen, printer ppi / 96
  bool printing = false;
};

// A name as the window draws it. An array element A[3] is always written
// with its index as a subscript (A_3), also with formatted names off.
TypesetText TypesetName(std::string_view name, const TextMeasure& m, const NameLayoutParams& p);

// A name as a line of text: the pieces of TypesetName in order, each on the
// line, lowered (a subscript) or raised (a superscript); an accent is put on
// its letter as a combining mark (x_bar gives "x" with U+0304). The Report
// and the files made of it show names this way, as the windows draw them.
struct NameScriptPiece {
  std::string text;  // UTF-8
  int script = 0;    // 0 on the line, -1 subscript, +1 superscript
  bool operator==(const NameScriptPiece&) const = default;
};
std::vector<NameScriptPiece> NameScriptPieces(std::string_view name, bool formatted = true);

// Units, already put in brackets by the caller ("[m^2/s]"); an empty text
// gives nothing.
TypesetText TypesetUnits(std::string_view bracketedUnits, const TextMeasure& m, double scale = 1.0);

// The units text with "^" put in front of each exponent that the rule finds:
// "[m2]" -> "[m^2]", "[s-1]" -> "[s^-1]", "[kJ/kg-K]" and "[m2/s]" unchanged.
std::string MarkUnitExponents(std::string_view bracketedUnits);

// Text of the Symbol font as Unicode: Greek letters, ∞ (165), ∂ (182),
// · (183) and the angle sign ∠ (208).
std::string SymbolTextToUtf8(std::string_view symbolText);

}  // namespace zor
