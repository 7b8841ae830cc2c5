// The plot section of the binary document: every tab with its curves (and
// their uncertainty records), texts, objects and settings.
//
// The reader takes untrusted bytes: every count, size and array length is
// checked against what remains before it is used. A tab that cannot be read
// is dropped and the tabs before it are kept; reading then stops, or goes on
// with the next tab block when the caller asks for it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "plots/model/plot_list.h"

namespace zor {

struct PlotSectionOptions {
  double Version = 9.37;       // the file's version number (text + 0.0001)
  bool GoOnAfterBadTab = false;  // read the next tab block after one that failed
  bool HasModeChar = true;       // the header carried a mode character
  int TabStripHeight = 0;        // height of the window's tab strip (files before 5.507)
};

struct PlotSectionResult {
  bool Ok = true;
  int FailedTab = 0;   // 1-based number of the first tab that failed
  int ErrorCode = 0;   // 801 malformed, 405 memory
  std::string Reason;  // what was wrong (for logs and tests)
  size_t Consumed = 0; // bytes read
  bool OldPlotNotRead = false;  // a file before 3.0: its curves were dropped
};

// Reads the section into tabs (emptied first).
PlotSectionResult ReadPlotSection(const uint8_t* p, size_t n, const PlotSectionOptions& opt,
                                  std::vector<PlotTab>& tabs);
// The section of the tabs, in the current layout or in the backward-compatible
// one (texts of 152 bytes split at 80 and 160 characters with a caption record,
// objects of 115 bytes, settings of 423, no text and object size fields).
std::vector<uint8_t> WritePlotSection(const std::vector<PlotTab>& tabs, bool oldLayout);
// The section counts plots, and in each plot its curve, text and object
// records, in 16-bit fields.
inline constexpr long kMaxPlotRecords = 32767;
// Why the tabs cannot be written (a count past its field, named with the
// limit), or empty when they can.
std::string PlotStoreProblem(const std::vector<PlotTab>& tabs, bool oldLayout = false);
// Whether the document has room for one more plot; when not, says so
// (naming the limit) and answers false.
bool RoomForAnotherPlot(const PlotList& plots);

// Gives every later curve of a tab the axis settings of the first curve that
// uses the same X (Y) axis; scale numbers outside 1..2 become 1.
void AlignCurveScales(std::vector<PlotCurve>& curves);

// The curve's table, checked: PlotTableID when the table kind (TableNo 1..4)
// holds a table of that number, else 0 ("not set").
int CheckedPlotTableID(const PlotCurve& c);

}  // namespace zor
