/*
 * Prints numbered body lines through a LinePrinter on to a RecordingSurface and checks the pages,
 * texts, positions, fonts and copies the surface took down. PrintLines runs a whole job and
 * BodyLines turns the recorded pixel positions back into line numbers, so most expectations are in
 * lines rather than pixels. Options, print choices, version text and error state are shared by the
 * whole program, so the fixture sets them before each of its tests and puts them back afterwards.
 * The page range tests need no printer and call the range functions directly, clearing the error
 * state themselves.
 */
#include "reports/print/line_printer.h"

#include <gtest/gtest.h>

#include <set>

#include "core/abort.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "core/prefs.h"
#include "core/print_options.h"
#include "core/startup.h"
#include "reports/print/recording_surface.h"

namespace zor {
namespace {

class AltHeld : public KeyStateHost {
 public:
  bool AltDown() const override { return true; }
};

class LinePrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearError();
    ResetPrintChoices();
    FormatInfo() = DefaultFormatInfo();
    DistributableMode = false;
    // The version text is part of the page header, so it is pinned to a known value here and the
    // real one is kept for TearDown.
    holdVersion_ = VersionText;
    VersionText = "10.2";
  }
  void TearDown() override {
    // The installed key host is a local of the test body, so the pointer to it must not stay
    // behind for the next test.
    InstallKeyStateHost(nullptr);
    DistributableMode = false;
    VersionText = holdVersion_;
    ResetPrintChoices();
    ClearError();
  }
  // A job of `lines` body lines "L1".."Ln" at 60 lines per page.
  void PrintLines(LinePrinter& lp, int lines) {
    // Fixing the page at 60 lines keeps the page break positions independent of the font metrics.
    lp.SetLinesPerPageForTest(60);
    lp.SetHeaderDateTime("12/13/2026 3:04:05 AM");
    // A failed ASSERT leaves only this helper; the calling test goes on, so callers check the page
    // count before they index pages.
    ASSERT_TRUE(lp.BeginPrintJob("C:/work/pump.zor", 1));
    for (int i = 1; i <= lines; ++i) {
      // The advance comes first because it may turn the page; the text then goes to the line and
      // page just reached.
      lp.AdvancePrintLines(1);
      lp.DrawText(kPrintFontNormal, lp.LeftMargin(), lp.Y(), "L" + std::to_string(i));
    }
    lp.EndPrintJob();
  }
  // Line numbers of the body texts ("L...") of a page.
  static std::vector<int> BodyLines(const RecordingSurface::Page& p, int lineHeight) {
    // Dividing the pixel position by the line height gives the line number, e.g. 290 / 58 = 5.
    // Header texts begin with other characters than 'L' and are passed over.
    std::vector<int> out;
    for (const auto& t : p.texts)
      if (t.text[0] == 'L') out.push_back(t.y / lineHeight);
    return out;
  }
  std::string holdVersion_;
};

TEST_F(LinePrinterTest, BodyLinesAndPageBreaks) {
  RecordingSurface s;
  LinePrinter lp(s);
  // 53 lines fill page 1 (5..57), 52 fill page 2 (6..57), one more starts page 3.
  PrintLines(lp, 53 + 52 + 1);
  ASSERT_EQ(s.pages.size(), 3u);
  const int h = lp.LineHeight();
  const auto p1 = BodyLines(s.pages[0], h), p2 = BodyLines(s.pages[1], h), p3 = BodyLines(s.pages[2], h);
  ASSERT_EQ(p1.size(), 53u);
  EXPECT_EQ(p1.front(), 5);
  EXPECT_EQ(p1.back(), 57);
  ASSERT_EQ(p2.size(), 52u);
  EXPECT_EQ(p2.front(), 6);
  EXPECT_EQ(p2.back(), 57);
  EXPECT_EQ(p3, std::vector<int>{6});
  EXPECT_EQ(s.sheets, 3);
  EXPECT_TRUE(s.closed);
  EXPECT_FALSE(lp.JobActive());
  EXPECT_EQ(PrintFontNo, 0);
}

TEST_F(LinePrinterTest, HeaderTexts) {
  RecordingSurface s;
  LinePrinter lp(s);
  PrintLines(lp, 1);
  const auto& texts = s.pages.at(0).texts;
  ASSERT_GE(texts.size(), 3u);
  const int h = lp.LineHeight();
  EXPECT_EQ(texts[0].text, "File:C:/work/pump.zor");
  EXPECT_EQ(texts[0].x, lp.LeftMargin());
  EXPECT_EQ(texts[0].y, 2 * h);
  EXPECT_EQ(texts[1].text, "12/13/2026 3:04:05 AM  Page 1");
  // The right edge of the time and page text must meet the right margin, so its start depends on
  // the measured width.
  EXPECT_EQ(texts[1].x + s.TextWidth(1, texts[1].text), lp.PageWidth() - lp.RightMargin());
  EXPECT_EQ(texts[2].text, "ZOR Ver. 10.2");
  const int width = lp.PageWidth() - lp.LeftMargin() - lp.RightMargin();
  EXPECT_EQ(texts[2].x, lp.LeftMargin() + (width - s.TextWidth(1, texts[2].text)) / 2);
  EXPECT_EQ(texts[2].y, 3 * h);
  // Half an inch margins at 300 pixels per inch.
  EXPECT_EQ(lp.LeftMargin(), 150);
  EXPECT_EQ(s.title, "C:/work/pump.zor");
}

TEST_F(LinePrinterTest, AltHeldLeavesOutHeadersButKeepsLines) {
  AltHeld alt;
  InstallKeyStateHost(&alt);
  RecordingSurface s;
  LinePrinter lp(s);
  // Sixty lines put 53 on page 1 and 7 on page 2, so both kinds of page are seen. Their first
  // lines, 5 and 6, are the same as with headers: the header's room stays reserved.
  PrintLines(lp, 60);
  for (const auto& page : s.pages)
    for (const auto& t : page.texts) EXPECT_EQ(t.text[0], 'L') << t.text;
  EXPECT_EQ(BodyLines(s.pages[0], lp.LineHeight()).front(), 5);
  EXPECT_EQ(BodyLines(s.pages[1], lp.LineHeight()).front(), 6);
}

TEST_F(LinePrinterTest, DistributableHeaderOnFirstPageOnly) {
  DistributableMode = true;
  RecordingSurface s;
  LinePrinter lp(s);
  PrintLines(lp, 60);
  ASSERT_EQ(s.pages.size(), 2u);
  const int h = lp.LineHeight();
  const auto& first = s.pages[0].texts;
  EXPECT_EQ(first[0].text, "ZOR Ver. 10.2");
  EXPECT_EQ(first[0].y, 1 * h);
  EXPECT_EQ(first[1].y, 4 * h);  // body after the one-line header
  for (const auto& t : s.pages[1].texts) EXPECT_EQ(t.text[0], 'L');
}

TEST_F(LinePrinterTest, LineSpacing) {
  // Recording metrics: height 40, external leading 8.
  const std::pair<int, int> cases[] = {{0, 58}, {1, 60}, {2, 80}};
  // The spacing is set before each job begins, on a new surface and printer. With 3300 pixels of
  // page height the three cases give 56, 55 and 41 whole lines.
  for (auto [ind, expected] : cases) {
    FormatInfo().LineSpaceInd = static_cast<int16_t>(ind);
    RecordingSurface s;
    LinePrinter lp(s);
    ASSERT_TRUE(lp.BeginPrintJob("x", 1));
    EXPECT_EQ(lp.LineHeight(), expected) << "LineSpaceInd " << ind;
    EXPECT_EQ(lp.LinesPerPage(), 3300 / expected);
    lp.EndPrintJob();
  }
}

TEST_F(LinePrinterTest, PrintFontsFollowTheOptions) {
  FormatInfo().PFontNo = 3;
  FormatInfo().PFontSizeNo = 4;  // 11 points; small font 9 points
  RecordingSurface s;
  LinePrinter lp(s);
  ASSERT_TRUE(lp.BeginPrintJob("x", 2));
  lp.EndPrintJob();
  EXPECT_EQ(s.fonts.faceName, "Courier New");
  // The exact values are 45.83 and 37.5, so the small font also shows that a half rounds up.
  EXPECT_EQ(s.fonts.charHeight, 46);   // 11 x 300 / 72 rounded
  EXPECT_EQ(s.fonts.smallHeight, 38);  // 9 x 300 / 72 rounded
  EXPECT_EQ(s.copies, 2);
}

TEST_F(LinePrinterTest, PageRangeEmitsOnlyItsPages) {
  RecordingSurface s;
  LinePrinter lp(s);
  lp.SetPageRange("2");
  PrintLines(lp, 53 + 52 + 10);
  // Pages outside the range are still laid out and recorded, which keeps page numbers and breaks
  // as in a full job; Sheets() gives just those that were put on paper.
  ASSERT_EQ(s.pages.size(), 3u);
  const auto sheets = s.Sheets();
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0]->number, 2);
  EXPECT_EQ(s.sheets, 1);  // page 2 on the first sheet
  // Page 2 holds the same lines as when every page prints.
  EXPECT_EQ(sheets[0]->texts[1].text, "12/13/2026 3:04:05 AM  Page 2");
  EXPECT_EQ(BodyLines(*sheets[0], lp.LineHeight()).size(), 52u);
  EXPECT_EQ(ErrorState, 0);
}

TEST_F(LinePrinterTest, FailedStartOpensNoJob) {
  RecordingSurface s;
  s.failOpen = true;
  LinePrinter lp(s);
  EXPECT_FALSE(lp.BeginPrintJob("x", 1));
  EXPECT_FALSE(lp.JobActive());
  EXPECT_EQ(PrintFontNo, 0);
  EXPECT_EQ(ActivePrintJob(), nullptr);
}

TEST_F(LinePrinterTest, CancelledSurfaceStopsNewPages) {
  RecordingSurface s;
  LinePrinter lp(s);
  lp.SetLinesPerPageForTest(60);
  ASSERT_TRUE(lp.BeginPrintJob("x", 1));
  s.cancelled = true;
  EXPECT_TRUE(lp.Stopped());
  // At 60 lines a page this would run over several pages; once the surface is cancelled no page
  // after the first may be opened.
  for (int i = 0; i < 500; ++i) lp.AdvancePrintLines(1);
  lp.EndPrintJob();
  EXPECT_EQ(s.pages.size(), 1u);
}

// ---- Page ranges ----

std::vector<int> Selected(const std::string& text, int upTo = 12) {
  // Asks for the pages one at a time up to upTo, so an open range such as "6-" appears in the
  // result as 6 to 12.
  std::vector<int> out;
  for (int p = 1; p <= upTo; ++p)
    if (PageInPageRange(p, text)) out.push_back(p);
  return out;
}

// Blank text selects every page, a reversed range none, and an empty item between commas is
// skipped. A number too large for any page matches nothing and is not an error.
TEST(PageRange, Selections) {
  const std::pair<const char*, std::vector<int>> cases[] = {
      {"1,3 6-9", {1, 3, 6, 7, 8, 9}},
      {"9-6", {}},
      {"3,,5", {3, 5}},
      {"", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"  ", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"6-", {6, 7, 8, 9, 10, 11, 12}},
      {"-3", {1, 2, 3}},
      {"2;4 ,11", {2, 4, 11}},
      {"99999999999999", {}},
  };
  for (const auto& [text, pages] : cases) {
    ClearError();
    EXPECT_EQ(Selected(text), pages) << '"' << text << '"';
    EXPECT_EQ(ErrorState, 0) << text;
  }
}

TEST(PageRange, IllegalCharacters) {
  // A second hyphen within one item is as illegal as a letter, and the message must name the very
  // character that stopped the evaluation.
  const std::pair<const char*, const char*> cases[] = {{"1-3-5", "-"}, {"1a", "a"}, {"1,3 6-9x", "x"}};
  for (const auto& [text, bad] : cases) {
    ClearError();
    EXPECT_FALSE(ValidPageRange(text)) << text;
    ASSERT_EQ(ErrorState, kMsgIllegalCharacter) << text;
    EXPECT_EQ(LoadMessage(kMsgIllegalCharacter),
              std::string("Illegal character ") + bad +
                  " was encountered while evaluating the page range.  Use a comma, or space to separate page "
                  "numbers and a hyphen to specify a range, e.g. 1,3,6-9.");
  }
  // A page that an earlier item matches still reports the fault further on.
  ClearError();
  EXPECT_FALSE(PageInPageRange(1, "1,3a"));
  EXPECT_EQ(ErrorState, kMsgIllegalCharacter);
  ClearError();
}

}  // namespace
}  // namespace zor
