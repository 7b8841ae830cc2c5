#include "reports/print/line_printer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

#include "core/abort.h"
#include "core/drawing.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "core/prefs.h"
#include "core/print_options.h"
#include "core/startup.h"

namespace zor {

namespace {

LinePrinter* g_active = nullptr;
HeaderClock g_clock = nullptr;
constexpr int kMinLinesPerPage = 8;

// Cell height in points of the small print font for a size index.
int SmallFontPoints(int sizeIndex) {
  static constexpr int kPoints[] = {7, 6, 7, 8, 9, 10, 12};
  if (sizeIndex < 0 || sizeIndex > 6) return 0;
  return kPoints[sizeIndex];
}

std::string ProgramVersionText() {
  std::string v = VersionText;
  if (v.size() > 24) v.resize(24);
  return v;
}

// ---- Page ranges ----

struct RangeItem {
  bool empty = true;
  bool hyphen = false;
  long lo = 0, hi = 0;
};

long ReadNumber(std::string_view digits, long emptyValue) {
  if (digits.empty()) return emptyValue;
  long v = 0;
  for (char c : digits) {
    v = v * 10 + (c - '0');
    if (v > INT_MAX) return INT_MAX;
  }
  return v;
}

// Reads one item; false (error 376 set) on a character that does not belong.
bool ReadItem(std::string_view item, RangeItem& out, bool report) {
  out = RangeItem{};
  std::string lo, hi;
  for (char c : item) {
    if (c >= '0' && c <= '9') {
      (out.hyphen ? hi : lo) += c;
    } else if (c == '-' && !out.hyphen) {
      out.hyphen = true;
    } else if (c == ',' || c == ';') {
      continue;
    } else {
      if (!report) return false;
      SetPlaceholder(1, std::string(1, c));
      SetPlaceholder(2, LoadMessage(kMsgPageRangeHint));
      SetError(kMsgIllegalCharacter);
      return false;
    }
  }
  if (lo.empty() && !out.hyphen) return true;  // nothing but separators
  out.empty = false;
  if (out.hyphen) {
    // An open bound: "6-" is page 6 onward, "-3" pages 1 to 3.
    out.lo = ReadNumber(lo, 1);
    out.hi = ReadNumber(hi, INT_MAX);
  } else {
    out.lo = out.hi = ReadNumber(lo, 0);
  }
  return true;
}

bool IsSeparator(char c) { return c == ',' || c == ';' || c == ' ' || c == '\t'; }

// Scans the whole text; matched answers whether page is in one of its items
// (page 0: only the check).
bool ScanRange(const std::string& text, int page, bool& matched, bool report) {
  matched = false;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    while (i < n && IsSeparator(text[i])) ++i;
    size_t j = i;
    while (j < n && !IsSeparator(text[j])) ++j;
    if (j > i) {
      RangeItem item;
      if (!ReadItem(std::string_view(text).substr(i, j - i), item, report)) return false;
      if (!item.empty && item.lo <= page && page <= item.hi) matched = true;
    }
    i = j;
  }
  return true;
}

bool BlankText(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; });
}

}  // namespace

bool PageInPageRange(int page, const std::string& rangeText) {
  if (BlankText(rangeText)) return true;
  bool matched = false;
  if (!ScanRange(rangeText, page, matched, true)) return false;
  return matched;
}

namespace {
// The range test of a running job: the text was checked when the job was
// chosen, so a fault here is not reported again (the page is left out).
bool RangeSelects(int page, const std::string& rangeText) {
  if (BlankText(rangeText)) return true;
  bool matched = false;
  return ScanRange(rangeText, page, matched, false) && matched;
}
}  // namespace

bool ValidPageRange(const std::string& rangeText) {
  bool matched = false;
  return ScanRange(rangeText, 0, matched, true);
}

LinePrinter* ActivePrintJob() { return g_active; }
void SetHeaderClock(HeaderClock clock) { g_clock = clock; }

// ---- The job ----

LinePrinter::LinePrinter(PrintSurface& surface) : surface_(surface) {}

LinePrinter::~LinePrinter() {
  if (jobActive_) EndPrintJob();
  if (g_active == this) g_active = nullptr;
}

bool LinePrinter::BeginPrintJob(const std::string& title, int copies) {
  if (jobActive_) EndPrintJob();
  jobTitle_ = title;
  linesPerPage_ = 0;
  aborted_ = false;
  sheetUsed_ = false;
  if (!surface_.Open(title, std::max(1, copies))) {
    jobActive_ = false;
    return false;
  }
  jobActive_ = true;
  g_active = this;
  ownsFontNo_ = PrintFontNo == 0;
  if (ownsFontNo_) PrintFontNo = kPrintFontNormal;
  SetupPageMetrics();
  pageNo_ = 0;
  PrintPageHeader();
  bodyUsed_ = false;
  return jobActive_;
}

void LinePrinter::SetupPageMetrics() {
  pageWidth_ = surface_.PageWidth();
  pageHeight_ = surface_.PageHeight();
  ppi_ = std::max(1, surface_.PixelsPerInch());
  const FormatInfoRec& f = FormatInfo();
  PrintFontSpec spec;
  spec.faceName = FontNameByIndex(f.PFontNo);
  spec.charHeight = std::abs(FontHeightForSize(f.PFontSizeNo, ppi_));
  const int small = SmallFontPoints(f.PFontSizeNo);
  spec.smallHeight = small > 0 ? static_cast<int>(std::lround(ppi_ * small / 72.0)) : spec.charHeight;
  surface_.SetPrintFonts(spec);
  leftMargin_ = rightMargin_ = static_cast<int>(std::lround(ppi_ * 0.5));
  const PrintFontMetrics m = surface_.Metrics(kPrintFontNormal);
  switch (f.LineSpaceInd) {
    case 0: lineHeight_ = static_cast<int>(std::lround(1.2 * (m.height + m.externalLeading))); break;
    case 1: lineHeight_ = m.height + m.height / 2; break;
    case 2: lineHeight_ = 2 * m.height; break;
    default: break;  // keeps the line height of the last job
  }
  textHeight_ = m.height + m.externalLeading;
  charWidth_ = std::max(1, m.averageCharWidth);
  charsPerLine_ = pageWidth_ / charWidth_;
  // A surface without metrics still lays out lines: the screen's line height.
  if (lineHeight_ <= 0) lineHeight_ = std::max(1, static_cast<int>(std::lround(16.0 * ppi_ / 96.0)));
  // The header and the first body line need eight lines: a shorter page
  // would start a new page inside its own header.
  linesPerPage_ = std::max(kMinLinesPerPage, fixedLinesPerPage_ > 0 ? fixedLinesPerPage_ : pageHeight_ / lineHeight_);
  lineNo_ = 1;
}

void LinePrinter::AdvancePrintLines(int n) {
  lineNo_ += n;
  if (jobActive_ && lineNo_ > linesPerPage_ - 3) {
    NewPrintPage();
    lineNo_ += n;
  }
  bodyUsed_ = true;
}

void LinePrinter::NewPrintPage() {
  if (!jobActive_) return;
  // A cancel request (Escape, Ctrl-C at the console) stops the job at the
  // next page: print routines look at Stopped().
  PollAbort();
  if (AbortFlag) aborted_ = true;
  if (surface_.Cancelled()) {
    // Nothing more is shown: the remaining drawing goes nowhere.
    lineNo_ = 0;
    return;
  }
  lineNo_ = 1;
  PrintPageHeader();
  AdvancePrintLines(1);
  bodyUsed_ = false;
}

void LinePrinter::BlankLine() {
  if (!jobActive_ || !bodyUsed_) return;
  if (lineNo_ + 1 <= linesPerPage_ - 3) ++lineNo_;
}

void LinePrinter::PrintPageHeader() {
  ++pageNo_;
  pageInRange_ = RangeSelects(pageNo_, pageRange_);
  // Pages outside the range are laid out like the others (so that a page
  // number means the same page whatever the range) but not emitted.
  if (pageInRange_) {
    if (sheetUsed_) surface_.NewSheet();
    sheetUsed_ = true;
  }
  surface_.SetPageShown(pageInRange_);

  if (AltKeyDown() || (DistributableMode && pageNo_ > 1)) {
    AdvancePrintLines(3);
    return;
  }
  const int holdFont = PrintFontNo;
  PrintFontNo = kPrintFontNormal;
  const int width = pageWidth_ - leftMargin_ - rightMargin_;
  const std::string version = "ZOR Ver. " + ProgramVersionText();
  auto centred = [&](const std::string& text) {
    return leftMargin_ + (width - surface_.TextWidth(kPrintFontNormal, text)) / 2;
  };
  if (DistributableMode) {
    surface_.DrawText(kPrintFontNormal, centred(version), Y(), version);
    AdvancePrintLines(2);
  } else {
    AdvancePrintLines(1);
    surface_.DrawText(kPrintFontNormal, leftMargin_, Y(), "File:" + jobTitle_);
    std::string when = dateTime_;
    if (when.empty() && g_clock != nullptr) when = g_clock();
    const std::string right = when + "  Page " + std::to_string(pageNo_);
    surface_.DrawText(kPrintFontNormal, pageWidth_ - rightMargin_ - surface_.TextWidth(kPrintFontNormal, right),
                      Y(), right);
    AdvancePrintLines(1);
    surface_.DrawText(kPrintFontNormal, centred(version), Y(), version);
    AdvancePrintLines(1);
  }
  PrintFontNo = holdFont;
}

void LinePrinter::EndPrintJob() {
  if (!jobActive_) return;
  surface_.Close();
  jobActive_ = false;
  if (ownsFontNo_) PrintFontNo = 0;
  ownsFontNo_ = false;
  if (g_active == this) g_active = nullptr;
}

}  // namespace zor
