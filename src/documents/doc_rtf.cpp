/*
 * Turns RTF into UTF-8 text with highlight spans, and such text back into RTF. The reader takes
 * tokens one at a time and keeps the formatting in force in a state that is saved at each opening
 * brace and restored at the closing one. Its results grow in local variables and are handed over
 * only after the whole text has passed the checks. The writer collects the colours first, because
 * the table stands ahead of the text, then walks the characters and the sorted spans together.
 */
#include "documents/doc_rtf.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>

#include "core/binio.h"
#include "documents/rtf_tokens.h"

namespace zor {

namespace {

// The 201st group open at once is refused, which bounds the stack of saved states.
constexpr int kMaxDepth = 200;
// Further colours are dropped, and a highlight index that points past the table gives no span.
constexpr size_t kMaxColours = 4096;


// One copy is saved for each open group, so a change made inside a group ends with it.
struct GroupState {
  bool skip = false;       // text of this destination is dropped
  bool colourTable = false;
  int background = 0;      // colour-table index, 0 none
  int unicodeSkip = 1;     // \ucN: fallback characters after \uN
};

}  // namespace

bool ReadRtfText(std::string_view rtf, std::string& textOut, std::vector<TextHighlight>& hlOut,
                 std::string& reason) {
  std::string text;
  std::vector<TextHighlight> spans;
  std::vector<uint32_t> colours;  // the table's first (empty) entry is automatic
  bool colourHasValue = false;
  uint32_t red = 0, green = 0, blue = 0;
  std::vector<GroupState> stack;
  GroupState cur;
  int pendingSkip = 0;          // fallback characters still to drop after \uN
  uint32_t highSurrogate = 0;   // first half of a \u pair
  bool sawHeader = false;

  auto fail = [&](const std::string& why) {
    reason = "the highlighted equations text is damaged: " + why;
    return false;
  };
  // Spans hold byte positions of the UTF-8 output. A piece that continues the previous span in the
  // same colour extends it, so a highlighted run gives one span, not one for each character.
  auto emit = [&](std::string_view utf8) {
    if (cur.skip || cur.colourTable) return;
    const int start = static_cast<int>(text.size());
    text += utf8;
    const int end = static_cast<int>(text.size());
    if (cur.background > 0 && cur.background < static_cast<int>(colours.size())) {
      const uint32_t rgb = colours[static_cast<size_t>(cur.background)];
      if (!spans.empty() && spans.back().End == start && spans.back().Rgb == rgb) spans.back().End = end;
      else spans.push_back({start, end, rgb});
    }
  };
  auto emitByte = [&](unsigned char b) {
    if (pendingSkip > 0) {
      --pendingSkip;
      return;
    }
    const char c = static_cast<char>(b);
    if (b < 0x80) emit(std::string_view(&c, 1));
    else emit(Cp1252ToUtf8(std::string_view(&c, 1)));
  };

  RtfTokenizer tok(rtf);
  RtfToken t;
  std::string damage;
  while (tok.Next(t, damage)) {
    if (t.kind == RtfTokenKind::Open) {
      if (static_cast<int>(stack.size()) >= kMaxDepth) return fail("groups are nested too deeply");
      stack.push_back(cur);
      pendingSkip = 0;
      continue;
    }
    if (t.kind == RtfTokenKind::Close) {
      if (stack.empty()) return fail("a group closes that was never opened");
      // A last colour without its closing semicolon still counts.
      if (cur.colourTable && colourHasValue && colours.size() < kMaxColours)
        colours.push_back((red << 16) | (green << 8) | blue);
      cur = stack.back();
      stack.pop_back();
      pendingSkip = 0;
      // Whatever follows is ignored: "{\rtf1 x}}" reads as "x".
      if (stack.empty()) break;  // the document's outer group ends here
      continue;
    }
    if (t.kind == RtfTokenKind::Char && !t.escaped && t.start < rtf.size() && rtf[t.start] != '\\') {
      if (stack.empty()) return fail("text stands outside the document group");
      if (cur.colourTable) {
        if (t.byte == ';') {
          // The semicolon ends an entry. "{\colortbl ;\red255\green255\blue0;}" gives 0 and
          // 0xFFFF00, so \highlight1 finds the yellow at index 1.
          if (colours.size() < kMaxColours) colours.push_back(colourHasValue ? (red << 16) | (green << 8) | blue : 0);
          colourHasValue = false;
          red = green = blue = 0;
        }
      } else {
        emitByte(t.byte);
      }
      continue;
    }
    if (t.kind == RtfTokenKind::Char) {  // \\ \{ \} and \'hh
      emitByte(t.byte);
      continue;
    }
    if (t.kind == RtfTokenKind::Binary) continue;  // binary data means nothing here
    if (t.kind == RtfTokenKind::Symbol) {
      // The rest of the group is dropped whatever destination word follows; the closing brace
      // brings the outer state back.
      if (t.symbol == '*') cur.skip = true;
      else if (t.symbol == '~') emitByte(' ');
      else if (t.symbol == '_') emitByte('-');  // non-breaking hyphen; \- (optional) shows nothing
      continue;
    }
    const std::string_view word = t.word;
    const bool hasParam = t.hasParam;
    const int p = t.param;

    if (word == "rtf") {
      sawHeader = true;
    } else if (word == "colortbl") {
      cur.colourTable = true;
      colourHasValue = false;
      red = green = blue = 0;
    } else if (cur.colourTable && (word == "red" || word == "green" || word == "blue")) {
      // Out-of-range parts are pulled in: \red999\green-5\blue7 becomes 0xFF0007.
      const uint32_t v = static_cast<uint32_t>(std::clamp(p, 0, 255));
      (word == "red" ? red : word == "green" ? green : blue) = v;
      colourHasValue = true;
    } else if (IsSkippedRtfDestination(word)) {
      cur.skip = true;
    } else if (word == "highlight" || word == "cb" || word == "chcbpat") {
      cur.background = hasParam && p > 0 ? p : 0;
    } else if (word == "plain") {
      cur.background = 0;
    } else if (word == "par" || word == "line") {
      emit("\r\n");
    } else if (word == "tab") {
      emit("\t");
    } else if (word == "emdash") {
      emit("\xE2\x80\x94");
    } else if (word == "endash") {
      emit("\xE2\x80\x93");
    } else if (word == "uc") {
      cur.unicodeSkip = std::clamp(p, 0, 8);
    } else if (word == "u") {
      // The parameter is a signed 16-bit number, so values above 32767 arrive negative: -10179
      // stands for 0xD83D.
      uint32_t cp = static_cast<uint32_t>(p < 0 ? p + 65536 : p) & 0xFFFF;
      std::string utf8;
      if (cp >= 0xD800 && cp <= 0xDBFF) {
        highSurrogate = cp;
      } else {
        if (cp >= 0xDC00 && cp <= 0xDFFF) {
          // 0xD835 then 0xDC00 gives 0x10000 + (0x35 << 10) + 0 = 0x1D400. A second half without a
          // first becomes the replacement character.
          cp = highSurrogate ? 0x10000 + ((highSurrogate - 0xD800) << 10) + (cp - 0xDC00) : 0xFFFD;
        } else if (highSurrogate) {
          AppendUtf8(utf8, 0xFFFD);
        }
        highSurrogate = 0;
        if (cp == 0) cp = 0xFFFD;
        AppendUtf8(utf8, cp);
        emit(utf8);
      }
      // Set after a first half too, so the fallback between the two halves of a pair does not
      // reach the text.
      pendingSkip = cur.unicodeSkip;
      continue;
    }
    // Every other control word (fonts, sizes, styles, paragraph layout) is
    // passed over.
  }
  // The loop ends the same way at the end of the input and at a damaged token; only this string
  // tells them apart. It is tested first so that the more exact reason is the one reported.
  if (!damage.empty()) return fail(damage);
  if (!sawHeader) return fail("it has no RTF header");
  if (!stack.empty()) return fail("it is cut short (a group is still open at its end)");
  textOut = std::move(text);
  hlOut = std::move(spans);
  return true;
}

std::string WriteRtfText(std::string_view text, const std::vector<TextHighlight>& highlights,
                         std::string_view plainTail) {
  // Colour table: one entry per distinct highlight colour.
  std::vector<uint32_t> table;
  // Empty spans get no colour entry, as the walk below never opens them.
  for (const TextHighlight& h : highlights)
    if (h.End > h.Start && std::find(table.begin(), table.end(), h.Rgb & 0xFFFFFF) == table.end())
      table.push_back(h.Rgb & 0xFFFFFF);
  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil Arial;}}\r\n{\\colortbl ;";
  for (uint32_t c : table) {
    out += "\\red" + std::to_string((c >> 16) & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) + "\\blue" +
           std::to_string(c & 0xFF) + ";";
  }
  out += "}\r\n\\pard\\plain\\f0\\fs20 ";
  std::vector<TextHighlight> spans = highlights;
  // The walk only moves forward through the spans, so they must be in order of their start.
  std::sort(spans.begin(), spans.end(), [](const TextHighlight& a, const TextHighlight& b) { return a.Start < b.Start; });
  size_t next = 0;
  int open = 0;  // colour-table index in force, 0 none
  int openEnd = 0;
  auto colourIndex = [&](uint32_t rgb) {
    // The added 1 steps over the empty entry: the first colour is \highlight1.
    return static_cast<int>(std::find(table.begin(), table.end(), rgb & 0xFFFFFF) - table.begin()) + 1;
  };
  auto writeChar = [&](std::string_view cp) {
    const unsigned char b = static_cast<unsigned char>(cp[0]);
    if (b < 0x80) {
      const char c = cp[0];
      if (c == '\\' || c == '{' || c == '}') {
        out += '\\';
        out += c;
      } else if (c == '\t') {
        out += "\\tab ";
      } else if (c == '\n') {
        out += "\\par\r\n";
      } else if (c != '\r') {
        out += c;
      }
      return;
    }
    const std::string one = Utf8ToCp1252Trial(cp);
    const std::string back = one.size() == 1 ? Cp1252ToUtf8(one) : std::string();
    char buf[8];
    // The byte form is used only when it converts back to the very same character, so a near match
    // cannot replace what the user typed.
    if (back == cp) {
      std::snprintf(buf, sizeof buf, "\\'%02x", static_cast<unsigned char>(one[0]));
      out += buf;
      return;
    }
    // Not in code page 1252: \uN with "?" for readers that cannot show it.
    AppendRtfUnicodeEscape(out, Utf8LetterCodePoint(cp));
  };
  size_t i = 0;
  while (i < text.size()) {
    const int pos = static_cast<int>(i);
    // Closing comes before opening, so touching spans change over at the same byte. With spans 0-5
    // and 3-8, the second takes effect from 5 to 8.
    if (open && pos >= openEnd) {
      out += "\\highlight0 ";
      open = 0;
    }
    while (next < spans.size() && spans[next].End <= pos) ++next;
    if (!open && next < spans.size() && spans[next].Start <= pos && spans[next].End > spans[next].Start) {
      open = colourIndex(spans[next].Rgb);
      openEnd = spans[next].End;
      out += "\\highlight" + std::to_string(open) + " ";
      ++next;
    }
    const unsigned char b = static_cast<unsigned char>(text[i]);
    // The lead byte gives the character's length; a stray continuation byte counts as one, and the
    // next line keeps a cut character inside the text.
    size_t len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    len = std::min(len, text.size() - i);
    // The line feed that follows writes the \par, so the pair gives one paragraph.
    if (b == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    writeChar(text.substr(i, len));
    i += len;
  }
  // A span that reaches the end of the text must be closed here, or the tail would be highlighted
  // too.
  if (open) out += "\\highlight0 ";
  for (char c : plainTail) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\par\r\n";
    } else if (c == '\r') {
      continue;
    } else if (b >= 0x80 || b < 0x20) {
      // The tail is already in code page 1252, so its bytes are escaped one by one without
      // conversion; a tab goes out as \'09.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\'%02x", b);
      out += buf;
    } else {
      out += c;
    }
  }
  out += "}";
  return out;
}

}  // namespace zor
