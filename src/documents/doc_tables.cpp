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
    WriteTableBody(w, *main, opts);
    return;
  }
  w.I32(static_cast<int32_t>(list.size()));
  w.U8(1);
  w.I32(tables.Current[static_cast<size_t>(kind - 1)]);
  for (const auto& t : list) {
    if (!oldFormat) w.I32(kMultipleTableRecSize);
    EncodeMultipleTableRec(w, *t, oldFormat);
    WriteTableBody(w, *t, opts);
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
  if (V < 9.125) return fail("table layout of an old version");
  const bool multi = r.U8() != 0;
  int32_t current = r.I32();
  if (!r.ok()) return fail("truncated tables section");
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
    } else {
      rec.Name = DefaultTableName(kind);
    }
    auto t = std::make_shared<TableRec>();
    TableBodyInfo info;
    TableBodyReadOptions opts;
    opts.kind = kind;
    opts.formatVersion = V;
    // A Parametric column takes its title, format and string flag from the
    // document's own Main variables: they stand in the Main block for the
    // length of the call and are given back at once.
    opts.bindParametricVariables = true;
    ClearError();
    std::swap(MainBlock().Variable, mainVars);
    const bool ok = ReadTableBody(r, opts, *t, &info);
    std::swap(MainBlock().Variable, mainVars);
    ClearError();
    ErrorState = pendingError;
    if (!ok || !r.ok()) return fail("malformed table");
    if (info.empty) continue;
    if (multi) {
      TakeRecordFields(rec, *t);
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
