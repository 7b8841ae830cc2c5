// LibraryManager.txt in the user-library folder: the library files and
// whether each loads automatically at start-up, one "name Y" or "name N" line
// each, written in UTF-8 with CR LF line ends (code page 1252 accepted on
// read).
//
// How to use it:
//   auto entries = ReadLibraryManagerFile(folder);      // sorted, one per name
//   entries[0].autoLoad = false;
//   if (!WriteLibraryManagerFile(folder, entries, writable)) Alert(LoadMessage(ErrorState), 0, true);
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zor {

inline constexpr char kLibraryManagerFileName[] = "LibraryManager.txt";

struct LibraryEntry {
  std::string name;  // the file's name in the folder, extension included (UTF-8)
  bool autoLoad = false;
  bool operator==(const LibraryEntry&) const = default;
};

// The entries of the file's text: lines sorted without regard to case, lines
// equal but for case counted once, each trimmed of blanks; a line of two
// characters or fewer is skipped; the last character is the flag (Y or y
// loads automatically), the name what comes before the blank.
std::vector<LibraryEntry> ParseLibraryManagerText(std::string_view bytes);
std::string FormatLibraryManagerText(const std::vector<LibraryEntry>& entries);

// Reads folder/LibraryManager.txt; none when it is missing or unreadable.
std::vector<LibraryEntry> ReadLibraryManagerFile(const std::string& folder);
// Rewrites the whole file (atomically). False with message 616 (the full
// path in %%1) when it cannot be written, also when the folder is read-only
// (writable false).
bool WriteLibraryManagerFile(const std::string& folder, const std::vector<LibraryEntry>& entries,
                             bool writable = true);

}  // namespace zor
