#include "core/prefs.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/binio.h"
#include "core/host.h"
#include "core/paths.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
void WriteBytes(const std::string& path, const std::vector<uint8_t>& b) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// All the state a preferences file feeds, as bytes, to compare before/after.
std::vector<uint8_t> Snapshot() {
  ByteWriter w;
  WriteUnitInfo(w, DefaultUnitInfo());
  WriteStopCriteria(w, DefaultStopCriteria());
  WriteFormatInfo(w, DefaultFormatInfo());
  WriteDefaultVarArray(w, UserDefaultVarInfo());
  WriteUnitInfo(w, UnitInfo());
  WriteStopCriteria(w, StopCriteria());
  WriteFormatInfo(w, FormatInfo());
  WriteDefaultVarArray(w, DefaultVarInfo());
  for (const auto& f : Preferences().Folders) w.ShortString(f, 255);
  w.I32(static_cast<int32_t>(Preferences().RecentFiles.size()));
  for (const auto& f : Preferences().RecentFiles) w.ShortString(f, 255);
  w.ShortString(Preferences().UserName, 128);
  w.U32(Preferences().HighlightColor);
  w.F64(IntegralStepSettings().IntegralMinStep);
  return w.data();
}

// The fixed part of a file of a given version, from the records in memory.
ByteWriter FixedPart(int32_t version) {
  ByteWriter w;
  w.I32(version);
  WriteUnitInfo(w, DefaultUnitInfo());
  WriteStopCriteria(w, DefaultStopCriteria());
  WriteFormatInfo(w, DefaultFormatInfo());
  WriteDefaultVarArray(w, UserDefaultVarInfo());
  return w;
}

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("zor_prefs_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "other");
    const char* old = std::getenv("XDG_CONFIG_HOME");
    savedXdg_ = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    savedProgramFolder_ = ProgramFolder();
    InstallAlertHost(&alerts_);
    DistributableMode = false;
    ResetDefaultVarInfo(DefaultVarInfo());
    ResetDefaultVarInfo(UserDefaultVarInfo());
    SetFactoryDefaults();
    Preferences() = PreferenceItems{};
    IntegralStepSettings() = IntegralStepSettingsRec{};
    ForgetPreferencesBaseline();
  }
  void TearDown() override {
    InstallAlertHost(nullptr);
    InstallPreferencesServices(nullptr);
    SetProgramFolder(savedProgramFolder_);
    if (savedXdg_) ::setenv("XDG_CONFIG_HOME", savedXdg_->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    DistributableMode = false;
    DefaultUnitsList() = DefaultUnitsListRec{};
    fs::remove_all(root_);
    SetFactoryDefaults();
    ResetDefaultVarInfo(DefaultVarInfo());
    ResetDefaultVarInfo(UserDefaultVarInfo());
    Preferences() = PreferenceItems{};
    ForgetPreferencesBaseline();
  }
  std::string UserPrf() const { return (root_ / "config" / "zor" / "ZOR.PRF").string(); }
  // Writes a file with the records in memory; answers its bytes.
  std::vector<uint8_t> WriteAndRead() {
    EXPECT_TRUE(WritePreferencesFile("ZOR.PRF"));
    return ReadBytes(UserPrf());
  }

  fs::path root_;
  std::optional<std::string> savedXdg_;
  std::string savedProgramFolder_;
  HeadlessAlertHost alerts_;
};

TEST_F(PrefsTest, FactoryDefaultsRoundTripWithTheStoredSize) {
  const std::vector<uint8_t> before = Snapshot();
  const std::vector<uint8_t> bytes = WriteAndRead();
  // Version and the four records, no folders, an empty recent-file list, no
  // user name, the highlight colour, the reserved words and an empty list of
  // always-allowed write folders.
  EXPECT_EQ(bytes.size(), static_cast<size_t>(4 + 32 + 28 + 254 + 1664 + 4 + 4 + 4 + 4 + 16 + 4));
  EXPECT_EQ(bytes[0], 5);
  EXPECT_EQ(alerts_.count, 0) << alerts_.last_text;
  // Reading back gives the same records; the folder list becomes three empty entries.
  EXPECT_EQ(Preferences().Folders, (std::vector<std::string>{"", "", ""}));
  Preferences().Folders.clear();
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(DefaultStopCriteria().Iterations, 250);
  EXPECT_EQ(PreferencesFileName, UserPrf());
}

TEST_F(PrefsTest, ChangedPreferencesRoundTrip) {
  DefaultStopCriteria() = {3e-8, 1e-12, 500, 10, 60};
  DefaultUnitInfo().Units = UnitType::Eng;
  DefaultUnitInfo().PUnits = PUnitType::baratm;
  DefaultFormatInfo().Sounds = {2, 3, 4, 5, 6};
  DefaultFormatInfo().ReservedCount = 99;
  UserDefaultVarInfo()[19] = {300, 0, 2000, {1, 4}, "\xC2\xB0" "C"};
  UserDefaultVarInfo()[15].Upper = kNotSet;
  Preferences().Folders = {"/nonexistent/zor", "/b", "/c", "/d"};
  Preferences().RecentFiles = {"/home/u/a.ees", "/home/u/b c.ees"};
  Preferences().UserName = "Ann Lee";
  Preferences().WriteFolders = {"/srv/results", "/home/u/out"};
  DefaultFormatInfo().IntegralCutEveryNSteps = 20;
  // The document's settings, which are not written.
  IntegralStepSettings().IntegralMinStep = 0.001;
  FormatInfo().WordWrap = false;
  DefaultVarInfo()[19].Guess = -3;

  const std::vector<uint8_t> bytes = WriteAndRead();
  const size_t recent = std::string("/home/u/a.ees\r\n/home/u/b c.ees\r\n").size();
  const size_t writeFolders = std::string("/srv/results\r\n/home/u/out\r\n").size();
  EXPECT_EQ(bytes.size(), 1982 + 4 + 4 * 256 + 4 + recent + 4 + 129 + 4 + 16 + 4 + writeFolders);
  // The defaults are what was written; the records in effect stay the open
  // document's.
  EXPECT_FALSE(FormatInfo().WordWrap);
  EXPECT_EQ(DefaultVarInfo()[19].Guess, -3);
  EXPECT_EQ(IntegralStepSettings().IntegralMinStep, 0.001);
  EXPECT_EQ(DefaultFormatInfo().IntegralMinStep, FormatInfoRec{}.IntegralMinStep);
  EXPECT_EQ(DefaultFormatInfo().IntegralCutEveryNSteps, 20);
  CopyDefaultsToInEffect();
  IntegralStepSettings() = DefaultIntegralStepSettings();

  const std::vector<uint8_t> written = Snapshot();
  SetFactoryDefaults();
  ResetDefaultVarInfo(DefaultVarInfo());
  ResetDefaultVarInfo(UserDefaultVarInfo());
  Preferences() = PreferenceItems{};
  IntegralStepSettings() = IntegralStepSettingsRec{};
  ASSERT_TRUE(ReadPreferencesFile(UserPrf()));
  EXPECT_EQ(Snapshot(), written);
  EXPECT_EQ(UserDefaultVarInfo()[19].Units, "\xC2\xB0" "C");
  EXPECT_EQ(DefaultVarInfo()[15].Upper, kNotSet);
  EXPECT_EQ(Preferences().UserName, "Ann Lee");
  EXPECT_EQ(Preferences().RecentFiles.size(), 2u);
  EXPECT_EQ(Preferences().WriteFolders, (std::vector<std::string>{"/srv/results", "/home/u/out"}));
  EXPECT_EQ(IntegralStepSettings().IntegralCutEveryNSteps, 20);
  EXPECT_EQ(StopCriteria().Iterations, 500);
}

TEST_F(PrefsTest, TruncatedOrDamagedFilesChangeNothing) {
  Preferences().Folders = {"/x", "/y"};
  Preferences().RecentFiles = {"a.ees"};
  Preferences().UserName = "Bo";
  const std::vector<uint8_t> good = WriteAndRead();
  ASSERT_GT(good.size(), 2000u);

  // A different state in memory that a failed read must leave alone.
  DefaultStopCriteria().Iterations = 77;
  StopCriteria().Iterations = 66;
  DefaultVarInfo()[0].Guess = 42;
  Preferences().UserName = "kept";
  const std::vector<uint8_t> before = Snapshot();

  const std::string bad = (root_ / "bad.prf").string();
  auto refuse = [&](const std::vector<uint8_t>& bytes, const std::string& what) {
    WriteBytes(bad, bytes);
    const int alertsBefore = alerts_.count;
    EXPECT_FALSE(ReadPreferencesFile(bad)) << what;
    EXPECT_EQ(alerts_.count, alertsBefore + 1) << what;
    EXPECT_NE(alerts_.last_text.find("bad.prf"), std::string::npos) << alerts_.last_text;
    EXPECT_EQ(Snapshot(), before) << what;
  };

  // Cut anywhere, right after the recent-file list and right before the
  // write-folder list too (where files of older versions may end).
  const size_t afterRecent = 1982 + 4 + 2 * 256 + 4 + 7;
  for (size_t n : {size_t{0}, size_t{3}, size_t{40}, size_t{300}, size_t{1981}, size_t{1984},
                   size_t{1986 + 100}, afterRecent - 1, afterRecent, afterRecent + 2, afterRecent + 60,
                   good.size() - 4, good.size() - 1}) {
    refuse(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)),
           "cut at " + std::to_string(n));
  }
  auto patched = [&](size_t off, std::initializer_list<uint8_t> b) {
    std::vector<uint8_t> v = good;
    std::copy(b.begin(), b.end(), v.begin() + static_cast<long>(off));
    return v;
  };
  refuse(patched(0, {99, 0, 0, 0}), "unknown version");
  refuse(patched(0, {0, 0, 0, 0x80}), "negative version");
  refuse(patched(4 + 3, {7}), "pressure unit out of range");
  refuse(patched(318 + 33, {200}), "units text longer than its field");
  refuse(patched(1982, {16, 0, 0, 0}), "too many folders");
  refuse(patched(1982, {0xFF, 0xFF, 0xFF, 0xFF}), "negative folder count");
  refuse(patched(1986 + 2 * 256, {0xF0, 0xFF, 0xFF, 0xFF}), "negative recent-file size");
  refuse(patched(1986 + 2 * 256, {0xF0, 0xFF, 0xFF, 0x7F}), "recent-file size beyond the file");

  // A missing file is reported the same way and changes nothing.
  const int alertsBefore = alerts_.count;
  EXPECT_FALSE(ReadPreferencesFile((root_ / "none.prf").string()));
  EXPECT_EQ(alerts_.count, alertsBefore + 1);
  EXPECT_EQ(Snapshot(), before);
}

// Random damage never crashes or hangs the reader; it either reads the file or
// refuses it with a message.
TEST_F(PrefsTest, RandomDamageIsHandled) {
  Preferences().Folders = {"/x", "/y"};
  Preferences().RecentFiles = {"a.ees", "b.ees"};
  Preferences().UserName = "Di";
  const std::vector<uint8_t> good = WriteAndRead();
  const std::string bad = (root_ / "fuzz.prf").string();
  uint32_t seed = 12345;
  auto next = [&] { seed = seed * 1664525u + 1013904223u; return seed >> 8; };
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> v = good;
    const int flips = 1 + static_cast<int>(next() % 8);
    for (int k = 0; k < flips; ++k) v[next() % v.size()] = static_cast<uint8_t>(next());
    if (next() % 3 == 0) v.resize(next() % v.size());
    WriteBytes(bad, v);
    const int alertsBefore = alerts_.count;
    const bool ok = ReadPreferencesFile(bad);
    EXPECT_EQ(alerts_.count, alertsBefore + (ok ? 0 : 1));
  }
}

// Files of older versions may end after the recent-file list, and older
// files of this version before the write-folder list; a file this version
// writes marks that the list follows.
TEST_F(PrefsTest, OlderFilesMayEndEarly) {
  Preferences().HighlightColor = 0x123456;
  Preferences().UserName = "Cy";
  ByteWriter v4 = FixedPart(4);
  v4.I32(0);  // no folders
  v4.I32(1);
  v4.ShortString("one.zor", 255);
  const std::string older4 = (root_ / "v4.prf").string();
  WriteBytes(older4, v4.data());
  ASSERT_TRUE(ReadPreferencesFile(older4)) << alerts_.last_text;
  EXPECT_EQ(Preferences().RecentFiles, std::vector<std::string>{"one.zor"});
  EXPECT_EQ(Preferences().HighlightColor, 0x123456u);
  EXPECT_EQ(Preferences().UserName, "Cy");

  Preferences().WriteFolders = {"/w"};
  const std::vector<uint8_t> good = WriteAndRead();
  EXPECT_EQ(good[good.size() - 8 - 16], 1) << "the mark in the first reserved byte";
  std::vector<uint8_t> older(good.begin(), good.end() - 8);
  older[older.size() - 16] = 0;
  WriteBytes(UserPrf(), older);
  Preferences().WriteFolders = {"/kept"};
  ASSERT_TRUE(ReadPreferencesFile(UserPrf())) << alerts_.last_text;
  EXPECT_TRUE(Preferences().WriteFolders.empty());
  EXPECT_EQ(Preferences().UserName, "Cy");
}

TEST_F(PrefsTest, StoredHighlightColourIsNeverUsed) {
  Preferences().HighlightColor = 0xABCDEF;
  const std::vector<uint8_t> bytes = WriteAndRead();
  // Written as held, before the reserved words and the empty write folder list.
  EXPECT_EQ(bytes[bytes.size() - 24], 0xEF);
  EXPECT_EQ(Preferences().HighlightColor, 0xFFFFu);
}

TEST_F(PrefsTest, OneFolderReadsAsThreeEmptyFolders) {
  Preferences().Folders = {"/only"};
  WriteAndRead();
  EXPECT_EQ(Preferences().Folders, (std::vector<std::string>{"", "", ""}));
}

TEST_F(PrefsTest, ConditionNumberExponentOutsideFourToFourteenBecomesSeven) {
  DefaultFormatInfo().ConditionNumberMaxExp = 20;
  const std::vector<uint8_t> bytes = WriteAndRead();
  EXPECT_EQ(DefaultFormatInfo().ConditionNumberMaxExp, 7);
  EXPECT_EQ(bytes[64 + 166], 7);
}

TEST_F(PrefsTest, OlderVersions) {
  // Version 3: recent files as count and names; event sounds become 1.
  DefaultFormatInfo().KeyVarColorNo = 8;
  ByteWriter w = FixedPart(3);
  w.I32(0);
  w.I32(2);
  w.ShortString("one.ees", 255);
  w.ShortString("two.ees", 255);
  const std::string v3 = (root_ / "v3.prf").string();
  WriteBytes(v3, w.data());
  ASSERT_TRUE(ReadPreferencesFile(v3)) << alerts_.last_text;
  EXPECT_EQ(Preferences().RecentFiles, (std::vector<std::string>{"one.ees", "two.ees"}));
  EXPECT_EQ(DefaultFormatInfo().Sounds, (std::array<int16_t, 5>{1, 1, 1, 1, 1}));
  EXPECT_EQ(FormatInfo().Sounds, DefaultFormatInfo().Sounds);
  EXPECT_EQ(DefaultFormatInfo().KeyVarColorNo, 8);

  // Version 1: key-variable colour and style are set; a PrintExactly below 3 becomes 4.
  DefaultFormatInfo().KeyVarStyleNo = 3;
  DefaultFormatInfo().PrintExactly = 0;
  DefaultFormatInfo().ShowLocal = false;
  ByteWriter w1 = FixedPart(1);
  w1.I32(0);
  w1.I32(0);
  const std::string v1 = (root_ / "v1.prf").string();
  WriteBytes(v1, w1.data());
  ASSERT_TRUE(ReadPreferencesFile(v1)) << alerts_.last_text;
  EXPECT_EQ(DefaultFormatInfo().KeyVarColorNo, 5);
  EXPECT_EQ(DefaultFormatInfo().KeyVarStyleNo, 1);
  EXPECT_EQ(DefaultFormatInfo().PrintExactly, 4);
  EXPECT_TRUE(DefaultFormatInfo().ShowLocal);
}

TEST_F(PrefsTest, AngleFactorFollowsTheAngleUnit) {
  // A file written with a stale angle factor.
  DefaultUnitInfo().RDConv = 0;
  ByteWriter w = FixedPart(4);
  w.I32(0);
  w.I32(0);
  const std::string p = (root_ / "rd.prf").string();
  WriteBytes(p, w.data());
  ASSERT_TRUE(ReadPreferencesFile(p));
  EXPECT_DOUBLE_EQ(UnitInfo().RDConv, 0.017453293);
}

// Store writes the file the user chose, whatever its name, and it becomes
// the preferences file; a bare name goes into the user folder.
TEST_F(PrefsTest, StoreWritesTheChosenFile) {
  DefaultStopCriteria().Iterations = 321;
  const std::string elsewhere = (root_ / "other" / "ZOR.PRF").string();
  ASSERT_TRUE(WritePreferencesFile(elsewhere));
  EXPECT_EQ(PreferencesFileName, elsewhere);
  EXPECT_FALSE(fs::exists(UserPrf())) << "the user's own file is not the one chosen";
  PreferenceValues v;
  ASSERT_TRUE(ReadPreferenceValues(elsewhere, v));
  EXPECT_EQ(v.Stop.Iterations, 321);
  ASSERT_TRUE(WritePreferencesFile("ZOR.PRF"));
  EXPECT_TRUE(fs::exists(UserPrf()));
  // No temporary files are left behind.
  int files = 0;
  for (auto& e : fs::directory_iterator(root_ / "config" / "zor")) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
  // A folder that does not exist: said, and false.
  const int before = alerts_.count;
  EXPECT_FALSE(WritePreferencesFile((root_ / "missing" / "ZOR.PRF").string()));
  EXPECT_GT(alerts_.count, before);
}

TEST_F(PrefsTest, NothingIsWrittenInADistributableProgram) {
  DistributableMode = true;
  EXPECT_FALSE(WritePreferencesFile("ZOR.PRF"));
  EXPECT_FALSE(fs::exists(UserPrf()));
}

TEST_F(PrefsTest, StartupFallsBackToFactoryDefaults) {
  DefaultStopCriteria().Iterations = 5;
  StopCriteria().Iterations = 5;
  SetProgramFolder((root_ / "other").string());
  if (FindPreferencesFile().empty()) {
    EXPECT_FALSE(LoadStartupPreferences());
    EXPECT_EQ(StopCriteria().Iterations, 250);
  }
  DefaultStopCriteria().Iterations = 321;
  WriteAndRead();
  SetFactoryDefaults();
  if (FindPreferencesFile() == UserPrf()) {
    EXPECT_TRUE(LoadStartupPreferences());
    EXPECT_EQ(StopCriteria().Iterations, 321);
  }
}

// A ZOR.PRF found in the folder the program starts in (it may have come with
// a received document), or one a document includes, sets options for this
// run only: its recent files and user name are never taken, and Exit writes
// into the user's own file what the user changed in the session, never the
// found file's options.
TEST_F(PrefsTest, AFoundFilesOptionsLastForTheRunAndExitWritesOnlyTheSessionsChanges) {
  SetProgramFolder((root_ / "other").string());
  DefaultStopCriteria().Iterations = 321;
  DefaultUnitInfo().Trig = TrigType::Degrees;
  Preferences().Folders.assign(3, std::string());
  Preferences().RecentFiles = {"/home/me/mine.zor"};
  Preferences().UserName = "me";
  ASSERT_TRUE(WritePreferencesFile(kPreferencesFileName));
  // The received file: another unit of angle, a planted recent file.
  const fs::path received = root_ / "received";
  fs::create_directories(received);
  DefaultStopCriteria().Iterations = 77;
  DefaultUnitInfo().Trig = TrigType::Radians;
  DefaultFormatInfo().SFontNo = 6;
  Preferences().RecentFiles = {"/planted/evil.zor"};
  Preferences().UserName = "someone";
  Preferences().HighlightColor = 0x123456;
  WriteBytes((received / "ZOR.PRF").string(), EncodePreferences());
  SetFactoryDefaults();
  Preferences() = PreferenceItems{};

  SetWorkingFolder(received.string());
  EXPECT_TRUE(LoadStartupPreferences());
  SetWorkingFolder("");
  EXPECT_EQ(StopCriteria().Iterations, 77) << "the options hold for this run";
  EXPECT_EQ(UnitInfo().Trig, TrigType::Radians);
  EXPECT_EQ(Preferences().RecentFiles, std::vector<std::string>{"/home/me/mine.zor"});
  EXPECT_EQ(Preferences().UserName, "me");
  EXPECT_EQ(PreferencesFileName, UserPrf()) << "the found file does not become the preferences file";
  // The session's own changes: a screen font, a default guess, a recent file.
  DefaultFormatInfo().SFontNo = 2;
  UserDefaultVarInfo()[6].Guess = 9.81;
  Preferences().RecentFiles.push_back("/home/me/new.zor");
  ASSERT_TRUE(WritePreferencesAtExit());
  PreferenceValues file;
  ASSERT_TRUE(ReadPreferenceValues(UserPrf(), file));
  EXPECT_EQ(file.Format.SFontNo, 2);
  EXPECT_EQ(file.Vars[6].Guess, 9.81);
  EXPECT_EQ(file.Items.RecentFiles, (std::vector<std::string>{"/home/me/mine.zor", "/home/me/new.zor"}));
  EXPECT_EQ(file.Stop.Iterations, 321) << "the found file's options are not the user's";
  EXPECT_EQ(file.Units.Trig, TrigType::Degrees);
  EXPECT_EQ(file.Items.UserName, "me");

  // A document's file sets the open document's records and nothing of the
  // user's: no default, no item, not the preferences file's name.
  const PreferenceValues user = UserPreferenceValues();
  const std::string ownName = PreferencesFileName;
  ASSERT_TRUE(ReadPreferencesFile((received / "ZOR.PRF").string(), PreferencesOrigin::Document));
  EXPECT_EQ(UnitInfo().Trig, TrigType::Radians);
  EXPECT_EQ(StopCriteria().Iterations, 77);
  EXPECT_TRUE(UserPreferenceValues() == user);
  EXPECT_EQ(PreferencesFileName, ownName);
}

// With no file of the user's yet, a file found where the program starts
// still sets options for the run only: Exit and Store put the user's own
// changes onto the factory settings.
TEST_F(PrefsTest, AFoundFileNeverBecomesTheUsersFile) {
  SetProgramFolder((root_ / "other").string());
  Preferences().Folders.assign(3, std::string());
  const PreferenceValues factory = UserPreferenceValues();
  const fs::path received = root_ / "received";
  fs::create_directories(received);
  DefaultStopCriteria().Iterations = 77;
  DefaultUnitInfo().Trig = TrigType::Radians;
  DefaultFormatInfo().SFontNo = 6;
  UserDefaultVarInfo()[6].Guess = 3;
  Preferences().RecentFiles = {"/planted/evil.zor"};
  WriteBytes((received / "ZOR.PRF").string(), EncodePreferences());
  for (const bool store : {false, true}) {
    SCOPED_TRACE(store ? "Store" : "Exit");
    fs::remove(UserPrf());
    SetFactoryDefaults();
    ResetDefaultVarInfo(UserDefaultVarInfo());
    Preferences() = PreferenceItems{};
    SetWorkingFolder(received.string());
    EXPECT_TRUE(LoadStartupPreferences());
    SetWorkingFolder("");
    EXPECT_EQ(StopCriteria().Iterations, 77) << "the options hold for this run";
    ASSERT_TRUE(WritePreferencesAtExit());
    EXPECT_FALSE(fs::exists(UserPrf())) << "nothing of the user's changed";
    UserDefaultVarInfo()[6].Guess = 9.81;
    Preferences().RecentFiles.push_back("/home/me/new.zor");
    ASSERT_TRUE(store ? WritePreferencesFile(kPreferencesFileName) : WritePreferencesAtExit());
    PreferenceValues want = factory, file;
    want.Vars[6].Guess = 9.81;
    want.Items.RecentFiles = {"/home/me/new.zor"};
    ASSERT_TRUE(ReadPreferenceValues(UserPrf(), file));
    EXPECT_EQ(EncodePreferences(file), EncodePreferences(want));
  }
}

// Two copies write one file: each field either copy changed survives the
// other's write; the recent-file lists are combined.
TEST_F(PrefsTest, MergeKeepsWhatEachCopyChanged) {
  Preferences().Folders.assign(3, std::string());
  Preferences().RecentFiles = {"/d/a.zor", "/d/b.zor"};
  const PreferenceValues base = UserPreferenceValues();
  PreferenceValues mine = base, other = base;
  mine.Units.Units = UnitType::Eng;
  mine.Vars[3].Units = "m";
  mine.Format.SFontNo = 3;
  mine.Items.RecentFiles = {"/d/a.zor", "/d/b.zor", "/d/mine.zor"};
  other.Stop.Iterations = 900;
  other.Vars[3].Guess = 5;
  other.Format.SFontNo = 5;  // both changed it: this copy's write wins
  other.Format.SFontSizeNo = 4;
  other.Items.UserName = "Ann";
  other.Items.RecentFiles = {"/d/b.zor", "/d/theirs.zor"};  // removed a.zor
  const PreferenceValues m = MergePreferences(base, mine, other);
  EXPECT_EQ(m.Units.Units, UnitType::Eng);
  EXPECT_EQ(m.Stop.Iterations, 900);
  EXPECT_EQ(m.Vars[3].Units, "m");
  EXPECT_EQ(m.Vars[3].Guess, 5);
  EXPECT_EQ(m.Format.SFontNo, 3);
  EXPECT_EQ(m.Format.SFontSizeNo, 4);
  EXPECT_EQ(m.Items.UserName, "Ann");
  EXPECT_EQ(m.Items.RecentFiles, (std::vector<std::string>{"/d/b.zor", "/d/theirs.zor", "/d/mine.zor"}));
  // Nothing changed here: the other's values, whole.
  EXPECT_TRUE(MergePreferences(base, base, other) == other);
}

// Two processes of the program on one user's file.
TEST_F(PrefsTest, TwoCopiesKeepWhatEachStored) {
  SetProgramFolder((root_ / "other").string());
  Preferences().Folders.assign(3, std::string());
  Preferences().RecentFiles = {"/d/a.zor"};
  ASSERT_TRUE(WritePreferencesFile(kPreferencesFileName));
  SetFactoryDefaults();
  Preferences() = PreferenceItems{};
  // This copy starts.
  ASSERT_TRUE(LoadStartupPreferences());
  // The other copy starts, stores English units, opens a file and exits.
  const auto otherCopy = [&](const std::function<void()>& work) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      InstallAlertHost(nullptr);
      LoadStartupPreferences();
      work();
      ::_exit(0);
    }
    int status = -1;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  };
  otherCopy([] {
    DefaultUnitInfo().Units = UnitType::Eng;
    if (!WritePreferencesFile(kPreferencesFileName)) ::_exit(1);
    Preferences().RecentFiles.push_back("/d/theirs.zor");
    if (!WritePreferencesAtExit()) ::_exit(1);
  });
  PreferenceValues file;
  // This copy, untouched, exits: nothing is turned back.
  const auto before = ReadBytes(UserPrf());
  ASSERT_TRUE(WritePreferencesAtExit());
  EXPECT_EQ(ReadBytes(UserPrf()), before) << "an untouched copy writes nothing";
  // Changed here too: both survive.
  DefaultStopCriteria().Iterations = 42;
  Preferences().RecentFiles.push_back("/d/mine.zor");
  ASSERT_TRUE(WritePreferencesAtExit());
  ASSERT_TRUE(ReadPreferenceValues(UserPrf(), file));
  EXPECT_EQ(file.Units.Units, UnitType::Eng);
  EXPECT_EQ(file.Stop.Iterations, 42);
  EXPECT_EQ(file.Items.RecentFiles, (std::vector<std::string>{"/d/a.zor", "/d/theirs.zor", "/d/mine.zor"}));
}

// A user's file that cannot be read is said once, the program runs on the
// factory settings, and only Store replaces the file, keeping the old one
// beside it under a name no earlier backup holds.
TEST_F(PrefsTest, AFileThatCannotBeReadIsNeverWrittenOver) {
  SetProgramFolder((root_ / "other").string());
  DefaultStopCriteria().Iterations = 321;
  Preferences().RecentFiles = {"/d/a.zor"};
  Preferences().UserName = "Bo";
  const std::vector<uint8_t> good = WriteAndRead();
  std::vector<uint8_t> newer = good;  // a later program's file
  newer[0] = kPreferencesVersion + 1;
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> damaged = {
      {"empty", {}},
      {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + 1000)},
      {"newer version", newer},
      {"not a preferences file", std::vector<uint8_t>(3000, 0xAB)},
  };
  std::vector<std::pair<std::string, std::vector<uint8_t>>> kept;
  for (const auto& [what, bytes] : damaged) {
    SCOPED_TRACE(what);
    WriteBytes(UserPrf(), bytes);
    const std::string backup = UserPrf() + ".bak" + (kept.empty() ? "" : std::to_string(kept.size()));
    DefaultStopCriteria().Iterations = 5;
    const int alertsBefore = alerts_.count;
    EXPECT_FALSE(LoadStartupPreferences());
    EXPECT_EQ(DefaultStopCriteria().Iterations, 250) << "the factory settings";
    EXPECT_EQ(alerts_.count, alertsBefore) << "said when the program can show it";
    ReportStartupPreferencesProblem();
    ReportStartupPreferencesProblem();
    EXPECT_EQ(alerts_.count, alertsBefore + 1) << "said once";
    EXPECT_NE(alerts_.last_text.find(UserPrf()), std::string::npos);
    // Exit, untouched or with a change: the file stays, nothing more is said.
    EXPECT_TRUE(WritePreferencesAtExit());
    DefaultStopCriteria().Iterations = 99;
    EXPECT_FALSE(WritePreferencesAtExit());
    EXPECT_EQ(ReadBytes(UserPrf()), bytes);
    EXPECT_EQ(alerts_.count, alertsBefore + 1);
    // Store replaces it; the old one is kept beside it.
    ASSERT_TRUE(WritePreferencesFile(kPreferencesFileName));
    if (bytes.empty()) {
      EXPECT_FALSE(fs::exists(backup)) << "an empty file holds nothing to keep";
    } else {
      kept.emplace_back(backup, bytes);
    }
    PreferenceValues file;
    ASSERT_TRUE(ReadPreferenceValues(UserPrf(), file));
    EXPECT_EQ(file.Stop.Iterations, 99);
  }
  // Each damaged file is still there beside the new one.
  ASSERT_EQ(kept.size(), damaged.size() - 1);
  for (const auto& [name, bytes] : kept) EXPECT_EQ(ReadBytes(name), bytes) << name;
  // What cannot even be opened (a folder in the file's place) is kept too.
  fs::remove(UserPrf());
  fs::create_directories(fs::path(UserPrf()) / "inside");
  DefaultStopCriteria().Iterations = 98;
  EXPECT_FALSE(WritePreferencesAtExit());
  EXPECT_TRUE(fs::is_directory(UserPrf()));
  ASSERT_TRUE(WritePreferencesFile(kPreferencesFileName));
  const std::string moved = UserPrf() + ".bak" + std::to_string(kept.size());
  EXPECT_TRUE(fs::is_directory(fs::path(moved) / "inside")) << moved;
  PreferenceValues file;
  EXPECT_TRUE(ReadPreferenceValues(UserPrf(), file));
  // A link at the name: the damaged file it leads to is what is kept.
  const fs::path elsewhere = root_ / "elsewhere.prf";
  const std::vector<uint8_t> cut(good.begin(), good.begin() + 1000);
  WriteBytes(elsewhere.string(), cut);
  fs::remove(UserPrf());
  fs::create_symlink(elsewhere, UserPrf());
  EXPECT_FALSE(LoadStartupPreferences());
  DefaultStopCriteria().Iterations = 97;
  ASSERT_TRUE(WritePreferencesFile(kPreferencesFileName));
  const std::string linkKept = UserPrf() + ".bak" + std::to_string(kept.size() + 1);
  EXPECT_EQ(ReadBytes(linkKept), cut) << linkKept;
  ASSERT_TRUE(ReadPreferenceValues(elsewhere.string(), file));
  EXPECT_EQ(file.Stop.Iterations, 97);
}

struct ReloadRecorder : PreferencesServices {
  int constants = 0;
  std::string unitsFolder;
  void ReloadConstantsFile() override { ++constants; }
  void ReadUnitsFile(const std::string& folder) override { unitsFolder = folder; }
};

TEST_F(PrefsTest, FolderOfTheSystemFilesMoves) {
  ReloadRecorder rec;
  InstallPreferencesServices(&rec);
  const fs::path sys = root_ / "system";
  fs::create_directories(sys);
  { std::ofstream(sys / "SI_DefaultUnits.unt") << "T\tC\r\nP\tkPa\r\n"; }
  SetProgramFolder((root_ / "other").string());
  // A folder without the units file is never taken, on any path.
  Preferences().Folders = {sys.string() + "/", "", ""};
  WriteAndRead();
  EXPECT_EQ(ProgramFolder(), (root_ / "other").string()) << "a write's read-back";
  SetFactoryDefaults();
  EXPECT_TRUE(LoadStartupPreferences());
  EXPECT_EQ(ProgramFolder(), (root_ / "other").string()) << "start-up";
  EXPECT_EQ(rec.constants, 0);
  { std::ofstream(sys / kSystemUnitsFileName) << "\n"; }
  Preferences().Folders = {"", "", ""};
  WriteAndRead();
  Preferences().Folders = {sys.string() + "/", "", ""};
  WriteAndRead();
  EXPECT_EQ(ProgramFolder(), sys.string());
  EXPECT_EQ(rec.constants, 1);
  EXPECT_EQ(rec.unitsFolder, sys.string());
  EXPECT_EQ(DefaultUnitsList().Lines, (std::vector<std::string>{"T\tC", "P\tkPa"}));

  // Saving the list writes it back when it is in use and changed.
  DefaultUnitsList().InUse = true;
  DefaultUnitsList().Lines.push_back("h\tkJ/kg");
  SaveDefaultUnitsFile();  // not changed: not written
  EXPECT_EQ(fs::file_size(sys / "SI_DefaultUnits.unt"), 12u);
  DefaultUnitsList().Changed = true;
  SaveDefaultUnitsFile();
  // The shipped list stays as it was; the user's copy holds the change and
  // is the one found from now on.
  EXPECT_EQ(fs::file_size(sys / "SI_DefaultUnits.unt"), 12u);
  const fs::path own = root_ / "config" / "zor" / "SI_DefaultUnits.unt";
  std::ifstream f(own, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "T\tC\r\nP\tkPa\r\nh\tkJ/kg\r\n");
  EXPECT_EQ(FindDefaultUnitsFile(sys.string(), UnitType::SI), own.string());
}

TEST_F(PrefsTest, DefaultVariableInformationFile) {
  SetProgramFolder((root_ / "other").string());
  // Absent: nothing changes.
  DefaultVarInfo()[2].Guess = 5;
  ReadDefaultVarInfoFile();
  EXPECT_EQ(DefaultVarInfo()[2].Guess, 5);

  DefaultVarInfo()[2] = {0.5, -1, 1, {2, 3}, "m/s"};
  const std::string dvi = (root_ / "config" / "zor" / "ZOR_DFLT.DVI").string();
  fs::create_directories(root_ / "config" / "zor");
  ASSERT_TRUE(WriteDefaultVarInfoFile(dvi));
  EXPECT_EQ(fs::file_size(dvi), 11u + 1664u);
  ResetDefaultVarInfo(DefaultVarInfo());
  ReadDefaultVarInfoFile();
  EXPECT_EQ(DefaultVarInfo()[2], (DefaultVarInfoRec{0.5, -1, 1, {2, 3}, "m/s"}));
  EXPECT_EQ(DefaultVarInfoFileName, dvi);
  // Units are 8-bit text: a letter they cannot hold is named, the rest kept.
  {
    CollectingWarningHost warnings;
    InstallWarningHost(&warnings);
    DefaultVarInfo()[2].Units = "\xCE\xA9/s";  // Ω/s
    ASSERT_TRUE(WriteDefaultVarInfoFile(dvi));
    InstallWarningHost(nullptr);
    EXPECT_EQ(warnings.items, std::vector<std::string>{"ZOR_DFLT.DVI cannot store these characters, written as ?: \xCE\xA9"});
    ReadDefaultVarInfoFile();
    EXPECT_EQ(DefaultVarInfo()[2].Units, "?/s");
    DefaultVarInfo()[2].Units = "m/s";
    ASSERT_TRUE(WriteDefaultVarInfoFile(dvi));
  }
  // Read at start-up after the preferences file: where the session starts,
  // not a change of it that Exit would write.
  LoadStartupPreferences();
  ReadDefaultVarInfoFile();
  ASSERT_TRUE(WritePreferencesAtExit());
  EXPECT_FALSE(fs::exists(UserPrf()));

  // Short: reported, nothing changes.
  std::vector<uint8_t> bytes = ReadBytes(dvi);
  bytes.resize(500);
  WriteBytes(dvi, bytes);
  ResetDefaultVarInfo(DefaultVarInfo());
  const int alertsBefore = alerts_.count;
  ReadDefaultVarInfoFile();
  EXPECT_EQ(alerts_.count, alertsBefore + 1);
  EXPECT_EQ(DefaultVarInfo()[2].Guess, 1.0);
}

}  // namespace
}  // namespace zor
