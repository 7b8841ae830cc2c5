// The Qt side of the engine's change notices (core/model_events.h): a QObject
// that listens to one model and emits changed(revision) each time the model
// announces a change. Windows connect it to their refresh instead of polling
// the model; the engine itself never sees Qt.
//
//   auto* notices = new ModelSignals(WarningEvents(), this);
//   connect(notices, &ModelSignals::changed, this, &MyWindow::Refresh);
//
// The signal is emitted synchronously, from inside the engine's change; a view
// that redraws something costly should defer the redraw (see
// TAddHelpDlg, which refreshes once per turn of the event loop).
#pragma once
#include <QObject>

#include "core/model_events.h"

namespace zor {

class ModelSignals : public QObject {
  Q_OBJECT
 public:
  // Listens to events until destroyed; events must outlive this object.
  explicit ModelSignals(ModelEvents& events, QObject* parent = nullptr);
  ~ModelSignals() override;
  quint64 Revision() const { return events_.Revision(); }

 signals:
  void changed(quint64 revision);

 private:
  ModelEvents& events_;
  ModelEvents::Subscription subscription_;
};

}  // namespace zor
