// Directives end to end: Equations texts with directives are compiled (and
// solved where the directive acts on the solution), then the option records,
// lists, variables and files they leave are checked.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/engine.h"
#include "core/abort.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "core/run_context.h"
#include "core/substances.h"
#include "core/varupkeep.h"
#include "core/write_access.h"
#include "equations/compile_state.h"
#include "equations/solution_state.h"
#include "equations/diagram_inputs.h"
#include "equations/directives.h"
#include "equations/services.h"
#include "equations/dispatch.h"
#include "equations/driver.h"
#include "equations/import_export.h"
#include "equations/reader.h"
#include "equations/names.h"
#include "equations/vartable.h"
#include "equations/reuse.h"
#include "equations/solver_service.h"
#include "equations/compiler.h"
#include "equations/routines.h"
#include "solver/solve_driver.h"
#include "solver/install.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

class RecordingWindows : public WindowHost {
 public:
  void ShowWindow(std::string_view n) override { shown.emplace_back(n); }
  void HideWindow(std::string_view n) override { hidden.emplace_back(n); }
  bool WindowExists(int slot) override { return slot == existing; }
  std::vector<std::string> shown, hidden;
  int existing = -1;
};

// A Parametric table named "Table 2", for conditions on table runs.
class Table2 : public ParametricTableService {
 public:
  bool Exists() override { return true; }
  std::string CurrentTableName() override { return "Table 2"; }
};

class Directives : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine();
    ResetCompileState();
    ResetBlocks();
    SetDecimalPointCharsets();
    DiagramInputs() = DiagramInputModel{};
    ConstantList().clear();
    ErrorState = 0;
    AbortFlag = false;
    Routes() = AlertRoutes{};
    FormatInfo() = FormatInfoRec{};
    StopCriteria() = StopCriteriaRec{};
    UnitInfo() = UnitInfoRec{};
    IntegralStepSettings() = IntegralStepSettingsRec{};
    KeyVariables.clear();
    VariableComments.clear();
    InstallEditorHost(&editor);
    InstallAlertHost(&alerts);
    InstallWarningHost(&warnings);
    InstallWindowHost(&windows);
    InstallClipboardHost(&clipboard);
    dir = fs::temp_directory_path() / ("zor_directives_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    SetWorkingFolder("");
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    InstallWarningHost(nullptr);
    InstallWindowHost(nullptr);
    InstallClipboardHost(nullptr);
    ActiveRun().TableRunNumber = 0;
    SetDecimalPointCharsets();
    UnitInfo() = UnitInfoRec{};
    FormatInfo() = FormatInfoRec{};
    StopCriteria() = StopCriteriaRec{};
    IntegralStepSettings() = IntegralStepSettingsRec{};
    ImaginaryUnitChar = 'i';
    ConstantList().clear();
    DiagramInputs() = DiagramInputModel{};
    ClearEquationPool();
    ResetCompileState();
    ResetBlocks();
    AbortFlag = false;
    ResetAbortPolling();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void Compile(const std::string& text) {
    editor.SetText(text);
    alerts.last_text.clear();
    alerts.count = 0;
    CompileOnly = true;
    CompileEquations(false, false);
  }
  int Solve(const std::string& text) {
    editor.SetText(text);
    alerts.last_text.clear();
    alerts.count = 0;
    CompileOnly = false;
    const SolveReport report = CompileEquations(false, true);
    return report.ran ? report.error : -1;
  }
  VariableRec& Var(const char* name) {
    int k = VariableIndexByName(MainBlock(), name);
    EXPECT_GT(k, 0) << name;
    static VariableRec none;
    return k > 0 ? MainBlock().Var(k) : none;
  }
  double Value(const char* name) { return Var(name).Value; }
  std::string Selected() const {
    std::string t = editor.Text();
    int s = editor.SelStart(), e = editor.SelEnd();
    if (s < 0 || e < s || e > static_cast<int>(t.size())) return "<bad selection>";
    std::string r = t.substr(s, e - s);
    while (!r.empty() && (r.back() == '\n' || r.back() == '\r')) r.pop_back();
    return r;
  }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  void WriteFile(const std::string& name, const std::string& text) { std::ofstream(Path(name)) << text; }
  std::string ReadFile(const std::string& name) {
    std::ifstream f(Path(name));
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }

  TextBufferEditor editor;
  HeadlessAlertHost alerts;
  CollectingWarningHost warnings;
  RecordingWindows windows;
  ClipboardHost clipboard;
  fs::path dir;
};

TEST_F(Directives, OptionAndSettingRecordsInEffect) {
  UnitInfo().Units = UnitType::Eng;
  UnitInfo().Trig = TrigType::Radians;
  Compile(
      "$UnitSystem SI C kPa kJ mass deg\n"
      "$StopCriteria Iter=100 Res=1E-8, Var=1E-10 Time=600\n"
      "$warnings off\n"
      "$LOCAL OFF\n"
      "$SumRow ON\n"
      "$CheckUnits AutoOff\n"
      "$TabStops 0.5 1 1.5 in\n"
      "$IntegralAutoStep Vary=2 Min=50 Max=5 Reduce=1E-3 Increase=1E-5\n"
      "$Complex On j\n"
      "x = 2\n");
  EXPECT_EQ(alerts.count, 0) << alerts.last_text;
  const UnitInfoRec& u = UnitInfo();
  EXPECT_EQ(u.Units, UnitType::SI);
  EXPECT_EQ(u.TUnits, TUnitType::CF);
  EXPECT_EQ(u.PUnits, PUnitType::kP);
  EXPECT_EQ(u.EUnits, EnergyType::kJoule);
  EXPECT_EQ(u.Specific, SpecificType::Mass);
  EXPECT_EQ(u.Trig, TrigType::Degrees);
  EXPECT_DOUBLE_EQ(u.RDConv, M_PI / 180);
  EXPECT_EQ(CompilePass, 2) << "a changed unit system asks for a second pass";
  const StopCriteriaRec& s = StopCriteria();
  EXPECT_EQ(s.Iterations, 100);
  EXPECT_DOUBLE_EQ(s.ResidTol, 1e-8);
  EXPECT_DOUBLE_EQ(s.VarChangeTol, 1e-10);
  EXPECT_EQ(s.Time, 600);
  const FormatInfoRec& f = FormatInfo();
  EXPECT_FALSE(f.ShowWarnings);
  EXPECT_FALSE(f.ShowLocal);
  EXPECT_TRUE(f.ShowSum);
  EXPECT_FALSE(f.AutoCheckUnits);
  EXPECT_EQ(f.TabWidth, (std::array<int32_t, 5>{4800, 9600, 14400, 0, 0}));
  EXPECT_TRUE(f.doComplex);
  EXPECT_TRUE(f.Usingj);
  EXPECT_TRUE(MainBlock().doComplex);
  const IntegralStepSettingsRec& g = IntegralStepSettings();
  EXPECT_EQ(g.IntegralCutEveryNSteps, 2);
  EXPECT_LT(g.IntegralFixedStep, 0) << "VARY makes the step variable";
  EXPECT_DOUBLE_EQ(g.IntegralMaxStep, 1.0 / 50);
  EXPECT_DOUBLE_EQ(g.IntegralMinStep, 1.0 / 5);
  EXPECT_DOUBLE_EQ(g.IntegralHalve, 1e-3);
  EXPECT_DOUBLE_EQ(g.IntegralDouble, 1e-5);
  // A step count written with an exponent.
  alerts.count = 0;
  Compile("$IntegralAutoStep Min=20 Max=1E5 Fixed=2.5E2\nx = 2\n");
  EXPECT_EQ(alerts.count, 0) << alerts.last_text;
  EXPECT_DOUBLE_EQ(IntegralStepSettings().IntegralMinStep, 1e-5);
  EXPECT_DOUBLE_EQ(IntegralStepSettings().IntegralFixedStep, 1.0 / 250);
}

TEST_F(Directives, UnitSystemWordsAndStopCriteriaSyntax) {
  // Btu is no word of the table: the energy unit stays; PA after ENG is
  // read under English units and ignored.
  UnitInfo().EUnits = EnergyType::Joule;
  Compile("$UnitSystem Eng F psia Btu Pa\nx=1\n");
  EXPECT_EQ(UnitInfo().Units, UnitType::Eng);
  EXPECT_EQ(UnitInfo().TUnits, TUnitType::CF);
  EXPECT_EQ(UnitInfo().PUnits, PUnitType::kP);
  EXPECT_EQ(UnitInfo().EUnits, EnergyType::Joule);
  // The same system again: no second pass.
  Compile("$UnitSystem Eng\nx=1\n");
  EXPECT_EQ(CompilePass, 1);
  // A key without "=" is a syntax error at its line: the compilation ends
  // there, the setting as it was.
  Compile("x=1\n$StopCriteria Iter 100 Time=7\n");
  SetPlaceholder(1, "$StopCriteria");
  EXPECT_EQ(alerts.last_text, LoadMessage(kMsgDirectiveSyntax));
  EXPECT_EQ(Selected(), "$StopCriteria Iter 100 Time=7");
  EXPECT_EQ(StopCriteria().Iterations, 250);
  EXPECT_FALSE(EquationsCompiled);
  // A key of no setting here is refused as well, not passed over.
  Compile("$StopCriteria Maxit=5 Time=7\nx=1\n");
  EXPECT_EQ(StopCriteria().Time, 3600);
  EXPECT_FALSE(EquationsCompiled);
}

TEST_F(Directives, ParserRecognitionAndRecordedLists) {
  struct Case {
    const char* text;
    bool handled;
  };
  for (const Case& c : {Case{"$", false}, Case{"$Foo", false}, Case{"$SaveXYZ a", false},
                        Case{"$WARN OFF", true}, Case{"$WARNINGS", true}, Case{"x = 1", false}}) {
    std::string t = c.text;
    bool handled = true;
    ParseDirective(t, handled);
    EXPECT_EQ(handled, c.handled) << c.text;
  }
  EXPECT_FALSE(FormatInfo().ShowWarnings) << "$WARN OFF";
  std::string t = "$WARNINGS NO";
  bool h = false;
  ParseDirective(t, h);
  EXPECT_FALSE(FormatInfo().ShowWarnings) << "NO changes nothing";
  struct Keyboard {
    const char* text;
    char decimal;
    bool secondPass;
  };
  for (const Keyboard& k : {Keyboard{"$Keyboard EU", ',', true}, Keyboard{"$Keyboard XX", ',', false},
                            Keyboard{"$Keyboard EU", ',', false}, Keyboard{"$Keyboard US", '.', true}}) {
    std::string kt = k.text;
    SecondPassNeeded = false;
    ParseDirective(kt, h);
    EXPECT_EQ(DecimalSeparator, k.decimal) << k.text;
    EXPECT_EQ(SecondPassNeeded, k.secondPass) << k.text;
  }
  EXPECT_EQ(ListSeparator, ',');

  Compile(
      "$Bookmark My Place\n"
      "$ExportText 'a.txt' x y\n"
      "$ExportPlot 'p.csv' Plot 1\n"
      "$SaveTable T1 'x.csv'\n"
      "$CopyToLookup L1 x\n"
      "$VarInfo x GUESS=3\n"
      "x = 1\n");
  ASSERT_EQ(BookmarkList.size(), 1u);
  EXPECT_EQ(BookmarkList[0].Caption, "MY PLACE");
  EXPECT_EQ(BookmarkList[0].LineNo, 1);
  EXPECT_EQ(ExportList, (std::vector<std::string>{"0\x01/Q /N /H 'a.txt' X Y"}));
  // The quoted file name keeps its case (file names on disk are case-sensitive).
  EXPECT_EQ(ExportPlotList, (std::vector<std::string>{"'p.csv' PLOT 1"}));
  ASSERT_EQ(SaveLookupList.size(), 1u);
  EXPECT_EQ(SaveLookupList[0], (std::pair<std::string, int>{"T1 'X.CSV'", 2}));
  EXPECT_EQ(CopyToLookupList, (std::vector<std::string>{"0\x01L1 X"}));
  EXPECT_EQ(VarInfoEntries, (std::vector<std::string>{"MAIN:x GUESS=3"}));
}

TEST_F(Directives, CheckUnitsSwitchFollowsTheText) {
  Compile("$CheckUnits Off\na = 1\n$CheckUnits On\nb = 2\n");
  // The switch is on after the text; it was off between the directives.
  EXPECT_TRUE(CheckUnitsSwitch);
  std::string t = "$CheckUnits Off";
  bool h = false;
  ParseDirective(t, h);
  EXPECT_FALSE(CheckUnitsSwitch);
  Compile("a = 1\n");
  EXPECT_TRUE(CheckUnitsSwitch) << "every compilation starts with units checked";
}

TEST_F(Directives, VarInfoAppliedBeforeTheSolution) {
  ASSERT_EQ(Solve(
                "$VarInfo T GUESS=300 LOWER=0 UPPER=INF UNITS='K' DISPLAY=F2 STYLE=BOLD KEY='Inlet temperature'\n"
                "$VarInfo x LOWER=5\n"
                "$VarInfo y DISPLAY=F9 STYLE=HIDDEN\n"
                "$VarInfo z LOWER=-infinity UPPER=T_max GUESS=.5 STYLE=hidden\n"
                "T^2 = 400\nx = 1\ny = 2\nz = 3\nT_max = 10\n"),
            0)
      << alerts.last_text;
  VariableRec& T = Var("T");
  EXPECT_DOUBLE_EQ(T.Guess, 300);
  EXPECT_DOUBLE_EQ(T.Lower, 0);
  EXPECT_EQ(T.Upper, kOpenUpper);
  EXPECT_EQ(T.Units, "K");
  EXPECT_FALSE(T.AutoSetUnits);
  EXPECT_EQ(T.DisplayF, (DecForm{1, 2}));
  EXPECT_EQ(T.Show, 3);
  EXPECT_NEAR(T.Value, 20, 1e-5);
  ASSERT_EQ(KeyVariables.size(), 1u);
  EXPECT_EQ(T.KeyVarNo, 1);
  EXPECT_EQ(VariableComments.at(static_cast<size_t>(T.KeyVarNo > 0 ? KeyVariables[0] : 0)), "Inlet temperature");
  EXPECT_EQ(Var("x").Lower, 5);  // an empty value is refused: see the table of number forms
  EXPECT_EQ(Var("y").DisplayF, (DecForm{1, 9}));
  EXPECT_EQ(Var("y").Show, 0);
  VariableRec& z = Var("z");
  EXPECT_EQ(z.Lower, kOpenLower);
  EXPECT_EQ(z.UpperVarNo, VariableIndexByName(MainBlock(), "T_max"));
  EXPECT_EQ(z.GuessVarNo, 0);
  EXPECT_DOUBLE_EQ(z.Guess, 0.5) << ".5 is a number, not a name";
  EXPECT_EQ(z.Show, 0);
}

// DISPLAY= names a style letter and its digits, every digit written: F0 to
// F9 and E0 to E9 show that many decimals; F10 and more are refused (never
// read as F1, nor left at the automatic style without a word).
TEST_F(Directives, VarInfoDisplayTakesEveryDigitWritten) {
  const double x = 0.95190123456789;
  for (const char letter : {'F', 'E'}) {
    for (int n = letter == 'E' ? 1 : 0; n <= 15; ++n) {
      SetUp();
      const std::string code = letter + std::to_string(n);
      const int err = Solve("$VarInfo x DISPLAY=" + code + "\nx = 0.95190123456789\n");
      if (n > kMaxDisplayDigits) {
        EXPECT_NE(err, 0) << code;
        EXPECT_NE(alerts.last_text.find("DISPLAY=" + code), std::string::npos) << alerts.last_text;
      } else {
        ASSERT_EQ(err, 0) << code << alerts.last_text;
        char want[64];
        std::snprintf(want, sizeof want, letter == 'F' ? "%.*f" : "%.*E", n, x);
        const VariableRec& v = Var("x");
        EXPECT_EQ(v.DisplayF.Digits, n) << code;
        EXPECT_EQ(FormatNumber(v.Value, v.DisplayF), want) << code;
      }
      TearDown();
    }
  }
}

TEST_F(Directives, ReferenceStatesAndConstants) {
  BuildSubstanceTable({});
  Compile(
      "$Reference R744 NBP\n"
      "$Constant g# 9.80665 m/s^2 32.174 ft/s^2\n"
      "$Constant c2# 2*g#\n"
      "$Constant k# 1+2*3*4\n"
      "$Constant k2# 10/4-1\n"
      "$Constant tiny# 1E-5*2\n"
      "x = 1\n");
  EXPECT_EQ(alerts.count, 0) << alerts.last_text;
  ASSERT_EQ(ReferenceStates.size(), 1u);
  EXPECT_EQ(ReferenceStates[0], (std::pair<std::string, int>{"CARBONDIOXIDE", 1}));
  EXPECT_EQ(FindSubstanceRec("CarbonDioxide")->ReferenceState, 1);
  double v = 0;
  ASSERT_TRUE(ConstantValueByName("G#", v));
  EXPECT_DOUBLE_EQ(v, 9.80665);
  const ConstantRec& g = ConstantList()[0];
  EXPECT_EQ(g.Units[0], "m/s^2");
  EXPECT_EQ(g.Units[1], "ft/s^2");
  EXPECT_DOUBLE_EQ(g.Value[1], 32.174);
  ASSERT_TRUE(ConstantValueByName("c2#", v));
  EXPECT_DOUBLE_EQ(v, 2 * 9.80665);
  ASSERT_TRUE(ConstantValueByName("k#", v));
  EXPECT_DOUBLE_EQ(v, 25);
  ASSERT_TRUE(ConstantValueByName("k2#", v));
  EXPECT_DOUBLE_EQ(v, 1.5);
  ASSERT_TRUE(ConstantValueByName("tiny#", v));
  EXPECT_DOUBLE_EQ(v, 2e-5);
  // Compiling again with another value warns that it changed.
  warnings.items.clear();
  Compile("$Constant k# 26\nx = 1\n");
  ASSERT_EQ(warnings.items.size(), 1u);
  SetPlaceholder(1, "k#");
  EXPECT_EQ(warnings.items[0], LoadMessage(kMsgConstantChanged));
}

// A failing directive stops the compilation with its message, the directive
// selected in the editor.
TEST_F(Directives, BadDirectiveGivesItsMessageAtItsLine) {
  BuildSubstanceTable({});
  struct Case {
    std::string directive;
    int id;
    std::string p1;
  };
  const std::vector<Case> cases = {
      {"$Constant k# (1+2)", 771, ""},
      {"$Constant k# 1/0", 4, ""},
      {"$Constant R 8.314", 492, ""},
      {"$Reference Water NBP", 671, "Water"},
      {"$Reference CarbonDioxide XYZ", 672, "XYZ"},
      {"$Reference R134aa NBP", 29, "R134AA"},
      {"$Reference R134a", 673, "$REFERENCE"},
      {"$IF UnitSystem(XY)", 681, "$IF UNITSYSTEM(XY)"},
      {"$ENDIF", 682, "$ENDIF"},
      {"$ELSE", 682, "$ELSE"},
      {"$ENDDOLAST", 702, ""},
      {"$MaxCalls 10", 774, ""},
      {"$Import 'no_such_file.csv' x", 374, "no_such_file.csv"},
      {"$ImportText 'FILE' x", 842, ""},
      {"$Import name$ x", 566, "name$"},
  };
  WriteFile("FILE", "abc\n");
  for (const Case& c : cases) {
    std::string d = c.directive;
    if (d.find("'FILE'") != std::string::npos) d.replace(d.find("'FILE'"), 6, "'" + Path("FILE") + "'");
    Compile("a = 1\n" + d + "\nb = 2\n");
    SetPlaceholder(1, c.p1);
    if (c.id == 566) SetPlaceholder(2, "$Import");
    EXPECT_EQ(alerts.last_text, LoadMessage(c.id)) << d;
    EXPECT_EQ(Selected(), d) << d;
    EXPECT_FALSE(EquationsCompiled) << d;
  }
}

TEST_F(Directives, ConditionalRegionsFollowTheirConditions) {
  ASSERT_EQ(Solve(
                "$IF UnitSystem(SI)\na = 1\n$ELSE\na = 2\n$ENDIF\n"
                "$IF UnitSystem('kJ')\nkj = 1\n$ELSE\nkj = 2\n$ENDIF\n"
                "$IFNOT PARAMETRIC\nb = 3\n$ELSE\nb = 4\n$ENDIF\n"
                "F$ = 'water'\n"
                "$IF F$ = 'Water'\nc = 5\n$ELSE\nc = 6\n$ENDIF\n"
                "$IF MINMAX OR UNCERTAINTY\nd = 1\n$ELSE\nd = 2\n$ENDIF\n"
                "$IF IntegralTable\ne = 1\n$ELSE\ne = 2\n$ENDIF\n"
                "$IF TableRun# = 1\nf = 1\n$ELSE\nf = 2\n$ELSE\nf = 3\n$ENDIF\n"
                "$IntegralTable x, y\n"),
            0)
      << alerts.last_text;
  EXPECT_EQ(Value("a"), 1);
  EXPECT_EQ(Value("kj"), 1);
  EXPECT_EQ(Value("b"), 3);
  EXPECT_EQ(Value("c"), 5);
  EXPECT_EQ(Value("d"), 2);
  EXPECT_EQ(Value("e"), 1) << "the $INTEGRALTABLE later in the text counts";
  EXPECT_EQ(Value("f"), 2) << "the second $ELSE inverts again";

  // A table run of the Parametric table named TABLE 2.
  Table2 table2;
  InstallParametricTableService(&table2);
  struct Uninstall {
    ~Uninstall() { InstallParametricTableService(nullptr); }
  } uninstall;
  ActiveRun().TableRunNumber = 3;
  UnitInfo().Units = UnitType::Eng;
  Compile(
      "$IF PARAMETRIC = 'Table 2'\nb = 1\n$ENDIF\n"
      "$IF PARAMETRIC = 'Table 3'\nc = 1\n$ENDIF\n"
      "$IF UnitSystem(SI)\nd = 1\n$ENDIF\n"
      "$IF TableRun# > 2\ne = 1\n$ENDIF\n");
  EXPECT_EQ(alerts.count, 0) << alerts.last_text;
  EXPECT_EQ(MainBlock().Equations.size(), 2u);
}

// $IF compares a string variable or an element of a string array, filled
// one element at a time or by an array literal, as the string table compares
// texts: letters of either case, accented ones too, are the same.
TEST_F(Directives, IfOnStringElementsAndAccentedLetters) {
  ASSERT_EQ(Solve("N$[1..3] = ['a', 'b', 'c']\nM$[2] = 'q'\nU$ = '\xC3\x96l\xC3\xA7\xC3\xBCm'\n"
                  "$IF N$[2] = 'B'\na = 1\n$ELSE\na = 2\n$ENDIF\n"
                  "$IF M$[2] = 'q'\nb = 1\n$ELSE\nb = 2\n$ENDIF\n"
                  "$IF U$ = '\xC3\x96L\xC3\x87\xC3\x9CM'\nc = 1\n$ELSE\nc = 2\n$ENDIF\n"
                  "$IF N$[3] = 'b'\nd = 1\n$ELSE\nd = 2\n$ENDIF\n"),
            0)
      << alerts.last_text;
  EXPECT_EQ(Value("a"), 1);
  EXPECT_EQ(Value("b"), 1);
  EXPECT_EQ(Value("c"), 1);
  EXPECT_EQ(Value("d"), 2);
}

// Every condition word in every kind of run, through the directive parser and
// through the compiler's own handling of the conditional directives: $IFNOT
// is the exact negation of $IF and $ELSE takes the other branch, and a row of
// a Min/Max Table or uncertainty table is a Min/Max or uncertainty run.
TEST_F(Directives, IfAndIfNotAreNegationsInEveryKindOfRun) {
  struct Run {
    const char* name;
    int tableRun;
    bool minMax, uncertainty;
  };
  const Run runs[] = {
      {"Solve", 0, false, false},           {"Solve Table", 3, false, false},
      {"Min/Max", 0, true, false},          {"Min/Max Table", 3, true, false},
      {"Uncertainty", 0, false, true},      {"Uncertainty table", 3, false, true},
  };
  struct Condition {
    const char* text;
    std::function<bool(const Run&)> holds;
  };
  const Condition conditions[] = {
      {"PARAMETRIC", [](const Run& r) { return r.tableRun > 0; }},
      {"PARAMETRIC = 'Table 2'", [](const Run& r) { return r.tableRun > 0; }},
      {"PARAMETRIC = 'Table 3'", [](const Run&) { return false; }},
      {"MINMAXTABLE", [](const Run& r) { return r.minMax && r.tableRun > 0; }},
      {"MIN/MAXTTABLE", [](const Run& r) { return r.minMax && r.tableRun > 0; }},
      {"MINMAX", [](const Run& r) { return r.minMax; }},
      {"MIN/MAX", [](const Run& r) { return r.minMax; }},
      {"UNCERTAINTYTABLE", [](const Run& r) { return r.uncertainty && r.tableRun > 0; }},
      {"UNCERTAINTY", [](const Run& r) { return r.uncertainty; }},
      {"TABLERUN# = 3", [](const Run& r) { return r.tableRun == 3; }},
      {"TABLERUN# < 1", [](const Run& r) { return r.tableRun < 1; }},
      {"MACRO", [](const Run&) { return false; }},
      {"DIAGRAMWINDOW", [](const Run&) { return false; }},
      {"UNITSYSTEM(SI)", [](const Run&) { return true; }},
      {"UNITSYSTEM(EN)", [](const Run&) { return false; }},
      {"F$ = 'Water'", [](const Run&) { return true; }},
      {"MINMAX OR UNCERTAINTY", [](const Run& r) { return r.minMax || r.uncertainty; }},
  };
  Table2 table2;
  InstallParametricTableService(&table2);
  const auto parser = Handlers().ParseDirective;
  struct Restore {
    std::function<void(std::string&, bool&)> parser;
    ~Restore() {
      Handlers().ParseDirective = parser;
      InstallParametricTableService(nullptr);
      ActiveRun().MinMaxMode = ActiveRun().UncertaintyMode = false;
    }
  } restore{parser};
  for (bool withParser : {true, false}) {
    Handlers().ParseDirective = withParser ? parser : nullptr;
    for (const Run& run : runs) {
      for (const Condition& c : conditions) {
        const std::string w = c.text;
        const std::string where = std::string(run.name) + ", " + w + (withParser ? "" : ", built-in handling");
        // Each branch names a variable of its own: the ones compiled show
        // which branches were taken.
        ResetCompileState();
        ResetBlocks();
        ActiveRun().TableRunNumber = run.tableRun;
        ActiveRun().MinMaxMode = run.minMax;
        ActiveRun().UncertaintyMode = run.uncertainty;
        Compile("F$ = 'water'\n$IF " + w + "\nifYes = 1\n$ELSE\nifNo = 1\n$ENDIF\n$IFNOT " + w +
                "\nnotYes = 1\n$ELSE\nnotNo = 1\n$ENDIF\n");
        ASSERT_EQ(alerts.count, 0) << where << ": " << alerts.last_text;
        const auto compiled = [](const char* name) { return VariableIndexByName(MainBlock(), name) > 0; };
        const bool holds = c.holds(run);
        EXPECT_EQ(compiled("ifYes"), holds) << where << ": $IF";
        EXPECT_EQ(compiled("ifNo"), !holds) << where << ": $ELSE of $IF";
        EXPECT_EQ(compiled("notYes"), !holds) << where << ": $IFNOT";
        EXPECT_EQ(compiled("notNo"), holds) << where << ": $ELSE of $IFNOT";
      }
    }
  }
}

TEST_F(Directives, StringConditionNeedsACompileTimeValue) {
  // F$ is known only once the block of a and b is solved.
  Compile("a + b = 3\na - b = 1\nF$ = string$(a)\n$IF F$ = '2'\nx = 1\n$ENDIF\n");
  SetPlaceholder(1, "F$");
  // Only compiled: the value is not known, the compilation ends quietly.
  EXPECT_FALSE(EquationsCompiled);
  Solve("y = 2\n$IF G$ = 'ab'\nx = 1\n$ENDIF\n");
  SetPlaceholder(1, "G$");
  EXPECT_EQ(alerts.last_text, LoadMessage(kMsgIfStringNotSet));
}

TEST_F(Directives, ImportThenExportRoundTrips) {
  WriteFile("in.csv", "1.5,2.5\n");
  WriteFile("in.txt", "header line\n3.25 -4.75\n7 8 9\n");
  WriteFile("names.txt", "Propane_X\n");
  const std::string csv = Path("in.csv"), txt = Path("in.txt"), out = Path("out.csv"), outTxt = Path("out.txt"),
                    names = Path("names.txt"), outText = Path("out_text.txt");
  ASSERT_EQ(Solve("$Import '" + csv + "' x, y\n" + "$Import '" + txt + "' /SKIPLINE=1 z w A[1..3]\n" +
                  "$ImportText '" + names + "' Fluid$\n" + "s = x + y + z + w + A[1] + A[2] + A[3]\n" +
                  "$Export '" + out + "' x y z w A[1..3] s Fluid$\n" + "$Export /U '" + outTxt +
                  "' x s:F2\n" + "$ExportText '" + outText + "' Fluid$\n"),
            0)
      << alerts.last_text;
  EXPECT_EQ(Value("x"), 1.5);
  EXPECT_EQ(Value("y"), 2.5);
  EXPECT_EQ(Value("z"), 3.25);
  EXPECT_EQ(Value("w"), -4.75);
  EXPECT_EQ(Value("A[3]"), 9);
  EXPECT_DOUBLE_EQ(Value("s"), 1.5 + 2.5 + 3.25 - 4.75 + 24);
  EXPECT_EQ(Var("x").InUse, -5);
  EXPECT_EQ(ErrorState, 0);
  EXPECT_EQ(ReadFile("out.csv"),
            "1.50000000E+00,2.50000000E+00,3.25000000E+00,-4.75000000E+00,7.00000000E+00,8.00000000E+00,"
            "9.00000000E+00,2.65000000E+01,\"Propane_X\"\n");
  EXPECT_EQ(ReadFile("out.txt"), "-1 -2\nA3 x\nA3 s\n1.50000000E+00\t26.50\n");
  EXPECT_EQ(ReadFile("out_text.txt"), "Propane_X\n");

  // The exported file read back gives the same values.
  ASSERT_EQ(Solve("$Import '" + out + "' x2 y2 z2 w2 B[1..3] s2 G$\nt = x2 + s2\n"), 0) << alerts.last_text;
  EXPECT_EQ(Value("x2"), 1.5);
  EXPECT_EQ(Value("w2"), -4.75);
  EXPECT_EQ(Value("B[2]"), 8);
  EXPECT_EQ(Value("s2"), 26.5);
  EXPECT_EQ(StringByIndex(static_cast<int>(Value("G$"))), "Propane_X");

  // Texts in a comma-separated file are fields of their own in double
  // quotes, whatever they hold, and read back as written.
  const std::string texts = Path("texts.csv");
  ASSERT_EQ(Solve("a$ = 'Pump A, stage 2'\nb$ = 'Rig 3'\nc = 4\n$Export '" + texts + "' a$ b$ c\n"), 0)
      << alerts.last_text;
  EXPECT_EQ(ReadFile("texts.csv"), "\"Pump A, stage 2\",\"Rig 3\",4.00000000E+00\n");
  ASSERT_EQ(Solve("$Import '" + texts + "' a2$ b2$ c2\nd = c2\n"), 0) << alerts.last_text;
  EXPECT_EQ(StringByIndex(static_cast<int>(Value("a2$"))), "Pump A, stage 2");
  EXPECT_EQ(StringByIndex(static_cast<int>(Value("b2$"))), "Rig 3");
  EXPECT_EQ(Value("c2"), 4);
  // With units each text is still one field, quoted once.
  ASSERT_EQ(Solve("a$ = 'a & b'\nc = 4 [m]\n$Export /U '" + texts + "' a$ c\n"), 0) << alerts.last_text;
  EXPECT_EQ(ReadFile("texts.csv"), "\"a & b\",4.00000000E+00 [m]\n");

  // The clipboard: lines are read as the list needs them; an empty
  // clipboard stops a solution with 653.
  clipboard.SetText("10 20\r\n30\r\n");
  ASSERT_EQ(Solve("$Import 'Clipboard' c1 c2 c3\nt = c1 + c2 + c3\n"), 0) << alerts.last_text;
  EXPECT_EQ(Value("t"), 60);
  clipboard.SetText("");
  Solve("$Import Clipboard c1\nt = 1\n");
  EXPECT_EQ(alerts.last_text, LoadMessage(kMsgClipboardEmpty));

  // A source given by a string variable.
  ASSERT_EQ(Solve("F$ = '" + csv + "'\n$Import F$ u v\nt = u * v\n"), 0) << alerts.last_text;
  EXPECT_EQ(Value("t"), 3.75);

  // A line too short for the list: 654 names the file.
  Solve("$Import '" + csv + "' p q r\nt = 1\n");
  SetPlaceholder(1, csv);
  EXPECT_EQ(alerts.last_text, LoadMessage(kMsgEndOfData));
}

TEST_F(Directives, ExportAppendsInTableRunsAndToTheClipboard) {
  const std::string out = Path("runs.csv");
  ExportTableRuns() = {1, 3};
  // A table run: the equations are solved once per run and the recorded
  // directives are worked after each run with its number.
  ASSERT_EQ(Solve("x = 1\n$Export '" + out + "' x:F1 'tag'\n"), 0) << alerts.last_text;
  for (int run = 1; run <= 3; ++run) {
    ActiveRun().TableRunNumber = run;
    MainBlock().Var(VariableIndexByName(MainBlock(), "x")).Value = run;
    RunPostSolveDirectives(run, true);
  }
  EXPECT_EQ(ReadFile("runs.csv"), "1.0,'TAG'\n2.0,'TAG'\n3.0,'TAG'\n");
  // /F exports only in the last run, into a new file.
  const std::string last = Path("last.csv");
  for (int run = 1; run <= 3; ++run) {
    ExecuteExport(run, {"0\x01/F '" + last + "' 'R'"});
  }
  EXPECT_EQ(ReadFile("last.csv"), "'R'\n");
  ActiveRun().TableRunNumber = 0;
  clipboard.SetText("old");
  // A plain solution works the recorded directives itself.
  ASSERT_EQ(Solve("x = 4\n$Export /A /Q 'Clipboard' x:F0 'end'\n"), 0);
  EXPECT_EQ(clipboard.GetText(), "old\r\n4\tEND");
  // An unquoted name that is no string variable.
  ExecuteExport(0, {"0\x01OUT.CSV X"});
  SetPlaceholder(1, "OUT.CSV");
  SetPlaceholder(2, "$Export");
  EXPECT_EQ(ErrorState, kMsgInvalidFileName);
  ErrorState = 0;
  ExecuteExport(0, {"0\x01'" + out + "' X[1..2,1..2,1..2,1..2]"});
  EXPECT_EQ(ErrorState, kMsgThreeDims);
  ErrorState = 0;
}

// "/" and a capital inside a quoted file name is part of the name, not an
// option: the file lands where named and no option is switched on; options
// outside the quotes still count.
TEST_F(Directives, OptionLettersInsideAQuotedNameAreNoOptions) {
  fs::create_directories(dir / "sub");
  WriteAccess().AllowedFolders.push_back(dir.string());
  SetWorkingFolder(dir.string());
  const struct {
    std::string directive, file, text;
  } cases[] = {
      {"$Export 'sub/Hold.csv' y", "sub/Hold.csv", "1.23450000E+03\n"},
      {"$Export 'sub/Data.csv' y", "sub/Data.csv", "1.23450000E+03\n"},  // no /D
      {"$Export 'sub/Notes.csv' y", "sub/Notes.csv", "1.23450000E+03\n"},
      {"$Export '" + Path("sub/Units.csv") + "' y", "sub/Units.csv", "1.23450000E+03\n"},
      {"$Export /D 'sub/Quick.csv' y", "sub/Quick.csv", "1235\n"},  // an option before the name
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Solve("y = 1234.5\n" + c.directive + "\n"), 0) << c.directive << ": " << alerts.last_text;
    EXPECT_EQ(ReadFile(c.file), c.text) << c.directive;
  }
  std::vector<std::string> top;
  for (const auto& e : fs::directory_iterator(dir)) top.push_back(e.path().filename().string());
  EXPECT_EQ(top, std::vector<std::string>{"sub"});
  SetWorkingFolder("");
  WriteAccess().AllowedFolders.pop_back();
}

TEST_F(Directives, RoutineFlagsTraceAndRealParts) {
  // The routine compiler's hooks are put back afterwards for the other tests.
  struct Restore {
    NameCompilerSet names = NameCompilers();
    RoutineVariableResolver resolver = FindOrAddRoutineVariableHook;
    IndexEnvironment env = IndexEnv();
    RoutineCompileHooks routine = RoutineHooks();
    ~Restore() {
      NameCompilers() = names;
      FindOrAddRoutineVariableHook = resolver;
      IndexEnv() = env;
      RoutineHooks() = routine;
      DisposeUserRoutines();
      ForceFullRecompile = false;  // left set by the error inside a function
    }
  } restore;
  DisposeUserRoutines();
  Compile(
      "FUNCTION f(a)\n$Private\n$MaxCalls = 12\n$Arrays On\nf := 2*a\nEND\n"
      "PROCEDURE p(a : b, c)\n$RequiredOutputs 0\nb := a\nc := a\nEND\n"
      "x = f(2)\nCALL p(1 : y, z)\n");
  EXPECT_EQ(alerts.count, 0) << alerts.last_text;
  const FuncProcRec* f = Routine(FindRoutineNumber("f"));
  const FuncProcRec* p = Routine(FindRoutineNumber("p"));
  ASSERT_NE(f, nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(f->isPrivate);
  EXPECT_EQ(f->MaxCalls, 12);
  EXPECT_TRUE(f->UseArrayTable);
  EXPECT_EQ(p->RequiredOuts, 1) << "a value below 1 becomes 1";
  EXPECT_TRUE(MaxCallsUsed);
  Compile("FUNCTION g(a)\n$MaxCalls = 2\ng := a\nEND\nx = g(1)\n");
  EXPECT_EQ(alerts.last_text, LoadMessage(kMsgMaxCallsTooSmall));
  EXPECT_EQ(Routine(FindRoutineNumber("g"))->MaxCalls, 3);

  // $TRACE is read in the second pass of the Solve command.
  ActiveRun().SolveCommandRunning = true;
  ASSERT_EQ(Solve("$Trace T1 T2 T1 nothere /500\nT1 = 1\nT2 = T1 + 1\n"), 0) << alerts.last_text;
  EXPECT_EQ(TraceVariables.size(), 2u);
  EXPECT_EQ(TraceLength, 500);
  ClearTrace();

  // $REAL in complex mode holds the imaginary parts at 0.
  Compile("$Complex On\n$Real a, b[2]\nx = 1\n");
  EXPECT_EQ(RealVariables, (std::vector<std::string>{"A", "B[2]"}));
  EXPECT_EQ(Var("a_i").Value, 0);
  EXPECT_GT(VariableIndexByName(MainBlock(), "B[2]_i"), 0);
  // The names are the text's: a text without $REAL declares none.
  Compile("$Complex On\nx = 1\n");
  EXPECT_TRUE(RealVariables.empty());
  DisposeUserRoutines();
}

TEST_F(Directives, ExportInsideARoutineWritesItsVariables) {
  struct Restore {
    NameCompilerSet names = NameCompilers();
    RoutineVariableResolver resolver = FindOrAddRoutineVariableHook;
    IndexEnvironment env = IndexEnv();
    RoutineCompileHooks routine = RoutineHooks();
    ~Restore() {
      NameCompilers() = names;
      FindOrAddRoutineVariableHook = resolver;
      IndexEnv() = env;
      RoutineHooks() = routine;
      DisposeUserRoutines();
      ForceFullRecompile = false;
    }
  } restore;
  DisposeUserRoutines();
  const std::string out = Path("routine.csv"), outTxt = Path("routine.txt");
  // Values of the last call: numbers in 4 significant digits, strings bare,
  // the format suffix ignored; a name the routine does not have is written
  // as it stands.
  ASSERT_EQ(Solve("FUNCTION f(a)\nb := a/3\nn$ := 'Qz_Mixed'\n$Export '" + out +
                  "' a b:F1 n$ 'tag' nothere\n$Export '" + outTxt + "' a b\nf := b + 1\nEND\nx = f(2)\n"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("x"), 2.0 / 3 + 1, 1e-12);
  EXPECT_EQ(ReadFile("routine.csv"), "2,0.6667,Qz_Mixed,'TAG',NOTHERE\n");
  EXPECT_EQ(ReadFile("routine.txt"), "-1 -2\nA4 a\nA4 b\n2\t0.6667\n");
  EXPECT_EQ(ErrorState, 0);
  // A header for a name the routine does not have gives 564.
  ExecuteExport(0, {"-" + std::to_string(FindRoutineNumber("f")) + "\x01'" + outTxt + "' B ZZ"});
  EXPECT_EQ(ErrorState, kMsgDirectiveVarNotFound);
  ErrorState = 0;
  EXPECT_EQ(ReadFile("routine.txt"), "-1 -1\nA4 b\n0.6667\tZZ\n");

  // A $COMMON name reads the Main variable it stands for.
  ASSERT_EQ(Solve("FUNCTION g(a)\n$Common k\n$Export '" + out + "' k a\ng := a*k\nEND\nk = 5\ny = g(3)\n"), 0)
      << alerts.last_text;
  EXPECT_EQ(Value("y"), 15);
  EXPECT_EQ(ReadFile("routine.csv"), "5,3\n");
  // Array ranges expand to the routine's elements.
  ASSERT_EQ(Solve("PROCEDURE p(a : s)\nX[1] := a\nX[2] := 2*a\ns := X[1] + X[2]\n$Export '" + out +
                  "' X[1..2]\nEND\nCALL p(4 : t)\n"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("t"), 12, 1e-6);
  EXPECT_EQ(ReadFile("routine.csv"), "4,8\n");
}

TEST_F(Directives, DoLastRunRecordsOnlyItsOwnDirectives) {
  SetWorkingFolder(dir.string());  // the exports land in the test's folder
  ASSERT_EQ(Solve("$Export 'main.csv' x\nx = 1\n$DoLast\n$Export 'last.csv' y\ny = x + 1\n$EndDoLast\n"), 0)
      << alerts.last_text;
  EXPECT_EQ(Value("y"), 2);
  EXPECT_EQ(ExportList, (std::vector<std::string>{"0\x01'last.csv' Y"}));
}

TEST_F(Directives, WindowRequests) {
  windows.existing = 9;
  Compile(
      "$ShowWindow Solution Table 2\n$ShowWindow Plot Plot 3\n$HideWindow Arrays\n$HideWindow Diagram\n"
      "$HideWindow Plot\nx = 1\n");
  EXPECT_TRUE(ShowWindowFlags[2]);
  EXPECT_EQ(ShowWindowTabNames[2], "TABLE 2");
  EXPECT_EQ(ShowWindowTabNames[9], "PLOT 3");
  EXPECT_FALSE(HideWindowFlags[8]) << "no Arrays Table window";
  EXPECT_TRUE(HideWindowFlags[7]);
  EXPECT_EQ(windows.hidden, (std::vector<std::string>{"Diagram", "Plot"}));
  Compile("$ShowWindow Comp\n$ShowWindow None\nx = 1\n");
  for (int s = 1; s <= kWindowTableSize; ++s) EXPECT_FALSE(ShowWindowFlags[static_cast<size_t>(s)]) << s;
}

TEST_F(Directives, DiagramInputsBecomeStatements) {
  // Variables the Diagram window refers to exist before the compilation.
  BlockRec& m = MainBlock();
  auto add = [&](const char* name, double value) {
    VariableRec v;
    v.Name = name;
    v.UCName = UpperName(name);
    v.Value = value;
    v.isStringVar = v.UCName.back() == '$';
    m.Variable.push_back(v);
    return m.NVars();
  };
  int X = add("X", 5), H = add("H", 1), Y = add("Y", 2), F = add("F$", 0), G = add("G$", 0);
  (void)H;
  DiagramInputModel& d = DiagramInputs();
  d.IsVisible = true;
  d.TakesInputs = true;
  DiagramTextItem box;
  box.VarNo = X;
  d.TextList.push_back(box);
  box.WindowNo = 0;
  d.TextList.push_back(box);  // the same input twice: warning 821
  DiagramTextItem hidden;
  hidden.VarNo = Y;
  hidden.HideVarNo = 2;  // H holds 1
  d.TextList.push_back(hidden);
  DiagramCheckBox cb;
  cb.Checked = true;
  cb.CheckedStatements = {"C1 = 1", "just words"};
  cb.UncheckedStatements = {"C1 = 0"};
  d.CheckButtonList.push_back(cb);
  DiagramButton load;
  load.ButtonType = TButtonType::LoadBButton;
  load.LinkButtonNo = F;
  load.LinkButtonFileName = "data;1.csv";
  d.ButtonList.push_back(load);
  load.LinkButtonNo = G;
  load.LinkButtonFileName = "a'; Z=7; '";  // would inject Z=7
  d.ButtonList.push_back(load);
  ASSERT_EQ(Solve("W = X + C1\nH = 1\n"), 0) << alerts.last_text;
  EXPECT_EQ(Value("X"), 5);
  EXPECT_EQ(Value("W"), 6);
  EXPECT_EQ(StringByIndex(static_cast<int>(Value("F$"))), "data;1.csv");
  EXPECT_EQ(VariableIndexByName(MainBlock(), "Z"), 0) << "no statement injected";
  EXPECT_EQ(Var("Y").InUse, 0) << "hidden input contributes nothing";
  ASSERT_EQ(warnings.items.size(), 2u);
  SetPlaceholder(1, "X");
  SetPlaceholder(2, "the Main Diagram window");
  EXPECT_EQ(warnings.items[1], LoadMessage(kMsgDiagramInputTwice));
  EXPECT_NE(warnings.items[0].find("a'; Z=7; '"), std::string::npos);
  EXPECT_EQ(DiagramSetCount, 3);
}

TEST_F(Directives, DiagramInputFileGivesTheStatements) {
  WriteFile("inputs.txt", "X = 3\nY = X + 1\n");
  Routes().DiagramInputFileName = Path("inputs.txt");
  ASSERT_EQ(Solve("Z = X * Y\n"), 0) << alerts.last_text;
  EXPECT_EQ(Value("Z"), 12);
  EXPECT_EQ(DiagramSetCount, 1);
  EXPECT_EQ(windows.hidden, (std::vector<std::string>{"Diagram"}));
  // A missing file ends the compilation (its message goes where the
  // messages of such runs go) and nothing is solved.
  Routes().DiagramInputFileName = Path("missing.txt");
  EXPECT_EQ(Solve("Z = 1\n"), -1);
  EXPECT_FALSE(SolutionAvailable());
  Routes().DiagramInputFileName.clear();
}

// Every number form under both conventions: read as the convention means,
// or refused at its line with the compile's message; never a value of 0 (a
// first pass's failed equation once came back from the second pass as a
// statement with its right-hand side gone).
TEST_F(Directives, NumbersAreReadAsTheConventionMeansOrRefusedAtTheirLine) {
  const double kRefused = NAN;
  struct Case {
    bool comma;        // $Keyboard EU before the text
    const char* text;  // the case's lines; a refusal is at the last one
    const char* var;
    double value;
  };
  const Case cases[] = {
      // Equations under the decimal point.
      {false, "x = 2.5 + 1", "x", 3.5},
      {false, "x = 2.5", "x", 2.5},
      {false, "x = -2.5e-1", "x", -0.25},
      {false, "x = 1.5E+3", "x", 1500},
      {false, "x = .5", "x", 0.5},
      {false, "x = max(1.5, 2.5)", "x", 2.5},
      {false, "x = max(2,5)", "x", 5},
      {false, "a[1..2] = [1.5, 2.5]\nx = a[2]", "x", 2.5},
      {false, "x = 2,5", "x", kRefused},
      {false, "x = 1,000.5", "x", kRefused},
      {false, "x = 2.5.1", "x", kRefused},
      // Equations under the decimal comma.
      {true, "x = 2,5 + 1", "x", 3.5},
      {true, "x = 2,5", "x", 2.5},
      {true, "x = -2,5e-1", "x", -0.25},
      {true, "x = 1,5E+3", "x", 1500},
      {true, "x = ,5", "x", 0.5},
      {true, "x = max(1,5; 2,5)", "x", 2.5},
      {true, "a[1..2] = [1,5; 2,5]\nx = a[2]", "x", 2.5},
      {true, "x = 2.5 + 1", "x", kRefused},
      {true, "x = 2.5", "x", kRefused},
      {true, "x = 1.000,5", "x", kRefused},
      {true, "x = 3 + 2.5*4", "x", kRefused},
      {true, "x = max(1.5; 2)", "x", kRefused},
      {true, "a[1..2] = [1.5; 2]", "x", kRefused},
      // Numbers beyond the range of numbers, or too close to 0 to be held.
      {false, "x = 1e-310", "x", 1e-310},
      {false, "x = 1.5e-400", "x", kRefused},
      {true, "x = 1,5e-400", "x", kRefused},
      {false, "x = 1e400", "x", kRefused},
      {false, "x = -1e400", "x", kRefused},
      // Directives.
      {false, "$Constant K# 2.5\nx = K#", "x", 2.5},
      {true, "$Constant K# 2,5\nx = K#", "x", 2.5},
      {true, "$Constant K# 1,5E3\nx = K#", "x", 1500},
      {false, "x = 4\n$Constant K# 1E-400", "x", kRefused},
      // Values of key=value directives: a number as written, or refused at
      // the directive's line; a value cut by a separator leaves a stray word.
      {false, "x = 4\n$VarInfo x GUESS=2.5 LOWER=-INF UPPER=1E+3999 UNITS='m' KEY='x of it'", "x", 4},
      {false, "x = 4\n$VarInfo x GUESS=.5, LOWER=-1E+3999", "x", 4},
      {true, "x = 4\n$VarInfo x GUESS=2,5; LOWER=1,5", "x", 4},
      {false, "x = 4\n$VarInfo x LOWER=3,5", "x", kRefused},
      {false, "x = 4\n$VarInfo x GUESS=3,5", "x", kRefused},
      {false, "x = 4\n$VarInfo x GUESS=3 5", "x", kRefused},
      {true, "x = 4\n$VarInfo x GUESS=3;5", "x", kRefused},
      {true, "x = 4\n$VarInfo x GUESS=3.5", "x", 4},
      {false, "x = 4\n$VarInfo x GUESS=abc", "x", kRefused},
      {false, "x = 4\n$VarInfo x UPPER=1e-400", "x", kRefused},
      {false, "x = 4\n$VarInfo x GUESS=1e400", "x", kRefused},
      {false, "x = 4\n$StopCriteria Res=1E-7, Var=1E-9", "x", 4},
      {true, "x = 4\n$StopCriteria Res=1,5E-7; Var=0,001", "x", 4},
      {false, "x = 4\n$StopCriteria Res=abc", "x", kRefused},
      {false, "x = 4\n$StopCriteria Var=0,001", "x", kRefused},
      {false, "x = 4\n$StopCriteria Res=1E-400", "x", kRefused},
      {false, "x = 4\n$StopCriteria Res=1E-6 5", "x", kRefused},
      {false, "x = 4\n$StopCriteria Iter=abc", "x", kRefused},
      {false, "x = 4\n$IntegralAutoStep Reduce=abc", "x", 4},
      {false, "x = 4\n$IntegralAutoStep Max=0", "x", 4},
      {false, "x = 4\n$TabStops 1 xyz", "x", kRefused},
      {false, "x = 4\n$RequiredOutputs x", "x", kRefused},
      // A decimal mark with no digit is no number, never 0.
      {false, "x = .", "x", kRefused},
      {false, "x = -.", "x", kRefused},
      {false, "x = 2*.", "x", kRefused},
      {false, "x = sin(.)", "x", kRefused},
      {false, "a[1..3] = [1.5, 2.5, .]", "x", kRefused},
      {true, "x = ,", "x", kRefused},
      {false, "x = 4\n$Constant g# . m/s^2", "x", kRefused},
      {false, "x = 2.", "x", 2},
      // Every key of a key=value directive is one it knows (or a documented
      // word it begins), with a value, in its range.
      {false, "x = 4\n$StopCriteria Iterations=100 Residuals=1E-9 VarChange=1E-10 Time=60", "x", 4},
      {false, "x = 4\n$StopCriteria Rse=1e-30", "x", kRefused},
      {false, "x = 4\n$StopCriteria Foo=3", "x", kRefused},
      {false, "x = 4\n$StopCriteria Itr=1", "x", kRefused},
      {false, "x = 4\n$StopCriteria Res=", "x", kRefused},
      {false, "x = 4\n$StopCriteria Iter=0", "x", kRefused},
      {false, "x = 4\n$StopCriteria Res=-1E-6", "x", kRefused},
      {false, "x = 4\n$IntegralAutoStep Vary=1 Min=5 Max=2000 Reduce=1E-3 Increase=1E-5", "x", 4},
      {false, "x = 4\n$IntegralAutoStep Fixed=100 Richardson=On", "x", 4},
      {false, "x = 4\n$IntegralAutoStep Fxed=100", "x", 4},
      {false, "x = 4\n$IntegralAutoStep Richardson=maybe", "x", 4},
      {false, "x = 4\n$IntegralAutoStep Min=-5", "x", 4},
      {false, "x = 4\n$IntegralAutoStep Fixed=-10", "x", 4},
      {false, "x = 4\n$IntegralAutoStep Vary=0", "x", 4},
      {false, "x = 4\n$IntegralAutoStep Reduce=-1E-3", "x", 4},
      {false, "x = 4\n$VarInfo x GUESS=2 LOWER=0 UPPER=5 STYLE=Bold DISPLAY=F2", "x", 4},
      {false, "x = 4\n$VarInfo x GUES=2", "x", kRefused},
      // A display of more digits than a format takes, or digits that are
      // none, is refused rather than shown otherwise; a letter alone keeps
      // the digits.
      {false, "x = 4\n$VarInfo x DISPLAY=F10", "x", kRefused},
      {false, "x = 4\n$VarInfo x DISPLAY=F3x", "x", kRefused},
      {false, "x = 4\n$VarInfo x DISPLAY=F", "x", 4},
      {false, "x = 4\n$VarInfo x DISPLAY=Q3", "x", 4},
      {false, "x = 4\n$VarInfo x STYLE=F3", "x", kRefused},
      {false, "x = 4\n$VarInfo x GUESS=", "x", kRefused},
      {false, "x = 4\n$VarInfo x GUESS= LOWER=0", "x", kRefused},
      // One variable, or one element of an array; a range is refused.
      {false, "x = 4\nh[2] = 1\n$VarInfo h[2] UNITS='m'", "x", 4},
      {false, "x = 4\n$VarInfo h[1..2] UNITS='m'", "x", kRefused},
      {false, "x = 4\n$VarInfo A[1..2,3] UNITS='m'", "x", kRefused},
      // A directive carried out after the solution fails at its line too.
      {false, "x = 4\n$Export 'no_such_folder/x.csv' x", "x", kRefused},
  };
  for (const Case& c : cases) {
    SetUp();
    const std::string text = std::string(c.comma ? "$Keyboard EU\n" : "") + c.text + "\n";
    const int err = Solve(text);
    const std::string lastLine = [&] {
      std::string t = c.text;
      const size_t nl = t.rfind('\n');
      return nl == std::string::npos ? t : t.substr(nl + 1);
    }();
    if (std::isnan(c.value)) {
      EXPECT_NE(err, 0) << text;
      EXPECT_FALSE(alerts.last_text.empty()) << text;
      EXPECT_EQ(Selected(), lastLine) << text;
    } else {
      EXPECT_EQ(err, 0) << text << alerts.last_text;
      EXPECT_DOUBLE_EQ(Value(c.var), c.value) << text;
    }
    TearDown();
  }
}

// A value of $IntegralAutoStep that cannot be read is said at once (607);
// the setting takes its fallback and the compilation goes on. More steps
// at the least than at the most is a warning.
TEST_F(Directives, IntegralAutoStepValuesTakeTheirFallback) {
  struct Case {
    const char* words;
    double IntegralStepSettingsRec::*field;
    double want;
  };
  const IntegralStepSettingsRec d{};
  const Case cases[] = {
      {"Fixed=0", &IntegralStepSettingsRec::IntegralFixedStep, 1.0 / 250},
      {"Fixed=abc", &IntegralStepSettingsRec::IntegralFixedStep, 1.0 / 250},
      {"Min=0", &IntegralStepSettingsRec::IntegralMaxStep, 1.0 / 50},
      {"Max=0", &IntegralStepSettingsRec::IntegralMinStep, 1.0 / 2000},
      {"Max=x Min=100", &IntegralStepSettingsRec::IntegralMaxStep, 1.0 / 100},
      {"Reduce=abc", &IntegralStepSettingsRec::IntegralHalve, d.IntegralHalve},
      {"Fxed=100 Max=4000", &IntegralStepSettingsRec::IntegralMinStep, 1.0 / 4000},
  };
  for (const Case& c : cases) {
    SetUp();
    const std::string text = std::string("$IntegralAutoStep ") + c.words + "\nx = 4\n";
    EXPECT_EQ(Solve(text), 0) << text;
    SetPlaceholder(1, "$INTEGRALAUTOSTEP");
    EXPECT_EQ(alerts.last_text, LoadMessage(kMsgDirectiveSyntax)) << text;
    EXPECT_DOUBLE_EQ(IntegralStepSettings().*c.field, c.want) << text;
    EXPECT_DOUBLE_EQ(Value("x"), 4) << text;
    TearDown();
  }
  SetUp();
  warnings.items.clear();
  EXPECT_EQ(Solve("$IntegralAutoStep Min=50 Max=5\nx = 4\n"), 0);
  EXPECT_TRUE(alerts.last_text.empty()) << alerts.last_text;
  SetPlaceholder(1, "50");
  SetPlaceholder(2, "5");
  const std::string swapped = LoadMessage(kMsgIntegralStepCountsSwapped);
  EXPECT_NE(std::find(warnings.items.begin(), warnings.items.end(), swapped), warnings.items.end()) << swapped;
  TearDown();
  // The relative errors the other way round (the step increased above the
  // error at which it is reduced) are said the same way, given together or
  // one against the other's setting; in order, nothing is said.
  struct Tolerances {
    const char* words;
    const char* increase;
    const char* reduce;
  };
  const Tolerances tolerances[] = {
      {"Reduce=1E-5 Increase=1E-3", "0.001", "0.00001"},
      {"Increase=0.01", "0.01", "0.001"},
      {"Reduce=1E-3 Increase=1E-5", nullptr, nullptr},
  };
  for (const Tolerances& t : tolerances) {
    SetUp();
    warnings.items.clear();
    const std::string text = std::string("$IntegralAutoStep ") + t.words + "\nx = 4\n";
    EXPECT_EQ(Solve(text), 0) << text;
    EXPECT_TRUE(alerts.last_text.empty()) << alerts.last_text;
    bool said = false;
    for (const std::string& w : warnings.items) said = said || w.find("(Increase=") != std::string::npos;
    EXPECT_EQ(said, t.increase != nullptr) << text;
    if (t.increase != nullptr) {
      SetPlaceholder(1, t.increase);
      SetPlaceholder(2, t.reduce);
      const std::string message = LoadMessage(kMsgIntegralToleranceSwapped);
      EXPECT_NE(std::find(warnings.items.begin(), warnings.items.end(), message), warnings.items.end())
          << text << ": " << message;
    }
    TearDown();
  }
}

// A number out of the range of numbers says why it is refused.
TEST_F(Directives, NumbersOutOfRangeSayWhy) {
  EXPECT_NE(Solve("x = 1.5e-400\n"), 0);
  SetPlaceholder(1, "1.5e-400");
  EXPECT_EQ(alerts.last_text, LoadMessage(kMsgNumberTooNearZero));
  EXPECT_NE(Solve("x = 2*1E400\n"), 0);
  SetPlaceholder(1, "1E400");
  EXPECT_EQ(alerts.last_text, LoadMessage(kMsgNumberBeyondRange));
}

// The values of key=value directives under the decimal comma: a comma between
// digits is the decimal comma, not the separator that cut "0,001" to 0.
TEST_F(Directives, DirectiveValuesKeepTheirDecimalComma) {
  Compile("$Keyboard EU\n$StopCriteria Iter=50 Residuals=1E-9 VarChange=0,001\n$VarInfo x GUESS=2,5\ny = 2*x\n");
  EXPECT_EQ(StopCriteria().Iterations, 50);
  EXPECT_DOUBLE_EQ(StopCriteria().ResidTol, 1e-9);
  EXPECT_DOUBLE_EQ(StopCriteria().VarChangeTol, 0.001);
  // Written with a point, as these directives have always been read.
  SetUp();
  Compile("$StopCriteria VarChange=0.002, Residuals=1E-8\n$VarInfo x GUESS=3.5\ny = 2*x\n");
  EXPECT_DOUBLE_EQ(StopCriteria().VarChangeTol, 0.002);
  EXPECT_DOUBLE_EQ(StopCriteria().ResidTol, 1e-8);
}

// A Diagram input whose number cannot be read is refused, never solved as 0:
// its error is put off to the second pass, which must compile it again.
TEST_F(Directives, DiagramInputWithABadNumberIsRefused) {
  WriteFile("inputs.txt", "X = 2.5.1\n");
  Routes().DiagramInputFileName = Path("inputs.txt");
  EXPECT_NE(Solve("Z = X * 2\n"), 0);
  EXPECT_FALSE(SolutionAvailable());
  WriteFile("inputs.txt", "X = 2.5\n");
  ASSERT_EQ(Solve("Z = X * 2\n"), 0) << alerts.last_text;
  EXPECT_EQ(Value("Z"), 5);
  Routes().DiagramInputFileName.clear();
}

TEST_F(Directives, TabStopSyntaxErrorsEndTheCompilation) {
  for (const char* d : {"$TabStops 1 2 3 4 5 6", "$TabStops", "$TabStops 1 xyz"}) {
    Compile(std::string(d) + "\nx = 1\n");
    SetPlaceholder(1, "TABSTOPS");
    EXPECT_EQ(alerts.last_text, LoadMessage(kMsgDirectiveSyntax)) << d;
    EXPECT_EQ(alerts.count, 1) << d << ": no second message";
    EXPECT_FALSE(EquationsCompiled) << d;
  }
  Compile("$TabStops 2 4 cm\nx = 1\n");
  EXPECT_EQ(FormatInfo().TabWidth, (std::array<int32_t, 5>{7559, 15118, 0, 0, 0}));
}

// Truncated and odd directives give a message or nothing, never a crash or
// a hang.
TEST_F(Directives, OddDirectivesAreHandledSoundly) {
  WriteFile("n.csv", "1 2 3\n");
  const std::string n = Path("n.csv"), o = Path("o.csv");
  const std::vector<std::string> odd = {
      "$SAVE", "$SAVELOOKUP", "$Import", "$Import '", "$Export '", "$Export", "$VarInfo", "$VarInfo :",
      "$VarInfo x GUESS=", "$VarInfo x DISPLAY=FX", "$Constant", "$Constant x#", "$Constant k# 1+",
      "$Constant k# *2", "$Constant k# a$", "$Constant k# 2*unknown#", "$TabStops ,,,", "$Reference",
      "$Reference ", "$IF", "$IF ", "$IF X$", "$IF UnitSystem(", "$IF TableRun# =", "$IF TableRun# = x",
      "$ShowWindow", "$HideWindow", "$MaxCalls", "$RequiredOutputs", "$RequiredOutputs x", "$Complex",
      "$Trace", "$Trace /", "$IntegralAutoStep =", "$IntegralAutoStep Fixed=0 Max=x",
      "$Export '" + o + "' X[1..", "$Export '" + o + "' X[..]", "$Export '" + o + "' X[1..1000000000]",
      "$Import '" + n + "' X[3..1] y", "$Import '" + n + "' Z[1..2,1..2,1..2,1..2]",
      "$Import '" + n + "' /SKIPLINE", "$Import '" + n + "' /SKIPLINE=-3 a b", "$IF x$ = 'a' OR",
      "$END", "$ELSE", "$DoLast", "$EndDoLast", "$Bookmark", "$Arrays", "$Real", "$SumRow"};
  for (const std::string& d : odd) {
    Compile(d + "\nq = 1\n");
    EXPECT_TRUE(EquationsCompiled || alerts.count > 0 || ErrorState > 0) << d;
    RunPostSolveDirectives(0, true);
    ErrorState = 0;
  }
  Compile("$VarInfo x DISPLAY=FX\nx = 1\n");
  EXPECT_TRUE(EquationsCompiled);
  Solve("$VarInfo x DISPLAY=FX\nx = 1\n");
  SetPlaceholder(1, "$VARINFO DISPLAY=FX (a style letter A, E, F, G or T and 0 to 9 digits)");
  EXPECT_EQ(alerts.last_text, LoadMessage(kMsgUnrecognizedDirectiveFormat)) << "a display that is no letter and digit";
}

// Counts the reloads of the program's data files a preferences file asks for.
struct DataFileReloads : PreferencesServices {
  int count = 0;
  void ReloadConstantsFile() override { ++count; }
  void ReadUnitsFile(const std::string& /*folder*/) override { ++count; }
};

TEST_F(Directives, IncludedPreferencesNeverMoveThePreferencesFile) {
  DefaultStopCriteria() = StopCriteriaRec{};
  DefaultStopCriteria().Iterations = 77;
  Preferences().RecentFiles = {"/keep/me.zor"};
  fs::create_directories(dir / "elsewhere");
  std::ofstream(dir / "elsewhere" / "SI_DefaultUnits.unt") << "T\tK\r\n";
  Preferences().Folders = {(dir / "elsewhere").string()};
  Preferences().WriteFolders = {"/"};
  const std::string programFolder = ProgramFolder();
  std::vector<uint8_t> bytes = EncodePreferences();
  Preferences().Folders.clear();
  std::ofstream(Path("other.prf"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                           static_cast<std::streamsize>(bytes.size()));
  DefaultStopCriteria() = StopCriteriaRec{};
  PreferencesFileName = "/home/user/.config/zor/ZOR.PRF";
  Preferences().RecentFiles = {"/mine.zor"};
  Preferences().WriteFolders.clear();
  const DefaultUnitsListRec units = DefaultUnitsList();
  DataFileReloads reloads;
  InstallPreferencesServices(&reloads);
  Compile("$Include '" + Path("other.prf") + "'\nx = 1\n");
  InstallPreferencesServices(nullptr);
  EXPECT_EQ(StopCriteria().Iterations, 77) << "the options are read";
  EXPECT_EQ(PreferencesFileName, "/home/user/.config/zor/ZOR.PRF");
  EXPECT_EQ(Preferences().RecentFiles, (std::vector<std::string>{"/mine.zor"}));
  EXPECT_TRUE(Preferences().WriteFolders.empty());
  EXPECT_EQ(ProgramFolder(), programFolder) << "the folder named in the file is not taken";
  // Nor are the units, the constants or the default units read from it.
  EXPECT_EQ(reloads.count, 0);
  EXPECT_EQ(DefaultUnitsList().Lines, units.Lines);
  EXPECT_EQ(DefaultUnitsList().FileName, units.FileName);
  DefaultStopCriteria() = StopCriteriaRec{};
}

}  // namespace
}  // namespace zor
