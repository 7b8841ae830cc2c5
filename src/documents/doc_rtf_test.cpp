// The rich-text form of the Equations text: highlights round-trip, text that
// only a rich-text editor writes reads back as the user typed it, and damaged
// or hostile RTF gives a reason instead of a crash or a hang.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/doc_rtf.h"

namespace zor {
namespace {

TEST(RtfText, HighlightsAndSpecialCharactersRoundTrip) {
  const std::string text = "x = 2 {\xE2\x82\xAC and m\xC3\xA9tres}\ny = {a\\b} + \xCE\xB1\t\xF0\x9D\x90\x80\n";
  const std::vector<TextHighlight> spans = {{0, 5, 0xFFFF00}, {7, 12, 0x80FF80}, {30, 34, 0xFFFF00}};
  const std::string rtf = WriteRtfText(text, spans, "{$PW$ secret}");
  std::string back, reason;
  std::vector<TextHighlight> got;
  ASSERT_TRUE(ReadRtfText(rtf, back, got, reason)) << reason;
  std::string want = "x = 2 {\xE2\x82\xAC and m\xC3\xA9tres}\r\ny = {a\\b} + \xCE\xB1\t\xF0\x9D\x90\x80\r\n{$PW$ secret}";
  EXPECT_EQ(back, want);
  // Positions shift by one per CR LF before them.
  std::vector<TextHighlight> shifted = spans;
  shifted[2].Start += 1;
  shifted[2].End += 1;
  EXPECT_EQ(got, shifted);
}

TEST(RtfText, ReadsWhatARichTextEditorWrites) {
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n"
      "{\\colortbl ;\\red0\\green0\\blue255;\\red255\\green255\\blue0;}\r\n"
      "{\\*\\generator Riched20 10.0;}\\viewkind4\\uc1 \r\n"
      "\\pard\\cf1\\f0\\fs20 \"comment\"\\cf0  x = \\highlight2 3\\highlight0\\par\r\n"
      "y = x\\'b2 \\u8364?\\tab z\\par\r\n}\r\n";
  std::string text, reason;
  std::vector<TextHighlight> spans;
  ASSERT_TRUE(ReadRtfText(rtf, text, spans, reason)) << reason;
  EXPECT_EQ(text, "\"comment\" x = 3\r\ny = x\xC2\xB2 \xE2\x82\xAC\tz\r\n");
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].Rgb, 0xFFFF00u);
  EXPECT_EQ(text.substr(static_cast<size_t>(spans[0].Start), static_cast<size_t>(spans[0].End - spans[0].Start)), "3");
}

TEST(RtfText, DamagedOrHostileTextGivesAReason) {
  const std::string deep = "{\\rtf1" + std::string(100000, '{') + "x";
  const std::string longWord = "{\\rtf1\\" + std::string(5000, 'a') + " x}";
  const std::string cases[] = {
      "{\\rtf1 x = 1",                       // cut short
      "{\\rtf1 x = \\'4",                    // cut inside \'hh
      "{\\rtf1 x = \\'zz}",                  // not hex
      "{\\rtf1 x}}",                         // the outer group closes early: ignored after it
      deep,                                  // nested too deeply
      longWord,                              // oversized control word
      "{\\rtf1\\highlight99999999999999 x}",  // oversized number
      "{\\rtf1\\bin999999 x}",               // binary data beyond the end
      "{\\rtf1 x\\",                         // ends in a control word
      "{\\pard x}",                          // no RTF header
      "}{\\rtf1 x}",                         // closes before opening
  };
  for (const std::string& c : cases) {
    std::string text = "untouched", reason;
    std::vector<TextHighlight> spans;
    const bool ok = ReadRtfText(c, text, spans, reason);
    if (c == "{\\rtf1 x}}") {
      EXPECT_TRUE(ok);
      EXPECT_EQ(text, "x");
      continue;
    }
    EXPECT_FALSE(ok) << c.substr(0, 40);
    EXPECT_EQ(text, "untouched");
    EXPECT_NE(reason.find("damaged"), std::string::npos) << reason;
  }
  // Highlight indexes outside the colour table and colour values out of
  // range are harmless.
  std::string text, reason;
  std::vector<TextHighlight> spans;
  ASSERT_TRUE(ReadRtfText("{\\rtf1{\\colortbl ;\\red999\\green-5\\blue7;}\\highlight7 a\\highlight1 b}", text,
                          spans, reason));
  EXPECT_EQ(text, "ab");
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0], (TextHighlight{1, 2, 0xFF0007}));
}

}  // namespace
}  // namespace zor

#include "documents/doc_test_support.h"

namespace zor::doctest {
namespace {

TEST_F(DocumentTest, HighlightsTravelInBinaryAndCompressedDocumentsAndSurviveAHeadlessResave) {
  editor.SetTextWithHighlights("x = 2 {note}\r\ny = x + 1\r\n", {{0, 1, 0xFFFF00}, {15, 18, 0xC0C0FF}});
  OpenDocument().Password = "pw";  // a directive after the RTF text
  for (const char* name : {"h.ZOR", "h.ZOZ"}) {
    ASSERT_TRUE(SaveDocument(Path(name))) << name;
    ResetDocument();
    EXPECT_TRUE(editor.Highlights().empty());
    ASSERT_TRUE(ReadDocumentFile(false, Path(name))) << alerts.last_text;
    // CR LF is one line break in the editor, as the compile counts it: the
    // second highlight stands over the same word.
    EXPECT_EQ(editor.Text(), "x = 2 {note}\ny = x + 1\n");
    EXPECT_EQ(editor.Highlights(), (std::vector<TextHighlight>{{0, 1, 0xFFFF00}, {14, 17, 0xC0C0FF}})) << name;
    EXPECT_EQ(OpenDocument().Password, "pw");
  }
  // A program rewrite of the text keeps the highlights before its change.
  editor.SetText("x = 2 {note}\r\ny = x + 1\r\nz = 3\r\n");
  EXPECT_EQ(editor.Highlights().size(), 2u);
  editor.SetText("w");
  EXPECT_TRUE(editor.Highlights().empty());
}

TEST_F(DocumentTest, DamagedRichTextInADocumentIsReportedAndNothingIsTaken) {
  editor.SetTextWithHighlights("a = 1\r\n", {{0, 1, 0xFFFF00}});
  ASSERT_TRUE(SaveDocument(Path("d.ZOR")));
  std::vector<uint8_t> bytes = ReadBytes(Path("d.ZOR"));
  // Cut the RTF's closing brace: the text group stays open.
  const std::string s(bytes.begin(), bytes.end());
  const size_t rtf = s.find("{\\rtf");
  ASSERT_NE(rtf, std::string::npos);
  const size_t close = s.find("\\par\r\n}", rtf);
  ASSERT_NE(close, std::string::npos);
  bytes[close + 6] = ' ';
  DocumentData d;
  std::string reason;
  EXPECT_FALSE(DecodeDocumentBytes(bytes.data(), bytes.size(), ".ZOR", d, reason));
  EXPECT_NE(reason.find("highlighted equations text is damaged"), std::string::npos) << reason;
}

}  // namespace
}  // namespace zor::doctest
