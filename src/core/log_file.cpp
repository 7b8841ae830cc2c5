#include "core/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/paths.h"

namespace zor {

bool WriteLogText(const std::string& path, std::string_view text, bool truncate, std::string* error) {
  SetLastWriteRefusal(WriteRefusal::None);
  std::string why;
  if (const WriteRefusal r = WriteRefusedWhy(path, AT_FDCWD, nullptr, &why); r != WriteRefusal::None)
    return FailWrite(error, r, why);
  // Emptied only after the opened file is known to be a regular file of one
  // name: a hard link at the name (another name of someone's file) is
  // neither emptied nor appended to.
  const int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC | (truncate ? 0 : O_APPEND);
  // A judged destination's folders are opened without following a link.
  const int dir = OpenFolder(FolderPart(path), !IsLinkFreeDestination(path));
  if (dir < 0) return FailWrite(error, WriteRefusal::Failed, "cannot open the folder", errno);
  struct stat st{};
  if (::fstatat(dir, FileNamePart(path).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (const WriteRefusal r = WriteRefusedWhy(path, dir, &st, &why); r != WriteRefusal::None) {
      ::close(dir);
      return FailWrite(error, r, why);
    }
  }
  const int fd = ::openat(dir, FileNamePart(path).c_str(), flags, 0666);
  const int openErr = errno;
  ::close(dir);
  // A folder at the name is said as every writer says it.
  if (fd < 0 && openErr == EISDIR) return FailWrite(error, WriteRefusal::Failed, "not a regular file");
  if (fd < 0) return FailWrite(error, WriteRefusal::Failed, "cannot open the file", openErr);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || (truncate && ::ftruncate(fd, 0) != 0)) {
    ::close(fd);
    return FailWrite(error, WriteRefusal::Failed, "not a regular file of one name");
  }
  // Half a line is taken back: the log ends with the last line written whole.
  int err = WriteAllOrTakeBack(fd, text, truncate ? 0 : st.st_size, false);
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) return FailWrite(error, WriteRefusal::Failed, "write failed", err);
  return true;
}

bool HasOtherNames(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1;
}

}  // namespace zor
