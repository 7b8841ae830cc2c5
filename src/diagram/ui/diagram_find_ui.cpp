#include "diagram/ui/diagram_find_ui.h"

#include "core/errors.h"
#include "core/model.h"
#include "core/textutil.h"
#include "diagram/diagram_model.h"
#include "diagram/modes.h"
#include "diagram/ui/diagram_form.h"

namespace zor {
namespace {

// The list of the last search lives as long as the program's Diagram.
DiagramFindList g_found;

void ClearSelection(DiagramModel& m) {
  for (DiagramTextRec& t : m.TextList) t.Selected = false;
  for (DiagramObject& o : m.ObjectList) o.Rec.Selected = false;
}

// Brings window n to the front; a child window in run mode goes to edit mode.
void ShowItemWindow(DiagramModel& m, int windowNo) {
  if (windowNo < 0) return;
  // The Diagram's windows share one mode.
  if (windowNo > 0 && !DiagramWindowEditMode(m, windowNo)) ShowDiagramToolBars(true);
  ShowDiagramWindow(windowNo);
}

}  // namespace

int FindInDiagram(const std::string& name) {
  const std::string upper = UpperCase(name.substr(0, 30));
  g_found.Set({});
  if (upper.empty()) return 0;
  const int varNo = VariableIndexByName(MainBlock(), upper);
  if (varNo < 1) {
    PlaySound(Routes().Sounds[5]);
    return 0;
  }
  g_found.Set(FindDiagramItems(TheDiagram(), upper, varNo, [](int n) {
    return n >= 1 && n <= MainBlock().NVars() ? MainBlock().Var(n).Name : std::string();
  }));
  FindNextInDiagram();
  return static_cast<int>(g_found.Items().size());
}

bool FindNextInDiagram() {
  DiagramModel& m = TheDiagram();
  ClearSelection(m);
  const FoundItem* f = g_found.Next();
  if (f == nullptr) return false;
  ShowItemWindow(m, f->windowNo);
  if (f->kind == FoundKind::Text && static_cast<size_t>(f->index) < m.TextList.size())
    m.TextList[static_cast<size_t>(f->index)].Selected = true;
  if (f->kind == FoundKind::Object && static_cast<size_t>(f->index) < m.ObjectList.size())
    m.ObjectList[static_cast<size_t>(f->index)].Rec.Selected = true;
  RedrawDiagramWindows();
  return true;
}

const DiagramFindList& DiagramFindResults() { return g_found; }

}  // namespace zor
