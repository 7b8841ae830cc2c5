// The binary table body: the one layout in which a table's columns, rows and
// cells are stored in documents, .LKT lookup files and stored Parametric
// tables. The caller writes its own header in front and passes the format
// version that governs the layout.
//
// How to use it
// -------------
//   ByteWriter w;
//   WriteTableBody(w, table, {.asLookupFile = true, .formatVersion = 9.369});
//
//   ByteReader r(bytes.data(), bytes.size());
//   auto t = std::make_unique<TableRec>();
//   TableBodyInfo info;
//   if (!ReadTableBody(r, {.kind = kTableLookup, .formatVersion = v}, *t, &info))
//     ... ErrorState holds 801 (or the allocation's message);
//   else if (info.empty) ... a body with NC = 0: no table
//   AddTable(kTableLookup, std::move(t));
//
// The documents code handles the tables sections (counts, the 899-byte
// MultipleTableRec) itself with EncodeMultipleTableRec / DecodeMultipleTableRec.
#pragma once
#include <cstdint>

#include "core/binio.h"
#include "tables/lookup_files.h"
#include "tables/table_model.h"

namespace zor {

// Version text of this program written in the string marker of a body.
inline constexpr const char* kTableBodyVersionText = "9.457";
// Size of a stored MultipleTableRec (and of its older form).
inline constexpr int kMultipleTableRecSize = 899;
inline constexpr int kMultipleTableRecOldSize = 643;

struct TableBodyWriteOptions {
  bool asLookupFile = false;
  double formatVersion = 9.4571;
};

// Writes table t as a body of its kind. Parametric bodies outside lookup-file
// mode carry the Main-block variable numbers (the columns' VarNo); Arrays
// bodies the first index (MinArrayNumber). Parametric columns in lookup-file
// mode take their variable's display format and units.
void WriteTableBody(ByteWriter& w, const TableRec& t, const TableBodyWriteOptions& opts);

struct TableBodyReadOptions {
  int kind = kTableLookup;     // the kind the body was written for (1..4)
  double formatVersion = 9.4571;
  bool asLookupFile = false;   // no variable list / first index even for kind 1 / 3
  // Parametric: take each column's title, format and string flag from the
  // Main-block variable its VarNo names (when that exists).
  bool bindParametricVariables = true;
  bool ctrlKeyDown = false;    // reset widths and row looks
};
struct TableBodyInfo {
  bool empty = false;          // NC was 0: nothing more was read, no table
  bool hadStringMarker = false;
  bool hadRowInfo = false;
};
// Reads one body into t (which becomes a table of opts.kind with the body's
// rows and columns). Counts are checked against the bytes that remain before
// anything is allocated. False with ErrorState 801 on a short or inconsistent
// body.
bool ReadTableBody(ByteReader& r, const TableBodyReadOptions& opts, TableRec& t,
                   TableBodyInfo* info = nullptr);
// Reads one body into a loaded lookup file record (target 0).
bool ReadTableBodyToLookupFile(ByteReader& r, double formatVersion, LookupFileRec& rec);

// The stored MultipleTableRec (899 bytes; the first 643 for the older form).
// Pointer slots are written as 0.
void EncodeMultipleTableRec(ByteWriter& w, const TableRec& t, bool oldForm = false);
// Restores the fields a reader takes from a stored record into t (name,
// description, flags, run range, ...). Needs `size` bytes (643 or 899).
bool DecodeMultipleTableRec(ByteReader& r, int size, TableRec& t);

}  // namespace zor
