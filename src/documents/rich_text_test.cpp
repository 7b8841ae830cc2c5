// The rich-text codec: what a rich-text editor writes reads into the model,
// our own output reads back to the same model, an untouched block is written
// back byte for byte, and damaged or hostile RTF is refused with a reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/rich_text.h"

namespace zor {
namespace {

// A red 1 x 1 PNG.
const char kPngHex[] =
    "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c49444154789c63f8cfc0000003010100c9fe92ef"
    "0000000049454e44ae426082";

// In the style of the editor's own output: Arial and Symbol, a colour table,
// \fs20, bold, a raised run, Symbol "a", \'e5, a hidden marker, tab stops and
// indents, a PNG in a \shppict group with its fallback in \nonshppict.
std::string EditorFixture() {
  return std::string(
             "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
             "{\\f1\\froman\\fcharset2 Symbol;}}\r\n"
             "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
             "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
             "\\pard\\sa200\\sl276\\slmult1\\qc\\f0\\fs20\\lang9 Heat \\b flux\\b0  \\cf1 q\\up6 2\\up0\\cf0  in "
             "\\f1 a\\f0  = 5\\par\r\n"
             "\\pard\\li720\\fi-360\\tx1440 M\\'e5l\\protect\\v ##03_12_\\protect0\\v0\\tab x\\par\r\n"
             "\\pard{\\*\\shppict{\\pict{\\*\\picprop}\\pngblip\\picw1\\pich1\\picwgoal15\\pichgoal15 \r\n") +
         kPngHex + "\r\n}}{\\nonshppict{\\pict\\wmetafile8\\picw1\\pich1 0100}}\\par\r\n}\r\n";
}

std::vector<uint8_t> Hex(const std::string& h) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < h.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(h.substr(i, 2), nullptr, 16)));
  return out;
}

TEST(RichText, ReadsWhatTheEditorWritesAndOurOutputReadsBackEqual) {
  RichText block;
  std::string reason;
  ASSERT_TRUE(ReadRichText(EditorFixture(), block, reason)) << reason;
  ASSERT_EQ(block.paragraphs.size(), 3u);

  const RichParagraph& first = block.paragraphs[0];
  EXPECT_EQ(first.align, RichAlign::Centre);
  struct Want {
    const char* text;
    const char* face;
    bool bold;
    std::optional<uint32_t> colour;
    int offset;
  };
  const Want want[] = {
      {"Heat ", "Arial", false, std::nullopt, 0}, {"flux", "Arial", true, std::nullopt, 0},
      {" ", "Arial", false, std::nullopt, 0},     {"q", "Arial", false, 0xFF0000u, 0},
      {"2", "Arial", false, 0xFF0000u, 6},        {" in ", "Arial", false, std::nullopt, 0},
      {"\xCE\xB1", "Symbol", false, std::nullopt, 0},  // Symbol "a" is alpha
      {" = 5", "Arial", false, std::nullopt, 0},
  };
  ASSERT_EQ(first.runs.size(), std::size(want));
  for (size_t k = 0; k < std::size(want); ++k) {
    SCOPED_TRACE(k);
    const RichRun& r = first.runs[k];
    EXPECT_EQ(r.text, want[k].text);
    EXPECT_EQ(r.format.face, want[k].face);
    EXPECT_EQ(r.format.halfPoints, 20);
    EXPECT_EQ(r.format.bold, want[k].bold);
    EXPECT_EQ(r.format.colour, want[k].colour);
    EXPECT_EQ(r.format.offset, want[k].offset);
  }

  const RichParagraph& second = block.paragraphs[1];
  EXPECT_EQ(second.align, RichAlign::Left);
  EXPECT_EQ(second.leftIndent, 720);
  EXPECT_EQ(second.firstIndent, -360);
  EXPECT_EQ(second.tabStops, std::vector<int>{1440});
  ASSERT_EQ(second.runs.size(), 3u);
  EXPECT_EQ(second.runs[0].text, "M\xC3\xA5l");  // \'e5 is a-ring
  EXPECT_EQ(second.runs[1].text, "##03_12_");
  EXPECT_TRUE(second.runs[1].format.hidden);
  EXPECT_TRUE(second.runs[1].format.protect);
  EXPECT_EQ(second.runs[2].text, "\tx");
  EXPECT_FALSE(second.runs[2].format.hidden);
  EXPECT_EQ(RichTextPlain(block.paragraphs), "Heat flux q2 in \xCE\xB1 = 5\r\nM\xC3\xA5l\tx\r\n");

  // Only the \shppict picture: its fallback is another rendering of it.
  ASSERT_EQ(block.paragraphs[2].runs.size(), 1u);
  const auto& pic = block.paragraphs[2].runs[0].picture;
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->format, RichPictureFormat::Png);
  EXPECT_EQ(pic->bytes, Hex(kPngHex));
  EXPECT_EQ(pic->goalWidth, 15);

  RichText again;
  const std::string ours = FormatRichText(block.paragraphs);
  ASSERT_TRUE(ReadRichText(ours, again, reason)) << reason << "\n" << ours;
  EXPECT_EQ(again.paragraphs, block.paragraphs) << ours;
}

TEST(RichText, AnUntouchedBlockIsWrittenBackByteForByte) {
  const std::string fixture = EditorFixture();
  RichText block;
  std::string reason;
  ASSERT_TRUE(ReadRichText(fixture, block, reason)) << reason;
  EXPECT_EQ(WriteRichText(block), fixture);

  block.paragraphs[0].runs[1].format.italic = true;
  MarkRichTextEdited(block);
  const std::string edited = WriteRichText(block);
  EXPECT_NE(edited, fixture);
  RichText back;
  ASSERT_TRUE(ReadRichText(edited, back, reason)) << reason;
  EXPECT_TRUE(back.paragraphs[0].runs[1].format.italic);
  EXPECT_EQ(back.paragraphs, block.paragraphs);
}

TEST(RichText, OurOutputKeepsEveryCharacterAndFormat) {
  RichParagraph p;
  p.align = RichAlign::Right;
  p.rightIndent = 144;
  RichCharFormat plain;
  plain.face = "Courier New";
  RichCharFormat fancy = plain;
  fancy.italic = fancy.underline = fancy.strike = true;
  fancy.highlight = 0xFFFF00;
  fancy.colour = 0x123456;
  fancy.offset = -4;
  fancy.script = RichScript::Sub;
  RichCharFormat symbol;
  symbol.face = "Symbol";
  p.runs = {{"{a\\b}\t\xE2\x82\xAC \xF0\x9D\x90\x80 \xE4\xB8\xAD\nline\r", plain, std::nullopt},
            {"sub", fancy, std::nullopt},
            {"ab1", symbol, std::nullopt}};  // letters of a Symbol face stay letters
  RichPicture bmp;
  bmp.format = RichPictureFormat::Dib;
  bmp.bytes = {0x28, 0, 0, 0, 0xFF};
  bmp.width = 3;
  RichRun picture;
  picture.picture = bmp;
  RichParagraph q;
  q.runs = {picture};
  const std::vector<RichParagraph> model = {p, RichParagraph{}, q};
  RichText back;
  std::string reason;
  const std::string rtf = FormatRichText(model);
  ASSERT_TRUE(ReadRichText(rtf, back, reason)) << reason;
  EXPECT_EQ(back.paragraphs, model) << rtf;
}

TEST(RichText, UnknownWordsAndForeignDestinationsAreSkipped) {
  struct Case {
    const char* rtf;
    const char* text;
  };
  const Case cases[] = {
      {"{\\rtf1 a\\zzunknown42 b\\newword c}", "abc"},
      {"{\\rtf1 a{\\*\\unknowndest hidden {nested}}b}", "ab"},
      {"{\\rtf1 a{\\object\\objemb{\\*\\objdata 0102}{\\result shown}}b}", "ashownb"},
      {"{\\rtf1 \\uc2 x\\u945\\'3f\\'3fy\\u-3913??z}", "x\xCE\xB1y\xEF\x82\xB7z"},
      {"{\\rtf1 {\\info{\\title t}}{\\header h}a\\~b\\-c\\_d}", "a\xC2\xA0" "bc-d"},
      {"{\\rtf1 a\\bin3 xyzb}", "ab"},  // binary data outside a picture means nothing
      {"{\\rtf1 one\\par two}", "one\r\ntwo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    RichText block;
    std::string reason;
    ASSERT_TRUE(ReadRichText(c.rtf, block, reason)) << reason;
    EXPECT_EQ(RichTextPlain(block.paragraphs), c.text);
  }
}

TEST(RichText, PicturesInBinaryFormAndOfOtherKinds) {
  const std::string bin = std::string("{\\rtf1{\\pict\\jpegblip\\picw2\\pich2\\bin4 ") + std::string("\xFF\xD8\x00}", 4) +
                          "}{\\pict\\macpict 0102}}";
  RichText block;
  std::string reason;
  ASSERT_TRUE(ReadRichText(bin, block, reason)) << reason;
  ASSERT_EQ(block.paragraphs.size(), 1u);
  ASSERT_EQ(block.paragraphs[0].runs.size(), 1u);  // the Mac picture is dropped
  EXPECT_EQ(block.paragraphs[0].runs[0].picture->format, RichPictureFormat::Jpeg);
  EXPECT_EQ(block.paragraphs[0].runs[0].picture->bytes, (std::vector<uint8_t>{0xFF, 0xD8, 0x00, '}'}));
}

TEST(RichText, DamagedOrHostileTextIsRefusedAndLeavesTheBlock) {
  const std::string deep = "{\\rtf1" + std::string(100000, '{') + "x" + std::string(100000, '}') + "}";
  const size_t over = kRichTextMaxPictureBytes + 1;
  const std::string bigBin = "{\\rtf1{\\pict\\pngblip\\bin" + std::to_string(over) + " " + std::string(over, 'x') + "}}";
  const std::string cases[] = {
      "{\\rtf1 x = 1",                                // a group left open
      "}{\\rtf1 x}",                                  // closes before it opens
      "{\\rtf1 {x}",                                  // unbalanced inside
      deep,                                           // nested too deeply
      "{\\rtf1{\\pict\\pngblip 89504}}",              // odd number of hex digits
      "{\\rtf1{\\pict\\pngblip 89zz}}",               // not hex
      "{\\rtf1{\\pict\\pngblip\\'89}}",               // escaped bytes are not picture hex
      "{\\rtf1{\\pict\\pngblip\\bin999999 x}}",       // binary data beyond the end
      bigBin,                                         // a picture over the limit
      "{\\rtf1 x = \\'4",                             // cut inside \'hh
      "{\\pard x}",                                   // no header
      "{\\rtf1\\" + std::string(100, 'a') + " x}",    // oversized control word
      "{\\rtf1\\fs99999999999 x}",                    // oversized number
  };
  for (const std::string& c : cases) {
    SCOPED_TRACE(c.substr(0, 60));
    RichText block;
    block.paragraphs.resize(1);
    block.stored = "kept";
    std::string reason;
    EXPECT_FALSE(ReadRichText(c, block, reason));
    EXPECT_NE(reason.find("damaged"), std::string::npos) << reason;
    EXPECT_EQ(block.paragraphs.size(), 1u);
    EXPECT_EQ(block.stored, "kept");
  }
}

}  // namespace
}  // namespace zor
