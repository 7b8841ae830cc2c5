/*
 * Turns a press in a string input's edit box into a file question and feeds the answer back
 * through that box. The item is resolved from the box, checked against its text record and
 * variable, and described in a dialog request.
 */
#include "diagram/input_browse.h"

#include <string>

#include "core/model.h"

namespace zor {
namespace {

// Variable numbers count from 1, so 0 fails here.
bool ValidMain(int n) { return n >= 1 && n <= MainBlock().NVars(); }

}  // namespace

int BrowsedItem(const DiagramEditBox& box) { return box.Item >= 0 ? box.Item : box.LastItem; }

bool BrowsesForFileName(const DiagramModel& m, const DiagramEditBox& box) {
  const int item = BrowsedItem(box);
  if (item < 0 || static_cast<size_t>(item) >= m.TextList.size()) return false;
  const DiagramTextRec& t = m.TextList[static_cast<size_t>(item)];
  if (t.TextType != static_cast<uint8_t>(DiagTextType::inputvar) || t.DropDown || !t.SliderShowValue) return false;
  return ValidMain(t.VarNo) && MainBlock().Var(t.VarNo).isStringVar;
}

FileDialogRequest BrowseRequest(const DiagramModel& m, int item) {
  FileDialogRequest r;
  std::string name;
  if (item >= 0 && static_cast<size_t>(item) < m.TextList.size()) {
    const int k = m.TextList[static_cast<size_t>(item)].VarNo;
    if (ValidMain(k)) name = MainBlock().Var(k).Name;
  }
  r.Title = "Enter filename into string variable " + name;
  // The fixed text takes 36 characters, which leaves 30 for the name.
  if (r.Title.size() > 66) r.Title.resize(66);
  r.Filter = "Text files (*.txt)|*.txt|All files (*.*)|*.*";
  return r;
}

bool BrowseForInputFile(DiagramModel& m, DiagramEditBox& box) {
  if (!BrowsesForFileName(m, box)) return false;
  const int item = BrowsedItem(box);
  const std::string chosen = FileDialogs().AskForFile(BrowseRequest(m, item));
  if (chosen.empty()) return false;
  // UnloadHide gets no item number, so the box must name the item first; Item is still negative
  // when LastItem supplied it.
  box.Item = item;
  box.Visible = true;
  box.Text = chosen;
  return UnloadHide(m, box);
}

}  // namespace zor
