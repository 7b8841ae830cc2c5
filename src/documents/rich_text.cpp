/*
 * Turns RTF into paragraphs of formatted runs and pictures, and such paragraphs back into RTF.
 * Reading is one pass over the tokens: an opening brace saves the current state, its closing brace
 * restores it, control words change it, and characters go to the font table, colour table, picture
 * or text by the group's destination. Text gathers in one open paragraph until a paragraph end
 * moves it to the list. Writing builds the body first, then the tables from what the body used.
 * Both sides must agree on Symbol fonts, escapes and table numbers, or text reads back changed.
 */
#include "documents/rich_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

#include "core/binio.h"
#include "core/greek_names.h"
#include "core/textutil.h"
#include "documents/rtf_tokens.h"

namespace zor {

namespace {

// Font and colour entries past these limits are dropped without failing the read; text that refers
// to one gets an empty face or no colour.
constexpr size_t kMaxFonts = 4096;
constexpr size_t kMaxColours = 4096;
constexpr size_t kMaxTabStops = 64;
constexpr int kMaxTwips = 31680 * 4;  // indents and tab stops beyond 88 inches are damage

// Where the characters of a group go. Inner groups inherit it, so the braces around single fonts
// in a font table stay part of the table.
enum class Destination { Text, Fonts, Colours, Picture };

struct ParagraphFormat {
  RichAlign align = RichAlign::Left;
  int firstIndent = 0, leftIndent = 0, rightIndent = 0;
  std::vector<int> tabStops;
};

// What a group carries: restored when it closes.
struct GroupState {
  Destination dest = Destination::Text;
  bool skip = false;            // text of this group is dropped
  bool skipBeforeStar = false;  // skip as it was before \* (a \shppict is read after all)
  bool inObject = false;        // inside \object: only its \result shows
  bool skipBeforeObject = false;
  int unicodeSkip = 1;          // \ucN
  int font = 0;                 // font number
  int colour = 0;               // colour-table index, 0 automatic
  int highlight = 0;            // colour-table index, 0 none
  RichCharFormat chars;         // face and colours are filled in from the tables when text is added
  ParagraphFormat para;
};

struct Font {
  std::string name;
  int charset = 0;
};

// Either sign is enough: charset 2, or the name Symbol in any case. Text in such a font is mapped
// through SymbolToUnicode instead of code page 1252.
bool IsSymbolFont(const Font& f) { return f.charset == 2 || EqualNoCase(f.name, "Symbol"); }

// Good for one document: Run moves the paragraphs out and does not reset tables or counters. cur_
// is the state of the innermost open group and stack_ holds the saved states around it, so the
// stack's size is the group depth. The tables, the picture and the open paragraph are kept outside
// GroupState because they must outlast a closing brace.
class Reader {
 public:
  explicit Reader(std::string_view rtf) : rtf_(rtf) {}
  bool Run(std::vector<RichParagraph>& out, std::string& reason);

 private:
  bool Fail(const std::string& why) {
    why_ = why;
    return false;
  }
  bool Word(const RtfToken& t);
  bool Text(const std::string& utf8);
  bool Byte(unsigned char b);
  bool EndParagraph();
  bool FinishPicture();
  RichCharFormat CurrentFormat() const;
  const Font* CurrentFont() const {
    auto it = fonts_.find(cur_.font);
    return it == fonts_.end() ? nullptr : &it->second;
  }

  std::string_view rtf_;
  std::string why_;
  std::vector<GroupState> stack_;
  GroupState cur_;
  int defaultFont_ = 0;
  bool sawHeader_ = false;
  int pendingSkip_ = 0;
  uint32_t highSurrogate_ = 0;
  std::map<int, Font> fonts_;
  int tableFont_ = 0;  // the font-table entry being read
  Font tableEntry_;
  std::vector<std::optional<uint32_t>> colours_;
  bool colourHasValue_ = false;
  uint32_t red_ = 0, green_ = 0, blue_ = 0;
  // The picture being read: its group depth, kind and hex digits.
  size_t pictDepth_ = 0;
  std::optional<RichPictureFormat> pictFormat_;
  RichPicture pict_;
  RichCharFormat pictChars_;
  // High half of a picture byte whose second digit has not come yet; -1 when none waits.
  int pendingNibble_ = -1;
  bool pictBroken_ = false;
  RichCharFormat format_;     // CurrentFormat() as of the last change of state
  bool formatStale_ = true;
  std::vector<RichParagraph> paras_;
  RichParagraph open_;
  // Counts text runs and pictures over the whole document, not per paragraph, against
  // kRichTextMaxRuns.
  size_t runs_ = 0;
};

// Resolves the font and colour numbers against the tables as they stand now. An unknown font gives
// an empty face; colour number 0, one past the table's end or an entry without a value leaves the
// colour unset.
RichCharFormat Reader::CurrentFormat() const {
  RichCharFormat f = cur_.chars;
  const Font* font = CurrentFont();
  f.face = font ? font->name : std::string();
  if (cur_.colour > 0 && static_cast<size_t>(cur_.colour) < colours_.size()) f.colour = colours_[static_cast<size_t>(cur_.colour)];
  if (cur_.highlight > 0 && static_cast<size_t>(cur_.highlight) < colours_.size())
    f.highlight = colours_[static_cast<size_t>(cur_.highlight)];
  return f;
}

// Extends the last run while the format is unchanged, so a new run marks a change of format or a
// picture. Skip and destination are tested here, so callers for \tab, \line or \~ need no test of
// their own.
bool Reader::Text(const std::string& utf8) {
  if (cur_.skip || cur_.dest != Destination::Text || utf8.empty()) return true;
  if (formatStale_) {
    format_ = CurrentFormat();
    formatStale_ = false;
  }
  if (!open_.runs.empty() && !open_.runs.back().picture && open_.runs.back().format == format_) {
    open_.runs.back().text += utf8;
    return true;
  }
  if (++runs_ > kRichTextMaxRuns) return Fail("it holds too many formatting changes");
  open_.runs.push_back({utf8, format_, std::nullopt});
  return true;
}

bool Reader::Byte(unsigned char b) {
  if (pendingSkip_ > 0) {
    --pendingSkip_;
    return true;
  }
  if (cur_.skip || cur_.dest != Destination::Text) return true;
  std::string utf8;
  const Font* font = CurrentFont();
  if (font && IsSymbolFont(*font)) {
    for (char32_t cp : SymbolToUnicode(std::string(1, static_cast<char>(b)))) AppendUtf8(utf8, cp);
  } else if (b < 0x80) {
    utf8 = std::string(1, static_cast<char>(b));
  } else {
    const char c = static_cast<char>(b);
    utf8 = Cp1252ToUtf8(std::string_view(&c, 1));
  }
  return Text(utf8);
}

// Takes alignment, indents and tab stops as they stand at the paragraph's end, so a \qc in
// mid-paragraph centres the whole of it. The settings stay in cur_ and carry over to the next
// paragraph until a control word or a closing brace changes them.
bool Reader::EndParagraph() {
  if (paras_.size() >= kRichTextMaxParagraphs) return Fail("it holds too many paragraphs");
  open_.align = cur_.para.align;
  open_.firstIndent = cur_.para.firstIndent;
  open_.leftIndent = cur_.para.leftIndent;
  open_.rightIndent = cur_.para.rightIndent;
  open_.tabStops = cur_.para.tabStops;
  paras_.push_back(std::move(open_));
  open_ = RichParagraph{};
  return true;
}

// The hex is checked first, so bad digits fail the read even for a picture kind that would be
// dropped. A dropped picture may leave data in pict_; the next \pict clears it.
bool Reader::FinishPicture() {
  if (pictBroken_) return Fail("a picture's data is not hex");
  if (pendingNibble_ >= 0) return Fail("a picture's hex data has an odd number of digits");
  if (!pictFormat_ || pict_.bytes.empty()) return true;  // a kind we do not show: dropped
  if (++runs_ > kRichTextMaxRuns) return Fail("it holds too many formatting changes");
  pict_.format = *pictFormat_;
  RichRun run;
  run.format = pictChars_;
  run.picture = std::move(pict_);
  open_.runs.push_back(std::move(run));
  pict_ = RichPicture{};
  return true;
}

// Applies one control word to the state; false means a limit was hit and why_ says which. Font
// table, colour table and picture come first and return early, because words differ there: \f
// numbers a table entry inside the font table but selects a font in text.
bool Reader::Word(const RtfToken& t) {
  const std::string_view w = t.word;
  const int p = t.param;
  // A toggle such as \b is on without a number or with a non-zero one; \b0 switches it off.
  const bool on = !t.hasParam || p != 0;
  auto twips = [&] { return std::clamp(p, -kMaxTwips, kMaxTwips); };
  if (cur_.dest == Destination::Fonts) {
    if (w == "f") {
      tableFont_ = p;
    } else if (w == "fcharset") {
      tableEntry_.charset = p;
    } else if (w == "u" && !cur_.skip && tableEntry_.name.size() < 256) {
      AppendUtf8(tableEntry_.name, static_cast<uint32_t>(p < 0 ? p + 65536 : p) & 0xFFFF);
      pendingSkip_ = cur_.unicodeSkip;
    }
    return true;
  }
  if (cur_.dest == Destination::Colours) {
    if (w == "red" || w == "green" || w == "blue") {
      const uint32_t v = static_cast<uint32_t>(std::clamp(p, 0, 255));
      (w == "red" ? red_ : w == "green" ? green_ : blue_) = v;
      colourHasValue_ = true;
    }
    return true;
  }
  // The last kind word wins; \macpict, \pmmetafile and \wbitmap clear the format so that
  // FinishPicture leaves the picture out.
  if (cur_.dest == Destination::Picture) {
    if (w == "pngblip") pictFormat_ = RichPictureFormat::Png;
    else if (w == "jpegblip") pictFormat_ = RichPictureFormat::Jpeg;
    else if (w == "emfblip") pictFormat_ = RichPictureFormat::Emf;
    else if (w == "wmetafile") {
      pictFormat_ = RichPictureFormat::Wmf;
      pict_.mapMode = t.hasParam ? p : 1;
    } else if (w == "dibitmap") pictFormat_ = RichPictureFormat::Dib;
    else if (w == "macpict" || w == "pmmetafile" || w == "wbitmap") pictFormat_.reset();
    else if (w == "picw") pict_.width = p;
    else if (w == "pich") pict_.height = p;
    else if (w == "picwgoal") pict_.goalWidth = p;
    else if (w == "pichgoal") pict_.goalHeight = p;
    else if (w == "picscalex") pict_.scaleX = p;
    else if (w == "picscaley") pict_.scaleY = p;
    return true;
  }
  if (w == "rtf") {
    sawHeader_ = true;
  } else if (w == "deff") {
    defaultFont_ = p;
    cur_.font = p;
  } else if (w == "fonttbl") {
    cur_.dest = Destination::Fonts;
    tableEntry_ = Font{};
  } else if (w == "colortbl") {
    cur_.dest = Destination::Colours;
    colourHasValue_ = false;
    red_ = green_ = blue_ = 0;
  } else if (w == "pict") {
    // A skipped picture keeps the text destination, where its digits are dropped like other
    // skipped text.
    if (cur_.skip) return true;
    cur_.dest = Destination::Picture;
    // The group's own saved state is already on the stack, so this size identifies its closing
    // brace; braces inside the picture make the stack deeper.
    pictDepth_ = stack_.size();
    pictFormat_.reset();
    pict_ = RichPicture{};
    pictChars_ = CurrentFormat();
    pendingNibble_ = -1;
    pictBroken_ = false;
  } else if (w == "object") {
    // Keeps the setting from outside the object for \result to bring back: an object in shown text
    // shows its result, one inside a skipped group stays hidden.
    cur_.skipBeforeObject = cur_.skip;
    cur_.inObject = true;
    cur_.skip = true;
  } else if (w == "result") {
    if (cur_.inObject) cur_.skip = cur_.skipBeforeObject;
  } else if (w == "shppict") {
    // In {\*\shppict{\pict ...}} the star has just turned skip on, and this undoes it. The
    // \nonshppict alternative is skipped, so the picture does not appear twice.
    cur_.skip = cur_.skipBeforeStar;
  } else if (w == "nonshppict" || IsSkippedRtfDestination(w)) {
    cur_.skip = true;
  } else if (w == "par") {
    // EndParagraph does not look at skip, so it is tested here.
    if (!cur_.skip) return EndParagraph();
  } else if (w == "pard") {
    cur_.para = ParagraphFormat{};
  } else if (w == "plain") {
    cur_.chars = RichCharFormat{};
    cur_.font = defaultFont_;
    cur_.colour = cur_.highlight = 0;
  } else if (w == "line") {
    return Text("\n");
  } else if (w == "tab") {
    return Text("\t");
  } else if (w == "emdash") {
    return Text("\xE2\x80\x94");
  } else if (w == "endash") {
    return Text("\xE2\x80\x93");
  } else if (w == "bullet") {
    return Text("\xE2\x80\xA2");
  } else if (w == "lquote" || w == "rquote") {
    return Text(w == "lquote" ? "\xE2\x80\x98" : "\xE2\x80\x99");
  } else if (w == "ldblquote" || w == "rdblquote") {
    return Text(w == "ldblquote" ? "\xE2\x80\x9C" : "\xE2\x80\x9D");
  } else if (w == "b") {
    cur_.chars.bold = on;
  } else if (w == "i") {
    cur_.chars.italic = on;
  } else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "ulth" || w == "uldash" || w == "ulwave") {
    cur_.chars.underline = on;
  } else if (w == "ulnone") {
    cur_.chars.underline = false;
  } else if (w == "strike") {
    cur_.chars.strike = on;
  } else if (w == "v") {
    cur_.chars.hidden = on;
  } else if (w == "protect") {
    cur_.chars.protect = on;
  } else if (w == "fs") {
    // The size is in half-points, so the 24 used without a number is 12 points.
    cur_.chars.halfPoints = t.hasParam ? std::clamp(p, 1, 3276) : 24;
  } else if (w == "f") {
    cur_.font = p;
  } else if (w == "cf") {
    cur_.colour = std::max(p, 0);
  } else if (w == "highlight" || w == "cb" || w == "chcbpat") {
    cur_.highlight = std::max(p, 0);
  } else if (w == "up") {
    cur_.chars.offset = t.hasParam ? std::clamp(p, 0, 3276) : 6;
  } else if (w == "dn") {
    cur_.chars.offset = -(t.hasParam ? std::clamp(p, 0, 3276) : 6);
  } else if (w == "super") {
    cur_.chars.script = RichScript::Super;
  } else if (w == "sub") {
    cur_.chars.script = RichScript::Sub;
  } else if (w == "nosupersub") {
    cur_.chars.script = RichScript::None;
  } else if (w == "ql") {
    cur_.para.align = RichAlign::Left;
  } else if (w == "qc") {
    cur_.para.align = RichAlign::Centre;
  } else if (w == "qr") {
    cur_.para.align = RichAlign::Right;
  } else if (w == "qj") {
    cur_.para.align = RichAlign::Justify;
  } else if (w == "li") {
    cur_.para.leftIndent = twips();
  } else if (w == "fi") {
    cur_.para.firstIndent = twips();
  } else if (w == "ri") {
    cur_.para.rightIndent = twips();
  } else if (w == "tx") {
    if (cur_.para.tabStops.size() < kMaxTabStops) cur_.para.tabStops.push_back(twips());
  } else if (w == "uc") {
    cur_.unicodeSkip = std::clamp(p, 0, 8);
  } else if (w == "u") {
    uint32_t cp = static_cast<uint32_t>(p < 0 ? p + 65536 : p) & 0xFFFF;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      highSurrogate_ = cp;
    } else {
      std::string utf8;
      if (cp >= 0xDC00 && cp <= 0xDFFF) {
        cp = highSurrogate_ ? 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (cp - 0xDC00) : 0xFFFD;
      } else if (highSurrogate_) {
        // A waiting first half followed by an ordinary character is written as 0xFFFD, since half
        // a pair has no valid UTF-8 form.
        AppendUtf8(utf8, 0xFFFD);
      }
      highSurrogate_ = 0;
      if (cp == 0) cp = 0xFFFD;
      AppendUtf8(utf8, cp);
      pendingSkip_ = 0;
      if (!Text(utf8)) return false;
    }
    pendingSkip_ = cur_.unicodeSkip;
  }
  // Every other control word is passed over.
  return true;
}

// Drives the token loop. On failure out is untouched and reason is set. Reading stops at the brace
// that closes the first outer group, so whatever follows it is ignored.
bool Reader::Run(std::vector<RichParagraph>& out, std::string& reason) {
  auto fail = [&](const std::string& why) {
    reason = "the formatted text is damaged: " + why;
    return false;
  };
  if (rtf_.size() > kRichTextMaxBytes) return fail("it is too large");
  RtfTokenizer tok(rtf_);
  RtfToken t;
  std::string damage;
  bool closed = false;
  while (tok.Next(t, damage)) {
    // Plain characters leave the cached format valid. Those that fill the font or colour table are
    // no exception: text resumes only after that group's closing brace, which marks the cache
    // stale.
    if (t.kind != RtfTokenKind::Char) formatStale_ = true;
    switch (t.kind) {
      case RtfTokenKind::Open:
        if (static_cast<int>(stack_.size()) >= kRichTextMaxDepth) return fail("groups are nested too deeply");
        stack_.push_back(cur_);
        // Fallback characters do not reach across a brace, so the count is dropped here and at a
        // closing brace.
        pendingSkip_ = 0;
        break;
      case RtfTokenKind::Close: {
        if (stack_.empty()) return fail("a group closes that was never opened");
        // A table whose last entry lacks its semicolon still gets that entry.
        if (cur_.dest == Destination::Colours && colourHasValue_ && colours_.size() < kMaxColours)
          colours_.emplace_back((red_ << 16) | (green_ << 8) | blue_);
        // Must be settled before cur_ is restored, as the destination and skip tested here belong
        // to the closing group.
        const bool endsPicture = cur_.dest == Destination::Picture && stack_.size() == pictDepth_;
        if (endsPicture && !cur_.skip && !FinishPicture()) return fail(why_);
        cur_ = stack_.back();
        stack_.pop_back();
        pendingSkip_ = 0;
        if (stack_.empty()) closed = true;
        break;
      }
      case RtfTokenKind::Symbol:
        if (t.symbol == '*') {
          // The rest of the group is skipped unless \shppict or, within an object, \result brings
          // back an earlier setting.
          cur_.skipBeforeStar = cur_.skip;
          cur_.skip = true;
        } else if (t.symbol == '~') {
          if (!Text("\xC2\xA0")) return fail(why_);
        } else if (t.symbol == '_') {
          if (!Text("-")) return fail(why_);
        } else if (t.symbol == '\r' || t.symbol == '\n') {
          if (!cur_.skip && cur_.dest == Destination::Text && !EndParagraph()) return fail(why_);
        }
        break;
      case RtfTokenKind::Binary:
        if (cur_.dest == Destination::Picture && !cur_.skip) {
          if (pict_.bytes.size() + t.data.size() > kRichTextMaxPictureBytes) return fail("a picture is too large");
          pict_.bytes.insert(pict_.bytes.end(), t.data.begin(), t.data.end());
        }
        break;
      case RtfTokenKind::Word:
        if (!Word(t)) return fail(why_);
        break;
      case RtfTokenKind::Char:
        if (stack_.empty()) return fail("text stands outside the document group");
        if (cur_.dest == Destination::Fonts) {
          // The semicolon files the entry under the last \f number. It is tested before
          // pendingSkip_, so a fallback count cannot swallow the end of a name.
          if (t.byte == ';') {
            if (fonts_.size() < kMaxFonts) fonts_[tableFont_] = tableEntry_;
            tableEntry_ = Font{};
          } else if (pendingSkip_ > 0) {
            --pendingSkip_;
          } else if (!cur_.skip && tableEntry_.name.size() < 256) {
            const char c = static_cast<char>(t.byte);
            tableEntry_.name += t.byte < 0x80 ? std::string(1, c) : Cp1252ToUtf8(std::string_view(&c, 1));
          }
        } else if (cur_.dest == Destination::Colours) {
          // A bare semicolon files an entry without a value, which still takes up a number:
          // ";\red255\green0\blue0;" makes entry 0 automatic and entry 1 0xFF0000.
          if (t.byte == ';') {
            if (colours_.size() < kMaxColours)
              colours_.push_back(colourHasValue_ ? std::optional<uint32_t>((red_ << 16) | (green_ << 8) | blue_)
                                                 : std::nullopt);
            colourHasValue_ = false;
            red_ = green_ = blue_ = 0;
          }
        } else if (cur_.dest == Destination::Picture) {
          if (cur_.skip || t.byte == ' ' || t.byte == '\t') break;
          const char h = static_cast<char>(t.byte);
          const int v = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10
                        : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
          // An escaped character spoils the data even if it is a hex digit. The failure is
          // reported by FinishPicture when the group closes.
          if (v < 0 || t.escaped) {
            pictBroken_ = true;
          } else if (pendingNibble_ < 0) {
            pendingNibble_ = v;
          } else {
            if (pict_.bytes.size() >= kRichTextMaxPictureBytes) return fail("a picture is too large");
            // Digits 4 and d make 4 * 16 + 13 = 77, the byte 0x4d.
            pict_.bytes.push_back(static_cast<uint8_t>(pendingNibble_ * 16 + v));
            pendingNibble_ = -1;
          }
        } else if (!Byte(t.byte)) {
          return fail(why_);
        }
        break;
    }
    if (closed) break;
  }
  // The tokenizer's own reason goes first: stopping on damage can also leave a group open, and the
  // cut-short message would hide the cause.
  if (!damage.empty()) return fail(damage);
  if (!sawHeader_) return fail("it has no RTF header");
  if (!closed) return fail("it is cut short (a group is still open at its end)");
  // Text after the last \par is a paragraph of its own; an empty one is the
  // end-of-text mark editors write.
  if (!open_.runs.empty() && !EndParagraph()) return fail(why_);
  out = std::move(paras_);
  return true;
}

// ---- writer

void AppendHexByte(std::string& out, unsigned char b) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += kHex[b >> 4];
  out += kHex[b & 15];
}

// symbolFont: letters as \uN (the reader maps a Symbol font's letters to
// Greek); fontName: tabs and line breaks as \'hh, as a font table wants them.
void WriteRunText(std::string& out, std::string_view text, bool symbolFont, bool fontName = false) {
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    // Length from the lead byte. A stray continuation byte counts as 1 and a sequence cut off by
    // the end is clipped, so the loop moves forward and stays within the text.
    size_t len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    len = std::min(len, text.size() - i);
    const std::string_view cp = text.substr(i, len);
    i += len;
    if (b < 0x80 && !(symbolFont && std::isalpha(b))) {
      const char c = static_cast<char>(b);
      if (c == '\\' || c == '{' || c == '}') {
        out += '\\';
        out += c;
      } else if (c == '\t' && !fontName) {
        out += "\\tab ";
      } else if (c == '\n' && !fontName) {
        out += "\\line ";
      } else if (b < 0x20) {
        out += "\\'";
        AppendHexByte(out, b);
      } else {
        out += c;
      }
      continue;
    }
    if (!symbolFont && b >= 0x80) {
      // The \'hh form is used only if the byte converts back to the same character, so a lossy
      // substitute is not written. The UTF-8 bytes C3 A9 become \'e9.
      const std::string one = Utf8ToCp1252Trial(cp);
      if (one.size() == 1 && Cp1252ToUtf8(one) == cp) {
        out += "\\'";
        AppendHexByte(out, static_cast<unsigned char>(one[0]));
        continue;
      }
    }
    // Beyond code page 1252 (and every letter of a Symbol font, which the
    // reader would take as Greek): \uN with "?" for readers that cannot show it.
    AppendRtfUnicodeEscape(out, Utf8LetterCodePoint(cp));
  }
}

}  // namespace

// Keeps the source text beside the paragraphs read from it; out is changed only on success.
bool ReadRichText(std::string_view rtf, RichText& out, std::string& reason) {
  std::vector<RichParagraph> paragraphs;
  Reader reader(rtf);
  if (!reader.Run(paragraphs, reason)) return false;
  out.paragraphs = std::move(paragraphs);
  out.stored = std::string(rtf);
  return true;
}

// The stored source wins over the paragraphs, so code that edits them must clear stored or the
// edit is not written.
std::string WriteRichText(const RichText& text) {
  return text.stored.empty() ? FormatRichText(text.paragraphs) : text.stored;
}

// Faces and colours get their numbers as the body first uses them, which is why the body is built
// before the header that lists them.
std::string FormatRichText(const std::vector<RichParagraph>& paragraphs) {
  std::vector<std::string> faces;
  std::vector<uint32_t> colours;
  auto faceIndex = [&](const std::string& face) {
    auto it = std::find(faces.begin(), faces.end(), face);
    if (it != faces.end()) return static_cast<int>(it - faces.begin());
    faces.push_back(face);
    return static_cast<int>(faces.size()) - 1;
  };
  // Numbers start at 1, because entry 0 of the written table is the empty one for automatic
  // colour. The top byte is masked off so that it cannot split one colour into two entries.
  auto colourIndex = [&](uint32_t rgb) {
    rgb &= 0xFFFFFF;
    auto it = std::find(colours.begin(), colours.end(), rgb);
    if (it != colours.end()) return static_cast<int>(it - colours.begin()) + 1;
    colours.push_back(rgb);
    return static_cast<int>(colours.size());
  };
  std::string body;
  for (const RichParagraph& para : paragraphs) {
    // \pard clears the previous paragraph's settings, so values left at zero or left alignment
    // need no word.
    body += "\\pard";
    if (para.align == RichAlign::Centre) body += "\\qc";
    else if (para.align == RichAlign::Right) body += "\\qr";
    else if (para.align == RichAlign::Justify) body += "\\qj";
    if (para.firstIndent) body += "\\fi" + std::to_string(para.firstIndent);
    if (para.leftIndent) body += "\\li" + std::to_string(para.leftIndent);
    if (para.rightIndent) body += "\\ri" + std::to_string(para.rightIndent);
    for (int tab : para.tabStops) body += "\\tx" + std::to_string(tab);
    for (const RichRun& run : para.runs) {
      const RichCharFormat& f = run.format;
      // \plain resets the font and size too, so \f and \fs must come after it.
      body += "\\plain\\f" + std::to_string(faceIndex(f.face)) + "\\fs" + std::to_string(f.halfPoints);
      if (f.bold) body += "\\b";
      if (f.italic) body += "\\i";
      if (f.underline) body += "\\ul";
      if (f.strike) body += "\\strike";
      if (f.hidden) body += "\\v";
      if (f.protect) body += "\\protect";
      if (f.colour) body += "\\cf" + std::to_string(colourIndex(*f.colour));
      if (f.highlight) body += "\\highlight" + std::to_string(colourIndex(*f.highlight));
      if (f.offset > 0) body += "\\up" + std::to_string(f.offset);
      if (f.offset < 0) body += "\\dn" + std::to_string(-f.offset);
      if (f.script == RichScript::Super) body += "\\super";
      if (f.script == RichScript::Sub) body += "\\sub";
      // The space ends the last control word and is not text; without it \fs24 before the text 5
      // would read as \fs245.
      body += ' ';
      if (run.picture) {
        const RichPicture& pic = *run.picture;
        body += "{\\pict";
        switch (pic.format) {
          case RichPictureFormat::Png: body += "\\pngblip"; break;
          case RichPictureFormat::Jpeg: body += "\\jpegblip"; break;
          case RichPictureFormat::Emf: body += "\\emfblip"; break;
          case RichPictureFormat::Wmf: body += "\\wmetafile" + std::to_string(pic.mapMode); break;
          case RichPictureFormat::Dib: body += "\\dibitmap0"; break;
        }
        body += "\\picw" + std::to_string(pic.width) + "\\pich" + std::to_string(pic.height);
        if (pic.goalWidth) body += "\\picwgoal" + std::to_string(pic.goalWidth);
        if (pic.goalHeight) body += "\\pichgoal" + std::to_string(pic.goalHeight);
        if (pic.scaleX != 100) body += "\\picscalex" + std::to_string(pic.scaleX);
        if (pic.scaleY != 100) body += "\\picscaley" + std::to_string(pic.scaleY);
        for (size_t k = 0; k < pic.bytes.size(); ++k) {
          // The break before the first byte also keeps the digits off the last control word:
          // \pich20 and 89 would otherwise run together as \pich2089.
          if (k % 64 == 0) body += "\r\n";
          AppendHexByte(body, pic.bytes[k]);
        }
        body += "}";
      } else {
        WriteRunText(body, run.text, EqualNoCase(f.face, "Symbol"));
      }
    }
    // The last paragraph is ended as well, so the reader finds nothing open at the end and adds no
    // extra one.
    body += "\\par\r\n";
  }
  // \deff0 names font 0, so the table needs an entry even when there are no runs.
  if (faces.empty()) faces.push_back("Arial");
  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
  for (size_t k = 0; k < faces.size(); ++k) {
    out += "{\\f" + std::to_string(k) + "\\fnil";
    // A charset 2 font of another name is written without its charset: its text is already Unicode
    // in the model and must not be mapped again on reading.
    if (EqualNoCase(faces[k], "Symbol")) out += "\\fcharset2";
    out += ' ';
    std::string face = faces[k];
    face.erase(std::remove(face.begin(), face.end(), ';'), face.end());  // ';' ends a font name
    // The Symbol rule is off here, as the reader does not map letters inside the font table.
    WriteRunText(out, face, false, true);
    out += ";}";
  }
  out += "}\r\n{\\colortbl ;";
  for (uint32_t c : colours)
    out += "\\red" + std::to_string((c >> 16) & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) + "\\blue" +
           std::to_string(c & 0xFF) + ";";
  out += "}\r\n";
  out += body;
  out += "}";
  return out;
}

// Line breaks stand between paragraphs, with none after the last, while a \line inside a paragraph
// stays a bare newline. Pictures add no text.
std::string RichTextPlain(const std::vector<RichParagraph>& paragraphs, bool withHidden) {
  std::string out;
  for (size_t k = 0; k < paragraphs.size(); ++k) {
    if (k) out += "\r\n";
    for (const RichRun& run : paragraphs[k].runs)
      if (!run.picture && (withHidden || !run.format.hidden)) out += run.text;
  }
  return out;
}

}  // namespace zor
