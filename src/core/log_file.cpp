#include "core/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/paths.h"

namespace zor {

bool WriteLogText(const std::string& path, std::string_view text, bool truncate, std::string* error) {
  SetLastWriteRefusal(WriteRefusal::None);
  auto fail = [&](WriteRefusal why, const std::string& what, int err) {
    SetLastWriteRefusal(why);
    if (error) *error = err != 0 ? what + ": " + std::strerror(err) : what;
    return false;
  };
  if (std::string why = NameLengthProblem(path); !why.empty()) return fail(WriteRefusal::NameTooLong, why, 0);
  if (IsProtectedFile(path)) return fail(WriteRefusal::Protected, "the file is in use by the running macro", 0);
  // Emptied only after the opened file is known to be a regular file of one
  // name: a hard link at the name (another name of someone's file) is
  // neither emptied nor appended to.
  const int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC | (truncate ? 0 : O_APPEND);
  // A judged destination's folders are opened without following a link.
  const int dir = OpenFolder(FolderPart(path), !IsLinkFreeDestination(path));
  if (dir < 0) return fail(WriteRefusal::Failed, "cannot open the folder", errno);
  struct stat st{};
  if (::fstatat(dir, FileNamePart(path).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
      (st.st_mode & 0222) == 0) {
    ::close(dir);
    return fail(WriteRefusal::ReadOnly, std::string(MessageText(kMsgAccessDenied)), 0);
  }
  const int fd = ::openat(dir, FileNamePart(path).c_str(), flags, 0666);
  const int openErr = errno;
  ::close(dir);
  if (fd < 0) return fail(WriteRefusal::Failed, "cannot open the file", openErr);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || (truncate && ::ftruncate(fd, 0) != 0)) {
    ::close(fd);
    return fail(WriteRefusal::Failed, "not a regular file of one name", 0);
  }
  const off_t before = truncate ? 0 : st.st_size;
  const char* p = text.data();
  size_t left = text.size();
  int err = 0;
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : ENOSPC;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // Half a line is taken back: the log ends with the last line written whole.
  if (err != 0) (void)::ftruncate(fd, before);
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) return fail(WriteRefusal::Failed, "write failed", err);
  return true;
}

bool HasOtherNames(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1;
}

}  // namespace zor
