#include "core/save_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "core/paths.h"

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
  const std::string prefix = "." + FileNamePart(target) + infix;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    std::error_code ec2;
    if (!it->is_regular_file(ec2) || it->is_symlink(ec2)) continue;
    std::filesystem::remove(it->path(), ec2);
  }
}

}  // namespace zor
