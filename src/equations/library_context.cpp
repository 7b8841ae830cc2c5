/*
 * Keeps the compile's record of library files in one static LibraryStack: the libraries open now,
 * the files included in this pass and in this compile, and the errors counted. LibraryCompileScope
 * pushes and pops the open list, so scopes must nest. NoteIncludedInThisCompile reads the
 * innermost one to choose its lists.
 */
#include "equations/library_context.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "core/host.h"
#include "core/textutil.h"

namespace zor {

namespace {

struct LibraryStack {
  std::vector<LibraryInCompile> open;
  std::vector<std::string> included;  // full paths, upper case: this pass
  std::vector<std::string> compile;   // and this compile of the text
  int errors = 0;
  std::string lastError;
};

LibraryStack& Stack() {
  static LibraryStack s;
  return s;
}

// The key a file is known by: its full path without links, in upper case
// (names compare without regard to case).
std::string FileKey(const std::string& path) {
  char buf[PATH_MAX];
  // Fails for a file that does not exist, for one; the path then counts as written, and two
  // spellings of it no longer match.
  if (::realpath(path.c_str(), buf) != nullptr) return UpperCase(buf);
  return UpperCase(path);
}

}  // namespace

const LibraryInCompile* CurrentLibrary() {
  const auto& open = Stack().open;
  // Points into the vector: do not keep it across the opening or closing of a scope.
  return open.empty() ? nullptr : &open.back();
}

LibraryCompileScope::LibraryCompileScope(const std::string& path, bool includedByText) {
  Stack().open.push_back({path, includedByText});
}

LibraryCompileScope::~LibraryCompileScope() { Stack().open.pop_back(); }

namespace {
bool Holds(const std::vector<std::string>& keys, const std::string& key) {
  for (const std::string& k : keys)
    if (k == key) return true;
  return false;
}
}  // namespace

bool IncludedInThisCompile(const std::string& path) { return Holds(Stack().included, FileKey(path)); }

bool IncludedByTextThisCompile(const std::string& path) { return Holds(Stack().compile, FileKey(path)); }

void NoteIncludedInThisCompile(const std::string& path) {
  const std::string key = FileKey(path);
  LibraryStack& s = Stack();
  if (!Holds(s.included, key)) s.included.push_back(key);
  const LibraryInCompile* lib = CurrentLibrary();
  // Files reached through a library the text did not name go into the pass list only.
  const bool byText = lib == nullptr || lib->IncludedByText;
  if (byText && !Holds(s.compile, key)) s.compile.push_back(key);
}

void ForgetLibrariesIncluded(bool newCompile) {
  Stack().included.clear();
  // The second pass keeps this list, so files of the first still count as the text's.
  if (newCompile) Stack().compile.clear();
}

bool SameLibraryFile(const std::string& a, const std::string& b) {
  return !a.empty() && !b.empty() && FileKey(a) == FileKey(b);
}

int LibraryErrorCount() { return Stack().errors; }
void CountLibraryError() { ++Stack().errors; }
void CountLibraryError(const std::string& text) {
  ++Stack().errors;
  Stack().lastError = text;
}
const std::string& LastLibraryErrorText() { return Stack().lastError; }

std::string LibraryPlaceText(int line) {
  const LibraryInCompile* lib = CurrentLibrary();
  if (lib == nullptr) return {};
  std::string text = " (library " + lib->Path;
  if (line > 0) text += ", line " + std::to_string(line);
  return text + ")";
}

std::string EquationsWindowPlaceText(int position) {
  const std::string& text = Editor().Text();
  if (position < 1 || static_cast<size_t>(position) > text.size()) return " of the Equations window";
  const auto breaks = std::count(text.begin(), text.begin() + (position - 1), '\n');
  return " at line " + std::to_string(breaks + 1) + " of the Equations window";
}

}  // namespace zor
