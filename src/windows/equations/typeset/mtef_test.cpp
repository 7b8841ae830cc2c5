// MTEF made from the LaTeX form of one equation: the preamble checked
// against the published record layout, golden bytes of each construct,
// the size limit, malformed LaTeX (bounded, never past a buffer; the table
// is also run under the address sanitizer) and the 6-bit text digest.
#include "windows/equations/typeset/mtef.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zor::typeset {
namespace {

using Bytes = std::vector<uint8_t>;

// The display form the LaTeX writer gives one equation.
std::string Display(const std::string& eq) { return "\\begin{displaymath} \n" + eq + "\n\\end{displaymath}\n"; }

Bytes Body(const std::string& eq, MtefBody* info = nullptr) {
  Bytes out;
  const MtefBody b = LatexToMTEF(Display(eq), out);
  if (info != nullptr) *info = b;
  return out;
}

// Records of the body: a character (options, typeface, code, Symbol position
// when the 8-bit option is set), a template, a line.
Bytes Ch(uint8_t options, uint8_t face, uint16_t code) {
  return {2, options, static_cast<uint8_t>(face + 128), static_cast<uint8_t>(code & 0xFF), static_cast<uint8_t>(code >> 8)};
}
Bytes Sym(uint16_t code, uint8_t pos, uint8_t face = 6) {
  Bytes b = Ch(4, face, code);
  b.push_back(pos);
  return b;
}
Bytes Var(char c) { return Ch(0, 3, static_cast<uint8_t>(c)); }
Bytes Num(char c) { return Ch(0, 8, static_cast<uint8_t>(c)); }
Bytes Tmpl(uint8_t selector, uint8_t variation) { return {3, 0, selector, variation, 0}; }
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
// The body around its records: full size and the equation's line, then the
// two end bytes.
Bytes Eqn(std::initializer_list<Bytes> parts) { return Cat({{10, 1, 0}, Cat(parts), {0, 0}}); }

// The published layout of the preamble: the header; an encoding definition
// (19, a zero-ended name); font definitions (17, encoding index, zero-ended
// name); the equation preferences record (18, options, the sizes and the
// spaces as counted arrays of nibble-coded dimensions, each a unit nibble,
// digit nibbles and an end nibble F, the array padded to a whole byte, then
// the counted styles, each a font index and, unless it is 0, a style byte).
// Answers the length it read.
size_t ParsePreamble(const Bytes& b, std::vector<std::string>& names) {
  size_t i = 12;
  auto name = [&] {
    std::string s;
    while (i < b.size() && b[i] != 0) s += static_cast<char>(b[i++]);
    ++i;
    names.push_back(s);
  };
  EXPECT_EQ(b[i++], 19);
  name();
  for (int f = 0; f < 4; ++f) {
    EXPECT_EQ(b[i++], 17);
    ++i;
    name();
  }
  EXPECT_EQ(b[i++], 18);
  EXPECT_EQ(b[i++], 0);
  for (int array = 0; array < 2; ++array) {
    const int count = b[i++];
    size_t nibble = 0;  // nibbles read from b[i]
    auto next = [&] {
      const uint8_t v = nibble % 2 == 0 ? b[i + nibble / 2] >> 4 : b[i + nibble / 2] & 0xF;
      ++nibble;
      return v;
    };
    for (int d = 0; d < count; ++d) {
      EXPECT_LE(next(), 4) << "unit of dimension " << d;
      while (next() != 0xF) {
      }
    }
    i += (nibble + 1) / 2;
  }
  const int styles = b[i++];
  for (int s = 0; s < styles; ++s)
    if (b[i++] != 0) ++i;
  return i;
}

// The preamble is 12 + 22 + 52 + 105 = 191 bytes: every record it lists,
// read by the published layout, ends exactly where the next begins, so the
// equation body starts at 191 (190 would overwrite the last style entry).
TEST(Mtef, PreambleFollowsThePublishedRecordLayout) {
  Bytes p;
  WriteMtefPreamble(p);
  ASSERT_EQ(p.size(), 191u);
  EXPECT_EQ(MtefPreambleSize(), 191u);
  EXPECT_EQ(Bytes(p.begin(), p.begin() + 12), (Bytes{5, 1, 0, 5, 2, 'D', 'S', 'M', 'T', '5', 0, 0}));
  std::vector<std::string> names;
  EXPECT_EQ(ParsePreamble(p, names), p.size());
  EXPECT_EQ(names, (std::vector<std::string>{"WinAllBasicCodePages", "Times New Roman", "Symbol", "Courier New",
                                             "MT Extra"}));
  // Font records: encoding indexes 5, 3, 5, 4.
  EXPECT_EQ(p[34 + 1], 5);
  EXPECT_EQ(p[34 + 18 + 1], 3);
  // A whole equation: the preamble, then its body.
  const MtefEquation eq = EquationToMtef(Display("x"));
  EXPECT_FALSE(eq.tooLong);
  EXPECT_EQ(Bytes(eq.bytes.begin(), eq.bytes.begin() + 191), p);
  EXPECT_EQ(Bytes(eq.bytes.begin() + 191, eq.bytes.end()), Eqn({Var('x')}));
}

struct Golden {
  const char* latex;
  Bytes body;
};

TEST(Mtef, GoldenBytesOfEachConstruct) {
  const Golden cases[] = {
      // Greek letters in typeface 4 with their Symbol positions; \Alpha has no
      // capital row, so its backslash goes and its letters stay.
      {"\\alpha", Eqn({Sym(0x03B1, 97, 4)})},
      {"\\Delta", Eqn({Sym(0x0394, 68, 4)})},
      {"\\Alpha", Eqn({Var('A'), Var('l'), Var('p'), Var('h'), Var('a')})},
      // Subscript: the superscript slot is a null line; superscript: the
      // subscript slot is; the size goes 10, 11 and back to 10.
      {"x_{i}", Eqn({Var('x'), Tmpl(27, 0), {11, 1, 0}, Var('i'), {0, 1, 1, 0, 10}})},
      {"x^{2}", Eqn({Var('x'), Tmpl(28, 0), {11, 1, 1, 1, 0}, Num('2'), {0, 0, 10}})},
      {"x^{y^{z^{w}}}",
       Eqn({Var('x'), Tmpl(28, 0), {11, 1, 1, 1, 0}, Var('y'), Tmpl(28, 0), {12, 1, 1, 1, 0}, Var('z'), Tmpl(28, 0),
            {12, 1, 1, 1, 0}, Var('w'), {0, 0, 12}, {0, 0, 11}, {0, 0, 10}})},
      // Function names: the longest wins, the first letter starts the function.
      {"\\sinh", Eqn({Ch(2, 3, 's'), Var('i'), Var('n'), Var('h')})},
      {"\\sin x", Eqn({Ch(2, 3, 's'), Var('i'), Var('n'), Var('x')})},
      // A command no rule knows: \le is the letters l and e; \leq is the sign.
      {"a \\le b", Eqn({Var('a'), Var('l'), Var('e'), Var('b')})},
      {"a \\leq b", Eqn({Var('a'), Sym(0x2264, 163), Var('b')})},
      {"a=-1", Eqn({Var('a'), Sym(0x003D, 61), Sym(0x2212, 45), Num('1')})},
      {"T=5\xC2\xB0", Eqn({Var('T'), Sym(0x003D, 61), Num('5'), Sym(0x00B0, 176)})},
      {"\\frac{a}{b}", Eqn({Tmpl(11, 0), {1, 0}, Var('a'), {0, 1, 0}, Var('b'), {0, 0}})},
      {"\\sqrt{a}", Eqn({Tmpl(10, 0), {1, 0}, Var('a'), {0, 1, 1, 0}})},
      {"\\left(x\\right)",
       Eqn({Tmpl(1, 3), {1, 0}, Var('x'), {0}, Ch(0, 22, 0x28), Ch(0, 22, 0x29), {0}})},
      {"\\left|x\\right|",
       Eqn({Tmpl(4, 3), {1, 0}, Ch(0, 3, ' '), Var('x'), Ch(0, 3, ' '), {0}, Ch(0, 22, 0xEC07), Ch(0, 22, 0xEC08),
            {0}})},
      {"a\\cdot b\\times c\\infty", Eqn({Var('a'), Sym(0x22C5, 215), Var('b'), Sym(0x00D7, 180), Var('c'),
                                        Sym(0x221E, 165)})},
      // An embellishment marks the characters of its group.
      {"\\dot{x}y", Eqn({Ch(1, 3, 'x'), {6, 0, 2, 0}, Var('y')})},
      {"\\bar{\\omega}", Eqn({Ch(5, 4, 0x03C9), {119}, {6, 0, 17, 0}})},
      // Text in \mbox is upright; its group ends it.
      {"\\mbox{ab}c", Eqn({Ch(2, 1, 'a'), Ch(0, 1, 'b'), Var('c')})},
      // An integral with limits: the integrand ends after the variable that
      // follows "\mbox{\ d}"; its limits at subscript size; the sign is
      // U+222B, the Unicode integral (the MTCode of the published format),
      // at 242 in the Symbol font.
      {"\\int_{0}^{2} t \\mbox{\\ d}t",
       Eqn({Tmpl(15, 113), {1, 0}, Var('t'), Ch(2, 1, ' '), Ch(2, 1, ' '), Ch(2, 1, 'd'), Var('t'), {0, 11, 1, 0},
            Num('0'), {0, 1, 0}, Num('2'), {0, 13}, Sym(0x222B, 242), {10, 0}})},
      {"\\int x \\mbox{\\ d}x",
       Eqn({Tmpl(15, 1), {1, 0}, Var('x'), Ch(2, 1, ' '), Ch(2, 1, ' '), Ch(2, 1, 'd'), Var('x'), {0, 1, 1, 13},
            Sym(0x222B, 242), {10, 0}})},
      {"\\sum\\limits_{i=1}^{n} i}",
       Eqn({Tmpl(16, 112), {1, 0}, Var('i'), {0, 11, 1, 0}, Var('i'), Sym(0x3D, 61), Num('1'), {0, 1, 0}, Var('n'),
            {0, 13}, Sym(0x2211, 229), {10, 0}})},
      {"\\prod\\limits_{k_{1}=1}^{n} k}",
       Eqn({Tmpl(17, 112), {1, 0}, Var('k'), {0, 11, 1, 0}, Var('k'), Tmpl(27, 0), {12, 1, 0}, Num('1'),
            {0, 1, 1, 0, 11}, Sym(0x3D, 61), Num('1'), {0, 1, 0}, Var('n'), {0, 13}, Sym(0x220F, 213), {10, 0}})},
  };
  for (const Golden& c : cases) {
    MtefBody info;
    EXPECT_EQ(Body(c.latex, &info), c.body) << c.latex;
    EXPECT_FALSE(info.unmatchedRight || info.tooComplex) << c.latex;
  }
}

// "\right" without "\left" ends the equation there; the caller plays the
// Unexpected sound.
TEST(Mtef, RightWithoutLeftEndsTheEquation) {
  MtefBody info;
  EXPECT_EQ(Body("a\\right) b", &info), Eqn({Var('a')}));
  EXPECT_TRUE(info.unmatchedRight);
  EXPECT_EQ(Body("a \\end{x} b"), Eqn({Var('a')}));
}

TEST(Mtef, AnEquationPastTheLimitIsRefused) {
  const MtefEquation fits = EquationToMtef(Display(std::string(900, 'x')));
  EXPECT_FALSE(fits.tooLong);
  EXPECT_EQ(fits.bytes.size(), 191u + 3 + 900 * 5 + 2);
  const MtefEquation big = EquationToMtef(Display(std::string(1000, 'x')));
  EXPECT_TRUE(big.tooLong);
  EXPECT_TRUE(big.bytes.empty());
}

// Malformed LaTeX converts without reading or writing past any buffer (the
// table runs under the address sanitizer too): every result is bounded and
// ends its equation.
TEST(Mtef, MalformedLatexStaysInBounds) {
  const std::string forty(40, 'a');
  const std::string cases[] = {
      "", "{{{{", "}}}}", "^", "_", "x^", "x_", "^{", "\\frac", "\\frac{a", "\\frac{a}", "\\sqrt", "\\left",
      "\\left(", "\\left(x", "\\right", "\\int_", "\\int_{", "\\int_{a}^", "\\int_{a}^{b", "\\sum", "\\sum\\limits_{",
      "\\sum\\limits_{i}^{", "\\prod x}", "\\mbox", "\\mbox{", "\\", "\\ ", "\\dot", "\\int x \\mbox{\\ d}",
      "\\int_{" + forty + "}^{" + forty + "} x \\mbox{\\ d}x", "\\sum\\limits_{" + forty + "_{" + forty + "}^{x} y}",
      "\xC2", "\xFF\xFE", std::string(1, '\0') + "x", std::string(300, '{') + "x", std::string(300, '^') + "{x",
      "\\left(" + std::string(150, '_') + "{"};
  for (const std::string& c : cases) {
    for (const std::string& text : {Display(c), c}) {
      const MtefEquation eq = EquationToMtef(text);
      if (eq.tooLong) continue;
      ASSERT_LE(eq.bytes.size(), kMtefMaxBytes) << c;
      ASSERT_GE(eq.bytes.size(), 191u + 5) << c;
      EXPECT_EQ(eq.bytes[eq.bytes.size() - 1], 0) << c;
      EXPECT_EQ(eq.bytes[eq.bytes.size() - 2], 0) << c;
    }
  }
  // Nesting deeper than the construct stack keeps is refused.
  EXPECT_TRUE(EquationToMtef(Display(std::string(300, '{') + "x")).tooLong);
  // A limit text keeps its first 30 characters.
  const MtefEquation eq = EquationToMtef(Display("\\int_{" + forty + "}^{b} x \\mbox{\\ d}x"));
  ASSERT_FALSE(eq.tooLong);
  const Bytes a = Var('a');
  int as = 0;
  for (size_t i = 0; i + a.size() <= eq.bytes.size(); ++i) as += std::equal(a.begin(), a.end(), eq.bytes.begin() + i);
  EXPECT_EQ(as, 30);
}

TEST(Mtef, DumpOfTheTextForm) {
  const std::string firstLine = "% " + std::string(kMtefClipboardFormat.substr(0, 8)) + "!MTEF!...\r\nabcd";
  const std::pair<const char*, const char*> cases[] = {
      {"abcd\r\n", "64 32 12 "},
      {"abcd\n", "64 32 12 "},
      {"abc", "64 32 0 "},  // "abcaaa": one group, then 2 left
      {"% abcd", "64 32 12 "},                      // "% " is dropped
      {firstLine.c_str(), "64 32 12 "},  // the first line names the format
      {"----abcd", "255 255 255 64 32 12 "},
  };
  for (auto [in, out] : cases) EXPECT_EQ(DumpMtefText(in), out) << in;
}

}  // namespace
}  // namespace zor::typeset
