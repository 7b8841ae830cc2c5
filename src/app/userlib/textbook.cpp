/*
 * Reads a textbook index file as text lines and makes either the menu of the main window or the
 * problem list of one menu item from them. Each reader opens the file anew, so the item number
 * found by the menu reader is what links it to the problem reader, which counts menu lines up to
 * that number. The dialog model keeps one such list with its selection and works out the help file
 * at each valid selection. The path functions turn an entry's document or help field into a path,
 * relative to the user folder or the index file. Failures are shown as alerts at once.
 */
#include "app/userlib/textbook.h"

#include <algorithm>
#include <cstdlib>

#include "core/abort.h"
#include "core/binio.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/paths.h"
#include "core/textutil.h"
#include "equations/compile_state.h"
#include "equations/driver.h"

namespace zor {

namespace {

constexpr size_t kMaxLine = 255;
constexpr size_t kMaxIndexBytes = size_t{8} << 20;

// Appends the lines of the file to lines, without their endings. The result is false, with lines
// untouched, if the path does not resolve or the read fails.
bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
  std::string bytes;
  const auto found = ResolvePath(path);
  if (!found || !ReadWholeFile(*found, bytes, kMaxIndexBytes)) return false;
  // A byte order mark left in place would become part of the first line, the menu's caption.
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  // Bytes that are not valid UTF-8 are taken as Windows code page 1252, so later code sees UTF-8
  // either way.
  const std::string text = IsValidUtf8(bytes) ? bytes : Cp1252ToUtf8(bytes);
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find('\n', i);
    if (j == std::string::npos) j = text.size();
    std::string line = text.substr(i, j - i);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The limit counts bytes of the converted text, after the carriage return is gone.
    if (line.size() > kMaxLine) line.resize(kMaxLine);
    lines.push_back(std::move(line));
    // For a last line without a newline, j is the text size, so i passes the end and the loop
    // stops. A closing newline adds no empty line.
    i = j + 1;
  }
  return true;
}

std::string Trimmed(const std::string& s) { return TrimBlanks(s); }


bool IsAbsolute(const std::string& p) {
  return (!p.empty() && (p[0] == '\\' || p[0] == '/')) || (p.size() > 1 && p[1] == ':');
}

std::string IndexFolder(const std::string& indexPath) { return FolderPart(indexPath); }

// The fields of a problem line: caption and document need their "|".
bool ParseProblem(const std::string& line, TextbookProblem& p) {
  std::vector<std::string> fields;
  size_t i = 0;
  // A field counts only when a "|" ends it, and text after the last bar is dropped. "Problem
  // 2|p2.txt|" gives two fields; "Only|p1.txt" gives one and is refused below.
  while (fields.size() < 4) {
    const size_t bar = line.find('|', i);
    if (bar == std::string::npos) break;
    fields.push_back(Trimmed(line.substr(i, bar - i)));
    i = bar + 1;
  }
  if (fields.size() < 2) return false;
  p.Caption = fields[0];
  p.Document = fields[1];
  if (fields.size() > 2) p.Help = fields[2];
  if (fields.size() > 3) p.Unused = fields[3];
  return true;
}

}  // namespace

bool ReadTextbookMenu(const std::string& path, TextbookMenu& menu) {
  menu = {};
  std::vector<std::string> lines;
  if (!ReadLines(path, lines)) {
    ShowTextbookMessage(kMsgFileNotFound, path, 4);
    return false;
  }
  menu.Caption = lines.empty() ? std::string() : Trimmed(lines[0]);
  const std::string format = lines.size() > 1 ? Trimmed(lines[1]) : std::string();
  char* end = nullptr;
  const long number = std::strtol(format.c_str(), &end, 10);
  // strtol reads just the leading number, so end still at the start means there was no digit at
  // all.
  if (format.empty() || end == format.c_str() || number != 1) {
    ShowTextbookMessage(kMsgTextbookFileFormat, "", 0);
    return false;
  }
  int chapter = -1;
  int n = 0;
  for (size_t k = 6; k < lines.size(); ++k) {
    const std::string t = Trimmed(lines[k]);
    if (t.empty() || t[0] != '>') continue;
    TextbookMenuItem item;
    item.Number = ++n;
    if (t.size() > 1 && t[1] == '>') {
      item.Caption = Trimmed(t.substr(2));
      // A section before any chapter stands on its own.
      if (chapter >= 0) {
        item.Chapter = chapter;
        // chapter is an index in Items, not a Number. With ">>Stray", ">One", ">Two", ">>Two A",
        // the chapter "Two" has Number 3 but index 2, and "Two A" stores 2.
        menu.Items[static_cast<size_t>(chapter)].HasSections = true;
      }
      menu.Items.push_back(item);
    } else {
      item.Caption = Trimmed(t.substr(1));
      chapter = static_cast<int>(menu.Items.size());
      menu.Items.push_back(item);
    }
  }
  return true;
}

TextbookProblemList ReadTextbookProblems(const std::string& path, int itemNo) {
  TextbookProblemList list;
  std::vector<std::string> lines;
  if (!ReadLines(path, lines)) {
    ShowTextbookMessage(kMsgFileNotFound, path, 4);
    return list;
  }
  for (size_t k = 2; k < 5 && k < lines.size(); ++k) list.Headings[k - 2] = lines[k];
  size_t k = 5;
  int menuLines = 0;
  while (k < lines.size() && menuLines < itemNo) {
    const std::string t = Trimmed(lines[k++]);
    // Tested before the ">" count, so the marker line and the four lines after it do not count as
    // menu lines. Each marker passed on the way replaces the headings, and the last one before the
    // item stays.
    if (t.find("@@@@@") != std::string::npos) {
      for (int h = 0; h < 3 && k < lines.size(); ++h) list.Headings[static_cast<size_t>(h)] = lines[k++];
      ++k;
      continue;
    }
    if (!t.empty() && t[0] == '>') ++menuLines;
  }
  // With fewer menu lines than itemNo, the headings read so far come back with no problems.
  if (menuLines < itemNo) return list;
  for (; k < lines.size(); ++k) {
    const std::string t = Trimmed(lines[k]);
    if (t.empty() || t[0] == ';') continue;
    if (t[0] == '>') break;
    // New headings belong to the lists after them, so they end this one.
    if (t.find("@@@@@") != std::string::npos) break;
    TextbookProblem p;
    if (!ParseProblem(t, p)) {
      ShowTextbookMessage(kMsgErrorInFile, path, 0);
      break;
    }
    list.Problems.push_back(std::move(p));
  }
  return list;
}

// indexPath_ must stay declared before list_: the parameter has been moved from, and list_ is read
// through the member.
TextbookProblemDialogModel::TextbookProblemDialogModel(std::string indexPath, int itemNo)
    : indexPath_(std::move(indexPath)), list_(ReadTextbookProblems(indexPath_, itemNo)) {
  if (list_.Problems.size() == 1) Select(0);
}

bool TextbookProblemDialogModel::IsLink(const std::string& heading) {
  return UpperCase(Trimmed(heading)).rfind("HTTP", 0) == 0;
}

void TextbookProblemDialogModel::Select(int index) {
  // An index out of range, such as -1 for no row, keeps the earlier selection and its help file.
  if (index < 0 || index >= static_cast<int>(list_.Problems.size())) return;
  selected_ = index;
  const TextbookProblem& p = list_.Problems[static_cast<size_t>(index)];
  helpFile_ = p.Document == "-" ? std::string() : TextbookHelpPath(indexPath_, p);
}

// The pointer leads into list_, so it lasts no longer than the model.
const TextbookProblem* TextbookProblemDialogModel::Chosen() const {
  return selected_ >= 0 ? &list_.Problems[static_cast<size_t>(selected_)] : nullptr;
}

std::string TextbookDocumentPath(const std::string& indexPath, const std::string& document) {
  const std::string d = ToForwardSlashes(document);
  // This test comes first because "..\" is not absolute either and would be joined to the index
  // folder. "..\Heat\p.txt" becomes Heat/p.txt in the user folder.
  if (d.rfind("../", 0) == 0) return JoinPath(UserFolder(), d.substr(3));
  if (!IsAbsolute(document)) return JoinPath(IndexFolder(indexPath), d);
  return d;
}

std::string TextbookHelpPath(const std::string& indexPath, const TextbookProblem& p) {
  if (p.Help.empty()) return {};
  const std::string h = ToForwardSlashes(p.Help);
  std::string candidate;
  if (h.rfind("../", 0) == 0) {
    candidate = JoinPath(UserFolder(), h.substr(3));
  } else if (!IsAbsolute(p.Help)) {
    candidate = JoinPath(IndexFolder(indexPath), h);
  } else {
    candidate = h;
  }
  const auto found = ResolvePath(candidate);
  // Unlike a document path, the help path is checked on disk, so a missing file gives "" and
  // HelpVisible() is false.
  return found && IsRegularFile(*found) ? *found : std::string();
}

void ShowTextbookMessage(int id, const std::string& p1, int kind) {
  ClearError();
  SetPlaceholder(1, p1);
  SetError(id);
  Alert(LoadMessage(id), kind, true);
  ClearError();
}

TextbookState& Textbook() {
  static TextbookState s;
  return s;
}

}  // namespace zor
