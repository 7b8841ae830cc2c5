// The Diagram's push buttons on the screen: one DiagramPushButton widget per
// button of a window, dressed with its face (plain, a standard icon, a
// picture stretched to the button, or transparent), and the button tools of
// the edit-mode tool bar. A click in run mode hands the button to
// ButtonAction (diagram/buttons.h); in edit mode a click selects it, a drag
// moves it, and a right click or double click opens its properties.
//
// How to use it (a Diagram window):
//   SyncDiagramButtons(form);                  // after the model changed
//   RunDiagramButtonTool(form, DiagramButtonTool::Calculate);
#pragma once
#include <QIcon>
#include <QPushButton>
#include <QVariant>
#include <string>

#include "diagram/buttons.h"

namespace zor {

class TDiagramForm;

// The buttons' font and the pictures, measured and read by Qt.
class QtButtonFaceMetrics : public ButtonFaceMetrics {
 public:
  int TextWidth(const std::string& text) const override;
  bool ReadPicture(const std::string& path, const std::string& ext, int& width, int& height) const override;
};
const QtButtonFaceMetrics& ButtonMetrics();

// The standard face of a button kind (the link icon n for a link button;
// the action's icon for a Calculate button).
QIcon StandardButtonIcon(const DiagramButtonRec& b);

// Whether button b shows in its window: visible, and in run mode neither
// hidden itself nor by its group or hide variable.
bool DiagramButtonShown(const DiagramModel& m, const DiagramButtonRec& b, bool editMode);

// Draws button b where it sits, in Diagram coordinates (the caller's
// transform scales it), as printing and picture files show it: a silver
// rounded face, its icon 5 pixels inside the top-left corner, the caption in
// the button's bold font centred between the icon and the right edge. A
// picture or a film's frame fills the face; a transparent button draws
// nothing.
void PaintDiagramButton(QPainter& p, const DiagramButtonRec& b);

class DiagramPushButton : public QPushButton {
  Q_OBJECT
 public:
  DiagramPushButton(TDiagramForm* form, int index);
  int Index() const { return index_; }
  // The index is also the widget's "zorDiagramButton" property, by which
  // the run view's Tab order finds it.
  void SetIndex(int i) {
    index_ = i;
    setProperty("zorDiagramButton", i >= 0 ? QVariant(i) : QVariant());
  }
  // Takes caption, face, place and size from the model.
  void UpdateFromModel();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  DiagramButtonRec* Rec() const;
  // Hands an edit-mode press, drag step or release to the window's editor,
  // in the window's coordinates.
  void ForwardToForm(QMouseEvent* e);
  TDiagramForm* form_;
  int index_;
  QPixmap picture_;
  std::string pictureFile_;
  std::string face_;  // what the face was last set from
};

// Makes, places, shows and removes the button widgets of the form's window
// to match the model (visibility by mode, hide variables and groups).
void SyncDiagramButtons(TDiagramForm* form);
// Every Diagram window.
void SyncAllDiagramButtons();
// The widget of button `index` in form, nullptr when none.
DiagramPushButton* DiagramButtonWidget(TDiagramForm* form, int index);

// The viewport of a form for the engine's tools.
DiagramViewport FormViewport(const TDiagramForm* form);

enum class DiagramButtonTool { Calculate, Plot, Save, Load, Help, Link, Print, Movie };
// Runs a tool in form; answers the new button's index, -1 when none.
int RunDiagramButtonTool(TDiagramForm* form, DiagramButtonTool tool);
// Opens the properties of button `index` (edit mode).
void EditDiagramButton(TDiagramForm* form, int index);
// The eight tools as tool-bar buttons of `bar` (hints as the tool bar shows).
void AddDiagramButtonTools(QWidget* bar, TDiagramForm* form);
// Installs the Qt properties dialogs of the buttons (the program's start-up).
void InstallQtDiagramButtonDialogs();

}  // namespace zor
