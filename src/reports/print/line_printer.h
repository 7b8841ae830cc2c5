// The line printer: one print job at a time, laid out in lines of fixed
// height below a page header, with a new page when the lines run out and the
// pages outside the page range left out. Every window prints through it: the
// job draws on a PrintSurface (a printer, a PDF writer or a print preview in
// reports/print/ui/print_surfaces.h; a recording surface in tests).
//
// How to use it (a window that prints by itself):
//   QtPdfSurface surface(path);                 // or QtPrinterSurface
//   LinePrinter lp(surface);
//   if (!lp.BeginPrintJob("Solution", 1)) return;   // message 412 is the caller's
//   for (const std::string& line : lines) {
//     lp.AdvancePrintLines(1);
//     lp.DrawText(kPrintFontNormal, lp.LeftMargin(), lp.Y(), line);
//   }
//   lp.EndPrintJob();
//
// Within a job of the Print dialog a window's print routine only draws lines
// and calls AdvancePrintLines and NewPrintPage. A routine that loops over many
// items stops as soon as Stopped() answers true (the preview was closed or the
// user aborted). Qt print routines draw with the surface's QPainter
// (QtPrintSurface::Painter()) at x >= LeftMargin(), y = Y().
#pragma once
#include <array>
#include <string>

namespace zor {

// The six print fonts, numbered as the print routines select them.
enum PrintFontNo : int {
  kPrintFontNormal = 1,
  kPrintFontBold = 2,
  kPrintFontItalic = 3,
  kPrintFontSmall = 4,  // subscripts and superscripts
  kPrintFontSymbol = 5,
  kPrintFontSmallSymbol = 6,
};
inline constexpr int kPrintFontCount = 6;

// What a surface needs to make the six fonts: a face name, the character
// height of font 1 and the cell height of font 4 in device pixels.
struct PrintFontSpec {
  std::string faceName = "Arial";
  int charHeight = 0;   // font 1 (and 2, 3, 5): character height, pixels
  int smallHeight = 0;  // fonts 4 and 6: cell height, pixels
};

// Text metrics of a print font in device pixels.
struct PrintFontMetrics {
  int height = 0;            // ascent + descent
  int ascent = 0;
  int externalLeading = 0;
  int averageCharWidth = 0;
};

// Where a job draws. Pixel coordinates of the page: (0, 0) is the top left
// corner of the printable area; y of a text is the top of its line.
class PrintSurface {
 public:
  virtual ~PrintSurface() = default;
  // Starts the document; false when the device cannot start.
  virtual bool Open(const std::string& title, int copies) = 0;
  virtual int PageWidth() const = 0;
  virtual int PageHeight() const = 0;
  // Pixels per inch along the long side of the paper.
  virtual int PixelsPerInch() const = 0;
  // Makes the six fonts for this job (the face and heights of spec).
  virtual void SetPrintFonts(const PrintFontSpec& spec) = 0;
  virtual PrintFontMetrics Metrics(int fontNo) const = 0;
  virtual int TextWidth(int fontNo, const std::string& utf8) const = 0;
  // Draws UTF-8 text in black with a font at (x, top of line y).
  virtual void DrawText(int fontNo, int x, int y, const std::string& utf8) = 0;
  // Whether what is drawn from now on reaches the device: pages outside the
  // page range are laid out like the others but never emitted.
  virtual void SetPageShown(bool shown) = 0;
  // Starts a new sheet for the next emitted page.
  virtual void NewSheet() = 0;
  // Ends the document (sends it, or closes the file).
  virtual void Close() = 0;
  // The preview closed or the user asked to stop: further pages are not
  // wanted. Printers and PDF writers answer false.
  virtual bool Cancelled() const { return false; }
};

class LinePrinter {
 public:
  explicit LinePrinter(PrintSurface& surface);
  ~LinePrinter();
  LinePrinter(const LinePrinter&) = delete;
  LinePrinter& operator=(const LinePrinter&) = delete;

  // Opens the job on the surface, works out the page metrics from the
  // document's print options (font, size, line spacing) and draws the first
  // page header. False when the surface did not start: no job is open.
  bool BeginPrintJob(const std::string& title, int copies);
  // Moves on n lines; when the line passes LinesPerPage() - 3 a new page
  // starts and the pending line comes n lines below its header. The page's
  // body is in use from then on: the caller draws on the line it moved to
  // (a routine that drew with the painter alone says so with n = 0).
  void AdvancePrintLines(int n);
  // The blank line between two windows: none at the top of a page, where
  // there is nothing to keep apart, and none on a page's last line (the next
  // line printed starts a new page; nothing printed after leaves no empty
  // page).
  void BlankLine();
  // Ends the current page and starts the next one with its header.
  void NewPrintPage();
  // Whether the current page holds nothing below its header yet (blank
  // lines aside). A window that starts on a page of its own starts here
  // without a new page.
  bool AtPageTop() const { return jobActive_ && !bodyUsed_; }
  // The pages this job emits: a page-range text ("1,3 6-9"); empty for every
  // page, as a job starts. The range is the job's own: the next job prints
  // every page unless it is given one.
  void SetPageRange(const std::string& range) { pageRange_ = range; }
  // Ends the job: the last page is emitted (when in range) and the surface
  // closed.
  void EndPrintJob();

  bool JobActive() const { return jobActive_; }
  // The user closed the preview or aborted: print routines stop drawing.
  bool Stopped() const { return surface_.Cancelled() || aborted_; }
  void Abort() { aborted_ = true; }

  // Draws text with a print font (the surface's DrawText).
  void DrawText(int fontNo, int x, int y, const std::string& utf8) { surface_.DrawText(fontNo, x, y, utf8); }
  int TextWidth(int fontNo, const std::string& utf8) const { return surface_.TextWidth(fontNo, utf8); }
  PrintSurface& Surface() { return surface_; }

  // Page metrics, device pixels.
  int PageWidth() const { return pageWidth_; }
  int PageHeight() const { return pageHeight_; }
  int PrintPPI() const { return ppi_; }
  int LeftMargin() const { return leftMargin_; }
  int RightMargin() const { return rightMargin_; }
  int LineHeight() const { return lineHeight_; }
  int TextHeight() const { return textHeight_; }
  int CharWidth() const { return charWidth_; }
  int CharsPerLine() const { return charsPerLine_; }
  int LinesPerPage() const { return linesPerPage_; }
  // The current line and the top of it on the page.
  int LineNo() const { return lineNo_; }
  int Y() const { return lineNo_ * lineHeight_; }
  int PageNo() const { return pageNo_; }
  // Whether the current page is emitted (inside the page range).
  bool PageInRange() const { return pageInRange_; }
  const std::string& JobTitle() const { return jobTitle_; }

  // For tests: lines per page as a fixed number (the page height no longer
  // counts) and the header's date text.
  void SetLinesPerPageForTest(int n) { fixedLinesPerPage_ = n; }
  void SetHeaderDateTime(const std::string& text) { dateTime_ = text; }

 private:
  void SetupPageMetrics();
  void PrintPageHeader();

  PrintSurface& surface_;
  std::string jobTitle_, dateTime_, pageRange_;
  bool jobActive_ = false, aborted_ = false, pageInRange_ = true, sheetUsed_ = false, ownsFontNo_ = false;
  int pageWidth_ = 0, pageHeight_ = 0, ppi_ = 96, leftMargin_ = 0, rightMargin_ = 0;
  int lineHeight_ = 0, textHeight_ = 0, charWidth_ = 1, charsPerLine_ = 0, linesPerPage_ = 0;
  int fixedLinesPerPage_ = 0;
  int lineNo_ = 0, pageNo_ = 0;
  bool bodyUsed_ = false;  // something is printed below the page's header
};

// The job that is running now (nullptr when none): drawing code of the
// windows leaves out selection marks and draws black while it is set, unless
// printing in colour.
LinePrinter* ActivePrintJob();

// The header's date and time ("" until set: the program sets the system's
// short date and long time format at start-up).
using HeaderClock = std::string (*)();
void SetHeaderClock(HeaderClock clock);

// ---- Page ranges ----

// "1,3 6-9": items separated by commas, semicolons or blanks; an item is a
// page number or a range lo-hi ("6-" page 6 onward, "-3" pages 1 to 3).
// Answers whether page is selected; "" selects every page. A character other
// than digits, separators and one hyphen per item sets error 376 with the
// character in %%1 and the page-range hint in %%2 and answers false. The
// whole text is checked, not only up to the first item that matches.
bool PageInPageRange(int page, const std::string& rangeText);
// Checks the text without a page: false (error 376 set) when it is not valid.
bool ValidPageRange(const std::string& rangeText);

}  // namespace zor
