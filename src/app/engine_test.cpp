// The engine start-up and its reset: a reset engine solves exactly as a fresh
// process does, a nested library compile gives the outer text back whole, and
// a solve answers its report.
#include "app/engine.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/options.h"
#include "core/run_context.h"
#include "equations/compile_state.h"
#include "equations/compiler.h"
#include "equations/solution_state.h"
#include "equations/driver.h"
#include "solver/solve_driver.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

std::string ReadExample(const std::string& name) {
  std::ifstream f(fs::path(ZOR_SOURCE_DATA_DIR) / ".." / "examples" / name);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Solves text on the started engine; answers every Main variable's value as
// round-trip text, by name, or an error line.
std::map<std::string, std::string> SolveValues(const std::string& text) {
  TextBufferEditor editor;
  HeadlessAlertHost alerts;
  CollectingWarningHost warnings;
  InstallEditorHost(&editor);
  InstallAlertHost(&alerts);
  InstallWarningHost(&warnings);
  editor.SetText(text);
  CompileOnly = false;
  CompileEquations(false, true);
  std::map<std::string, std::string> out;
  if (ErrorState > 0 || !alerts.last_text.empty()) out["error"] = alerts.last_text;
  const BlockRec& m = MainBlock();
  for (int k = 1; k <= m.NVars(); ++k) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", m.Var(k).Value);
    out[m.Var(k).Name] = buf;
  }
  InstallEditorHost(nullptr);
  InstallAlertHost(nullptr);
  InstallWarningHost(nullptr);
  return out;
}

std::string Serialise(const std::map<std::string, std::string>& values) {
  std::string s;
  for (const auto& [k, v] : values) s += k + "=" + v + "\n";
  return s;
}

// The values a fresh process gives for text: a child process starts the
// engine, solves and writes its values back through a pipe.
std::string SolveInFreshProcess(const std::string& text) {
  int fd[2];
  if (pipe(fd) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fd[0]);
    // The child starts from the parent's state at fork time: a fresh start
    // when the parent forks right after starting its engine.
    const std::string s = Serialise(SolveValues(text));
    const ssize_t n = write(fd[1], s.data(), s.size());
    close(fd[1]);
    _exit(n == static_cast<ssize_t>(s.size()) ? 0 : 1);
  }
  close(fd[1]);
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd[0], buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
  close(fd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return s;
}

TEST(Engine, StepsRunInTheirTableOrder) {
  const auto names = EngineStepNames();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "program");
  auto at = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
  EXPECT_LT(at("table-evaluation"), at("integral-solver")) << "tables answer the two-argument token first";
  EXPECT_LT(at("constants"), at("documents"));
}

// Two different texts solved one after the other on one engine, with a reset
// between, give exactly what two fresh processes give.
TEST(Engine, ResetEngineGivesTheResultsOfFreshProcesses) {
  StartEngine();
  const std::string a = ReadExample("refrigeration.txt");
  const std::string b = ReadExample("psychrometrics.txt");
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  // Children forked now start from a just-started engine.
  const std::string freshA = SolveInFreshProcess(a);
  const std::string freshB = SolveInFreshProcess(b);
  ASSERT_EQ(freshA.find("error="), std::string::npos) << freshA;
  ASSERT_EQ(freshB.find("error="), std::string::npos) << freshB;

  EXPECT_EQ(Serialise(SolveValues(a)), freshA);
  ResetEngineState();
  EXPECT_EQ(Serialise(SolveValues(b)), freshB);
  ResetEngineState();
  EXPECT_EQ(Serialise(SolveValues(a)), freshA) << "and back again";
}

// A library read by $INCLUDE in the middle of a text is compiled as a text of
// its own; the outer text goes on where it stopped, in its own run context.
TEST(Engine, NestedLibraryCompileGivesTheOuterTextBack) {
  StartEngine();
  const fs::path dir = fs::temp_directory_path() / ("zor_engine_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path lib = dir / "twice.lib";
  std::ofstream(lib) << "FUNCTION Twice(a)\n  Twice := 2*a\nEND\n";
  ActiveRun().RunName = "outer";
  const auto v = SolveValues("$INCLUDE " + lib.string() + "\nx = 3\ny = Twice(x)\n$IFNOT MACRO\nz = y + 1\n$ENDIF\n");
  fs::remove_all(dir);
  ASSERT_EQ(v.count("error"), 0u) << v.at("error");
  EXPECT_EQ(v.at("y"), "6");
  EXPECT_EQ(v.at("z"), "7") << "the $IFNOT after the library reads the outer text";
  EXPECT_FALSE(ActiveRun().LoadingLibrary);
  EXPECT_EQ(ActiveRun().RunName, "outer") << "the library's run context did not leak out";
  ResetEngineState();
  EXPECT_TRUE(ActiveRun().RunName.empty());
}

// An equation explicit in its unknown takes the value its other side
// evaluates to, exactly: no iteration stops a rounding short of it, also
// with two property calls on that side.
TEST(Engine, AnEquationExplicitInItsUnknownTakesItsEvaluatedValueExactly) {
  StartEngine();
  const auto v = SolveValues(
      "V = 2\nD = 0.3\nH = 4*V/(pi*D^2)\n"
      "q = Enthalpy(Steam_IAPWS, T=300, P=1000) + Enthalpy(Steam_IAPWS, T=400, P=1000)\n"
      "q_1 = Enthalpy(Steam_IAPWS, T=300, P=1000)\nq_2 = Enthalpy(Steam_IAPWS, T=400, P=1000)\n"
      "q_s = q_1 + q_2\n2*y = 1 + V\n");
  ASSERT_EQ(v.count("error"), 0u) << v.at("error");
  char want[64];
  std::snprintf(want, sizeof want, "%.17g", 4.0 * 2.0 / (M_PI * std::pow(0.3, 2.0)));
  EXPECT_EQ(v.at("H"), want);
  EXPECT_EQ(v.at("q"), v.at("q_s"));
  EXPECT_EQ(v.at("y"), "1.5");  // not explicit: still solved by iteration
}

TEST(Engine, SolveAnswersItsReport) {
  StartEngine();
  SolveValues("x + y^3 = 10\nx - y = 0");
  const SolveReport& ok = LastSolveReport();
  EXPECT_TRUE(ok.converged);
  EXPECT_EQ(ok.error, 0);
  EXPECT_GT(ok.iterations, 0);
  EXPECT_LT(ok.largestResidual, 1e-6);
  EXPECT_GE(ok.elapsedSeconds, 0.0);

  ResetEngineState();
  SolveValues("x = ln(y)\ny = -1 - x^2");
  const SolveReport& bad = LastSolveReport();
  EXPECT_FALSE(bad.converged);
  EXPECT_NE(bad.error, 0);
  ResetEngineState();
  EXPECT_FALSE(LastSolveReport().converged);
  EXPECT_EQ(LastSolveReport().iterations, 0);
}

// The imaginary unit is the one the options choose from the start (the
// factory option is j) and again after every reset.
TEST(Engine, TheImaginaryUnitIsTheOptionsFromTheStart) {
  ASSERT_TRUE(FormatInfo().Usingj);
  StartEngine();
  EXPECT_EQ(ImaginaryUnitChar, 'j') << "the start-up's unit is the option's";
  const bool held = DefaultFormatInfo().Usingj;
  DefaultFormatInfo().Usingj = false;
  ResetEngineState();
  EXPECT_EQ(ImaginaryUnitChar, 'i');
  DefaultFormatInfo().Usingj = held;
  ResetEngineState();
  EXPECT_EQ(ImaginaryUnitChar, 'j');
}

}  // namespace
}  // namespace zor
