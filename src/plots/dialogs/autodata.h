// The automatic plot data dialog without the screen: where an automatically
// updated curve takes its points from (the table, its tab, the X and Y
// columns and the rows). The opener fills the public fields from the curve,
// runs Activate, lets the user choose and reads the fields back after Ok.
//
// How to use it
// -------------
//   AutoDataModel m;
//   m.TN = curve.TableNo; m.FromRowI = ...; m.AxisVar = ...; m.AxisName = ...;
//   m.Activate();
//   m.XItem = 1; m.YItem = 2;        // the columns chosen
//   if (m.Ok()) ... m.AxisVar, m.AxisName, m.TableID ...
//
// Rows are numbered as the table window numbers them: an Arrays table counts
// from its first array index, the other tables from 1. Missing values in the
// chosen rows ask message 429 once per OK; No keeps the dialog open.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "tables/table_model.h"

namespace zor {

class AutoDataModel {
 public:
  // In and out.
  int TN = 1;
  int TableID = 0;
  TableRec* MTRDataPtr = nullptr;
  int FromRowI = 1, ToRowI = 1;
  int NSelected = 1;
  bool DoAllRows = false;
  std::array<int, 2> AxisVar{};
  std::array<std::string, 2> AxisName;

  // The controls.
  int KindItem = 0;  // item of Kinds()
  int TabItem = 0;   // item of Tabs()
  bool TabsShown = true;
  int XItem = 0, YItem = 0;
  int SpinFirst = 1, SpinLast = 1;
  int FirstMin = 1, FirstMax = 99999, LastMin = 1, LastMax = 99999;
  bool AllRows = false;
  // With several curves selected only the columns can change.
  bool SourceEnabled() const { return NSelected <= 1; }

  const std::vector<int>& Kinds() const { return kinds_; }
  std::vector<std::string> KindCaptions() const;
  std::vector<std::string> Tabs() const;
  const std::vector<std::string>& XItems() const { return xNames_; }
  const std::vector<std::string>& YItems() const { return yNames_; }

  void Activate();
  void ChooseKind(int item);
  void ChooseTab(int item);
  void SetAllRows(bool on);
  // False when the dialog stays open: a column the table no longer holds, or
  // No to the question about missing values.
  bool Ok();

 private:
  // One entry of a column list: what finds the column again at OK.
  struct ColumnKey {
    std::string Name;
    int VarNo = 0;   // Parametric and Integral: the variable; Lookup: the column
    std::string Title;  // Arrays: the title's name line
  };
  TableRec* ChosenTable() const;
  int RowCount() const;
  void FillLists();
  void TakeRowLimits(bool resetLast);
  int FindColumn(const TableRec& t, const ColumnKey& k) const;
  bool CheckRows(const TableRec& t, int col, const std::string& name, bool& continueAll);

  std::vector<int> kinds_;
  std::array<int, 5> tabByKind_{};  // tab chosen per kind while open
  int offsetRow_ = 1;
  std::vector<ColumnKey> columns_;
  std::vector<std::string> xNames_, yNames_;
  bool doContinue_ = false;
};

}  // namespace zor
