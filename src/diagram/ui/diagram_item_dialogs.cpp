/*
 * Opens the Diagram's item dialogs and carries their outcome back into the one Diagram model. A
 * double click enters at OpenDiagramItemDialog, which lets ChooseItemDialog pick the kind and
 * hands the hit's index to the matching opener. A typical opener sets up a dialog model over
 * TheDiagram(), answers false when that model refuses the item, runs the dialog modally and then
 * repaints the Diagram windows. The window-size dialog comes in from outside through g_resize,
 * which may be unset.
 */
#include "diagram/ui/diagram_item_dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include "app/commands.h"
#include "core/errors.h"
#include "diagram/dialogs/button_dialogs.h"
#include "diagram/dialogs/group_palette.h"
#include "diagram/dialogs/hot_area.h"
#include "diagram/dialogs/text_item.h"
#include "diagram/object_owner.h"
#include "diagram/ui/button_dlgs.h"
#include "diagram/ui/diagram_buttons.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/diagram_plot_pictures.h"
#include "diagram/ui/hot_area_dlg.h"
#include "diagram/ui/text_item_dlg.h"
#include "equations/compile_state.h"
#include "equations/driver.h"
#include "equations/solution_state.h"
#include "plots/dialogs/ui/object_dlgs.h"

namespace zor {

namespace {

// The window-size dialog is the zoom code's; it sets this once at start-up.
std::function<void(TDiagramForm*)> g_resize;

// Clears the mark on every object, not just the one a dialog was opened on, so a selection made
// before the dialog is gone too.
void UnselectObjects() {
  for (DiagramObject& o : TheDiagram().ObjectList) o.Rec.Selected = false;
}

// The Diagram window the user works in: the active child window when it is
// a Diagram window, else the main one.
TDiagramForm* ActiveDiagramForm() {
  // With no main window, no active subwindow, or one holding another class of widget (qobject_cast
  // then gives nullptr), the search falls through to the main Diagram window.
  if (ZorMainWindow* main = MainWindow())
    if (QMdiSubWindow* sub = main->Area()->activeSubWindow())
      if (auto* f = qobject_cast<TDiagramForm*>(sub->widget())) return f;
  return MainDiagramForm();
}

// The hot area whose child window is `windowNo`.
int HotAreaOfWindow(int windowNo) {
  const DiagramModel& m = TheDiagram();
  for (size_t i = 0; i < m.HotAreaList.size(); ++i)
    if (HotAreaWindowNo(m, static_cast<int>(i)) == windowNo) return static_cast<int>(i);
  // RunChildWindowDialog takes -1 as "no hot area owns this window" and opens nothing.
  return -1;
}

}  // namespace

// Passing nullptr clears the handler. Users of g_resize test it first, because calling an empty
// std::function throws std::bad_function_call.
void SetDiagramResizeHandler(std::function<void(TDiagramForm*)> handler) { g_resize = std::move(handler); }

bool RunTextItemDialog(QWidget* parent, int windowNo, int item) {
  TextItemDialogModel model(TheDiagram(), windowNo);
  if (!model.Activate(item)) return false;
  TDiagTextDlg d(model, parent);
  const bool ok = d.exec() == QDialog::Accepted;
  // Close runs after Cancel as well as OK, and before the repaint, so the windows are drawn from
  // whatever it leaves in the Diagram.
  model.Close();
  RedrawDiagramWindows();
  return ok;
}

bool RunHotAreaDialog(QWidget* parent, int index) {
  HotAreaDialogModel model(TheDiagram(), ScreenOf(parent));
  if (!model.Activate(index)) return false;
  TModifyHotAreaDlg d(model, parent);
  const bool ok = d.exec() == QDialog::Accepted;
  // Child windows are numbered by their hot areas: after a deletion they are
  // made again on demand under their new numbers.
  if (d.Deleted()) DisposeHotAreaForms();
  RedrawDiagramWindows();
  return ok;
}

bool RunGroupDialog(QWidget* parent, int group) {
  GroupDialogModel model(TheDiagram());
  if (!model.Activate(group)) return false;
  TDiagGroupDlg d(model, parent);
  const bool ok = d.exec() == QDialog::Accepted;
  RedrawDiagramWindows();
  return ok;
}

bool RunDiagramObjectDialog(QWidget* parent, int windowNo, int index) {
  DiagramModel& m = TheDiagram();
  if (index < 0 || static_cast<size_t>(index) >= m.ObjectList.size()) return false;
  // The object is marked selected before the owner and dialog model are built, and Prefer names it
  // before Activate, so both are in place when Activate looks for what to edit.
  m.ObjectList[static_cast<size_t>(index)].Rec.Selected = true;
  DiagramObjectOwner owner(m, windowNo, ScreenOf(parent));
  bool ok = false;
  switch (static_cast<PlotObjectKind>(m.ObjectList[static_cast<size_t>(index)].Rec.ObjectType)) {
    case PlotObjectKind::Line: {
      LineDialogModel model(owner);
      model.Prefer = index;
      // A refused Activate leaves the switch instead of returning, so that the mark set above is
      // still cleared below.
      if (!model.Activate()) break;
      TLineDlg d(model, parent);
      ok = d.exec() == QDialog::Accepted;
      break;
    }
    case PlotObjectKind::Box:
    case PlotObjectKind::Circle:
    case PlotObjectKind::Meta:
    case PlotObjectKind::RichText: {
      BoxDialogModel model(owner);
      model.Prefer = index;
      if (!model.Activate()) break;
      TBoxDlg d(model, parent);
      ok = d.exec() == QDialog::Accepted;
      break;
    }
    case PlotObjectKind::PolyLine: {
      PolylineDialogModel model(owner);
      model.Prefer = index;
      if (!model.Activate()) break;
      TPolylineDlg d(model, parent);
      ok = d.exec() == QDialog::Accepted;
      break;
    }
    // Kinds without a case, a Group for instance, open nothing here and answer false.
    default: break;
  }
  UnselectObjects();
  RedrawDiagramWindows();
  return ok;
}

bool RunPlotPictureDialog(QWidget* parent, int index) {
  DiagramModel& m = TheDiagram();
  if (index < 0 || static_cast<size_t>(index) >= m.ObjectList.size()) return false;
  PlotButtonDialogModel model(m);
  model.LoadFromPicture(m.ObjectList[static_cast<size_t>(index)].Rec);
  model.Activate();
  TDiagPlotButtonDlg d(model, parent);
  // The outcome is read from Result(), not from exec(), since there are three ways out: OK stores,
  // the delete result removes the picture, and anything else leaves it as it was.
  d.exec();
  bool changed = false;
  if (d.Result() == kButtonDialogOk) {
    model.StoreIntoPicture(m.ObjectList[static_cast<size_t>(index)].Rec);
    changed = true;
    // The picture follows the plot it now names, at its new size.
    RenewDiagramPlotPictures();
  } else if (d.Result() == model.DeleteResult()) {
    // One flag per object marks what to remove: for index 2 in a list of 4 the flags are false,
    // false, true, false. The index is not used after the removal, which may shift the objects
    // behind it.
    std::vector<bool> gone(m.ObjectList.size(), false);
    gone[static_cast<size_t>(index)] = true;
    RemoveDiagramObjects(m, gone);
    changed = true;
  }
  UnselectObjects();
  RedrawDiagramWindows();
  return changed;
}

bool RunDiagramButtonDialog(QWidget* /*parent*/, int buttonIndex) {
  const DiagramModel& m = TheDiagram();
  if (buttonIndex < 0 || static_cast<size_t>(buttonIndex) >= m.ButtonList.size()) return false;
  // The dialog belongs to the window the button sits in, not to the caller's parent widget, so the
  // form is found from the button's own window number.
  const int windowNo = m.ButtonList[static_cast<size_t>(buttonIndex)].WindowNo;
  TDiagramForm* form = windowNo == 0 ? MainDiagramForm() : HotAreaForm(windowNo);
  if (form == nullptr) return false;
  EditDiagramButton(form, buttonIndex);
  return true;
}

bool RunPaletteDialog(QWidget* parent) {
  PaletteModel model(PaletteFolder());
  TDiagPaletteDlg d(model, parent);
  if (d.exec() != QDialog::Accepted) return false;
  const QImage image(QString::fromStdString(d.Chosen()));
  // A file that cannot be read as a picture gives a null QImage; returning here keeps the
  // clipboard's present contents.
  if (image.isNull()) return false;
  QApplication::clipboard()->setImage(image);
  return true;
}

bool RunChildWindowDialog(QWidget* parent, int windowNo) {
  const int h = HotAreaOfWindow(windowNo);
  // The test on h comes first so that -1 never reaches RunHotAreaDialog as an index.
  return h >= 0 && RunHotAreaDialog(parent, h);
}

ItemDialog OpenDiagramItemDialog(TDiagramForm* form, const DiagramHit& hit, bool ctrlShift, QPoint at) {
  if (form == nullptr) return ItemDialog::None;
  const int windowNo = form->DiagramWindowNo();
  const ItemDialog which = ChooseItemDialog(TheDiagram(), windowNo, hit, ctrlShift);
  switch (which) {
    case ItemDialog::Group: RunGroupDialog(form, hit.Index); break;
    case ItemDialog::TextItem: RunTextItemDialog(form, windowNo, hit.Index); break;
    // Index -1 asks for the selected items as a whole, so the hit's own index is not passed on.
    case ItemDialog::SelectedTexts: RunTextItemDialog(form, windowNo, -1); break;
    case ItemDialog::Line:
    case ItemDialog::Box:
    case ItemDialog::Polyline: RunDiagramObjectDialog(form, windowNo, hit.Index); break;
    case ItemDialog::PlotButton: RunPlotPictureDialog(form, hit.Index); break;
    case ItemDialog::HotArea: RunHotAreaDialog(form, hit.Index); break;
    case ItemDialog::ChildWindowMenu: {
      QMenu menu(form);
      menu.addAction("Properties", form, [form, windowNo] { RunChildWindowDialog(form, windowNo); });
      menu.addAction("Resize window", form, [form] {
        if (g_resize) g_resize(form);
      });
      // `at` is a point of the form, while QMenu::exec expects screen coordinates.
      menu.exec(form->mapToGlobal(at));
      break;
    }
    case ItemDialog::WindowSize:
      if (g_resize) g_resize(form);
      break;
    case ItemDialog::None: break;
  }
  RedrawDiagramWindows();
  // Answers the kind that was chosen, even when the user cancelled the dialog or no resize handler
  // is set.
  return which;
}

void AddDiagramText1Click() { AddDiagramTextTo(ActiveDiagramForm()); }

void AddDiagramTextTo(TDiagramForm* form) {
  // The equations are compiled (not solved) so that the variable list is
  // current; whether a solution stands is kept across the compile.
  ClearError();
  const SolutionHold held = HoldSolution();
  EnsureCompiled(true);
  // After an equation error the dialog is skipped but control still reaches RestoreSolution, so
  // the held state is put back either way.
  if (ErrorState == 0) {
    // A null form counts as the main window, number 0.
    const int windowNo = form ? form->DiagramWindowNo() : 0;
    if (RunTextItemDialog(form, windowNo, -1)) ShowDiagramWindow(windowNo);
  }
  RestoreSolution(held);
}

void RegisterDiagramItemCommands(CommandRegistry& registry) {
  // The handler takes no window: the active one is looked up at each run, not at registration.
  registry.Add({kCmdAddDiagramText, "Add Diagram &Text", "", {}, AddDiagramText1Click});
}

}  // namespace zor
