// The edit mode of a Diagram window on the screen: the mouse (selection,
// drags, rubber band, new hot areas, drawing tools), the keys (nudging,
// Delete, showing hot areas), the two pop-up menus, the drawing tool bar,
// the clipboard (private streams plus pictures for other programs), undo,
// and the zoom dialog of an empty click. The engine halves are
// diagram/hit_testing.h, mouse_edit.h, editing.h, draw_tools.h, grouping.h and
// clip_streams.h; this file feeds them the window's events and paints what
// they leave to the view (bands and frames, never in XOR mode).
//
// How to use it: every Diagram window calls InstallDiagramEditing(this) once;
// the Edit menu reaches the window in front through the child-window
// commands installed for the Diagram's window slot.
#pragma once
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "diagram/draw_tools.h"
#include "diagram/editing.h"
#include "diagram/mouse_edit.h"

class QKeyEvent;
class QMenu;
class QMouseEvent;
class QToolButton;
class QFrame;
class QMimeData;
class QWidget;

namespace zor {

class TDiagramForm;

// The buttons of the drawing tool bar.
enum class DiagramToolButton : uint8_t {
  Line,
  PolyLine,
  Polygon,
  Rectangle,
  Ellipse,
  Align,
  Grid,
  Group,
  Ungroup,
  Text,
  CheckBox,
  RadioGroup,
  Palette
};

// What the check box and radio group tools are placing.
enum class DiagramControlTool : uint8_t { None, CheckBox, RadioGroup };

class DiagramEditController : public QObject {
  Q_OBJECT
 public:
  explicit DiagramEditController(TDiagramForm* form);
  ~DiagramEditController() override;

  TDiagramForm* Form() const { return form_; }
  DiagramSelection& Selection() { return sel_; }
  const DiagramMouseEditor& Mouse() const { return mouse_; }
  const DiagramShapeTool* Tool() const { return tool_.get(); }
  QMenu* ObjectMenu() const { return objectMenu_; }
  QMenu* GroupMenu() const { return groupMenu_; }
  QMenu* ChildMenu() const { return childMenu_; }
  // The main window's pop-up of a right click on no item.
  QMenu* WindowMenu() const { return windowMenu_; }
  QFrame* ToolBar() const { return toolBar_; }
  QToolButton* ToolButton(DiagramToolButton b) const;
  // The window's scroll positions (Diagram = client + scroll).
  QPoint Scroll() const;

  // Commands of the menus and tool bar.
  void StartTool(DiagramTool tool, bool repeat = false);
  // The text tool: the text item dialog for the selected text item or a new
  // one of this window.
  void TextTool();
  // The check box and radio group tools: with one of this window's selected,
  // its dialog; else the next drag in the window places a new one through
  // the dialog.
  void StartControlTool(DiagramControlTool which);
  DiagramControlTool PlacingControl() const { return placing_; }
  // The palette tool: a figure chosen in the palette dialog is pasted.
  void PaletteTool();
  void Group();
  void Ungroup();
  void Align();
  void ToggleGrid(bool on);
  void Undo();
  void SelectAll();
  void Copy();
  void Cut();
  void Delete();
  void Paste();
  void Resize();  // the zoom dialog, then ZoomWindow
  // Clear Window: after a Yes to message 400, empties this window (the main
  // window: every window, keeping its own buttons, check boxes and radio
  // groups; a child window: its own items, keeping its hot area).
  void ClearWindow();
  void ChangeOrder(DrawOrder how);
  // Asks for a .jpg or .bmp name and saves this window as a picture.
  void SaveWindowPicture();
  // Asks for a name and saves object `objectIndex` (from 0) alone as a GIF
  // with a transparent background.
  void SaveObjectGif(int objectIndex);
  // Refreshes the tool bar's enabled states from the selection.
  void UpdateToolbarButtons();

  // What the menus would show after a right press (for tests).
  void PrepareObjectMenu(const DiagramMenuState& s);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  friend class DiagramEditOverlay;
  DiagramWindowRef Ref();
  CanvasPoint ToDiagram(QPoint client) const;
  bool EditMode() const;
  void MousePress(QMouseEvent* e);
  void MouseMove(QMouseEvent* e);
  void MouseRelease(QMouseEvent* e);
  void DoubleClick(QPoint client, bool fromRightClick);
  // The properties of a check box, radio group or button that a double or
  // right click hit: its own dialog, or its group's when it is grouped.
  void EditControl(const DiagramControlHit& hit);
  void EditCheckBox(int index);
  void EditRadioGroup(int index);
  bool KeyPress(QKeyEvent* e);
  void KeyRelease(QKeyEvent* e);
  void ToolPress(QMouseEvent* e);
  void ToolFinished();
  void ControlPress(QMouseEvent* e);
  void ControlRelease(QMouseEvent* e);
  void EndControlTool();
  void ShowMenu(PressAction a, QPoint global);
  void BuildToolBar();
  void BuildMenus();
  void Changed();
  // The status bar's item text for the item under client point c.
  std::string StatusAt(QPoint c, bool ctrlShift);
  void WriteClipboard(bool cut);
  QMimeData* SelectionMime(const DiagramClipItems& items);

  TDiagramForm* form_;
  DiagramSelection sel_;
  DiagramMouseEditor mouse_;
  std::unique_ptr<DiagramShapeTool> tool_;
  DiagramControlTool placing_ = DiagramControlTool::None;
  bool placeDragging_ = false;
  QPoint placeFrom_, placeTo_;  // window points of the control tool's drag
  QWidget* overlay_ = nullptr;
  QFrame* toolBar_ = nullptr;
  QPoint toolBarGrab_;
  bool movingToolBar_ = false;
  QMenu* objectMenu_ = nullptr;
  QMenu* groupMenu_ = nullptr;
  QMenu* childMenu_ = nullptr;
  QMenu* windowMenu_ = nullptr;
  int lastHotArea_ = -1;
  qint64 lastNudgeMs_ = 0;
  bool showCursorXY_ = false;
  QPoint pointer_{-1, -1};  // where the mouse was last seen over the window
};

DiagramEditController* InstallDiagramEditing(TDiagramForm* form);
DiagramEditController* DiagramEditing(const TDiagramForm* form);
// A paste of what another program put on the clipboard (a picture, text)
// asks which of its formats to take: the chooser answers "image" for the
// picture, "text/plain" or "text/rtf" for the text, nothing when cancelled.
// The program installs the shared "Select clipboard format to paste" dialog;
// without a chooser the picture is taken before the text.
using PasteFormatChooser = std::function<std::optional<QString>(const QMimeData* data, QWidget* parent)>;
void InstallPasteFormatChooser(PasteFormatChooser chooser);

// The Diagram window the user worked in last (the main one at first).
TDiagramForm* CurrentDiagramForm();
// Search > Find in the Diagram: asks for a variable's name ("Find Variables")
// and shows the first item tied to it (diagram_find_ui.h).
void FindDiagramVariable();

}  // namespace zor
