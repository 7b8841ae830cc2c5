// Outside procedure calls (array and list schemes, the reuse of the last
// call) and the older outside fluid-property interface, against a small
// shared object built for the tests.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/engine.h"
#include "core/binio.h"
#include "core/errors.h"
#include "core/run_context.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/model.h"
#include "core/prefs.h"
#include "core/tokens.h"
#include "core/values.h"
#include "properties/framework/outside_lib.h"
#include "solver/outside_calls.h"
#include "solver/token_hooks.h"

namespace zor {
namespace {

// Drives outside routines from a test shared object in two ways and checks values, errors and how
// often the routine really ran. Scheme tests register a record with AddRoutine, and Call then lays
// out the operand stack and sends it through the token hooks as an equation would. The older fluid
// interface is mostly called directly through RefpCall, which owns the by-address arguments, and
// once through its built-in record. The probes looked up in SetUp read counters and inputs kept
// inside the shared object, so they show what reached the routine and not just what came back.
// Error state, preferences and the routine list are global, so the fixture resets or restores them
// around each test.
const std::string kFakeDir = ZOR_OUTSIDE_FAKE_DIR;
const std::string kFluids = std::string(ZOR_TESTDATA_DIR) + "/testdata/refprop/";

class OutsideCalls : public ::testing::Test {
 protected:
  // The library comes first because AddRoutine and the probes look their symbols up through its
  // handle. ClearOutsideRoutines follows StartEngine and leaves built-in records in place, which
  // is why a later test can still find ZORREFP6 by name. The preference folders are saved here
  // because tests change the property library folder.
  void SetUp() override {
    handle = dlopen((kFakeDir + "/REFP32.so").c_str(), RTLD_NOW);
    // A fatal failure here leaves SetUp and skips the test body, but TearDown still runs, hence
    // its check for a null handle.
    ASSERT_NE(handle, nullptr) << dlerror();
    calls = reinterpret_cast<int (*)()>(dlsym(handle, "FakeCalls"));
    lastCount = reinterpret_cast<int (*)()>(dlsym(handle, "FakeLastCount"));
    lastInput = reinterpret_cast<double (*)(int)>(dlsym(handle, "FakeLastInput"));
    fakeCwd = reinterpret_cast<const char* (*)()>(dlsym(handle, "FakeCwd"));
    StartEngine();
    ClearOutsideRoutines();
    InstallAlertHost(&alerts);
    ErrorState = 0;
    StoredMessageText.clear();
    savedFolders = Preferences().Folders;
    ResetOldRefpropState();
    ActiveRun().OutsideErrorsSilent = false;
  }
  // Order matters: the records hold entry addresses inside the shared object and do not own its
  // handle, so they go before dlclose. The alert host is detached because alerts is a member of
  // this fixture and dies with it.
  void TearDown() override {
    ClearOutsideRoutines();
    InstallAlertHost(nullptr);
    Preferences().Folders = savedFolders;
    ActiveRun().OutsideErrorsSilent = false;
    ErrorState = 0;
    if (handle) dlclose(handle);
  }
  // Sets just the entry pointer of the chosen scheme; the other stays null. The record's number is
  // its position in a list that also holds built-ins, so tests use r.Number and not a fixed value.
  // The reference stays valid until the routines are cleared, since the list holds records by
  // pointer.
  OutsideRoutineRec& AddRoutine(const char* name, bool array, const std::string& folder = "") {
    auto r = std::make_unique<OutsideRoutineRec>();
    r->Name = name;
    r->ArrayStyle = array;
    r->LibraryFolder = folder;
    void* entry = dlsym(handle, name);
    if (array) r->ArrayEntry = reinterpret_cast<OutsideArrayEntry>(entry);
    else r->ListEntry = reinterpret_cast<OutsideListEntry>(entry);
    return RegisterOutsideRoutine(std::move(r));
  }
  // Runs the outside-procedure token on [s, inputs..., n + 1, m, number, k]
  // through the evaluator's hooks; answers the value left in the slot.
  double Call(int number, const std::string& text, std::vector<double> in, int m, int k,
              HookResult* result = nullptr) {
    // Slot 0 is unused because sp is raised before each store. With three inputs the operands end
    // at sp = 9: one below the call, the string, three inputs, then n + 1 = 4, m, number and k.
    // The size n + 8 = 11 leaves one spare slot.
    std::vector<double> st(in.size() + 8, 0.0);
    int sp = 0;
    st[++sp] = 0;  // an operand below the call
    st[++sp] = text.empty() ? 0 : InternString(text);
    for (double v : in) st[++sp] = v;
    st[++sp] = static_cast<double>(in.size() + 1);
    st[++sp] = m;
    st[++sp] = number;
    st[++sp] = k;
    EquationRec eqn;
    HookResult r = RunTokenHooks(eqn, tok::OutsideProcedure, st.data(), sp, 0);
    if (result) *result = r;
    // A successful call must consume all its operands and leave sp on the string's slot, 2, with
    // the answer in it. After a failure sp is not checked, yet slot 2 is still returned, so a test
    // can look at what a failed call left there.
    if (r == HookResult::Ok) {
      EXPECT_EQ(sp, 2);
    }
    return st[2];
  }
  void* handle = nullptr;
  int (*calls)() = nullptr;
  int (*lastCount)() = nullptr;
  double (*lastInput)(int) = nullptr;
  const char* (*fakeCwd)() = nullptr;
  HeadlessAlertHost alerts;
  std::vector<std::string> savedFolders;
};

TEST_F(OutsideCalls, ArraySchemeReusesTheLastCallForEachOutput) {
  OutsideRoutineRec& r = AddRoutine("ADD3", true);
  // The counter lives in the library and SetUp does not reset it, so tests compare differences and
  // not totals.
  const int before = calls();
  // The expected values agree with sum, product and number of inputs: 1, 2, 3 gives 6, 6, 3. Since
  // sum and product coincide here, the later inputs 1, 2, 4 tell the outputs apart with 7 and 8.
  EXPECT_DOUBLE_EQ(Call(r.Number, "", {1, 2, 3}, 3, 1), 6);
  EXPECT_DOUBLE_EQ(Call(r.Number, "", {1, 2, 3}, 3, 2), 6);
  EXPECT_DOUBLE_EQ(Call(r.Number, "", {1, 2, 3}, 3, 3), 3);
  EXPECT_EQ(calls() - before, 1);
  // Only the last input differs: the routine runs again.
  EXPECT_DOUBLE_EQ(Call(r.Number, "", {1, 2, 4}, 3, 2), 8);
  EXPECT_EQ(calls() - before, 2);
  // Another string argument runs it again too.
  EXPECT_DOUBLE_EQ(Call(r.Number, "other", {1, 2, 4}, 3, 1), 7);
  EXPECT_EQ(calls() - before, 3);
  EXPECT_EQ(ErrorState, 0);
}

TEST_F(OutsideCalls, ArraySchemeInputsSentinelsAndManyValues) {
  OutsideRoutineRec& r = AddRoutine("ADD3", true);
  // The probe counts inputs from 0, so index 0 is the plain 2 and the three sentinels are at 1 to
  // 3. Unset and open-upper values both arrive as 1E99; the sign survives for the open-lower one.
  Call(r.Number, "", {2, kNotSet, kOpenUpper, kOpenLower}, 1, 1);
  EXPECT_EQ(lastInput(1), 1E99);
  EXPECT_EQ(lastInput(2), 1E99);
  EXPECT_EQ(lastInput(3), -1E99);
  // The same record has just served four inputs, so its kept arrays must follow a longer call. The
  // remembered inputs must number exactly 25, not merely have room for them.
  std::vector<double> many(25, 1.0);
  EXPECT_DOUBLE_EQ(Call(r.Number, "", many, 3, 3), 25);
  EXPECT_EQ(lastCount(), 25);
  EXPECT_EQ(r.LastInputs.size(), 25u);
}

TEST_F(OutsideCalls, ArraySchemeFailuresAreErrorsOfTheRoutine) {
  OutsideRoutineRec& r = AddRoutine("ADD3", true);
  HookResult hr;
  // The first input picks the fake routine's way of failing: 13 sets error code 7 without a text,
  // 14 writes a message back, 15 throws. A returned message is shown as it is; a bare code gets
  // the general text with the routine's name.
  Call(r.Number, "", {13, 1}, 1, 1, &hr);
  EXPECT_EQ(hr, HookResult::Failed);
  EXPECT_EQ(ErrorState, kMsgRoutineError);
  EXPECT_EQ(LoadMessage(kMsgRoutineError), "Error 7 in external routine ADD3.");

  ErrorState = 0;
  const int before = calls();
  Call(r.Number, "", {14, 1}, 1, 1, &hr);
  EXPECT_EQ(ErrorState, kMsgStoredText);
  EXPECT_EQ(StoredMessageText, "Fourteen is not allowed");
  // The failure is not remembered: the same call runs the routine again.
  ErrorState = 0;
  Call(r.Number, "", {14, 1}, 1, 1);
  EXPECT_EQ(calls() - before, 2);

  // An exception inside the routine: an error naming it, not a cancel.
  ErrorState = 0;
  Call(r.Number, "", {15, 1}, 1, 1, &hr);
  EXPECT_EQ(hr, HookResult::Failed);
  EXPECT_EQ(ErrorState, kMsgStoredText);
  EXPECT_NE(StoredMessageText.find("trying to access ADD3"), std::string::npos);
  EXPECT_NE(StoredMessageText.find("Check to ensure"), std::string::npos);
  // ... silent during a run whose "Stop if error occurs" is off.
  ErrorState = 0;
  ActiveRun().OutsideErrorsSilent = true;
  EXPECT_DOUBLE_EQ(Call(r.Number, "", {15, 2}, 1, 1, &hr), kPropertyFailed);
  EXPECT_EQ(ErrorState, 0);
  // A routine number that is not loaded.
  Call(9999, "", {1}, 1, 1, &hr);
  // Silent mode is still on from the step above, so this also shows that it covers exceptions
  // inside a routine and not a failed lookup.
  EXPECT_EQ(ErrorState, kMsgRoutineNotFound);
}

TEST_F(OutsideCalls, ListSchemeRunsInItsFolderAndRestoresTheCurrentOne) {
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  OutsideRoutineRec& r = AddRoutine("LSUM", false, kFakeDir);
  const int before = calls();
  EXPECT_DOUBLE_EQ(Call(r.Number, "", {1, 2, 3}, 2, 1), 6);
  EXPECT_DOUBLE_EQ(Call(r.Number, "", {1, 2, 3}, 2, 2), 3);
  EXPECT_EQ(calls() - before, 1);
  // Both paths are made canonical because the current folder is reported with links resolved,
  // while the configured path may contain some.
  EXPECT_EQ(std::filesystem::canonical(fakeCwd()), std::filesystem::canonical(kFakeDir));
  char now[4096];
  ASSERT_NE(getcwd(now, sizeof now), nullptr);
  EXPECT_STREQ(now, here);

  HookResult hr;
  Call(r.Number, "", {-1, -2}, 2, 1, &hr);
  EXPECT_EQ(hr, HookResult::Failed);
  EXPECT_EQ(ErrorState, kMsgStoredText);
  EXPECT_EQ(LoadMessage(kMsgStoredText), "LSUM needs a positive sum");

  ErrorState = 0;
  // With silent mode off, the exception both sets an error and leaves the failure value in the
  // slot. The folder check that follows proves the switch is undone when the routine throws, not
  // just on a normal return.
  EXPECT_DOUBLE_EQ(Call(r.Number, "", {10, 5}, 2, 1, &hr), kPropertyFailed);
  EXPECT_EQ(ErrorState, kMsgStoredText);
  EXPECT_NE(StoredMessageText.find("trying to access LSUM"), std::string::npos);
  ASSERT_NE(getcwd(now, sizeof now), nullptr);
  EXPECT_STREQ(now, here);
}

// ---- The older outside fluid-property interface ----

struct RefpCall {
  char S[kOutsideTextSize] = {};
  int32_t Clen = 0, Mode = 0, NIn = 0, NOut = 0;
  double In[40] = {};
  double Out[40] = {};
  RefpCall(const std::string& fluid, std::vector<double> in, int nOut) {
    std::snprintf(S, sizeof S, "%s", fluid.c_str());
    Clen = static_cast<int32_t>(fluid.size());
    NIn = static_cast<int32_t>(in.size());
    // The input list may hold at most 40 values, the size of the array; the longest one used here
    // has 8.
    for (size_t i = 0; i < in.size(); ++i) In[i] = in[i];
    NOut = nOut;
    for (double& o : Out) o = -999;  // as the procedure caller hands them over
  }
  // Mode and S go both ways. Mode enters as 0 for a calculation or -1 for the usage text and comes
  // back as the error code. S enters as the fluid and may return a message, so Text() means
  // different things before and after this call.
  void Run() { OldRefpropCall(S, &Clen, &Mode, &NIn, In, &NOut, Out); }
  std::string Text() const { return S; }
};

TEST_F(OutsideCalls, OldInterfaceUsageAndNotInstalled) {
  RefpCall u("R32", {12, 300, 100}, 3);
  u.Mode = -1;
  u.Run();
  EXPECT_EQ(u.Text().rfind("Call ZORREFP6('fluid1+fluid2+...'", 0), 0u);

  SetOutsidePropertyLibraryFolder("");
  RefpCall c("R32", {12, 300, 100}, 3);
  c.Run();
  EXPECT_EQ(c.Mode, 99);
  EXPECT_NE(c.Text().find("not installed"), std::string::npos);
  // A folder in front of the fluid selects fluid files only: a library that
  // lies there is not loaded.
  RefpCall p(kFakeDir + "/R32", {12, 300, 100}, 3);
  p.Run();
  EXPECT_EQ(p.Mode, 99);
  EXPECT_NE(p.Text().find("not installed"), std::string::npos);
  EXPECT_EQ(alerts.count, 0);
}

TEST_F(OutsideCalls, OldInterfaceStateCallsAndMixtures) {
  SetOutsidePropertyLibraryFolder(kFakeDir);
  RefpCall a(kFluids + "R32", {12, 300, 100}, 11);
  a.Run();
  ASSERT_EQ(a.Mode, 0) << a.Text();
  EXPECT_DOUBLE_EQ(a.Out[0], 300);   // T = y[0]
  EXPECT_DOUBLE_EQ(a.Out[1], 100);   // P = y[1]
  EXPECT_DOUBLE_EQ(a.Out[4], 1005);  // h = y[5]
  EXPECT_DOUBLE_EQ(a.Out[6], -998);  // Q = y[10]
  EXPECT_DOUBLE_EQ(a.Out[10], -998);
  EXPECT_DOUBLE_EQ(lastInput(0), 1.01);
  EXPECT_EQ(lastCount(), 4);  // code, T, P and the fraction 1
  // Code, T and P take indexes 0 to 2 of the library's inputs, so fractions start at 3. The caller
  // gave none for this pure fluid; the interface supplied the 1.
  EXPECT_DOUBLE_EQ(lastInput(3), 1.0);
  EXPECT_EQ(alerts.count, 1);  // the notice, once per run

  // Code 21 with (P, T) is code 12 with (T, P).
  RefpCall b(kFluids + "R32", {21, 100, 300}, 2);
  b.Run();
  ASSERT_EQ(b.Mode, 0) << b.Text();
  // Only the inputs are exchanged: the outputs keep T before P whichever order the code asks for.
  EXPECT_DOUBLE_EQ(b.Out[0], 300);
  EXPECT_DOUBLE_EQ(b.Out[1], 100);
  EXPECT_EQ(alerts.count, 1);

  // A mixture with one fraction given; the same mixture from a .MIX file.
  RefpCall c(kFluids + "R32+R125", {12, 300, 100, 0.7}, 2);
  c.Run();
  ASSERT_EQ(c.Mode, 0) << c.Text();
  EXPECT_EQ(lastCount(), 5);
  // The last fraction is left out by the caller and derived as 1 - 0.7, which is not exactly 0.3
  // in doubles, so the comparison needs a tolerance.
  EXPECT_NEAR(lastInput(4), 0.3, 1e-12);
  RefpCall d(kFluids + "r410a", {12, 300, 100}, 2);
  d.Run();
  ASSERT_EQ(d.Mode, 0) << d.Text();
  EXPECT_EQ(lastCount(), 5);
  EXPECT_NEAR(lastInput(3), 0.697614, 1e-12);
  EXPECT_NEAR(lastInput(4), 0.302386, 1e-12);

  // Two-phase (T, Q): the quality on a mass basis from both phases' molar
  // masses (liquid 20, vapour 30 in the stand-in library).
  RefpCall q(kFluids + "R32+R125", {17, 300, 0.5, 0.5}, 11);
  q.Run();
  ASSERT_EQ(q.Mode, 0) << q.Text();
  EXPECT_DOUBLE_EQ(q.Out[6], 0.5);
  // Weighting each phase by its molar mass gives 15 / (15 + 10) = 0.6, while output 7 keeps the
  // molar quality of 0.5 that was passed in.
  EXPECT_NEAR(q.Out[10], 0.5 * 30 / (0.5 * 30 + 0.5 * 20), 1e-12);
}

// A mixture file in its binary form (581-byte record, then 32-byte component
// names); truncated and foreign files in the same folder are skipped.
TEST_F(OutsideCalls, OldInterfaceReadsBinaryMixtureFiles) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("zor_mix_" + std::to_string(getpid()));
  fs::create_directories(dir / "FLUIDS");
  fs::create_directories(dir / "MIXTURES");
  for (const char* f : {"R32.FLD", "R125.FLD", "HMX.BNC"})
    fs::copy_file(fs::path(kFluids) / "FLUIDS" / f, dir / "FLUIDS" / f,
                  fs::copy_options::overwrite_existing);
  // Names are stored as a length byte followed by the characters: the mixture's at offset 1, each
  // component's at the start of its 32 bytes. Offset 257 holds the component count, and the
  // fractions are 10-byte extended values at 309 and 319. With two components the whole file is
  // 581 + 64 = 645 bytes.
  std::string rec(581, '\0');
  const std::string name = "MYBLEND";
  rec[1] = static_cast<char>(name.size());
  rec.replace(2, name.size(), name);
  rec[257] = 2;
  const auto f1 = DoubleToExtended(0.25), f2 = DoubleToExtended(0.75);
  std::memcpy(&rec[309], f1.data(), 10);
  std::memcpy(&rec[319], f2.data(), 10);
  for (const std::string c : {"R125", "R32"}) {
    std::string n(32, '\0');
    n[0] = static_cast<char>(c.size());
    n.replace(1, c.size(), c);
    rec += n;
  }
  auto write = [&](const char* file, const std::string& bytes) {
    FILE* fp = std::fopen((dir / "MIXTURES" / file).c_str(), "wb");
    // A fatal assertion needs a function returning void, which this lambda is. It leaves only the
    // lambda, so the test itself goes on.
    ASSERT_NE(fp, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), fp);
    std::fclose(fp);
  };
  // 300 bytes end before the first fraction at 309. The next file's 590 bytes hold the full record
  // but only 9 bytes of the first component name.
  write("A_TRUNCATED.MIX", rec.substr(0, 300));
  write("B_SHORT_NAMES.MIX", rec.substr(0, 590));
  write("MYBLEND.mix", rec);

  SetOutsidePropertyLibraryFolder(kFakeDir);
  RefpCall c(dir.string() + "/myblend", {12, 300, 100}, 2);
  c.Run();
  EXPECT_EQ(c.Mode, 0) << c.Text();
  EXPECT_EQ(lastCount(), 5);
  // Fractions keep the file's component order, so 0.25 belongs to R125 and 0.75 to R32. The
  // request was in lower case, so the name matches in any case.
  EXPECT_DOUBLE_EQ(lastInput(3), 0.25);
  EXPECT_DOUBLE_EQ(lastInput(4), 0.75);
  const char* (*files)() = reinterpret_cast<const char* (*)()>(dlsym(handle, "FakeFiles"));
  EXPECT_NE(std::string(files()).find("HMX.BNC|R125.FLD|R32.FLD|"), std::string::npos)
      << files();
  RefpCall d(dir.string() + "/OTHERBLEND", {12, 300, 100}, 2);
  d.Run();
  EXPECT_EQ(d.Mode, 5);
  EXPECT_EQ(d.Text(), "OTHERBLEND is not a recognized fluid name.");
  fs::remove_all(dir);
}

TEST_F(OutsideCalls, OldInterfaceErrors) {
  SetOutsidePropertyLibraryFolder(kFakeDir);
  struct Case {
    std::string fluid;
    std::vector<double> in;
    int nOut;
    int mode;
    const char* text;
  };
  // Most rows break one rule of the interface itself; the last two carry an error from the
  // library, whose number becomes the mode. In the fraction row, 1.5 for the first component would
  // leave 1 - 1.5 = -0.5 for the second.
  const Case cases[] = {
      {kFluids + "R32+R125+R134A+R32+R125+R134A", {12, 300, 100, .1, .1, .1, .1, .1}, 2, 3,
       "ZORREFP6 expects 1 to 5 components to be specified in the first calling parameter."},
      {kFluids + "NOSUCH", {12, 300, 100}, 2, 5, "NOSUCH is not a recognized fluid name."},
      {kFluids + "R32", {12, 300}, 2, 1, "ZORREFP6 expects 3 inputs."},
      {kFluids + "R32", {55, 300, 100}, 2, 99,
       "ZORREFP6 does not recognize a calculation code of 55."},
      {kFluids + "R32+R125", {12, 300, 100, 1.5}, 2, 2,
       "Mole fractions must be greater than 0 and sum to unity."},
      {kFluids + "R32", {12, 300, 100}, 14, 4, "ZORREFP6 expects to return13 (or fewer) outputs."},
      {kFluids + "R32", {12, -5, 100}, 2, 12, "[TPFLSH error 12] temperature is negative"},
      {kFluids + "BROKEN", {12, 300, 100}, 2, 101, "[SETUP error 101] BROKEN is not a valid fluid"},
  };
  for (const Case& c : cases) {
    RefpCall r(c.fluid, c.in, c.nOut);
    r.Run();
    EXPECT_EQ(r.Mode, c.mode) << c.text;
    EXPECT_EQ(r.Text(), c.text);
    // A failed call must leave the outputs as they were handed over, so the fill value -999 has to
    // survive.
    for (int i = 0; i < c.nOut; ++i) EXPECT_EQ(r.Out[i], -999) << c.text;
  }
}

TEST_F(OutsideCalls, OldInterfaceThroughTheArrayScheme) {
  SetOutsidePropertyLibraryFolder(kFakeDir);
  OutsideRoutineRec* r = FindOutsideRoutineByName("ZORREFP6");
  ASSERT_NE(r, nullptr);
  // Output 2 is the pressure, so the third input, 150, comes back.
  EXPECT_DOUBLE_EQ(Call(r->Number, kFluids + "R32", {12, 310, 150}, 3, 2), 150);
  EXPECT_EQ(ErrorState, 0) << LoadMessage(ErrorState);
  HookResult hr;
  Call(r->Number, kFluids + "NOSUCH", {12, 310, 150}, 3, 1, &hr);
  EXPECT_EQ(hr, HookResult::Failed);
  // The direct call reports this fluid with mode 5 and a text. Through the array scheme the text
  // wins over the code, so the user sees the message and not a numbered routine error.
  EXPECT_EQ(ErrorState, kMsgStoredText);
  EXPECT_EQ(StoredMessageText, "NOSUCH is not a recognized fluid name.");
}

}  // namespace
}  // namespace zor
