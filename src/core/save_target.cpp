#include "core/save_target.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/paths.h"
#include "core/textutil.h"

namespace zor {

std::string SaveTargetOf(const std::string& path) {
  std::string p = path;
  // A chain of links is followed a bounded number of steps (a loop of links
  // ends as the path it started from: the rename then replaces the link).
  for (int step = 0; step < 40; ++step) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    std::vector<char> buf(4096);
    const ssize_t n = ::readlink(p.c_str(), buf.data(), buf.size() - 1);
    if (n <= 0) return path;
    std::string next(buf.data(), static_cast<size_t>(n));
    if (next.front() != '/') {
      const std::string folder = FolderPart(p);
      next = folder.empty() ? next : JoinPath(folder, next);
    }
    p = next;
  }
  return path;
}

void RemoveStaleSaveTemporaries(const std::string& target, const std::string& infix) {
  std::string folder = FolderPart(target);
  if (folder.empty()) folder = ".";
  const std::string prefix = TemporaryNamePrefix(FileNamePart(target), infix);
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    std::error_code ec2;
    if (!it->is_regular_file(ec2) || it->is_symlink(ec2)) continue;
    // A save going on now holds a lock on its temporary file: only one no
    // writer holds any more (a killed save's) is removed.
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    const bool unused = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (unused) std::filesystem::remove(it->path(), ec2);
    ::close(fd);
  }
}

std::string TemporaryNamePrefix(const std::string& leaf, const std::string& infix) {
  const size_t room = NAME_MAX - 6 - 1 - infix.size();
  std::string name = leaf.size() > room ? CutUtf8(leaf, room) : leaf;
  return "." + name + infix;
}

}  // namespace zor
