// The Modify 3-D plot dialog as a headless model: it edits the current tab
// of the plot list when that tab is a 3-D points plot. One line per curve;
// the controls show the curve last chosen, Apply writes them into it, Delete
// takes the selected curves out together with the texts that belong to them,
// OK keeps the changes (deleting the tab when no curve is left) and Cancel
// puts the tab back exactly as it was when the dialog opened. The tab's undo
// copy holds the state before the dialog either way.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "plots/model/plot_list.h"

namespace zor {

class Modify3DModel {
 public:
  // Opening, once per showing. False (and an empty dialog) when the list has
  // no current tab.
  bool Open(PlotList& list);
  bool IsOpen() const { return tab_ != nullptr; }

  // "Modify Plot n: " and the tab's title.
  std::string Caption() const { return caption_; }
  // One text per curve, in chain order.
  std::vector<std::string> Lines() const;
  // The 0-based line of the curve the controls show; -1 when none.
  int Shown() const { return shown_; }

  // The controls.
  std::string Title;
  int LineNo = 0;       // 0 none, 1 solid, 2 thick
  int SymbolNo = 0;     // 0 points of size 1, 1 round points of the size
  int SymbolSize = 6;   // 4..18
  int ShowEvery = 2;    // the spacing
  std::string ShowEveryText = "2";
  int ColorNo = 0;      // 0..15

  void Apply();
  // A click on line `line`: the controls go to the curve shown so far, then
  // the line's curve is shown.
  void Choose(int line);
  // Deletes the curves of the selected lines (0-based, any order).
  void Delete(const std::vector<int>& selected);
  void SpinDown();
  void SpinUp();
  // Leaving the "Show every" edit with `text`.
  void ShowEveryExit(const std::string& text);

  enum class Outcome { Kept, TabDeleted, LastTabDeleted };
  Outcome Ok();
  void Cancel();

  // The text of a curve's line.
  static std::string LineText(const PlotCurve& c);

 private:
  void Fill();
  void ShowCurve();
  int MaxSpacing() const;

  PlotList* list_ = nullptr;
  PlotTab* tab_ = nullptr;
  int number_ = 0;  // 1-based tab number
  std::optional<PlotTab> backup_;
  int shown_ = -1;
  std::string caption_;
};

}  // namespace zor
