// The engine halves of the Delete Tables and Save Table dialogs.
#include "tables/delete_save_tables.h"

#include <algorithm>
#include <array>

#include "core/document_state.h"
#include "core/errors.h"
#include "core/macro_recorder.h"
#include "core/paths.h"
#include "core/solution_values.h"
#include "core/textutil.h"
#include "tables/table_view.h"

namespace zor {

namespace {

const char* KindWord(int kind) {
  switch (kind) {
    case kTableParametric: return " Parametric ";
    case kTableLookup: return " Lookup ";
    case kTableArrays: return " Arrays ";
    case kTableIntegral: return " Integral ";
    default: return " ";
  }
}

// The entries stand in the order of the constants kSaveDataTxt to kSaveDataDat, because
// SaveTableFileType picks one by type - 1. A new type needs its entry at the matching place and a
// higher kSaveTableTypes.
constexpr std::array<SaveTableType, kSaveTableTypes> kSaveTypes = {{
    {"Data only (*.txt)", "*.txt", "txt", true},
    {"Data only (*.csv)", "*.csv", "csv", false},
    {"ZOR Lookup table (*.lkt)", "*.lkt", "lkt", false},
    {"Column names+data (*.txt)", "*.txt", "txt", true},
    {"ZOR Lookup table (*.txt)", "*.txt", "txt", true},
    {"Data only (*.dat)", "*.dat", "dat", false},
}};

}  // namespace

// ---- Delete Tables -----------------------------------------------------------

std::string DeleteTablesCaption(int kind, int chosen) {
  return "Delete " + std::to_string(chosen) + KindWord(kind) + " table" + (chosen == 1 ? "" : "s");
}

std::vector<std::string> DeleteTablesEntries(int kind) {
  std::vector<std::string> out;
  const auto& list = TableList(kind);
  for (size_t i = 0; i < list.size(); ++i) out.push_back(std::to_string(i + 1) + ". " + list[i]->Name);
  return out;
}

int DeleteChosenTables(int kind, std::vector<int> ids) {
  ClearError();
  std::sort(ids.begin(), ids.end());
  // An ID given twice must go only once: after table 4 is deleted, a second 4 would hit the table
  // that moved up into its place.
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  int deleted = 0;
  for (auto it = ids.rbegin(); it != ids.rend() && ErrorState == 0; ++it) {
    const TableRec* t = TableByID(kind, *it);
    // An ID without a table is passed over and not counted.
    if (t == nullptr) continue;
    // The line needs the table's name, so it is recorded before the deletion; t is not used after
    // that.
    if (kind == kTableLookup && Recorder().Recording()) Recorder().Record("DELETELOOKUP '" + t->Name + "'");
    if (DeleteSingleTable(kind, *it)) ++deleted;
  }
  // From here on the steps also run when nothing was deleted or an error ended the loop.
  if (TableCount(kind) > 0) SelectTable(kind, 1);
  MarkDocumentChanged();
  SolutionValues().Clear(1);
  return deleted;
}

// ---- Save Table ----------------------------------------------------------------

const SaveTableType& SaveTableFileType(int type) {
  if (type < 1 || type > kSaveTableTypes) type = kSaveDataTxt;
  return kSaveTypes[static_cast<size_t>(type - 1)];
}

int InitialSaveTableType(int kind) { return kind == kTableLookup ? kSaveLookupLkt : kSaveDataTxt; }

SaveTableBoxesShown SaveTableBoxesFor(int type, bool lookupFormatChecked) {
  SaveTableBoxesShown s;
  const SaveTableType& t = SaveTableFileType(type);
  s.columnNames = s.lookupFormat = t.boxes;
  // The lookup format box counts only for a type that shows it. If it is checked, type 5 hides the
  // transpose box, but type 6 still shows it.
  s.transpose = type != kSaveLookupLkt && !(t.boxes && lookupFormatChecked);
  return s;
}

// The boxes give the starting values, then the extension overrides them step by step, so the order
// of the tests below matters. A name such as "a.prn" matches none of the extensions and keeps its
// boxes, apart from the transpose rule.
LookupWriteOptions SettleSaveTableOptions(std::string_view fileName, int type, const SaveTableBoxes& boxes) {
  LookupWriteOptions o;
  o.SetCaption = false;
  o.BareStrings = false;
  o.Append = false;
  o.ColumnNames = boxes.columnNames;
  o.LookupFormat = boxes.lookupFormat;
  o.Transpose = boxes.transpose;
  // The extension as the file dialog gave it: upper case, at most 4 characters with the dot.
  const std::string ext = UpperCase(FileExtension(fileName)).substr(0, 4);
  if (ext == ".CSV" || ext == ".DAT") o.ColumnNames = o.LookupFormat = false;
  if (ext == ".LKT") o.Transpose = o.ColumnNames = o.LookupFormat = false;
  // This comes after the .CSV and .DAT test, which has already cleared LookupFormat there, so
  // those files keep their transpose. It comes before the .TXT test, so "a.txt" of type 1 with
  // both boxes checked loses its transpose even though LookupFormat is cleared next.
  if (o.LookupFormat) o.Transpose = false;
  if (ext == ".TXT") {
    o.ColumnNames = o.LookupFormat = false;
    if (type == kSaveLookupTxt) {
      o.LookupFormat = o.ColumnNames = true;
      o.Transpose = false;
    }
    if (type == kSaveNamesTxt) o.ColumnNames = true;
  }
  return o;
}

std::string SaveTableTitle(int kind, std::string_view tableName) {
  std::string title = "Save " + TableKindName(kind);
  if (!tableName.empty()) title += ":" + std::string(tableName);
  return title;
}

bool SaveChosenTable(int kind, int id, const std::string& fileName, int type, const SaveTableBoxes& boxes) {
  ClearError();
  // WriteLookupFile is given a kind and no ID, so the chosen table has to be made current before
  // the call.
  if (TableByID(kind, id) != nullptr) SelectTable(kind, id);
  if (CurrentTable(kind) == nullptr) return false;
  if (!WriteLookupFile(fileName, kind, SettleSaveTableOptions(fileName, type, boxes))) return false;
  // Reached only after a successful write, so a folder that did not take the file is not added to
  // the search.
  AddSearchDirectory(FolderPart(fileName));
  return true;
}

}  // namespace zor
