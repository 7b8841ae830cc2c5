// The Integral tables of the document as the integral stepping sees them:
// one table of kind Integral per equation set, named after the set.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/document_state.h"
#include "core/errors.h"
#include "core/model.h"
#include "equations/compile_state.h"
#include "equations/integral_compile.h"
#include "tables/functions/integral_output.h"
#include "solver/integrals.h"
#include "tables/table_model.h"
#include "tables/table_view.h"

namespace zor {

namespace {

// A column's title: the variable's name and, on a second line, its units.
std::string ColumnTitle(const VariableRec& var) {
  return var.Units.empty() ? var.Name : var.Name + "\r" + var.Units;
}

// What a solve writes into its Integral tables is the solve's result, as the
// Solution is, and no edit of the document: a saved document stays saved.
class SolveResultScope {
 public:
  SolveResultScope() : saved_(DocumentSaved()) {}
  ~SolveResultScope() {
    if (saved_) MarkDocumentSaved();
  }
  SolveResultScope(const SolveResultScope&) = delete;
  SolveResultScope& operator=(const SolveResultScope&) = delete;

 private:
  const bool saved_;
};

class DocumentIntegralTables final : public IntegralTableService {
 public:
  bool MakeTable(const BlockRec& set, const std::vector<int16_t>& columns, int rows) override {
    const SolveResultScope result;
    TableRec* t = MakeIntegralTable(set.Name, static_cast<int>(columns.size()), rows);
    if (t == nullptr) return false;
    madeInRun_[UpperName(set.Name)] = CompileRunSerial;
    for (size_t i = 0; i < columns.size(); ++i) {
      TDataLink* c = t->Col(static_cast<int>(i) + 1);
      const int v = columns[i];
      if (c == nullptr || v < 1 || v > set.NVars()) continue;
      const VariableRec& var = set.Var(v);
      c->Title = ColumnTitle(var);
      c->AltUnits = var.AltUnits;
      c->ShowAltUnits = var.ShowAltUnits[3];
      c->VarNo = v;
      c->LForm = var.DisplayF;
      c->isStrVar = var.isStringVar;
      FitAltUnitsFlag(kTableIntegral, *c);
      if (var.IntegralColWidth >= 21 && var.IntegralColWidth <= 240) c->ColWidth = var.IntegralColWidth;
    }
    RecordFilledUnits(kTableIntegral, *t);
    return true;
  }
  bool HasTable(const std::string& setName) override { return IntegralTable(setName) != nullptr; }
  int Rows(const std::string& setName) override {
    const TableRec* t = IntegralTable(setName);
    return t != nullptr ? t->NR : 0;
  }
  bool SetRows(const std::string& setName, int rows) override {
    const SolveResultScope result;
    TableRec* t = IntegralTable(setName);
    return t != nullptr && t->SetRowCount(rows);
  }
  void ClearCells(const std::string& setName) override {
    const SolveResultScope result;
    if (TableRec* t = IntegralTable(setName)) t->ClearRows();
  }
  void SetCell(const std::string& setName, int row, int col, double value) override {
    const SolveResultScope result;
    TableRec* t = IntegralTable(setName);
    if (t == nullptr || !t->ValidRow(row) || !t->ValidColumn(col)) return;
    t->SetCell(row, col, value, false);
  }
  double Cell(const std::string& setName, int row, int col) override {
    const TableRec* t = IntegralTable(setName);
    return t != nullptr ? t->Cell(row, col) : kNotSet;
  }
  void KeepColumnUnits(const BlockRec& set) override {
    // A table an earlier run made keeps the units it has: the variables may
    // be others now, or have other units, but its values are not theirs.
    const SolveResultScope result;
    const auto made = madeInRun_.find(UpperName(set.Name));
    if (made == madeInRun_.end() || made->second != CompileRunSerial) return;
    TableRec* t = IntegralTable(set.Name);
    if (t == nullptr) return;
    for (int i = 1; i <= t->ColumnCount(); ++i) {
      TDataLink* c = t->Col(i);
      if (c == nullptr || c->VarNo < 1 || c->VarNo > set.NVars()) continue;
      const VariableRec& var = set.Var(c->VarNo);
      if (UpperName(var.Name) == UpperName(c->Name())) c->Title = ColumnTitle(var);
    }
    // The units the values were worked out in are those the check gave.
    RecordFilledUnits(kTableIntegral, *t);
  }

 private:
  // The compile run that made each set's table, by the set's name.
  std::unordered_map<std::string, std::uint64_t> madeInRun_;
};

DocumentIntegralTables g_tables;

}  // namespace

void InstallIntegralTableOutput() {
  SetIntegralTableService(&g_tables);
}

}  // namespace zor
