#include "equations/library_context.h"

#include <climits>
#include <cstdlib>

#include "core/textutil.h"

namespace zor {

namespace {

struct LibraryStack {
  std::vector<LibraryInCompile> open;
  std::vector<std::string> included;  // full paths, upper case
  int errors = 0;
};

LibraryStack& Stack() {
  static LibraryStack s;
  return s;
}

// The key a file is known by: its full path without links, in upper case
// (names compare without regard to case).
std::string FileKey(const std::string& path) {
  char buf[PATH_MAX];
  if (::realpath(path.c_str(), buf) != nullptr) return UpperCase(buf);
  return UpperCase(path);
}

}  // namespace

const LibraryInCompile* CurrentLibrary() {
  const auto& open = Stack().open;
  return open.empty() ? nullptr : &open.back();
}

LibraryCompileScope::LibraryCompileScope(const std::string& path, bool includedByText) {
  Stack().open.push_back({path, includedByText});
}

LibraryCompileScope::~LibraryCompileScope() { Stack().open.pop_back(); }

bool IncludedInThisCompile(const std::string& path) {
  const std::string key = FileKey(path);
  for (const std::string& k : Stack().included)
    if (k == key) return true;
  return false;
}

void NoteIncludedInThisCompile(const std::string& path) {
  if (!IncludedInThisCompile(path)) Stack().included.push_back(FileKey(path));
}

void ForgetLibrariesIncluded() { Stack().included.clear(); }

bool SameLibraryFile(const std::string& a, const std::string& b) {
  return !a.empty() && !b.empty() && FileKey(a) == FileKey(b);
}

int LibraryErrorCount() { return Stack().errors; }
void CountLibraryError() { ++Stack().errors; }

std::string LibraryPlaceText(int line) {
  const LibraryInCompile* lib = CurrentLibrary();
  if (lib == nullptr) return {};
  std::string text = " (library " + lib->Path;
  if (line > 0) text += ", line " + std::to_string(line);
  return text + ")";
}

}  // namespace zor
