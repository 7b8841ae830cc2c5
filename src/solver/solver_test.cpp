/*
 * Runs small hand-built equation sets through blocking, the Newton solver, the guess-limit checks
 * and the single-unknown solver, and compares block numbers, values and error states with results
 * worked out by hand. Equations are given to SetBuilder in postfix token order, and each C takes
 * the next number of the constant list. Full solutions need BlockEquations before SolveBlocks,
 * because the second works on the blocks the first leaves in MainBlock(). Outcomes come back
 * through shared state such as ErrorState, Placeholder and AbortFlag, so tests that install hosts
 * or raise flags undo that by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/abort.h"
#include "core/host.h"
#include "core/tokens.h"
#include "solver/blocking.h"
#include "solver/guesslimits.h"
#include "solver/newton.h"
#include "solver/single_unknown.h"
#include "solver/solver_state.h"
#include "solver/test_support.h"

namespace zor {
namespace {

using testing_support::C;
using testing_support::SetBuilder;
using testing_support::V;

// Restarts the clock so that the Time criterion measures this solution alone. A failing ASSERT_EQ
// returns from this helper only; the calling test still runs its own expectations.
void BlockAndSolve() {
  StartCalculationClock();
  BlockEquations(&MainBlock());
  ASSERT_EQ(ErrorState, 0);
  SolveBlocks();
}

TEST(Blocking, LinearPairIsOneBlock) {
  SetBuilder s;
  int x = s.Var("x"), y = s.Var("y");
  // x + y = 3 and x - y = 1: each equation holds both unknowns, so neither can be solved first.
  // Adding them gives 2x = 4, hence x = 2 and y = 1.
  EquationRec& e1 = s.Eq({V, x, V, y, tok::Plus, C, tok::Equal}, {3});
  EquationRec& e2 = s.Eq({V, x, V, y, tok::Minus, C, tok::Equal}, {1});
  BlockEquations(&MainBlock());
  EXPECT_EQ(MainBlock().Blocks, 1);
  EXPECT_EQ(e1.Block, 1);
  EXPECT_EQ(e2.Block, 1);
  SolveBlocks();
  EXPECT_EQ(ErrorState, 0);
  EXPECT_NEAR(s.b().Var(x).Value, 2.0, 1e-12);
  EXPECT_NEAR(s.b().Var(y).Value, 1.0, 1e-12);
  EXPECT_TRUE(SolutionConverged);
}

TEST(Blocking, ExplicitChainAndLimitVariables) {
  SetBuilder s;
  int x = s.Var("x"), y = s.Var("y");
  // Typed in reverse order: y = x + 1, then x = 2.
  EquationRec& ey = s.Eq({V, y, V, x, C, tok::Plus, tok::Equal}, {1});
  EquationRec& ex = s.Eq({V, x, C, tok::Equal}, {2});
  BlockEquations(&MainBlock());
  EXPECT_EQ(MainBlock().Blocks, 2);
  EXPECT_EQ(ex.Block, 1);
  EXPECT_EQ(ey.Block, 2);
  // Every row of a block only keeps columns of its own block after pruning.
  const SparseStructure& sp = *MainBlock().Sparse;
  for (int k = 1; k <= sp.Blocks(); ++k) {
    // Block k owns the half-open row range blockStart[k-1] to blockStart[k], and the same bounds
    // hold for its columns because a block is square. Here both blocks have one row, so the x
    // entry in the row of y must be gone.
    for (int i = sp.blockStart[k - 1]; i < sp.blockStart[k]; ++i) {
      for (int p = sp.ptr[i]; p < sp.ptr[i + 1]; ++p) {
        EXPECT_GE(sp.col[p], sp.blockStart[k - 1]);
        EXPECT_LT(sp.col[p], sp.blockStart[k]);
      }
    }
  }
}

TEST(Blocking, UpperLimitVariableOrdersBeforeUser) {
  SetBuilder s;
  int x = s.Var("x"), z = s.Var("z");
  // The equation of x never mentions z, yet z must be known first because it bounds x. This link
  // alone has to put ez in block 1.
  s.b().Var(x).UpperVarNo = static_cast<int16_t>(z);
  EquationRec& ex = s.Eq({V, x, V, x, tok::Times, C, tok::Equal}, {4});  // x*x = 4 (limit z)
  EquationRec& ez = s.Eq({V, z, C, tok::Equal}, {10});
  BlockEquations(&MainBlock());
  EXPECT_EQ(ez.Block, 1);
  EXPECT_EQ(ex.Block, 2);
  // Row 1 is the second row, that of ex. The limit variable z affects the order but leaves no
  // matrix entry here.
  EXPECT_EQ(MainBlock().Sparse->ptr[2] - MainBlock().Sparse->ptr[1], 1);  // x*x: one entry for x
}

// A chain of coupled nonlinear blocks typed last-to-first:
//   block 3: w + z^2 = 10 ... couples w with the z block below
//   block 2: z*u = 6, z - u = 1 (uses nothing else)  -> depends on block 1 through a
//   block 1: a^2 + b = 11, a + b^2 = 7  (a = 3, b = 2)
TEST(Blocking, ChainOfCoupledNonlinearBlocks) {
  SetBuilder s;
  int a = s.Var("a", 1), b = s.Var("b", 1), z = s.Var("z", 1), u = s.Var("u", 1),
      w = s.Var("w", 1);
  // w + z^2 = 10
  EquationRec& e5 = s.Eq({V, w, V, z, C, tok::Power, tok::Plus, C, tok::Equal}, {2, 10});
  // z * u = 2 * a   (a = 3 -> z*u = 6)
  EquationRec& e3 = s.Eq({V, z, V, u, tok::Times, C, V, a, tok::Times, tok::Equal}, {2});
  // z - u = b - 1   (b = 2 -> z - u = 1)
  EquationRec& e4 = s.Eq({V, z, V, u, tok::Minus, V, b, C, tok::Minus, tok::Equal}, {1});
  // a^2 + b = 11, a + b^2 = 7
  EquationRec& e1 = s.Eq({V, a, C, tok::Power, V, b, tok::Plus, C, tok::Equal}, {2, 11});
  EquationRec& e2 = s.Eq({V, a, V, b, C, tok::Power, tok::Plus, C, tok::Equal}, {2, 7});
  // The limits select one root. The pair in a and b has four real solutions, but only (3, 2) has
  // both values nonnegative; z = -2, u = -3 would also satisfy z*u = 6 and z - u = 1.
  s.b().Var(a).Lower = 0;
  s.b().Var(b).Lower = 0;
  s.b().Var(z).Lower = 0;
  s.b().Var(a).Value = s.b().Var(a).Guess = 2.5;
  s.b().Var(b).Value = s.b().Var(b).Guess = 1.5;
  s.b().Var(z).Value = s.b().Var(z).Guess = 2.5;
  BlockEquations(&MainBlock());
  EXPECT_EQ(MainBlock().Blocks, 3);
  EXPECT_EQ(e1.Block, 1);
  EXPECT_EQ(e2.Block, 1);
  EXPECT_EQ(e3.Block, 2);
  EXPECT_EQ(e4.Block, 2);
  EXPECT_EQ(e5.Block, 3);
  // Values pass down the chain: a = 3 and b = 2 give z = 3 and u = 2, and then w = 10 - 9 = 1.
  SolveBlocks();
  ASSERT_EQ(ErrorState, 0);
  EXPECT_NEAR(s.b().Var(a).Value, 3, 1e-5);
  EXPECT_NEAR(s.b().Var(b).Value, 2, 1e-5);
  EXPECT_NEAR(s.b().Var(z).Value, 3, 1e-5);
  EXPECT_NEAR(s.b().Var(u).Value, 2, 1e-5);
  EXPECT_NEAR(s.b().Var(w).Value, 1, 1e-5);
}

TEST(Blocking, TooManyVariableReferences) {
  SetBuilder s;
  HeadlessAlertHost alerts;
  InstallAlertHost(&alerts);
  // The inclusive bound creates 12001 variables, one above the limit of 12000. The only equation
  // uses variable 1, so the number of variables is what trips the check.
  for (int i = 0; i <= kMaxVariableReferences; ++i) s.Var("v" + std::to_string(i));
  s.Eq({V, 1, C, tok::Equal}, {1});
  BlockEquations(&MainBlock());
  // The host is a local object, so it is unhooked before it goes out of scope.
  InstallAlertHost(nullptr);
  EXPECT_EQ(ErrorState, kMsgTooManyEquations);
  EXPECT_EQ(alerts.count, 1);
  // A refused set leaves neither a matrix nor a block count behind.
  EXPECT_FALSE(MainBlock().Sparse);
  EXPECT_EQ(MainBlock().Blocks, 0);
}

TEST(Newton, IdenticalEquationsAreSingular) {
  SetBuilder s;
  int x = s.Var("x"), y = s.Var("y");
  // Subtracting one row from the other leaves zeros in both columns, so the second row has no
  // pivot. The set is reported as an error although x + y = 3 has endless solutions.
  s.Eq({V, x, V, y, tok::Plus, C, tok::Equal}, {3});
  s.Eq({V, x, V, y, tok::Plus, C, tok::Equal}, {3});
  BlockAndSolve();
  EXPECT_EQ(ErrorState, kMsgBlockInconsistency);
  EXPECT_EQ(Placeholder[1], "1");
  EXPECT_EQ(Placeholder[2], "Computational Flow");
}

TEST(Newton, OneRowWithoutInfluenceGives55) {
  SetBuilder s;
  int x = s.Var("x");
  // 0 * x = 3
  s.Eq({C, V, x, tok::Times, C, tok::Equal}, {0, 3});
  // The derivative with respect to x is 0 everywhere, so the one-by-one Jacobian is singular at
  // any guess.
  BlockAndSolve();
  EXPECT_EQ(ErrorState, kMsgSingularJacobian);
  EXPECT_EQ(Placeholder[1], " 1 (x)");
}

// x^3 + y = 1000, x - y = 0 from x = y = 1 takes several Newton iterations.
void CubicPair(SetBuilder& s) {
  int x = s.Var("x"), y = s.Var("y");
  s.Eq({V, x, C, tok::Power, V, y, tok::Plus, C, tok::Equal}, {3, 1000});
  s.Eq({V, x, V, y, tok::Minus, C, tok::Equal}, {0});
}

TEST(Newton, IterationCapGives57) {
  SetBuilder s;
  int x = s.Var("x"), y = s.Var("y");
  // x^11 + y = 1E22, x - y = 0: about a dozen iterations from x = y = 1
  s.Eq({V, x, C, tok::Power, V, y, tok::Plus, C, tok::Equal}, {11, 1e22});
  s.Eq({V, x, V, y, tok::Minus, C, tok::Equal}, {0});
  // The root lies near 100, since 100^11 = 1E22, and two iterations from 1 do not reach it. The
  // cap comes back as text in Placeholder[3].
  StopCriteria().Iterations = 2;
  BlockAndSolve();
  EXPECT_EQ(ErrorState, kMsgNoConvergenceInBlock);
  EXPECT_EQ(Placeholder[1], "1");
  EXPECT_EQ(Placeholder[3], "2");
  EXPECT_EQ(Placeholder[4], "Computational Flow");
  EXPECT_FALSE(FormatInfo().DontEnhanceConvergence);  // restored after the extra attempt
}

TEST(Newton, ConvergesAndTimeLimitStops) {
  {
    SetBuilder s;
    CubicPair(s);
    BlockAndSolve();
    EXPECT_EQ(ErrorState, 0);
    // With y = x the set becomes x^3 + x = 1000, and 990.0333 + 9.9667 = 1000. CubicPair creates x
    // first, hence variable number 1.
    EXPECT_NEAR(MainBlock().Var(1).Value, 9.96666679, 1e-6);
  }
  {
    SetBuilder s;
    CubicPair(s);
    // Elapsed time starts at zero or above, so it exceeds -1 at the first comparison and the test
    // needs no waiting.
    StopCriteria().Time = -1;
    BlockAndSolve();
    EXPECT_EQ(ErrorState, kMsgTimeExceeded);
  }
}

// Answers every poll with a cancel request.
class AbortingProgress : public ProgressHost {
 public:
  bool AbortRequested() override { return true; }
};

TEST(Newton, AbortGives58) {
  SetBuilder s;
  CubicPair(s);
  AbortingProgress ab;
  InstallProgressHost(&ab);
  ResetAbortPolling();
  BlockEquations(&MainBlock());
  SolveBlocks();
  InstallProgressHost(nullptr);
  EXPECT_EQ(ErrorState, kMsgCancelled);
  // The flag is global: left set, it would make PollAbortSolver and LongLoopMustStop report a
  // cancel in later tests.
  AbortFlag = false;
  ResetAbortPolling();
}

// A host whose poll frees the set's matrix (as a careless window might): the
// solver keeps its data alive, stops as cancelled and never touches freed memory.
class FreeingProgress : public ProgressHost {
 public:
  bool AbortRequested() override {
    // Frees the matrix on the first poll only; done also proves that a poll took place.
    if (!done) {
      done = true;
      FreeSparseMatrices(&MainBlock());
    }
    // No cancel is requested, so the kMsgCancelled expected below must come from the solver
    // noticing the lost matrix.
    return false;
  }
  bool done = false;
};

TEST(Newton, HostEventsCannotFreeTheMatrix) {
  SetBuilder s;
  CubicPair(s);
  // Blocking runs before the host is installed, so the matrix exists when the first poll frees it.
  BlockEquations(&MainBlock());
  FreeingProgress fp;
  InstallProgressHost(&fp);
  ResetAbortPolling();
  SolveBlocks();
  InstallProgressHost(nullptr);
  EXPECT_TRUE(fp.done);
  EXPECT_EQ(ErrorState, kMsgCancelled);
  AbortFlag = false;
  ResetAbortPolling();
}

TEST(GuessLimits, WarningAndClamp) {
  SetBuilder s;
  CollectingWarningHost w;
  InstallWarningHost(&w);
  // The guess 20 lies above the upper limit 10. The check warns with the old number and moves
  // Guess to 10, but leaves Value at 20.
  int x = s.Var("x", 20, 0, 10);
  CheckAllGuessLimits();
  InstallWarningHost(nullptr);
  ASSERT_EQ(w.items.size(), 1u);
  EXPECT_NE(w.items[0].find("(20)"), std::string::npos);
  EXPECT_EQ(s.b().Var(x).Guess, 10);
  EXPECT_EQ(s.b().Var(x).Value, 20);

  double v = -5;
  bool clamped = false;
  ClampToLimits(x, v, clamped);
  // A value below a lower limit of 0 lands on a tiny positive number, not on 0 itself. Exactly 0
  // counts as inside the limits and stays, as the next call shows.
  EXPECT_EQ(v, 1e-100);
  EXPECT_TRUE(clamped);
  v = 0;
  ClampToLimits(x, v, clamped);
  EXPECT_EQ(v, 0);
  // The flag was true from the previous call, so ClampToLimits must also write false.
  EXPECT_FALSE(clamped);

  // Equal limits are an error even when the value sits exactly on them.
  int y = s.Var("y", 3, 3, 3);
  v = 3;
  ClampToLimits(y, v, clamped);
  EXPECT_EQ(ErrorState, kMsgLowerAboveUpper);
  // Cleared by hand so that the error just provoked does not reach the calls below.
  ErrorState = 0;
  int lo = s.Var("lo", 1);
  int z = s.Var("z", 5);
  s.b().Var(lo).Value = kCleared;
  s.b().Var(z).LowerVarNo = static_cast<int16_t>(lo);
  v = -1e30;
  ClampToLimits(z, v, clamped);
  EXPECT_FALSE(clamped);  // an unset limit variable means an open limit

  int c = s.Var("c", 2, 5, 1);
  CheckGuessLimits(c, true);
  EXPECT_EQ(ErrorState, kMsgLowerAboveUpper);
}

TEST(SingleUnknown, SquareWithLimits) {
  {
    SetBuilder s;
    int x = s.Var("x", 1, 0, 10);
    EquationRec& e = s.Eq({V, x, C, tok::Power, C, tok::Equal}, {2, 4});
    // Both 2 and -2 solve x^2 = 4; the limits 0 to 10 leave 2. A solved equation is marked Skip
    // with a negative block number, and its variable leaves VarRefNo.
    SolveSingleUnknownEquations(false);
    EXPECT_EQ(ErrorState, 0);
    EXPECT_NEAR(s.b().Var(x).Value, 2.0, 1e-6);
    EXPECT_TRUE(e.Skip);
    EXPECT_EQ(e.Block, -1);
    EXPECT_EQ(s.b().Var(x).InUse, -1);
    EXPECT_TRUE(s.b().VarRefNo.empty());
  }
  {
    SetBuilder s;
    // Limits 3 to 10 shut out both roots, so the search must fail and name x.
    int x = s.Var("x", 1, 3, 10);
    s.Eq({V, x, C, tok::Power, C, tok::Equal}, {2, 4});
    SolveSingleUnknownEquations(false);
    EXPECT_EQ(ErrorState, kMsgEquationNoConvergence);
    EXPECT_EQ(Placeholder[1], "x");
  }
}

TEST(SingleUnknown, ChainAndCountErrors) {
  {
    SetBuilder s;
    int x = s.Var("x"), y = s.Var("y"), z = s.Var("z");
    EquationRec& ez = s.Eq({V, z, V, y, C, tok::Plus, tok::Equal}, {1});  // z = y + 1
    EquationRec& ey = s.Eq({V, y, C, V, x, tok::Times, tok::Equal}, {2});  // y = 2 x
    EquationRec& ex = s.Eq({V, x, C, tok::Equal}, {4});                   // x = 4
    // Each sweep makes one more equation solvable: x = 4, then y = 2 * 4 = 8, then z = 8 + 1 = 9.
    // The typed order is the reverse, so one sweep cannot finish the chain.
    SolveSingleUnknownEquations(false);
    EXPECT_EQ(ErrorState, 0);
    EXPECT_NEAR(s.b().Var(z).Value, 9, 1e-9);
    EXPECT_TRUE(ez.Skip && ey.Skip);
    // Solving order: x in the first sweep, y in the second, z in the third.
    EXPECT_EQ(ex.Block, -1);
    EXPECT_EQ(ey.Block, -2);
    EXPECT_EQ(ez.Block, -3);
  }
  {
    SetBuilder s;
    // The constants 3 and 4 differ, but the error reported is the missing variable, not the false
    // equality.
    s.Eq({C, C, tok::Equal}, {3, 4});
    SolveSingleUnknownEquations(false);
    EXPECT_EQ(ErrorState, kMsgNoVariable);
  }
  {
    SetBuilder s;
    int x = s.Var("x");
    s.Eq({V, x, C, tok::Equal}, {5}, "x=5");
    // x is already fixed by the first equation, so this one would set it again. The message shows
    // its text without the leading ~.
    s.Eq({V, x, C, tok::Equal}, {6}, "~x=6");
    SolveSingleUnknownEquations(false);
    EXPECT_EQ(ErrorState, kMsgResetsVariable);
    EXPECT_EQ(Placeholder[1], "x=6");
  }
  {
    SetBuilder s;
    // Equal limits: the guess is moved onto them and the bound message follows.
    int x = s.Var("x", 1, 1, 1);
    s.Eq({V, x, C, tok::Equal}, {5});
    BoundConflictCheck = true;
    SolveSingleUnknownEquations(false);
    // The switch is global and is put back before the expectation.
    BoundConflictCheck = false;
    EXPECT_EQ(ErrorState, kMsgLowerAboveUpper);
  }
}

}  // namespace
}  // namespace zor
