// A solve long enough for the cancel poll to let the window's events run in
// the middle of an equation's evaluation: window code that leaves a
// floating-point flag raised (here a timer that raises the invalid-operation
// flag at every tick) is not blamed on the equation. Tried with F2, with a
// macro's SOLVE and with run 1 of a Parametric table, in the windowed program.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cfenv>
#include <cstdio>
#include <functional>
#include <string>

#include "core/errors.h"
#include "core/model.h"
#include "equations/solution_state.h"
#include "macros/macro_engine.h"
#include "shell/ui/windowed_program_test_fixture.h"
#include "tables/table_model.h"

namespace zor {
namespace {

// Heat conducted along a chain of nodes whose conductivity depends on the
// temperature: one block of about a thousand equations. The conductivities
// start from a guess of their size: from the default guess of 1 the solver
// reaches another root of these equations, with temperatures far below zero
// where the quadratic conductivity passes through zero.
std::string ConductionChain(int nodes) {
  const std::string n = std::to_string(nodes);
  std::string guesses;
  for (int i = 1; i < nodes; ++i) guesses += "$VarInfo k[" + std::to_string(i) + "] GUESS=40\n";
  return guesses + "N = " + n +
         "\n"
         "T[1] = 500\n"
         "T[N] = 300\n"
         "A = 0.01\n"
         "dx = 1/(N-1)\n"
         "DUPLICATE i=1,N-1\n"
         "  k[i] = 20 + 0.05*(T[i]+T[i+1])/2 + 1E-5*((T[i]+T[i+1])/2)^2\n"
         "  q[i] = k[i]*A*(T[i]-T[i+1])/dx\n"
         "END\n"
         "DUPLICATE i=2,N-1\n"
         "  q[i] = q[i-1]\n"
         "END\n";
}

class LongSolve : public testing_support::WindowedProgramTest {
 protected:
  void SetUp() override {
    WindowedProgramTest::SetUp();
    if (HasFatalFailure()) return;
    SetText(ConductionChain(500).c_str());
    QObject::connect(&noise, &QTimer::timeout, [this] {
      ++ticks;
      std::feraiseexcept(FE_INVALID);
    });
    noise.start(2);
  }
  void TearDown() override {
    noise.stop();
    WindowedProgramTest::TearDown();
  }
  double Value(const char* name) {
    const int k = VariableIndexByName(MainBlock(), name);
    return k > 0 ? MainBlock().Var(k).Value : -1;
  }
  QTimer noise;
  int ticks = 0;
};

TEST_F(LongSolve, WindowEventsDuringTheSolveAreNotTheEquationsFault) {
  const struct {
    const char* how;
    std::function<void()> solve;
    std::function<double()> q1;
  } ways[] = {
      {"F2",
       [this] {
         QAction* solve = screen->Frame().Action("Solve");
         ASSERT_NE(solve, nullptr);
         solve->trigger();
       },
       [this] { return Value("q[1]"); }},
      {"macro", [] { RunMacroText("test", "SOLVE\n", ""); }, [this] { return Value("q[1]"); }},
      {"table run 1",
       [] {
         TableRec* t = NewParametricTable(1, {VariableIndexByName(MainBlock(), "q[1]")}, "Table 1");
         ASSERT_NE(t, nullptr);
         ASSERT_TRUE(SelectTable(kTableParametric, t->ID));
         RunMacroText("test", "SOLVETABLE 'Table 1' 1..1\n", "");
       },
       [] {
         const TableRec* t = CurrentTable(kTableParametric);
         return t != nullptr && t->IsSet(1, 1) ? t->Cell(1, 1) : -1;
       }},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.how);
    alerts.last_text.clear();
    ClearError();
    const int before = ticks;
    QElapsedTimer clock;
    clock.start();
    w.solve();
    QApplication::processEvents();
    EXPECT_EQ(alerts.last_text.find("invalid"), std::string::npos) << alerts.last_text;
    EXPECT_EQ(ErrorState, 0) << alerts.last_text;
    // A/L times the integral of k over 300..500 K is 83.267; the chain's
    // midpoint conductivities give 83.26667.
    EXPECT_NEAR(w.q1(), 83.26667, 1e-4) << alerts.last_text;
    // The window's events did run while the equations were evaluated.
    EXPECT_GT(ticks, before);
    std::printf("%s: %lld ms\n", w.how, static_cast<long long>(clock.elapsed()));
  }
}

}  // namespace
}  // namespace zor
