/*
 * Runs the start-up sequence twice with different options and checks the globals it leaves behind,
 * then checks the font functions by worked heights. The second run reuses the first run's options
 * object, so only the settings changed in between differ.
 */
#include "core/startup.h"

#include <gtest/gtest.h>

#include "core/catalogue.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/substances.h"

namespace zor {
namespace {

int g_stepRuns = 0;
void CountingStep() { ++g_stepRuns; }

TEST(Startup, InitializeProgramBuildsTheTables) {
  HeadlessAlertHost alerts;
  InstallAlertHost(&alerts);
  RegisterStartupStep(&CountingStep);
  RegisterStartupStep(&CountingStep);
  // Registered steps outlast the test, so the count is zeroed right before the run it measures.
  g_stepRuns = 0;
  StartupOptions o;
  o.SystemDecimalSeparator = ',';
  o.UserLibFolder = "";
  o.ReadSettingsFiles = false;
  o.ProgramFolder = std::string(ZOR_TESTDATA_DIR) + "/testdata/proplib";
  // A leftover error, planted to show that start-up clears it.
  ErrorState = kMsgNoEqualSign;
  InitializeProgram(o);
  EXPECT_EQ(g_stepRuns, 1);
  EXPECT_EQ(ErrorState, 0);
  EXPECT_EQ(alerts.count, 0);
  EXPECT_EQ(ListSeparator, ';');
  EXPECT_EQ(StatementSeparator, ':');
  EXPECT_EQ(SubstanceCount(), 152);
  EXPECT_EQ(FunctionHelpFiles().size(), 3u);
  EXPECT_FALSE(VersionText.empty());
  EXPECT_GT(VersionNumber, 0.0);
  const BlockRec& m = MainBlock();
  EXPECT_TRUE(m.inUse);
  EXPECT_TRUE(m.inEqnWindow);
  EXPECT_EQ(m.EndPos, 999999);
  EXPECT_EQ(m.NVars(), 0);

  o.SystemDecimalSeparator = '.';
  o.SkipUserFiles = true;
  InitializeProgram(o);
  EXPECT_EQ(ListSeparator, ',');
  // Two fewer than in the first run, which did not set SkipUserFiles.
  EXPECT_EQ(SubstanceCount(), 150);
  // The host is a local object, so it is uninstalled before it goes out of scope.
  InstallAlertHost(nullptr);
}

TEST(Startup, DisplayFonts) {
  const auto f = DisplayFontSpecs(0, 1, 96);
  EXPECT_EQ(f[0].Face, "MS Sans Serif");
  EXPECT_EQ(f[0].Height, -10);
  EXPECT_EQ(f[1].Weight, 700);
  EXPECT_EQ(f[2].Face, "Arial");
  EXPECT_TRUE(f[2].Italic);
  EXPECT_EQ(f[3].Height, -8);
  EXPECT_EQ(f[4].Face, "Symbol");
  EXPECT_EQ(f[4].Height, -11);
  EXPECT_EQ(f[5].Height, -8);
  const auto g = DisplayFontSpecs(3, 6, 120);
  EXPECT_EQ(g[2].Face, "Courier New");
  // 24 points at 120 pixels per inch: 2880 / 72 = 40, with nothing truncated.
  EXPECT_EQ(g[0].Height, -40);
  EXPECT_EQ(DisplayFontPointsOf(0), 10);
  EXPECT_EQ(DisplayFontPointsOf(2), 10);
  EXPECT_EQ(DisplayFontFace(7), "System");
}

}  // namespace
}  // namespace zor
