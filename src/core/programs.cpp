/*
 * Starts outside programs and waits for them while polling for abort, hands documents to an opener
 * that is not waited for, finds a gas record in a data file and tells whether a table run has a
 * successor. A command line is first tried as a document and otherwise split and run. Both ways of
 * starting fork and learn of a failed exec through a close-on-exec pipe: a number on it means
 * failure, end of file means the program took over. The opener's arguments and the descriptor
 * watcher are process-wide state, so a change affects later calls.
 */
#include "core/textutil.h"
#include "core/programs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "core/abort.h"
#include "core/errors.h"
#include "core/paths.h"

namespace zor {

namespace {

// The document's path is appended after these arguments; an empty list makes OpenDocument answer
// false.
std::vector<std::string> g_opener = {"xdg-open"};
// Not owned here: the host must stay alive while it is installed. Null turns the watch for late
// failures off.
DescriptorWatchHost* g_descriptorWatch = nullptr;

// nanosleep writes the remaining time back into ts, so a signal does not lengthen the wait. The
// whole wait goes into the nanosecond field, so ms must stay below 1000; 10 gives 10,000,000 ns.
void SleepMs(int ms) {
  struct timespec ts{0, static_cast<long>(ms) * 1000000L};
  while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}


// The pointers lead into the strings of args, which must therefore outlive the result and stay
// unchanged until the exec. The closing null is the end mark that the exec calls require.
std::vector<char*> CArgv(std::vector<std::string>& args) {
  std::vector<char*> v;
  v.reserve(args.size() + 1);
  for (auto& a : args) v.push_back(a.data());
  v.push_back(nullptr);
  return v;
}

// Reads the errno that a child writes when its exec fails; 0 when the exec
// succeeded (the close-on-exec pipe closed without data).
int ReadExecError(int fd) {
  int err = 0;
  ssize_t n;
  do {
    n = ::read(fd, &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  // End of file gives n = 0 and so answers 0. The number need not be an errno: OpenDocument's
  // child sends -1 for an opener that ran and failed.
  return n == static_cast<ssize_t>(sizeof err) ? err : 0;
}

// Follows the shell's convention, so a program ended by SIGTERM (15) gives 143 and one ended by
// SIGKILL (9) gives 137.
int StatusToExit(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// ENOENT has its own message with the command line as placeholder 1; for other codes the number
// comes first and the command line moves to placeholder 2.
void Report(int code, const std::string& commandLine) {
  if (code == ENOENT) {
    SetPlaceholder(1, commandLine);
    Alert(LoadMessage(kMsgFileNotFound), kAlertError, true);
  } else {
    SetPlaceholder(1, std::to_string(code));
    SetPlaceholder(2, commandLine);
    Alert(LoadMessage(kMsgProgramCallFailed), kAlertError, true);
  }
}

// For showing in a message: nothing is quoted, so an argument with blanks would not survive being
// split again.
std::string JoinArgs(const std::vector<std::string>& argv) {
  std::string s;
  for (const auto& a : argv) {
    if (!s.empty()) s += ' ';
    s += a;
  }
  return s;
}

}  // namespace

// Quotes may start inside a word: a"b c"d gives the single argument ab cd. Inside one kind of
// quote the other is plain text, and a quote left open runs to the end of the line. There is no
// escape character; a backslash is kept as it is.
std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> out;
  std::string cur;
  // Tells an empty quoted argument from no argument: "" yields an empty string, while a run of
  // several blanks yields nothing.
  bool have = false;
  char quote = 0;
  for (char c : line) {
    if (quote) {
      if (c == quote) quote = 0;
      else cur += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
      have = true;
    } else if (c == ' ' || c == '\t') {
      if (have) out.push_back(std::move(cur));
      // A moved-from string has an unspecified value, so it is emptied before the next argument is
      // collected.
      cur.clear();
      have = false;
    } else {
      cur += c;
      have = true;
    }
  }
  if (have) out.push_back(std::move(cur));
  return out;
}

ProcessResult RunProcessAndWait(const std::vector<std::string>& argvIn, const std::string& workingFolder) {
  ProcessOptions o;
  o.workingFolder = workingFolder;
  return RunProcessAndWait(argvIn, o);
}

// Started stays false, with error set, when the pipe, the fork, the folder change or the exec
// fails. An exit code other than 0 still counts as started and is found in exitStatus.
ProcessResult RunProcessAndWait(const std::vector<std::string>& argvIn, const ProcessOptions& options) {
  const std::string& workingFolder = options.workingFolder;
  ProcessResult r;
  if (argvIn.empty() || argvIn[0].empty()) {
    r.error = ENOENT;
    return r;
  }
  std::vector<std::string> args = argvIn;
  // A program named with a folder may be spelt with '\' or in another case.
  if (args[0].find_first_of("/\\") != std::string::npos) {
    if (auto p = ResolvePath(args[0])) args[0] = *p;
    else args[0] = ToForwardSlashes(args[0]);
  }
  std::vector<char*> cargv = CArgv(args);
  // The environment is built before the fork: the child only calls what is
  // safe between fork and exec.
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string_view entry(*e);
    bool replaced = false;
    for (const std::string& x : options.environment) {
      const size_t eq = x.find('=');
      // The comparison includes the '=', so "AB=1" replaces an inherited "AB=0" but leaves "ABC=0"
      // alone. Inherited entries that are replaced are dropped here because the new ones are
      // appended below.
      if (eq != std::string::npos && entry.size() > eq && entry.substr(0, eq + 1) == std::string_view(x).substr(0, eq + 1))
        replaced = true;
    }
    if (!replaced) env.emplace_back(entry);
  }
  for (const std::string& x : options.environment) env.push_back(x);
  std::vector<char*> cenv = CArgv(env);
  int fds[2];
  // Close-on-exec makes a successful exec close the child's write end by itself, which the parent
  // sees as end of file.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    r.error = errno;
    return r;
  }
  pid_t pid = ::fork();
  if (pid < 0) {
    r.error = errno;
    ::close(fds[0]);
    ::close(fds[1]);
    return r;
  }
  if (pid == 0) {
    ::close(fds[0]);
    if (options.closeInput || options.discardOutput) {
      const int devNull = ::open("/dev/null", O_RDWR);
      if (devNull >= 0) {
        if (options.closeInput) ::dup2(devNull, STDIN_FILENO);
        if (options.discardOutput) {
          ::dup2(devNull, STDOUT_FILENO);
          ::dup2(devNull, STDERR_FILENO);
        }
        // If the process was started with a standard stream closed, open may return 0, 1 or 2;
        // that descriptor is then a standard stream itself and must stay open.
        if (devNull > STDERR_FILENO) ::close(devNull);
      }
    }
    // A folder that cannot be entered is sent back through the pipe just like a failed exec, so
    // the program never runs in the wrong folder.
    if (!workingFolder.empty() && ::chdir(workingFolder.c_str()) != 0) {
      int e = errno;
      ssize_t ignored = ::write(fds[1], &e, sizeof e);
      (void)ignored;
      ::_exit(127);
    }
    ::execvpe(cargv[0], cargv.data(), cenv.data());
    int e = errno;
    ssize_t ignored = ::write(fds[1], &e, sizeof e);
    (void)ignored;
    ::_exit(127);
  }
  ::close(fds[1]);
  // Blocks until the child has either exec'd or sent its errno. The parent's own write end must be
  // closed before this, or end of file would never come.
  int err = ReadExecError(fds[0]);
  ::close(fds[0]);
  if (err != 0) {
    // The child is already on its way out; waiting for it collects its status so that no zombie
    // remains.
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    r.error = err;
    return r;
  }
  r.started = true;
  bool terminated = false;
  int64_t termAt = 0;
  // Checks without blocking about every 10 ms so that an abort is noticed while the program runs.
  // After an abort the loop still goes on until the child is collected, so the call does not
  // return before the program has ended.
  for (;;) {
    int status = 0;
    pid_t w = ::waitpid(pid, &status, WNOHANG);
    if (w == pid) {
      r.exitStatus = StatusToExit(status);
      break;
    }
    // A result of 0 means still running. Any other failure of waitpid leaves exitStatus at -1.
    if (w < 0 && errno != EINTR) break;
    PollAbort();
    if (AbortFlag) {
      int64_t now = MonotonicMs();
      if (!terminated) {
        ::kill(pid, SIGTERM);
        terminated = true;
        termAt = now;
      } else if (now - termAt > 2000) {
        ::kill(pid, SIGKILL);
      }
    }
    SleepMs(10);
  }
  return r;
}

void SetDocumentOpener(std::vector<std::string> argvPrefix) { g_opener = std::move(argvPrefix); }

void InstallDescriptorWatchHost(DescriptorWatchHost* host) { g_descriptorWatch = host; }

const std::vector<std::string>& DocumentOpener() { return g_opener; }

bool OpenDocument(const std::string& path, int checkMs) { return OpenDocument(path, checkMs, nullptr); }

bool OpenDocument(const std::string& path, int checkMs, std::function<void()> onLateFailure) {
  if (g_opener.empty()) return false;
  // Watched on after the call: the opener gets the long time, the call
  // itself waits checkMs only.
  const bool watch = onLateFailure && g_descriptorWatch != nullptr;
  // With a watch the intermediate child keeps checking for 30000 ms even though the caller waits
  // only checkMs. Without one the caller waits for that child, so it must not outlast checkMs.
  const int childWaitMs = watch ? std::max(checkMs, kOpenerWatchMs) : checkMs;
  std::vector<std::string> args = g_opener;
  args.push_back(path);
  std::vector<char*> cargv = CArgv(args);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  // Started from an intermediate child that exits at once, so the viewer is
  // never waited for and leaves no zombie behind.
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  if (pid == 0) {
    ::close(fds[0]);
    // The intermediate child stays the opener's parent while it waits, since only a parent can
    // collect the exit status.
    pid_t g = ::fork();
    if (g == 0) {
      ::setsid();
      ::execvp(cargv[0], cargv.data());
      // When the exec fails, this errno is written before the opener exits with 127, so the reader
      // gets it ahead of the -1 that the intermediate child may add.
      int e = errno;
      ssize_t ignored = ::write(fds[1], &e, sizeof e);
      (void)ignored;
      ::_exit(127);
    }
    // An opener that finds no program for the document gives up at once:
    // its failing status within checkMs is passed on.
    for (int waited = 0; g > 0 && waited < childWaitMs; waited += 20) {
      int status = 0;
      const pid_t done = ::waitpid(g, &status, WNOHANG);
      if (done == g) {
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
          const int failed = -1;
          ssize_t ignored = ::write(fds[1], &failed, sizeof failed);
          (void)ignored;
        }
        break;
      }
      if (done < 0 && errno != EINTR) break;
      ::usleep(20000);
    }
    ::_exit(g < 0 ? 1 : 0);
  }
  ::close(fds[1]);
  if (watch) {
    // Within checkMs: a failure (or the opener's quick success) ends the
    // call; after it the descriptor is handed to the watcher.
    struct pollfd pfd{fds[0], POLLIN, 0};
    int ready = 0;
    do {
      ready = ::poll(&pfd, 1, checkMs);
    } while (ready < 0 && errno == EINTR);
    // Nothing was sent and the write end is still open, so the opener is still being watched. True
    // here means not failed so far.
    if (ready == 0) {
      const int fd = fds[0];
      // From here the callback owns the descriptor and the duty to collect the intermediate child.
      // It captures by value because it runs after this call has returned.
      g_descriptorWatch->WatchReadable(fd, [fd, pid, onLateFailure] {
        const int err = ReadExecError(fd);
        ::close(fd);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (err != 0) onLateFailure();
      });
      return true;
    }
  }
  // Reached when there is no watch or the outcome is already known. The order is harmless: the few
  // bytes fit in the pipe, so the child can exit before they are read.
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  int err = ReadExecError(fds[0]);
  ::close(fds[0]);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && err == 0;
}

// A failure is told once: a false answer is told here, and after a true answer the watcher may
// still call tell later.
bool ShowInViewer(const std::string& target, std::function<void()> tell) {
  if (!tell) {
    // "A program to show ... was not found."
    tell = [target] {
      SetPlaceholder(1, "A program to show " + target);
      Alert(LoadMessage(kMsgNameNotFound), kAlertWarning, true);
    };
  }
  if (OpenDocument(target, kViewerCheckMs, tell)) return true;
  tell();
  return false;
}

void ReportProgramNotStarted(int error, const std::string& commandLine) { Report(error, commandLine); }

std::string ProgramOnPath(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..") return {};
  const char* env = std::getenv("PATH");
  const std::string path = env != nullptr ? env : "/usr/local/bin:/usr/bin:/bin";
  size_t from = 0;
  // For "/a::b:/c" the pieces are "/a", "", "b" and "/c", and just the first and last are
  // searched. The last piece has no colon, so from ends one past the size and stops the loop.
  while (from <= path.size()) {
    size_t colon = path.find(':', from);
    if (colon == std::string::npos) colon = path.size();
    const std::string folder = path.substr(from, colon - from);
    from = colon + 1;
    if (folder.empty() || folder.front() != '/') continue;
    const std::string candidate = folder + "/" + std::string(name);
    struct stat st;
    if (::stat(candidate.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(candidate.c_str(), X_OK) != 0) continue;
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(candidate, ec);
    // If the links cannot be resolved, the path as found is still answered.
    return ec ? candidate : real.string();
  }
  return {};
}

bool RunProgramAndWait(const std::vector<std::string>& argv, const std::string& workingFolder) {
  ProcessResult r = RunProcessAndWait(argv, workingFolder);
  if (!r.started) {
    Report(r.error ? r.error : ENOENT, JoinArgs(argv));
    return false;
  }
  return true;
}

bool RunProgramAndWait(std::string_view commandLine) { return RunProgramAndWait(commandLine, std::string()); }

// The document test takes the whole line as one file name, so it must come before splitting; a
// name with blanks then works without quotes. An empty line gives no arguments and is reported as
// not found.
bool RunProgramAndWait(std::string_view commandLine, const std::string& workingFolder) {
  std::string line = TrimBlanksTabs(commandLine);
  // A document: an existing file that is not a program.
  std::string asFile = line;
  if (asFile.size() > 1 && (asFile.front() == '\'' || asFile.front() == '"') &&
      asFile.back() == asFile.front())
    asFile = asFile.substr(1, asFile.size() - 2);
  if (!workingFolder.empty() && !asFile.empty() && asFile.front() != '/')
    if (auto p = ResolvePath(workingFolder + "/" + asFile); p && IsRegularFile(*p)) asFile = *p;
  // A name ending in .exe, in any case, skips the document test and goes on to be run, even
  // without execute permission.
  if (UpperCase(FileExtension(asFile)) != ".EXE" && !asFile.empty()) {
    if (auto p = ResolvePath(asFile); p && IsRegularFile(*p) && ::access(p->c_str(), X_OK) != 0) {
      // An opener that finds no program for the document fails at once:
      // then the file is no document it can show, and running it fails,
      // naming it, instead of the call passing for a program that ran.
      if (OpenDocument(*p, kViewerCheckMs)) return true;
    }
  }
  std::vector<std::string> argv = SplitCommandLine(line);
  // A program in the working folder named without one is started from there.
  if (!workingFolder.empty() && !argv.empty() && argv[0].find('/') == std::string::npos)
    if (auto p = ResolvePath(workingFolder + "/" + argv[0]); p && IsRegularFile(*p) && ::access(p->c_str(), X_OK) == 0)
      argv[0] = *p;
  ProcessResult r = RunProcessAndWait(argv, workingFolder);
  if (!r.started) {
    Report(r.error ? r.error : ENOENT, line);
    return false;
  }
  // True says that the program started, whatever its exit code was.
  return true;
}

std::string NasaDataFile() {
  const char* rel = "USERLIB/ZOR_SYSTEM/NASA.DAT";
  std::vector<std::string> roots;
  // The order of the roots is the order of preference: the first one holding a regular file wins.
  if (!Routes().ProgramDataFolder.empty()) roots.push_back(Routes().ProgramDataFolder);
  if (std::string u = UserFolder(); !u.empty()) roots.push_back(u);
  if (!ProgramFolder().empty()) roots.push_back(ProgramFolder());
  for (const auto& root : roots) {
    if (auto p = ResolvePath(rel, root); p && IsRegularFile(*p)) return *p;
  }
  return {};
}

int FindNasaGasRecord(std::string_view gasName) { return FindNasaGasRecord(gasName, NasaDataFile()); }

// The answer is also nonzero when a read fails, so callers must check the error state before using
// it as a record number.
int FindNasaGasRecord(std::string_view gasName, const std::string& nasaFile) {
  StoredMessageText.clear();
  if (nasaFile.empty() || !IsRegularFile(nasaFile)) return 0;
  std::ifstream f(nasaFile, std::ios::binary);
  if (!f) return 0;
  const std::string want = UpperCase(gasName);
  char rec[kNasaRecordSize];
  // Records are read in sequence and have no separators, so record k starts at byte (k - 1) * 497;
  // record 3 starts at 994.
  for (int k = 1; k <= kNasaMaxRecords; ++k) {
    f.read(rec, kNasaRecordSize);
    std::streamsize got = f.gcount();
    if (got == 0 && f.eof()) return 0;  // end of file, no match
    // In a file of 1000 bytes the third read gets just 6, so the error is set and 3 is answered.
    if (got != kNasaRecordSize) {
      StoredMessageText = "Error 100 while reading NASA.DAT";
      SetError(kMsgStoredText);
      return k;
    }
    // The first byte of a record is the length of the name that follows. The cast keeps values
    // above 127 from turning negative, and the cap keeps the comparison within the name's 20
    // bytes.
    int len = static_cast<unsigned char>(rec[0]);
    if (len > kNasaNameLength) len = kNasaNameLength;
    if (UpperCase(std::string_view(rec + 1, static_cast<size_t>(len))) == want) return k;
  }
  return 0;
}

bool IsIntermediateRun(int r, const ParametricRunRange& range) {
  if (!range.tableExists) return false;
  // For runs 2 to 5, run 5 is the last going forward and run 2 the last in reverse; both answer
  // false, while 3 and 4 answer true either way.
  return range.reverse ? r > range.firstRun : r < range.lastRun;
}

}  // namespace zor
