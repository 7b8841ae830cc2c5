/*
 * Checks the path and file-writing functions against real files, links and a pipe, so what is
 * tested is the effect on disk as well as the answer. Tests that touch the disk share a fixture
 * that gives them a temporary folder of their own and removes it afterwards; the others work on
 * text or on a clipboard object. The search list, environment variables, last refusal, protected
 * files and clipboard host belong to the whole process, so a test that changes a lasting one puts
 * it back before the next runs. Refusals are checked twice over: by the reported reason and by
 * reading the old bytes again.
 */
#include "core/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/binio.h"
#include "core/host.h"
#include "core/log_file.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// Gives a test an empty folder in dir_ and an empty search list. GoogleTest builds a new fixture
// object for each test, so nothing in dir_ carries over.
class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X's in place with the name it made.
    char tmpl[] = "/tmp/zor_paths_XXXXXX";
    // A fatal failure here makes GoogleTest skip the test body, so no test runs with dir_ empty
    // and builds its paths from the root.
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // The list is global: a folder left in it could satisfy a lookup that a test expects to miss.
    ClearSearchFolders();
  }
  void TearDown() override {
    ClearSearchFolders();
    // With an error code remove_all does not throw, so a cleanup that fails does not fail the
    // test.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Creates the parent folders, then replaces any file already at rel. The stream is a temporary,
  // closed at the end of its statement, so the text is on file before the path is returned.
  std::string Make(const std::string& rel, const std::string& text = "x") {
    std::string p = dir_ + "/" + rel;
    fs::create_directories(fs::path(p).parent_path());
    std::ofstream(p) << text;
    return p;
  }
  static std::string Cwd() { return fs::current_path().string(); }
  std::string dir_;
};

TEST(PathText, SplittingAndJoining) {
  EXPECT_EQ(JoinPath("a", "b.txt"), "a/b.txt");
  EXPECT_EQ(JoinPath("a/", "b.txt"), "a/b.txt");
  // JoinPath turns the separators of both arguments into '/', whereas FolderPart below leaves the
  // '\' of its input alone.
  EXPECT_EQ(JoinPath("a\\sub", "x\\b.txt"), "a/sub/x/b.txt");
  EXPECT_EQ(JoinPath("", "b.txt"), "b.txt");
  EXPECT_EQ(JoinPath("a", "/abs/b"), "/abs/b");
  EXPECT_EQ(FileNamePart("C:\\Docs\\x.EES"), "x.EES");
  EXPECT_EQ(FolderPart("C:\\Docs\\x.EES"), "C:\\Docs");
  // The root must stay "/": an answer of "" would be the same as for a name without a folder.
  EXPECT_EQ(FolderPart("/x"), "/");
  EXPECT_EQ(FolderPart("x"), "");
  struct Case { const char* path; const char* ext; const char* stripped; };
  // Only a dot in the file part counts. In "dir.v2/INPUT" the last dot belongs to the folder, so
  // cutting there would wrongly leave "dir".
  for (const Case& c : {Case{"dir/INPUT.TXT", ".TXT", "dir/INPUT"},
                        Case{"dir/input.text", ".text", "dir/input"},
                        Case{"dir.v2/INPUT", "", "dir.v2/INPUT"},
                        Case{"dir/.profile", "", "dir/.profile"},
                        Case{"a\\b.c\\d.e", ".e", "a\\b.c\\d"}}) {
    EXPECT_EQ(FileExtension(c.path), c.ext) << c.path;
    EXPECT_EQ(StripExtension(c.path), c.stripped) << c.path;
  }
}

TEST_F(PathsTest, ResolvesAnyCaseAndBackslashesExactMatchFirst) {
  std::string f = Make("Sub/Data File.csv");
  EXPECT_EQ(ResolvePath(dir_ + "\\SUB\\data file.CSV"), f);
  EXPECT_EQ(ResolvePath("sub/DATA FILE.csv", dir_), f);
  // The ".." step is walked and kept in the answer; ResolvePath corrects letter case but does not
  // shorten the path.
  EXPECT_EQ(ResolvePath("Sub\\..\\Sub\\Data File.csv", dir_), dir_ + "/Sub/../Sub/Data File.csv");
  EXPECT_FALSE(ResolvePath(dir_ + "/sub/missing.csv"));
  EXPECT_FALSE(ResolvePath(""));
  // Two files whose names differ only in case, so the temporary folder must be on a case-sensitive
  // file system. Each exact name has to win over the other.
  std::string lower = Make("a.txt"), upper = Make("A.txt");
  EXPECT_EQ(ResolvePath(dir_ + "/A.txt"), upper);
  EXPECT_EQ(ResolvePath(dir_ + "/a.txt"), lower);
  // A file is written into the folder as it exists on disk, under the name
  // given letter for letter: a file whose name differs only in case is
  // another file, never the one overwritten.
  EXPECT_EQ(ResolveForWrite(dir_ + "/SUB/new.txt"), dir_ + "/Sub/new.txt");
  // The folder takes its case from disk (SUB becomes Sub) but the file part does not, although
  // "Data File.csv" exists there.
  EXPECT_EQ(ResolveForWrite(dir_ + "/SUB/data file.csv"), dir_ + "/Sub/data file.csv");
  EXPECT_EQ(ResolveForWrite(dir_ + "/Sub/Data File.csv"), f);
  // With only a.txt left, a lookup ignoring case would answer a.txt; the write path must still be
  // A.txt.
  fs::remove(upper);
  EXPECT_EQ(ResolveForWrite(dir_ + "/A.txt"), dir_ + "/A.txt");
  EXPECT_EQ(ResolveForWrite("A.txt", dir_), dir_ + "/A.txt");
  EXPECT_EQ(ResolveForWrite("SUB/DATA FILE.CSV", dir_), dir_ + "/Sub/DATA FILE.CSV");
}

TEST_F(PathsTest, LocateFileUsesSearchFoldersAndKeepsTheCurrentFolder) {
  std::string cwd = Cwd();
  Make("one/other.txt");
  std::string target = Make("two/Found.Txt");
  // Of the five calls two add a folder: "one", and "two" found through TWO after its leading
  // blanks are dropped. The repeat, the absent folder and the blank name add nothing.
  AddSearchDirectory(dir_ + "/one");
  AddSearchDirectory("   " + dir_ + "/TWO");
  AddSearchDirectory(dir_ + "/one");        // already there
  AddSearchDirectory(dir_ + "/nowhere");    // does not exist
  AddSearchDirectory("   ");
  ASSERT_EQ(SearchFolders().size(), 2u);

  auto p = LocateFile("'found.txt'");
  ASSERT_TRUE(p);
  // Compared in canonical form, so the test does not depend on how the answer spells the path.
  EXPECT_EQ(fs::canonical(*p), fs::canonical(target));
  EXPECT_TRUE(FileExistsOnPath("FOUND.TXT"));
  EXPECT_EQ(Cwd(), cwd);

  // The answer keeps the letter case it was asked with.
  EXPECT_EQ(LocateFile("clipboard"), std::string("clipboard"));
  EXPECT_FALSE(LocateFile(""));
  EXPECT_FALSE(LocateFile("*.txt"));
  EXPECT_FALSE(LocateFile(dir_ + "/two/"));
  EXPECT_FALSE(LocateFile("missing.txt"));
  // A name with a folder part is tried as given, and relative to the folders.
  EXPECT_TRUE(LocateFile(dir_ + "\\TWO\\found.txt"));
  EXPECT_TRUE(LocateFile("two/found.txt").has_value() == false);
  // With the parent folder in the list, the whole relative name leads to two/Found.Txt, so the
  // lookup that missed just above now succeeds.
  AddSearchDirectory(dir_);
  EXPECT_TRUE(LocateFile("two\\found.txt"));
  // A folder is not a file.
  EXPECT_FALSE(LocateFile("one"));
  EXPECT_EQ(Cwd(), cwd);
}

TEST_F(PathsTest, AtomicWriteReplacesAndKeepsModeLeavesNoTemporaries) {
  std::string p = dir_ + "/out.txt";
  ASSERT_TRUE(WriteFileAtomic(p, "first"));
  std::string got;
  ASSERT_TRUE(ReadWholeFile(p, got));
  EXPECT_EQ(got, "first");
  ::chmod(p.c_str(), 0640);
  ASSERT_TRUE(WriteFileAtomic(p, std::string(100000, 'z')));
  ASSERT_TRUE(ReadWholeFile(p, got));
  EXPECT_EQ(got.size(), 100000u);
  struct stat st;
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  // 0640 differs from what a new file gets under the common umask 022 (0666 less 022 is 0644), so
  // a replacement that forgot the old bits would show.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  int files = 0;
  // The iterator also lists names starting with a dot, so a leftover temporary file would raise
  // the count above 1.
  for (auto& e : fs::directory_iterator(dir_)) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);

  std::string err;
  // Missing folders are not created by a write; it fails and says why.
  EXPECT_FALSE(WriteFileAtomic(dir_ + "/no/such/folder/x.txt", "data", &err));
  EXPECT_FALSE(err.empty());
  EXPECT_FALSE(ReadWholeFile(dir_ + "/absent", got));
  EXPECT_FALSE(ReadWholeFile(p, got, 10));  // over the size limit
}

// Only regular files are read: a device, a pipe with no writer and a folder
// are refused at once (a device would be read without end, a pipe would
// wait for a writer), and so are they not found as files.
TEST_F(PathsTest, ReadWholeFileReadsRegularFilesOnly) {
  const std::string fifo = dir_ + "/pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& p : {std::string("/dev/zero"), std::string("/dev/urandom"), fifo, dir_}) {
    // Filled beforehand to show that a refused read empties the output instead of leaving old
    // contents that could pass for the file's.
    std::string got = "old";
    EXPECT_FALSE(ReadWholeFile(p, got)) << p;
    EXPECT_TRUE(got.empty()) << p;
    EXPECT_FALSE(LocateFile(p).has_value()) << p;
  }
}

// A save onto a symbolic link writes through to the linked file (the link
// stays a link, also through a chain and to a file not yet there); a
// temporary file left by a save that was killed before its rename is removed
// by the next save of that file, and nothing else is.
TEST_F(PathsTest, AtomicWriteFollowsLinksAndRemovesStaleTemporaries) {
  const std::string target = Make("real/data.txt", "old");
  const std::string link = dir_ + "/link.txt", link2 = dir_ + "/link2.txt";
  // A relative link target is taken from the link's own folder. The chain is link2.txt to link.txt
  // to real/data.txt.
  ASSERT_EQ(::symlink("real/data.txt", link.c_str()), 0);
  ASSERT_EQ(::symlink("link.txt", link2.c_str()), 0);
  ASSERT_TRUE(WriteFileAtomic(link2, "new"));
  std::string got;
  ASSERT_TRUE(ReadWholeFile(target, got));
  EXPECT_EQ(got, "new");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::is_symlink(link2));
  const std::string dangling = dir_ + "/dangling.txt";
  ASSERT_EQ(::symlink("real/later.txt", dangling.c_str()), 0);
  ASSERT_TRUE(WriteFileAtomic(dangling, "made"));
  EXPECT_TRUE(fs::is_symlink(dangling));
  ASSERT_TRUE(ReadWholeFile(dir_ + "/real/later.txt", got));
  EXPECT_EQ(got, "made");

  // The leftover's name is a dot, the target's name, ".tmp" and six characters. The next two files
  // each miss one part of that: one has no ".tmp", the other carries another target's name.
  const std::string stale = Make("real/.data.txt.tmpAb12Cd", "half");
  const std::string other = Make("real/.data.txt.keep", "mine");
  const std::string otherFile = Make("real/.other.txt.tmpAb12Cd", "not ours");
  ASSERT_TRUE(WriteFileAtomic(target, "again"));
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(fs::exists(otherFile));
}

TEST_F(PathsTest, FileDateTimeInDaysSince1899) {
  const char* oldTz = std::getenv("TZ");
  // Copied because a later setenv may invalidate the pointer getenv gave; after that oldTz only
  // tells whether the variable was set.
  std::string saved = oldTz ? oldTz : "";
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  std::string f = Make("d.txt");
  // 86400 * 2 + 43200 is 216000 seconds, or 2.5 days after 1 January 1970. That day is number
  // 25569 counted from 30 December 1899, so 25571.5 is expected; UTC keeps local time from
  // shifting it.
  struct utimbuf t{86400 * 2 + 43200, 86400 * 2 + 43200};  // 3 Jan 1970, noon
  ASSERT_EQ(::utime(f.c_str(), &t), 0);
  EXPECT_DOUBLE_EQ(GetFileDateTime(f), 25569.0 + 2.5);
  EXPECT_EQ(GetFileDateTime(dir_ + "/none.txt"), 0.0);
  // Unset and empty are different settings for TZ, so a variable that was not there is removed
  // rather than set to "".
  if (oldTz) ::setenv("TZ", saved.c_str(), 1);
  else ::unsetenv("TZ");
  ::tzset();
}

TEST_F(PathsTest, UserFolderUnderXdgConfigHomeIsCreated) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  std::string saved = old ? old : "";
  ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  EXPECT_EQ(UserFolder(), dir_ + "/zor");
  EXPECT_TRUE(IsDirectory(dir_ + "/zor"));
  if (old) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
}

// The rules every change of a file keeps, over each way the program changes
// one: a read-only file and the running macro's own file stay byte for byte,
// and the caller learns why.
TEST_F(PathsTest, NoChangeReachesAReadOnlyOrProtectedFile) {
  const std::string target = Make("t.txt", "old bytes\n");
  const std::string other = Make("other.txt", "other\n");
  // One way of changing target; run passes on the writer's answer and fills in its reason, and
  // what names the failing row in the test output.
  struct Change {
    const char* what;
    std::function<bool(std::string*)> run;
  };
  const Change changes[] = {
      {"replace", [&](std::string* e) { return WriteFileAtomic(target, "new", e); }},
      {"append", [&](std::string* e) { return AppendToFile(target, "more\n", e); }},
      {"log", [&](std::string* e) { return WriteLogText(target, "line\n", false, e); }},
      {"log anew", [&](std::string* e) { return WriteLogText(target, "line\n", true, e); }},
      {"rename over", [&](std::string* e) { return RenameEntry(other, target, e); }},
      {"copy over", [&](std::string* e) { return CopyFileTo(other, target, true, e); }},
      {"delete", [&](std::string* e) { return DeleteEntry(target, e); }},
  };
  // Each way is tried twice: with the file at 0444, then writable again but registered as
  // protected. Restoring 0644 first matters, since otherwise ReadOnly could be the reason reported
  // in the second try.
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    ::chmod(target.c_str(), 0444);
    std::string why;
    EXPECT_FALSE(c.run(&why));
    EXPECT_EQ(LastWriteRefusal(), WriteRefusal::ReadOnly);
    EXPECT_NE(why.find("File access denied"), std::string::npos) << why;
    ::chmod(target.c_str(), 0644);
    {
      // The "/./" spelling differs from target's, so this passes only when files are compared as
      // files on disk and not as text. The protection ends with the block, before the next way is
      // tried.
      const ScopedProtectedFile running(dir_ + "/./t.txt");
      EXPECT_FALSE(c.run(&why));
      EXPECT_EQ(LastWriteRefusal(), WriteRefusal::Protected) << why;
    }
    std::string now;
    ASSERT_TRUE(ReadWholeFile(target, now));
    EXPECT_EQ(now, "old bytes\n");
    // A rename that went through would have taken this file away.
    EXPECT_TRUE(IsRegularFile(other));
  }
}

TEST_F(PathsTest, AppendKeepsTheOldBytesOrRefuses) {
  struct Case {
    const char* what;
    std::string old, added, after;  // after "" : refused, the old bytes stay
  };
  // A lone "\n" counts as a line end, so the UTF-8 row gets no "\r\n" in between, while "a" does.
  // In the 8-bit row the added two-byte letters are stored as one byte each, matching the old
  // text. The binary row gives its length because the text holds a zero byte that would otherwise
  // end it.
  const Case cases[] = {
      {"text", "a\r\n", "b\r\n", "a\r\nb\r\n"},
      {"no line end", "a", "b", "a\r\nb"},
      {"UTF-8", "\xCE\x94\n", "\xE6\xB8\xA9", "\xCE\x94\n\xE6\xB8\xA9"},
      {"8-bit", "caf\xE9\n", "\xC3\xA9t\xC3\xA9", "caf\xE9\n\xE9t\xE9"},
      {"8-bit, letters it lacks", "caf\xE9\n", "\xCE\x94", ""},
      {"binary", std::string("\x89PNG\0\x01", 7), "b", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string p = Make("a.txt", c.old);
    std::string why;
    const bool done = AppendToFile(p, c.added, &why);
    std::string now;
    ASSERT_TRUE(ReadWholeFile(p, now));
    EXPECT_EQ(done, !c.after.empty()) << why;
    EXPECT_EQ(now, c.after.empty() ? c.old : c.after);
    if (!done) EXPECT_EQ(LastWriteRefusal(), WriteRefusal::CannotAppend);
  }
  // The writer's own judgement of the old text refuses too.
  const std::string p = Make("b.txt", "1\t2\n");
  AppendOptions shape;
  shape.Continues = [](std::string_view old) { return old.find('\t') ? std::string("other shape") : std::string(); };
  std::string why;
  // The text returned by Continues comes back unchanged as the error.
  EXPECT_FALSE(AppendToFile(p, "1\t2\t3\n", &why, shape));
  EXPECT_EQ(why, "other shape");
  // No file yet: it is made.
  EXPECT_TRUE(AppendToFile(dir_ + "/new.txt", "n\n"));
}

TEST_F(PathsTest, RenameAndCopyNeverReplaceAnExistingName) {
  const std::string a = Make("a.txt", "a"), b = Make("b.txt", "b");
  std::string why;
  EXPECT_FALSE(RenameEntry(a, b, &why));
  EXPECT_EQ(LastWriteRefusal(), WriteRefusal::TargetExists);
  EXPECT_FALSE(CopyFileTo(a, b, false, &why));
  std::string now;
  ASSERT_TRUE(ReadWholeFile(b, now));
  EXPECT_EQ(now, "b");
  // The refused rename must leave its source in place too.
  EXPECT_TRUE(IsRegularFile(a));
  EXPECT_TRUE(RenameEntry(a, dir_ + "/c.txt"));
  EXPECT_FALSE(IsRegularFile(a));
}

TEST_F(PathsTest, ReplacingKeepsOwnerGroupAndModeAndRefusesOverlongNames) {
  const std::string p = Make("o.txt", "old");
  ::chmod(p.c_str(), 0640);
  const bool root = ::geteuid() == 0;
  // Only root may give a file to another owner. For any other user the checks below compare the
  // owner and group the file was made with.
  if (root) ASSERT_EQ(::chown(p.c_str(), 1234, 5678), 0);
  struct stat before{};
  ASSERT_EQ(::stat(p.c_str(), &before), 0);
  ASSERT_TRUE(WriteFileAtomic(p, "new"));
  struct stat after{};
  ASSERT_EQ(::stat(p.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  std::string why;
  // 252 letters and ".txt" make 256 bytes, one over the limit; the 251 below make exactly 255 and
  // must pass. A temporary name made by adding to that full name would itself be too long, so the
  // longest allowed name is tested as well.
  EXPECT_FALSE(WriteFileAtomic(dir_ + "/" + std::string(252, 'n') + ".txt", "x", &why));
  EXPECT_EQ(LastWriteRefusal(), WriteRefusal::NameTooLong);
  EXPECT_NE(why.find("256 bytes long; at most 255"), std::string::npos) << why;
  EXPECT_TRUE(WriteFileAtomic(dir_ + "/" + std::string(251, 'n') + ".txt", "x"));
}

// A save going on holds its temporary file: another save of the same target
// does not take it for a killed save's leftover.
TEST_F(PathsTest, ASaveInProgressKeepsItsTemporaryFile) {
  const std::string target = Make("s.txt", "old");
  std::string inner;
  AtomicWriteOptions slow;
  // Runs a complete second save while the first is half written. The inner call uses default
  // options, without Midway, so it does not nest further.
  slow.Midway = [&] { inner = WriteFileAtomic(target, "second") ? "ok" : "failed"; };
  ASSERT_TRUE(WriteFileAtomic(target, std::string(4096, 'f'), nullptr, slow));
  EXPECT_EQ(inner, "ok");
  std::string now;
  ASSERT_TRUE(ReadWholeFile(target, now));
  // The outer save renames last, so its contents replace "second". Had the inner save removed the
  // outer one's temporary file, there would have been nothing to rename.
  EXPECT_EQ(now, std::string(4096, 'f'));
}

TEST(PathText, CharactersOutsideTheEightBitSet) {
  EXPECT_EQ(CharactersOutsideCp1252("caf\xC3\xA9 \xE2\x82\xAC"), "");
  // The answer lists each missing character once, in order of first appearance and separated by
  // blanks, though the first one occurs twice in the text.
  EXPECT_EQ(CharactersOutsideCp1252("\xCE\x94p \xE6\xB8\xA9\xCE\x94"), "\xCE\x94 \xE6\xB8\xA9");
}

TEST(Clipboard, CopyTextGoesToTheClipboardServiceEmptyFails) {
  ClipboardHost clip;
  InstallClipboardHost(&clip);
  EXPECT_FALSE(CopyTextToClipboard("", true));
  EXPECT_TRUE(CopyTextToClipboard("x = 1", true));
  EXPECT_EQ(clip.GetText(), "x = 1");
  // The service was given the address of a local object, so it must be taken out before clip is
  // destroyed.
  InstallClipboardHost(nullptr);
}

}  // namespace
}  // namespace zor
