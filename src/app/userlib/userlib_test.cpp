// The user library end to end: the example library (examples/userlib) copied
// under the names of the routine kinds into temporary user folders, loaded by
// the start-up scan, Load Library and $INCLUDE, and called from equations.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "shell/library_commands.h"
#include "app/userlib/library_scan.h"
#include "app/userlib/outside_loader.h"
#include "core/abort.h"
#include "core/errors.h"
#include "core/model.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "core/textutil.h"
#include "core/write_access.h"
#include "solver/outside_calls.h"
#include "solver/outside_compile.h"
#include "app/userlib/recording_alerts_test_support.h"
#include "solver/text_test_fixture.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

using testing_support::RecordingAlerts;

// Gives each test its own root_ for configuration, user library and program folder. Loaded
// routines, alerts and preferences live outside the fixture, so whatever a test changes there has
// to be put back.
class UserLibraryTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zor_userlib_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    // An unset variable and an empty one are both held as "", and TearDown then unsets it. The new
    // value is set before the base SetUp and UserFolder() run, so what they take from it lies
    // under root_.
    heldConfig_ = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    EquationTextTest::SetUp();
    // Installed after the base SetUp, so a host set up there cannot replace the recorder.
    InstallAlertHost(&recorded);
    userlib_ = fs::path(UserFolder()) / "USERLIB";
    fs::create_directories(userlib_);
    folders_.UserFolder = UserFolder();
    folders_.ProgramFolder = (root_ / "program").string();
  }
  void TearDown() override {
    // The libraries are unloaded before their files are removed at the end of TearDown.
    UnloadUserLibraries();
    Routes().BatchMode = 0;
    InstallAlertHost(nullptr);
    EquationTextTest::TearDown();
    if (heldConfig_.empty()) {
      ::unsetenv("XDG_CONFIG_HOME");
    } else {
      ::setenv("XDG_CONFIG_HOME", heldConfig_.c_str(), 1);
    }
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // By default every copy has the same content. The name given to the copy decides how it is
  // loaded: MYF.DLF gives a function MYF, and MYP.DLP a procedure MYP.
  static void Put(const fs::path& to, const char* from = ZOR_USERLIB_EXAMPLE) {
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  }
  static void Write(const fs::path& to, const std::string& text) {
    fs::create_directories(to.parent_path());
    std::ofstream(to, std::ios::binary) << text;
  }
  static std::string Read(const fs::path& p) {
    std::string s;
    ReadWholeFile(p.string(), s);
    return s;
  }
  std::string Manager() const { return Read(userlib_ / "LibraryManager.txt"); }
  // Returns the entry itself or null. The name must match in case, and the pointer must not be
  // used after its library is unloaded.
  static const LoadedRoutine* Loaded(const std::string& name) {
    for (const LoadedRoutine& r : LoadedRoutines())
      if (r.Name == name) return &r;
    return nullptr;
  }
  // The path must exist, as fs::canonical throws otherwise.
  std::string Canon(const fs::path& p) const { return fs::canonical(p).string(); }

  RecordingAlerts recorded;
  fs::path root_, userlib_;
  std::string heldConfig_;
  UserLibraryFolders folders_;
};

TEST_F(UserLibraryTest, TheStartUpScanRegistersEveryKindAndEquationsCallThem) {
  Put(userlib_ / "MYF.DLF");
  Put(userlib_ / "ROUTINES.DLL");
  Put(userlib_ / "MYP.DLP");
  Put(userlib_ / "MYP.FDL");  // the same name as the .DLP: passed over
  Put(userlib_ / "sub" / "MYA.FDL");
  ReadExternals(folders_);

  EXPECT_EQ(Solve("y = MYF(2)"), 0) << recorded.last_text;
  EXPECT_DOUBLE_EQ(Value("y"), 5.0);
  // The expected results are the sum and the product of the inputs: 2 + 3 = 5 and 2 * 3 = 6.
  EXPECT_EQ(Solve("CALL MYP(2, 3 : s, p)"), 0) << recorded.last_text;
  EXPECT_NEAR(Value("s"), 5.0, 1e-6);
  EXPECT_NEAR(Value("p"), 6.0, 1e-6);
  EXPECT_EQ(Solve("CALL MYA(4, 5 : s, p)"), 0) << recorded.last_text;
  EXPECT_NEAR(Value("p"), 20.0, 1e-6);
  EXPECT_EQ(Solve("y = F1(2) + F2(2)\nCALL P1(4 : h)"), 0) << recorded.last_text;
  EXPECT_DOUBLE_EQ(Value("y"), 10.0);
  EXPECT_NEAR(Value("h"), 2.0, 1e-6);

  const LoadedRoutine *f1 = Loaded("F1"), *f2 = Loaded("F2"), *p1 = Loaded("P1"), *myp = Loaded("MYP");
  ASSERT_TRUE(f1 && f2 && p1 && myp);
  // F1, F2 and P1 come from the one ROUTINES.DLL, and only the first of them is marked as owner of
  // the module they share.
  EXPECT_TRUE(f1->OwnsModule);
  EXPECT_FALSE(f2->OwnsModule);
  EXPECT_FALSE(p1->OwnsModule);
  EXPECT_EQ(f2->Number, f1->Number + 1);
  EXPECT_EQ(DllFiles(), std::vector<std::string>{"ROUTINES.DLL"});
  EXPECT_FALSE(FindOutsideRoutineByName("MYP")->ArrayStyle);  // the .DLP, not the .FDL
  EXPECT_TRUE(FindOutsideRoutineByName("MYA")->ArrayStyle);

  // Every file found has its line, with the path as it is on disk.
  const std::string m = Manager();
  // MYP.FDL is in the list although its routine was passed over: a line stands for a file found,
  // not for a routine registered.
  for (const char* f : {"MYF.DLF", "ROUTINES.DLL", "MYP.DLP", "MYP.FDL", "sub/MYA.FDL"})
    EXPECT_NE(m.find(Canon(userlib_) + "/" + f + " Y\r\n"), std::string::npos) << f << "\n" << m;
}

TEST_F(UserLibraryTest, DuplicatesBlankNamesAndThrowingRoutines) {
  const fs::path dlf = userlib_ / "MYF.DLF";
  Put(dlf);
  EXPECT_TRUE(LoadExternalLibrary(dlf.string(), false, LibraryRequest::Chosen));
  // The second load of the same file is refused and must leave a single MYF registered.
  EXPECT_FALSE(LoadExternalLibrary(dlf.string(), false, LibraryRequest::Chosen));
  EXPECT_EQ(std::count_if(OutsideFunctions().begin(), OutsideFunctions().end(),
                          [](const auto& r) { return r->Name == "MYF"; }),
            1);

  // "F1, F2,THROWS": the name " F2" is not exported (message 407 for it only).
  Put(userlib_ / "BLANK.DLL", ZOR_USERLIB_BLANK);
  EXPECT_TRUE(LoadExternalLibrary((userlib_ / "BLANK.DLL").string(), false, LibraryRequest::Chosen));
  EXPECT_TRUE(recorded.Saw("Did not find function  F2"));
  // One text in all also shows that the refused second load of MYF.DLF above raised no alert.
  EXPECT_EQ(recorded.texts.size(), 1u);
  EXPECT_NE(FindOutsideFunctionByName("F1"), nullptr);
  EXPECT_NE(FindOutsideFunctionByName("THROWS"), nullptr);
  // The name is not trimmed to find a match, so F2 without the blank is missing too.
  EXPECT_EQ(FindOutsideFunctionByName("F2"), nullptr);

  // A routine that throws is reported, and the program goes on.
  EXPECT_NE(Solve("y = THROWS(1)"), 0);
  EXPECT_TRUE(recorded.Saw("unresolvable error")) << recorded.last_text;
  // The exception's own text is shown with them.
  EXPECT_TRUE(recorded.Saw("THROWS reported: failed")) << recorded.last_text;
  // Solving with another routine shows that the exception left the solver usable.
  EXPECT_EQ(Solve("y = MYF(3)"), 0);
  EXPECT_DOUBLE_EQ(Value("y"), 10.0);

  // A file that is no shared object: message 368, nothing registered.
  Write(userlib_ / "BAD.DLF", "not a library");
  EXPECT_FALSE(LoadExternalLibrary((userlib_ / "BAD.DLF").string(), false, LibraryRequest::Chosen));
  EXPECT_TRUE(recorded.Saw("occurred while reading BAD.DLF"));
  EXPECT_EQ(FindOutsideFunctionByName("BAD"), nullptr);

  // Unloading takes the routines back; their numbers are not handed out again.
  const int old = Loaded("MYF")->Number;
  EXPECT_TRUE(UnloadLibraryFile(dlf.string()));
  EXPECT_EQ(FindOutsideFunctionByName("MYF"), nullptr);
  EXPECT_TRUE(LoadExternalLibrary(dlf.string(), false, LibraryRequest::Chosen));
  EXPECT_GT(Loaded("MYF")->Number, old);
}

TEST_F(UserLibraryTest, LibraryManagerLinesSteerTheScanAndSurviveSkippedFolders) {
  Put(userlib_ / "MYF.DLF");
  Put(userlib_ / "MYP.DLP");
  const std::string lib = Canon(userlib_);
  // Three cases: a file that exists but is marked N, a missing file in a folder that exists, and a
  // file in a folder that does not exist.
  Write(userlib_ / "LibraryManager.txt",
        lib + "/MYP.DLP N\r\n" + lib + "/GONE.DLF Y\r\n/nowhere/at/all/X.DLF Y\r\n");

  // Ctrl held: nothing loads and no line is lost.
  folders_.SkipFiles = true;
  ReadExternals(folders_);
  EXPECT_EQ(FindOutsideFunctionByName("MYF"), nullptr);
  EXPECT_NE(Manager().find(lib + "/GONE.DLF Y"), std::string::npos);
  EXPECT_NE(Manager().find(lib + "/MYP.DLP N"), std::string::npos);

  folders_.SkipFiles = false;
  ReadExternals(folders_);
  EXPECT_NE(FindOutsideFunctionByName("MYF"), nullptr);
  EXPECT_EQ(FindOutsideRoutineByName("MYP"), nullptr);  // marked N
  const std::string m = Manager();
  // The full scan drops both lines whose files are missing, keeps the N line, and adds MYF.DLF,
  // which had no line, with Y.
  EXPECT_EQ(m, lib + "/MYP.DLP N\r\n" + lib + "/MYF.DLF Y\r\n") << m;
}

TEST_F(UserLibraryTest, ADamagedLibraryManagerFileIsToldAndKept) {
  Put(userlib_ / "MYF.DLF");
  Put(userlib_ / "MYP.DLP");
  const std::string lib = Canon(userlib_);
  // The second text holds a zero byte, so its length of 12 is given; without it the string would
  // end after "X.DLF ".
  for (const std::string& damage : {std::string("garbage without a flag\r\n"), std::string("X.DLF \0\x01 Y\r\n", 12)}) {
    SCOPED_TRACE(damage);
    const std::string text = lib + "/MYP.DLP N\r\n" + damage;
    Write(userlib_ / "LibraryManager.txt", text);
    // Cleared in each round, so that the message of the first damage cannot pass for that of the
    // second.
    recorded.texts.clear();
    ReadExternals(folders_);
    EXPECT_TRUE(recorded.Saw("LibraryManager.txt is damaged: line 2 is not a library file name followed by Y or N"))
        << (recorded.texts.empty() ? "" : recorded.texts[0]);
    // Its sound lines still count, and the file stays as it was.
    EXPECT_NE(FindOutsideFunctionByName("MYF"), nullptr);
    EXPECT_EQ(FindOutsideRoutineByName("MYP"), nullptr);
    // MYF.DLF was loaded and has no line, yet none is added while the file is damaged.
    EXPECT_EQ(Manager(), text);
    // Without this, the second round would find MYF still registered from the first, whatever its
    // own scan did.
    UnloadUserLibraries();
  }
}

TEST_F(UserLibraryTest, ALinkToAnAncestorDoesNotMakeTheScanLoop) {
  Put(userlib_ / "a" / "MYF.DLF");
  // "up" leads back to the user library and "self" to the folder that holds it, so following links
  // without noting the folders visited would go round for ever.
  fs::create_directory_symlink(userlib_, userlib_ / "a" / "up");
  fs::create_directory_symlink(userlib_ / "a", userlib_ / "a" / "self");
  ReadExternals(folders_);
  EXPECT_NE(FindOutsideFunctionByName("MYF"), nullptr);
  // MYF.DLF can be reached by many paths through the links but is registered once.
  EXPECT_EQ(LoadedRoutines().size(), 1u);
}

TEST_F(UserLibraryTest, IncludeLoadsRoutineLibrariesOnlyFromTheUserLibrary) {
  // This copy lies under root_ but beside the user library, so only its place differs from the
  // copy loaded further down.
  const fs::path outside = root_ / "elsewhere" / "MYF.DLF";
  Put(outside);
  EXPECT_NE(Solve("$INCLUDE " + outside.string() + "\ny = MYF(2)"), 0);
  EXPECT_TRUE(recorded.Saw("The routine library " + Canon(outside) + " was not loaded")) << recorded.last_text;
  EXPECT_TRUE(LoadedRoutines().empty());

  const fs::path inside = userlib_ / "MYF.DLF";
  Put(inside);
  Routes().BatchMode = 11;
  Compile("$INCLUDE " + inside.string() + "\ny = MYF(2)");
  Routes().BatchMode = 0;
  EXPECT_TRUE(LoadedRoutines().empty());  // never in a batch run

  // The same $INCLUDE loads the library once BatchMode is 0 again, which shows that the batch mode
  // alone held it back.
  EXPECT_EQ(Solve("$INCLUDE " + inside.string() + "\ny = MYF(2)"), 0) << recorded.last_text;
  EXPECT_DOUBLE_EQ(Value("y"), 5.0);
  EXPECT_EQ(LibraryLoadLog().back(), "Library " + Canon(inside) + " was loaded.");
}

TEST_F(UserLibraryTest, LibraryFilesAskBeforeReloadingAndIncludePassesThemOver) {
  const fs::path lib = root_ / "libs" / "DOUBLE.LIB";
  // One file with a function and a module, so that loading and unloading are checked for both.
  Write(lib, "FUNCTION DBL(x)\r\n  DBL := 2*x\r\nEND\r\nMODULE TRIPLE(a : b)\r\n  b = 3*a\r\nEND\r\n");
  Write(root_ / "libs" / "DOUBLE.CHM", "help");
  EXPECT_TRUE(LoadOneLibraryFile(lib.string()));
  EXPECT_EQ(Solve("y = DBL(3)\nCALL TRIPLE(2 : z)"), 0) << recorded.last_text;
  EXPECT_DOUBLE_EQ(Value("y"), 6.0);
  EXPECT_NEAR(Value("z"), 6.0, 1e-9);
  int external = 0;
  // Blocks carry the full path as it is on disk, hence the comparison with Canon.
  for (const auto& b : Blocks().blocks)
    if (b && b->isExternal && b->inFileName == Canon(lib)) ++external;
  EXPECT_EQ(external, 1);
  ASSERT_EQ(LibraryFiles().size(), 1u);
  EXPECT_EQ(LibraryFiles()[0].HelpFile, Canon(root_ / "libs" / "DOUBLE.CHM"));

  recorded.texts.clear();
  // The recorder answers the reload question with Cancel, and the load then reports false.
  recorded.answer = kModalCancel;
  EXPECT_FALSE(LoadOneLibraryFile(lib.string()));
  EXPECT_TRUE(recorded.Saw("Library file DOUBLE.LIB has been previously loaded.  Reload?"));
  recorded.answer = 0;

  recorded.texts.clear();
  EXPECT_EQ(Solve("$INCLUDE " + lib.string() + "\ny = DBL(4)"), 0) << recorded.last_text;
  EXPECT_DOUBLE_EQ(Value("y"), 8.0);
  // For a file already loaded, $INCLUDE asks nothing, and DBL still works: 2 * 4 = 8.
  EXPECT_TRUE(recorded.texts.empty());

  // Unloading takes its routine and module away.
  EXPECT_TRUE(UnloadLibraryFile(lib.string()));
  EXPECT_TRUE(LibraryFiles().empty());
  // A solve that fails shows that DBL is no longer known to the equations.
  EXPECT_NE(Solve("y = DBL(3)"), 0);
}

TEST_F(UserLibraryTest, HelpFilesBesideLibrariesAndTheIncompressibleCatalogue) {
  Put(userlib_ / "MYF.DLF");
  // The two help files differ in the case of their extension; both must be found and keep their
  // spelling in the list.
  Write(userlib_ / "MYF.CHM", "help");
  Put(userlib_ / "MYP.DLP");
  Write(userlib_ / "MYP.chm", "help");
  ReadExternals(folders_);
  const auto help = BuildLibraryHelpList();
  ASSERT_EQ(help.size(), 2u);
  EXPECT_EQ(FileNamePart(help[0]), "MYF.CHM");
  EXPECT_EQ(FileNamePart(help[1]), "MYP.chm");
  EXPECT_EQ(LibraryHelpCaption(help[0]), "MYF");

  // Before the catalogue is scanned there is only the general category.
  EXPECT_EQ(IncompressibleCategories(), std::vector<std::string>{"All Data"});
  Write(root_ / "program" / "USERLIB" / "ZOR_SYSTEM" / "INCOMPRESSIBLE" / "Metals" / "Copper.lkt", "x");
  Write(root_ / "program" / "USERLIB" / "ZOR_SYSTEM" / "INCOMPRESSIBLE" / "Water.LKT", "x");
  ScanIncompressibleLibrary(folders_.ProgramFolder);
  EXPECT_EQ(IncompressibleCategories(), (std::vector<std::string>{"All Data", "Incompressible", "Metals"}));
  // Water lies in the INCOMPRESSIBLE folder itself and comes before Copper from the Metals folder
  // below it, although Copper was written first.
  EXPECT_EQ(IncompressibleNames(), (std::vector<std::string>{"Water", "Copper"}));
}

TEST_F(UserLibraryTest, TextbookIndexesFoundInTwoFolders) {
  const fs::path programLib = root_ / "program" / "USERLIB";
  Write(programLib / "A.TXB", "A\r\n1\r\n");
  Write(programLib / "Z.TXB", "Z\r\n1\r\n");  // only the first of a folder counts
  Write(userlib_ / "B.txb", "B\r\n1\r\n");

  // Without the manager file the user is to choose (the start-up box asks).
  folders_.ManagerFileUsable = false;
  StartupLoad load = ReadExternals(folders_);
  EXPECT_FALSE(load.ManagerInUse);
  // Two of the three indexes are found: A.TXB from the program's folder, then B.txb from the
  // user's. Z.TXB is left out as the second in its folder.
  ASSERT_EQ(load.TextbookFiles.size(), 2u);
  EXPECT_EQ(FileNamePart(load.TextbookFiles[0]), "A.TXB");
  EXPECT_EQ(FileNamePart(load.TextbookFiles[1]), "B.txb");

  // With it, both get their lines and the last one found is used.
  folders_.ManagerFileUsable = true;
  load = ReadExternals(folders_);
  EXPECT_TRUE(load.ManagerInUse);
  // The user's folder comes after the program's, so its index is the one used.
  EXPECT_EQ(FileNamePart(load.TextbookFileName), "B.txb");
  EXPECT_NE(Manager().find(Canon(programLib) + "/A.TXB Y"), std::string::npos) << Manager();
  // An index that was passed over gets no line, unlike the routine library MYP.FDL in the first
  // test.
  EXPECT_EQ(Manager().find("Z.TXB"), std::string::npos);

  // Ctrl held: no textbook either.
  folders_.SkipFiles = true;
  EXPECT_TRUE(ReadExternals(folders_).TextbookFiles.empty());
}

// A received folder holds a document, a ZOR.PRF whose folders name the
// received folder itself (as the program's folder and the extra library
// folder) and whose write folders hold "/", and a USERLIB with a routine
// library. The program started there takes the file's options, but trusts
// only what the user's own preferences say.
TEST_F(UserLibraryTest, APreferencesFileInTheCurrentFolderTrustsNothing) {
  // The program folder is kept outside the fixture, so its value is held here and put back at the
  // end.
  const std::string heldProgram = ProgramFolder();
  const fs::path program = root_ / "program", received = root_ / "received", allowed = root_ / "allowed";
  fs::create_directories(program);
  fs::create_directories(allowed);
  SetProgramFolder(program.string());
  // The user's own preferences, where Exit writes them.
  Preferences() = PreferenceItems{};
  Preferences().Folders.assign(3, std::string());
  Preferences().WriteFolders = {allowed.string()};
  // Must be written before the values below replace it in Preferences(), which serves to build
  // both files.
  ASSERT_TRUE(WritePreferencesFile(kPreferencesFileName));
  // The file that came with the document.
  Preferences().Folders = {received.string(), received.string(), ""};
  Preferences().WriteFolders = {"/"};
  // Only the received file holds 77, so finding it later shows that this file was read.
  DefaultStopCriteria().Iterations = 77;
  // The bytes are encoded and written by hand, so the user's own preferences file keeps what was
  // written above.
  const std::vector<uint8_t> bytes = EncodePreferences();
  Write(received / "ZOR.PRF", std::string(bytes.begin(), bytes.end()));
  Put(received / "USERLIB" / "MYF.DLF");
  Write(received / "doc.txt", "y = MYF(2)\n");
  // Cleared before the start-up load, so that what is checked afterwards comes from the files and
  // not from the values set above.
  Preferences() = PreferenceItems{};
  SetFactoryDefaults();

  // Stands for starting the program in the folder of the document.
  SetWorkingFolder(received.string());
  EXPECT_TRUE(LoadStartupPreferences());
  const std::string doc = (received / "doc.txt").string();
  EXPECT_EQ(StopCriteria().Iterations, 77) << "the options are taken";
  EXPECT_EQ(ProgramFolder(), program.string());
  // The list is the user's own, without the "/" of the received file.
  EXPECT_EQ(Preferences().WriteFolders, std::vector<std::string>{allowed.string()});
  // victim.txt lies under "/" but not under the allowed folder, so it would pass only if the
  // received write folders had been taken.
  EXPECT_FALSE(WriteAllowedWithoutAsking((root_ / "victim.txt").string(), doc));
  EXPECT_TRUE(WriteAllowedWithoutAsking((allowed / "out.csv").string(), doc));
  const UserLibraryFolders folders = DefaultUserLibraryFolders();
  EXPECT_EQ(folders.ProgramFolder, program.string());
  // The received file named its own folder here; the user's preferences leave it empty.
  EXPECT_EQ(folders.ExtraFolder, "");
  ReadExternals(folders);
  EXPECT_TRUE(LoadedRoutines().empty()) << "the USERLIB beside the document is not loaded";
  EXPECT_FALSE(InTrustedLibraryFolder((received / "USERLIB" / "MYF.DLF").string()));

  // TearDown does not reset the working folder, program folder or preferences, so they are put
  // back here for the tests that follow.
  SetWorkingFolder("");
  SetProgramFolder(heldProgram);
  Preferences() = PreferenceItems{};
  SetFactoryDefaults();
}

}  // namespace
}  // namespace zor
