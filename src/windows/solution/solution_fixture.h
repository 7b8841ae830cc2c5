// Fixture blocks for the Solution window's tests: a Main block (and further
// blocks, routines, key variables, uncertainty results) made directly, as a
// solution leaves them, without compiling.
#pragma once
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/engine.h"
#include "core/macro_recorder.h"
#include "core/errors.h"
#include "core/model.h"
#include "core/options.h"
#include "core/text_measure.h"
#include "core/warning_list.h"
#include "equations/routines.h"
#include "equations/vartable.h"
#include "solver/solver_state.h"
#include "windows/solution/solution_analyses.h"
#include "windows/solution/solution_window.h"

namespace zor::solution_fixture {

inline void FreshWindowState() {
  StartEngine();
  ResetEngineState();
  ResetBlocks();
  DisposeUserRoutines();
  SolutionModel().Reset();
  InstallSolutionAnalyses(nullptr);
  InstallFormatDialog(nullptr);
  InstallMacroRecorder(nullptr);
  WarningsModel().SetupForWarnings();
  VariableComments.clear();
  FailedBlockNo = 0;
  ErrorState = 0;
  FormatInfo().ShowLocal = true;
  FormatInfo().ShowSubscripts = true;
  FormatInfo().AutoCheckUnits = false;
}

// A variable of block b in use, with a value, units and a fixed 3-digit format.
inline int AddVar(BlockRec& b, const std::string& name, double value, const std::string& units = "",
                  DecForm f = DecForm{1, 3}) {
  VariableRec v;
  v.Name = name;
  v.UCName = UpperName(name);
  v.Value = value;
  v.Units = units;
  v.DisplayF = f;
  v.InUse = 1;
  v.Show = 1;
  b.Variable.push_back(v);
  const int k = b.NVars();
  b.AlphaVar.push_back(static_cast<int16_t>(k));
  std::stable_sort(b.AlphaVar.begin(), b.AlphaVar.end(),
                   [&](int16_t x, int16_t y) { return b.Var(x).UCName < b.Var(y).UCName; });
  return k;
}

inline BlockRec& AddBlock(const std::string& name, bool subprogram) {
  auto b = std::make_unique<BlockRec>();
  b->Name = name;
  b->UCName = UpperName(name);
  b->isSubProgram = subprogram;
  b->inUse = true;
  b->NCalls = 1;
  b->Tag = static_cast<int16_t>(Blocks().blocks.size());
  Blocks().blocks.push_back(std::move(b));
  return *Blocks().blocks.back();
}

// A user procedure with locals (name -> value), called once.
inline int AddProcedure(const std::string& name, const std::vector<std::pair<std::string, double>>& locals) {
  auto r = std::make_unique<FuncProcRec>();
  r->Name = name;
  r->UCName = UpperName(name);
  r->NOuts = 1;
  r->NCalls = 1;
  r->AccumulatedTime = 20;
  ParRec unused;
  unused.Name = "unused";
  r->Pars.push_back(unused);
  int no = 1;
  for (const auto& [n, v] : locals) {
    ParRec p;
    p.Name = n;
    p.UCName = UpperName(n);
    p.Value = v;
    p.ParVarNo = no++;
    p.DisplayF = DecForm{1, 2};
    r->Pars.push_back(p);
  }
  auto& table = RoutineTable();
  if (table.empty()) table.resize(1);
  table.push_back(std::move(r));
  return static_cast<int>(table.size()) - 1;
}

// Text of each output line of a page: its texts in x order, a blank where a
// gap of more than one column lies between two texts.
inline std::map<int, std::string> PageLines(const DisplayList& dl, const TextMeasure& m) {
  std::map<int, std::vector<const DisplayOp*>> byLine;
  for (const auto& op : dl.ops)
    if (op.kind == DisplayOp::Text) byLine[op.line].push_back(&op);
  std::map<int, std::string> out;
  for (auto& [line, ops] : byLine) {
    std::stable_sort(ops.begin(), ops.end(), [](const DisplayOp* a, const DisplayOp* b) { return a->x < b->x; });
    std::string s;
    int end = -1;
    for (const DisplayOp* op : ops) {
      if (end >= 0 && op->x - end >= m.CharWidth()) s += ' ';
      s += op->text;
      end = op->x + m.TextWidth(op->font, op->text);
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    out[line] = s;
  }
  return out;
}

inline std::string PageText(const DisplayList& dl, const TextMeasure& m) {
  std::string all;
  for (const auto& [line, text] : PageLines(dl, m)) all += text + "\n";
  return all;
}

// Uncertainty results and a Min/Max summary to show.
class FakeAnalyses : public SolutionAnalyses {
 public:
  const MinMaxSummary* MinMax() const override { return minmax ? &mm : nullptr; }
  const UncertaintyResultsView* Uncertainty() const override { return uncertainty ? &u : nullptr; }
  bool minmax = false, uncertainty = false;
  MinMaxSummary mm;
  UncertaintyResultsView u;
};

}  // namespace zor::solution_fixture
