/*
 * Builds the tree that shows in what order a compiled problem was solved and where its variables
 * got their values. BuildFlowTree hands each shown block to TreeBuilder, Main last; AddBlock sorts
 * the equations into groups by their Block number and derives group states from the residuals. The
 * source of a variable is written into its own record, in IFBlock, so the order of the steps in
 * AddBlock decides which source wins. The remaining functions turn codes, names and values into
 * display text, and FlowDisplayName relies on the marks of the latest build.
 */
#include "windows/solution/comp_flow.h"

#include <algorithm>
#include <cmath>

#include "core/numformat.h"
#include "core/options.h"
#include "core/tokens.h"
#include "core/values.h"
#include "equations/compile_state.h"
#include "equations/solution_state.h"
#include "windows/solution/residuals_listing.h"

namespace zor {

namespace {

// The Block value of equations listed under Constants, or under the Diagram Window when
// isDiagramEqn is set. Single-unknown equations count down from -1 and blocks count up from 1.
constexpr int32_t kDirectAssignment = -32766;

// Variable operands of the equation's code; operands between the end of the
// code and the end of its trailer are passed over.
template <class F>
void ForEachOperand(const BlockRec& b, const EquationRec& e, F&& f) {
  // For the imaginary half of a complex equation, operands are replaced by their partners: operand
  // 5 with PVarNo 6 is reported as 6. A partner number outside 1 to NVars leaves the operand as it
  // is.
  const bool partner = b.doComplex && e.EType == RealImagType::imagPart;
  const auto& pol = e.PolArray;
  bool skipping = false;
  for (size_t i = 0; i < pol.size(); ++i) {
    const int32_t t = pol[i];
    if (t == tok::EndOfCode) skipping = true;
    if (t == tok::EndOfTrailer) skipping = false;
    if (t > 0 || !tok::HasArgWord(t)) continue;
    if (i + 1 >= pol.size()) break;
    // The argument word is consumed even while skipping; otherwise it would be read as a token in
    // the next round.
    int v = pol[++i];
    if (skipping || t != tok::Var || v < 1 || v > b.NVars()) continue;
    if (partner && b.Var(v).PVarNo >= 1 && b.Var(v).PVarNo <= b.NVars()) v = b.Var(v).PVarNo;
    f(v);
  }
}

// Only the first NIns entries count: with NIns 2 and three entries, the third is not an input. The
// limit is clamped, so a negative NIns finds nothing and a large one stays inside the list.
bool IsInputParameter(const BlockRec& b, int v) {
  const size_t n = std::min(b.VarNoIns.size(), static_cast<size_t>(std::max<int>(0, b.NIns)));
  return std::find(b.VarNoIns.begin(), b.VarNoIns.begin() + static_cast<std::ptrdiff_t>(n), v) !=
         b.VarNoIns.begin() + static_cast<std::ptrdiff_t>(n);
}

// Either residual is enough. With a tolerance of 1E-6, a relative residual of 0.5 still counts as
// solved if the absolute one is at most 1E-9. If both are NaN the comparisons fail and the
// equation is unsolved.
int EquationStateIndex(const EquationRec& e) {
  if (e.CountUse == 0) return kFlowNotEvaluated;
  const double tol = StopCriteria().ResidTol;
  return std::fabs(e.RelRes) <= tol || std::fabs(e.Res) <= tol / 1000 ? kFlowSolved : kFlowUnsolved;
}

// Unsolved sticks, and a solved child never improves the group. The comparison relies on the
// numeric order of the state codes.
void PassStateUp(FlowGroup& g, int child) {
  if (g.state == kFlowUnsolved) return;
  if (child > kFlowSolved) g.state = child;
}

struct TreeBuilder {
  BlockRec* block = nullptr;
  bool isMain = false;

  void AssignSource(const EquationRec& e, int code) {
    BlockRec& b = *block;
    ForEachOperand(b, e, [&](int v) {
      VariableRec& var = b.Var(v);
      // The first group to use a variable keeps it: one met in block 1 stays with 1 when block 2
      // uses it too. The code is provisional, as the tests below replace it for values that come
      // from outside the equations, the earlier test winning.
      if (var.IFBlock != kSourceUnassigned) return;
      var.IFBlock = static_cast<int16_t>(code);
      if (IsTableRunInput(b, v)) {
        var.IFBlock = kSourceTable;
      } else if (!isMain && IsInputParameter(b, v)) {
        var.IFBlock = kSourceInput;
      } else if (!isMain && var.CommonVarNo > 0) {
        var.IFBlock = kSourceCommon;  // a $COMMON variable: its value comes from Main
      } else if (var.InUse == -5) {
        var.IFBlock = kSourceImport;
      }
    });
  }

  // Turns "@2x=0" into "Lowerx=0" and marks the first operand as set by variable information. That
  // mark holds whether AssignSource ran before, as for blocks, or runs after, as for single
  // equations, since it skips variables already assigned.
  std::string Rewrite(const EquationRec& e, std::string t) {
    if (e.isVarInfoEqn && t.size() >= 2 && t[0] == '@' && t[1] >= '1' && t[1] <= '3') {
      t = std::string(t[1] == '1' ? "Guess" : t[1] == '2' ? "Lower" : "Upper") + t.substr(2);
      bool first = true;
      ForEachOperand(*block, e, [&](int v) {
        if (first) block->Var(v).IFBlock = kSourceVarInfo;
        first = false;
      });
      return t;
    }
    FixAtSigns(t);
    return t;
  }

  std::string SolvedText(const EquationRec& e) {
    std::string t = e.PEqn;
    // The leading tilde has to go before Rewrite, which looks for '@' as the first character; the
    // complex prefix is added last for the same reason.
    if (!t.empty() && t[0] == '~') t.erase(0, 1);
    t = Rewrite(e, t);
    if (const size_t p = t.find(": ~"); p != std::string::npos) t.erase(p + 2, 1);
    FixCall(t, e);
    if (block->doComplex) t = (e.EType == RealImagType::imagPart ? "(i) " : "(r) ") + t;
    return t;
  }

  void Collect(FlowGroup& g) {
    for (const FlowLine& l : g.lines) CollectEquationVariables(*block, l.eqn, g.variables);
  }

  void AddBlock(FlowTree& tree, BlockRec& b) {
    if (b.NVars() == 0) return;
    block = &b;
    isMain = &b == &MainBlock();
    // Marks from an earlier build are still in the records, and AssignSource fills unassigned
    // variables only, so they must be cleared first.
    for (auto& v : b.Variable) v.IFBlock = kSourceUnassigned;
    FlowRoot root;
    root.block = &b;
    root.text = b.Name;

    if (isMain) {
      FlowGroup g{&b, kSourceDiagram, 3, "Diagram Window", kFlowSolved, {}, {}};
      for (const auto& [text, varNo] : DiagramInputStatements) {
        std::string t = text;
        if (const size_t p = t.find('\x02'); p != std::string::npos) t.erase(p, 1);
        if (const size_t p = t.find('\x01'); p != std::string::npos) t.erase(p, 1);
        if (varNo >= 1 && varNo <= b.NVars()) {
          b.Var(varNo).IFBlock = kSourceDiagram;
          if (std::find(g.variables.begin(), g.variables.end(), varNo) == g.variables.end())
            g.variables.push_back(varNo);
        }
        g.lines.push_back({t, nullptr, kFlowSolved});
      }
      for (auto& e : b.Equations)
        if (e->isDiagramEqn && e->Block == kDirectAssignment) {
          g.lines.push_back({e->PEqn, e.get(), kFlowSolved});
          AssignSource(*e, kSourceDiagram);
        }
      if (!g.lines.empty()) {
        Collect(g);
        root.groups.push_back(std::move(g));
      }
      // These marks overwrite a Diagram source, and a variable in both lists ends as Macro. Set
      // before the equation groups, they also keep AssignSource from claiming the variables.
      const ResidualSources& src = ResidualSourcesInEffect();
      for (int v : src.MinMaxIndependents())
        if (v >= 1 && v <= b.NVars()) {
          b.Var(v).IFBlock = kSourceMinMax;
          b.Var(v).IFVarNo = static_cast<int16_t>(v);
        }
      for (int v : src.MacroSetVariables())
        if (v >= 1 && v <= b.NVars()) {
          b.Var(v).IFBlock = kSourceMacro;
          b.Var(v).IFVarNo = static_cast<int16_t>(v);
        }
    }
    for (int k = 1; k <= b.NEqnIntegralVars && k <= static_cast<int>(b.IntegralInfo.size()); ++k) {
      const int v = b.IntegralInfo[static_cast<size_t>(k - 1)].VarNo;
      if (v >= 1 && v <= b.NVars() && b.Var(v).InUse == -3) b.Var(v).IFBlock = kSourceIntegral;
    }

    {
      FlowGroup g{&b, kSourceConst, 1, "Constants", kFlowSolved, {}, {}};
      // Equations starting with '@' get no line but still count, so the group can be added empty;
      // the loop at the end drops it if no group with lines follows.
      bool counted = false;
      for (auto& e : b.Equations) {
        if (e->Block != kDirectAssignment || e->isDiagramEqn) continue;
        counted = true;
        if (!e->PEqn.empty() && e->PEqn[0] != '@') {
          g.lines.push_back({e->PEqn, e.get(), kFlowSolved});
          AssignSource(*e, kSourceConst);
        }
      }
      if (counted) {
        Collect(g);
        root.groups.push_back(std::move(g));
      }
    }
    {
      FlowGroup g{&b, kSourceSingle, 2, "Single Unknown Equations", kFlowSolved, {}, {}};
      // Numbers must run without a gap: with equations at -1, -2 and -4, the list ends after two.
      for (int n = 1;; ++n) {
        EquationRec* found = nullptr;
        for (auto& e : b.Equations)
          if (e->Block == -n) {
            found = e.get();
            break;
          }
        if (!found) break;
        const int st = EquationStateIndex(*found);
        // The equations of an outside procedure's CALL may be solved one by
        // one: they show the CALL as typed, as in a block.
        g.lines.push_back({SolvedText(*found), found, st});
        AssignSource(*found, kSourceSingle);
        PassStateUp(g, st);
      }
      if (!g.lines.empty()) {
        Collect(g);
        root.groups.push_back(std::move(g));
      }
    }
    for (int n = 1; n <= b.Blocks; ++n) {
      // A block number that no equation holds is no block of this solve (a
      // count left from an earlier blocking): it is not shown, as the
      // Residuals window lists no such block.
      if (std::none_of(b.Equations.begin(), b.Equations.end(), [n](const auto& e) { return e->Block == n; }))
        continue;
      FlowGroup g{&b, n, 0, "", kFlowSolved, {}, {}};
      int most = 0;
      bool anyText = false;
      for (auto& e : b.Equations) {
        if (e->Block != n) continue;
        most = std::max(most, e->CountUse);
        AssignSource(*e, n);
        if (!e->PEqn.empty()) {
          anyText = true;
          const int st = EquationStateIndex(*e);
          g.lines.push_back({SolvedText(*e), e.get(), st});
          PassStateUp(g, st);
        }
        // Runs for equations without text too, and before the balance check, because it can change
        // a variable's source to Input and so take it out of the count.
        CollectEquationVariables(b, e.get(), g.variables);
      }
      if (!anyText) {
        g.lines.push_back({"no equations.  There is likely an error in the problem formulation.", nullptr,
                           kFlowUnsolved});
        PassStateUp(g, kFlowUnsolved);
      }
      g.text = "Block " + std::to_string(n) + " (" + std::to_string(most) + ")";
      // A block should hold as many equations as variables first found in it: three such variables
      // against two equations make it unbalanced, which replaces even an unsolved state. Variables
      // claimed earlier and variable information lines are not counted.
      if (g.state != kFlowNotEvaluated) {
        int a = 0, eqs = 0;
        for (int v : g.variables)
          if (b.Var(v).IFBlock == n) ++a;
        for (const FlowLine& l : g.lines)
          if (l.eqn && !l.eqn->isVarInfoEqn) ++eqs;
        if (a != eqs) g.state = kFlowUnbalanced;
      }
      root.groups.push_back(std::move(g));
    }
    // Trailing groups without lines are dropped.
    while (!root.groups.empty() && root.groups.back().lines.empty()) root.groups.pop_back();
    tree.roots.push_back(std::move(root));
  }
};

}  // namespace

// Codes without a name of their own are taken as block numbers, so 3 gives "3".
std::string FlowSourceText(int code) {
  switch (code) {
    case kSourceSingle: return "Single";
    case kSourceConst: return "Const";
    case kSourceDiagram: return "Diagram";
    case kSourceMinMax: return "MinMax";
    case kSourceMacro: return "Macro";
    case kSourceVarInfo: return "VarInfo";
    case kSourceTable: return "Table";
    case kSourceInput: return "Input";
    case kSourceCommon: return "Common";
    case kSourceIntegral: return "Integral";
    case kSourceImport: return "Import";
    default: return std::to_string(code);
  }
}

// Appends variables in the order they first occur, without duplicates; a null equation, as on
// diagram statement lines, adds none. It also writes to the records of newly added variables, and
// the Input mark replaces a source chosen before.
void CollectEquationVariables(BlockRec& block, const EquationRec* eqn, std::vector<int>& list) {
  if (eqn == nullptr) return;
  ForEachOperand(block, *eqn, [&](int v) {
    if (std::find(list.begin(), list.end(), v) != list.end()) return;
    list.push_back(v);
    VariableRec& var = block.Var(v);
    var.IFXTRA = 0;
    var.IFVarNo = static_cast<int16_t>(v);
    if (!var.Name.empty() && var.Name[0] == '@' && var.InUse == -1) var.IFBlock = kSourceInput;
  });
}

FlowTree BuildFlowTree() {
  FlowTree tree;
  const auto& list = Blocks().blocks;
  // After an edit the equations no longer match the compile, so the tree stays empty.
  if (list.empty() || EquationsEditedSinceCompile()) return tree;
  TreeBuilder tb;
  // The current block is switched for each block added and put back at the end, so callers find it
  // unchanged.
  BlockRec* keep = &CurrentBlock();
  for (size_t k = 1; k < list.size(); ++k) {
    BlockRec& b = *list[k];
    if (b.isExternal || !b.inUse || b.AppendtoMain || !b.CanShowResiduals) continue;
    SetCurrentBlock(&b);
    tb.AddBlock(tree, b);
  }
  SetCurrentBlock(&MainBlock());
  tb.AddBlock(tree, MainBlock());
  SetCurrentBlock(keep);
  return tree;
}

std::string FlowDisplayName(const VariableRec& v) {
  std::string n = v.Name;
  if (!n.empty() && n[0] == '@') {
    if (v.IFBlock == kSourceVarInfo && n.size() >= 2 && n[1] >= '1' && n[1] <= '3')
      n = std::string(n[1] == '1' ? "Guess" : n[1] == '2' ? "Lower" : "Upper") + n.substr(2);
    else
      FixAtSigns(n);
  }
  // The cut to 30 characters comes before the prefix is dropped, so a name that still starts with
  // '@' can end up shorter than 30.
  if (n.size() > 30) n.resize(30);
  if (!n.empty() && n[0] == '@') {
    if (const size_t d = n.find('.'); d != std::string::npos) n = n.substr(d + 1);
  }
  return n;
}

// NaN, infinities and values near the not-set mark show as stars. The sign is written separately,
// a blank for positive numbers, so that the digits line up.
std::string FlowResidualText(double x) {
  if (!std::isfinite(x) || std::fabs(x) >= kNotSet * 0.999) return "*****";
  if (x == 0.0) return " 0.000E+00";
  return (x < 0 ? "-" : " ") + FormatReal(DecForm{0, 4}, std::fabs(x));
}

std::string FlowValueText(const VariableRec& v) {
  std::string s = FormatNumber(v.Value, v.DisplayF);
  // A text of 17 characters becomes its first 14 and ">", 15 in all.
  if (s.size() > 15) s = s.substr(0, 14) + ">";
  return s;
}

// Answers false outside Main and when no table run is in effect. column is written only on a
// match, so a caller must not read it after false.
bool IsTableRunInput(const BlockRec& block, int varNo, int* column) {
  if (&block != &MainBlock()) return false;
  const ResidualSources& src = ResidualSourcesInEffect();
  if (src.TableRunNo() <= 0) return false;
  for (const auto& in : src.TableInputs())
    if (in.varNo == varNo) {
      if (column) *column = in.column;
      return true;
    }
  return false;
}

}  // namespace zor
