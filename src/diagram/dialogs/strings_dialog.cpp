/*
 * Moves a list of strings between a text item, an editable memo and an optional strings file.
 * Begin loads the memo from the file or the item's drop-down, SetFromFile and Browsed reload it,
 * and Ok parses it back into the item. Begin must come before Ok, which relies on the drop-down
 * index held there.
 */
#include "diagram/dialogs/strings_dialog.h"

#include <algorithm>
#include <filesystem>

#include "core/errors.h"
#include "core/handles.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/paths.h"
#include "core/textutil.h"

namespace zor {

std::vector<std::string> AllowableStrings(const std::string& memo) {
  std::vector<std::string> out;
  for (std::string line : SplitLinesAtCrOrLf(memo)) {
    // The length test keeps a lone quote as it is; 'abc' gives abc, while '' becomes empty and is
    // skipped below.
    if (line.size() > 1 && line.front() == '\'' && line.back() == '\'') line = line.substr(1, line.size() - 2);
    if (line.empty()) continue;
    out.push_back(CutUtf8(line, 255));
  }
  return out;
}

std::string StringsFileName(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path p(path);
  const std::string folder = p.parent_path().lexically_normal().string();
  const std::string program = fs::path(ProgramFolder()).lexically_normal().string();
  // Makes folders that differ only in letter case or trailing separators compare equal.
  auto bare = [](std::string s) {
    while (!s.empty() && (s.back() == '/' || s.back() == '\\')) s.pop_back();
    return UpperCase(s);
  };
  if (!folder.empty() && bare(folder) == bare(program)) return p.filename().string();
  return path;
}

bool StringsDialogModel::Begin(DiagramTextRec& item, std::string& message) {
  std::string var = item.VarNo >= 1 && item.VarNo <= MainBlock().NVars() ? MainBlock().Var(item.VarNo).Name : "";
  Caption = CutUtf8("Enter allowable strings for " + var, 58);
  Memo.clear();
  heldIndex_ = item.DropDownIndex;
  if (item.FileNo > 0) {
    // The file's name is the item's text while it has a strings file.
    const std::string name = item.theText;
    if (!LocateFile(name)) {
      SetPlaceholder(1, name);
      message = LoadMessage(kMsgFileNotFound);
      // Forgetting the file lets the next Begin open with the drop-down's own strings.
      item.FileNo = 0;
      return false;
    }
    FromFile = true;
    FileName = name;
    LoadFile();
    return true;
  }
  FromFile = false;
  if (item.DropDown) Memo = JoinLines(item.DropDown->Items, "\n");
  return true;
}

void StringsDialogModel::LoadFile() {
  Memo.clear();
  const std::optional<std::string> path = LocateFile(FileName);
  std::string data;
  if (path && ReadWholeFile(*path, data)) Memo = TextFromFile(data);
}

void StringsDialogModel::SetFromFile(bool on) {
  FromFile = on;
  if (on) LoadFile();
}

void StringsDialogModel::Browsed(const std::string& path) {
  FromFile = true;
  FileName = StringsFileName(path);
  LoadFile();
}

void StringsDialogModel::Ok(DiagramTextRec& item) const {
  if (!item.DropDown) item.DropDown = DiagramDropDown{};
  item.DropDown->Items = AllowableStrings(Memo);
  if (FromFile && !Trim(FileName).empty()) {
    // A positive FileNo is what makes Begin read theText as a file name, hence the lower limit of
    // 1.
    item.FileNo = static_cast<int16_t>(std::clamp(InternString(FileName), 1, 32767));
    item.theText = FileName;
  } else {
    item.FileNo = 0;
  }
  const int n = static_cast<int>(item.DropDown->Items.size());
  // With three strings a held index of 5 becomes 2; an empty list keeps the held index, as there
  // is no range to clamp to.
  item.DropDownIndex = static_cast<int16_t>(n == 0 ? heldIndex_ : std::clamp(heldIndex_, 0, n - 1));
}

}  // namespace zor
