// The LaTeX report's line sink: text kept in memory and written to its file
// on Close.
#include "reports/latex/latex_out.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "core/paths.h"
#include "reports/latex/latex_text.h"

namespace zor {

bool LatexOut::Open(std::string* error) {
  text_.clear();
  untypeset_.clear();
  if (fileName_.empty()) return true;
  std::error_code ec;
  std::filesystem::path p(fileName_);
  if (p.has_parent_path() && !std::filesystem::exists(p.parent_path(), ec))
    std::filesystem::create_directory(p.parent_path(), ec);
  // Nothing is written yet: the file is replaced whole on Close. Here only
  // what would stop that is found out (errno tells why).
  const std::string folder = p.has_parent_path() ? p.parent_path().string() : std::string(".");
  struct stat st;
  bool blocked = false;
  if (!std::filesystem::is_directory(folder, ec)) {
    blocked = true;
    errno = ENOTDIR;
  } else if (::lstat(fileName_.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    blocked = true;
    errno = EISDIR;
  }
  if (blocked || ::access(folder.c_str(), W_OK | X_OK) != 0) {
    if (error) *error = "cannot create " + fileName_;
    return false;
  }
  open_ = true;
  return true;
}

std::string LatexOut::FileText() const {
  std::string file;
  file.reserve(text_.size() + text_.size() / 32);
  for (char c : text_) {
    if (c == '\n') file.push_back('\r');
    file.push_back(c);
  }
  return file;
}

// A carriage return inside the text (a comment of several lines) ends its
// line like a line feed.
void LatexOut::Write(std::string_view utf8) {
  const std::string text = LatexAsciiText(utf8, &untypeset_);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      text_.push_back(text[i]);
    } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
      text_.push_back('\n');
    }
  }
}

void LatexOut::WriteLine(std::string_view text) {
  Write(text);
  text_.push_back('\n');
}

bool LatexOut::Close(std::string* error) {
  if (!open_) return true;
  open_ = false;
  // The new file replaces the old one only when written whole, and replaces
  // a link at its name rather than writing where the link points.
  std::string why;
  AtomicWriteOptions no;
  no.FollowLink = false;
  if (!WriteFileAtomic(fileName_, FileText(), &why, no)) {
    if (error) *error = "cannot write " + fileName_ + (why.empty() ? "" : ": " + why);
    return false;
  }
  return true;
}

}  // namespace zor
