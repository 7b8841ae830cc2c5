#include "core/programs.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <vector>

#include "core/abort.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/paths.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

class ProgramsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zor_programs_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    InstallAlertHost(&alerts_);
    ResetAbortPolling();
    ClearError();
  }
  void TearDown() override {
    InstallAlertHost(nullptr);
    InstallProgressHost(nullptr);
    SetDocumentOpener({"xdg-open"});
    ResetAbortPolling();
    ClearError();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string dir_;
  HeadlessAlertHost alerts_;
};

TEST(CommandLine, SplitsAtBlanksAndKeepsQuotedTextTogether) {
  EXPECT_EQ(SplitCommandLine("  notepad  file.txt "),
            (std::vector<std::string>{"notepad", "file.txt"}));
  EXPECT_EQ(SplitCommandLine("prog 'a b' \"c d\" e''f ''"),
            (std::vector<std::string>{"prog", "a b", "c d", "ef", ""}));
  EXPECT_TRUE(SplitCommandLine("   ").empty());
}

TEST_F(ProgramsTest, RunsProgramsWithoutAShellAndWaits) {
  std::string marker = dir_ + "/marker";
  // Shell syntax in an argument is passed on as text, never interpreted.
  ProcessResult r = RunProcessAndWait({"touch", marker + ";false"});
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_TRUE(fs::exists(marker + ";false"));
  EXPECT_EQ(RunProcessAndWait({"false"}).exitStatus, 1);
  // A command line that is not a file is run as a program and waited for.
  EXPECT_TRUE(RunProgramAndWait("touch " + marker));
  EXPECT_TRUE(fs::exists(marker));
  EXPECT_EQ(alerts_.count, 0);
}

TEST_F(ProgramsTest, OptionsSetFolderEnvironmentAndClosedInput) {
  ProcessOptions o;
  o.workingFolder = dir_;
  o.environment = {"openin_any=p", "HOME=/nowhere"};
  o.closeInput = true;
  // Reading standard input ends at once; the variables reach the program.
  ProcessResult r = RunProcessAndWait(
      {"sh", "-c", "cat > input.txt; echo \"$openin_any $HOME\" > env.txt; pwd > where.txt"}, o);
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exitStatus, 0);
  std::ifstream env(dir_ + "/env.txt"), where(dir_ + "/where.txt");
  std::string line;
  std::getline(env, line);
  EXPECT_EQ(line, "p /nowhere");
  std::getline(where, line);
  EXPECT_EQ(fs::canonical(line), fs::canonical(dir_));
  EXPECT_EQ(fs::file_size(dir_ + "/input.txt"), 0u);
}

TEST_F(ProgramsTest, MissingProgramShowsMessage374WithTheCommandLine) {
  EXPECT_FALSE(RunProgramAndWait("  no-such-program-zor arg1 "));
  EXPECT_EQ(alerts_.count, 1);
  EXPECT_EQ(alerts_.last_kind, kAlertError);
  EXPECT_EQ(alerts_.last_text, "File no-such-program-zor arg1 was not found.");
  // A file that exists but cannot be run: message 635 with the error code.
  std::string doc = dir_ + "/data.bin";
  std::ofstream(doc) << "x";
  SetDocumentOpener({"no-such-opener-zor"});
  EXPECT_FALSE(RunProgramAndWait(doc));
  EXPECT_EQ(alerts_.count, 2);
  EXPECT_NE(alerts_.last_text.find("encountered while trying to call " + doc), std::string::npos);
  // The same when the opener starts but finds no program for the file.
  SetDocumentOpener({"/bin/false"});
  EXPECT_FALSE(RunProgramAndWait(doc));
  EXPECT_EQ(alerts_.count, 3);
  EXPECT_NE(alerts_.last_text.find("encountered while trying to call " + doc), std::string::npos);
  EXPECT_EQ(ErrorState, 0);
}

TEST_F(ProgramsTest, DocumentsGoToTheOpener) {
  std::string doc = dir_ + "/Report.PDF";
  std::ofstream(doc) << "x";
  std::string seen = dir_ + "/opened";
  // The opener stands in for the desktop's: it records the path it was given.
  std::string opener = dir_ + "/opener.sh";
  std::ofstream(opener) << "#!/bin/sh\necho \"$1\" > '" << seen << "'\n";
  ::chmod(opener.c_str(), 0755);
  SetDocumentOpener({opener});
  EXPECT_TRUE(RunProgramAndWait(dir_ + "\\report.pdf"));
  // The opener runs on its own: wait until its line is written in full.
  std::string got;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while ((!ReadWholeFile(seen, got) || got.empty() || got.back() != '\n') && std::chrono::steady_clock::now() < until)
    ::usleep(10000);
  EXPECT_EQ(got, doc + "\n");
  EXPECT_EQ(alerts_.count, 0);
}

// Hands each watched descriptor back when it can be read, as the windowed
// program's event loop does.
class PollingWatch : public DescriptorWatchHost {
 public:
  void WatchReadable(int fd, std::function<void()> ready) override { watched.push_back({fd, std::move(ready)}); }
  void RunUntilDone() {
    for (auto& [fd, ready] : watched) {
      struct pollfd p{fd, POLLIN, 0};
      ASSERT_EQ(::poll(&p, 1, 30000), 1);
      ready();
    }
    watched.clear();
  }
  std::vector<std::pair<int, std::function<void()>>> watched;
};

// An opener that gives up only after a long search for a viewer (xdg-open
// tries browser after browser) is told when it does; one that keeps running
// (the viewer is up) or ends well is not.
TEST_F(ProgramsTest, AnOpenerThatFailsLateIsToldWhenItFails) {
  PollingWatch watch;
  InstallDescriptorWatchHost(&watch);
  const struct {
    const char* script;
    bool fails;
  } cases[] = {{"sleep 0.4; exit 3", true}, {"sleep 0.4; exit 0", false}, {"exit 4", true}};
  for (const auto& c : cases) {
    SetDocumentOpener({"/bin/sh", "-c", c.script, "opener"});
    int told = 0;
    const bool started = OpenDocument(dir_ + "/r.pdf", 100, [&told] { ++told; });
    watch.RunUntilDone();
    // A quick failure answers false at once; a late one is told.
    EXPECT_EQ(!started || told == 1, c.fails) << c.script;
    EXPECT_LE(told, 1) << c.script;
    if (!started) {
      EXPECT_EQ(told, 0) << "told once: by the answer";
    }
  }
  InstallDescriptorWatchHost(nullptr);
  // Without a watcher the call answers from its own wait only.
  SetDocumentOpener({"/bin/sh", "-c", "sleep 0.4; exit 3", "opener"});
  int told = 0;
  EXPECT_TRUE(OpenDocument(dir_ + "/r.pdf", 100, [&told] { ++told; }));
  EXPECT_EQ(told, 0);
}

class AbortAtOnce : public ProgressHost {
 public:
  bool AbortRequested() override { return true; }
};

TEST_F(ProgramsTest, CancelStopsTheProgramAndLeavesMessage58) {
  AbortAtOnce abort;
  InstallProgressHost(&abort);
  ProcessResult r = RunProcessAndWait({"sleep", "60"});
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exitStatus, 128 + 15);  // ended by the terminate signal
  EXPECT_TRUE(AbortFlag);
  EXPECT_EQ(ErrorState, kMsgCancelled);
}

std::string NasaRecord(const std::string& name) {
  std::string rec(kNasaRecordSize, '\0');
  rec[0] = static_cast<char>(name.size());
  rec.replace(1, name.size(), name);
  for (int i = 30; i < kNasaRecordSize; ++i) rec[i] = static_cast<char>(i * 7);
  return rec;
}

TEST_F(ProgramsTest, NasaRecordsByNameAnyCase) {
  std::string file = dir_ + "/NASA.DAT";
  std::string all = NasaRecord("N2") + NasaRecord("CO2") + NasaRecord("H2O");
  ASSERT_TRUE(WriteFileAtomic(file, all));
  EXPECT_EQ(FindNasaGasRecord("co2", file), 2);
  EXPECT_EQ(FindNasaGasRecord("H2O", file), 3);
  EXPECT_EQ(FindNasaGasRecord("XE", file), 0);
  EXPECT_EQ(FindNasaGasRecord("CO", file), 0);
  EXPECT_EQ(FindNasaGasRecord("N2", dir_ + "/missing.dat"), 0);
  EXPECT_EQ(ErrorState, 0);
  EXPECT_EQ(StoredMessageText, "");

  // Found through the data folder, spelt in any case on disk.
  fs::create_directories(dir_ + "/userlib/Zor_System");
  ASSERT_TRUE(WriteFileAtomic(dir_ + "/userlib/Zor_System/nasa.dat", all));
  std::string saved = Routes().ProgramDataFolder;
  Routes().ProgramDataFolder = dir_;
  EXPECT_EQ(FindNasaGasRecord("h2o"), 3);
  Routes().ProgramDataFolder = saved;
}

TEST_F(ProgramsTest, NasaTruncatedFileIsAReadErrorAndLateMatchesDoNotCount) {
  std::string file = dir_ + "/NASA.DAT";
  ASSERT_TRUE(WriteFileAtomic(file, NasaRecord("N2") + NasaRecord("CO2").substr(0, 100)));
  EXPECT_EQ(FindNasaGasRecord("N2", file), 1);
  EXPECT_EQ(ErrorState, 0);
  EXPECT_EQ(FindNasaGasRecord("AR", file), 2);
  EXPECT_EQ(ErrorState, kMsgStoredText);
  EXPECT_EQ(StoredMessageText, "Error 100 while reading NASA.DAT");
  EXPECT_EQ(LoadMessage(ErrorState), "Error 100 while reading NASA.DAT");
  ClearError();

  // A damaged name length cannot read past the record.
  std::string bad = NasaRecord("AR");
  bad[0] = static_cast<char>(250);
  ASSERT_TRUE(WriteFileAtomic(file, bad));
  EXPECT_EQ(FindNasaGasRecord("AR", file), 0);

  std::string many;
  for (int k = 1; k <= kNasaMaxRecords + 1; ++k) many += NasaRecord("G" + std::to_string(k));
  ASSERT_TRUE(WriteFileAtomic(file, many));
  EXPECT_EQ(FindNasaGasRecord("G1262", file), 1262);
  EXPECT_EQ(FindNasaGasRecord("G1263", file), 0);
  EXPECT_EQ(ErrorState, 0);
}

TEST(ParametricRuns, IntermediateRunsOfForwardAndReverseRanges) {
  ParametricRunRange fwd{true, 1, 10, false};
  EXPECT_TRUE(IsIntermediateRun(1, fwd));
  EXPECT_TRUE(IsIntermediateRun(9, fwd));
  EXPECT_FALSE(IsIntermediateRun(10, fwd));
  ParametricRunRange rev{true, 3, 10, true};
  EXPECT_TRUE(IsIntermediateRun(10, rev));
  EXPECT_TRUE(IsIntermediateRun(4, rev));
  EXPECT_FALSE(IsIntermediateRun(3, rev));
  EXPECT_FALSE(IsIntermediateRun(1, ParametricRunRange{false, 1, 10, false}));
}

}  // namespace
}  // namespace zor
