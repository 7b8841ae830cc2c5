#include "windows/equations/typeset/mtef.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "core/textutil.h"

namespace zor::typeset {

namespace {

// Record types.
constexpr uint8_t kEnd = 0, kLine = 1, kChar = 2, kTmpl = 3, kEmbell = 6, kFontDef = 17, kEncodingDef = 19;
// Typesize records.
constexpr uint8_t kSizeFull = 10, kSizeSub = 11, kSizeSub2 = 12, kSizeSymbol = 13;
// Typefaces (written plus 128).
constexpr int kFaceText = 1, kFaceVariable = 3, kFaceGreek = 4, kFaceSymbol = 6, kFaceNumber = 8, kFaceExpand = 22;
// Options of a character record.
constexpr uint8_t kOptEmbell = 1, kOptFuncStart = 2, kOptChar8 = 4;
// Options of a line record: a null line stands for an empty slot.
constexpr uint8_t kLineNull = 1;
// Template selectors.
constexpr uint8_t kTmplParen = 1, kTmplBracket = 3, kTmplBar = 4, kTmplRoot = 10, kTmplFraction = 11,
                  kTmplIntegral = 15, kTmplSum = 16, kTmplProduct = 17, kTmplSub = 27, kTmplSup = 28;
// The integral sign. MTEF characters carry their MTCode, which is Unicode for
// every character Unicode has: U+222B INTEGRAL, at 242 in the Symbol font.
constexpr uint16_t kIntegralCode = 0x222B;
constexpr uint8_t kIntegralSymbolPos = 242;

// Open constructs.
enum Construct : int {
  kSup = 1,
  kSub = 2,
  kNumerator = 3,
  kDenominator = 4,
  kRoot = 5,
  kFence = 6,
  kInName = 8,     // inside an \mbox group or a function name, after its first letter
  kNameStart = 9,  // the first letter of an \mbox group or a function name
  kIntegral = 15,
  kIntegralLimits = 16,
  kSum = 17,
  kProduct = 18,
  kGroup = 20,
};

// Codes that "\leq" and "\geq" become before the reading starts, and the code
// that marks the end of an integrand.
constexpr char kLeq = 14, kGeq = 15, kIntegrandEnd = 1;
// Latin-1 codes of the degree and micro signs (UTF-8 C2 B0, C2 B5).
constexpr uint16_t kDegree = 0xB0, kMicro = 0xB5;

constexpr std::array<uint8_t, 12> kHeader = {5, 1, 0, 5, 2, 'D', 'S', 'M', 'T', '5', 0, 0};

// The equation preferences record: sizes, spacing and styles.
constexpr std::array<uint8_t, 105> kPreferences = {
    0x12, 0x00, 0x08, 0x21, 0x2F, 0x45, 0x8F, 0x44, 0x2F, 0x41, 0x50, 0xF4, 0x10, 0x0F, 0x47, 0x5F, 0x41, 0x50,
    0xF2, 0x1F, 0x1E, 0x41, 0x50, 0xF4, 0x15, 0x0F, 0x41, 0x00, 0xF4, 0x45, 0xF4, 0x25, 0xF4, 0x8F, 0x42, 0x5F,
    0x41, 0x00, 0xF4, 0x10, 0x0F, 0x43, 0x5F, 0x41, 0x00, 0xF4, 0x8F, 0x45, 0xF4, 0x2A, 0x5F, 0x48, 0xF4, 0x8F,
    0x41, 0x00, 0xF4, 0x10, 0x0F, 0x40, 0xF4, 0x8F, 0x41, 0x7F, 0x48, 0xF4, 0x10, 0x0F, 0x41, 0x2A, 0x5F, 0x44,
    0x5F, 0x45, 0xF4, 0x5F, 0x45, 0xF4, 0x5F, 0x41, 0x0F, 0x0C, 0x01, 0x00, 0x01, 0x00, 0x01, 0x02, 0x02, 0x00,
    0x02, 0x00, 0x02, 0x00, 0x01, 0x01, 0x01, 0x00, 0x03, 0x00, 0x01, 0x00, 0x04, 0x00, 0x00};

struct FontDef {
  uint8_t encoding;
  const char* name;
};
constexpr std::array<FontDef, 4> kFonts = {{{5, "Times New Roman"}, {3, "Symbol"}, {5, "Courier New"}, {4, "MT Extra"}}};

// Greek letters, following a..z of the Symbol font; capitals only where marked.
struct Greek {
  const char* name;  // lower case, without the backslash
  bool capital;
  uint16_t lower;
  uint8_t lowerPos;
  uint16_t upper;
  uint8_t upperPos;
};
constexpr std::array<Greek, 24> kGreek = {{
    {"alpha", false, 0x03B1, 97, 0, 0},      {"beta", false, 0x03B2, 98, 0, 0},
    {"chi", false, 0x03C7, 99, 0, 0},        {"delta", true, 0x03B4, 100, 0x0394, 68},
    {"epsilon", false, 0x03B5, 101, 0, 0},   {"phi", true, 0x03C6, 102, 0x03A6, 70},
    {"gamma", true, 0x03B3, 103, 0x0393, 71}, {"eta", false, 0x03B7, 104, 0, 0},
    {"iota", false, 0x03B9, 105, 0, 0},      {"varphi", false, 0x03D5, 106, 0, 0},
    {"kappa", false, 0x03BA, 107, 0, 0},     {"lambda", true, 0x03BB, 108, 0x039B, 76},
    {"mu", false, 0x03BC, 109, 0, 0},        {"nu", false, 0x03BD, 110, 0, 0},
    {"pi", false, 0x03C0, 112, 0, 0},        {"theta", true, 0x03B8, 113, 0x0398, 81},
    {"rho", false, 0x03C1, 114, 0, 0},       {"sigma", true, 0x03C3, 115, 0x03A3, 83},
    {"tau", false, 0x03C4, 116, 0, 0},       {"upsilon", false, 0x03C5, 117, 0, 0},
    {"omega", true, 0x03C9, 119, 0x03A9, 87}, {"xi", true, 0x03BE, 120, 0x039E, 88},
    {"psi", true, 0x03C8, 121, 0x03A8, 89},  {"zeta", false, 0x03B6, 122, 0, 0},
}};

// Function names written upright, letters after the backslash, upper case.
constexpr std::array<const char*, 17> kFunctions = {"\\LN",      "\\LOG",     "\\SIN",     "\\COS",    "\\TAN",
                                                    "\\SINH",    "\\COSH",    "\\TANH",    "\\MIN",    "\\MAX",
                                                    "\\ARCSIN",  "\\ARCCOS",  "\\ARCTAN",  "\\ARCSINH", "\\ARCCOSH",
                                                    "\\ARCTANH", "\\EXP"};


// The character at i as a code: ASCII, the control codes 14 and 15, or the
// degree and micro signs in UTF-8 or Latin-1; n: the bytes it takes.
uint16_t CodeAt(std::string_view s, size_t i, size_t& n) {
  n = 1;
  const auto b = static_cast<unsigned char>(s[i]);
  if (b == 0xC2 && i + 1 < s.size()) {
    const auto next = static_cast<unsigned char>(s[i + 1]);
    if (next == kDegree || next == kMicro) {
      n = 2;
      return next;
    }
  }
  return b;
}

bool IsPlain(uint16_t c) {
  if (c == static_cast<uint16_t>(kLeq) || c == static_cast<uint16_t>(kGeq) || c == '\'' || c == kDegree ||
      c == kMicro)
    return true;
  if (c >= 128) return false;
  const char ch = UpperAscii(static_cast<char>(c));
  return (ch >= 'A' && ch <= 'Z') || (ch != 0 && std::strchr("-0123456789+=/,!:;.<>#`$%", ch) != nullptr);
}

// Characters always written in the Symbol typeface: MTCode and Symbol position.
bool SpecialCode(uint16_t c, uint16_t& code, uint8_t& pos) {
  switch (c) {
    case kDegree: code = 0x00B0; pos = 176; return true;
    case '-': code = 0x2212; pos = 45; return true;
    case '=': code = 0x003D; pos = 61; return true;
    case '+': code = 0x002B; pos = 43; return true;
    case '<': code = 0x003C; pos = 60; return true;
    case '>': code = 0x003E; pos = 62; return true;
    case kLeq: code = 0x2264; pos = 163; return true;
    case kGeq: code = 0x2265; pos = 179; return true;
    default: return false;
  }
}

// Embellishment kinds by pending mark (11 dot, 12 bar, 13 hat, 14 double dot).
uint8_t EmbellKind(int pending) {
  switch (pending) {
    case 11: return 2;
    case 12: return 17;
    case 13: return 9;
    case 14: return 3;
    default: return 0;
  }
}

class Converter {
 public:
  Converter(std::string text, std::vector<uint8_t>& out, size_t maxSize)
      : text_(std::move(text)), upper_(text_), out_(out), max_(maxSize) {
    for (char& c : upper_) c = UpperAscii(c);
  }

  MtefBody Run() {
    Bytes({kSizeFull, kLine, 0});
    size_t p = 0;
    const size_t n = text_.size();
    while (p < n && !stop_) {
      if (!Step(p)) break;
    }
    Bytes({kEnd, kEnd});  // the equation's line and the equation
    return body_;
  }

 private:
  struct Open {
    int kind;
    std::string lower, upper;  // limits of an integral, sum or product
  };

  // One rule at the reading position; false ends the conversion.
  bool Step(size_t& p) {
    const char c = text_[p];
    if (c == ' ' || c == '\r' || c == '\n') {
      ++p;
      return true;
    }
    if (c == '}') {
      CloseBrace(p);
      return true;
    }
    if (c == '_') {
      Push(kSub);
      Template(kTmplSub, 0);
      RaiseSize();
      Line(0);
      p = After('{', p + 1);
      return true;
    }
    if (c == '^') {
      Push(kSup);
      Template(kTmplSup, 0);
      RaiseSize();
      Line(kLineNull);
      Line(0);
      p = After('{', p + 1);
      return true;
    }
    if (c == '\\') return Command(p);
    if (c == kIntegrandEnd && (Top() == kIntegralLimits || Top() == kIntegral)) {
      CloseIntegral();
      ++p;
      return true;
    }
    if (c == '{') {
      Push(kGroup);
      ++p;
      return true;
    }
    p += OtherCharacter(text_, p);
    return true;
  }

  // The rules that begin with a backslash; false ends the conversion.
  bool Command(size_t& p) {
    if (p + 1 < text_.size() && text_[p + 1] == ' ') {
      Plain(' ');
      Plain(' ');
      p += 2;
      return true;
    }
    if (GreekAt(p)) return true;
    if (Is(p, "\\LEFT")) {
      const char fence = At(p + 5);
      Push(kFence);
      const uint8_t sel = fence == '(' ? kTmplParen : fence == '[' ? kTmplBracket : fence == '|' ? kTmplBar : 0;
      Template(sel, 3);
      Line(0);
      if (fence == '|') Plain(' ');
      p = std::min(text_.size(), p + 6);
      return true;
    }
    if (Is(p, "\\RIGHT")) {
      if (Top() != kFence) {
        body_.unmatchedRight = true;
        return false;
      }
      Pop();
      const char fence = At(p + 6);
      if (fence == '|') Plain(' ');
      Byte(kEnd);
      if (fence == ')') {
        Char(0, kFaceExpand, 0x0028);
        Char(0, kFaceExpand, 0x0029);
      } else if (fence == '|') {
        Char(0, kFaceExpand, 0xEC07);
        Char(0, kFaceExpand, 0xEC08);
      } else if (fence == ']') {
        Char(0, kFaceExpand, 0x005B);
        Char(0, kFaceExpand, 0x005D);
      }
      face_ = kFaceVariable;
      Byte(kEnd);
      p = std::min(text_.size(), p + 7);
      return true;
    }
    if (Is(p, "\\FRAC") || Is(p, "\\SQRT")) {
      const bool fraction = Is(p, "\\FRAC");
      Push(fraction ? kNumerator : kRoot);
      Template(fraction ? kTmplFraction : kTmplRoot, 0);
      p = After('{', p + 5);
      Line(0);
      return true;
    }
    if (FunctionAt(p)) return true;
    if (Is(p, "\\IT") || Is(p, "\\RM")) {
      face_ = Is(p, "\\IT") ? kFaceVariable : kFaceText;
      p += 3;
      return true;
    }
    if (Is(p, "\\CDOT")) {
      SymbolChar(0x22C5, 215);
      p += 5;
      return true;
    }
    if (Is(p, "\\TIMES")) {
      SymbolChar(0x00D7, 180);
      p += 6;
      return true;
    }
    for (auto [mark, name] : {std::pair{11, "\\DOT"}, {12, "\\BAR"}, {13, "\\HAT"}, {14, "\\DDOT"}}) {
      if (Is(p, name)) {
        embell_ = mark;
        p += std::strlen(name);
        return true;
      }
    }
    if (Is(p, "\\INT_")) {
      Push(kIntegralLimits);
      Template(kTmplIntegral, 113);
      Line(0);
      p = Limits(p + 5, stack_.empty() ? nullptr : &stack_.back());
      return true;
    }
    if (Is(p, "\\INT")) {
      Push(kIntegral);
      Template(kTmplIntegral, 1);
      Line(0);
      p += 4;
      return true;
    }
    if (Is(p, "\\SUM") || Is(p, "\\PROD")) {
      const bool sum = Is(p, "\\SUM");
      Push(sum ? kSum : kProduct);
      Template(sum ? kTmplSum : kTmplProduct, 112);
      Line(0);
      const size_t at = upper_.find("\\LIMITS_{", p);
      p = at == std::string::npos ? p + (sum ? 4 : 5) : Limits(at + 8, stack_.empty() ? nullptr : &stack_.back());
      return true;
    }
    if (Is(p, "\\MBOX")) {
      Push(kNameStart);
      face_ = kFaceText;
      p = After('{', p + 5);
      return true;
    }
    if (Is(p, "\\INFTY")) {
      SymbolChar(0x221E, 165);
      p += 6;
      return true;
    }
    if (Is(p, "\\END")) return false;
    // A command no rule knows: its backslash is dropped, its letters follow.
    p += OtherCharacter(text_, p);
    return true;
  }

  bool GreekAt(size_t& p) {
    for (const Greek& g : kGreek) {
      const size_t len = std::strlen(g.name);
      if (text_.compare(p + 1, len, g.name) == 0) {
        GreekChar(g.lower, g.lowerPos);
        p += 1 + len;
        return true;
      }
    }
    for (const Greek& g : kGreek) {
      if (!g.capital) continue;
      if (IsNameNoCase(p, g.name)) {
        GreekChar(g.upper, g.upperPos);
        p += 1 + std::strlen(g.name);
        return true;
      }
    }
    return false;
  }

  bool FunctionAt(size_t& p) {
    size_t best = 0;
    for (const char* f : kFunctions)
      if (Is(p, f)) best = std::max(best, std::strlen(f));
    if (best == 0) return false;
    Push(kNameStart);
    for (size_t i = p + 1; i < p + best && !stop_; ++i) {
      Plain(static_cast<unsigned char>(text_[i]));
      if (Top() == kNameStart) stack_.back().kind = kInName;
    }
    Pop();
    p += best;
    return true;
  }

  // Lower and upper limits: the brace group at or after from, and the one
  // after the next "^". Answers the position past the upper limit.
  size_t Limits(size_t from, Open* into) {
    size_t end = from;
    std::string lower = BraceGroup(from, end), upper;
    const size_t caret = text_.find('^', end);
    if (caret != std::string::npos) upper = BraceGroup(caret + 1, end);
    if (into != nullptr) {
      into->lower = std::move(lower);
      into->upper = std::move(upper);
    }
    return end;
  }

  // The text inside the brace group that opens at the first "{" at or after
  // from (nested braces counted), cut to kMtefMaxLimitChars; end: past it.
  std::string BraceGroup(size_t from, size_t& end) const {
    const size_t open = text_.find('{', from);
    if (open == std::string::npos) {
      end = std::max(end, std::min(from, text_.size()));
      return {};
    }
    int depth = 1;
    size_t i = open + 1;
    while (i < text_.size() && depth > 0) {
      if (text_[i] == '{') ++depth;
      else if (text_[i] == '}') --depth;
      ++i;
    }
    const size_t stop = depth == 0 ? i - 1 : text_.size();
    end = i;
    return text_.substr(open + 1, std::min(stop - open - 1, kMtefMaxLimitChars));
  }

  void CloseBrace(size_t& p) {
    ++p;
    switch (Top()) {
      case kSup:
        Bytes({kEnd, kEnd});
        LowerSize();
        Pop();
        break;
      case kSub:
        Bytes({kEnd, kLine, kLineNull, kEnd});
        LowerSize();
        Pop();
        break;
      case kNumerator:
        Byte(kEnd);
        stack_.back().kind = kDenominator;
        p = After('{', p);
        Line(0);
        break;
      case kDenominator:
        Bytes({kEnd, kEnd});
        Pop();
        break;
      case kRoot:
        Bytes({kEnd, kLine, kLineNull, kEnd});
        Pop();
        break;
      case 7:
      case kInName:
      case kNameStart:
      case 10:
        Pop();
        embell_ = 0;
        face_ = kFaceVariable;
        break;
      case kSum:
      case kProduct: {
        const bool sum = Top() == kSum;
        const Open open = stack_.back();
        Byte(kEnd);
        LimitsAndOperator(open, sum ? 0x2211 : 0x220F, sum ? 229 : 213);
        Pop();
        break;
      }
      case kGroup:
        Pop();
        embell_ = 0;
        break;
      default: break;
    }
  }

  void CloseIntegral() {
    if (Top() == kIntegralLimits) {
      const Open open = stack_.back();
      Byte(kEnd);
      LimitsAndOperator(open, kIntegralCode, kIntegralSymbolPos);
    } else {
      Bytes({kEnd, kLine, kLineNull, kSizeSymbol});
      SymbolChar(kIntegralCode, kIntegralSymbolPos);
      Bytes({kSizeFull, kEnd});
    }
    Pop();
  }

  // The lower and upper limit lines, the operator sign and the template's end.
  void LimitsAndOperator(const Open& open, uint16_t code, uint8_t pos) {
    Byte(kSizeSub);
    Line(0);
    LimitText(open.lower);
    Byte(kEnd);
    Line(0);
    LimitText(open.upper);
    Byte(kEnd);
    Byte(kSizeSymbol);
    SymbolChar(code, pos);
    Bytes({kSizeFull, kEnd});
  }

  // A limit: "_{" opens a subscript closed by its "}"; the rest is plain.
  // The limit is written at subscript size, so a subscript in it goes one
  // size further down and comes back to subscript size.
  void LimitText(const std::string& s) {
    const int heldLevel = level_;
    level_ = 1;
    int open = 0;
    for (size_t i = 0; i < s.size() && !stop_;) {
      if (s[i] == '_' && i + 1 < s.size() && s[i + 1] == '{') {
        Template(kTmplSub, 0);
        RaiseSize();
        Line(0);
        ++open;
        i += 2;
      } else if (s[i] == '}' && open > 0) {
        CloseLimitSubscript();
        --open;
        ++i;
      } else {
        size_t n = 1;
        const uint16_t c = CodeAt(s, i, n);
        if (IsPlain(c)) Plain(c);
        i += n;
      }
    }
    // A limit cut short leaves no template open.
    for (; open > 0 && !stop_; --open) CloseLimitSubscript();
    level_ = heldLevel;
  }

  void CloseLimitSubscript() {
    Bytes({kEnd, kLine, kLineNull, kEnd});
    LowerSize();
  }

  // The last rule: a plain character is written, anything else dropped.
  size_t OtherCharacter(std::string_view s, size_t i) {
    size_t n = 1;
    const uint16_t c = CodeAt(s, i, n);
    if (IsPlain(c)) Plain(c);
    if (Top() == kNameStart) stack_.back().kind = kInName;
    return n;
  }

  void Plain(uint16_t c) {
    uint16_t code = 0;
    uint8_t pos = 0;
    if (SpecialCode(c, code, pos)) {
      SymbolChar(code, pos);
      return;
    }
    const int top = Top();
    uint8_t options = (top == kNameStart || top == 10) ? kOptFuncStart : 0;
    if (embell_ != 0) options = kOptEmbell;
    int face = face_;
    if (top != kInName && top != kNameStart && c < 128 &&
        (std::isdigit(c) != 0 || std::strchr("!:$#%'", static_cast<char>(c)) != nullptr))
      face = kFaceNumber;
    Char(options, face, c);
    if (embell_ != 0) Embellishment();
  }

  void GreekChar(uint16_t code, uint8_t pos) {
    Char(static_cast<uint8_t>(kOptChar8 | (embell_ != 0 ? kOptEmbell : 0)), kFaceGreek, code);
    Byte(pos);
    if (embell_ != 0) Embellishment();
  }

  // A character of the Symbol typeface with its font position; clears a
  // pending embellishment.
  void SymbolChar(uint16_t code, uint8_t pos) {
    embell_ = 0;
    Char(kOptChar8, kFaceSymbol, code);
    Byte(pos);
  }

  void Embellishment() { Bytes({kEmbell, 0, EmbellKind(embell_), kEnd}); }

  void Char(uint8_t options, int face, uint16_t code) {
    Bytes({kChar, options, static_cast<uint8_t>(face + 128), static_cast<uint8_t>(code & 0xFF),
           static_cast<uint8_t>(code >> 8)});
  }
  void Template(uint8_t selector, uint8_t variation) { Bytes({kTmpl, 0, selector, variation, 0}); }
  void Line(uint8_t options) { Bytes({kLine, options}); }

  // Subscripts and superscripts go one size down each, to the second
  // subscript size at most, and come back in the same steps.
  void RaiseSize() {
    ++level_;
    Byte(static_cast<uint8_t>(kSizeFull + std::min(level_, kSizeSub2 - kSizeFull)));
  }
  void LowerSize() {
    if (level_ > 0) --level_;
    Byte(static_cast<uint8_t>(kSizeFull + std::min(level_, kSizeSub2 - kSizeFull)));
  }

  void Push(int kind) {
    if (stack_.size() >= kMtefMaxDepth) {
      body_.tooComplex = true;
      stop_ = true;
      return;
    }
    stack_.push_back({kind, {}, {}});
  }
  void Pop() {
    if (!stack_.empty()) stack_.pop_back();
  }
  int Top() const { return stack_.empty() ? 0 : stack_.back().kind; }

  // Position just after the next c at or after from (the end when none).
  size_t After(char c, size_t from) const {
    const size_t at = text_.find(c, std::min(from, text_.size()));
    return at == std::string::npos ? text_.size() : at + 1;
  }
  char At(size_t i) const { return i < text_.size() ? text_[i] : '\0'; }
  bool Is(size_t p, std::string_view upperName) const { return upper_.compare(p, upperName.size(), upperName) == 0; }
  // A backslash and name at p, compared in upper case.
  bool IsNameNoCase(size_t p, std::string_view name) const {
    if (p + 1 + name.size() > upper_.size() || upper_[p] != '\\') return false;
    for (size_t k = 0; k < name.size(); ++k)
      if (upper_[p + 1 + k] != UpperAscii(name[k])) return false;
    return true;
  }

  void Byte(uint8_t b) {
    if (stop_) return;
    if (out_.size() >= max_) {
      body_.tooComplex = true;
      stop_ = true;
      return;
    }
    out_.push_back(b);
  }
  void Bytes(std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) Byte(b);
  }

  const std::string text_;
  std::string upper_;  // text_ in upper case, for the comparisons
  std::vector<uint8_t>& out_;
  const size_t max_;
  std::vector<Open> stack_;
  int level_ = 0;  // subscript and superscript depth
  int face_ = kFaceVariable;
  int embell_ = 0;
  bool stop_ = false;
  MtefBody body_;
};

// The equation part of the display form, with the end of an integrand
// marked and "\leq", "\geq" turned into their codes.
std::string PrepareText(std::string_view latex) {
  std::string t(latex);
  // The opening line "\begin{displaymath} " and its line end (CR LF, or LF).
  if (t.rfind("\\begin{displaymath}", 0) == 0) {
    const size_t eol = t.find('\n');
    t.erase(0, eol == std::string::npos ? t.size() : eol + 1);
  } else {
    t.erase(0, std::min<size_t>(22, t.size()));
  }
  // The integration variable follows "\mbox{\ d}": the integrand ends after it.
  const size_t d = t.find("\\mbox{\\ d}");
  if (t.find("\\int") != std::string::npos && d != std::string::npos) {
    size_t i = d + std::strlen("\\mbox{\\ d}") + 1;
    while (i < t.size() && (IsLetter(t[i]) || IsDigit(t[i]))) ++i;
    t.insert(std::min(i, t.size()), 1, kIntegrandEnd);
  }
  const size_t first = t.find_first_not_of(' ');
  t = first == std::string::npos ? std::string() : t.substr(first, t.find_last_not_of(' ') - first + 1);
  for (auto [from, to] : {std::pair{"\\leq", kLeq}, {"\\geq", kGeq}})
    for (size_t at = t.find(from); at != std::string::npos; at = t.find(from, at + 1)) t.replace(at, 4, 1, to);
  return t;
}

}  // namespace

void WriteMtefPreamble(std::vector<uint8_t>& out) {
  out.insert(out.end(), kHeader.begin(), kHeader.end());
  auto name = [&](const char* s) {
    out.insert(out.end(), s, s + std::strlen(s));
    out.push_back(0);
  };
  out.push_back(kEncodingDef);
  name("WinAllBasicCodePages");
  for (const FontDef& f : kFonts) {
    out.push_back(kFontDef);
    out.push_back(f.encoding);
    name(f.name);
  }
  out.insert(out.end(), kPreferences.begin(), kPreferences.end());
}

size_t MtefPreambleSize() {
  std::vector<uint8_t> v;
  WriteMtefPreamble(v);
  return v.size();
}

MtefBody LatexToMTEF(std::string_view latex, std::vector<uint8_t>& out, size_t maxSize) {
  return Converter(PrepareText(latex), out, maxSize).Run();
}

MtefEquation EquationToMtef(std::string_view latex) {
  MtefEquation eq;
  WriteMtefPreamble(eq.bytes);
  const MtefBody body = LatexToMTEF(latex, eq.bytes, kMtefMaxBytes);
  eq.unmatchedRight = body.unmatchedRight;
  eq.tooLong = body.tooComplex;
  if (eq.tooLong) eq.bytes.clear();
  return eq;
}

std::string DumpMtefText(std::string_view text) {
  std::string t(text);
  if (t.find('\r') != std::string::npos && t.compare(std::min<size_t>(2, t.size()), 8, kMtefClipboardFormat.substr(0, 8)) == 0) {
    size_t eol = t.find('\r');
    if (eol + 1 < t.size() && t[eol + 1] == '\n') ++eol;
    t.erase(0, eol + 1);
  }
  std::string kept;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '%' && i + 1 < t.size() && t[i + 1] == ' ') {
      ++i;
      continue;
    }
    // Line ends of either kind.
    if (t[i] == '\r' || t[i] == '\n') continue;
    kept += t[i];
  }
  kept += "aaa";
  static constexpr std::string_view kDigits = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-";
  auto value = [](char c) -> uint32_t {
    const size_t at = kDigits.find(c);
    return at == std::string_view::npos ? 0 : static_cast<uint32_t>(at);  // an unknown character counts as 0
  };
  std::string out;
  for (size_t i = 0; kept.size() - i > 4; i += 4) {
    const uint32_t v = value(kept[i]) + 64 * value(kept[i + 1]) + 4096 * value(kept[i + 2]) + 262144 * value(kept[i + 3]);
    for (int b = 0; b < 3; ++b) out += std::to_string((v >> (8 * b)) & 0xFF) + " ";
  }
  return out;
}

}  // namespace zor::typeset
