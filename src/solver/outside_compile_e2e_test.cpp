// Calls of outside procedures and functions end to end: equation text
// compiled by the compile driver, solved, values checked. The built-in JANAF
// procedure is checked against the JANAF thermochemical tables; the
// procedures of a loaded library come from the small shared object the tests
// build.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/run_context.h"
#include "core/model.h"
#include "core/options.h"
#include "core/prefs.h"
#include "equations/compiler.h"
#include "equations/directives.h"
#include "equations/funccalls.h"
#include "solver/outside_compile.h"
#include "equations/routines.h"
#include "properties/framework/outside_lib.h"
#include "solver/outside_calls.h"
#include "solver/text_test_fixture.h"
#include "units/unitlib.h"

namespace zor {
namespace {

// Each test passes equation text to Solve, then reads results with Value or the refusal from
// alerts.last_text. The fixture fills two registries first: ADD3 and LSUM, whose entries are
// looked up in the shared object opened from this folder, and the functions defined below, which
// are part of the test program. The registered routines hold addresses inside the shared object,
// so it has to stay open until the registries are cleared.
const std::string kFakeDir = ZOR_OUTSIDE_FAKE_DIR;

// Outside functions of the tests.
double Hypot2(char*, int32_t* mode, OutsideListNode* in) {
  double s = 0;
  for (OutsideListNode* p = in; p != nullptr; p = p->Next) s += p->Value * p->Value;
  // Any mode other than 1 gives -1, so a caller that passes the wrong mode shows up as a wrong
  // value. For inputs 3 and 4, s is 25 and the result 5.
  return *mode == 1 ? std::sqrt(s) : -1;
}
// 'twice' doubles the first input, any other text is refused.
double Scale(char* text, int32_t*, OutsideListNode* in) {
  if (std::strcmp(text, "twice") != 0) {
    // The message is written into the same buffer that holds the given text, so the text is copied
    // first; snprintf must not read from the buffer it writes.
    const std::string given = text;
    // 256 is the buffer size the entry type promises. The changed text is what reports the
    // refusal, since 0 alone could be a valid result.
    std::snprintf(text, 256, "SCALE does not know '%s'", given.c_str());
    return 0;
  }
  // The list is null when the call has no inputs.
  return in != nullptr ? 2 * in->Value : 0;
}
// Answers the number of list nodes, which shows how many values a call really passed after array
// ranges were expanded; the string argument is not among them.
double Count(char*, int32_t*, OutsideListNode* in) {
  int n = 0;
  for (OutsideListNode* p = in; p != nullptr; p = p->Next) ++n;
  return n;
}
double Thrower(char*, int32_t*, OutsideListNode*) { throw std::runtime_error("broken"); }

class OutsideCallSolve : public testing_support::EquationTextTest {
 protected:
  static void SetUpTestSuite() { ReadUnitsFile(ZOR_SOURCE_DATA_DIR); }
  void SetUp() override {
    SetDecimalPointCharsets();
    DisposeUserRoutines();
    EquationTextTest::SetUp();
    ClearOutsideRoutines();
    ClearOutsideFunctions();
    ActiveRun().OutsideErrorsSilent = false;

    // RTLD_NOW resolves the library's functions at load, so an undefined one fails here with a
    // dlerror text and not in the middle of a solve.
    handle = dlopen((kFakeDir + "/REFP32.so").c_str(), RTLD_NOW);
    // A failure leaves SetUp at once and the test body is skipped, but TearDown still runs, which
    // is why it checks handle for null.
    ASSERT_NE(handle, nullptr) << dlerror();
    calls = reinterpret_cast<int (*)()>(dlsym(handle, "FakeCalls"));
    // The two calling schemes have different entry types, so ArrayStyle and the matching entry
    // field must be set together.
    auto add = [&](const char* name, bool array) {
      auto r = std::make_unique<OutsideRoutineRec>();
      r->Name = name;
      r->ArrayStyle = array;
      void* entry = dlsym(handle, name);
      if (array) r->ArrayEntry = reinterpret_cast<OutsideArrayEntry>(entry);
      else r->ListEntry = reinterpret_cast<OutsideListEntry>(entry);
      RegisterOutsideRoutine(std::move(r));
    };
    add("ADD3", true);
    add("LSUM", false);
    // The numbers 7 to 10 differ from the load positions 1 to 4, so code that mistook a position
    // for the routine number would not find the function.
    auto fn = [](const char* name, OutsideFunctionEntry e, int number) {
      auto f = std::make_unique<OutsideFunctionRec>();
      f->Name = name;
      f->Entry = e;
      f->Number = number;
      RegisterOutsideFunction(std::move(f));
    };
    fn("Hypot2", Hypot2, 7);
    fn("Scale", Scale, 8);
    fn("NArgs", Count, 9);
    fn("Thrower", Thrower, 10);
  }
  void TearDown() override {
    EquationTextTest::TearDown();
    // The records go before dlclose, because their entries point into the library.
    ClearOutsideRoutines();
    ClearOutsideFunctions();
    DisposeUserRoutines();
    // Tests that provoke errors would otherwise leave the global state set for the next one.
    ErrorState = 0;
    if (handle) dlclose(handle);
  }
  void* handle = nullptr;
  int (*calls)() = nullptr;
};

// NIST-JANAF tables, CO2 at 1000 K: Cp 54.308 J/mol-K, S 269.299 J/mol-K,
// H = dHf(298.15) + (H - H298) = -393.522 + 33.397 kJ/mol.
TEST_F(OutsideCallSolve, JanafGivesTheTableValuesAndSolvesForTemperature) {
  // The polynomials hold from 200 K up: temperatures start the iteration at 800 K.
  const DefaultVarArray saved = DefaultVarInfo();
  DefaultVarInfoFor("T").Guess = 800;
  const int result = Solve("T = 1000\n"
                           "CALL JANAF('CO2', T : Cp, h, s)\n"
                           "CALL JANAF('CO2', T2 : Cp2, h2, s2)\n"
                           "h2 = h - 5000\n");
  // Restored ahead of the assertion, which returns from the test when it fails.
  DefaultVarInfo() = saved;
  ASSERT_EQ(result, 0) << alerts.last_text;
  EXPECT_NEAR(Value("Cp"), 54.308, 0.15);
  // -393.522 + 33.397 = -360.125 kJ/mol, which is -360125 kJ/kmol.
  EXPECT_NEAR(Value("h"), -360125, 150);
  EXPECT_NEAR(Value("s"), 269.299, 0.2);
  // Newton through the call: 5 MJ/kmol less is about 5000/54 K cooler.
  EXPECT_NEAR(Value("T2"), 1000 - 5000 / 53.0, 3);
  EXPECT_NEAR(Value("h2"), Value("h") - 5000, 1e-6);
}

TEST_F(OutsideCallSolve, LibraryProceduresOfBothSchemes) {
  // The count is kept inside the library, so only its growth during this test is checked.
  const int before = calls();
  // ADD3 answers sum, product and count: 6, 6 and 3 for 1, 2, 3. LSUM answers sum and count: 12
  // and 3 for 3, 4, 5. In the last call y is an input that must be solved for: 2 + y = 10 gives 8.
  const std::string text =
      "x = 3\n"
      "CALL ADD3(1, 2, x : total, product, n)\n"
      "call lsum(x, 4, 5 : s, m)\n"
      "CALL ADD3(2, y : z)\n"
      "z = 10\n";
  // The second solve takes the compiled equations over.
  ASSERT_EQ(Solve(text), 0) << alerts.last_text;
  ASSERT_EQ(Solve(text), 0) << alerts.last_text;
  EXPECT_NEAR(Value("total"), 6, 1e-8);
  EXPECT_NEAR(Value("product"), 6, 1e-8);
  EXPECT_NEAR(Value("n"), 3, 1e-8);
  EXPECT_NEAR(Value("s"), 12, 1e-8);
  EXPECT_NEAR(Value("m"), 3, 1e-8);
  EXPECT_NEAR(Value("y"), 8, 1e-9);
  EXPECT_GT(calls(), before);
  // The record describes the call compiled last, ADD3(2, y : z); the first call would have given 4
  // inputs and 3 outputs.
  EXPECT_EQ(FindOutsideRoutineByName("ADD3")->CompiledInputs, 3);  // ' ', 2, y
  EXPECT_EQ(FindOutsideRoutineByName("ADD3")->CompiledOutputs, 1);
}

// The older fluid-property interface through the test library: the state
// code 12 (T, P) echoes T and P; the other inputs are the fluid's.
TEST_F(OutsideCallSolve, OldPropertyInterfaceFromAnEquation) {
  const auto savedFolders = Preferences().Folders;
  SetOutsidePropertyLibraryFolder(kFakeDir);
  ResetOldRefpropState();
  const std::string fluids = std::string(ZOR_TESTDATA_DIR) + "/testdata/refprop/";
  // P0 is known only through the echoed output: P = 250 makes the solver find P0 = 250.
  const int result = Solve("F$ = '" + fluids + "R32'\n"
                           "CALL ZORREFP6(F$, 12, 300, P0 : T, P)\n"
                           "P = 250\n");
  Preferences().Folders = savedFolders;
  ASSERT_EQ(result, 0) << alerts.last_text;
  EXPECT_NEAR(Value("T"), 300, 1e-5);
  EXPECT_NEAR(Value("P0"), 250, 1e-5);
}

TEST_F(OutsideCallSolve, CallInsideAProcedure) {
  // ADD3(3, 4, 0) gives sum 7 and product 0, so u = 2*7 = 14 and v = 0.
  ASSERT_EQ(Solve("PROCEDURE twice(a, b : s, p)\n"
                  "  CALL ADD3(a, b, 0 : s0, p0)\n"
                  "  s := 2*s0\n"
                  "  p := p0\n"
                  "END\n"
                  "CALL twice(3, 4 : u, v)\n"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("u"), 14, 1e-9);
  EXPECT_NEAR(Value("v"), 0, 1e-9);
}

TEST_F(OutsideCallSolve, CallInsideASubprogramAndAModule) {
  // The subprogram gives 2 + 1 = 3 and the module 5 + 11 = 16; k only takes LSUM's second output.
  ASSERT_EQ(Solve("SUBPROGRAM sub(a : b)\n"
                  "  CALL ADD3(a, 1 : b)\n"
                  "END\n"
                  "MODULE modl(a : b)\n"
                  "  CALL LSUM(a, 11 : b, k)\n"
                  "END\n"
                  "CALL sub(2 : c)\n"
                  "CALL modl(5 : d)\n"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("c"), 3, 1e-7);
  EXPECT_NEAR(Value("d"), 16, 1e-7);
}

TEST_F(OutsideCallSolve, ProcedureOutputsIntoAnArrayRangeAndInputsFromOne) {
  // The input range stands for three values and the output range for three outputs: 1 + 2 + 4 = 7,
  // 1*2*4 = 8 and the count 3.
  ASSERT_EQ(Solve("a[1] = 1\na[2] = 2\na[3] = 4\n"
                  "CALL ADD3(a[1..3] : r[1..3])\n"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("r[1]"), 7, 1e-8);
  EXPECT_NEAR(Value("r[2]"), 8, 1e-8);
  EXPECT_NEAR(Value("r[3]"), 3, 1e-8);
}

TEST_F(OutsideCallSolve, CallErrors) {
  struct Case {
    const char* text;
    std::string message;
  };
  // The first four calls are wrong in name or form; the last two are well formed and are refused
  // for their values.
  const Case cases[] = {
      {"CALL NOSUCH(1 : y)\n",
       "The format for external procedure NOSUCH is incorrect or the procedure could not be found."},
      {"CALL ADD3(1, 2, y)\n", LoadMessage(kMsgColonMissing)},
      {"CALL JANAF('CO2', 300, 400 : a, b, c)\n", "Wrong number of inputs for JANAF."},
      {"CALL JANAF('CO2', 300 : a, b)\n", "Wrong number of outputs for JANAF."},
      {"CALL JANAF('Unobtainium', 300 : a, b, c)\n", "Unobtainium was not found in the database."},
      {"CALL ADD3(14, 1 : a)\n", "Fourteen is not allowed"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(Solve(c.text), 0) << c.text;
    EXPECT_NE(alerts.last_text.find(c.message), std::string::npos)
        << c.text << " -> " << alerts.last_text;
  }
}

TEST_F(OutsideCallSolve, OutsideFunctionsInExpressions) {
  // y = 2*5 + 1 = 11, z = 10 - 3 = 7 and w = 2*11 = 22, with the text taken from a string
  // variable. The range gives three inputs and the 5 a fourth, so n3 = 4.
  ASSERT_EQ(Solve("y = 2*hypot2(3, 4) + 1\n"
                  "Hypot2(q, 4) = 5\n"
                  "z = Scale('twice', 5) - NArgs(1, 2, 3)\n"
                  "t$ = 'twice'\n"
                  "w = Scale(t$, y)\n"
                  "e[1] = 1\ne[2] = 2\ne[3] = 3\n"
                  "n3 = NArgs(e[1..3], 5)\n"),
            0)
      << alerts.last_text;
  EXPECT_DOUBLE_EQ(Value("y"), 11);
  // q*q + 16 = 25 has the roots 3 and -3, and either is accepted.
  EXPECT_NEAR(std::fabs(Value("q")), 3, 1e-7);
  EXPECT_DOUBLE_EQ(Value("z"), 7);
  EXPECT_DOUBLE_EQ(Value("w"), 22);
  EXPECT_DOUBLE_EQ(Value("n3"), 4);
}

TEST_F(OutsideCallSolve, OutsideFunctionMessagesStopTheCalculation) {
  EXPECT_NE(Solve("z = Scale('thrice', 5)\n"), 0);
  EXPECT_NE(alerts.last_text.find("SCALE does not know 'thrice'"), std::string::npos)
      << alerts.last_text;
  // An exception thrown by the function must end as an ordinary error that names it, not leave the
  // solver.
  EXPECT_NE(Solve("z = Thrower(1)\n"), 0);
  EXPECT_NE(alerts.last_text.find("THROWER"), std::string::npos) << alerts.last_text;
}

}  // namespace
}  // namespace zor
