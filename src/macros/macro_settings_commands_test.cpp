// UNITS, STOPCRIT, VARINFO, DEFVARINFO, LOADLIBRARY and the recorded lines
// of the settings dialogs as statements.
#include "macros/macro_settings_commands.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/prefs.h"
#include "equations/compile_state.h"
#include "equations/vartable.h"
#include "macros/install.h"
#include "shell/options_commands.h"
#include "solver/text_test_fixture.h"

namespace zor {
namespace {

class MacroSettingsTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    InstallMacroEngine();
    heldUnits_ = UnitInfo();
    heldDefaults_ = DefaultVarInfo();
  }
  void TearDown() override {
    UnitInfo() = heldUnits_;
    DefaultVarInfo() = heldDefaults_;
    EquationTextTest::TearDown();
  }
  int Run(const std::string& statement) {
    ClearError();
    MacroCommandContext ctx;
    ctx.inRun = false;
    ExecuteMacroCommand(statement, ctx);
    return ErrorState;
  }
  VariableRec& Var(const char* name) { return MainBlock().Var(VariableIndexByName(MainBlock(), name)); }
  UnitInfoRec heldUnits_;
  DefaultVarArray heldDefaults_;
};

TEST_F(MacroSettingsTest, UnitsAndStopCriteriaAndTheirRecordedLines) {
  const struct {
    const char* statement;
    UnitType units;
    TUnitType t;
    PUnitType p;
  } cases[] = {
      {"UNITS K KPA MOLAR DEG KJ", UnitType::SI, TUnitType::KR, PUnitType::kP},
      {"UNITS R PSIA", UnitType::Eng, TUnitType::KR, PUnitType::kP},
      {"UNITS F KPA", UnitType::SI, TUnitType::CF, PUnitType::kP},
      {"Units C BAR", UnitType::SI, TUnitType::CF, PUnitType::baratm},
      {"UNITS ENG F psia", UnitType::Eng, TUnitType::CF, PUnitType::kP},
      {"UNITS SI C kPa kJ MASS DEG", UnitType::SI, TUnitType::CF, PUnitType::kP},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Run(c.statement), 0) << c.statement;
    EXPECT_EQ(UnitInfo().Units, c.units) << c.statement;
    EXPECT_EQ(UnitInfo().TUnits, c.t) << c.statement;
    EXPECT_EQ(UnitInfo().PUnits, c.p) << c.statement;
  }
  // Another system asks for a compile (the next CHECK gives the variables
  // its units); the same one does not.
  EquationsCompiled = true;
  ASSERT_EQ(Run("UNITS SI C kPa kJ MASS DEG"), 0);
  EXPECT_TRUE(EquationsCompiled);
  ASSERT_EQ(Run("UNITS ENG F psia"), 0);
  EXPECT_FALSE(EquationsCompiled);
  ASSERT_EQ(Run("UNITS K KPA MOLAR RAD J"), 0);
  EXPECT_EQ(UnitInfo().Specific, SpecificType::Molar);
  EXPECT_EQ(UnitInfo().Trig, TrigType::Radians);
  EXPECT_EQ(UnitInfo().EUnits, EnergyType::Joule);
  // The line the unit settings record replays to the same record.
  UnitInfoRec u;
  u.Units = UnitType::Eng;
  u.TUnits = TUnitType::KR;
  u.PUnits = PUnitType::baratm;
  u.Specific = SpecificType::Molar;
  u.Trig = TrigType::Radians;
  u.RDConv = 1.0;
  UnitInfo() = UnitInfoRec{};
  ASSERT_EQ(Run(UnitsMacroLine(u)), 0) << UnitsMacroLine(u);
  EXPECT_EQ(UnitInfo(), u) << UnitsMacroLine(u);

  ASSERT_EQ(Run("STOPCRIT IT=250 TIME=3600 RES=1E-9 VAR=1E-12"), 0);
  EXPECT_EQ(StopCriteria().Iterations, 250);
  EXPECT_EQ(StopCriteria().Time, 3600);
  EXPECT_EQ(StopCriteria().ResidTol, 1e-9);
  EXPECT_EQ(StopCriteria().VarChangeTol, 1e-12);
  ASSERT_EQ(Run("STOPCRIT IT 100"), 0);
  EXPECT_EQ(StopCriteria().Iterations, 100);
  EXPECT_EQ(StopCriteria().ResidTol, 1e-9);
  // A tolerance of zero asks for as close as the arithmetic goes.
  ASSERT_EQ(Run("STOPCRIT RES=0"), 0);
  EXPECT_EQ(StopCriteria().ResidTol, 0.0);
  ASSERT_EQ(Run("STOPCRIT RES=1E-9"), 0);
  // Values the Stop Criteria settings would refuse fail the statement with
  // a message of its own; the criteria stay as they were.
  for (const char* refused : {"STOPCRIT RES=abc", "STOPCRIT RES=nan", "STOPCRIT RES=-1",
                              "STOPCRIT VAR=inf", "STOPCRIT VAR=2", "STOPCRIT IT=-5", "STOPCRIT IT=0",
                              "STOPCRIT IT=40000", "STOPCRIT TIME=0",
                              // Read as $StopCriteria reads them: a comma between
                              // digits does not cut the number, a stray word or an
                              // unknown key is no criterion.
                              "STOPCRIT IT=1,5", "STOPCRIT RES=1,5e-6", "STOPCRIT IT=100 RES=1e-6 junk",
                              "STOPCRIT ITR=5", "STOPCRIT RSE=1e-7", "STOPCRIT RES=", "STOPCRIT IT=."}) {
    EXPECT_EQ(Run(refused), kMsgStoredText) << refused;
    EXPECT_EQ(LoadMessage(ErrorState).rfind("STOPCRIT: ", 0), 0u) << LoadMessage(ErrorState);
    EXPECT_EQ(StopCriteria().Iterations, 100) << refused;
    EXPECT_EQ(StopCriteria().Time, 3600) << refused;
    EXPECT_EQ(StopCriteria().ResidTol, 1e-9) << refused;
    EXPECT_EQ(StopCriteria().VarChangeTol, 1e-12) << refused;
  }
  // A word that is no unit word fails UNITS; the words before it stand.
  EXPECT_EQ(Run("UNITS K XYZ"), kMsgStoredText);
  EXPECT_NE(LoadMessage(ErrorState).find("XYZ is not a unit word"), std::string::npos) << LoadMessage(ErrorState);
  EXPECT_EQ(UnitInfo().TUnits, TUnitType::KR);
  StopCriteriaRec s;
  s.Iterations = 77;
  s.Time = 12;
  s.ResidTol = 3e-7;
  s.VarChangeTol = 4e-10;
  ASSERT_EQ(Run(StopCritMacroLine(s)), 0) << StopCritMacroLine(s);
  EXPECT_EQ(StopCriteria().Iterations, 77);
  EXPECT_EQ(StopCriteria().Time, 12);
  EXPECT_DOUBLE_EQ(StopCriteria().ResidTol, 3e-7);
  EXPECT_DOUBLE_EQ(StopCriteria().VarChangeTol, 4e-10);
}

TEST_F(MacroSettingsTest, VariableInformation) {
  // Solved: N's value stands to be taken as a guess.
  ASSERT_EQ(Solve("X = 1\nN = 2.6\nT = 1"), 0);
  ASSERT_EQ(Run("VARINFO T GUESS=300 LOWER=200 UPPER=1000 DISPLAY=F2 UNITS='K'"), 0) << LoadMessage(ErrorState);
  const VariableRec& t = Var("T");
  EXPECT_EQ(t.Guess, 300);
  EXPECT_EQ(t.Lower, 200);
  EXPECT_EQ(t.Upper, 1000);
  EXPECT_EQ(t.DisplayF.Style, DecStyle::FixedDecimal);
  EXPECT_EQ(t.DisplayF.Digits, 2);
  EXPECT_EQ(t.Units, "K");
  // The dialog records negative and open limits: they are read as such.
  ASSERT_EQ(Run("VARINFO  X   LOWER=-INF UPPER=-5"), 0) << LoadMessage(ErrorState);
  EXPECT_EQ(Var("X").Lower, kOpenLower);
  EXPECT_EQ(Var("X").Upper, -5);
  const int digits = Var("X").DisplayF.Digits;
  ASSERT_EQ(Run("VARINFO X GUESS=N DISPLAY=FX"), 0);
  EXPECT_EQ(Var("X").Guess, 3);
  EXPECT_EQ(Var("X").DisplayF.Style, DecStyle::FixedDecimal);
  EXPECT_EQ(Var("X").DisplayF.Digits, digits);
  // The digits are one number (F07 is seven); more than a format takes (the
  // dialog's 9) is refused and changes nothing, never read as F1 or as F9.
  ASSERT_EQ(Run("VARINFO X DISPLAY=F07"), 0);
  EXPECT_EQ(Var("X").DisplayF.Digits, 7);
  for (const char* display : {"F10", "E12"}) {
    EXPECT_EQ(Run(std::string("VARINFO X DISPLAY=") + display), kMsgStoredText) << display;
    EXPECT_NE(LoadMessage(ErrorState).find(std::string("DISPLAY=") + display), std::string::npos)
        << LoadMessage(ErrorState);
    EXPECT_EQ(Var("X").DisplayF, (DecForm{DecStyle::FixedDecimal, 7})) << display;
  }
  ASSERT_EQ(Run("VARINFO X 5"), 0);
  EXPECT_EQ(Var("X").Guess, 5);
  EXPECT_EQ(Run("VARINFO X FOO"), kMsgVarInfoInstruction);
  EXPECT_EQ(Var("X").Guess, 5);
  // A value is read as $VarInfo reads it: a comma between digits belongs to
  // the number (grouping 1,000, a comma that is no decimal mark refused), and
  // a lone decimal mark is no number.
  ASSERT_EQ(Run("VARINFO X UPPER=1,000"), 0) << LoadMessage(ErrorState);
  EXPECT_EQ(Var("X").Upper, 1000);
  for (const char* refused : {"VARINFO X LOWER=1,3", "VARINFO X 1,5", "VARINFO X GUESS=."}) {
    EXPECT_EQ(Run(refused), kMsgVarInfoInstruction) << refused;
    EXPECT_EQ(Var("X").Guess, 5) << refused;
    EXPECT_EQ(Var("X").Upper, 1000) << refused;
  }
  ASSERT_EQ(Run("VARINFO X UNITS=kPa"), 0);
  EXPECT_EQ(Var("X").Units, "KPA");
  // Information for a variable that is not there is refused, not stored
  // under a new name.
  for (const char* missing : {"VARINFO NOSUCH GUESS=1", "VARINFO NOSUB/X GUESS=1", "RESET X NOSUCH"}) {
    EXPECT_EQ(Run(missing), kMsgVariableMissing) << missing;
    EXPECT_EQ(VariableIndexByName(MainBlock(), "NOSUCH"), 0) << missing;
  }

  const DefaultVarArray user = UserDefaultVarInfo();
  ASSERT_EQ(Run("DEFVARINFO T UPPER=INFINITY LOWER=-INF GUESS=2 UNITS='kPa'"), 0);
  // The open document's default information, never the user's.
  EXPECT_EQ(UserDefaultVarInfo(), user);
  const DefaultVarInfoRec& d = DefaultVarInfo()['T' - 'A'];
  EXPECT_EQ(d.Upper, kOpenUpper);
  EXPECT_EQ(d.Lower, kOpenLower);
  EXPECT_EQ(d.Guess, 2);
  EXPECT_EQ(d.Units, "kPa");
  EXPECT_EQ(Run("DEFVARINFO 7 GUESS=1"), kMsgUnrecognizedCommand);
  EXPECT_EQ(Run("DEFVARINFO P GUESS=abc"), kMsgVarInfoNumber);
  EXPECT_EQ(DefaultVarInfo()['P' - 'A'].Guess, heldDefaults_['P' - 'A'].Guess);

  EXPECT_EQ(Run("LOADLIBRARY 'MyLib.lib'"), kMsgLibraryNotLoaded);
  EXPECT_EQ(Run("LoadLib /no/such/folder/lib.lib"), kMsgLibraryNotLoaded);
}

}  // namespace
}  // namespace zor
