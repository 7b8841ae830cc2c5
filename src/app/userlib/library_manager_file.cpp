/*
 * Converts between the text of the manager file and a list of name and flag pairs. Reading runs
 * from the whole file through ParseLibraryManagerText, which splits, converts, sorts and removes
 * duplicates before it takes each line apart; writing formats the entries in the order given and
 * replaces the file. A failed read yields an empty list, while a failed write leaves an error for
 * the caller to show.
 */
#include "app/userlib/library_manager_file.h"

#include <algorithm>

#include "core/binio.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/paths.h"
#include "core/textutil.h"

namespace zor {

namespace {
constexpr size_t kMaxLine = 255;
constexpr size_t kMaxFileBytes = size_t{4} << 20;

std::string PathIn(const std::string& folder) {
  if (folder.empty()) return kLibraryManagerFileName;
  const char last = folder.back();
  return folder + (last == '/' || last == '\\' ? "" : "/") + kLibraryManagerFileName;
}
}  // namespace

std::vector<LibraryEntry> ParseLibraryManagerText(std::string_view bytes) {
  // Written as UTF-8; files of older versions are in code page 1252.
  const bool utf8 = IsValidUtf8(bytes);
  const std::string_view cp1252 = bytes;
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < cp1252.size()) {
    size_t j = cp1252.find_first_of("\r\n", i);
    if (j == std::string_view::npos) j = cp1252.size();
    std::string line(cp1252.substr(i, std::min(j - i, kMaxLine)));
    if (!line.empty()) lines.push_back(utf8 ? line : Cp1252ToUtf8(line));
    // Moves one past the delimiter found, so a CR LF pair yields an empty piece between its two
    // characters, which the test above drops.
    i = j + 1;
  }
  auto lessNoCase = [](const std::string& a, const std::string& b) { return UpperCase(a) < UpperCase(b); };
  // Equal lines must be neighbours for std::unique to find them, and the stable sort lets the
  // first spelling in the file survive: "steam.LIB N" before "STEAM.lib n" keeps the former. Lines
  // that differ in their flag are not equal and both stay.
  std::stable_sort(lines.begin(), lines.end(), lessNoCase);
  lines.erase(std::unique(lines.begin(), lines.end(),
                          [](const std::string& a, const std::string& b) { return UpperCase(a) == UpperCase(b); }),
              lines.end());
  std::vector<LibraryEntry> out;
  for (const std::string& raw : lines) {
    const std::string line = TrimBlanks(raw);
    if (line.size() <= 2) continue;
    LibraryEntry e;
    e.autoLoad = UpperAscii(line.back()) == 'Y';
    // Cuts the flag and the character before it: "Lib.lib y" has 9 characters, and the first 7
    // give "Lib.lib".
    e.name = TrimRightBlanks(std::string_view(line).substr(0, line.size() - 2));
    if (!e.name.empty()) out.push_back(std::move(e));
  }
  return out;
}

std::string FormatLibraryManagerText(const std::vector<LibraryEntry>& entries) {
  std::string text;
  for (const LibraryEntry& e : entries) text += e.name + (e.autoLoad ? " Y" : " N") + "\r\n";
  return text;
}

std::vector<LibraryEntry> ReadLibraryManagerFile(const std::string& folder) {
  std::string bytes;
  if (!ReadWholeFile(ResolveForWrite(PathIn(folder)), bytes, kMaxFileBytes)) return {};
  return ParseLibraryManagerText(bytes);
}

bool WriteLibraryManagerFile(const std::string& folder, const std::vector<LibraryEntry>& entries, bool writable) {
  const std::string path = ResolveForWrite(PathIn(folder));
  if (writable && WriteFileAtomic(path, FormatLibraryManagerText(entries))) return true;
  SetPlaceholder(1, path);
  SetError(kMsgSaveFailed);
  return false;
}

}  // namespace zor
