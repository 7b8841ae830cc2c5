// The four tables sections of the binary document: a count, the multi flag,
// the current position, then per table its stored MultipleTableRec and its
// body (the body codec belongs to the table model).
#include <algorithm>
#include <utility>

#include "core/binio.h"
#include "core/errors.h"
#include "core/model.h"
#include "documents/doc_binary.h"
#include "tables/table_body.h"
#include "tables/table_view.h"

namespace zor {

namespace {

const char* DefaultTableName(int kind) {
  switch (kind) {
    case kTableParametric: return "Table 1";
    case kTableLookup: return "Lookup 1";
    default: return "Main";
  }
}

// Copies the fields a stored record restores onto a table the body built.
void TakeRecordFields(const TableRec& rec, TableRec& t) {
  t.LeftCol = rec.LeftCol;
  t.TopRow = rec.TopRow;
  t.WH = rec.WH;
  t.WW = rec.WW;
  t.Name = rec.Name;
  t.Description = rec.Description;
  std::copy(std::begin(rec.SelRect), std::end(rec.SelRect), std::begin(t.SelRect));
  t.ECol = rec.ECol;
  t.ERow = rec.ERow;
  t.PrintSelected = rec.PrintSelected;
  t.HoldPrintSelected = rec.HoldPrintSelected;
  t.ShowDescriptionHint = rec.ShowDescriptionHint;
  t.PrintDescription = rec.PrintDescription;
  t.ShowMTRUncertainty = rec.ShowMTRUncertainty;
  t.Modified = rec.Modified;
  t.ExtraTableB = rec.ExtraTableB;
  t.FirstR = rec.FirstR >= 1 && rec.FirstR <= t.NR ? rec.FirstR : 1;
  t.LastR = rec.LastR >= t.FirstR && rec.LastR <= t.NR ? rec.LastR : t.NR;
  t.DateTime = rec.DateTime;
  t.TabColor = rec.TabColor;
  t.FirstRunVarNo = rec.FirstRunVarNo;
  t.LastRunVarNo = rec.LastRunVarNo;
  if (t.Kind != kTableArrays) t.MinArrayNumber = rec.MinArrayNumber;
  t.MaxArrayNumber = rec.MaxArrayNumber;
  t.ExtraI = rec.ExtraI;
}

// Reads one table body of a document of version V. A Parametric column
// takes its title, format and string flag from the document's own Main
// variables: they stand in the Main block for the length of the call and are
// given back at once. The error state the caller had is put back.
bool ReadDocumentTableBody(ByteReader& r, int kind, double V, std::vector<VariableRec>& mainVars,
                           int pendingError, TableRec& t, TableBodyInfo& info) {
  TableBodyReadOptions opts;
  opts.kind = kind;
  opts.formatVersion = V;
  opts.bindParametricVariables = true;
  ClearError();
  std::swap(MainBlock().Variable, mainVars);
  const bool ok = ReadTableBody(r, opts, t, &info);
  std::swap(MainBlock().Variable, mainVars);
  ClearError();
  ErrorState = pendingError;
  return ok;
}

// The header of the Integral section of files from 7.11 to before 9.125: the
// column and row counts, the window's rectangle, the tab names and the old
// column records (the bodies that follow give the columns again).
bool SkipOldIntegralHeader(ByteReader& r, int32_t count, std::vector<std::string>& names) {
  const int32_t nc = r.I32();
  const int32_t nr = r.I32();
  if (!r.ok() || nc < 0 || nr < 0 || nc > 32767) return false;
  r.Skip(16);
  if (!r.ok() || static_cast<uint64_t>(count) * 256 > r.remaining()) return false;
  for (int32_t i = 0; i < count; ++i) {
    std::string name = r.ShortString(255);
    names.push_back(name.substr(0, name.find('\r')));
  }
  constexpr uint64_t kOldColumnRecSize = 172;
  if (static_cast<uint64_t>(nc) * kOldColumnRecSize > r.remaining()) return false;
  r.Skip(static_cast<size_t>(nc) * kOldColumnRecSize);
  return r.ok();
}

}  // namespace

bool ReadOldTableBodies(ByteReader& r, double V, std::vector<VariableRec>& mainVars, TablesData& tables,
                        DecodeError& err) {
  const int pendingError = ErrorState;
  for (int kind : {kTableParametric, kTableLookup, kTableArrays}) {
    auto& list = tables.Lists[static_cast<size_t>(kind - 1)];
    list.clear();
    if (kind == kTableArrays && V < 3.2) break;
    auto t = std::make_shared<TableRec>();
    TableBodyInfo info;
    const bool ok = ReadDocumentTableBody(r, kind, V, mainVars, pendingError, *t, info);
    if (!ok || !r.ok()) {
      if (err.Reason.empty()) err.Reason = "malformed table";
      return false;
    }
    if (info.empty) continue;
    t->Name = DefaultTableName(kind);
    t->FirstR = 1;
    t->LastR = t->NR;
    t->Kind = kind;
    t->ID = 1;
    list.push_back(std::move(t));
    tables.Current[static_cast<size_t>(kind - 1)] = 1;
  }
  return true;
}

namespace {

// A table's body as stored: numbers still of another unit system than the
// document's (a switch not followed by a run) are stored in the units the
// document heads them with, since the file keeps no other units for them.
void WriteStoredBody(ByteWriter& w, int kind, const TableRec& t, const TableBodyWriteOptions& opts) {
  const bool held = std::any_of(t.Columns.begin(), t.Columns.end(),
                                [](const TDataLink& c) { return HeldColumnUnits(c) != nullptr; });
  if (!held) {
    WriteTableBody(w, t, opts);
    return;
  }
  TableRec stored = t;
  ConvertHeldNumbers(kind, stored);
  WriteTableBody(w, stored, opts);
}

}  // namespace

void WriteTablesSection(ByteWriter& w, int kind, const TablesData& tables, bool oldFormat) {
  const auto& list = tables.Lists[static_cast<size_t>(kind - 1)];
  if (list.empty()) {
    w.I32(0);
    return;
  }
  const TableBodyWriteOptions opts{false, oldFormat ? kOldFormatNumber : ProgramDocumentVersion()};
  if (kind == kTableArrays) {
    // Always one body: the arrays of the Main block.
    w.I32(1);
    w.U8(0);
    w.I32(1);
    const TableRec* main = nullptr;
    for (const auto& t : list)
      if (t && (t->Name == "Main" || t->Name == "MAIN" || t->Name == "main")) main = t.get();
    if (!main) main = list.front().get();
    WriteStoredBody(w, kind, *main, opts);
    return;
  }
  w.I32(static_cast<int32_t>(list.size()));
  w.U8(1);
  w.I32(tables.Current[static_cast<size_t>(kind - 1)]);
  for (const auto& t : list) {
    if (!oldFormat) w.I32(kMultipleTableRecSize);
    EncodeMultipleTableRec(w, *t, oldFormat);
    WriteStoredBody(w, kind, *t, opts);
  }
}

bool ReadTablesSection(ByteReader& r, int kind, double V, std::vector<VariableRec>& mainVars, TablesData& tables,
                       DecodeError& err) {
  auto fail = [&](const char* why) {
    if (err.Reason.empty()) err.Reason = why;
    return false;
  };
  auto& list = tables.Lists[static_cast<size_t>(kind - 1)];
  list.clear();
  const int32_t count = r.I32();
  if (!r.ok()) return fail("truncated tables section");
  if (count == 0) return true;
  if (count < 0 || count > 10000) return fail("bad table count");
  // Integral tables of files before 7.11 are not stored: the count is all.
  if (kind == kTableIntegral && V < 7.11) return true;
  const bool multi = r.U8() != 0;
  int32_t current = r.I32();
  if (!r.ok()) return fail("truncated tables section");
  std::vector<std::string> oldIntegralNames;
  if (kind == kTableIntegral && V < 9.125 && !SkipOldIntegralHeader(r, count, oldIntegralNames))
    return fail("malformed Integral table header");
  const int pendingError = ErrorState;
  for (int i = 0; i < count; ++i) {
    TableRec rec;
    if (multi) {
      std::vector<uint8_t> img(kMultipleTableRecSize, 0);
      int size = kMultipleTableRecOldSize, excess = 0;
      if (V >= 9.37) {
        const int32_t s = r.I32();
        if (!r.ok()) return fail("truncated table record");
        if (s <= 0 || s > (1 << 16)) return fail("bad table record size");
        size = std::min<int>(s, kMultipleTableRecSize);
        excess = s - size;
      }
      if (!r.Bytes(img.data(), static_cast<size_t>(size)) || static_cast<size_t>(excess) > r.remaining())
        return fail("truncated table record");
      r.Skip(static_cast<size_t>(excess));
      ByteReader ir(img);
      if (!DecodeMultipleTableRec(ir, V >= 9.37 ? kMultipleTableRecSize : kMultipleTableRecOldSize, rec))
        return fail("malformed table record");
      // Before 6.511 the text after the name was the lookup table that runs
      // copied into; before 6.516 the tab had the button-face colour.
      if (V < 6.511) {
        rec.CopyLookupName = rec.Description;
        rec.Description.clear();
        rec.PrintDescription = false;
      }
      if (V < 6.516) rec.TabColor = TableRec{}.TabColor;
    } else if (static_cast<size_t>(i) < oldIntegralNames.size() && !oldIntegralNames[static_cast<size_t>(i)].empty()) {
      rec.Name = oldIntegralNames[static_cast<size_t>(i)];
    } else {
      rec.Name = DefaultTableName(kind);
    }
    auto t = std::make_shared<TableRec>();
    TableBodyInfo info;
    const bool ok = ReadDocumentTableBody(r, kind, V, mainVars, pendingError, *t, info);
    if (!ok || !r.ok()) return fail("malformed table");
    if (info.empty) continue;
    if (multi) {
      TakeRecordFields(rec, *t);
      t->CopyLookupName = rec.CopyLookupName;
    } else {
      t->Name = rec.Name;
      t->FirstR = 1;
      t->LastR = t->NR;
    }
    t->Kind = kind;
    t->ID = static_cast<int32_t>(list.size()) + 1;
    list.push_back(std::move(t));
  }
  if (current < 1 || current > static_cast<int32_t>(list.size())) current = 1;
  tables.Current[static_cast<size_t>(kind - 1)] = current;
  return true;
}

}  // namespace zor
