// The console's warning list: each text once, in the order the texts came,
// and a flush starts the list again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "shell/console_hosts.h"
#include "solver/text_test_fixture.h"

namespace zor {
namespace {

std::string Printed(std::FILE* f) {
  std::rewind(f);
  std::string s;
  for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) s += static_cast<char>(c);
  return s;
}

TEST(ConsoleWarningHost, PrintsEachTextOnceInTheOrderTheyCameAndAgainAfterAFlush) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  ConsoleWarningHost host(f);
  for (const char* t : {"b", "a", "b", "c", "a"}) host.AddWarning(t);
  host.Flush();
  host.AddWarning("a");
  host.AddWarning("a");
  host.Flush();
  EXPECT_EQ(Printed(f), "Warning: b\nWarning: a\nWarning: c\nWarning: a\n");
  std::fclose(f);
}

// Solving through a lookup table whose Newton steps pass outside it: the
// console writes what the final iteration raised, and nothing else.
class ConsoleWarningsOfASolve : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    dir = std::filesystem::temp_directory_path() / ("zor_console_warn_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // y = exp(x) at x = 0, 0.5 ... 5.
    std::ofstream t(dir / "t.txt");
    t << "-1 -2\nF6 x [-]\nF6 y [-]\n";
    for (int i = 0; i <= 10; ++i) t << i * 0.5 << " " << std::exp(i * 0.5) << "\n";
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    EquationTextTest::TearDown();
  }
  // The text with @T standing for the table's path; answers what the console wrote.
  std::string SolveAndPrint(std::string text) {
    for (size_t at; (at = text.find("@T")) != std::string::npos;)
      text.replace(at, 2, "'" + (dir / "t.txt").string() + "'");
    std::FILE* f = std::tmpfile();
    ConsoleWarningHost host(f);
    InstallWarningHost(&host);
    EXPECT_EQ(Solve(text), 0) << alerts.last_text << "\n" << text;
    // Nothing of the solve stays installed for what comes after it.
    EXPECT_FALSE(WarningsModel().Source) << text;
    host.Flush();
    InstallWarningHost(&warnings);
    const std::string printed = Printed(f);
    std::fclose(f);
    return printed;
  }
  std::filesystem::path dir;
};

TEST_F(ConsoleWarningsOfASolve, WritesOnlyWhatHoldsAtTheSolution) {
  const std::string outside = "provided in the Interpolate function is either outside";
  struct Case {
    const char* text;
    std::vector<std::string> printed;  // the values named, in order
  } cases[] = {
      // Newton steps outside the table, answer inside (x = ln 140 near 4.94).
      {"140 = Interpolate(@T,'y','x',x=xu)", {}},
      // Answer outside the table: its own warning stays, the steps' go.
      {"200 = Interpolate(@T,'y','x',x=xu)", {"(5.30935)"}},
      // Inside a function; one call of it is outside at the answer, and its
      // result is taken again without running it in the final iteration.
      {"FUNCTION f(a)\n  f = Interpolate(@T,'y','x',x=a)\nEND\n140 = f(xu)\nw = f(7)", {"(7)"}},
      {"FUNCTION f(a)\n  f = Interpolate(@T,'y','x',x=a)\nEND\n140 = f(xu)\nw = f(xu+2) + 0*q\nq^2 = w",
       {"(6.94077)"}},
      // An integration of Main: every step counts, and a kind is said once
      // per integration, at its first step outside (the last is outside too).
      {"A = Integral(Interpolate(@T,'y','x',x=t), t, 0, 6, 0.5)", {"(5.5)"}},
      // Outside in the middle of the range only: the integral holds it.
      {"A = Integral(Interpolate(@T,'y','x',x=6-abs(t-3)*2), t, 0, 6, 0.5)", {"(6)"}},
      // The same integration in a subprogram, called by an equation.
      {"SUBPROGRAM sp(u : A)\n  A = Integral(Interpolate(@T,'y','x',x=t*u), t, 0, 6, 0.5)\nEND\nCALL sp(1 : A)",
       {"(5.5)"}},
      // A property out of its range at the answer (1138 C), in a block whose
      // last evaluations meet the same inputs again: a remembered answer
      // that raised a warning is not taken again in silence.
      {"mu = Viscosity(R134a, T=T, P=100)\nmu*1e6 = 50 + 0*z\nz^2 = mu*1e6 + T", {"1411 K"}},
      // A warning of the compiler names no iteration: it stays.
      {"x^3--x = 30\n140 = Interpolate(@T,'y','x',x=xu)", {"two sequential negative signs"}},
  };
  for (const Case& c : cases) {
    SetUp();
    const std::string printed = SolveAndPrint(c.text);
    size_t lines = 0;
    for (char ch : printed) lines += ch == '\n';
    EXPECT_EQ(lines, c.printed.size()) << c.text << "\n" << printed;
    for (const std::string& p : c.printed) EXPECT_NE(printed.find(p), std::string::npos) << c.text << "\n" << printed;
    if (c.printed.empty()) {
      EXPECT_EQ(printed.find(outside), std::string::npos);
    }
    TearDown();
  }
}

// A solve that ends in an error (in an integration's step, in a routine)
// puts the Warnings list's provider back as one that succeeds does: a later
// warning (the calculator's, a macro's) names no equation of it.
TEST_F(ConsoleWarningsOfASolve, LeavesNothingInstalledWhenItFails) {
  for (const char* text : {"y = 1/(x-2)\nx = 2", "A = Integral(1/(t-1), t, 0, 2, 0.5)",
                           "FUNCTION f(a)\n  f = ln(a)\nEND\ny = f(x)\nx = -1"}) {
    SetUp();
    EXPECT_NE(Solve(text), 0) << text;
    EXPECT_FALSE(WarningsModel().Source) << text;
    bool skipped = false;
    EXPECT_FALSE(WarningsModel().PlaceOfNewWarning("later", skipped).has_value()) << text;
    TearDown();
  }
}

}  // namespace
}  // namespace zor
