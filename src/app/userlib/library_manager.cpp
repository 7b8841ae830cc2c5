/*
 * Turns the entries of the manager file into a check list and back. The constructor warns about a
 * damaged line, reads the entries and derives the two flags of each item; the edits then change
 * only Checked in memory, and nothing reaches the disk until Save. Clearing an item is gated on
 * Enabled, so None and Check leave system lines as they are.
 */
#include "app/userlib/library_manager.h"

#include "app/userlib/library_manager_file.h"
#include "app/userlib/library_scan.h"
#include "core/errors.h"
#include "core/paths.h"
#include "core/textutil.h"

namespace zor {

namespace {
bool IsSystem(const std::string& path) { return UpperCase(path).find("ZOR_SYSTEM") != std::string::npos; }
}  // namespace

std::string LibraryManagerFolder() {
  const std::string path = LibraryManagerPath(UserFolder());
  return path.empty() ? std::string() : FolderPart(path);
}

LibraryManagerModel::LibraryManagerModel(std::string folder) : folder_(std::move(folder)) {
  // A damaged file is told before its list is shown (Save writes the list
  // shown, without the damaged lines).
  const std::string file = folder_.empty() ? std::string(kLibraryManagerFileName)
                                           : JoinPath(folder_, kLibraryManagerFileName);
  if (const int bad = DamagedLibraryManagerLine(ResolveForWrite(file)); bad > 0)
    Alert(file + " is damaged: line " + std::to_string(bad) +
              " is not a library file name followed by Y or N.  Check the list before saving it.",
          kAlertWarning, true);
  for (const LibraryEntry& e : ReadLibraryManagerFile(folder_)) {
    LibraryManagerItem item;
    item.Path = e.name;
    item.Enabled = !IsSystem(e.name);
    // A system line is shown checked even when the file holds N for it, so the next Save writes
    // that line back with Y.
    item.Checked = e.autoLoad || !item.Enabled;
    items_.push_back(std::move(item));
  }
}

void LibraryManagerModel::All() {
  for (auto& i : items_) i.Checked = true;
}

void LibraryManagerModel::None() {
  for (auto& i : items_)
    if (i.Enabled) i.Checked = false;
}

void LibraryManagerModel::Check(int index, bool on) {
  // An index outside the list is ignored, so a caller may pass -1 when no row is selected.
  if (index < 0 || index >= static_cast<int>(items_.size())) return;
  auto& i = items_[static_cast<size_t>(index)];
  if (i.Enabled) i.Checked = on;
}

std::string LibraryManagerModel::HelpFileOf(int index) const {
  if (index < 0 || index >= static_cast<int>(items_.size())) return {};
  const std::string stem = StripExtension(items_[static_cast<size_t>(index)].Path);
  for (const char* ext : {".CHM", ".HLP", ".PDF", ".HTM", ".TXT"})
    if (auto p = ResolvePath(stem + ext); p && IsRegularFile(*p)) return *p;
  return {};
}

bool LibraryManagerModel::Save() {
  std::vector<LibraryEntry> entries;
  for (const auto& i : items_) entries.push_back({i.Path, i.Checked});
  // The list is sorted already (the file is read sorted).
  if (WriteLibraryManagerFile(folder_, entries)) return true;
  // The failed write left its number in ErrorState and the path in placeholder 1, so the message
  // is built before the error is cleared.
  Alert(LoadMessage(ErrorState), kAlertError, true);
  ClearError();
  return false;
}

}  // namespace zor
