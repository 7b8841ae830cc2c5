// The LaTeX report's line sink: text kept in memory and written to its file
// on Close.
#include "reports/latex/latex_out.h"

#include <filesystem>
#include <fstream>

#include "core/paths.h"

namespace zor {

bool LatexOut::Open(std::string* error) {
  text_.clear();
  if (fileName_.empty()) return true;
  std::error_code ec;
  std::filesystem::path p(fileName_);
  if (p.has_parent_path() && !std::filesystem::exists(p.parent_path(), ec))
    std::filesystem::create_directory(p.parent_path(), ec);
  std::ofstream f(fileName_, std::ios::binary | std::ios::trunc);
  if (!f) {
    if (error) *error = "cannot create " + fileName_;
    return false;
  }
  open_ = true;
  return true;
}

// A carriage return inside the text (a comment of several lines) ends its
// line like a line feed.
void LatexOut::Write(std::string_view text) {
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
  // The file's lines end with CR LF; it replaces the old file only when
  // written whole.
  std::string file;
  file.reserve(text_.size() + text_.size() / 32);
  for (char c : text_) {
    if (c == '\n') file.push_back('\r');
    file.push_back(c);
  }
  std::string why;
  if (!WriteFileAtomic(fileName_, file, &why)) {
    if (error) *error = "cannot write " + fileName_ + (why.empty() ? "" : ": " + why);
    return false;
  }
  return true;
}

}  // namespace zor
