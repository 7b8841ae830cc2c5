#include "core/formatted_names.h"

#include <cmath>

#include "core/binio.h"
#include "core/greek_names.h"
#include "core/textutil.h"

namespace zor {
namespace {

// Converts a name part to its display code; true when its stem is a Greek
// letter.
bool GreekStem(std::string& part) {
  bool greek = false;
  GreekName(part, 255, greek);
  return greek;
}

constexpr char kSuperMark = '\x0E';  // "|" of a name, once coded
constexpr char32_t kMiddleDot = 0xB7;
constexpr char32_t kSymbolOn = 5, kSymbolOff = 6;


// Code points of a UTF-8 text; a byte that starts no valid sequence stands
// for itself (code page 1252 bytes left in older texts).
std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    bool ok = n >= 0 && i + static_cast<size_t>(n) < s.size() + (n == 0 ? 1 : 0);
    char32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; ok && k <= n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((d & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if (!ok || (n == 1 && cp < 0x80)) {
      out += static_cast<char32_t>(c);
      ++i;
    } else {
      out += cp;
      i += static_cast<size_t>(n) + 1;
    }
  }
  return out;
}

std::string EncodeUtf8(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) AppendUtf8(out, c);
  return out;
}

// A piece of name text (bytes, Symbol codes when symbol) as drawable UTF-8.
std::string PieceText(const std::string& bytes, bool symbol) {
  if (symbol) return SymbolTextToUtf8(bytes);
  // Names are ASCII; any other byte is taken as it stands.
  return EncodeUtf8(DecodeUtf8(bytes));
}

void ApplyCodes(std::string& s) {
  ReplaceAllAnsi("\\_", "__", s);
  ReplaceAllAnsi("\\^", "_^", s);
  ReplaceAllAnsi("\\.", "_.", s);
  ReplaceAllAnsi("\\:", "_:", s);
  ReplaceAllAnsi("\\~", "_~", s);
  ReplaceAllAnsi("|", std::string("_") + kSuperMark, s);
}

bool IsAccentCode(char c) { return c == '_' || c == '.' || c == '^' || c == '~' || c == ':'; }

}  // namespace

std::string SymbolTextToUtf8(std::string_view symbolText) {
  std::string out;
  for (unsigned char c : symbolText) {
    switch (c) {
      case 182: AppendUtf8(out, 0x2202); break;  // partial derivative
      case 183: AppendUtf8(out, 0x00B7); break;  // middle dot
      case 208: AppendUtf8(out, 0x2220); break;  // angle
      default: {
        const std::u32string u = SymbolToUnicode(std::string(1, static_cast<char>(c)));
        for (char32_t cp : u) AppendUtf8(out, cp);
      }
    }
  }
  return out;
}

TypesetText TypesetName(std::string_view name, const TextMeasure& m, const NameLayoutParams& p) {
  TypesetText out;
  std::string s(name.substr(0, std::min<size_t>(name.size(), 30)));
  // An array element: its index becomes a subscript.
  if (!s.empty() && s.back() == ']') {
    s.pop_back();
    const size_t b = s.find('[');
    if (b != std::string::npos) s[b] = '_';
  }
  bool greek = false;
  if (p.formatted) {
    PrimeSuffixToQuotes(s, 255);
    greek = GreekStem(s);
    ApplyCodes(s);
  }
  const int q = p.hasSuperscripts ? 5 : 3;
  const int superDy = -(p.lineHeight / q) - 1;
  const int subDy = p.lineHeight / q;
  auto add = [&](const std::string& bytes, bool symbol, int font, int dx, int dy) {
    TypesetPiece piece;
    piece.text = PieceText(bytes, symbol);
    piece.font = font;
    piece.dx = dx;
    piece.dy = dy;
    const int w = m.TextWidth(font == kLookFont ? kFontNormal : font, piece.text);
    if (!piece.text.empty()) out.pieces.push_back(std::move(piece));
    return w;
  };
  const int baseFont = greek ? kFontSymbol : kLookFont;

  const size_t us = s.find('_');
  if (us == std::string::npos || !p.formatted) {
    out.width = add(s, greek, baseFont, 0, 0);
    return out;
  }
  const std::string base = s.substr(0, us);
  int e = add(base, greek, baseFont, 0, 0);
  const int baseWidth = e;
  std::string rest = s.substr(us + 1);

  // A second part on the baseline (the "_@" of a name such as DELTAx).
  if (!rest.empty() && rest[0] == '@') {
    rest.erase(0, 1);
    const bool g2 = GreekStem(rest);
    if (!rest.empty() && rest.back() == '@') rest.pop_back();
    ApplyCodes(rest);
    const size_t next = rest.find('_');
    const std::string part = rest.substr(0, next);
    e += add(part, g2, g2 ? kFontSymbol : kFontNormal, e, 0);
    rest = next == std::string::npos ? std::string() : rest.substr(next + 1);
  }

  // A superscript is drawn before a subscript that precedes it in the name.
  const size_t k = rest.find(kSuperMark);
  if (k != std::string::npos && k >= 1 && rest[k - 1] == '_' && rest.find('_', k) == std::string::npos) {
    if (IsAccentCode(rest[0])) {
      std::string r = rest.substr(0, 1) + rest.substr(k) + (k >= 2 ? rest.substr(1, k - 2) : "");
      if (r.size() > 2 && r.back() == '_') r.pop_back();
      rest = r;
    } else {
      rest = rest.substr(k) + "_" + rest.substr(0, k - 1);
    }
  }

  // Accents over the base.
  int r = static_cast<int>(std::lround(p.scale));
  if (m.SizeIndex() >= 5) r = p.printing ? r * 3 / 2 : r * 2;
  r = std::max(r, 1);
  auto accent = [&](AccentKind kind) {
    TypesetAccent a;
    a.kind = kind;
    a.base = PieceText(base.substr(0, 1), greek);
    a.baseFont = baseFont;
    a.width = baseWidth;
    a.radius = r;
    if (kind == AccentKind::Dot) {
      a.dx = baseWidth / 2;
    } else if (kind == AccentKind::DoubleDot) {
      a.dx = baseWidth / 2 - r - static_cast<int>(std::lround(p.scale));
    } else if (kind == AccentKind::Tilde) {
      a.dy = -static_cast<int>(std::lround(m.TextHeight() * 0.75 * 1.25 / 2));
    }
    out.accents.push_back(a);
  };
  if (!rest.empty()) {
    const char c = rest[0];
    if (c == '_') {
      accent(AccentKind::Bar);
      rest.erase(0, 1);
    } else if (c == '^') {
      if (base.size() < 3) accent(AccentKind::Hat);
      rest.erase(0, 1);
    } else if (c == '~') {
      if (base.size() < 3) accent(AccentKind::Tilde);
      rest.erase(0, 1);
    } else if (c == '.') {
      accent(AccentKind::Dot);
      rest.erase(0, 1);
    }
    if (!rest.empty() && rest[0] == ':') {
      accent(AccentKind::DoubleDot);
      rest.erase(0, 1);
    }
  }

  // The superscript.
  int sup = 0;
  if (!rest.empty() && rest[0] == kSuperMark) {
    const size_t next = rest.find('_', 1);
    const std::string part = rest.substr(1, next == std::string::npos ? std::string::npos : next - 1);
    sup = add(part, false, part == "-" ? kFontNormal : kFontSmall, e, superDy);
    rest = next == std::string::npos ? std::string() : rest.substr(next);
  }

  // Subscripts: X_a_b shows X with the subscript "a,b".
  bool anySub = false;
  while (!rest.empty()) {
    if (rest[0] == '_') rest.erase(0, 1);
    if (rest.empty()) break;
    const size_t next = rest.find('_');
    std::string part;
    if (next == std::string::npos) {
      part = rest;
      rest.clear();
    } else {
      part = rest.substr(0, next + 1);
      rest = rest.substr(next + 1);
    }
    const bool g = GreekStem(part);
    if (g) {
      const size_t mark = part.find("_@");
      if (mark != std::string::npos) part.erase(mark);
    }
    if (!part.empty() && part[0] == kSuperMark) part.erase(0, 1);
    if (next != std::string::npos && !part.empty() && part.back() == '_') part.back() = ',';
    const int w = add(part, g, g ? kFontSmallSymbol : kFontSmall, e, subDy);
    e += w;
    if (!anySub && sup > w) e += sup - w;  // the narrower script is padded to the wider
    anySub = true;
  }
  // A superscript alone still takes its room.
  if (!anySub && sup > 0) e = std::max(e, baseWidth + sup);
  out.width = e;
  return out;
}

std::vector<NameScriptPiece> NameScriptPieces(std::string_view name, bool formatted) {
  const FixedPitchMeasure m;
  NameLayoutParams p;
  p.formatted = formatted;
  const TypesetText t = TypesetName(name, m, p);
  std::vector<NameScriptPiece> out;
  for (const TypesetPiece& piece : t.pieces) {
    const int script = piece.dy > 0 ? -1 : piece.dy < 0 ? 1 : 0;
    if (!out.empty() && out.back().script == script) out.back().text += piece.text;
    else out.push_back({piece.text, script});
  }
  if (!t.accents.empty() && !out.empty() && out[0].script == 0) {
    // The accents stand over the name's first letter.
    std::u32string head = DecodeUtf8(out[0].text);
    std::u32string marks;
    for (const TypesetAccent& a : t.accents) {
      switch (a.kind) {
        case AccentKind::Bar: marks += U'\u0304'; break;
        case AccentKind::Hat: marks += U'\u0302'; break;
        case AccentKind::Tilde: marks += U'\u0303'; break;
        case AccentKind::Dot: marks += U'\u0307'; break;
        case AccentKind::DoubleDot: marks += U'\u0308'; break;
        case AccentKind::None: break;
      }
    }
    if (!head.empty()) head.insert(1, marks);
    out[0].text = EncodeUtf8(head);
  }
  return out;
}

std::string MarkUnitExponents(std::string_view bracketedUnits) {
  std::string t(bracketedUnits);
  static const std::string kSet = "-0123456789";
  for (size_t p = 1; p < t.size(); ++p) {
    const char before = static_cast<char>(std::toupper(static_cast<unsigned char>(t[p - 1])));
    const char at = t[p];
    char after = p + 1 < t.size() ? t[p + 1] : '9';
    if (after == ' ' || after == ']') after = '9';
    if (before < 'A' || before > 'Z') continue;
    if (kSet.find(at) == std::string::npos || kSet.find(after) == std::string::npos) continue;
    const bool digit = at >= '0' && at <= '9';
    const bool minusBeforeDigit = at == '-' && after >= '0' && after <= '9';
    if (digit || minusBeforeDigit) {
      t.insert(p, 1, '^');
      ++p;
    }
  }
  return t;
}

TypesetText TypesetUnits(std::string_view bracketedUnits, const TextMeasure& m, double scale) {
  TypesetText out;
  if (bracketedUnits.empty()) return out;
  std::string t(bracketedUnits);
  ReplaceAllAnsi("**", "^", t);
  for (char& c : t)
    if (static_cast<unsigned char>(c) == 192) c = '-';  // the internal unary minus
  t = MarkUnitExponents(t);
  t = ReplaceAllNoCase("OHM", "\x05W\x06", t);
  t = ReplaceAllNoCase("DELTA", "\x05" "D\x06", t);
  const std::u32string u = DecodeUtf8(t);

  const int up = static_cast<int>(std::lround(2 * scale));
  const int down = static_cast<int>(std::lround(6 * scale));
  int x = 0, dy = 0;
  bool symbol = false, exponent = false, subscript = false;
  int depth = 0, exponentDepth = 0;
  bool groupOpen = false;  // the exponent is a parenthesised group
  TypesetPiece cur;
  bool curSymbol = false;
  auto font = [&] {
    const bool small = exponent || subscript;
    return symbol ? (small ? kFontSmallSymbol : kFontSymbol) : (small ? kFontSmall : kFontNormal);
  };
  auto flush = [&] {
    if (cur.text.empty()) return;
    cur.text = curSymbol ? SymbolTextToUtf8(cur.text) : cur.text;
    x += m.TextWidth(cur.font, cur.text);
    out.pieces.push_back(cur);
    cur = TypesetPiece{};
  };
  auto draw = [&](char32_t c) {
    const int f = font();
    if (!cur.text.empty() && (cur.font != f || cur.dy != dy || curSymbol != symbol)) flush();
    if (cur.text.empty()) {
      cur.font = f;
      cur.dx = x;
      cur.dy = dy;
      curSymbol = symbol;
    }
    if (symbol && c < 0x100) cur.text += static_cast<char>(c);
    else AppendUtf8(cur.text, c);
  };
  auto endExponent = [&] {
    flush();
    exponent = false;
    groupOpen = false;
    dy += up;
  };
  auto endSubscript = [&] {
    flush();
    subscript = false;
    dy -= down;
  };
  auto isEnd = [](char32_t c) {
    return c == ' ' || c == ']' || c == '*' || c == '/' || c == '\\' || c == '-' || c == ')' ||
           c == kMiddleDot;
  };
  char32_t prev = 0;
  for (size_t i = 0; i < u.size(); ++i) {
    const char32_t c = u[i];
    if (c == kSymbolOn || c == kSymbolOff) {
      flush();
      symbol = c == kSymbolOn;
      continue;
    }
    if (c == '^') {
      flush();
      if (subscript) {
        endSubscript();
        x -= m.TextWidth(kFontSmall, EncodeUtf8(std::u32string(1, prev)));
      }
      exponent = true;
      exponentDepth = depth;
      dy -= up;
      if (i + 1 < u.size() && u[i + 1] == '-') {
        draw('-');
        ++i;
      }
      prev = c;
      continue;
    }
    if (exponent) {
      if (c == '(' && !groupOpen) {
        groupOpen = true;
        ++depth;
        draw(c);
        prev = c;
        continue;
      }
      if (groupOpen) {
        if (c == '(') ++depth;
        if (c == ')') {
          --depth;
          if (depth == exponentDepth) {
            draw(c);
            endExponent();
            prev = c;
            continue;
          }
        }
        draw(c);
        prev = c;
        continue;
      }
      if (c == ')' && depth > exponentDepth) {
        // Closes a parenthesis opened before the exponent.
        endExponent();
        --depth;
        draw(c);
        prev = c;
        continue;
      }
      if (isEnd(c)) {
        if (c == ')') {
          draw(c);
          endExponent();
        } else {
          endExponent();
          draw(c);
        }
        prev = c;
        continue;
      }
      draw(c);
      prev = c;
      continue;
    }
    if (subscript) {
      if (c == '_') {
        draw(',');
        prev = c;
        continue;
      }
      if (isEnd(c)) {
        endSubscript();
        if (c == '(') ++depth;
        if (c == ')') --depth;
        draw(c);
        prev = c;
        continue;
      }
      draw(c);
      prev = c;
      continue;
    }
    if (c == '_') {
      flush();
      subscript = true;
      dy += down;
      prev = c;
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')') --depth;
    draw(c);
    prev = c;
  }
  flush();
  out.width = x;
  return out;
}

}  // namespace zor
