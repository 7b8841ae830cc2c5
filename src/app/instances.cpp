/*
 * Gives a running copy its number by holding an flock lock on a numbered file, and turns that
 * number into the program's title. ApplyStartupSwitches drives the sequence: it claims a number
 * first, asks the user only when the number is above 1 and the answer file does not silence the
 * question, and gives the lock back if the user declines. Claimed descriptors stay open in the
 * caller's InstanceLocks object, so the number lasts as long as that object holds them.
 */
#include "app/instances.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "core/errors.h"
#include "core/paths.h"

namespace zor {

namespace {

// Opens (creating) a lock file and takes its lock without waiting; -1 when
// the file cannot be made, -2 when another process holds the lock.
int TryLock(const std::string& path) {
  // O_CLOEXEC keeps a program started from this one from inheriting the descriptor, which would
  // hold the lock after this copy has ended.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -2;
  }
  return fd;
}

std::string LockName(int n) {
  return n == 1 ? std::string("ZORApp.lock") : "ZORApp(" + std::to_string(n) + ").lock";
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  // "N\r\nY" gives two lines. A final newline adds no empty line, but a blank line in the middle
  // is kept.
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else if (c != '\r') {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

}  // namespace

InstanceLocks::~InstanceLocks() { Release(); }

void InstanceLocks::Release() {
  // Closing a descriptor drops its lock; the file itself stays on disk. Clearing the list lets the
  // destructor run after an earlier Release without closing a number twice.
  for (int fd : fds_) ::close(fd);
  fds_.clear();
}

int InstanceLocks::Claim(const std::string& folder) {
  if (folder.empty()) return 0;
  const int first = TryLock(JoinPath(folder, LockName(1)));
  if (first == -1) return 0;
  if (first >= 0) {
    fds_.push_back(first);
    return 1;
  }
  for (int n = 2; n <= kMaxInstanceNumber; ++n) {
    const int fd = TryLock(JoinPath(folder, LockName(n)));
    if (fd == -1) return 0;
    if (fd >= 0) {
      fds_.push_back(fd);
      return n;
    }
  }
  return 2;
}

std::string InstanceLockFolder() {
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run != nullptr && *run != '\0' && IsDirectory(run)) {
    const std::string folder = JoinPath(run, "zor");
    if (IsDirectory(folder) || ::mkdir(folder.c_str(), 0700) == 0) return folder;
  }
  return UserFolder();
}

bool MultipleCopyWarningDue(const std::string& userFolder) {
  std::string text;
  if (userFolder.empty() || !ReadWholeFile(JoinPath(userFolder, kNoMoreWarningFileName), text, 1 << 16))
    return true;
  const std::vector<std::string> lines = SplitLines(text);
  return lines.empty() || lines[0] != "N";
}

bool RecordMultipleCopyAnswer(const std::string& userFolder, bool noMoreWarnings) {
  if (userFolder.empty()) return false;
  const std::string path = JoinPath(userFolder, kNoMoreWarningFileName);
  std::string text;
  std::vector<std::string> lines;
  // With no readable file the list starts empty, so a ticked box writes N, Y, Y.
  if (ReadWholeFile(path, text, 1 << 16)) lines = SplitLines(text);
  while (lines.size() < 3) lines.emplace_back("Y");
  lines[0] = noMoreWarnings ? "N" : "Y";
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return WriteFileAtomic(path, out);
}

std::string InstanceTitle(int number) {
  return number <= 1 ? std::string(kProgramTitle) : std::string(kProgramTitle) + "(" + std::to_string(number) + ")";
}

std::optional<std::string> ApplyStartupSwitches(bool skipCheck, const std::string& lockFolder,
                                                const std::string& userFolder, InstanceLocks& locks,
                                                MultipleCopyQuestion& question) {
  if (skipCheck) return std::string(kProgramTitle);
  const int n = locks.Claim(lockFolder);
  if (n <= 1) return std::string(kProgramTitle);
  if (MultipleCopyWarningDue(userFolder)) {
    const MultipleCopyAnswer a = question.Ask(kMsgAlreadyRunningQuestion);
    if (!a.Start) {
      locks.Release();
      return std::nullopt;
    }
    // The result is not used: the copy starts even when the answer could not be saved.
    RecordMultipleCopyAnswer(userFolder, a.NoMoreWarnings);
  }
  return InstanceTitle(n);
}

}  // namespace zor
