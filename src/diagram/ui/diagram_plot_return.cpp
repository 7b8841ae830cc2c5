#include "diagram/ui/diagram_plot_return.h"

#include <QEvent>
#include <QPointer>
#include <QPushButton>

#include "app/child_windows.h"
#include "core/document_resets.h"
#include "core/window_slots.h"
#include "diagram/ui/diagram_form.h"
#include "plots/model/plot_list.h"
#include "plots/ui/plot_form.h"

namespace zor {
namespace {

constexpr int kCornerMargin = 6;

// The button lives in the Plot window; it keeps to the window's bottom-right
// corner when the window is resized.
class ReturnButton : public QPushButton {
 public:
  explicit ReturnButton(TPlotForm* form) : QPushButton("Return to Diagram", form), form_(form) {
    setObjectName("ReturntoDiagramBtn");
    setFocusPolicy(Qt::NoFocus);
    adjustSize();
    hide();
    form->installEventFilter(this);
    connect(this, &QPushButton::clicked, this, [this] { Return(); });
  }
  void Place() {
    if (form_ == nullptr) return;
    move(form_->width() - width() - kCornerMargin, form_->height() - height() - kCornerMargin);
    raise();
  }
  int callingWindow = -1;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == form_ && (e->type() == QEvent::Resize || e->type() == QEvent::Show)) Place();
    return QPushButton::eventFilter(watched, e);
  }

 private:
  void Return() {
    const int windowNo = callingWindow;
    hide();
    if (form_ != nullptr) form_->HideFromMainWindow();
    if (windowNo >= 0) ShowDiagramWindow(windowNo);
  }
  QPointer<TPlotForm> form_;
};

// The one return button of the program's Plot window (owned by that window);
// global because the Diagram's plot buttons and the document reset reach it.
QPointer<ReturnButton> g_button;

ReturnButton* ButtonOf(TPlotForm* form) {
  if (g_button == nullptr || g_button->parent() != form) {
    g_button = new ReturnButton(form);
    // A new document has no Diagram to return to.
    static bool resetAdded = false;  // the reset step is added once per process
    if (!resetAdded) {
      resetAdded = true;
      RegisterDocumentReset([] {
        if (g_button == nullptr) return;
        g_button->callingWindow = -1;
        g_button->hide();
      });
    }
  }
  return g_button;
}

}  // namespace

bool ShowPlotFromDiagram(int tab, int diagramWindowNo) {
  TPlotForm* form = PlotForm();
  if (form == nullptr || tab < 1 || tab > Plots().Count()) return false;
  ChildWindows().SelectTab(kSlotPlot, tab - 1);
  ChildWindows().ShowChild(kSlotPlot);
  // Shown and in front, also when it was open already behind the Diagram.
  ChildWindows().BringToFront(kSlotPlot);
  ReturnButton* b = ButtonOf(form);
  b->callingWindow = diagramWindowNo;
  b->show();
  b->Place();
  return true;
}

QPushButton* PlotReturnButton() { return g_button; }

int PlotCallingDiagramWindow() { return g_button != nullptr ? g_button->callingWindow : -1; }

}  // namespace zor
