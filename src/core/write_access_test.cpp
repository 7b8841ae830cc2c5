#include "core/write_access.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/errors.h"
#include "core/host.h"
#include "core/log_file.h"
#include "core/message_ids.h"
#include "core/paths.h"
#include "core/prefs.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// A document in <tmp>/doc with a subfolder, a sibling folder whose name
// starts like the document's, an outside folder, and links out of the
// document's folder.
class WriteAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zor_write_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = fs::canonical(tmpl).string();
    for (const char* d : {"doc/sub", "doc2", "outside"}) fs::create_directories(root_ + "/" + d);
    std::ofstream(root_ + "/outside/target.txt") << "mine";
    fs::create_directory_symlink(root_ + "/outside", root_ + "/doc/linkdir");
    fs::create_symlink(root_ + "/outside/target.txt", root_ + "/doc/linkfile.txt");
    doc_ = root_ + "/doc/d.zor";
    InstallAlertHost(&alerts_);
    saved_ = WriteAccess();
    WriteAccess() = WriteAccessRules{};
    Preferences().WriteFolders.clear();
    ForgetAllowedWriteFolders();
    ClearError();
  }
  void TearDown() override {
    InstallAlertHost(nullptr);
    WriteAccess() = saved_;
    Preferences().WriteFolders.clear();
    ForgetAllowedWriteFolders();
    ClearError();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  std::string P(const std::string& rel) const { return root_ + "/" + rel; }
  bool Allowed(const std::string& rel) const { return WriteAllowedWithoutAsking(P(rel), doc_); }

  HeadlessAlertHost alerts_;
  WriteAccessRules saved_;
  std::string root_, doc_;
};

TEST_F(WriteAccessTest, TheDocumentsFolderAndBelowOnlyJudgedWhereTheWriteLands) {
  struct Case {
    const char* path;
    bool allowed;
  } cases[] = {
      {"doc/out.csv", true},
      {"doc/sub/out.csv", true},
      {"doc/new/deeper/out.csv", true},       // folders not made yet: still below
      {"doc/sub/../out.csv", true},
      {"doc/./sub//out.csv", true},
      {"doc/../outside/out.csv", false},      // climbs out
      {"doc/sub/../../outside/x", false},
      {"doc/new/../../outside/x", false},     // climbs out through a missing folder
      {"doc2/out.csv", false},                // a sibling whose name starts the same
      {"outside/out.csv", false},
      {"doc/linkdir/out.csv", false},         // a link in the folder that points out
      {"doc/linkfile.txt", false},            // a link at the file itself is followed by the save
      {"doc/linkdir/../doc2/out.csv", false}, // ".." after a link climbs from the link's target
  };
  for (const Case& c : cases) EXPECT_EQ(Allowed(c.path), c.allowed) << c.path;
  // Absolute and relative spellings of the same folder agree.
  EXPECT_EQ(WriteLandingFolder(P("doc/sub/../out.csv")), P("doc"));
  EXPECT_EQ(WriteLandingFolder(P("doc/linkdir/out.csv")), P("outside"));
}

TEST_F(WriteAccessTest, OtherFoldersNeedTheRunThePreferencesOrTheUser) {
  // An untitled document has no folder of its own.
  EXPECT_FALSE(WriteAllowedWithoutAsking(P("doc/out.csv"), ""));
  // The command line's folders and the preferences' list.
  EXPECT_FALSE(Allowed("outside/out.csv"));
  WriteAccess().AllowedFolders.push_back(P("outside"));
  EXPECT_TRUE(Allowed("outside/out.csv"));
  EXPECT_TRUE(Allowed("doc/linkdir/out.csv"));
  WriteAccess().AllowedFolders.clear();
  Preferences().WriteFolders.push_back(P("doc/../outside/"));
  EXPECT_TRUE(Allowed("outside/out.csv"));
  EXPECT_FALSE(Allowed("doc2/out.csv"));
  Preferences().WriteFolders.clear();
  // The folder a run starts in counts only when the command line names it
  // (--allow-write .), or when it is the document's folder or below it.
  const fs::path cwd = fs::current_path();
  fs::current_path(P("outside"));
  EXPECT_FALSE(WriteAllowedWithoutAsking(P("outside/out.csv"), doc_));
  WriteAccess().AllowedFolders.push_back(".");
  EXPECT_TRUE(WriteAllowedWithoutAsking(P("outside/out.csv"), doc_));
  EXPECT_FALSE(WriteAllowedWithoutAsking(P("doc2/out.csv"), doc_));
  WriteAccess().AllowedFolders.clear();
  fs::current_path(P("doc/sub"));
  EXPECT_TRUE(WriteAllowedWithoutAsking(P("doc/sub/out.csv"), doc_));
  fs::current_path(cwd);
}

TEST_F(WriteAccessTest, AYesIsRememberedForTheDocumentANoRefusesWithAMessage) {
  auto DocumentMayWrite = [](const std::string& path, const std::string& doc) {
    return DocumentWriteTarget(path, doc).has_value();
  };
  alerts_.write_answer = kModalNo;
  EXPECT_FALSE(DocumentMayWrite(P("outside/out.csv"), doc_));
  EXPECT_EQ(ErrorState, kMsgStoredText);
  EXPECT_NE(StoredMessageText.find(P("outside/out.csv") + " was not written"), std::string::npos);
  EXPECT_NE(StoredMessageText.find("--allow-write"), std::string::npos);
  EXPECT_NE(alerts_.last_write_question.find("Allow writing into " + P("outside")), std::string::npos)
      << alerts_.last_write_question;
  ClearError();

  alerts_.write_answer = kModalYes;
  EXPECT_TRUE(DocumentMayWrite(P("outside/out.csv"), doc_));
  EXPECT_EQ(ErrorState, 0);
  // Asked no more for this document, in that folder and below.
  alerts_.write_answer = kModalNo;
  alerts_.last_write_question.clear();
  EXPECT_TRUE(DocumentMayWrite(P("outside/other.csv"), doc_));
  EXPECT_TRUE(DocumentMayWrite(P("outside/below/x.csv"), doc_));
  EXPECT_EQ(alerts_.last_write_question, "");
  // Another document, or another folder, is asked again.
  EXPECT_FALSE(DocumentMayWrite(P("outside/out.csv"), P("doc2/e.zor")));
  ClearError();
  EXPECT_FALSE(DocumentMayWrite(P("doc2/out.csv"), doc_));
  ClearError();
  // Within the document's folder nobody is asked.
  alerts_.last_write_question.clear();
  EXPECT_TRUE(DocumentMayWrite(P("doc/sub/out.csv"), doc_));
  EXPECT_EQ(alerts_.last_write_question, "");
}

// The path a write resolves to is the one judged and the one written: every
// link followed to its end (as many as the system follows), relative names
// from the base folder, existing names matched regardless of case; what
// cannot be followed to its end is refused.
TEST_F(WriteAccessTest, AWriteResolvesToOnePathOrIsRefused) {
  // l1 -> l2 -> ... -> lN -> outside/target.txt, relative links in doc.
  auto chain = [&](const std::string& stem, int n) {
    for (int i = 1; i < n; ++i)
      fs::create_symlink(stem + std::to_string(i + 1), P("doc/" + stem + std::to_string(i)));
    fs::create_symlink("../outside/target.txt", P("doc/" + stem + std::to_string(n)));
  };
  chain("l", kMaxWriteLinks);
  chain("m", kMaxWriteLinks + 1);
  fs::create_symlink("loop2", P("doc/loop1"));
  fs::create_symlink("loop1", P("doc/loop2"));
  fs::create_directory_symlink("../../outside", P("doc/sub/lower"));
  struct Case {
    const char* name;
    const char* base;
    const char* lands;  // "" refused
  } cases[] = {
      {"doc/out.csv", "", "doc/out.csv"},
      {"out.csv", "doc/sub", "doc/sub/out.csv"},
      {"../out.csv", "doc/sub", "doc/out.csv"},
      {"doc/linkfile.txt", "", "outside/target.txt"},
      {"doc/linkdir/new.txt", "", "outside/new.txt"},
      {"doc/linkdir/../doc2/x", "", "doc2/x"},
      {"l1", "doc", "outside/target.txt"},      // 40 links: followed to the end
      {"m1", "doc", ""},                        // 41: refused, never judged on the first name
      {"loop1", "doc", ""},
      {"doc/sub/LOWER/x.dat", "", "outside/x.dat"},  // matched to the link 'lower'
      {"doc/missing/../out.csv", "", "doc/out.csv"},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> got = WriteDestination(c.name, *c.base ? P(c.base) : root_);
    if (*c.lands == '\0') {
      EXPECT_FALSE(got.has_value()) << c.name << " -> " << got.value_or("");
    } else {
      EXPECT_EQ(got.value_or("(refused)"), P(c.lands)) << c.name;
    }
  }
  // The gateway refuses an unfinished chain with a message, asking nobody.
  alerts_.write_answer = kModalYes;
  EXPECT_FALSE(DocumentWriteTarget(P("doc/m1"), doc_).has_value());
  EXPECT_EQ(ErrorState, kMsgWriteLinksUnresolved);
  EXPECT_NE(LoadMessage(ErrorState).find(P("doc/m1") + " was not written"), std::string::npos);
  EXPECT_EQ(alerts_.last_write_question, "");
  ClearError();
  alerts_.write_answer = kModalNo;
  EXPECT_FALSE(DocumentWriteTarget(P("doc/l1"), doc_).has_value());
  EXPECT_EQ(ErrorState, kMsgStoredText);
  ClearError();
  // Renaming or deleting judges the entry itself: a link in the folder is
  // the document's own, a link elsewhere pointing in is not.
  EXPECT_EQ(WriteEntry(P("doc/linkfile.txt")).value_or(""), P("doc/linkfile.txt"));
  EXPECT_EQ(WriteEntry(P("doc/linkdir/target.txt")).value_or(""), P("outside/target.txt"));
}

// The atomic write: special files are refused, links are followed only for
// files the user named, and modes follow the umask or the replaced file.
// A save dialog's answer is one path to write exactly, without following a
// link: the document's name where it lands, the user's own file where a link
// at its name leads (the link stays, the linked file gets the contents).
TEST_F(WriteAccessTest, ASaveDialogsAnswerIsWhereTheWriteLands) {
  // The user's own file, chosen in another folder than the dialog's.
  EXPECT_EQ(ProposedNameWriteTarget(P("doc/linkfile.txt"), P("doc2"), doc_), P("outside/target.txt"));
  EXPECT_EQ(ProposedNameWriteTarget(P("doc2/new.txt"), P("doc"), doc_), P("doc2/new.txt"));
  // The document's name in the dialog's folder: judged where it lands.
  EXPECT_EQ(ProposedNameWriteTarget(P("doc/t.par"), P("doc"), doc_), P("doc/t.par"));
  alerts_.write_answer = kModalNo;
  EXPECT_FALSE(ProposedNameWriteTarget(P("doc/linkfile.txt"), P("doc"), doc_).has_value());
  ClearError();
}

TEST_F(WriteAccessTest, AtomicWritesRefuseSpecialFilesAndKeepModes) {
  const std::string fifo = P("doc/pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string error;
  EXPECT_FALSE(WriteFileAtomic(fifo, "x", &error));
  EXPECT_EQ(error, "not a regular file");
  struct stat st{};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_FALSE(WriteFileAtomic(P("doc/sub"), "x", &error));

  // A link: followed by default, replaced for the program's own files.
  EXPECT_TRUE(WriteFileAtomic(P("doc/linkfile.txt"), "named"));
  std::string text;
  ASSERT_TRUE(ReadWholeFile(P("outside/target.txt"), text));
  EXPECT_EQ(text, "named");
  AtomicWriteOptions own;
  own.FollowLink = false;
  EXPECT_TRUE(WriteFileAtomic(P("doc/linkfile.txt"), "own", nullptr, own));
  ASSERT_TRUE(ReadWholeFile(P("outside/target.txt"), text));
  EXPECT_EQ(text, "named");
  ASSERT_EQ(::lstat(P("doc/linkfile.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));

  // New files: 0666 less the umask; a replaced file keeps its mode.
  const mode_t old = ::umask(077);
  EXPECT_TRUE(WriteFileAtomic(P("doc/private.txt"), "p"));
  ::umask(022);
  ASSERT_EQ(::stat(P("doc/private.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(WriteFileAtomic(P("doc/private.txt"), "again"));
  ASSERT_EQ(::stat(P("doc/private.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(WriteFileAtomic(P("doc/public.txt"), "p"));
  ASSERT_EQ(::stat(P("doc/public.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  ::umask(old);
}

// A name picked in a save dialog: one in the document's folder or below is
// judged where it lands (the question names that file), any other name and a
// plain name in the folder are answered as typed, without a question.
TEST_F(WriteAccessTest, ANamePickedInTheDocumentsFolderIsJudgedWhereItLands) {
  alerts_.write_answer = kModalNo;
  for (const char* typed : {"doc/new.csv", "doc/sub/new.csv", "doc2/x.csv", "outside/target.txt"})
    EXPECT_EQ(ChosenSaveTarget(P(typed), doc_).value_or("(refused)"), P(typed)) << typed;
  EXPECT_EQ(ChosenSaveTarget(P("doc/linkfile.txt"), "").value_or("(refused)"), P("doc/linkfile.txt"))
      << "an untitled document's dialogs are the user's own";
  EXPECT_EQ(alerts_.last_write_question, "");
  EXPECT_FALSE(ChosenSaveTarget(P("doc/linkfile.txt"), doc_).has_value());
  EXPECT_NE(alerts_.last_write_question.find("wants to write " + P("outside/target.txt")), std::string::npos)
      << alerts_.last_write_question;
  ClearError();
  alerts_.write_answer = kModalYes;
  EXPECT_EQ(ChosenSaveTarget(P("doc/linkdir/new.txt"), doc_).value_or(""), P("outside/new.txt"));
  EXPECT_NE(alerts_.last_write_question.find("wants to write " + P("outside/new.txt")), std::string::npos);
}

// A folder on a judged destination's path swapped for a link after the
// judging (while the user is asked, say) fails the write: the file never
// lands in the link's target, neither a replaced file nor an appended log.
TEST_F(WriteAccessTest, AFolderSwappedForALinkAfterTheJudgingIsNotWrittenThrough) {
  fs::create_directories(P("doc/sub/deeper"));
  fs::create_directories(P("outside/deeper"));
  const std::optional<std::string> file = DocumentWriteTarget(P("doc/sub/deeper/out.csv"), doc_);
  const std::optional<std::string> log = DocumentWriteTarget(P("doc/sub/deeper/run.log"), doc_);
  ASSERT_EQ(file.value_or(""), P("doc/sub/deeper/out.csv"));
  ASSERT_EQ(log.value_or(""), P("doc/sub/deeper/run.log"));
  fs::rename(P("doc/sub"), P("doc/sub_was"));
  fs::create_directory_symlink(P("outside"), P("doc/sub"));
  AtomicWriteOptions exactly;
  exactly.FollowLink = false;
  std::string error;
  EXPECT_FALSE(WriteFileAtomic(*file, "x", &error, exactly));
  EXPECT_NE(error.find("link"), std::string::npos) << error;
  EXPECT_FALSE(WriteLogText(*log, "x", true));
  EXPECT_FALSE(fs::exists(P("outside/deeper/out.csv")));
  EXPECT_FALSE(fs::exists(P("outside/deeper/run.log")));
  // With the folder back, the same writes land.
  fs::remove(P("doc/sub"));
  fs::rename(P("doc/sub_was"), P("doc/sub"));
  EXPECT_TRUE(WriteFileAtomic(*file, "x", &error, exactly)) << error;
  EXPECT_TRUE(WriteLogText(*log, "x", true));
  EXPECT_TRUE(fs::exists(P("doc/sub/deeper/run.log")));
  // A file the user named is written as before, through a linked folder too.
  EXPECT_TRUE(WriteFileAtomic(P("doc/linkdir/mine.txt"), "m", &error)) << error;
  EXPECT_TRUE(fs::exists(P("outside/mine.txt")));
}

}  // namespace
}  // namespace zor
