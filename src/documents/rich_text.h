// Formatted text as the Diagram's rich-text blocks, the Report and the web
// form hold it: paragraphs (alignment, indents, tab stops) of runs (text with
// one character format) and pictures, with a reader and a writer of the RTF
// those blocks are stored in. No Qt here: the windows turn the model into
// their own document (documents/ui/rich_text_qt.h).
//
// The reader takes the RTF that rich-text editors write: font and colour
// tables, paragraph and character formatting, \'hh (code page 1252), \uN,
// pictures (PNG, JPEG, EMF, WMF, DIB; hex or \bin), an \object through its
// \result, and a Symbol-charset font's letters as Unicode Greek. Control words
// it does not know are passed over; other {\* ...} groups are skipped. It is
// bounded (group depth, input, picture, paragraph and run counts) and answers
// false with a reason for damaged or hostile text.
//
// How to use it:
//   RichText block;
//   if (!ReadRichText(storedBytes, block, reason)) ... show reason
//   ... draw block.paragraphs ...
//   // after the user edits: change block.paragraphs, then MarkRichTextEdited(block)
//   std::string bytes = WriteRichText(block);  // the bytes as read while untouched
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zor {

enum class RichScript { None, Super, Sub };

// One character format. Sizes and offsets are in half points, as RTF has them.
struct RichCharFormat {
  std::string face;          // font name; a Symbol-charset font keeps its name, its text is Unicode
  int halfPoints = 24;       // \fsN
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  bool hidden = false;       // \v
  bool protect = false;      // \protect
  std::optional<uint32_t> colour;     // 0xRRGGBB; none: the automatic colour
  std::optional<uint32_t> highlight;  // background 0xRRGGBB; none: no highlight
  int offset = 0;            // \upN (positive) or \dnN (negative)
  RichScript script = RichScript::None;
  bool operator==(const RichCharFormat&) const = default;
};

enum class RichPictureFormat { Png, Jpeg, Emf, Wmf, Dib };

struct RichPicture {
  RichPictureFormat format = RichPictureFormat::Png;
  std::vector<uint8_t> bytes;  // the picture's data as stored (a WMF without the placeable header)
  int width = 0, height = 0;            // \picw \pich: the picture's own extent
  int goalWidth = 0, goalHeight = 0;    // \picwgoal \pichgoal: shown size in twips, 0 unknown
  int scaleX = 100, scaleY = 100;       // \picscalex \picscaley, per cent
  int mapMode = 8;                      // \wmetafileN: the metafile's mapping mode
  bool operator==(const RichPicture&) const = default;
};

// A run of text in one format, or a picture (then text is empty).
struct RichRun {
  std::string text;  // UTF-8; "\t" a tab, "\n" a line break inside the paragraph
  RichCharFormat format;
  std::optional<RichPicture> picture;
  bool operator==(const RichRun&) const = default;
};

enum class RichAlign { Left, Centre, Right, Justify };

// Indents and tab stops in twips.
struct RichParagraph {
  RichAlign align = RichAlign::Left;
  int firstIndent = 0;  // \fi, relative to the left indent
  int leftIndent = 0;   // \li
  int rightIndent = 0;  // \ri
  std::vector<int> tabStops;
  std::vector<RichRun> runs;
  bool operator==(const RichParagraph&) const = default;
};

struct RichText {
  std::vector<RichParagraph> paragraphs;
  // The RTF the block was read from; cleared by MarkRichTextEdited, so an
  // untouched block is written back byte for byte.
  std::string stored;
};

// Limits of the reader (hostile or damaged input is refused, not followed).
inline constexpr int kRichTextMaxDepth = 200;
inline constexpr size_t kRichTextMaxBytes = 64u << 20;
inline constexpr size_t kRichTextMaxPictureBytes = 32u << 20;
inline constexpr size_t kRichTextMaxParagraphs = 200000;
inline constexpr size_t kRichTextMaxRuns = 500000;

// Reads RTF into `out` (paragraphs and the stored bytes). On damage answers
// false with a reason and leaves `out` as it was.
bool ReadRichText(std::string_view rtf, RichText& out, std::string& reason);

// The block's RTF: the stored bytes while it is untouched, else FormatRichText.
std::string WriteRichText(const RichText& text);
// Our own RTF for the paragraphs (code page 1252, \uN beyond it).
std::string FormatRichText(const std::vector<RichParagraph>& paragraphs);
// Call after changing the paragraphs: the stored bytes no longer say the same.
inline void MarkRichTextEdited(RichText& text) { text.stored.clear(); }

// The text of the paragraphs, CR LF between them; hidden runs are left out
// unless withHidden, pictures are left out.
std::string RichTextPlain(const std::vector<RichParagraph>& paragraphs, bool withHidden = false);

}  // namespace zor
