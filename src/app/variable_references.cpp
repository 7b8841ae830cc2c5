// The variable references held outside the equations: the list of holders
// that Purge Unused Variables asks, and the holders of the engine's own
// models (the Parametric tables' columns, the document sections still kept as
// stored bytes).
#include "app/variable_references.h"

#include <algorithm>
#include <cstdint>

#include "core/binio.h"
#include "documents/doc_binary.h"
#include "documents/doc_model.h"
#include "tables/table_model.h"

namespace zor {

namespace {

std::vector<VariableReferenceHolder*>& Holders() {
  static std::vector<VariableReferenceHolder*> holders;
  return holders;
}

// The Parametric tables: each column's variable is used; columns follow the
// new numbers and the Arrays tables, rebuilt by the next solution, go.
class ParametricColumnReferences : public VariableReferenceHolder {
 public:
  void CollectReferences(std::vector<int>& varNos) const override {
    for (const auto& t : TableList(kTableParametric))
      if (t)
        for (const TDataLink& c : t->Columns) varNos.push_back(c.VarNo);
  }
  void Renumber(const std::vector<int>& map) override {
    for (const auto& t : TableList(kTableParametric)) {
      if (!t) continue;
      for (TDataLink& c : t->Columns) {
        if (c.VarNo >= 1 && c.VarNo < static_cast<int>(map.size())) c.VarNo = map[static_cast<size_t>(c.VarNo)];
        c.VarNoCopy = 0;
      }
    }
    if (TableCount(kTableArrays) > 0) DeleteAllTables(kTableArrays);
    MarkTablesChanged();
  }
};

// Whether the plots section holds a plot.
bool PlotsHoldContent(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return false;
  ByteReader r(bytes);
  const int16_t tabs = r.I16();
  return !r.ok() || tabs != 0;
}

// Whether the Diagram section holds items besides its settings record.
bool DiagramHoldsContent(const std::vector<uint8_t>& bytes, double version) {
  if (bytes.empty()) return false;
  ByteReader r(bytes);
  const int32_t marker = r.I32();
  if (marker > 0) {
    r.Skip(8);
    const int32_t size = r.I32();
    if (!r.ok() || size < 0) return true;
    r.Skip(static_cast<size_t>(size));
  }
  if (!r.ok()) return true;
  if (version < 4.07) return false;
  const int16_t count = r.I16();
  if (!r.ok()) return true;
  return count > (version >= 4.81 ? 1 : 0);
}

// Whether the graphic objects are more than the report's empty text object.
bool ObjectsHoldContent(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return false;
  for (bool oldFormat : {false, true}) {
    ByteWriter w;
    WriteEmptyDiagramObjects(w, oldFormat);
    if (w.data() == bytes) return false;
  }
  return true;
}

// The sections of the document that no subsystem has taken into a model
// yet: their variable numbers would be left pointing at other variables.
class StoredSectionReferences : public VariableReferenceHolder {
 public:
  void CollectReferences(std::vector<int>& /*varNos*/) const override {}
  void Renumber(const std::vector<int>& /*map*/) override {}
  std::string CannotRenumber() const override {
    const OpaqueSections& o = OpenDocument().Opaque;
    if (o.Empty()) return {};
    if (!PlotsHoldContent(o.Plots) && !DiagramHoldsContent(o.Diagram, o.FormatVersion) &&
        !ObjectsHoldContent(o.DiagramObjects))
      return {};
    return "Unused variables cannot be purged from this document: its Diagram, plots or report refer to "
           "variables by number, and this version cannot renumber them yet.  Nothing was changed.";
  }
};

}  // namespace

void AddVariableReferenceHolder(VariableReferenceHolder* holder) {
  auto& h = Holders();
  if (holder != nullptr && std::find(h.begin(), h.end(), holder) == h.end()) h.push_back(holder);
}

void RemoveVariableReferenceHolder(VariableReferenceHolder* holder) {
  auto& h = Holders();
  h.erase(std::remove(h.begin(), h.end(), holder), h.end());
}

const std::vector<VariableReferenceHolder*>& VariableReferenceHolders() { return Holders(); }

void InstallTableVariableReferences() {
  static ParametricColumnReferences columns;
  static StoredSectionReferences stored;
  AddVariableReferenceHolder(&columns);
  AddVariableReferenceHolder(&stored);
}

}  // namespace zor
