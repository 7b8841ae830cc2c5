/*
 * Both triggers, a solution change and activation of the form, end in one deferred call that
 * updates the pictures in the model and then repaints. The object that listens is a child of the
 * form and lives as long as it does.
 */
#include "diagram/ui/diagram_plot_pictures.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>

#include "core/model.h"
#include "core/ui/model_signals.h"
#include "diagram/diagram_model.h"
#include "diagram/ui/diagram_export.h"
#include "diagram/ui/diagram_form.h"
#include "plots/draw/plot_objects.h"

namespace zor {
namespace {

bool HasPlotPictures(const DiagramModel& m) {
  for (const DiagramObject& o : m.ObjectList)
    if (o.Rec.ObjectType == static_cast<uint8_t>(PlotObjectKind::Meta) && o.Rec.DiagPlotWindowNo > 0) return true;
  return false;
}

// Renews the pictures once per turn of the event loop: a table run announces
// many changes, and the pictures are only seen after it.
class PlotPictureRenewal : public QObject {
 public:
  explicit PlotPictureRenewal(TDiagramForm* form) : QObject(form), solution_(new ModelSignals(SolutionEvents(), this)) {
    connect(solution_, &ModelSignals::changed, this, [this] { Schedule(); });
    form->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::WindowActivate) Schedule();
    return QObject::eventFilter(watched, e);
  }

 private:
  void Schedule() {
    // Three changes before the timer fires give one renewal: the first sets pending_, the other
    // two return here.
    if (pending_ || !HasPlotPictures(TheDiagram())) return;
    pending_ = true;
    QPointer<PlotPictureRenewal> self(this);
    QTimer::singleShot(0, this, [self] {
      if (!self) return;
      // Cleared before the renewal, so that a change announced during it can schedule another.
      self->pending_ = false;
      RenewDiagramPlotPictures();
    });
  }

  ModelSignals* solution_;
  bool pending_ = false;
};

}  // namespace

int RenewDiagramPlotPictures() {
  const int renewed = UpdateDiagramPlotPictures(TheDiagram());
  // With nothing renewed, no window is repainted.
  if (renewed > 0) RedrawDiagramWindows();
  return renewed;
}

void InstallDiagramPlotPictureRenewal(TDiagramForm* mainForm) {
  if (mainForm == nullptr) return;
  // No pointer is kept, since the form, as parent, deletes the object.
  new PlotPictureRenewal(mainForm);
}

}  // namespace zor
