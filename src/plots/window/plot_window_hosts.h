// What the Plot window reaches outside itself: the plot dialogs (plot, axis,
// text and object settings, the tab information dialog) and the Diagram's
// plot buttons, which show plot tabs by number. The owners install real ones;
// the defaults open nothing and change nothing.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "plots/model/plot_list.h"

namespace zor {

// The fields of the tab information dialog, in and out.
struct PlotTabInfo {
  std::string DialogCaption;  // "Information for Plot n"
  std::string FileName;       // the tab's caption
  std::string Title;          // the record's UserCaption
  std::string Description;
  int Position = 1, MaxPosition = 1;
  bool PositionEnabled = false;
  bool PrintDescription = false;
  uint32_t TabColor = 0;
  uint8_t Animate = 0;
  int16_t AnimateInterval = 0;
};

enum class PlotTabInfoAnswer : uint8_t { Cancel, Ok, Duplicate, Delete };

class PlotDialogHost {
 public:
  virtual ~PlotDialogHost() = default;
  // The modify-plot dialog over the current tab (it may delete tabs).
  // Answers true for OK.
  virtual bool ModifyPlot(PlotList& /*plots*/) { return false; }
  // The axis dialog for axis position 0..3 of the current tab.
  virtual bool ModifyAxis(PlotTab& /*tab*/, int /*axisPosition*/) { return false; }
  // "Format Text Item" for an existing item.
  virtual bool FormatText(PlotTab& /*tab*/, int /*textIndex*/) { return false; }
  // The property dialog of a drawn object (line, box, polyline).
  virtual bool ObjectProperties(PlotTab& /*tab*/, int /*objectIndex*/) { return false; }
  // The tab information dialog; `fields` come back as the user left them.
  virtual PlotTabInfoAnswer TabInfo(PlotTabInfo& /*fields*/) { return PlotTabInfoAnswer::Cancel; }
  // After an axis limit was dragged: the axis dialog's mapping of texts and
  // objects from the held limits (of the first curve before the drag) to the
  // tab's new ones, for axis 1 (X) or 2 (Y).
  virtual void MapAxisChange(PlotTab& /*tab*/, int /*axis*/, const std::array<double, 2>& /*heldMin*/,
                             const std::array<double, 2>& /*heldMax*/) {}
};
PlotDialogHost& PlotDialogs();
void InstallPlotDialogs(PlotDialogHost* h);  // nullptr: the default

class PlotButtonHost {
 public:
  virtual ~PlotButtonHost() = default;
  // Tab `number` was deleted: buttons bound to it go.
  virtual void DeletePlotButtons(int /*number*/) {}
  // Tabs were reordered: oldNumbers[i] is the former number of the tab now at
  // i + 1. A Diagram renumbers its buttons with RenumberPlotButtonTags.
  virtual void RenumberPlotButtons(const std::vector<int>& /*oldNumbers*/) {}
};
PlotButtonHost& PlotButtons();
void InstallPlotButtons(PlotButtonHost* h);  // nullptr: the default

// Renumbers button tags (plot numbers) after a reorder: every tag equal to
// oldNumbers[i] becomes i + 1, each tag at most once.
void RenumberPlotButtonTags(std::vector<int>& tags, const std::vector<int>& oldNumbers);

}  // namespace zor
