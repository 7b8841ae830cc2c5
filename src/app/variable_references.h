// References to Main-block variables held outside the equations (table
// columns, Diagram items, plot texts, report fields). Each subsystem that
// keeps Main-variable numbers adds a holder, which marks what it uses and
// renumbers by the old-to-new map when Purge Unused Variables compacts the
// block. The tables add theirs at start-up; the Diagram, the plots and the
// reports add theirs when they come.
//
// How to use it:
//   class PlotReferences : public VariableReferenceHolder { ... };
//   AddVariableReferenceHolder(&plotReferences);   // at start-up
#pragma once
#include <string>
#include <vector>

namespace zor {

class VariableReferenceHolder {
 public:
  virtual ~VariableReferenceHolder() = default;
  // Appends the numbers of the Main variables the holder refers to (numbers
  // outside the block's range are ignored by the caller).
  virtual void CollectReferences(std::vector<int>& varNos) const = 0;
  // Renumbers every reference: map[old] is the new number (0: the variable
  // is gone; only unreferenced variables go).
  virtual void Renumber(const std::vector<int>& map) = 0;
  // A text saying why the references cannot be renumbered now (content kept
  // as stored bytes); "" when they can. Purge refuses while any holder says so.
  virtual std::string CannotRenumber() const { return {}; }
};

// Holders are kept in the order added; adding one twice keeps one entry.
void AddVariableReferenceHolder(VariableReferenceHolder* holder);
void RemoveVariableReferenceHolder(VariableReferenceHolder* holder);
const std::vector<VariableReferenceHolder*>& VariableReferenceHolders();

// The holders of the engine's own models: the Parametric tables' column
// variables, and the document sections still kept as stored bytes (which
// refuse while they hold content). Run once by the engine start-up.
void InstallTableVariableReferences();

}  // namespace zor
