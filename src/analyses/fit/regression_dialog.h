// The Linear Regression dialog's state, without the screen: which table
// window and table, the dependent and independent columns, the order and the
// cross terms, the rows, the terms crossed out, and the two states (before a
// fit: "Fit", "Exclude"/"Include", "Cancel"; after it: "Copy", "Plot",
// "Done"). The Qt dialog shows it and draws the equation.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "analyses/fit/regression.h"

namespace zor {

class RegressionDialogModel {
 public:
  // Opens on the tables of activeKind when that kind has tables (the table
  // window that was active), else on the first kind that has some.
  void Activate(int activeKind);

  // Table windows that hold tables, in the order parametric, lookup, arrays,
  // integral, and their captions.
  std::vector<int> Kinds() const;
  std::vector<std::string> KindCaptions() const;
  int Kind() const { return kind_; }
  void ChooseKind(int kind);
  // Tables of the chosen kind (their tab captions) and the chosen one (0-based).
  std::vector<std::string> TableCaptions() const;
  int TableIndex() const { return tableIndex_; }
  void ChooseTable(int index);

  std::vector<std::string> Columns() const;
  // Dependent column (-1 none); an independent equal to it is dropped.
  void SetDependent(int pos);
  // Toggles an independent column; choosing the dependent clears that.
  void ToggleIndependent(int pos);
  bool IsIndependent(int pos) const;
  void SetOrder(int order);  // 0..6, no wrap
  void SetCrossTerms(bool on);
  // Cross terms are offered below order 3 or with fewer than six independents.
  bool CrossTermsEnabled() const;
  bool FitEnabled() const;

  // The equation's terms: the term under a click (-1 none) is selected;
  // clicking it again deselects. Only before a fit.
  void ClickTerm(int term);
  int SelectedTerm() const { return selected_; }
  // Exclude/Include of the selected term (before a fit).
  void ToggleSelectedTerm();
  std::string ExcludeCaption() const;  // "Exclude", "Include" or "Plot"
  bool ExcludeEnabled() const;
  std::string OkCaption() const { return Fitted() ? "Copy" : "Fit"; }
  std::string CancelCaption() const { return Fitted() ? "Done" : "Cancel"; }

  // Fit with the rows given. Answers: Fitted, a message was shown (Refused),
  // or a row box is wrong (BadFirst, BadLast: the dialog plays the sound and
  // focuses it).
  enum class FitOutcome { Fitted, Refused, BadFirst, BadLast };
  FitOutcome Fit(int firstRow, int lastRow);
  bool Fitted() const { return reg_ && reg_->didFit; }

  // The statistics dialog's lines and grid (rows: term, value, error).
  std::vector<std::string> StatisticsLabels() const;
  std::vector<std::vector<std::string>> StatisticsGrid() const;
  // The selected cells of the grid as text: cells of a row separated by tabs,
  // rows by CR LF (a selection starting below the header row starts with CR LF).
  static std::string GridSelectionText(const std::vector<std::vector<std::string>>& grid, int left,
                                       int top, int right, int bottom);

  LinearRegression* Regression() { return reg_.get(); }
  const LinearRegression* Regression() const { return reg_.get(); }
  // The table rows the spins offer.
  int FirstRowMin() const { return reg_ ? reg_->FirstRow() : 1; }
  int LastRowMax() const { return reg_ ? reg_->LastRow() : 1; }

  // The units of the dependent column in brackets ("" when none), for the
  // regression plot's axis titles.
  std::string DependentUnitsText() const;

 private:
  void Rebuild();  // new table: a fresh regression over it
  void Remake();   // changed choices: terms again, exclusions and fit dropped

  int kind_ = 0;
  int tableIndex_ = 0;
  int selected_ = -1;
  int order_ = 2;
  bool cross_ = false;
  int dep_ = -1;
  std::vector<int> indep_;
  std::unique_ptr<LinearRegression> reg_;
};

}  // namespace zor
