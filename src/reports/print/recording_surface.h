// A print surface without a device: fixed font metrics (every character
// CharWidth pixels wide) and a record of what a job drew, page by page, so
// that layouts are tested without pixels.
#pragma once
#include <string>
#include <vector>

#include "reports/print/line_printer.h"

namespace zor {

class RecordingSurface : public PrintSurface {
 public:
  struct Text {
    int font = 0, x = 0, y = 0;
    std::string text;
  };
  struct Page {
    int number = 0;  // 1-based count of every page laid out, emitted or not
    bool shown = true;
    std::vector<Text> texts;
  };

  // Letter paper at 300 pixels per inch.
  int width = 2550, height = 3300, ppi = 300;
  int charHeight = 40, ascent = 32, leading = 8, charWidth = 20;
  bool failOpen = false;
  bool cancelled = false;

  std::string title;
  int copies = 0;
  bool opened = false, closed = false;
  int sheets = 0;  // sheets emitted so far
  PrintFontSpec fonts;
  std::vector<Page> pages;  // every page laid out

  // The emitted sheets: pages with shown set.
  std::vector<const Page*> Sheets() const;
  // Lines (y / line height) of the texts of a page.
  std::vector<int> LinesOf(const Page& page, int lineHeight) const;

  bool Open(const std::string& t, int c) override;
  int PageWidth() const override { return width; }
  int PageHeight() const override { return height; }
  int PixelsPerInch() const override { return ppi; }
  void SetPrintFonts(const PrintFontSpec& spec) override { fonts = spec; }
  PrintFontMetrics Metrics(int fontNo) const override;
  int TextWidth(int fontNo, const std::string& utf8) const override;
  void DrawText(int fontNo, int x, int y, const std::string& utf8) override;
  void SetPageShown(bool shown) override;
  void NewSheet() override { ++sheets; }
  void Close() override { closed = true; }
  bool Cancelled() const override { return cancelled; }

};

}  // namespace zor
