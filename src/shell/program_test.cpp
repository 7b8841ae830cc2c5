// The program start-up: the headless program has the shell's commands and
// the analyses behind them, and a reset puts back commands a screen or a
// test replaced.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/commands.h"
#include "core/host.h"
#include "shell/program.h"
#include "tables/table_model.h"
#include "tables/table_view.h"

namespace zor {
namespace {

class CountingScreen : public ProgramScreen {
 public:
  void AddHosts(EngineHosts& hosts) override { hosts.Alerts = &alerts; }
  void Start() override {
    ++starts;
    hostSeen = &Alerts() == &alerts;
  }
  HeadlessAlertHost alerts;
  int starts = 0;
  bool hostSeen = false;
};

TEST(Program, HeadlessStartHasTheShellsCommandsAndAResetPutsThemBack) {
  const auto names = ProgramStepNames();
  auto at = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
  ASSERT_LT(at("shell-commands"), static_cast<long>(names.size()));
  EXPECT_LT(at("analyses"), at("shell-commands"));

  CountingScreen screen;
  ProgramSetup setup;
  setup.Screen = &screen;
  StartProgram(setup);
  EXPECT_EQ(screen.starts, 1);
  EXPECT_TRUE(screen.hostSeen);  // the screen's hosts are in before it starts
  for (const char* id : {"Solve", "SolveTable", "MinMax", "UncertaintyTable", "Open", "Preferences"})
    EXPECT_NE(Commands().Find(id), nullptr) << id;
  // Solve Table needs a Parametric table; its corner arrow is wired.
  EXPECT_FALSE(Commands().IsEnabled("SolveTable"));
  EXPECT_TRUE(TableSolver().Available());

  Commands().Clear();
  ResetProgramState();
  EXPECT_NE(Commands().Find("SolveTable"), nullptr);
  InstallAlertHost(nullptr);
}

}  // namespace
}  // namespace zor
