/*
 * Keeps the choices behind the regression dialog and drives a LinearRegression from them. Choosing
 * a table kind or table leads to Rebuild, which creates a new regression; changing columns, order
 * or cross terms leads to Remake, which copies the choices into it and lays out the terms again.
 * Exclusions are set directly on the regression afterwards, and Fit then solves and rewrites the
 * equation with numbers. Tables and columns are held as 0-based positions, with 1 added when the
 * table functions are called.
 */
#include "analyses/fit/regression_dialog.h"

#include <algorithm>

#include "core/model.h"
#include "core/numformat.h"
#include "tables/table_model.h"

namespace zor {

namespace {
constexpr int kKinds[] = {kTableParametric, kTableLookup, kTableArrays, kTableIntegral};
}  // namespace

void RegressionDialogModel::Activate(int activeKind) {
  const std::vector<int> kinds = Kinds();
  kind_ = kinds.empty() ? 0 : kinds.front();
  // The active kind wins only if it has tables; otherwise the first available kind in kKinds order
  // stays chosen.
  if (std::find(kinds.begin(), kinds.end(), activeKind) != kinds.end()) kind_ = activeKind;
  tableIndex_ = kind_ != 0 ? std::max(0, CurrentTableID(kind_) - 1) : 0;
  order_ = 2;
  cross_ = false;
  Rebuild();
}

std::vector<int> RegressionDialogModel::Kinds() const {
  std::vector<int> out;
  for (int k : kKinds)
    if (TableCount(k) > 0) out.push_back(k);
  return out;
}

std::vector<std::string> RegressionDialogModel::KindCaptions() const {
  std::vector<std::string> out;
  for (int k : Kinds()) out.push_back(TableWindowCaption(k));
  return out;
}

void RegressionDialogModel::ChooseKind(int kind) {
  if (kind == kind_ || TableCount(kind) == 0) return;
  kind_ = kind;
  tableIndex_ = std::max(0, CurrentTableID(kind) - 1);
  Rebuild();
}

std::vector<std::string> RegressionDialogModel::TableCaptions() const {
  std::vector<std::string> out;
  if (kind_ == 0) return out;
  for (const auto& t : TableList(kind_)) out.push_back(t->Name);
  return out;
}

void RegressionDialogModel::ChooseTable(int index) {
  if (kind_ == 0 || index < 0 || index >= TableCount(kind_)) return;
  tableIndex_ = index;
  SelectTable(kind_, index + 1);
  Rebuild();
}

// Column positions belong to one table, so they are dropped here, while order and cross terms
// survive a table change. The regression keeps a reference to the table record, so it must not
// outlive that record.
void RegressionDialogModel::Rebuild() {
  reg_.reset();
  dep_ = -1;
  indep_.clear();
  selected_ = -1;
  TableRec* t = kind_ != 0 ? TableByID(kind_, tableIndex_ + 1) : nullptr;
  if (t == nullptr) return;
  reg_ = std::make_unique<LinearRegression>(*t);
  dep_ = reg_->ColumnNames().empty() ? -1 : 0;
  Remake();
}

void RegressionDialogModel::Remake() {
  selected_ = -1;
  if (!reg_) return;
  reg_->PolyOrder = order_;
  // cross_ itself is left alone, so the user's choice returns once cross terms are allowed again.
  reg_->doCrossTerms = cross_ && CrossTermsEnabled();
  reg_->DepVar = dep_;
  reg_->IndepVar = indep_;
  reg_->MakeEqn(false);
}

std::vector<std::string> RegressionDialogModel::Columns() const {
  return reg_ ? reg_->ColumnNames() : std::vector<std::string>{};
}

void RegressionDialogModel::SetDependent(int pos) {
  dep_ = pos;
  indep_.erase(std::remove(indep_.begin(), indep_.end(), pos), indep_.end());
  Remake();
}

void RegressionDialogModel::ToggleIndependent(int pos) {
  auto it = std::find(indep_.begin(), indep_.end(), pos);
  if (it != indep_.end()) {
    indep_.erase(it);
  } else {
    indep_.push_back(pos);
    // Sorting makes term numbers follow column order rather than click order. A column cannot be
    // on both sides, so taking the dependent one leaves none chosen and disables the fit.
    std::sort(indep_.begin(), indep_.end());
    if (pos == dep_) dep_ = -1;
  }
  Remake();
}

bool RegressionDialogModel::IsIndependent(int pos) const {
  return std::find(indep_.begin(), indep_.end(), pos) != indep_.end();
}

void RegressionDialogModel::SetOrder(int order) {
  order_ = std::clamp(order, 0, kRegressionMaxOrder);
  Remake();
}

void RegressionDialogModel::SetCrossTerms(bool on) {
  cross_ = on;
  Remake();
}

// This does not bound the number of terms: order 6 with four columns passes, yet gives 24 + 6 * 25
// = 174 terms, which LinearRegression::Fit refuses.
bool RegressionDialogModel::CrossTermsEnabled() const { return order_ < 3 || indep_.size() < 6; }

bool RegressionDialogModel::FitEnabled() const { return reg_ && dep_ >= 0 && !indep_.empty(); }

void RegressionDialogModel::ClickTerm(int term) {
  if (!reg_ || Fitted()) return;
  // Clicking the selected term again, or outside the valid terms, clears the selection.
  selected_ = term < 0 || term > reg_->NCoef || term == selected_ ? -1 : term;
}

void RegressionDialogModel::ToggleSelectedTerm() {
  if (!reg_ || Fitted() || selected_ < 0) return;
  // Remake must not follow this change, since MakeEqn(false) would clear every exclusion,
  // including this one.
  reg_->Exclude[static_cast<size_t>(selected_)] = !reg_->Exclude[static_cast<size_t>(selected_)];
  selected_ = -1;
}

std::string RegressionDialogModel::ExcludeCaption() const {
  if (Fitted()) return "Plot";
  if (reg_ && selected_ >= 0 && reg_->Exclude[static_cast<size_t>(selected_)]) return "Include";
  return "Exclude";
}

bool RegressionDialogModel::ExcludeEnabled() const { return Fitted() || selected_ >= 0; }

RegressionDialogModel::FitOutcome RegressionDialogModel::Fit(int firstRow, int lastRow) {
  if (!reg_ || !FitEnabled()) return FitOutcome::Refused;
  // With too many terms the row checks are skipped, so that LinearRegression::Fit reports the
  // coefficient limit instead of a bad row. Otherwise at least three rows are needed: 4 to 6
  // passes, 4 to 5 gives BadFirst.
  if (reg_->NCoef < kRegressionMaxTerm) {
    if (firstRow < reg_->FirstRow() || firstRow > lastRow - 2) return FitOutcome::BadFirst;
    if (lastRow > reg_->LastRow()) return FitOutcome::BadLast;
  }
  reg_->FirstPt = firstRow;
  reg_->LastPt = lastRow;
  selected_ = -1;
  if (!reg_->Fit()) return FitOutcome::Refused;
  // Passing true keeps the exclusions and didFit, which a plain Remake would reset.
  reg_->MakeEqn(true);
  return FitOutcome::Fitted;
}

std::vector<std::string> RegressionDialogModel::StatisticsLabels() const {
  std::vector<std::string> out;
  if (!reg_) return out;
  const DecForm e{DecStyle::FloatDecimal, 4};
  out.push_back("No. points = " + std::to_string(reg_->LastPt - reg_->FirstPt + 1));
  out.push_back("rms = " + FormatNumber(static_cast<double>(reg_->RMS), e));
  out.push_back("bias = " + FormatNumber(static_cast<double>(reg_->Bias), e));
  out.push_back(reg_->R2Defined ? "R^2 = " + FormatNumber(static_cast<double>(reg_->R2), DecForm{DecStyle::FixedDecimal, 2}) + "%"
                                : "R^2 = not defined");
  return out;
}

std::vector<std::vector<std::string>> RegressionDialogModel::StatisticsGrid() const {
  std::vector<std::vector<std::string>> g;
  g.push_back({"", "         Value", "     Std. Error"});
  if (!reg_) return g;
  // Term t lands in grid row t + 1, below the headings. After a fit, an excluded term shows
  // coefficient 0 and asterisks for its error.
  for (int t = 0; t <= reg_->NCoef; ++t)
    g.push_back({"    a" + std::to_string(t), RegressionCellText(reg_->A[static_cast<size_t>(t)]),
                 RegressionCellText(reg_->StdError[static_cast<size_t>(t)])});
  return g;
}

std::string RegressionDialogModel::GridSelectionText(const std::vector<std::vector<std::string>>& grid,
                                                     int left, int top, int right, int bottom) {
  std::string s;
  // Bottom and right are inclusive and clipped to the grid; top and left are used as given and
  // must not be negative.
  for (int r = top; r <= bottom && r < static_cast<int>(grid.size()); ++r) {
    if (r != 1) s += "\r\n";
    for (int c = left; c <= right && c < static_cast<int>(grid[static_cast<size_t>(r)].size()); ++c) {
      if (c != 1) s += "\t";
      s += grid[static_cast<size_t>(r)][static_cast<size_t>(c)];
    }
  }
  return s;
}

std::string RegressionDialogModel::DependentUnitsText() const {
  TableRec* t = kind_ != 0 ? TableByID(kind_, tableIndex_ + 1) : nullptr;
  if (t == nullptr || dep_ < 0) return {};
  std::string u = t->ColumnUnits(dep_ + 1);
  if (u.empty() || u == "?") return {};
  // The limit of 30 includes the brackets, so a unit longer than 28 characters loses its closing
  // bracket.
  return ("[" + u + "]").substr(0, 30);
}

}  // namespace zor
