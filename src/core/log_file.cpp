#include "core/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/paths.h"

namespace zor {

bool WriteLogText(const std::string& path, std::string_view text, bool truncate) {
  // Emptied only after the opened file is known to be a regular file of one
  // name: a hard link at the name (another name of someone's file) is
  // neither emptied nor appended to.
  const int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC | (truncate ? 0 : O_APPEND);
  // A judged destination's folders are opened without following a link.
  const int dir = OpenFolder(FolderPart(path), !IsLinkFreeDestination(path));
  if (dir < 0) return false;
  const int fd = ::openat(dir, FileNamePart(path).c_str(), flags, 0666);
  ::close(dir);
  if (fd < 0) return false;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || (truncate && ::ftruncate(fd, 0) != 0)) {
    ::close(fd);
    return false;
  }
  const char* p = text.data();
  size_t left = text.size();
  bool ok = true;
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return ::close(fd) == 0 && ok;
}

bool HasOtherNames(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1;
}

}  // namespace zor
