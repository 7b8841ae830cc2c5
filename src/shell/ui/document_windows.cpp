#include "shell/ui/document_windows.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <algorithm>
#include <vector>

#include "core/window_slots.h"
#include "documents/doc_io.h"
#include "documents/doc_model.h"
#include "equations/solution_state.h"
#include "shell/ui/main_frame.h"
#include "tables/ui/table_form.h"

namespace zor {

namespace {

// Stores and restores the placements; the other windows' own handling (the
// plots', the tables') runs first through the service it wraps.
class DocumentWindowPlacement : public DocumentWindowsService {
 public:
  DocumentWindowPlacement(MainFrame& frame, DocumentWindowsService* next) : frame_(&frame), next_(next) {}
  void SetFrame(MainFrame& frame) { frame_ = &frame; }

  void StoreWindowState() override {
    if (next_ != nullptr) next_->StoreWindowState();
    if (frame_.isNull()) return;
    // Each table window shown keeps its current table's state (scroll position,
    // column widths, selection) in the table before the document is written.
    for (int slot : {kSlotParametric, kSlotLookup, kSlotArrays, kSlotIntegral})
      if (frame_->Children().Exists(slot) && frame_->Children().IsShown(slot))
        if (auto* table = dynamic_cast<TTableForm*>(frame_->Children().Form(slot))) table->StoreState();
    WindowPlacementData& wp = OpenDocument().Windows;
    if (wp.Slots.size() < static_cast<size_t>(kLoopedWindowSlots))
      wp.Slots.resize(static_cast<size_t>(kLoopedWindowSlots));
    // The shown windows from the front one down.
    QList<QMdiSubWindow*> order = frame_->Area()->subWindowList(QMdiArea::StackingOrder);
    std::reverse(order.begin(), order.end());
    int place = 0;
    std::vector<int16_t> stack(static_cast<size_t>(kLoopedWindowSlots) + 1, 0);
    for (QMdiSubWindow* sub : order) {
      const int slot = frame_->Children().SlotOf(sub->widget());
      if (slot < 1 || slot > kLoopedWindowSlots || !sub->isVisible()) continue;
      stack[static_cast<size_t>(slot)] = static_cast<int16_t>(++place);
    }
    for (int slot = 1; slot <= kLoopedWindowSlots; ++slot) {
      WindowPlacementRec& r = wp.Slots[static_cast<size_t>(slot - 1)];
      const TGForm* f = frame_->Children().Form(slot);
      r.Stack = stack[static_cast<size_t>(slot)];
      r.Shown = r.Stack > 0;
      // The result windows show a solution, which the file does not carry
      // as current: the Solution window keeps its place only while a
      // solution stands, the Residuals window never, and neither counts as
      // shown (nor the Formatted Equations window, made anew when asked).
      const bool solved = SolutionAvailable();
      if (slot == kSlotResiduals || (slot == kSlotSolution && !solved)) r.Stack = 0;
      if (slot == kSlotSolution || slot == kSlotFormatted || (slot == kSlotResiduals && !solved)) r.Shown = false;
      if (f == nullptr || f->Frame() == nullptr || r.Stack == 0) continue;
      const QRect g = f->Frame()->geometry();
      r.Left = static_cast<int16_t>(g.left());
      r.Top = static_cast<int16_t>(g.top());
      r.Right = static_cast<int16_t>(g.left() + g.width());
      r.Bottom = static_cast<int16_t>(g.top() + g.height());
    }
    const int active = frame_->Children().ActiveChild();
    if (active >= 1 && active <= kLoopedWindowSlots) wp.ActiveWindow = static_cast<int16_t>(active);
  }

  void ShowDocumentWindows() override {
    if (next_ != nullptr) next_->ShowDocumentWindows();
    if (frame_.isNull()) return;
    const WindowPlacementData& wp = OpenDocument().Windows;
    // The result windows of the document shown before show nothing of this
    // one.
    for (int slot : {kSlotSolution, kSlotResiduals, kSlotFormatted})
      if (frame_->Children().Exists(slot) && frame_->Children().IsShown(slot)) frame_->Children().HideChild(slot);
    // The window with the highest place first, the front one last.
    std::vector<std::pair<int, int>> shown;  // (place, slot)
    for (int slot = 1; slot <= kLoopedWindowSlots && slot <= static_cast<int>(wp.Slots.size()); ++slot) {
      const WindowPlacementRec& r = wp.Slots[static_cast<size_t>(slot - 1)];
      // A read document has no current solution: the Solution, Residuals
      // and Formatted Equations windows stay closed until a calculation.
      if (slot == kSlotSolution || slot == kSlotResiduals || slot == kSlotFormatted) continue;
      if (r.Stack > 0 && frame_->Children().Exists(slot)) shown.emplace_back(r.Stack, slot);
    }
    std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [place, slot] : shown) {
      const WindowPlacementRec& r = wp.Slots[static_cast<size_t>(slot - 1)];
      TGForm* f = frame_->Children().Form(slot);
      if (f != nullptr && f->Frame() != nullptr && r.Right - r.Left >= 51 && r.Bottom - r.Top >= 51)
        f->Frame()->setGeometry(std::max<int>(0, r.Left), std::max<int>(0, r.Top), r.Right - r.Left, r.Bottom - r.Top);
      frame_->Children().ShowChild(slot);
      frame_->Children().BringToFront(slot);
    }
  }

 private:
  QPointer<MainFrame> frame_;
  DocumentWindowsService* next_;
};

}  // namespace

void InstallDocumentWindowPlacement(MainFrame& frame) {
  // One per process, as the other document services; a new frame (tests)
  // takes the place of the last one.
  static DocumentWindowPlacement* installed = nullptr;
  DocumentWindowsService* next = &DocumentWindows();
  if (installed != nullptr && next == installed) {
    installed->SetFrame(frame);
    return;
  }
  installed = new DocumentWindowPlacement(frame, next);
  InstallDocumentWindowsService(installed);
}

}  // namespace zor
