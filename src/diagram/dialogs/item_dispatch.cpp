/*
 * Turns a hit-test result into the kind of dialog to open, testing candidates in a fixed order and
 * returning at the first match; the model is only read.
 */
#include "diagram/dialogs/item_dispatch.h"

namespace zor {

ItemDialog ChooseItemDialog(const DiagramModel& m, int windowNo, const DiagramHit& hit, bool ctrlShift) {
  // The sign is tested before the cast, since -1 as size_t would be a huge number; a hit with no
  // valid index falls through to the later rules.
  const auto valid = [&](size_t n) { return hit.Index >= 0 && static_cast<size_t>(hit.Index) < n; };
  if (hit.Kind == DiagramHitKind::Group && valid(m.ObjectList.size())) return ItemDialog::Group;
  if (!ctrlShift) {
    if (hit.Kind == DiagramHitKind::Text && valid(m.TextList.size())) return ItemDialog::TextItem;
    if (hit.Kind == DiagramHitKind::Object && valid(m.ObjectList.size())) {
      const PlotObject& o = m.ObjectList[static_cast<size_t>(hit.Index)].Rec;
      switch (static_cast<PlotObjectKind>(o.ObjectType)) {
        case PlotObjectKind::Line: return ItemDialog::Line;
        case PlotObjectKind::Meta: return o.DiagPlotWindowNo > 0 ? ItemDialog::PlotButton : ItemDialog::Box;
        case PlotObjectKind::Box:
        case PlotObjectKind::Circle:
        case PlotObjectKind::RichText: return ItemDialog::Box;
        case PlotObjectKind::PolyLine: return ItemDialog::Polyline;
        // Other kinds leave the switch without an answer, so the selection test below still
        // applies to them.
        default: break;
      }
    }
  }
  if (ctrlShift && hit.Kind == DiagramHitKind::HotArea && valid(m.HotAreaList.size())) return ItemDialog::HotArea;
  for (const DiagramTextRec& t : m.TextList)
    if (t.WindowNo == windowNo && t.Selected) return ItemDialog::SelectedTexts;
  return windowNo > 0 ? ItemDialog::ChildWindowMenu : ItemDialog::WindowSize;
}

}  // namespace zor
