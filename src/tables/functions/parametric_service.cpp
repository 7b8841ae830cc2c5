/*
 * Answers the compiler's questions about the current Parametric table and reads its cells by Main
 * variable number. Both cell readers find their column through ColumnOfVariable and return false,
 * leaving the output argument alone, when there is no table, no column or no value set in that
 * run. The table is fetched anew on each call, so a change of table needs no notice here.
 */
#include "tables/functions/parametric_service.h"

#include <string>
#include <vector>

#include "core/model.h"
#include "equations/names.h"
#include "equations/services.h"
#include "tables/table_model.h"

namespace zor {

namespace {

// Column of the current Parametric table that holds Main variable varNo.
int ColumnOfVariable(const TableRec& t, int varNo) {
  const BlockRec& m = MainBlock();
  if (varNo < 1 || varNo > m.NVars()) return 0;
  const int byName = t.ColumnIndex(m.Var(varNo).Name);
  if (byName > 0) return byName;
  // A stored variable number counts only for a column without a name. A named column that failed
  // the name search is passed over even if its VarNo equals varNo.
  for (int c = 1; c <= t.ColumnCount(); ++c)
    if (t.Col(c)->VarNo == varNo && t.ColumnName(c).empty()) return c;
  return 0;
}

class ModelParametricTables final : public ParametricTableService {
 public:
  bool Exists() override { return ParametricTable() != nullptr; }
  std::string CurrentTableName() override {
    const TableRec* t = ParametricTable();
    return t != nullptr ? t->Name : std::string();
  }
  bool StringCell(int varNo, int run, std::string& text) override {
    const TableRec* t = ParametricTable();
    if (t == nullptr) return false;
    const int c = ColumnOfVariable(*t, varNo);
    if (c == 0 || !t->IsSet(run, c) || !t->IsStringColumn(c)) return false;
    text = t->StringCell(run, c);
    return true;
  }
  std::vector<std::string> ColumnVariables() override {
    std::vector<std::string> names;
    if (const TableRec* t = ParametricTable())
      for (int c = 1; c <= t->ColumnCount(); ++c) names.push_back(t->ColumnName(c));
    return names;
  }
};

ModelParametricTables g_service;

bool CellOfVariable(int varNo, int run, double& value) {
  const TableRec* t = ParametricTable();
  if (t == nullptr) return false;
  const int c = ColumnOfVariable(*t, varNo);
  if (c == 0 || !t->IsSet(run, c)) return false;
  value = t->Cell(run, c);
  return true;
}

}  // namespace

void InstallParametricTableModelService() {
  InstallParametricTableService(&g_service);
  // The index evaluators read numeric cells through this function pointer, not through the
  // service.
  IndexEnv().TableCellOfVariable = CellOfVariable;
}

}  // namespace zor
