// The error bar dialog without the screen: the upper and lower uncertainty of
// every point of one curve on one axis, each side an absolute value, a value
// relative to the point, or the values of a table column; optionally the
// lower side equal to the upper one. OK writes straight into the curve.
//
// How to use it
// -------------
//   ErrorBarModel m;
//   m.Curve = &curve; m.Axis = 2;          // 1 X, 2 Y
//   m.Activate();                          // controls from the curve
//   m.Side[0].Kind = ErrorBarKind::Relative; m.Side[0].RelText = "0.05";
//   if (!m.Ok()) focus(m.Refused);         // a bad number keeps the dialog open
//
// Table values are read from the point's own source row: a curve built from
// a table skips rows whose X or Y is blank, so point i is not always row
// FirstRun + i.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "plots/model/plot_records.h"

namespace zor {

enum class ErrorBarKind : int { Absolute = 1, Relative = 2, Table = 3 };

// Width of the dialog with one side shown and with both.
inline constexpr int kErrorBarNarrowWidth = 274;
inline constexpr int kErrorBarWideWidth = 548;

class ErrorBarModel {
 public:
  PlotCurve* Curve = nullptr;
  int Axis = 2;  // 1 X, 2 Y

  // One side's controls (0 upper, 1 lower).
  struct SideControls {
    ErrorBarKind Kind = ErrorBarKind::Absolute;
    std::string AbsText = "0", RelText = "0";
    int KindItem = 0;  // item of the table list (Kinds())
    int TabItem = 0;   // item of the tab list (Tabs()); the tab is item + 1
    int Column = 0;    // item of the column list (Columns())
    bool TabsShown = false;
  };
  std::array<SideControls, 2> Side;
  bool Identical = true;

  // "Specify Error Bar Information for " and the axis name.
  std::string Caption() const;
  int Width() const { return Identical ? kErrorBarNarrowWidth : kErrorBarWideWidth; }
  std::string UpperCaption() const { return Identical ? "Uncertainty Value" : "Upper Uncertainty Value"; }

  // The table kinds that have tables, in kind order, and their captions.
  const std::vector<int>& Kinds() const { return kinds_; }
  std::vector<std::string> KindCaptions() const;
  // The tab captions and column names of a side's chosen table.
  std::vector<std::string> Tabs(int side) const;
  std::vector<std::string> Columns(int side) const;

  void Activate();
  // A side's table or tab changed: the tab list is refilled (first tab) and
  // the chosen tab made current in its table window.
  void ChooseKind(int side, int item);
  void ChooseTab(int side, int item);

  // Which edit refused a number: 0 none, 1 upper absolute, 2 upper relative,
  // 3 lower absolute, 4 lower relative.
  int Refused = 0;
  // False when the dialog stays open (a bad number, or No to the question
  // about a table shorter than the curve).
  bool Ok();

 private:
  int KindOf(int side) const;
  // The source row of each point (1-based table rows).
  std::vector<int> PointRows() const;
  bool TakeSide(int side);
  std::vector<int> kinds_;
};

}  // namespace zor
