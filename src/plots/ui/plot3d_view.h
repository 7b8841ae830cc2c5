// The 3-D view of the Plot window: a widget over the drawing area that shows
// the current tab when it is a 3-D tab, rendered by the engine's software
// renderer through the QPainter canvas, turned with the mouse, and the panel
// of track bars and boxes under it. It follows the window through event
// filters, so the window itself only attaches it.
#pragma once
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QWidget>

#include "plots/three_d/scene3d.h"

namespace zor {

class TPlotForm;
class Plot3DController;

class Plot3DWidget : public QWidget {
  Q_OBJECT
 public:
  explicit Plot3DWidget(Plot3DController* owner, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;

 private:
  // The point in the Plot window's canvas (where texts and objects live).
  QPoint CanvasPointOf(const QMouseEvent* e) const;
  // Hands the event to the Plot window's own mouse handling at the same place.
  void Forward(const QMouseEvent* e);
  Plot3DController* owner_;
  bool startMove_ = false;
  bool rotating_ = false;
  bool forwarding_ = false;  // a text or an object is being moved
};

class Plot3DPanel : public QWidget {
  Q_OBJECT
 public:
  explicit Plot3DPanel(Plot3DController* owner, QWidget* parent);
  // Shows the view state in the controls (no handlers run).
  void ShowState(const View3DState& v, bool points);

  QPushButton *FrontBtn, *SideBtn, *TopBtn, *IsometricBtn, *ModPlot3DBtn;
  QCheckBox *ShowAxesCB, *ShowLegendCB, *ColorCB, *PerspectiveCB, *XGridLinesCB, *YGridLinesCB;
  QCheckBox *XGridCB, *YGridCB, *ZGridCB, *AxisScalesCB, *AxisNamesCB;
  QSlider *ResolutionTB, *XScaleTB, *YScaleTB, *ZscaleTB, *FocalLengthTB, *ColorBar1;
  QSlider *XGridPosition, *YGridPosition, *ZGridPosition;
  QLineEdit *XValue, *YValue, *ZValue;
  QLabel *ResolutionLabel, *ColorBarLabel;

 private:
  void Wire();
  Plot3DController* owner_;
  bool showing_ = false;
};

class Plot3DController : public QObject {
  Q_OBJECT
 public:
  // The Plot window is at least this wide while a 3-D tab shows.
  static constexpr int kMinimumWidth3D = 640;
  explicit Plot3DController(TPlotForm* form);

  TPlotForm* Form() const { return form_; }
  Plot3DWidget* View() const { return view_; }
  Plot3DPanel* Panel() const { return panel_; }
  View3DState& State() { return state_; }
  // Shows or hides the view for the current tab, loading its state.
  void Refresh();
  // Stores the view state into the current tab.
  void Store();
  void Redraw();
  // Camera presets and the grid-position value fields.
  void SetCamera(Vec3 p);
  void Isometric();
  void GridPositionChanged(int axis);
  void ValueEdited(int axis);
  // The Ctrl+Shift read-out in the caption.
  void ShowCoordinates(bool on);
  void OpenModifyDialog();
  // The scale-limits dialog of the X (axis 0) or Y (axis 1) scale bar:
  // shows the sampled part of the axis; OK sets the sampling range.
  void ScaleLimits(int axis);
  // The grid-limits dialog of a grid-position bar (X 0, Y 1, Z 2): how far
  // the grid planes' lines reach along that axis, in its values.
  void GridLimits(int axis);
  int TabShown() const { return tabShown_; }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void Layout();
  TPlotForm* form_;
  Plot3DWidget* view_;
  Plot3DPanel* panel_;
  View3DState state_;
  int tabShown_ = -1;
  QString saveCaption_;
  bool coordinates_ = false;
  friend class Plot3DWidget;
};

// Attaches the 3-D view to the Plot window (once).
Plot3DController* AttachPlot3D(TPlotForm* form);
Plot3DController* Plot3DOf(TPlotForm* form);

}  // namespace zor
