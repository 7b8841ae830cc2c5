/*
 * Brings the running program in line with a list of marked files. A line is trimmed, split into a
 * path and a closing Y or N, and sent by its extension to the textbook, library file or routine
 * library check. Action follows when the mark disagrees with what is in use, so a mark that
 * already matches leaves its file alone. The library help list is rebuilt once, after the last
 * line.
 */
#include "windows/equations/funcinfo/auto_load.h"

#include <filesystem>

#include "app/userlib/outside_loader.h"
#include "app/userlib/textbook.h"
#include "core/model.h"
#include "core/textutil.h"
#include "equations/routines.h"

namespace zor {

namespace {

// Two paths name one file: the same text without regard to case, or the
// same file on disk.
bool SameFile(const std::string& a, const std::string& b) {
  if (UpperCase(a) == UpperCase(b)) return true;
  // With the error code form a missing file raises no exception; it just counts as a different
  // file.
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

// The loader's own record is asked last, so a file can count as in use even when no routine or
// module names it.
bool LibraryFileInUse(const std::string& path) {
  for (int n = 1; n <= RoutineCount(); ++n)
    if (const FuncProcRec* r = Routine(n); r != nullptr && r->FromLibrary && SameFile(r->LibraryFile, path)) return true;
  const auto& blocks = Blocks().blocks;
  for (size_t b = 1; b < blocks.size(); ++b)
    if (blocks[b] && blocks[b]->isExternal && SameFile(blocks[b]->inFileName, path)) return true;
  return IsLibraryFileLoaded(path);
}

bool RoutineLibraryInUse(const std::string& path) {
  for (const LoadedRoutine& r : LoadedRoutines())
    if (SameFile(r.FilePath, path)) return true;
  return false;
}

}  // namespace

AutoLoadResult ApplyAutoLoadLines(const std::vector<std::string>& lines) {
  AutoLoadResult result;
  for (const std::string& raw : lines) {
    const std::string line = TrimRight(TrimLeft(raw));
    if (line.size() <= 2) continue;
    const char mark = static_cast<char>(std::toupper(static_cast<unsigned char>(line.back())));
    if (mark != 'Y' && mark != 'N') continue;
    // Drops the mark and the one character before it: "a.lib Y" leaves "a.lib".
    const std::string path = TrimRight(line.substr(0, line.size() - 2));
    const std::string ext = UpperCase(std::filesystem::path(path).extension().string());
    if (ext == ".TXB") {
      // Held by reference, so clearing or assigning it changes the program's textbook. There is
      // one textbook, and a second file marked Y replaces the first without listing it as
      // unloaded.
      std::string& current = Textbook().FileName;
      const bool found = !current.empty() && SameFile(current, path);
      if (found && mark == 'N') {
        current.clear();
        result.TextbookChanged = true;
        result.Unloaded.push_back(path);
      } else if (!found && mark == 'Y') {
        current = path;
        result.TextbookChanged = true;
        result.Loaded.push_back(path);
      }
      continue;
    }
    bool inUse = false;
    if (ext == ".LIB") inUse = LibraryFileInUse(path);
    else if (ext == ".DLF" || ext == ".DLP" || ext == ".FDL") inUse = RoutineLibraryInUse(path);
    else continue;
    if (inUse && mark == 'N') {
      if (UnloadLibraryFile(path)) result.Unloaded.push_back(path);
    } else if (!inUse && mark == 'Y') {
      if (LoadExternalLibrary(path, true, LibraryRequest::Chosen)) result.Loaded.push_back(path);
    }
  }
  BuildLibraryHelpList();
  return result;
}

}  // namespace zor
