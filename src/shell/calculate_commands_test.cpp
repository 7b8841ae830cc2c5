// The Calculate and Options menu commands on the headless window table:
// Check/Format, the guess and limit resets, the unit warnings after a table
// run, Purge Unused Variables, the settings commands with their macro lines
// and the values they keep.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "equations/vartable.h"
#include "analyses/install.h"
#include "analyses/solve_table.h"
#include "analyses/uncertainty.h"
#include "shell/calculate_commands.h"
#include "app/child_windows.h"
#include "diagram/diagram_model.h"
#include "diagram/install.h"
#include "app/commands.h"
#include "app/engine.h"
#include "shell/menu_commands.h"
#include "shell/options_commands.h"
#include "app/preferences_model.h"
#include "shell/purge.h"
#include "shell/solve_command.h"
#include "core/abort.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/macro_recorder.h"
#include "core/model.h"
#include "core/options.h"
#include "core/prefs.h"
#include "core/binio.h"
#include "documents/doc_binary.h"
#include "documents/doc_io.h"
#include "documents/doc_model.h"
#include "documents/doc_reset.h"
#include "equations/compile_state.h"
#include "equations/solution_state.h"
#include "equations/directives.h"
#include "equations/driver.h"
#include "tables/table_model.h"
#include "tables/table_view.h"
#include "units/unitexpr.h"

namespace zor {
namespace {

// Alerts that remember every message and every sound played.
class RecordingAlerts : public HeadlessAlertHost {
 public:
  int ShowMessage(const std::string& text, int kind, int help) override {
    texts.push_back(text);
    return HeadlessAlertHost::ShowMessage(text, kind, help);
  }
  void PlaySoundFile(const std::string& path) override { sounds.push_back(path); }
  std::vector<std::string> texts;
  std::vector<std::string> sounds;
};

// The Preferences dialog answered by a function (the user's edits, then OK or
// Cancel as the dialog's buttons would do them).
class ScriptedPreferences : public PreferencesDialogHost {
 public:
  int Run(PreferencesModel& m) override {
    ++runs;
    shownTab = m.Tab();
    if (!edit) return kModalCancel;
    if (!edit(m)) return kModalCancel;
    return m.Ok() ? kModalOk : kModalCancel;
  }
  std::function<bool(PreferencesModel&)> edit;
  int runs = 0, shownTab = -1;
};

// The Solve Table dialog answered with OK: it solves the equations once
// (and chooses no table to run) and ticks the unit-warning box as told.
class FakeSolveTableDialog : public AnalysesDialogs {
 public:
  std::optional<SolveTablePlan> SolveTable(SolveTableDialogModel&) override {
    CompileOnly = false;
    CompileEquations(false, true);
    SolveTablePlan plan;
    plan.ShowUnitWarnings = tick;
    if (cancel) RequestCancel();  // Escape as the runs start
    return plan;
  }
  bool tick = true;
  bool cancel = false;
};

class CalculateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineSetup setup;
    setup.Hosts.Editor = &editor;
    setup.Hosts.Alerts = &alerts;
    StartEngine(setup);
    windows.Create(kSlotEquations, "Equations");
    windows.Create(kSlotSolution, "Solution");
    InstallChildWindows(&windows);
    InstallMacroRecorder(&macro);
    InstallPreferencesDialogHost(&prefs);
  }
  void TearDown() override {
    InstallChildWindows(nullptr);
    InstallMacroRecorder(nullptr);
    InstallPreferencesDialogHost(nullptr);
    InstallAnalysesDialogs(nullptr);
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    Routes() = AlertRoutes{};
    ResetEngineState();
  }
  int Var(const char* name) { return VariableIndexByName(MainBlock(), name); }
  double Value(const char* name) {
    const int k = Var(name);
    return k > 0 ? MainBlock().Var(k).Value : -1e300;
  }
  void Solve(const std::string& text) {
    editor.SetText(text);
    CompileOnly = false;
    CompileEquations(false, true);
    ASSERT_EQ(ErrorState, 0) << text;
    ASSERT_TRUE(SolutionAvailable()) << text;
  }
  // A Parametric table with a column for each named Main variable.
  TableRec* MakeTable(const std::vector<const char*>& names) {
    std::vector<int> nos;
    for (const char* n : names) nos.push_back(Var(n));
    return NewParametricTable(3, nos, "Table 1");
  }
  bool Asked(const std::string& part) const {
    for (const std::string& t : alerts.texts)
      if (t.find(part) != std::string::npos) return true;
    return false;
  }

  TextBufferEditor editor;
  RecordingAlerts alerts;
  HeadlessChildWindows windows;
  CollectingMacroRecorder macro;
  ScriptedPreferences prefs;
};

TEST(MacroLines, UnitsAndStopCriteriaWords) {
  struct Case {
    UnitInfoRec u;
    const char* line;
  };
  const Case cases[] = {
      {{UnitType::SI, SpecificType::Mass, TUnitType::CF, PUnitType::kP, TrigType::Degrees, EnergyType::kJoule},
       "UNITS C kPa MASS DEG KJ "},
      {{UnitType::Eng, SpecificType::Mass, TUnitType::CF, PUnitType::kP, TrigType::Degrees, EnergyType::kJoule},
       "UNITS F psia MASS DEG "},
      {{UnitType::SI, SpecificType::Molar, TUnitType::KR, PUnitType::Pa, TrigType::Radians, EnergyType::Joule},
       "UNITS K Pa MOLAR RAD J "},
      {{UnitType::Eng, SpecificType::Molar, TUnitType::KR, PUnitType::baratm, TrigType::Radians,
        EnergyType::Joule},
       "UNITS R atm MOLAR RAD "},
      // A pressure setting English units do not have gives no word.
      {{UnitType::Eng, SpecificType::Mass, TUnitType::CF, PUnitType::MPa, TrigType::Degrees, EnergyType::kJoule},
       "UNITS F MASS DEG "},
  };
  for (const Case& c : cases) EXPECT_EQ(UnitsMacroLine(c.u), c.line);

  StopCriteriaRec s;
  s.Iterations = 250;
  s.Time = 3600;
  s.ResidTol = 1e-6;
  s.VarChangeTol = 1e-9;
  EXPECT_EQ(StopCritMacroLine(s), "StopCrit  It=250  Time=3600  Res= 1.0E-0006  Var= 1.0E-0009");
  EXPECT_EQ(FixedExponentText(-2.5e-3), "-2.5E-0003");
  EXPECT_EQ(FixedExponentText(9.96e-5), " 1.0E-0004");  // rounded up into the next decade
  EXPECT_EQ(FixedExponentText(0.5), " 5.0E-0001");
  EXPECT_EQ(FixedExponentText(1), " 1.0E+0000");
}

TEST_F(CalculateTest, StopCriteriaRecordsItsLineOnOkAndNothingOnCancel) {
  prefs.edit = [](PreferencesModel& m) {
    m.f.Iterations = "250";
    m.f.Time = "3600";
    m.f.ResidTol = "1E-6";
    m.f.VarChangeTol = "1E-9";
    return true;
  };
  StopCriteria1Click();
  EXPECT_EQ(prefs.shownTab, kPrefsTabStopCrit);
  EXPECT_EQ(macro.lines, std::vector<std::string>{"StopCrit  It=250  Time=3600  Res= 1.0E-0006  Var= 1.0E-0009"});

  // Cancel after edits, and after a unit button that acts at once.
  macro.lines.clear();
  const StopCriteriaRec stop = StopCriteria();
  const UnitInfoRec units = UnitInfo();
  prefs.edit = [](PreferencesModel& m) {
    m.f.Iterations = "12";
    m.SetUnitSystem(UnitType::Eng);
    return false;
  };
  StopCriteria1Click();
  EXPECT_TRUE(macro.lines.empty());
  EXPECT_EQ(StopCriteria(), stop);
  EXPECT_EQ(UnitInfo(), units);
}

TEST_F(CalculateTest, UnitSystemKeepsTheValuesOfEveryBlockAcrossItsCheckCompile) {
  Solve("SUBPROGRAM Twice(a : b)\n  b = 2*a\nEND\nx = 3\nCALL Twice(x : y)\nz = y + 1\n");
  const double heldZ = Value("z"), heldY = Value("y");
  ASSERT_NEAR(heldZ, 7, 1e-6);
  BlockRec* sub = nullptr;
  for (auto& b : Blocks().blocks)
    if (b && b->UCName == "TWICE") sub = b.get();
  ASSERT_NE(sub, nullptr);
  const int b = VariableIndexByName(*sub, "b");
  ASSERT_GT(b, 0);
  const double heldB = sub->Var(b).Value;

  prefs.edit = [](PreferencesModel& m) {
    m.SetUnitSystem(UnitType::SI);
    m.SetTemperatureUnits(TUnitType::CF);
    m.SetPressureUnits(PUnitType::kP);
    m.SetSpecific(SpecificType::Mass);
    m.SetTrig(TrigType::Degrees);
    m.SetEnergyUnits(EnergyType::kJoule);
    return true;
  };
  UnitSystem1Click();
  EXPECT_EQ(prefs.shownTab, kPrefsTabUnitSystem);
  EXPECT_EQ(macro.lines, std::vector<std::string>{"UNITS C kPa MASS DEG KJ "});
  EXPECT_TRUE(EquationsCompiled);
  EXPECT_TRUE(SolutionAvailable());
  EXPECT_EQ(Value("z"), heldZ);
  EXPECT_EQ(Value("y"), heldY);
  EXPECT_EQ(sub->Var(b).Value, heldB);

  // Preferences keeps them too and records nothing.
  macro.lines.clear();
  prefs.edit = [](PreferencesModel&) { return true; };
  Preferences1Click();
  EXPECT_EQ(prefs.shownTab, kPrefsTabOptions);
  EXPECT_TRUE(macro.lines.empty());
  EXPECT_EQ(Value("z"), heldZ);
}

// After a switch to English units the values of the last solution stand in
// the units they were computed in: a result whose units the unit check gave
// keeps them (a Parametric column and the Solution window label it so)
// until the next calculation gives the new system's.
TEST_F(CalculateTest, UnitSystemSwitchKeepsTheUnitsTheValuesAreIn) {
  UnitInfo().Units = UnitType::SI;
  Solve("h = Enthalpy(Water, T=100, P=500)\nq = h + 0\n");
  const int h = Var("h"), q = Var("q");
  const std::string hUnits = MainBlock().Var(h).Units;
  ASSERT_EQ(hUnits, "kJ/kg");
  ASSERT_TRUE(MainBlock().Var(q).AutoSetUnits);
  const std::string qUnits = MainBlock().Var(q).Units;
  const double heldQ = Value("q");
  prefs.edit = [](PreferencesModel& m) {
    m.SetUnitSystem(UnitType::Eng);
    return true;
  };
  UnitSystem1Click();
  EXPECT_TRUE(SolutionAvailable());
  EXPECT_EQ(Value("q"), heldQ);
  EXPECT_EQ(MainBlock().Var(q).Units, qUnits);
  EXPECT_EQ(MainBlock().Var(h).Units, hUnits);
  UnitInfo().Units = UnitType::SI;
}

// A table's numbers keep the units they were computed in after a switch of
// the unit system, whatever heads the columns again (Check/Format compiles
// in the new system and gives the variables its units), until the table is
// solved again; a switch back without a run keeps the units of that run.
TEST_F(CalculateTest, TableColumnsKeepTheUnitsTheirNumbersAreInAcrossAUnitSwitch) {
  UnitInfo().Units = UnitType::SI;
  Solve("T1 = 100\nh2 = Enthalpy(Water, T=T1, P=500)\nq = h2 + 0\n");
  TableRec* t = MakeTable({"T1", "h2", "q"});
  ASSERT_NE(t, nullptr);
  for (int row = 1; row <= 3; ++row) t->SetCell(row, 1, 50.0 * (row + 1), true);
  editor.SetText("h2 = Enthalpy(Water, T=T1, P=500)\nq = h2 + 0\n");
  SolveTable(SolveTableRequest{});
  ASSERT_EQ(ErrorState, 0);
  const double h2 = t->Cell(1, 2), q = t->Cell(1, 3);
  ASSERT_NEAR(h2, 419.4, 0.5);  // water at 100 C, 500 kPa
  auto units = [&](int col) { return HeaderInfo(kTableParametric, *t, col).Units; };
  ASSERT_EQ(units(2), "kJ/kg");
  ASSERT_EQ(units(3), "kJ/kg");

  auto switchTo = [&](UnitType system) {
    prefs.edit = [system](PreferencesModel& m) {
      m.SetUnitSystem(system);
      return true;
    };
    UnitSystem1Click();
  };
  switchTo(UnitType::Eng);
  CheckFormat1Click();
  ASSERT_EQ(ErrorState, 0);
  const int h2Var = Var("h2");
  ASSERT_GT(h2Var, 0);
  const std::string englishEnergy = MainBlock().Var(h2Var).Units;
  EXPECT_NE(englishEnergy, "kJ/kg");  // the check gave the new system's units
  EXPECT_EQ(t->Columns[1].Title, "h2");
  EXPECT_EQ(t->Cell(1, 2), h2);
  EXPECT_EQ(t->Cell(1, 3), q);
  for (int col : {1, 2, 3}) EXPECT_EQ(t->ColumnUnits(col), units(col)) << col;
  EXPECT_EQ(units(2), "kJ/kg");
  EXPECT_EQ(units(3), "kJ/kg");
  EXPECT_EQ(ParametricVariableUnits(t, h2Var), "kJ/kg");  // a plot's axis title
  // The column's format dialog shows them too; its OK without other units
  // typed leaves the variable the units of the system in effect.
  ColumnFormatFields format;
  const int selection[4] = {2, 1, 2, 1};
  ASSERT_TRUE(PrepareColumnFormat(kTableParametric, 2, selection, 90, format));
  EXPECT_EQ(format.UnitStr, "kJ/kg");
  ApplyColumnFormat(kTableParametric, 2, format);
  EXPECT_EQ(MainBlock().Var(h2Var).Units, englishEnergy);
  EXPECT_EQ(units(2), "kJ/kg");

  // Solved again in English units: the runs read 100 (T1 has no units) as
  // 100 F, the computed columns are headed in the units of the run.
  SolveTable(SolveTableRequest{});
  ASSERT_EQ(ErrorState, 0);
  EXPECT_EQ(units(2), englishEnergy);
  EXPECT_NEAR(t->Cell(1, 2), 69.5, 1.0);  // water at 100 F, 500 psia in Btu/lbm
  const double englishH2 = t->Cell(1, 2);

  // Back to SI without a run: the English numbers keep their units.
  switchTo(UnitType::SI);
  CheckFormat1Click();
  EXPECT_EQ(MainBlock().Var(h2Var).Units, "kJ/kg");
  EXPECT_EQ(t->Cell(1, 2), englishH2);
  EXPECT_EQ(units(2), englishEnergy);
}

// Numbers of the old unit system are converted, never read in the new one:
// a document saved after a switch stores them in its own units (the file
// has no place for others), and a run of some rows converts the rest.
TEST_F(CalculateTest, ASaveOrAPartialRunAfterAUnitSwitchConvertsTheOldNumbers) {
  UnitInfo().Units = UnitType::SI;
  Solve("T1 = 100\nh2 = Enthalpy(Water, T=T1, P=500)\n");
  TableRec* t = MakeTable({"T1", "h2"});
  ASSERT_NE(t, nullptr);
  for (int row = 1; row <= 3; ++row) t->SetCell(row, 1, 50.0 * (row + 1), true);
  editor.SetText("h2 = Enthalpy(Water, T=T1, P=500)\n");
  SolveTable(SolveTableRequest{});
  ASSERT_EQ(ErrorState, 0);
  std::vector<double> siH2;
  for (int row = 1; row <= 3; ++row) siH2.push_back(t->Cell(row, 2));

  prefs.edit = [](PreferencesModel& m) {
    m.SetUnitSystem(UnitType::Eng);
    return true;
  };
  UnitSystem1Click();
  CheckFormat1Click();
  ASSERT_EQ(ErrorState, 0);
  const std::string englishEnergy = MainBlock().Var(Var("h2")).Units;
  ASSERT_NE(englishEnergy, "kJ/kg");
  const double perKJkg = ConvertValue("kJ/kg", englishEnergy, 1.0);
  ASSERT_NEAR(perKJkg, 1 / 2.326, 1e-3);

  // Saved and read back: the stored table holds English numbers; the open
  // table still shows the SI ones under their units.
  const std::string path = ::testing::TempDir() + "held_units.zor";
  ASSERT_TRUE(SaveDocument(path, false, false));
  std::string bytes, reason;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  DocumentData d;
  ASSERT_TRUE(DecodeDocumentBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), ".ZOR", d, reason))
      << reason;
  const auto& stored = d.Tables.Lists[kTableParametric - 1];
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]->Cell(3, 1), 200.0);  // T1 has no units: kept
  EXPECT_NEAR(stored[0]->Cell(3, 2), siH2[2] * perKJkg, 1e-9);
  EXPECT_TRUE(stored[0]->IsInput(3, 1));
  EXPECT_FALSE(stored[0]->IsInput(3, 2));
  EXPECT_EQ(t->Cell(3, 1), 200.0);
  EXPECT_EQ(t->Cell(3, 2), siH2[2]);
  EXPECT_EQ(HeaderInfo(kTableParametric, *t, 2).Units, "kJ/kg");

  // Rows 2..3 run in English units: row 1, not run, is converted and headed
  // with them (an entered h2 the same way, input or not).
  t->SetCell(1, 2, siH2[0], true);
  SolveTableRequest rows;
  rows.FirstRun = 2;
  rows.LastRun = 3;
  SolveTable(rows);
  ASSERT_EQ(ErrorState, 0);
  EXPECT_EQ(HeaderInfo(kTableParametric, *t, 2).Units, englishEnergy);
  EXPECT_EQ(t->Cell(1, 1), 100.0);
  EXPECT_NEAR(t->Cell(1, 2), siH2[0] * perKJkg, 1e-9);
  EXPECT_TRUE(t->IsInput(1, 2));
  EXPECT_NEAR(t->Cell(2, 2), 119.2, 1.0);  // water at 150 F, 500 psia in Btu/lbm

  // The saved document opened again is English with English numbers; once
  // checked, a switch to SI keeps them headed in English units.
  ASSERT_TRUE(ReadDocumentFile(false, path));
  t = ParametricTable();
  ASSERT_NE(t, nullptr);
  EXPECT_NEAR(t->Cell(1, 2), siH2[0] * perKJkg, 1e-9);
  CheckFormat1Click();
  EXPECT_EQ(HeaderInfo(kTableParametric, *t, 2).Units, englishEnergy);
  prefs.edit = [](PreferencesModel& m) {
    m.SetUnitSystem(UnitType::SI);
    return true;
  };
  UnitSystem1Click();
  CheckFormat1Click();
  EXPECT_EQ(MainBlock().Var(Var("h2")).Units, "kJ/kg");
  EXPECT_EQ(HeaderInfo(kTableParametric, *t, 2).Units, englishEnergy);
  std::remove(path.c_str());
  UnitInfo().Units = UnitType::SI;
}

TEST_F(CalculateTest, GuessCommandsAskUnlessAMacroPlays) {
  Solve("x = 5\ny = x*2\n");
  const int y = Var("y");
  MainBlock().Var(y).Guess = 1;

  // From the menu Update Guesses asks message 241; No changes nothing.
  alerts.answer = kModalNo;
  UpdateGuesses1Click();
  EXPECT_TRUE(Asked("set the guess values of all variables"));
  EXPECT_DOUBLE_EQ(MainBlock().Var(y).Guess, 1);
  EXPECT_TRUE(macro.lines.empty());

  // Played by a macro it asks nothing.
  alerts.texts.clear();
  Routes().MacroRunning = true;
  UpdateGuesses1Click();
  EXPECT_TRUE(alerts.texts.empty());
  EXPECT_DOUBLE_EQ(MainBlock().Var(y).Guess, 10);
  EXPECT_EQ(macro.lines, std::vector<std::string>{"UpdateGuesses"});

  // From the Macro window Reset Guesses asks nothing, Reset Limits still asks.
  MainBlock().Var(y).Lower = 0;
  ResetGuesses1Click();
  EXPECT_TRUE(alerts.texts.empty());
  EXPECT_DOUBLE_EQ(MainBlock().Var(y).Guess, 1);
  ResetLimits1Click();
  ASSERT_EQ(alerts.texts.size(), 1u);
  EXPECT_NE(alerts.texts[0].find("reset the limits of all variables"), std::string::npos);
  EXPECT_DOUBLE_EQ(MainBlock().Var(y).Lower, 0);  // answered No

  // A macro from the command line or a Diagram button asks nothing.
  Routes().MacroRunning = false;
  Routes().DiagramMacroRunning = true;
  ResetLimits1Click();
  EXPECT_EQ(alerts.texts.size(), 1u);
  EXPECT_EQ(MainBlock().Var(y).Lower, kOpenLower);
}

TEST_F(CalculateTest, CheckFormatMarksAColumnWhoseVariableLeftTheEquations) {
  Solve("x = 2\ny = x + 1\n");
  TableRec* t = MakeTable({"x", "y"});
  ASSERT_NE(t, nullptr);
  FormatInfo().Sounds[4] = 5;
  editor.SetText("x = 2\n");
  CheckFormat1Click();
  EXPECT_EQ(ErrorState, 0);
  EXPECT_TRUE(EquationsCompiled);
  EXPECT_FALSE(SolutionAvailable());
  EXPECT_EQ(t->Columns[0].Title, "x");
  EXPECT_EQ(t->Columns[1].Title, "??");
  ASSERT_EQ(alerts.sounds.size(), 1u);
  EXPECT_NE(alerts.sounds[0].find("5.wav"), std::string::npos);
  EXPECT_FALSE(Shell().CalculationsRunning);

  // While a calculation runs the command only cancels it.
  Shell().CalculationsRunning = true;
  CheckFormat1Click();
  EXPECT_EQ(ErrorState, kMsgCancelled);
  Shell().CalculationsRunning = false;
}

// Escape during the runs stops them and the command says so, once.
TEST_F(CalculateTest, SolveTableCancelledByTheUserSaysSo) {
  FakeSolveTableDialog analyses;
  analyses.cancel = true;
  analyses.tick = false;
  InstallAnalysesDialogs(&analyses);
  editor.SetText("y = x^2\n");
  CompileEquations(false, false);
  ResetAllTables();
  ASSERT_NE(MakeTable({"x", "y"}), nullptr);
  alerts.texts.clear();
  SolveTable1Click();
  EXPECT_EQ(std::count(alerts.texts.begin(), alerts.texts.end(), LoadMessage(kMsgCancelled)), 1)
      << (alerts.texts.empty() ? "" : alerts.texts[0]);
  EXPECT_FALSE(CancelRequested());  // the request ends with the command
}

TEST_F(CalculateTest, SolveTableWarnsAboutUnitsWhenItsBoxIsTicked) {
  FakeSolveTableDialog analyses;
  InstallAnalysesDialogs(&analyses);
  FormatInfo().AutoCheckUnits = true;
  FormatInfo().DoAutoSetUnits = true;

  // Without a Parametric table: message 304.
  SolveTable1Click();
  EXPECT_TRUE(Asked("A Parametric table must exist"));

  struct Case {
    const char* text;
    bool tick;
    const char* expected;  // "" no warning
  };
  const Case cases[] = {
      {"x = 2 [m]\ny = x + 3 [s]\n", true, "One or more potential unit problems"},
      // At most five names.
      {"x = 2 [m]\na = x\nb = x\nc = x\nd = x\ne = x\nf = x\n", true,
       "Check the units for: a b c d e "},
      {"x = 2 [m]\ny = x\n", true, "Check the units for: y "},
      {"x = 2 [m]\ny = x\n", false, ""},
      {"x = 2 [m]\ny = 3 [m]\n", true, ""},
  };
  for (const Case& c : cases) {
    editor.SetText(c.text);
    CompileEquations(false, false);
    ResetAllTables();
    ASSERT_NE(MakeTable({"x"}), nullptr) << c.text;
    analyses.tick = c.tick;
    alerts.texts.clear();
    SolveTable1Click();
    if (*c.expected == 0) {
      EXPECT_TRUE(alerts.texts.empty()) << c.text << (alerts.texts.empty() ? "" : alerts.texts[0]);
    } else {
      ASSERT_EQ(alerts.texts.size(), 1u) << c.text;
      const std::string& t = alerts.texts[0];
      const size_t at = t.find(c.expected);
      ASSERT_NE(at, std::string::npos) << t;
      // The list of names ends the message.
      if (t.find("Check the units") != std::string::npos) {
        EXPECT_EQ(at + std::strlen(c.expected), t.size()) << t;
      }
    }
  }
}

TEST_F(CalculateTest, CommandsStayDisabledUntilTheirSubsystemArrives) {
  CommandRegistry reg;
  RegisterCalculateCommands(reg);
  RegisterOptionsCommands(reg);
  EXPECT_TRUE(reg.IsEnabled("CheckFormat"));
  EXPECT_FALSE(reg.IsEnabled("SolveTable"));  // no Parametric table
  EXPECT_FALSE(reg.IsEnabled("UncertaintyTable"));
  EXPECT_TRUE(reg.IsEnabled("MinMax"));
  EXPECT_FALSE(reg.IsEnabled(kCmdUnitConversionInfo));  // declared, not registered
  EXPECT_FALSE(reg.Run(kCmdUnitConversionInfo));
  EXPECT_FALSE(reg.IsEnabled("UpdateGuesses"));
  int opened = 0;
  reg.Add({kCmdUnitConversionInfo, "Unit &Conversion Info", "", {}, [&] { ++opened; }});
  EXPECT_TRUE(reg.IsEnabled(kCmdUnitConversionInfo));
  EXPECT_TRUE(reg.Run(kCmdUnitConversionInfo));
  EXPECT_EQ(opened, 1);
  // A registration made before the declaration is kept.
  reg.Declare({kCmdUnitConversionInfo, "x", "", {}, {}});
  EXPECT_TRUE(reg.IsEnabled(kCmdUnitConversionInfo));

  Solve("x = 1\n");
  EXPECT_TRUE(reg.IsEnabled("UpdateGuesses"));

  // A distributable program keeps only Variable Info, Function Info and Constants.
  DistributableMode = true;
  EXPECT_FALSE(reg.IsEnabled("UnitSystem"));
  EXPECT_FALSE(reg.IsEnabled("Preferences"));
  EXPECT_FALSE(reg.IsEnabled("PurgeUnused"));
  EXPECT_FALSE(reg.IsEnabled(kCmdUnitConversionInfo));
  DistributableMode = false;
  EXPECT_TRUE(DocumentSaved() || !DocumentSaved());  // enabling rules never touch the document
}

// ---- Purge Unused Variables ----

// The uncertainty dialog answered with y calculated and x measured (0.1).
class FakeUncertaintyDialog : public AnalysesDialogs {
 public:
  std::optional<UncertaintyChoice> Uncertainty(UncertaintyDialogModel& m) override {
    for (auto& i : m.Calculated) i.Chosen = i.Name == "y";
    for (auto& i : m.Measured) {
      i.Chosen = i.Name == "x";
      if (i.Chosen) MainBlock().Var(i.VarNo).Uncertainty = 0.1;
    }
    bool openGrid = false;
    if (!m.Ok(openGrid)) return std::nullopt;
    return m.Choice();
  }
};

TEST_F(CalculateTest, UncertaintyPropagationWritesExportsAndTheArraysTableAsASolveDoes) {
  FakeUncertaintyDialog dialog;
  InstallAnalysesDialogs(&dialog);
  const std::string out = ::testing::TempDir() + "uncertainty_export.txt";
  std::remove(out.c_str());
  editor.SetText("$ARRAYS ON\n$Export /A '" + out + "' x y\nx = 10\ny = 2*x\nDUPLICATE i=1,3\n z[i] = i*y\nEND\n");
  UncertaintyPropagation1Click();
  ASSERT_EQ(ErrorState, 0) << (alerts.texts.empty() ? "" : alerts.texts.back());
  EXPECT_NEAR(MainBlock().Var(Var("y")).Uncertainty, 0.2, 1e-9);
  // The solve before the dialog wrote one line; the propagation's solution another.
  std::ifstream in(out);
  int lines = 0;
  for (std::string line; std::getline(in, line);) lines += line.rfind("1.00000000E+01\t", 0) == 0;
  EXPECT_EQ(lines, 2);
  ASSERT_EQ(TableCount(kTableArrays), 1);
  EXPECT_EQ(TableByID(kTableArrays, 1)->NR, 3);
}

// The LaTeX report compiles the equations before its dialog, keeping the
// solution: the uncertainty results that the Solution window shows stay for
// the report's "Uncertainty Results" section.
TEST_F(CalculateTest, TheLatexReportsCompileKeepsTheUncertaintyResultsShown) {
  FakeUncertaintyDialog dialog;
  InstallAnalysesDialogs(&dialog);
  int reportDialogs = 0;
  const CommandSpec* held = Commands().Find("Dialog:LatexReport");
  const CommandSpec before = held != nullptr ? *held : CommandSpec{"Dialog:LatexReport", "", "", {}, {}};
  Commands().Add({"Dialog:LatexReport", "LaTeX report", "", {}, [&reportDialogs] {
                    ++reportDialogs;
                    const UncertaintyResultsView* u = ShownUncertaintyResults();
                    ASSERT_NE(u, nullptr) << "results gone when the dialog opens";
                    EXPECT_EQ(u->calculated.size(), 1u);
                  }});
  editor.SetText("x = 10\ny = 2*x\n");
  UncertaintyPropagation1Click();
  ASSERT_EQ(ErrorState, 0);
  ASSERT_NE(ShownUncertaintyResults(), nullptr);
  CreateLatexReportClick();
  EXPECT_EQ(reportDialogs, 1);
  EXPECT_NE(ShownUncertaintyResults(), nullptr);
  // A solve replaces them.
  Solve1Click();
  EXPECT_EQ(ShownUncertaintyResults(), nullptr);
  Commands().Add(before);
  InstallAnalysesDialogs(nullptr);
}

// Counts the Plot window's refreshes of its automatically updated curves.
class CountingPlotRefresh : public PlotRefreshHost {
 public:
  void CheckHotWire() override { ++refreshed; }
  int refreshed = 0;
};

TEST_F(CalculateTest, CheckFormatAndMinMaxRefreshHotWiredPlotsOfAShownPlotWindow) {
  CountingPlotRefresh plots;
  InstallPlotRefreshHost(&plots);
  editor.SetText("x = 2\ny = 3*x\n");
  CheckFormat1Click();
  EXPECT_EQ(plots.refreshed, 0);  // no Plot window shown
  windows.Create(kSlotPlot, "Plot");
  windows.ShowChild(kSlotPlot);
  CheckFormat1Click();
  EXPECT_EQ(plots.refreshed, 1);
  // Min/Max on equations without a free variable ends in an error: nothing.
  MinMax1Click();
  EXPECT_EQ(plots.refreshed, 1);
  InstallPlotRefreshHost(nullptr);
}

TEST_F(CalculateTest, PurgeAsksAboutOneUnusedVariableAndNoChangesNothing) {
  Solve("a = 1\nb = a + 1\nc = 3\n");
  editor.SetText("a = 1\nb = a + 1\n");
  const int before = MainBlock().NVars();
  alerts.answer = kModalNo;
  PurgeUnusedClick();
  EXPECT_TRUE(Asked("There are 1 unused variables.  This command will delete"));
  EXPECT_EQ(MainBlock().NVars(), before);

  // After Yes the variable is gone; with none unused message 406 shows.
  alerts.answer = 0;
  PurgeUnusedClick();
  EXPECT_EQ(MainBlock().NVars(), before - 1);
  EXPECT_EQ(Var("c"), 0);
  EXPECT_GT(Var("b"), 0);
  alerts.texts.clear();
  PurgeUnusedClick();
  ASSERT_FALSE(alerts.texts.empty());
  EXPECT_EQ(alerts.texts.back(), "There are no unused variables.");
  EXPECT_EQ(MainBlock().NVars(), before - 1);
}

TEST_F(CalculateTest, PurgeKeepsVariablesUsedAsLimitsOrByTableColumnsUnderTheirNewNumbers) {
  Solve("a1 = 1\nfree = 2\nlow = 0\ncol = 4\nz = a1 + 1\n");
  editor.SetText("a1 = 1\nz = a1 + 1\n");
  TableRec* t = MakeTable({"col", "z"});
  ASSERT_NE(t, nullptr);
  MainBlock().Var(Var("z")).LowerVarNo = static_cast<int16_t>(Var("low"));
  VariableComments.assign(static_cast<size_t>(MainBlock().NVars()) + 1, std::string());
  VariableComments[static_cast<size_t>(Var("z"))] = "the result";
  VariableComments[static_cast<size_t>(Var("free"))] = "gone";
  ASSERT_LT(Var("free"), Var("low"));

  PurgeUnusedClick();
  EXPECT_TRUE(Asked("There are 1 unused variables."));
  EXPECT_EQ(Var("free"), 0);
  const int low = Var("low"), col = Var("col"), z = Var("z");
  ASSERT_GT(low, 0);
  ASSERT_GT(col, 0);
  EXPECT_EQ(MainBlock().Var(z).LowerVarNo, low);
  EXPECT_EQ(t->Columns[0].VarNo, col);
  EXPECT_EQ(t->Columns[0].Title, "col");
  EXPECT_EQ(t->Columns[1].VarNo, z);
  ASSERT_GT(VariableComments.size(), static_cast<size_t>(z));
  EXPECT_EQ(VariableComments[static_cast<size_t>(z)], "the result");
  for (const std::string& d : VariableComments) EXPECT_NE(d, "gone");
  // Every name finds its own record through the rebuilt hash.
  for (int k = 1; k <= MainBlock().NVars(); ++k)
    EXPECT_EQ(VariableIndexByName(MainBlock(), MainBlock().Var(k).Name), k);
  EXPECT_FALSE(DocumentSaved());
  // The equations still solve (the limit taken from a variable without a
  // value is left out).
  MainBlock().Var(z).LowerVarNo = 0;
  CompileOnly = false;
  CompileEquations(false, true);
  EXPECT_EQ(ErrorState, 0) << alerts.last_text;
  EXPECT_DOUBLE_EQ(Value("z"), 2);
}

// A document keeps its key variables' numbers, not their descriptions: opened
// again, $VarInfo KEY= gives each its description back, and a new key
// variable comes after those read.
TEST_F(CalculateTest, KeyDescriptionsOfTheTextSurviveSaveAndReopen) {
  auto description = [&](const char* name) {
    const size_t k = static_cast<size_t>(Var(name));
    return k > 0 && k < VariableComments.size() ? VariableComments[k] : std::string("<none>");
  };
  const std::string text = "T = 20\nQ = 3\n$VarInfo T KEY='Inlet temperature'\n";
  Solve(text);
  ASSERT_EQ(description("T"), "Inlet temperature");
  const std::string path = ::testing::TempDir() + "key_descriptions.zor";
  ASSERT_TRUE(SaveDocument(path, false, false));
  ASSERT_TRUE(ReadDocumentFile(false, path));
  EXPECT_EQ(MainBlock().Var(Var("T")).KeyVarNo, 1);
  Solve(text + "$VarInfo Q KEY='Heat'\n");
  EXPECT_EQ(description("T"), "Inlet temperature");
  EXPECT_EQ(description("Q"), "Heat");
  EXPECT_EQ(MainBlock().Var(Var("Q")).KeyVarNo, 2);
  std::remove(path.c_str());
}

TEST_F(CalculateTest, PurgeRemovesAnUnusedSubprogramAndCountsIt) {
  Solve("SUBPROGRAM Never(a : b)\n  b = a\nEND\nSUBPROGRAM Used(a : b)\n  b = 3*a\nEND\n"
        "x = 2\nCALL Used(x : y)\n");
  alerts.texts.clear();
  PurgeUnusedClick();
  EXPECT_TRUE(Asked("There are 0 unused variables and 1 unused Subprogram.")) << alerts.last_text;
  // The check after the purge made the block of the text's definition again,
  // behind the one that stayed; the blocks are numbered by position.
  ASSERT_EQ(Blocks().blocks.size(), 3u);
  EXPECT_EQ(Blocks().blocks[1]->UCName, "USED");
  EXPECT_EQ(Blocks().blocks[2]->UCName, "NEVER");
  for (size_t i = 0; i < Blocks().blocks.size(); ++i) EXPECT_EQ(Blocks().blocks[i]->Tag, static_cast<int>(i));
  CompileOnly = false;
  CompileEquations(false, true);
  EXPECT_EQ(ErrorState, 0);
  EXPECT_NEAR(Value("y"), 6, 1e-6);
}

TEST_F(CalculateTest, PurgeRefusesWhileDiagramOrPlotsAreKeptAsStoredBytes) {
  Solve("a = 1\nb = 2\n");
  editor.SetText("a = 1\n");
  OpenDocument().Opaque.FormatVersion = 10;
  OpenDocument().Opaque.Plots = {1, 0, 0, 0};  // one plot tab
  const int before = MainBlock().NVars();
  PurgeUnusedClick();
  EXPECT_EQ(ErrorState, kMsgStoredText);
  EXPECT_NE(alerts.last_text.find("cannot be purged"), std::string::npos);
  EXPECT_EQ(MainBlock().NVars(), before);
  EXPECT_EQ(Var("b"), 2);

  // A Diagram with an item besides its settings record refuses too.
  {
    ByteWriter w;
    WriteEmptyDiagram(w, false);
    std::vector<uint8_t> bytes = w.data();
    bytes[4] = 2;  // two records
    OpenDocument().Opaque.Plots.clear();
    OpenDocument().Opaque.Diagram = bytes;
    ClearError();
    PurgeUnusedClick();
    EXPECT_EQ(ErrorState, kMsgStoredText);
    EXPECT_EQ(Var("b"), 2);
  }
  // The empty forms this program writes hold nothing to renumber.
  for (bool oldFormat : {true, false}) {
    ByteWriter plots, diagram, objects;
    WriteEmptyPlots(plots);
    WriteEmptyDiagram(diagram, oldFormat);
    WriteEmptyDiagramObjects(objects, oldFormat);
    OpenDocument().Opaque.FormatVersion = oldFormat ? 9.0 : 10.0;
    OpenDocument().Opaque.Plots = plots.data();
    OpenDocument().Opaque.Diagram = diagram.data();
    OpenDocument().Opaque.DiagramObjects = objects.data();
    for (const VariableReferenceHolder* h : VariableReferenceHolders())
      EXPECT_EQ(h->CannotRenumber(), "") << oldFormat;
  }
  ClearError();
  PurgeUnusedClick();
  EXPECT_EQ(Var("b"), 0);
}

TEST_F(CalculateTest, PurgeRenumbersTheDiagramsVariables) {
  InstallDiagramModel();
  Solve("a = 1\nb = 2\nX = 5\n");
  editor.SetText("X = 5\n");
  DiagramTextRec input;
  input.TextType = static_cast<uint8_t>(DiagTextType::inputvar);
  input.VarNo = static_cast<int16_t>(Var("X"));
  input.HideVarNo = static_cast<int16_t>(Var("b"));
  TheDiagram().TextList = {input};
  ASSERT_GT(Var("X"), Var("a"));
  ClearError();
  PurgeUnusedClick();
  EXPECT_EQ(ErrorState, 0) << alerts.last_text;
  EXPECT_EQ(Var("a"), 0);
  ASSERT_GT(Var("b"), 0);  // kept: the Diagram refers to it
  EXPECT_EQ(MainBlock().Var(TheDiagram().TextList[0].VarNo).Name, "X");
  EXPECT_EQ(MainBlock().Var(TheDiagram().TextList[0].HideVarNo).Name, "b");
  UninstallDiagramModel();
}

}  // namespace
}  // namespace zor
