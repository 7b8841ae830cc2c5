// The option records exist twice: the records in effect belong to the open
// document, the records of defaults to the user. Whatever a received document
// sets in effect (its stored records, a preferences file it includes, its
// directives, a macro), every way a document is opened or emptied starts the
// next one from the user's defaults, the defaults stay as the user left them,
// and the ZOR.PRF written at Exit holds the user's defaults alone.
//
// The records are compared whole, with operator== and in their stored form,
// and the received values differ from the user's in every field the stored
// form can change, so a field added to a record later is covered as well.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <utility>

#include "app/child_windows.h"
#include "app/preferences_model.h"
#include "core/binio.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/macro_recorder.h"
#include "core/model.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "diagram/buttons.h"
#include "diagram/diagram_model.h"
#include "documents/constants_file.h"
#include "documents/doc_io.h"
#include "documents/doc_reset.h"
#include "equations/compiler.h"
#include "macros/command_server.h"
#include "macros/macro_engine.h"
#include "shell/file_commands.h"
#include "shell/program.h"
#include "shell/start_document.h"
#include "windows/equations/commands.h"
#include "windows/solution/default_varinfo.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

template <class Rec>
using Writer = void (*)(ByteWriter&, const Rec&);
template <class Rec>
using Reader = bool (*)(ByteReader&, Rec&);

template <class Rec>
std::vector<uint8_t> Stored(const Rec& r, Writer<Rec> write) {
  ByteWriter w;
  write(w, r);
  return w.data();
}

// The record with the lowest bit of each stored byte changed wherever the
// changed bytes still read back as written: every field whose stored form can
// change differs from the one it came from.
template <class Rec>
Rec Changed(const Rec& from, Writer<Rec> write, Reader<Rec> read) {
  Rec r = from;
  const size_t n = Stored(from, write).size();
  for (size_t i = 0; i < n; ++i) {
    std::vector<uint8_t> bytes = Stored(r, write);
    bytes[i] ^= 1;
    ByteReader rd(bytes.data(), bytes.size());
    Rec t;
    if (read(rd, t) && Stored(t, write) == bytes) r = t;
  }
  return r;
}

// Every option record, in effect or of defaults, at one moment.
struct Records {
  FormatInfoRec format;
  UnitInfoRec units;
  StopCriteriaRec stop;
  DefaultVarArray vars;
  IntegralStepSettingsRec integral;
  bool operator==(const Records& o) const {
    return format == o.format && units == o.units && stop == o.stop && vars == o.vars && SameIntegral(integral, o.integral);
  }
  static bool SameIntegral(const IntegralStepSettingsRec& a, const IntegralStepSettingsRec& b) {
    return a.IntegralCutEveryNSteps == b.IntegralCutEveryNSteps && a.IntegralMinStep == b.IntegralMinStep &&
           a.IntegralMaxStep == b.IntegralMaxStep && a.IntegralHalve == b.IntegralHalve &&
           a.IntegralDouble == b.IntegralDouble && a.IntegralFixedStep == b.IntegralFixedStep &&
           a.IntegralRichardson == b.IntegralRichardson;
  }

  static Records InEffect() {
    return {FormatInfo(), UnitInfo(), StopCriteria(), DefaultVarInfo(), IntegralStepSettings()};
  }
  static Records Defaults() {
    return {DefaultFormatInfo(), DefaultUnitInfo(), DefaultStopCriteria(), UserDefaultVarInfo(),
            DefaultIntegralStepSettings()};
  }
  // The stored form of the four records the files hold.
  std::vector<uint8_t> Bytes() const {
    ByteWriter w;
    WriteUnitInfo(w, units);
    WriteStopCriteria(w, stop);
    WriteFormatInfo(w, format);
    WriteDefaultVarArray(w, vars);
    return w.data();
  }
};

// Names the first record that differs, for the failure message.
std::string Difference(const Records& got, const Records& want) {
  std::string d;
  if (!(got.format == want.format) || Stored(got.format, WriteFormatInfo) != Stored(want.format, WriteFormatInfo))
    d += " options";
  if (!(got.units == want.units) || Stored(got.units, WriteUnitInfo) != Stored(want.units, WriteUnitInfo))
    d += " units";
  if (!(got.stop == want.stop) || Stored(got.stop, WriteStopCriteria) != Stored(want.stop, WriteStopCriteria))
    d += " stop-criteria";
  for (int k = 0; k < kDefaultVarLetters; ++k)
    if (!(got.vars[k] == want.vars[k])) d += std::string(" default-info-") + static_cast<char>('A' + k);
  if (!Records::SameIntegral(got.integral, want.integral)) d += " integration";
  return d;
}

class DiagramLinkHost : public DiagramButtonHost {
 public:
  bool CanClear() override { return zor::CanClear(); }
  void OpenDocumentFile(const std::string& path) override { OpenFileName(path); }
};

class UserSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = (fs::temp_directory_path() / ("zor_user_settings_" + std::to_string(::getpid()))).string();
    fs::remove_all(dir);
    fs::create_directories(dir + "/config");
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) heldXdg = old;
    ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    ProgramSetup setup;
    setup.Engine.Hosts.Editor = &editor;
    setup.Engine.Hosts.Alerts = &alerts;
    setup.Engine.Hosts.Warnings = &warnings;
    StartProgram(setup);
    InstallFileDialogHost(&dialogs);
    windows.Create(kSlotEquations, "Equations");
    windows.Create(kSlotSolution, "Solution");
    InstallChildWindows(&windows);
    InstallMacroRecorder(&macro);
    dialogs.answer = [this](const FileDialogRequest&) { return std::exchange(answer, std::string()); };
    heldDefaults = Records::Defaults();

    // The user's own defaults differ from the factory's; no value is 0 or
    // open, so that a received document can change every one.
    Records user = heldDefaults;
    user.units.Trig = TrigType::Radians;
    user.units.RDConv = 1.0;
    user.stop.Iterations = 77;
    user.format.ShowSum = true;
    for (DefaultVarInfoRec& r : user.vars) r = {2.0, -1e6, 1e6, {3, 3}, ""};
    user.vars['T' - 'A'] = {300, 1, 5000, {2, 1}, "K"};
    SetDefaults(user);
    ASSERT_TRUE(WritePreferencesFile("ZOR.PRF"));
    own = Records::Defaults();
    ownPrf = ReadPrf();

    // What a received document brings: every field changed.
    received.format = Changed(own.format, WriteFormatInfo, ReadFormatInfo);
    received.units = Changed(own.units, WriteUnitInfo, ReadUnitInfo);
    received.stop = Changed(own.stop, WriteStopCriteria, ReadStopCriteria);
    received.vars = Changed(own.vars, WriteDefaultVarArray, ReadDefaultVarArray);
    received.integral = own.integral;
    received.integral.IntegralFixedStep = 0.25;
    received.integral.IntegralMinStep = 0.125;
    received.integral.IntegralRichardson = true;

    Write("mine.txt", "x^2 = 4\n");
    // A received preferences file, included by a received text.
    SetDefaults(received);
    const std::vector<uint8_t> prf = EncodePreferences();
    std::ofstream(Path("received.prf"), std::ios::binary)
        .write(reinterpret_cast<const char*>(prf.data()), static_cast<std::streamsize>(prf.size()));
    SetDefaults(own);
    Write("includes.txt", "$INCLUDE 'received.prf'\nx = 1\n");
    Write("directives.txt",
          "$UnitSystem Eng F psia kJ molar rad\n$StopCriteria Iterations=9 Time=11\n$Complex On j\n"
          "$CheckUnits AutoOff\n$AutoSetUnits Off\n$IntegralAutoStep Fixed=7\n$TabStops 1 2 cm\nx = 1\n");
    // A received document in the program's own form, saved with the
    // received records in effect.
    Fresh();
    SetInEffect(received);
    editor.SetText("x = 1\n");
    ASSERT_TRUE(SaveDocument(Path("received.zor")));
    ASSERT_TRUE(SaveDocument(Path("received.zoz")));
  }
  void TearDown() override {
    InstallFileDialogHost(nullptr);
    InstallChildWindows(nullptr);
    InstallMacroRecorder(nullptr);
    FileShell().WritePreferencesAtExit = false;
    SetDefaults(heldDefaults);
    ResetProgramState();
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    InstallWarningHost(nullptr);
    ClearSearchFolders();
    if (heldXdg) ::setenv("XDG_CONFIG_HOME", heldXdg->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(dir);
  }

  std::string Path(const std::string& name) const { return dir + "/" + name; }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  std::vector<uint8_t> ReadPrf() const {
    std::ifstream f(dir + "/config/zor/ZOR.PRF", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }

  static void SetDefaults(const Records& r) {
    DefaultFormatInfo() = r.format;
    DefaultUnitInfo() = r.units;
    DefaultStopCriteria() = r.stop;
    UserDefaultVarInfo() = r.vars;
  }
  static void SetInEffect(const Records& r) {
    FormatInfo() = r.format;
    UnitInfo() = r.units;
    StopCriteria() = r.stop;
    DefaultVarInfo() = r.vars;
    IntegralStepSettings() = r.integral;
  }

  // The process as the program starts it, with the user's defaults.
  void Fresh() {
    ResetProgramState();
    ClearSearchFolders();
    SetDefaults(own);
    LoadConstantsFile(ProgramFolder());
    ResetDocument();
    ClearError();
  }

  TextBufferEditor editor;
  HeadlessAlertHost alerts;
  CollectingWarningHost warnings;
  ScriptedFileDialogHost dialogs;
  HeadlessChildWindows windows;
  CollectingMacroRecorder macro;
  std::string dir, answer;
  std::optional<std::string> heldXdg;
  Records heldDefaults, own, received;
  std::vector<uint8_t> ownPrf;
};

TEST_F(UserSettingsTest, TheReceivedValuesDifferFromTheUsersInEveryField) {
  // Each byte of a record's stored form belongs to a field; a field none of
  // whose bytes changed would go untested.
  const std::vector<uint8_t> a = own.Bytes(), b = received.Bytes();
  ASSERT_EQ(a.size(), b.size());
  size_t same = 0, longest = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    same = a[i] == b[i] ? same + 1 : 0;
    longest = std::max(longest, same);
  }
  // The longest run left is the unused tail of a units text with the low
  // bytes of the next guess (an extended real whose last bits a double does
  // not hold): less than one default information record.
  EXPECT_LT(longest, static_cast<size_t>(kDefaultVarInfoRecSize) - 16);
  for (int k = 0; k < kDefaultVarLetters; ++k) {
    const DefaultVarInfoRec &r = received.vars[k], &o = own.vars[k];
    EXPECT_TRUE(r.Guess != o.Guess && r.Lower != o.Lower && r.Upper != o.Upper && r.DisplayF != o.DisplayF &&
                r.Units != o.Units)
        << static_cast<char>('A' + k);
  }
  EXPECT_FALSE(Records::SameIntegral(received.integral, own.integral));
}

// Every way a document is opened or emptied, after each way a received
// document sets the records in effect.
TEST_F(UserSettingsTest, EveryWayInStartsFromTheUsersDefaults) {
  using Step = std::function<void()>;
  const auto open = [this](const std::string& name) {
    return [this, name] {
      answer = Path(name);
      EXPECT_TRUE(Open1Click()) << name;
    };
  };
  const std::vector<std::pair<const char*, Step>> sources = {
      {"received .zor", open("received.zor")},
      {"received .zoz", open("received.zoz")},
      {"included preferences file", open("includes.txt")},
      {"directives", open("directives.txt")},
      {"macro",
       [this] {
         std::string text = "OPEN '" + Path("received.zor") + "'\nUNITS F PSIA MOLAR RAD J\nSTOPCRIT IT=5 TIME=6 RES=1E-3\n";
         for (char c = 'A'; c <= 'Z'; ++c) text += std::string("DEFVARINFO ") + c + " GUESS=-3 LOWER=-10 UPPER=0 UNITS='m'\n";
         RunMacroText("received", text, dir);
       }},
  };
  const std::string mine = Path("mine.txt");
  const std::vector<std::pair<const char*, Step>> ways = {
      {"File > Open", open("mine.txt")},
      {"recent files",
       [&] {
         Preferences().RecentFiles = {mine};
         EXPECT_TRUE(OpenFileItem(0));
       }},
      {"File > New", [] { EXPECT_TRUE(New1Click()); }},
      {"macro OPEN", [&] { RunMacroText("mine", "OPEN '" + mine + "'\n", dir); }},
      {"macro NEW", [&] { RunMacroText("mine", "NEW\n", dir); }},
      {"command line",
       [&] {
         StartupSwitches sw;
         sw.DocumentFileName = mine;
         EXPECT_EQ(OpenStartupDocument(sw, dir), AbsolutePath(mine));
       }},
      {"command socket OPEN", [&] { EXPECT_EQ(CommandServer().HandleCommand("[OPEN '" + mine + "']"), kCommandDone); }},
      {"command socket RUN", [&] { EXPECT_EQ(CommandServer().HandleCommand("RUN " + mine), kCommandDone); }},
      {"Diagram link",
       [&] {
         // A document's link button (kind 2) in run mode.
         DiagramModel m;
         DiagramButtonRec b;
         b.ButtonType = TButtonType::LinkBButton;
         b.LinkButtonNo = 2;
         b.LinkButtonFileName = mine;
         m.ButtonList.push_back(b);
         DiagramLinkHost host;
         ButtonAction(m, 0, host);
       }},
      {"Equations window link", [&] { EqCommands().OpenDocument(mine); }},
      {"Exit",
       [&] {
         FileShell().WritePreferencesAtExit = true;
         EXPECT_TRUE(Exit1Click());
         FileShell().WritePreferencesAtExit = false;
       }},
  };
  for (const auto& [source, bring] : sources) {
    Fresh();
    bring();
    // The source means what it says: the document's records are in effect.
    EXPECT_NE(Difference(Records::InEffect(), own), "") << source;
    for (const auto& [way, go] : ways) {
      SCOPED_TRACE(std::string(way) + " after " + source);
      Fresh();
      bring();
      MarkDocumentSaved();
      go();
      EXPECT_EQ(Difference(Records::Defaults(), own), "") << "the user's defaults changed";
      EXPECT_TRUE(Records::Defaults() == own);
      EXPECT_EQ(Difference(Records::InEffect(), own), "") << "the records in effect";
      EXPECT_TRUE(Records::InEffect() == own);
      EXPECT_EQ(Records::InEffect().Bytes(), own.Bytes());
      if (std::string(way) == "Exit") {
        const std::vector<uint8_t> prf = ReadPrf();
        ASSERT_GE(prf.size(), static_cast<size_t>(kPreferencesFixedSize));
        EXPECT_TRUE(std::equal(prf.begin(), prf.begin() + kPreferencesFixedSize, ownPrf.begin()))
            << "ZOR.PRF holds what the document set";
      }
    }
  }
}

// OK with nothing touched, on each page the Options menu opens the dialog
// at, leaves every field of a received document's records as it was, and
// the user's defaults too.
TEST_F(UserSettingsTest, OkWithNothingTouchedKeepsEveryFieldADocumentBrought) {
  for (const int tab : {kPrefsTabUnitSystem, kPrefsTabStopCrit, kPrefsTabIntegration, kPrefsTabOptions}) {
    SCOPED_TRACE(PrefsTabCaption(tab));
    Fresh();
    SetInEffect(received);
    const Records before = Records::InEffect();
    for (int round = 0; round < 2; ++round) {
      PreferencesModel m(tab);
      ASSERT_TRUE(m.Ok());
      EXPECT_EQ(Difference(Records::InEffect(), before), "") << "round " << round;
      EXPECT_EQ(Records::InEffect().Bytes(), before.Bytes());
      EXPECT_EQ(Difference(Records::Defaults(), own), "");
    }
  }
}

// The preferences file after every way it is written holds what the user
// set: each field the user changes in a dialog, with a received document
// open whose included preferences file set every record in effect, and with
// another copy of the program storing a change of its own meanwhile.
TEST_F(UserSettingsTest, TheFileHoldsWhatTheUserSetAfterEveryWayItIsWritten) {
  // Each field the user changes in the dialog (to a value the received
  // document does not show) and what the file then holds for it.
  struct Field {
    const char* name;
    std::function<void(PreferencesModel&)> set;
    std::function<void(PreferenceValues&, const PreferencesModel&)> want;
    bool user;  // the user's rather than the document's: OK alone makes it a default
  };
  const std::vector<Field> fields = {
      {"angle unit",
       [](PreferencesModel& m) {
         m.SetTrig(UnitInfo().Trig == TrigType::Degrees ? TrigType::Radians : TrigType::Degrees);
       },
       [](PreferenceValues& v, const PreferencesModel&) {
         v.Units.Trig = UnitInfo().Trig;
         v.Units.RDConv = UnitInfo().RDConv;
       },
       false},
      {"iterations", [](PreferencesModel& m) { m.f.Iterations = "500"; },
       [](PreferenceValues& v, const PreferencesModel&) { v.Stop.Iterations = 500; }, false},
      {"maximum steps", [](PreferencesModel& m) { m.f.MaxSteps = "4000"; },
       [](PreferenceValues& v, const PreferencesModel&) { v.Format.IntegralMinStep = 1.0 / 4000; }, false},
      {"tab stops",
       [](PreferencesModel& m) {
         m.f.TabUnit = 2;
         m.f.TabStops = "1";
       },
       [](PreferenceValues& v, const PreferencesModel& m) {
         v.Format.TabWidthUnit = 2;
         ASSERT_TRUE(m.ReadTabStops(v.Format.TabWidth));
       },
       false},
      {"imaginary unit", [](PreferencesModel& m) { m.f.UsingJ = !m.f.UsingJ; },
       [](PreferenceValues& v, const PreferencesModel& m) { v.Format.Usingj = m.f.UsingJ; }, false},
      {"screen font", [](PreferencesModel& m) { m.f.SFontNo = 3; },
       [](PreferenceValues& v, const PreferencesModel&) { v.Format.SFontNo = 3; }, true},
      {"recent-file list", [](PreferencesModel& m) { m.f.RecentFiles = !m.f.RecentFiles; },
       [](PreferenceValues& v, const PreferencesModel& m) { v.Format.NFileList = m.f.RecentFiles ? 8 : 0; },
       true},
      {"macro folder", [](PreferencesModel& m) { m.f.Folders[2] = "/home/me/macros"; },
       [](PreferenceValues& v, const PreferencesModel&) { v.Items.Folders[2] = "/home/me/macros"; }, true},
  };
  enum class Way { OkExit, Store, StoreExit, OtherCopyThenStore, OtherCopyThenExit };
  const std::vector<std::pair<const char*, Way>> ways = {
      {"OK, Exit", Way::OkExit},
      {"Store", Way::Store},
      {"Store, Exit", Way::StoreExit},
      {"another copy stores, then Store", Way::OtherCopyThenStore},
      {"another copy stores, then OK, Exit", Way::OtherCopyThenExit},
  };
  const std::string prf = dir + "/config/zor/ZOR.PRF";
  // What the other copy stores: a stop time and a recent file.
  const auto otherCopy = [&] {
    const pid_t pid = ::fork();
    if (pid == 0) {
      InstallAlertHost(nullptr);
      LoadStartupPreferences();
      DefaultStopCriteria().Time = 77;
      Preferences().RecentFiles.push_back("/d/theirs.zor");
      ::_exit(WritePreferencesFile("ZOR.PRF") ? 0 : 1);
    }
    int status = -1;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  };
  for (const Field& field : fields) {
    for (const auto& [wayName, way] : ways) {
      SCOPED_TRACE(std::string(field.name) + ", " + wayName);
      // The user's file as the program starts; a received document that
      // includes its author's preferences is open.
      WriteFileAtomic(prf, std::string(ownPrf.begin(), ownPrf.end()));
      Fresh();
      ASSERT_TRUE(LoadStartupPreferences());
      const PreferenceValues start = UserPreferenceValues();
      answer = Path("includes.txt");
      ASSERT_TRUE(Open1Click());
      ASSERT_NE(Difference(Records::InEffect(), own), "");
      // Opening it is the user's act too: the recent-file list has it.
      PreferenceValues want = UserPreferenceValues();
      const bool other = way == Way::OtherCopyThenStore || way == Way::OtherCopyThenExit;
      if (other) {
        otherCopy();
        want.Stop.Time = 77;
        want.Items.RecentFiles = start.Items.RecentFiles;
        want.Items.RecentFiles.push_back("/d/theirs.zor");
        for (const auto& f : UserPreferenceValues().Items.RecentFiles)
          if (std::find(start.Items.RecentFiles.begin(), start.Items.RecentFiles.end(), f) ==
              start.Items.RecentFiles.end())
            want.Items.RecentFiles.push_back(f);
      }
      PreferencesModel m(kPrefsTabOptions);
      field.set(m);
      const bool storing = way == Way::Store || way == Way::StoreExit || way == Way::OtherCopyThenStore;
      PrefsFieldError bad;
      if (storing) {
        ASSERT_TRUE(m.Store("ZOR.PRF", &bad)) << static_cast<int>(bad.Field);
      } else {
        ASSERT_TRUE(m.Ok(&bad)) << static_cast<int>(bad.Field);
      }
      if (storing || field.user) field.want(want, m);
      if (way != Way::Store && way != Way::OtherCopyThenStore) {
        FileShell().WritePreferencesAtExit = true;
        MarkDocumentSaved();
        EXPECT_TRUE(Exit1Click());
        FileShell().WritePreferencesAtExit = false;
      }
      PreferenceValues file;
      ASSERT_TRUE(ReadPreferenceValues(prf, file));
      EXPECT_EQ(EncodePreferences(file), EncodePreferences(want));
      EXPECT_EQ(file.Format.NFileList, want.Format.NFileList);
      EXPECT_EQ(file.Format.SFontNo, want.Format.SFontNo);
      EXPECT_EQ(file.Items.RecentFiles, want.Items.RecentFiles);
    }
  }
}

// Default Info > Store into a preferences file while a received document is
// open: the user's change (and the recent file the open added) goes into the
// file and the defaults; the document's records in effect stay its own.
TEST_F(UserSettingsTest, DefaultInfoStoredToAPreferencesFileLeavesTheDocumentItsOwn) {
  const std::string prf = dir + "/config/zor/ZOR.PRF";
  Fresh();
  ASSERT_TRUE(LoadStartupPreferences());
  PreferenceValues want = UserPreferenceValues();
  answer = Path("includes.txt");
  ASSERT_TRUE(Open1Click());
  // Opening is the user's own act: the file becomes the newest recent file.
  std::vector<std::string>& recent = want.Items.RecentFiles;
  recent.erase(std::remove(recent.begin(), recent.end(), Path("includes.txt")), recent.end());
  recent.push_back(Path("includes.txt"));
  const Records document = Records::InEffect();
  DefaultVarInfoSession session;
  ASSERT_TRUE(session.SetCellText('G' - 'A', kDefVarGuess, "9.81"));
  EXPECT_EQ(session.StoreTo(prf), DefaultVarInfoSession::StoreResult::PreferencesWritten);
  want.Vars['G' - 'A'].Guess = 9.81;
  PreferenceValues file;
  ASSERT_TRUE(ReadPreferenceValues(prf, file));
  EXPECT_EQ(EncodePreferences(file), EncodePreferences(want));
  EXPECT_TRUE(UserPreferenceValues() == want);
  Records now = Records::InEffect();
  now.vars['G' - 'A'].Guess = document.vars['G' - 'A'].Guess;
  EXPECT_EQ(Difference(now, document), "") << "the document's records in effect";
}

// Load of a colleague's file then OK: the options come, and the user's name,
// recent files, folders and write folders stay unless the user says yes to
// the question naming them.
TEST_F(UserSettingsTest, ALoadedFileBringsSettingsAndAsksForTheUsersOwnItems) {
  const std::string prf = dir + "/config/zor/ZOR.PRF";
  const std::string colleague = Path("colleague.prf");
  PreferenceValues theirs = UserPreferenceValues();
  theirs.Stop.Iterations = 600;
  theirs.Items.UserName = "colleague";
  theirs.Items.RecentFiles = {"/c/theirs.zor"};
  theirs.Items.WriteFolders = {"/c/out"};
  theirs.Items.Folders = {"", "/c/lib", ""};
  {
    const std::vector<uint8_t> b = EncodePreferences(theirs);
    WriteFileAtomic(colleague, std::string(b.begin(), b.end()));
  }
  for (const int reply : {kModalNo, kModalYes}) {
    SCOPED_TRACE(reply == kModalYes ? "yes" : "no");
    WriteFileAtomic(prf, std::string(ownPrf.begin(), ownPrf.end()));
    Fresh();
    Preferences() = PreferenceItems{};
    ASSERT_TRUE(LoadStartupPreferences());
    Preferences().UserName = "me";
    Preferences().RecentFiles = {"/m/mine.zor"};
    PreferenceValues want = UserPreferenceValues();
    alerts.answer = reply;
    PreferencesModel m(kPrefsTabOptions);
    ASSERT_TRUE(m.Load(colleague));
    alerts.answer = 0;
    for (const char* named : {"colleague", "recent-file", "/c/lib", "/c/out"})
      EXPECT_NE(alerts.last_text.find(named), std::string::npos) << named << " in: " << alerts.last_text;
    ASSERT_TRUE(m.Ok());
    want.Stop.Iterations = 600;
    if (reply == kModalYes) want.Items = theirs.Items;
    FileShell().WritePreferencesAtExit = true;
    MarkDocumentSaved();
    EXPECT_TRUE(Exit1Click());
    FileShell().WritePreferencesAtExit = false;
    PreferenceValues file;
    ASSERT_TRUE(ReadPreferenceValues(prf, file));
    EXPECT_EQ(file.Stop.Iterations, 600);
    EXPECT_EQ(file.Items.UserName, want.Items.UserName);
    EXPECT_EQ(file.Items.RecentFiles, want.Items.RecentFiles);
    EXPECT_EQ(file.Items.WriteFolders, want.Items.WriteFolders);
    EXPECT_EQ(file.Items.Folders, want.Items.Folders);
  }
}

}  // namespace
}  // namespace zor
