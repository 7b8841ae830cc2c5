/*
 * Turns the equations of a set into blocks that can be solved one after another. A scan of the
 * token code gives the incidence of equations on unknowns, a maximum matching gives rows a column
 * of their own, and a strongly connected component search over the matched rows yields the blocks
 * in solving order. The result goes into the set's Sparse structure and into the block numbers of
 * its equations and variables. Two queries reuse the scan and the matching without building
 * blocks: one lists what fails to pair up, the other which unknowns could be left free. The scan
 * can be cancelled, and its callers then drop the partial incidence.
 */
#include "solver/blocking.h"

#include <algorithm>

#include "core/errors.h"
#include "core/model.h"
#include "core/tokens.h"
#include "solver/solver_state.h"

namespace zor {

namespace {

// Incidence of the rows (equations not skipped) on the columns (unknowns).
struct Incidence {
  std::vector<EquationRec*> rowEqn;
  // Row r owns adj[ptr[r]] up to adj[ptr[r + 1] - 1]. The leading 0 keeps this true for the first
  // row and leaves ptr non-empty when there are no rows.
  std::vector<int32_t> ptr{0};
  std::vector<int32_t> adj;  // column of each entry
};

// Scans every equation's token code; false when cancelled.
// limitEdges: each variable's guess and limit variables join its equations
// (so that the blocking solves them first); without, only the variables the
// equations name.
bool BuildIncidence(BlockRec& b, const std::vector<int32_t>& colOf, Incidence& inc, bool limitEdges = true) {
  const int nvars = b.NVars();
  const int ncols = static_cast<int>(colOf.empty() ? 0 : *std::max_element(colOf.begin(), colOf.end()) + 1);
  // Holds the last row that entered each column, so a variable named twice in an equation gives
  // one entry (x*x = 4 has a single x) and nothing needs clearing between rows.
  std::vector<int32_t> stamp(static_cast<size_t>(std::max(ncols, 0)), -1);
  const size_t neq = b.Equations.size();
  for (size_t q = 0; q < neq; ++q) {
    EquationRec* e = b.Equations[q].get();
    // The records no longer fit in the cache for a long set: ask for the
    // ones a few rows ahead (a hint only).
    if (q + 8 < neq && b.Equations[q + 8]) {
      __builtin_prefetch(&b.Equations[q + 8]->PolArray);
      __builtin_prefetch(&b.Equations[q + 8]->Block);
    }
    if (q + 4 < neq && b.Equations[q + 4]) __builtin_prefetch(b.Equations[q + 4]->PolArray.data());
    if (PollAbortSolver()) return false;
    // A skipped equation gets no row, so row numbers can lag behind positions in Equations; rowEqn
    // leads back to the record.
    if (e == nullptr || e->Skip) continue;
    const int32_t row = static_cast<int32_t>(inc.rowEqn.size());
    inc.rowEqn.push_back(e);
    auto enter = [&](int v) {
      if (v < 1 || v > nvars) return;
      VariableRec& var = b.Var(v);
      // Zero means not set yet. After that the smallest block number among the equations seen is
      // kept, taken from the numbering that stood before this run: blocks 7 and then 3 leave 3.
      if (var.DebugBlock == 0) {
        var.DebugBlock = static_cast<int16_t>(std::clamp(e->Block, -32767, 32767));
      } else {
        var.DebugBlock = static_cast<int16_t>(std::min<int32_t>(var.DebugBlock, e->Block));
      }
      int c = colOf[static_cast<size_t>(v)];
      if (c < 0 || stamp[static_cast<size_t>(c)] == row) return;
      stamp[static_cast<size_t>(c)] = row;
      inc.adj.push_back(c);
      var.DebugUse = 9;
    };
    const auto& pol = e->PolArray;
    const size_t n = pol.size();
    for (size_t i = 0; i < n; ++i) {
      int32_t t = pol[i];
      if (t == tok::EndOfCode) break;
      if (t > 0 || !tok::HasArgWord(t)) continue;
      if (i + 1 >= n) break;
      // The argument word is consumed together with its token, whatever the token is, so that an
      // operand is not read as a token on the next turn.
      int v = pol[++i];
      if (t != tok::Var && t != tok::ImagVar) continue;
      enter(v);
      // Guess and limit variables are followed one level only: enter does not go on to the limits
      // of a limit variable.
      if (limitEdges && v >= 1 && v <= nvars) {
        const VariableRec& var = b.Var(v);
        if (var.GuessVarNo > 0) enter(var.GuessVarNo);
        if (var.LowerVarNo > 0) enter(var.LowerVarNo);
        if (var.UpperVarNo > 0) enter(var.UpperVarNo);
      }
    }
    inc.ptr.push_back(static_cast<int32_t>(inc.adj.size()));
  }
  return true;
}

// Maximum matching of rows to columns: a cheap pass, then depth-first
// augmenting paths with look-ahead (each search visits a column at most once).
void MaximumMatching(const Incidence& inc, int ncols, std::vector<int32_t>& colOfRow,
                     std::vector<int32_t>& rowOfCol) {
  const int m = static_cast<int>(inc.rowEqn.size());
  colOfRow.assign(static_cast<size_t>(m), -1);
  rowOfCol.assign(static_cast<size_t>(ncols), -1);
  const auto& P = inc.ptr;
  const auto& A = inc.adj;
  // The cheap pass gives each row its first free column. It settles most simple rows and leaves
  // fewer searches for the loop below.
  for (int r = 0; r < m; ++r) {
    for (int p = P[r]; p < P[r + 1]; ++p) {
      int c = A[p];
      if (rowOfCol[c] < 0) {
        rowOfCol[c] = r;
        colOfRow[r] = c;
        break;
      }
    }
  }
  // These cursors are never reset between searches. An augmenting path moves a column to another
  // row but never frees it, so a column once seen taken need not be looked at again.
  std::vector<int32_t> lookahead(P.begin(), P.end() - 1);
  std::vector<int32_t> edge(static_cast<size_t>(m));
  // Stamped with the starting row of the search, so each new search begins with all columns
  // unvisited without a clearing pass.
  std::vector<int32_t> visited(static_cast<size_t>(ncols), -1);
  std::vector<int32_t> stackRow, stackCol;
  for (int r0 = 0; r0 < m; ++r0) {
    if (colOfRow[r0] >= 0) continue;
    stackRow.assign(1, r0);
    stackCol.clear();
    edge[r0] = P[r0];
    int found = -1;
    while (!stackRow.empty()) {
      int r = stackRow.back();
      // Look-ahead: a free column of r ends the search at once.
      while (lookahead[r] < P[r + 1]) {
        int c = A[lookahead[r]++];
        if (rowOfCol[c] < 0) {
          found = c;
          break;
        }
      }
      if (found >= 0) break;
      bool advanced = false;
      while (edge[r] < P[r + 1]) {
        int c = A[edge[r]++];
        if (visited[c] == r0) continue;
        visited[c] = r0;
        // There is a row here for certain: the look-ahead has run through all columns of r and
        // found each one taken, and taken columns stay taken.
        int r2 = rowOfCol[c];
        stackCol.push_back(c);
        stackRow.push_back(r2);
        edge[r2] = P[r2];
        advanced = true;
        break;
      }
      // A dead end. The columns tried stay marked for this search, since reaching them by another
      // way would fail as well.
      if (!advanced) {
        stackRow.pop_back();
        if (!stackCol.empty()) stackCol.pop_back();
      }
    }
    if (found < 0) continue;
    int c = found;
    // Flips the path from its end: each row takes the column that led onward. If A holds x and
    // could use the free y, and B contains only x, the stacks are B, A and x with y found; A takes
    // y, then B takes x.
    for (size_t i = stackRow.size(); i-- > 0;) {
      int r = stackRow[i];
      colOfRow[r] = c;
      rowOfCol[c] = r;
      if (i > 0) c = stackCol[i - 1];
    }
  }
}

}  // namespace

void BlockEquationSetWithUnknowns(BlockRec& b, const std::vector<int32_t>& unknowns) {
  const int nvars = b.NVars();
  const int ncols = static_cast<int>(unknowns.size());
  // The old structure goes first and JCProcessed turns true only on the last line, so an early
  // return leaves the set marked as not blocked.
  b.Sparse.reset();
  b.Blocks = 0;
  b.StartElem.assign(1, 0);
  b.JCProcessed = false;
  // Indexed by variable number from 1, with -1 for a variable that is not an unknown of this call.
  std::vector<int32_t> colOf(static_cast<size_t>(nvars) + 1, -1);
  for (int c = 0; c < ncols; ++c) {
    int v = unknowns[c];
    if (v >= 1 && v <= nvars) colOf[static_cast<size_t>(v)] = c;
  }
  Incidence inc;
  if (!BuildIncidence(b, colOf, inc)) {
    Alert(LoadMessage(ErrorState), kAlertError, true);
    return;
  }
  const int m = static_cast<int>(inc.rowEqn.size());
  std::vector<int32_t> colOfRow, rowOfCol;
  MaximumMatching(inc, ncols, colOfRow, rowOfCol);
  // Structurally singular sets: pair the rows and columns left over, so that
  // every block still gets its rows and the factorisation reports the
  // singularity with the block's number.
  {
    int c = 0;
    for (int r = 0; r < m; ++r) {
      if (colOfRow[r] >= 0) continue;
      while (c < ncols && rowOfCol[c] >= 0) ++c;
      // With more equations than unknowns the remaining rows keep column -1. No other row can
      // refer to them, so each becomes a block of its own with colVar 0.
      if (c >= ncols) break;
      colOfRow[r] = c;
      rowOfCol[c] = r;
    }
  }

  // Strongly connected components (Tarjan, iterative) of the graph
  // row r -> row j when r references the column matched to j. A component is
  // emitted after every component it depends on, so blocks come out in
  // solving order.
  const auto& P = inc.ptr;
  const auto& A = inc.adj;
  std::vector<int32_t> index(static_cast<size_t>(m), -1), low(static_cast<size_t>(m), 0);
  std::vector<char> onStack(static_cast<size_t>(m), 0);
  std::vector<int32_t> S;
  S.reserve(static_cast<size_t>(m));
  // The frame remembers the next entry to examine, so a row resumes where it left off and long
  // chains of equations do not deepen the call stack.
  struct Frame { int32_t node, e; };
  std::vector<Frame> cs;
  std::vector<int32_t> order;  // rows in block order
  order.reserve(static_cast<size_t>(m));
  std::vector<int32_t> blockStart{0};
  int32_t counter = 0;
  // For A: x + y = 3, B: x - y = 1 and C: z = x, matched to x, y and z, A and B refer to each
  // other and come out first as one block. C follows alone, and blockStart is 0, 2, 3.
  for (int r0 = 0; r0 < m; ++r0) {
    if (index[r0] >= 0) continue;
    index[r0] = low[r0] = counter++;
    S.push_back(r0);
    onStack[r0] = 1;
    cs.push_back({r0, P[r0]});
    while (!cs.empty()) {
      int v = cs.back().node;
      if (cs.back().e < P[v + 1]) {
        int c = A[cs.back().e++];
        int w = rowOfCol[c];
        // A column without a row, possible when unknowns outnumber equations, and the row's own
        // column add no edge.
        if (w < 0 || w == v) continue;
        if (index[w] < 0) {
          index[w] = low[w] = counter++;
          S.push_back(w);
          onStack[w] = 1;
          cs.push_back({w, P[w]});
        } else if (onStack[w]) {
          // Only rows still on the stack count. One that has left it belongs to a finished block,
          // which this row merely depends on.
          low[v] = std::min(low[v], index[w]);
        }
        continue;
      }
      if (low[v] == index[v]) {
        // Root first, then the other rows from the most recently reached.
        order.push_back(v);
        while (true) {
          int w = S.back();
          S.pop_back();
          onStack[w] = 0;
          if (w == v) break;
          order.push_back(w);
        }
        blockStart.push_back(static_cast<int32_t>(order.size()));
      }
      cs.pop_back();
      if (!cs.empty()) {
        int u = cs.back().node;
        low[u] = std::min(low[u], low[v]);
      }
    }
  }
  if (static_cast<int>(order.size()) != m) {  // cannot happen; guards the data
    SetError(kMsgSetInconsistency);
    Alert(LoadMessage(kMsgSetInconsistency), kAlertError, true);
    return;
  }

  auto sp = std::make_shared<SparseStructure>();
  SparseStructure& s = *sp;
  s.nRows = s.nCols = m;
  s.rowEqn.resize(static_cast<size_t>(m));
  s.colVar.assign(static_cast<size_t>(m), 0);
  s.blockStart = blockStart;
  std::vector<int32_t> posOfCol(static_cast<size_t>(ncols), -1);
  std::vector<int32_t> blockOfPos(static_cast<size_t>(m), 0);
  const int nblocks = static_cast<int>(blockStart.size()) - 1;
  for (int k = 1; k <= nblocks; ++k) {
    for (int i = blockStart[k - 1]; i < blockStart[k]; ++i) blockOfPos[i] = k;
  }
  for (int i = 0; i < m; ++i) {
    int r = order[i];
    s.rowEqn[i] = inc.rowEqn[r];
    int c = colOfRow[r];
    if (c >= 0) {
      posOfCol[c] = i;
      s.colVar[i] = unknowns[c];
    }
  }
  // Cleared for every variable, so that 0 remains on those no row refers to and the first block to
  // name a variable can be recognised below.
  for (int v = 1; v <= nvars; ++v) b.Var(v).Extra = 0;
  s.ptr.assign(1, 0);
  s.ptr.reserve(static_cast<size_t>(m) + 1);
  s.col.reserve(A.size());
  s.var.reserve(A.size());
  for (int i = 0; i < m; ++i) {
    int r = order[i];
    int k = blockOfPos[i];
    s.rowEqn[i]->Block = k;
    for (int p = P[r]; p < P[r + 1]; ++p) {
      int c = A[p];
      int v = unknowns[c];
      VariableRec& var = b.Var(v);
      // Rows are walked in block order, so the first block to reach a variable is the lowest that
      // contains it. The number is capped at 32767 to fit 16 bits, while the equation's own Block
      // keeps the full value.
      if (var.Extra <= 0) {
        var.Extra = static_cast<int16_t>(std::min(k, 32767));
        var.DebugBlock = var.Extra;
      }
      int pos = posOfCol[c];
      // A matched column from another block always lies in an earlier one, so its variable is
      // already solved when this block's turn comes. In the example above, C keeps z and drops x.
      if (pos < 0 || blockOfPos[pos] != k) continue;  // outside the block: pruned
      s.col.push_back(pos);
      s.var.push_back(v);
    }
    s.ptr.push_back(static_cast<int32_t>(s.col.size()));
  }
  s.val.assign(s.col.size(), 0.0);
  s.rounding.assign(s.col.size(), 0.0);
  b.Blocks = nblocks;
  b.StartElem = blockStart;
  b.N = m;
  b.Sparse = std::move(sp);
  b.JCProcessed = true;
}

StructuralMismatch FindStructuralMismatch(BlockRec& b) {
  StructuralMismatch out;
  const int nvars = b.NVars();
  std::vector<int32_t> unknowns(b.VarRefNo.begin(), b.VarRefNo.end());
  const int ncols = static_cast<int>(unknowns.size());
  std::vector<int32_t> colOf(static_cast<size_t>(nvars) + 1, -1);
  for (int c = 0; c < ncols; ++c) {
    const int v = unknowns[static_cast<size_t>(c)];
    if (v >= 1 && v <= nvars) colOf[static_cast<size_t>(v)] = c;
  }
  Incidence inc;
  // A cancelled scan returns empty lists, which look the same as a set that pairs up completely.
  if (!BuildIncidence(b, colOf, inc)) return out;
  std::vector<int32_t> colOfRow, rowOfCol;
  MaximumMatching(inc, ncols, colOfRow, rowOfCol);
  // Leftovers are read from the matching itself, without the makeshift pairing the blocking does.
  // How many there are is fixed by the set, but which ones appear can depend on the matching
  // found.
  for (int c = 0; c < ncols; ++c)
    if (rowOfCol[static_cast<size_t>(c)] < 0) out.unmatchedVariables.push_back(unknowns[static_cast<size_t>(c)]);
  for (size_t r = 0; r < inc.rowEqn.size(); ++r)
    if (colOfRow[r] < 0) out.unmatchedEquations.push_back(inc.rowEqn[r]);
  return out;
}

std::vector<int32_t> FreeableVariables(BlockRec& b, const std::vector<int32_t>& known) {
  std::vector<int32_t> out;
  const int nvars = b.NVars();
  std::vector<int32_t> unknowns;
  // The range check matters: the loop below uses these numbers as indices into colOf without
  // testing them again.
  for (const int16_t v : b.VarRefNo)
    if (v >= 1 && v <= nvars && std::find(known.begin(), known.end(), v) == known.end()) unknowns.push_back(v);
  const int ncols = static_cast<int>(unknowns.size());
  std::vector<int32_t> colOf(static_cast<size_t>(nvars) + 1, -1);
  for (int c = 0; c < ncols; ++c) colOf[static_cast<size_t>(unknowns[static_cast<size_t>(c)])] = c;
  Incidence inc;
  // Guess and limit variables are left out here, so a row holds only the unknowns its equation
  // names.
  if (ncols == 0 || !BuildIncidence(b, colOf, inc, false)) return out;
  std::vector<int32_t> colOfRow, rowOfCol;
  MaximumMatching(inc, ncols, colOfRow, rowOfCol);
  // The columns of each row, then from every unmatched column the
  // alternating paths: a row that contains a column that can be free can
  // give its own matched column up instead.
  std::vector<std::vector<int32_t>> rowsOfCol(static_cast<size_t>(ncols));
  for (size_t r = 0; r + 1 < inc.ptr.size(); ++r)
    for (int32_t p = inc.ptr[r]; p < inc.ptr[r + 1]; ++p)
      rowsOfCol[static_cast<size_t>(inc.adj[static_cast<size_t>(p)])].push_back(static_cast<int32_t>(r));
  std::vector<char> freeable(static_cast<size_t>(ncols), 0);
  std::vector<int32_t> queue;
  for (int c = 0; c < ncols; ++c)
    if (rowOfCol[static_cast<size_t>(c)] < 0) {
      freeable[static_cast<size_t>(c)] = 1;
      queue.push_back(c);
    }
  // For the single equation x + y = 3 matched to x, y starts in the queue. Its row contains y and
  // could give up x, so x joins and both are reported.
  for (size_t head = 0; head < queue.size(); ++head)
    for (const int32_t r : rowsOfCol[static_cast<size_t>(queue[head])]) {
      const int32_t c = colOfRow[static_cast<size_t>(r)];
      if (c < 0 || freeable[static_cast<size_t>(c)]) continue;
      freeable[static_cast<size_t>(c)] = 1;
      queue.push_back(c);
    }
  for (int c = 0; c < ncols; ++c)
    if (freeable[static_cast<size_t>(c)]) out.push_back(unknowns[static_cast<size_t>(c)]);
  return out;
}

void BlockEquationSet() {
  BlockRec& b = CurrentBlock();
  std::vector<int32_t> unknowns(b.VarRefNo.begin(), b.VarRefNo.end());
  BlockEquationSetWithUnknowns(b, unknowns);
}

void FreeSparseMatrices(BlockRec* set) {
  if (set != nullptr) {
    set->Sparse.reset();
    return;
  }
  for (auto& bp : Blocks().blocks) {
    if (bp) bp->Sparse.reset();
  }
  // Freeing every set also changes the current set, so a caller working on another one must select
  // it again.
  SetCurrentBlock(nullptr);
}

void BlockEquations(BlockRec* set) {
  if (set != nullptr) SetCurrentBlock(set == &MainBlock() ? nullptr : set);
  BlockRec& cur = CurrentBlock();
  // Tested before anything is freed, so a set over the limit keeps its earlier structure.
  if (static_cast<int>(cur.VarRefNo.size()) > VariableReferenceLimit) {
    SetError(kMsgTooManyEquations);
    Alert(LoadMessage(kMsgTooManyEquations), kAlertError, true);
    return;
  }
  // The scan takes 0 as not set yet; numbers left from an earlier run would otherwise enter the
  // minimum.
  for (auto& v : cur.Variable) v.DebugBlock = 0;
  if (set != nullptr) {
    FreeSparseMatrices(set);
    BlockEquationSet();
    return;
  }
  FreeSparseMatrices(nullptr);
  for (auto& bp : Blocks().blocks) {
    // A positive state ends the run and leaves the later sets without a structure, as all were
    // freed above.
    if (ErrorState > 0) break;
    if (!bp) continue;
    BlockRec& b = *bp;
    // The Main set is blocked even when it has no equations; others must be in use and have some.
    if (&b != &MainBlock() && (!b.inUse || b.Equations.empty())) continue;
    if (static_cast<int>(b.VarRefNo.size()) > VariableReferenceLimit) {
      SetError(kMsgTooManyEquations);
      Alert(LoadMessage(kMsgTooManyEquations), kAlertError, true);
      break;
    }
    // BlockEquationSet works on the current set, so the selection has to come first. The Main set
    // is selected by nullptr.
    SetCurrentBlock(&b == &MainBlock() ? nullptr : &b);
    BlockEquationSet();
  }
  SetCurrentBlock(nullptr);
}

}  // namespace zor
