// The engine halves of the Delete Tables and Save Table dialogs: the
// caption of the Delete dialog, the deletion of the chosen tables, and the
// Save Table rules (the file types of its file dialog, which of its three
// check boxes each type shows, and how the file's extension, the type and
// the boxes settle into the options of WriteLookupFile). The Qt dialogs
// (tables/ui/table_file_dialogs.*) are thin views over these.
//
// How to use it
// -------------
//   caption = DeleteTablesCaption(kTableLookup, 2);   // "Delete 2 Lookup  tables"
//   DeleteChosenTables(kTableLookup, {2, 4});         // deletes 4, then 2
//
//   SaveTableBoxes boxes{true, false, false};          // 101, 102, 103 as checked
//   SaveChosenTable(kTableLookup, 1, "/tmp/a.txt", 4, boxes);
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "tables/lookup_files.h"

namespace zor {

// ---- Delete Tables -----------------------------------------------------------

// "Delete " + count + the kind's word with a blank on each side (" Parametric ",
// " Lookup ", ...) + " table", with "s" unless exactly one is chosen.
std::string DeleteTablesCaption(int kind, int chosen);
// One entry of the Delete dialog's list per table in tab order: "n. <caption>".
std::vector<std::string> DeleteTablesEntries(int kind);
// Deletes the tables with these IDs from the last to the first, so that the
// IDs still to come stay valid; stops at the first that sets the error state.
// A Lookup table's deletion records "DELETELOOKUP '<caption>'". Afterwards the
// first remaining table is current (a kind left without tables loses its
// window), the document is marked changed and the solution is cleared.
// Answers how many were deleted.
int DeleteChosenTables(int kind, std::vector<int> ids);

// ---- Save Table ----------------------------------------------------------------

// The file types of the Save Table file dialog, numbered from 1.
inline constexpr int kSaveDataTxt = 1;      // "Data only (*.txt)"
inline constexpr int kSaveDataCsv = 2;      // "Data only (*.csv)"
inline constexpr int kSaveLookupLkt = 3;    // "ZOR Lookup table (*.lkt)"
inline constexpr int kSaveNamesTxt = 4;     // "Column names+data (*.txt)"
inline constexpr int kSaveLookupTxt = 5;    // "ZOR Lookup table (*.txt)"
inline constexpr int kSaveDataDat = 6;      // "Data only (*.dat)"
inline constexpr int kSaveTableTypes = 6;

struct SaveTableType {
  const char* text;       // the filter's text
  const char* pattern;    // "*.txt"
  const char* extension;  // default extension without the dot
  bool boxes;             // shows boxes 101 and 102 (box 103 shows unless the type is .lkt)
};
// Type 1..6; an index out of range gives type 1.
const SaveTableType& SaveTableFileType(int type);
// The type the dialog opens on for a table kind: .lkt for Lookup tables, else 1.
int InitialSaveTableType(int kind);

// The three check boxes of the file dialog.
struct SaveTableBoxes {
  bool columnNames = false;   // 101 "Include column header information"
  bool lookupFormat = false;  // 102 "Use ZOR Lookup file text format"
  bool transpose = false;     // 103 "Transpose rows and columns"
};
// Which boxes the dialog shows for a type; box 103 is hidden as well while
// box 102 is checked.
struct SaveTableBoxesShown {
  bool columnNames = true, lookupFormat = true, transpose = true;
};
SaveTableBoxesShown SaveTableBoxesFor(int type, bool lookupFormatChecked);

// Settles the options of the file by its extension, the file type and the
// boxes: .CSV and .DAT write data only; .LKT the binary form (boxes ignored);
// .TXT follows the type alone (1 data, 4 column names and data, 5 the lookup
// text form); any other extension follows the boxes. Transpose never applies
// to the lookup text form.
LookupWriteOptions SettleSaveTableOptions(std::string_view fileName, int type, const SaveTableBoxes& boxes);

// "Save " + the kind's name, then ":" and the table's name when the dialog
// chose one (no blank after the colon).
std::string SaveTableTitle(int kind, std::string_view tableName);

// Writes table id of the kind to fileName by the settled options (the
// table becomes current first) and adds the file's folder to the folders
// searched for lookup files. False with the error state set when the file
// could not be written.
bool SaveChosenTable(int kind, int id, const std::string& fileName, int type, const SaveTableBoxes& boxes);

}  // namespace zor
