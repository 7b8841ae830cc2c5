// The Preferences dialog's model: the unit page, tab stops, plot sizes, the
// checks that keep the dialog open, OK, Cancel, Store and Load.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/engine.h"
#include "app/preferences_model.h"
#include "core/binio.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "equations/compiler.h"

namespace zor {
namespace {

class SoundAlerts : public HeadlessAlertHost {
 public:
  void PlaySoundFile(const std::string& path) override { sounds.push_back(path); }
  void Beep() override { sounds.push_back("beep"); }
  std::vector<std::string> sounds;
};

class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineSetup setup;
    setup.Hosts.Alerts = &alerts;
    StartEngine(setup);
    SetFactoryDefaults();
    heldDecimal = DecimalSeparator;
    heldList = ListSeparator;
    dir = std::filesystem::temp_directory_path() / ("zor_prefs_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    DecimalSeparator = heldDecimal;
    ListSeparator = heldList;
    std::filesystem::remove_all(dir);
    InstallAlertHost(nullptr);
    SetFactoryDefaults();
    ResetEngineState();
  }
  SoundAlerts alerts;
  char heldDecimal = '.', heldList = ',';
  std::filesystem::path dir;
};

TEST_F(PreferencesTest, EnglishUnitsOfferPsiaAndAtmAndReadAStoredMPaAsAtm) {
  UnitInfo().Units = UnitType::Eng;
  struct Case {
    PUnitType stored, shown;
  };
  for (Case c : {Case{PUnitType::MPa, PUnitType::baratm}, Case{PUnitType::Pa, PUnitType::kP},
                 Case{PUnitType::baratm, PUnitType::baratm}, Case{PUnitType::kP, PUnitType::kP}}) {
    UnitInfo().PUnits = c.stored;
    PreferencesModel m(kPrefsTabUnitSystem);
    const UnitPageLabels l = m.FixSIEng();
    EXPECT_EQ(UnitInfo().PUnits, c.shown);
    EXPECT_EQ(l.Pressure[0], "psia");
    EXPECT_EQ(l.Pressure[1], "atm");
    EXPECT_FALSE(l.PressureVisible[2]);
    EXPECT_FALSE(l.PressureVisible[3]);
    EXPECT_FALSE(l.EnergyVisible);
    m.Cancel();
    EXPECT_EQ(UnitInfo().PUnits, c.stored);  // Cancel undoes what opening changed
  }
  // Choosing English units in the dialog sets kJ; a record filled as
  // English keeps its own energy unit through OK.
  UnitInfo().EUnits = EnergyType::Joule;
  {
    PreferencesModel m(kPrefsTabUnitSystem);
    ASSERT_TRUE(m.Ok());
    EXPECT_EQ(UnitInfo().EUnits, EnergyType::Joule);
  }
  UnitInfo().Units = UnitType::SI;
  PreferencesModel m(kPrefsTabUnitSystem);
  m.SetUnitSystem(UnitType::Eng);
  ASSERT_TRUE(m.Ok());
  EXPECT_EQ(UnitInfo().EUnits, EnergyType::kJoule);
}

TEST_F(PreferencesTest, TabStopsAreReadInTheTabUnit) {
  PreferencesModel m(kPrefsTabEquations, 96);
  m.f.TabUnit = 2;  // inches
  std::array<int32_t, 5> stops{};
  m.f.TabStops = "";
  ASSERT_TRUE(m.ReadTabStops(stops));
  EXPECT_EQ(stops, (std::array<int32_t, 5>{3782, 0, 0, 0, 0}));  // 0.394 in at 96 px/in
  m.f.TabStops = "1 2 3 4 5 6";
  ASSERT_TRUE(m.ReadTabStops(stops));
  EXPECT_EQ(stops, (std::array<int32_t, 5>{9600, 19200, 28800, 38400, 48000}));
  m.f.TabStops = "  0.5,1.25";
  ASSERT_TRUE(m.ReadTabStops(stops));
  EXPECT_EQ(stops, (std::array<int32_t, 5>{4800, 12000, 0, 0, 0}));
  for (const char* bad : {"1 x", "-1", "1.2.3"}) {
    m.f.TabStops = bad;
    EXPECT_FALSE(m.ReadTabStops(stops)) << bad;
  }
  // With a decimal comma and ";" between items a comma is the decimal mark.
  DecimalSeparator = ',';
  ListSeparator = ';';
  m.f.TabStops = "1,5;2";
  ASSERT_TRUE(m.ReadTabStops(stops));
  EXPECT_EQ(stops, (std::array<int32_t, 5>{14400, 19200, 0, 0, 0}));
  // Centimetres, and the toggle that converts the shown stops.
  DecimalSeparator = '.';
  ListSeparator = ',';
  m.f.TabUnit = 1;
  m.f.TabStops = "2.54";
  ASSERT_TRUE(m.ReadTabStops(stops));
  EXPECT_EQ(stops[0], 9600);
  ASSERT_TRUE(m.ToggleTabUnit());
  EXPECT_EQ(m.TabUnitName(), "in");
  EXPECT_EQ(m.f.TabStops, "1.00");

  // A bad field keeps the dialog open on the Equations page with the error sound.
  m.f.TabStops = "one";
  PrefsFieldError e;
  const FormatInfoRec before = FormatInfo();
  EXPECT_FALSE(m.Ok(&e));
  EXPECT_EQ(e.Tab, kPrefsTabEquations);
  EXPECT_EQ(e.Field, PrefsField::TabStops);
  EXPECT_EQ(alerts.sounds.size(), 1u);
  EXPECT_EQ(FormatInfo(), before);
}

TEST_F(PreferencesTest, PlotSizesAreCheckedInPixelsAndStepOnePixelAtATime) {
  PreferencesModel m(kPrefsTabPlots, 96);
  m.f.PlotUnit = 2;
  int px = 0;
  EXPECT_FALSE(m.ReadPlotSize("0.1", false, px));  // 9.6 pixels
  EXPECT_TRUE(m.ReadPlotSize("1", false, px));
  EXPECT_EQ(px, 96);
  EXPECT_FALSE(m.ReadPlotSize("400", true, px));  // 38400 pixels
  m.f.PlotWidth = "0.1";
  PrefsFieldError e;
  EXPECT_FALSE(m.Ok(&e));
  EXPECT_EQ(e.Field, PrefsField::PlotWidth);

  m.f.PlotWidthPx = 3;
  m.f.PlotHeightPx = 52;
  for (int i = 0; i < 5; ++i) {
    m.StepPlotWidth(-1);
    m.StepPlotHeight(-1);
  }
  EXPECT_EQ(m.f.PlotWidthPx, 1);
  EXPECT_EQ(m.f.PlotHeightPx, 50);
  m.f.PlotHeightPx = 31999;
  m.StepPlotHeight(1);
  m.StepPlotHeight(1);
  EXPECT_EQ(m.f.PlotHeightPx, 32000);

  // The scale factor of the plot window enters the conversion, both ways.
  PreferencesModel scaled(kPrefsTabPlots, 96, 2.0, 1.0);
  scaled.f.PlotUnit = 2;
  EXPECT_EQ(scaled.PlotSizeText(192, false), "1.00");
  ASSERT_TRUE(scaled.ReadPlotSize("1", false, px));
  EXPECT_EQ(px, 192);

  PreferencesModel fonts(kPrefsTabPlots, 96);
  for (const char* bad : {"3", "129", "x"}) {
    fonts.f.PlotFontSize = bad;
    EXPECT_FALSE(fonts.Ok(&e)) << bad;
    EXPECT_EQ(e.Field, PrefsField::PlotFontSize);
  }
}

TEST_F(PreferencesTest, ChecksRefuseBadStopCriteriaAndApplyNothing) {
  struct Case {
    void (*set)(PrefsFields&);
    PrefsField field;
  };
  const Case cases[] = {
      {[](PrefsFields& f) { f.Iterations = "0"; }, PrefsField::Iterations},
      {[](PrefsFields& f) { f.Iterations = "32761"; }, PrefsField::Iterations},
      {[](PrefsFields& f) { f.ResidTol = "-1E-6"; }, PrefsField::ResidTol},
      {[](PrefsFields& f) { f.VarChangeTol = "1.5"; }, PrefsField::VarChangeTol},
      {[](PrefsFields& f) { f.Time = "0"; }, PrefsField::Time},
      {[](PrefsFields& f) {
         f.FixedStep = false;
         f.IncreaseTol = "0.01";
         f.ReduceTol = "0.001";
       },
       PrefsField::IncreaseTol},
  };
  const StopCriteriaRec stop = StopCriteria();
  for (const Case& c : cases) {
    PreferencesModel m(kPrefsTabStopCrit);
    m.f.ShowSum = !FormatInfo().ShowSum;  // another page's change: not applied either
    c.set(m.f);
    PrefsFieldError e;
    EXPECT_FALSE(m.Ok(&e));
    EXPECT_EQ(e.Field, c.field);
    EXPECT_EQ(StopCriteria(), stop);
    EXPECT_NE(FormatInfo().ShowSum, m.f.ShowSum);
  }
  PreferencesModel m(kPrefsTabStopCrit);
  m.f.Iterations = "100";
  m.f.ResidTol = "1E-5";
  ASSERT_TRUE(m.Ok());
  EXPECT_EQ(StopCriteria().Iterations, 100);
  EXPECT_DOUBLE_EQ(StopCriteria().ResidTol, 1e-5);
}

TEST_F(PreferencesTest, RecentFilesComplexAndCancel) {
  FormatInfo().NFileList = 5;
  {
    PreferencesModel m(kPrefsTabOptions);
    m.f.RecentFiles = false;
    ASSERT_TRUE(m.Ok());
    EXPECT_EQ(FormatInfo().NFileList, 0);
  }
  {
    PreferencesModel m(kPrefsTabOptions);
    m.f.RecentFiles = true;
    ASSERT_TRUE(m.Ok());
    EXPECT_EQ(FormatInfo().NFileList, 8);
  }
  // Complex algebra with degrees asks message 263; No keeps degrees.
  UnitInfo().Trig = TrigType::Degrees;
  alerts.answer = kModalNo;
  {
    PreferencesModel m(kPrefsTabComplex);
    m.f.Complex = true;
    ASSERT_TRUE(m.Ok());
    EXPECT_NE(alerts.last_text.find("Radians are preferable"), std::string::npos);
    EXPECT_EQ(UnitInfo().Trig, TrigType::Degrees);
    EXPECT_TRUE(MainBlock().doComplex);
  }
  MainBlock().doComplex = false;
  alerts.answer = kModalYes;
  {
    PreferencesModel m(kPrefsTabComplex);
    m.f.Complex = true;
    m.f.UsingJ = true;
    ASSERT_TRUE(m.Ok());
    EXPECT_EQ(UnitInfo().Trig, TrigType::Radians);
    EXPECT_DOUBLE_EQ(UnitInfo().RDConv, 1.0);
    EXPECT_EQ(ImaginaryUnitChar, 'j');
  }
  MainBlock().doComplex = false;
  // The Arrays option the user changes holds for the open document at once.
  for (const bool arrays : {false, true}) {
    MainBlock().UseArrayTable = !arrays;
    PreferencesModel m(kPrefsTabOptions);
    m.f.UseArrayWindow = arrays;
    ASSERT_TRUE(m.Ok());
    EXPECT_EQ(FormatInfo().UseArrayWindow, arrays);
    EXPECT_EQ(MainBlock().UseArrayTable, arrays) << "the document's Main follows the option";
  }

  // Cancel puts back every record, the unit buttons' changes included.
  const FormatInfoRec format = FormatInfo();
  const UnitInfoRec units = UnitInfo();
  const StopCriteriaRec stop = StopCriteria();
  PreferencesModel m(kPrefsTabUnitSystem);
  m.SetUnitSystem(UnitType::Eng);
  m.SetTrig(TrigType::Degrees);
  m.f.Iterations = "77";
  m.f.UseArrayWindow = false;
  ASSERT_TRUE(m.Ok());
  EXPECT_EQ(StopCriteria().Iterations, 77);
  m.Cancel();
  EXPECT_TRUE(MainBlock().UseArrayTable);
  EXPECT_EQ(FormatInfo(), format);
  EXPECT_EQ(UnitInfo(), units);
  EXPECT_EQ(StopCriteria(), stop);
}

// OK with a new default file folder reads the system files from it at once:
// its units list is the list in use, and no restart is needed. A folder
// without a units file is not taken.
TEST_F(PreferencesTest, OkReadsANewDefaultFileFolderAtOnce) {
  const std::string held = ProgramFolder();
  const std::filesystem::path bare = dir / "bare", sys = dir / "sys";
  std::filesystem::create_directories(bare);
  std::filesystem::create_directories(sys);
  std::filesystem::copy_file(std::filesystem::path(held) / kSystemUnitsFileName, sys / kSystemUnitsFileName);
  for (const auto& d : {bare, sys}) {
    std::string why;
    ASSERT_TRUE(WriteUnitsListFile((d / "SI_DefaultUnits.unt").string(), {"furlong", d.filename().string()}, &why));
  }
  const std::vector<std::string> before = DefaultUnitsList().Lines;
  {
    PreferencesModel m(kPrefsTabOptions);
    m.f.Folders[0] = bare.string();
    ASSERT_TRUE(m.Ok());
  }
  EXPECT_EQ(ProgramFolder(), held);
  EXPECT_EQ(DefaultUnitsList().Lines, before);
  {
    PreferencesModel m(kPrefsTabOptions);
    m.f.Folders[0] = sys.string();
    ASSERT_TRUE(m.Ok());
  }
  EXPECT_EQ(ProgramFolder(), sys.string());
  EXPECT_EQ(DefaultUnitsList().Lines, (std::vector<std::string>{"furlong", "sys"}));
  SetProgramFolder(held);
}

TEST_F(PreferencesTest, StoreThenLoadGivesBackTheRecordsAndCancelUndoesALoad) {
  const std::string file = (dir / "mine.prf").string();
  {
    PreferencesModel m(kPrefsTabOptions);
    m.SetUnitSystem(UnitType::Eng);
    m.f.Iterations = "321";
    m.f.Sounds = {1, 2, 3, 4, 5};
    m.f.Folders[2] = "/tmp/macros";
    ASSERT_TRUE(m.Store(file));
  }
  const FormatInfoRec format = FormatInfo();
  const UnitInfoRec units = UnitInfo();
  const StopCriteriaRec stop = StopCriteria();
  EXPECT_EQ(stop.Iterations, 321);
  EXPECT_EQ(DefaultStopCriteria(), stop);
  EXPECT_EQ(PreferencesFileName, file);

  // Other settings, then Load: the stored records come back.
  SetFactoryDefaults();
  PreferencesModel m(kPrefsTabOptions);
  ASSERT_TRUE(m.Load(file));
  EXPECT_TRUE(m.DidLoad());
  EXPECT_EQ(FormatInfo(), format);
  EXPECT_EQ(UnitInfo(), units);
  EXPECT_EQ(StopCriteria(), stop);
  EXPECT_EQ(m.f.Iterations, "321");
  EXPECT_EQ(m.f.Folders[2], "/tmp/macros");
  // Cancel undoes the load.
  m.Cancel();
  EXPECT_EQ(StopCriteria().Iterations, 250);
  EXPECT_EQ(UnitInfo().Units, UnitType::SI);

  // A file that cannot be read changes nothing.
  const std::string bad = (dir / "bad.prf").string();
  FILE* fp = std::fopen(bad.c_str(), "wb");
  std::fputs("short", fp);
  std::fclose(fp);
  PreferencesModel again(kPrefsTabOptions);
  const std::string heldName = PreferencesFileName;
  EXPECT_FALSE(again.Load(bad));
  EXPECT_EQ(PreferencesFileName, heldName);
  EXPECT_EQ(StopCriteria().Iterations, 250);
}

// Every record the dialog fills from, in stored form.
std::vector<uint8_t> AllRecords() {
  ByteWriter w;
  WriteFormatInfo(w, FormatInfo());
  WriteFormatInfo(w, DefaultFormatInfo());
  WriteUnitInfo(w, UnitInfo());
  WriteUnitInfo(w, DefaultUnitInfo());
  WriteStopCriteria(w, StopCriteria());
  WriteStopCriteria(w, DefaultStopCriteria());
  const IntegralStepSettingsRec& is = IntegralStepSettings();
  w.I32(is.IntegralCutEveryNSteps);
  for (double x : {is.IntegralMinStep, is.IntegralMaxStep, is.IntegralHalve, is.IntegralDouble, is.IntegralFixedStep})
    w.F64(x);
  w.Bool(is.IntegralRichardson);
  w.Bool(MainBlock().doComplex);
  w.Bool(MainBlock().UseArrayTable);
  w.U8(static_cast<uint8_t>(ImaginaryUnitChar));
  for (const auto& f : Preferences().Folders) w.ShortString(f, 255);
  return w.data();
}

// Filling the dialog and pressing OK without touching a field is the
// identity on every record, whichever command opened it, however often: the
// step counts and tab stops it shows are rounded forms of the values.
TEST_F(PreferencesTest, OkWithNothingTouchedChangesNoRecord) {
  const auto customised = [] {
    FormatInfoRec& f = FormatInfo();
    f.TabWidthUnit = 1;
    f.TabWidth = {2000, 4100, 0, 0, 0};
    f.IntegralMinStep = 0.0005;  // 2000 steps, more than the 50 of the largest step
    f.IntegralMaxStep = 0.02;
    f.IntegralFixedStep = -0.003;
    f.PlotWidth = 333;
    f.AxisFontNo = {1, 2, 3, 0};
    f.AxisSizeNo = {9, 10, 11, 12};
    f.PrintExactly = 4;
    f.PFontNo = 5;
    f.Usingj = false;
    f.AutoSaveMinutes = 7;
    StopCriteria().ResidTol = 3.3e-7;
    StopCriteria().VarChangeTol = 1.23456789e-9;
    f.RichardsonExtrap = true;
    UnitInfo().Units = UnitType::Eng;
    UnitInfo().PUnits = PUnitType::baratm;
    UnitInfo().EUnits = EnergyType::Joule;
    IntegralStepSettings().IntegralMinStep = f.IntegralMinStep;
    IntegralStepSettings().IntegralMaxStep = f.IntegralMaxStep;
    IntegralStepSettings().IntegralFixedStep = f.IntegralFixedStep;
    IntegralStepSettings().IntegralHalve = 0.0017;
    Preferences().Folders = {"/nowhere/data", "/nowhere/lib", ""};
    MainBlock().UseArrayTable = !f.UseArrayWindow;  // as a batch solve leaves it
  };
  for (const bool custom : {false, true}) {
    for (const int tab : {kPrefsTabUnitSystem, kPrefsTabStopCrit, kPrefsTabOptions}) {
      SCOPED_TRACE(std::string(custom ? "customised, " : "factory, ") + PrefsTabCaption(tab));
      SetFactoryDefaults();
      IntegralStepSettings() = DefaultIntegralStepSettings();
      Preferences().Folders.assign(3, std::string());
      if (custom) customised();
      const std::vector<uint8_t> before = AllRecords();
      const double maxStep = IntegralStepSettings().IntegralMaxStep;
      for (int round = 0; round < 2; ++round) {
        PreferencesModel m(tab, 96);
        ASSERT_TRUE(m.Ok());
        EXPECT_EQ(AllRecords(), before) << "round " << round;
      }
      EXPECT_EQ(IntegralStepSettings().IntegralMaxStep, maxStep);
    }
  }
}

// A document's records in effect (an included preferences file's screen
// font and recent-file count) stay the document's: OK makes a default only
// of what the user changed in the dialog.
// The Integration page names the step counts as $IntegralAutoStep and the
// help do: Min= the smallest number of steps (one over the largest step),
// Max= the largest; at the defaults 50 and 2000, reconsidered every step.
TEST_F(PreferencesTest, IntegrationPageCountsStepsAsTheDirectiveDoes) {
  IntegralStepSettings() = IntegralStepSettingsRec{};
  {
    PreferencesModel m(kPrefsTabIntegration);
    EXPECT_EQ(m.f.MinSteps, "50");
    EXPECT_EQ(m.f.MaxSteps, "2000");
    EXPECT_EQ(m.f.Interval, "1");
    m.f.FixedStep = false;
    m.f.MinSteps = "100";
    m.f.MaxSteps = "4000";
    ASSERT_TRUE(m.Ok());
  }
  EXPECT_DOUBLE_EQ(IntegralStepSettings().IntegralMaxStep, 1.0 / 100);
  EXPECT_DOUBLE_EQ(IntegralStepSettings().IntegralMinStep, 1.0 / 4000);
  PreferencesModel m(kPrefsTabIntegration);
  m.f.FixedStep = false;
  m.f.MinSteps = "5000";  // above the 4000 at the most
  PrefsFieldError e;
  EXPECT_FALSE(m.Ok(&e));
  EXPECT_EQ(e.Field, PrefsField::MaxSteps);
  IntegralStepSettings() = IntegralStepSettingsRec{};
}

TEST_F(PreferencesTest, OkMakesDefaultsOnlyOfWhatTheUserChanged) {
  FormatInfo().SFontNo = 6;
  FormatInfo().NFileList = 0;
  const FormatInfoRec defaults = DefaultFormatInfo();
  {
    PreferencesModel m(kPrefsTabUnitSystem);
    ASSERT_TRUE(m.Ok());
  }
  EXPECT_EQ(DefaultFormatInfo(), defaults);
  EXPECT_EQ(FormatInfo().SFontNo, 6);
  PreferencesModel m(kPrefsTabDisplay);
  m.f.SFontNo = 2;
  ASSERT_TRUE(m.Ok());
  EXPECT_EQ(DefaultFormatInfo().SFontNo, 2);
  EXPECT_EQ(DefaultFormatInfo().NFileList, defaults.NFileList);
}

TEST(PreferencesHelp, ContextsFollowTheTabs) {
  const int expected[] = {37, 38, 430, 210, 211, 212, 213, 214, 215, 233, 41};
  for (int tab = 0; tab < kPrefsTabCount; ++tab) EXPECT_EQ(PrefsHelpContext(tab), expected[tab]) << tab;
  EXPECT_STREQ(PrefsTabCaption(10), "Sounds");
}

}  // namespace
}  // namespace zor
