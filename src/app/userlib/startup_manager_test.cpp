// The library manager's check list and the start-up box's decisions.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/engine.h"
#include "app/userlib/library_manager.h"
#include "app/userlib/startup_box.h"
#include "documents/distributable.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/paths.h"
#include "documents/doc_model.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// Gives each test a started engine, a fresh temporary folder and an alert host that the test can
// question about the last message. The host is a member of the fixture, so TearDown uninstalls it
// before it is destroyed.
class StartupAndManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine();
    InstallAlertHost(&alerts);
    char tmpl[] = "/tmp/zor_libmgr_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
  }
  void TearDown() override {
    InstallAlertHost(nullptr);
    std::error_code ec;
    // Owner rights are given back first, since a folder without them could not be emptied. The
    // error_code forms keep a failed clean-up from throwing.
    fs::permissions(root_, fs::perms::owner_all, ec);
    fs::remove_all(root_, ec);
  }
  std::string Read(const fs::path& p) {
    std::string s;
    ReadWholeFile(p.string(), s);
    return s;
  }
  HeadlessAlertHost alerts;
  fs::path root_;
};

// Loads a check list with mixed letter case and unsorted lines, changes it and compares the saved
// bytes. Expected order on loading is steam.LIB, Alpha.dlf, zeta.lib, which gives the indexes 0, 1
// and 2 used below.
TEST_F(StartupAndManagerTest, TheManagerKeepsSystemLinesCheckedAndWritesSortedLines) {
  std::ofstream(root_ / "LibraryManager.txt", std::ios::binary)
      << "/u/USERLIB/zeta.lib y\r\n/p/USERLIB/ZOR_SYSTEM/steam.LIB N\r\n/u/USERLIB/Alpha.dlf Y\r\n";
  std::ofstream(root_ / "Alpha.pdf") << "help";
  LibraryManagerModel m(root_.string());
  ASSERT_EQ(m.Items().size(), 3u);
  EXPECT_EQ(m.Items()[0].Path, "/p/USERLIB/ZOR_SYSTEM/steam.LIB");
  // The file says N for this line, yet it loads as checked, and it is not enabled for the user to
  // change.
  EXPECT_TRUE(m.Items()[0].Checked);
  EXPECT_FALSE(m.Items()[0].Enabled);
  EXPECT_TRUE(m.Items()[2].Checked);  // "y" counts as Y
  // Points the item at the temporary folder, where Alpha.pdf lies beside it, so that a help file
  // can be found. The new path starts with /tmp and still sorts between /p and /u, so the saved
  // order stays the same.
  m.Items()[1].Path = (root_ / "Alpha.dlf").string();
  EXPECT_EQ(FileNamePart(m.HelpFileOf(1)), "Alpha.pdf");
  EXPECT_EQ(m.HelpFileOf(2), "");

  // Clears the user's lines only: the saved text below still has Y for steam.LIB and N for the
  // other two.
  m.None();
  m.Check(0, false);  // the system line cannot be changed
  ASSERT_TRUE(m.Save());
  EXPECT_EQ(Read(root_ / "LibraryManager.txt"),
            "/p/USERLIB/ZOR_SYSTEM/steam.LIB Y\r\n" + (root_ / "Alpha.dlf").string() + " N\r\n/u/USERLIB/zeta.lib N\r\n");

  // A folder that does not exist gives an empty list on loading, while saving fails and tells the
  // user through the alert host.
  LibraryManagerModel missing((root_ / "nowhere").string());
  EXPECT_TRUE(missing.Items().empty());
  EXPECT_FALSE(missing.Save());
  EXPECT_NE(alerts.last_text.find("while trying to save file"), std::string::npos);
}

// Covers the Preferences offer, the user line, the splash lines, the version notice and the keys
// in turn. The steps share one folder and the global Distributable() settings, so each puts back
// what later ones would trip over.
TEST_F(StartupAndManagerTest, TheStartUpBoxOffersPreferencesAndNoticesNewerVersions) {
  // The probe of the folder's write permission never touches a file there.
  std::ofstream(root_ / "ZOR.tmp", std::ios::binary) << "mine";
  // The folder is writable here, so the offer comes only from the missing preferences file.
  EXPECT_TRUE(MakeStartupBoxInfo("ann", root_.string(), false, false).OfferPreferences);
  {
    std::ifstream in(root_ / "ZOR.tmp", std::ios::binary);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "mine");
  }
  fs::remove(root_ / "ZOR.tmp");
  // The probe has a random ending, so leftovers are looked for by the start of the name.
  for (const auto& e : fs::directory_iterator(root_))
    EXPECT_EQ(e.path().filename().string().rfind(".zor-probe", 0), std::string::npos) << e.path();
  EXPECT_FALSE(MakeStartupBoxInfo("ann", root_.string(), true, false).OfferPreferences);
  // Same input as the first call except for the distributable flag, which alone withdraws the
  // offer.
  EXPECT_FALSE(MakeStartupBoxInfo("ann", root_.string(), false, true).OfferPreferences);
  EXPECT_EQ(MakeStartupBoxInfo("ann", root_.string(), true, false).UserLine, "User: ann");
  EXPECT_EQ(MakeStartupBoxInfo("", root_.string(), true, false).UserLine, "");
  EXPECT_FALSE(fs::exists(root_ / "ZOR.tmp"));
  // A distributable program shows its maker's lines (blank ones left out).
  Distributable().Program.Settings.Splash = {"Pump sizing", " ", "Acme Engineering"};
  EXPECT_EQ(MakeStartupBoxInfo("ann", root_.string(), false, true).SplashLines,
            (std::vector<std::string>{"Pump sizing", "Acme Engineering"}));
  EXPECT_TRUE(MakeStartupBoxInfo("ann", root_.string(), false, false).SplashLines.empty());
  // The settings outlive this test, so the lines are emptied again.
  Distributable().Program.Settings.Splash = {};

  const fs::path v = root_ / "zor_version.txt";
  struct Case {
    const char* line;
    bool old;
    bool notice;
  };
  const std::string own = kDocumentProgramVersion;
  // In order: a fresh file with another version gives a notice, the same version in an old file
  // gives none, the program's own version gives none, and neither does an empty file.
  const Case cases[] = {{"V99.1\r\n", false, true}, {"v99.1", true, false},
                        {"V9.457", false, false}, {"", false, false}};
  for (const Case& c : cases) {
    // "V9.457" is only a marker, replaced by "V" and the running program's version, so the case
    // holds when that version changes. Each round rewrites the file, which also makes its time
    // recent again after the old case.
    std::ofstream(v, std::ios::binary) << (std::string(c.line) == "V9.457" ? "V" + own : std::string(c.line));
    if (c.old) {
      // Eight days is 691200 seconds, past the 604800 at which notices stop.
      struct utimbuf t{std::time(nullptr) - 8 * 86400, std::time(nullptr) - 8 * 86400};
      ::utime(v.c_str(), &t);
    }
    const std::string notice = NewerVersionNotice(v.string(), own);
    EXPECT_EQ(!notice.empty(), c.notice) << c.line << ": " << notice;
    if (c.notice) {
      // The notice must carry the version read from the file, which shows that the placeholder was
      // filled in.
      EXPECT_NE(notice.find("99.1"), std::string::npos);
    }
  }

  EXPECT_EQ(StartupBoxKey(13, false), StartupKey::Continue);
  EXPECT_EQ(StartupBoxKey(27, false), StartupKey::Continue);
  EXPECT_EQ(StartupBoxKey('C', false), StartupKey::Continue);
  EXPECT_EQ(StartupBoxKey('P', false), StartupKey::Preferences);
  // Ctrl wins over keys that otherwise act, both P and Enter.
  EXPECT_EQ(StartupBoxKey('P', true), StartupKey::None);
  EXPECT_EQ(StartupBoxKey(13, true), StartupKey::None);
  EXPECT_EQ(StartupBoxKey('X', false), StartupKey::None);
}

}  // namespace
}  // namespace zor
