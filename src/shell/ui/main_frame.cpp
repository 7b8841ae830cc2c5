/*
 * Drives the main window and lets the rest of the program reach the child windows by slot number,
 * without knowing their Qt classes. The frame owns the slot table and installs it for the whole
 * program while it lives. Its constructor registers commands, makes one action for each, and then
 * fills the menus and the tool bar from those actions, so registration has to come first. A
 * triggered action runs its command by id and asks for an update, which sets the enabled states
 * and the caption in one later pass. Closing goes through the exit procedure, and is tried again
 * by a timer when a run is still unwinding.
 */
#include "shell/ui/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <QTabBar>
#include <QToolBar>
#include <QTimer>
#include <cstdio>

#include "diagram/diagram_model.h"
#include "diagram/run_items.h"
#include "diagram/ui/diagram_find_ui.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/diagram_run.h"
#include "app/child_commands.h"
#include "app/shell_state.h"
#include "app/commands.h"
#include "shell/file_commands.h"
#include "shell/ui/file_menu.h"
#include "shell/ui/main_menus.h"
#include "app/placement.h"
#include "shell/ui/preferences_dialog.h"
#include "shell/ui/startup_box.h"
#include "core/abort.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/document_state.h"
#include "core/model.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "core/ui/model_signals.h"
#include "core/ui/unattended_screen.h"
#include "core/ui/warnings_window.h"
#include "documents/doc_io.h"
#include "documents/doc_model.h"
#include "equations/compile_state.h"
#include "units/check/unitcheck.h"
#include "units/ui/unit_dialog_commands.h"
#include "windows/equations/ui/formatted_form.h"
#include "windows/equations/window_model.h"
#include "tables/ui/table_form.h"
#include "windows/solution/ui/solution_form.h"

namespace zor {

// ---- The window table ----

void QtChildWindows::RestartEquationsUndo() { RestartInstalledEquationsUndo(); }

void QtChildWindows::StoreLookupState() {
  if (TTableForm* t = TableForm(kTableLookup)) t->StoreState();
}

// The Diagram's model is asked only when its window is in the table; with no window the answer is
// false.
bool QtChildWindows::DiagramHasInputOrOutput() const {
  return Exists(kSlotDiagram) && TheDiagram().HasInputorOutput();
}

// The zor:: prefix is needed: inside the class the plain name would find this member, not the free
// function. Whether the window is shown is passed along as part of the question.
bool QtChildWindows::DiagramHasInput() const {
  return Exists(kSlotDiagram) && zor::DiagramHasInput(TheDiagram(), IsShown(kSlotDiagram));
}

// With no Diagram window there is nothing to commit, and that counts as success, so callers can
// treat false as a commit that did not go through.
bool QtChildWindows::CommitDiagramInput() { return !Exists(kSlotDiagram) || CommitDiagramEditBox(); }

void QtChildWindows::RedrawDiagram() { RedrawDiagramWindows(); }

void QtChildWindows::RefreshDiagram() { RedrawDiagramWindows(); }

void QtChildWindows::ShowDiagramNamed(const std::string& caption) {
  if (Exists(kSlotDiagram)) zor::ShowDiagramNamed(caption);
}

bool QtChildWindows::DiagramToolBarsShown() const { return zor::DiagramToolBarsShown(); }

// The window is shown and raised before the search, so that the item is looked for in a Diagram
// the user can see. The tool bars are switched on only when they are off.
void QtChildWindows::LocateInDiagram(const std::string& name) {
  if (!Exists(kSlotDiagram)) return;
  ShowChild(kSlotDiagram);
  BringToFront(kSlotDiagram);
  if (!zor::DiagramToolBarsShown()) zor::ShowDiagramToolBars(true);
  FindInDiagram(name);
}

void QtChildWindows::ShowDiagramToolBars(bool on) {
  if (Exists(kSlotDiagram)) zor::ShowDiagramToolBars(on);
}

// Slots count from 1 and the table from 0, so slot 3 is entry 2. Any other number answers nullptr,
// which lets callers pass a slot without checking it first.
TGForm* QtChildWindows::Form(int slot) const {
  if (slot == kSlotCompFlow) return compFlow_;
  if (slot < 1 || slot > kLoopedWindowSlots) return nullptr;
  return WindowTable()[static_cast<size_t>(slot - 1)];
}

// A null form empties the slot. The form that was there is neither deleted nor retagged;
// ReleaseChild is the way to get rid of it.
void QtChildWindows::SetForm(int slot, TGForm* form) {
  if (slot == kSlotCompFlow) {
    compFlow_ = form;
  } else if (slot >= 1 && slot <= kLoopedWindowSlots) {
    WindowTable()[static_cast<size_t>(slot - 1)] = form;
  }
  // The tag is written even when the number has no place in the table. Form() cannot find such a
  // window, but ActiveCommandTag can still recognise it by this tag.
  if (form != nullptr) form->Tag = slot;
}

int QtChildWindows::SlotOf(const QWidget* form) const {
  // Without this test a null form would match the first empty slot, since empty slots hold nullptr
  // too.
  if (form == nullptr) return 0;
  for (int s = 1; s <= kWindowTableSize; ++s)
    if (Form(s) == form) return s;
  return 0;
}

bool QtChildWindows::IsShown(int slot) const {
  const TGForm* f = Form(slot);
  return f != nullptr && f->ShownByProgram();
}

void QtChildWindows::ShowChild(int slot) {
  if (TGForm* f = Form(slot)) f->ShowInMainWindow();
}

void QtChildWindows::HideChild(int slot) {
  if (TGForm* f = Form(slot)) f->HideFromMainWindow();
}

// Empties the slot and lets the window go later, so code still running in one of the window's own
// handlers does not lose it underneath.
void QtChildWindows::ReleaseChild(int slot) {
  TGForm* f = Form(slot);
  if (f == nullptr) return;
  // The slot is cleared first: from here on Exists() is false and a new window can take the slot,
  // even though the old one has not gone yet.
  SetForm(slot, nullptr);
  if (QMdiSubWindow* frame = f->Frame()) {
    ReleaseLater(frame);
  } else {
    ReleaseLater(f);
  }
}

// Raises a window but does not show it; a hidden one needs ShowChild first, as in LocateInDiagram.
// A form with a frame is activated through the MDI area, one without a frame as a window of its
// own.
void QtChildWindows::BringToFront(int slot) {
  TGForm* f = Form(slot);
  if (f == nullptr) return;
  if (QMdiSubWindow* frame = f->Frame()) {
    frame->raise();
    if (MainWindow() != nullptr) MainWindow()->Area()->setActiveSubWindow(frame);
  } else {
    f->raise();
    f->activateWindow();
  }
}

// Answers 0 when there is no main window, when no sub window is active, when the active one is
// hidden, or when its widget is in no slot.
int QtChildWindows::ActiveChild() const {
  if (MainWindow() == nullptr) return 0;
  const QMdiSubWindow* sub = MainWindow()->Area()->activeSubWindow();
  if (sub == nullptr || !sub->isVisible()) return 0;
  // The Macro window has no slot of its own: it answers by its tag.
  if (const auto* f = qobject_cast<const TGForm*>(sub->widget()); f != nullptr && f->Tag == kMacroWindowTag)
    return kMacroWindowTag;
  return SlotOf(sub->widget());
}

int QtChildWindows::ActiveCommandTag() const {
  if (const int slot = ActiveChild(); slot != 0) return slot;
  if (MainWindow() == nullptr) return 0;
  const QMdiSubWindow* sub = MainWindow()->Area()->activeSubWindow();
  if (sub == nullptr || !sub->isVisible()) return 0;
  // A child Diagram window shares the commands of the main Diagram window,
  // which act on the Diagram window in front.
  const auto* f = qobject_cast<const TGForm*>(sub->widget());
  // Reached only by windows outside the slots. The tag counts only if commands are registered
  // under it, so a form with an unknown tag answers 0 like no window at all.
  return f != nullptr && f->Tag > 0 && ChildCommands(f->Tag) != nullptr ? f->Tag : 0;
}

// Tabs of the windows that have them: the Solution window's own, the other
// windows' through their child-window commands (app/child_commands.h).
std::vector<std::string> QtChildWindows::TabCaptions(int slot) const {
  // An empty slot fails both casts, because dynamic_cast of a null pointer gives null. The last
  // branch tests the form again, so commands registered for a slot are not asked about a window
  // that does not exist. A window without tabs gives an empty list.
  std::vector<std::string> tabs;
  if (const auto* s = dynamic_cast<const TSolutionForm*>(Form(slot))) {
    for (int i = 0; i < s->TabBar()->count(); ++i) tabs.push_back(s->TabBar()->tabText(i).toStdString());
  } else if (const auto* t = dynamic_cast<const TTableForm*>(Form(slot))) {
    for (int i = 0; i < t->Tabs()->count(); ++i) tabs.push_back(t->Tabs()->tabText(i).toStdString());
  } else if (const ChildWindowCommands* c = Form(slot) != nullptr ? ChildCommands(slot) : nullptr) {
    tabs = c->TabCaptions();
  }
  return tabs;
}

int QtChildWindows::CurrentTab(int slot) const {
  if (const auto* t = dynamic_cast<const TTableForm*>(Form(slot))) return t->Tabs()->currentIndex();
  if (const auto* s = dynamic_cast<const TSolutionForm*>(Form(slot))) return s->TabBar()->currentIndex();
  const ChildWindowCommands* c = Form(slot) != nullptr ? ChildCommands(slot) : nullptr;
  // -1 means that there is no current tab, or no window or tab commands to ask.
  return c != nullptr ? c->CurrentTab() : -1;
}

// The index goes on unchecked, so it should come from the current TabCaptions list of the same
// slot. An empty slot is ignored.
void QtChildWindows::SelectTab(int slot, int index) {
  if (auto* s = dynamic_cast<TSolutionForm*>(Form(slot))) {
    s->SelectTab(index);
  } else if (auto* t = dynamic_cast<TTableForm*>(Form(slot))) {
    t->SelectTab(index);
  } else if (ChildWindowCommands* c = Form(slot) != nullptr ? ChildCommands(slot) : nullptr) {
    c->SelectTab(index);
  }
}

// An empty string can mean an empty slot as well as an untitled window; use Exists to tell them
// apart.
std::string QtChildWindows::Caption(int slot) const {
  const TGForm* f = Form(slot);
  return f != nullptr ? f->windowTitle().toStdString() : std::string();
}

void QtChildWindows::SetCaption(int slot, const std::string& caption) {
  if (TGForm* f = Form(slot)) f->setWindowTitle(QString::fromStdString(caption));
}

void QtChildWindows::ShowUnitCheckListing() { DebugWindows().ShowDebugWindow(kDebugModeCheckUnits, nullptr); }

// The cast also covers the empty slot: with no Formatted window there is no view to end.
void QtChildWindows::EndSingleEquationView() {
  if (auto* f = dynamic_cast<TFormattedForm*>(Form(kSlotFormatted))) f->UndoUnitCheckEqns();
}

// ---- The main window ----

namespace {

// One row of the menu table. BuildCommands reads the rows in order and makes a menu at its first
// mention, so the rows also fix the order of the menu bar. The menu text is the lookup key of
// MainFrame::Menu, ampersand included, and must be spelled alike in all rows of one menu.
struct MenuEntry {
  const char* menu;
  const char* command;  // nullptr: a separator
};
// The menus and the order of their items.
const MenuEntry kMenus[] = {
    {"&File", "Open"},
    {"&File", "New"},
    {"&File", nullptr},
    {"&File", "Save"},
    {"&File", "SaveAs"},
    {"&File", "Merge"},
    {"&File", nullptr},
    {"&File", "LoadLibrary"},
    {"&File", "LoadTextbook"},
    {"&File", nullptr},
    {"&File", "MakeDistributable"},
    {"&File", nullptr},
    {"&File", "FilePrint"},
    {"&File", "PrintSetup"},
    {"&File", nullptr},
    {"&File", "MakeMacro"},
    {"&File", "CreateLatexReport"},
    {"&File", nullptr},
    {"&File", "Exit"},
    {"&Edit", "EditUndo"},
    {"&Edit", "EditRedo"},
    {"&Edit", nullptr},
    {"&Edit", "EditCut"},
    {"&Edit", "EditCopy"},
    {"&Edit", "EditCopyWithHeaders"},
    {"&Edit", "EditPaste"},
    {"&Edit", "EditDelete"},
    {"&Edit", nullptr},
    {"&Edit", "EditSelectAll"},
    {"&Edit", nullptr},
    {"&Edit", "ArrayEditor"},
    {"&Search", "SearchFind"},
    {"&Search", "SearchReplace"},
    {"&Search", "SearchNext"},
    {"&Options", "VariableInformation"},
    {"&Options", "FunctionInfo"},
    {"&Options", "UnitConversionInfo"},
    {"&Options", "Constants"},
    {"&Options", nullptr},
    {"&Options", "UnitSystem"},
    {"&Options", "StopCriteria"},
    {"&Options", "DefaultInfo"},
    {"&Options", nullptr},
    {"&Options", "ShowDiagramToolBar"},
    {"&Options", nullptr},
    {"&Options", "Preferences"},
    {"&Options", nullptr},
    {"&Options", "PurgeUnused"},
    {"&Calculate", "CheckFormat"},
    {"&Calculate", "Solve"},
    {"&Calculate", "SolveTable"},
    {"&Calculate", "MinMax"},
    {"&Calculate", "MinMaxTable"},
    {"&Calculate", "Uncertainty"},
    {"&Calculate", "UncertaintyTable"},
    {"&Calculate", "CheckUnits"},
    {"&Calculate", "UpdateGuesses"},
    {"&Calculate", "ResetGuesses"},
    {"&Calculate", "ResetLimits"},
    {"&Tables", "NewParametricTable"},
    {"&Tables", "AlterValues"},
    {"&Tables", "RetrieveParametricTable"},
    {"&Tables", "StoreParametricTable"},
    {"&Tables", "InsertDeleteRuns"},
    {"&Tables", "InsertDeleteVars"},
    {"&Tables", "DeleteParametricTable"},
    {"&Tables", nullptr},
    {"&Tables", "NewLookupTable"},
    {"&Tables", "OpenLookupTable"},
    {"&Tables", "InsertDeleteLookupRows"},
    {"&Tables", "InsertDeleteLookupCols"},
    {"&Tables", "DeleteLookupTable"},
    {"&Tables", nullptr},
    {"&Tables", "SaveTable"},
    {"&Tables", nullptr},
    {"&Tables", "LinearRegression"},
    {"&Plots", "NewPlotWindow"},
    {"&Plots", "OverlayPlot"},
    {"&Plots", "ModifyPlot"},
    {"&Plots", "ModifyAxes"},
    {"&Plots", nullptr},
    {"&Plots", "ShowPlotToolBar"},
    {"&Plots", nullptr},
    {"&Plots", "DeletePlotWindow"},
    {"&Plots", nullptr},
    {"&Plots", "PropertyPlot"},
    {"&Plots", "CurveFit"},
    {"&Plots", nullptr},
    {"&Plots", "PlotThumbnails"},
    {"&Windows", "ShowEquations"},
    {"&Windows", "ShowFormatted"},
    {"&Windows", "ShowSolution"},
    {"&Windows", "ShowArrays"},
    {"&Windows", "ShowResiduals"},
    {"&Windows", "ShowParametric"},
    {"&Windows", "ShowIntegralTable"},
    {"&Windows", "ShowPlotWindow"},
    {"&Windows", "ShowLookup"},
    {"&Windows", "ShowDiagram"},
    {"&Windows", "ShowReport"},
    {"&Windows", "ShowMacroWindow"},
    {"&Windows", nullptr},
    {"&Windows", "ShowDebug"},
    {"&Windows", "ShowWarnings"},
    {"&Windows", nullptr},
    {"&Windows", "Tile"},
    {"&Windows", "Cascade"},
    {"&Windows", "ShowResidualsCtrl"},
    {"&Windows", "ShowHideToolbars"},
    {"&Windows", nullptr},
    {"&Windows", "ShowCalculator"},
    {"&Help", "HelpIndex"},
    {"&Help", "HelpIndexWeb"},
    {"&Help", "Website"},
    {"&Help", "Manual"},
    {"&Help", "NewFeatures"},
    {"&Help", nullptr},
    {"&Help", "InstantUpdate"},
    {"&Help", nullptr},
    {"&Help", "About"},
};

// A key combination about to be looked up as a shortcut finds the commands'
// states as they are now: a window may have changed what a command can do
// without a command running (a drag in the Diagram makes Undo possible),
// and a disabled action's key would be dropped. While a calculation runs
// the states stay as they are. Only the flags are read here: the commands'
// gate would set the cancel error, and every key typed into a dialog that
// the calculation waits on (the call limit of Find Minimum or Maximum)
// passes this filter.
class ShortcutStateRefresh : public QObject {
 public:
  // The frame is the parent, so the filter is deleted with it, and Qt drops a deleted object from
  // the application's filters.
  explicit ShortcutStateRefresh(MainFrame* frame) : QObject(frame), frame_(frame) {}

 protected:
  // Ctrl+D in the Equations text, if a menu command carries it: the modifier makes it a command
  // key, the states are refreshed when nothing is calculating, and the event is then withheld from
  // the text control. A plain letter has no such modifier and leaves at the first test, so typing
  // does not pay for an update.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress) return false;
    const auto* k = static_cast<QKeyEvent*>(e);
    const bool command = (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0 ||
                         (k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F35);
    if (!command) return false;
    // Qt sends ShortcutOverride before it looks up the shortcut, so the refresh comes in time. The
    // key press that may follow needs no second one.
    if (e->type() == QEvent::ShortcutOverride && !Shell().CalculationsRunning && !Shell().SolveInProgress)
      frame_->UpdateNow();
    // A key that a menu command carries is the command's, never an editing
    // key of a text control in the main window: the text controls take some
    // of them for their own (Ctrl+D deletes, Ctrl+K cuts the line end), and
    // would edit the text when the command cannot run. The control's own
    // clipboard, undo and select-all keys stay its own.
    if (!IsMainWindowTextControl(watched) || !IsCommandKey(*k) || IsOwnEditingKey(*k)) return false;
    // Not overridden: the shortcut runs; the key press that follows when the
    // command is disabled is dropped.
    e->ignore();
    // Returning true keeps the event from the control. A control that accepted the override would
    // claim the key as its own input, and the shortcut would not run.
    return true;
  }

 private:
  // Text controls in MDI child windows count, because their window() is the frame. Those in
  // dialogs have the dialog as their window and keep all their keys.
  bool IsMainWindowTextControl(QObject* o) const {
    auto* w = qobject_cast<QWidget*>(o);
    if (w == nullptr || w->window() != frame_) return false;
    return qobject_cast<QPlainTextEdit*>(w) != nullptr || qobject_cast<QTextEdit*>(w) != nullptr ||
           qobject_cast<QLineEdit*>(w) != nullptr || qobject_cast<QAbstractSpinBox*>(w) != nullptr;
  }
  // The keypad flag is removed because shortcuts are written without it; otherwise Ctrl with a
  // keypad digit would not equal the same shortcut on the main keys.
  static QKeySequence Combination(const QKeyEvent& k) {
    return QKeySequence(QKeyCombination(k.modifiers() & ~Qt::KeypadModifier, static_cast<Qt::Key>(k.key())));
  }
  // Shortcuts of disabled actions match too. That is intended: the key of a command that cannot
  // run must do nothing, rather than edit the text.
  bool IsCommandKey(const QKeyEvent& k) const {
    const QKeySequence typed = Combination(k);
    for (const CommandSpec& c : Commands().All())
      if (QAction* a = frame_->Action(c.Id); a != nullptr)
        for (const QKeySequence& s : a->shortcuts())
          if (s == typed) return true;
    return false;
  }
  // Uses the platform's standard bindings. Where Ctrl+C is Copy, this answers true and the key
  // stays with the text control, even though a menu command may carry it as well.
  static bool IsOwnEditingKey(const QKeyEvent& k) {
    for (const QKeySequence::StandardKey key : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
                                                QKeySequence::Undo, QKeySequence::Redo, QKeySequence::SelectAll})
      if (k.matches(key)) return true;
    return false;
  }

  // Not owned; the frame is this object's parent and outlives it.
  MainFrame* frame_;
};

}  // namespace

MainFrame::MainFrame(const std::string& title, int screenWidth, QWidget* parent)
    : ZorMainWindow(parent), title_(title) {
  setWindowTitle(QString::fromStdString(title));
  resize(900, 640);
  // The program-wide table now points at a member of this frame, so the destructor has to take it
  // out again.
  InstallChildWindows(&children_);
  BuildCommands(screenWidth);
  connect(Area(), &QMdiArea::subWindowActivated, this, [this] { ScheduleUpdate(); });
  if (QClipboard* clip = QGuiApplication::clipboard())
    connect(clip, &QClipboard::dataChanged, this, [this] { ScheduleUpdate(); });
  // The models' change notices (the solution, the document read or reset)
  // ask for an update too.
  auto* solution = new ModelSignals(SolutionEvents(), this);
  connect(solution, &ModelSignals::changed, this, [this] { ScheduleUpdate(); });
  connect(&autoSave_, &QTimer::timeout, this, [this] { SaveBackupCopy(); });
  ApplyAutoSavePreference();
  // Installed on the application, not on the frame, because key events go to the focused control.
  // It comes after BuildCommands, since the filter walks the actions made there.
  if (qApp != nullptr) qApp->installEventFilter(new ShortcutStateRefresh(this));
  ScheduleUpdate();
}

// Members are destroyed before the base class deletes the child widgets, so the table must not
// stay installed. It is removed only if it is still this frame's: another table installed in the
// meantime is left alone.
MainFrame::~MainFrame() {
  if (&ChildWindows() == &children_) InstallChildWindows(nullptr);
}

void MainFrame::AddChildWindow(TGForm* form, int slot) {
  // Slot 3 is passed as index 2; a slot outside the looped range is passed as -1, while SetForm
  // still gets the slot number itself.
  AddChild(form, slot >= 1 && slot <= kLoopedWindowSlots ? slot - 1 : -1);
  children_.SetForm(slot, form);
}

void MainFrame::FitToClientArea(int slot) {
  TGForm* f = children_.Form(slot);
  if (f == nullptr || f->Frame() == nullptr) return;
  const QSize client = Area()->viewport()->size();
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // With a client area of 900 by 600 and a scroll bar of 16, the window becomes 880 by 572. In a
  // tiny area of 200 by 100 the lower limits win and it becomes 200 by 120, larger than the area.
  f->Frame()->setGeometry(0, 0, std::max(client.width() - bar - 4, 200), std::max(client.height() - bar - 12, 120));
}

void MainFrame::BuildCommands(int screenWidth) {
  // The commands that need no window are registered at start-up
  // (shell/program.h); these are the frame's own.
  CommandRegistry& reg = Commands();
  RegisterUnitDialogCommands(reg);
  RegisterHelpCommands(reg, this);
  InstallQtPreferencesDialog();
  reg.Add({"Exit", "E&xit", "Ctrl+Q", {}, [this] { close(); }});
  RegisterScreenMenuCommands(reg, this);
  RegisterUserLibraryCommands(reg, this);
  // Makes the actions for what is registered by now. A command added later needs its own
  // EnsureAction call and is not put into these menus.
  for (const CommandSpec& c : reg.All()) EnsureAction(c.Id, c.Caption);
  for (const MenuEntry& m : kMenus) {
    // A reference into the hash: the first mention of a menu inserts a null entry, and the next
    // line fills it in place.
    QMenu*& menu = menus_[m.menu];
    if (menu == nullptr) menu = menuBar()->addMenu(m.menu);
    if (m.command == nullptr) {
      menu->addSeparator();
    } else if (QAction* a = Action(m.command)) {
      // A row whose command has no action is left out without a message, so a misspelled id shows
      // up only as a missing menu item.
      menu->addAction(a);
    }
  }
  toolBar_ = addToolBar("Tool bar");
  toolBar_->setObjectName("Speedbar");
  toolBar_->setMovable(false);
  toolBar_->setIconSize(QSize(24, 24));
  if (screenWidth <= 0 && screen() != nullptr) screenWidth = screen()->geometry().width();
  BuildToolBar(this, toolBar_, screenWidth);
  AttachMainMenus(this);
  AttachFileAndHelpMenus(this);
}

// Calling it again for the same id returns the existing action unchanged. Caption and shortcut are
// read from the registry only when the action is made; the caption argument serves for a command
// not yet registered.
QAction* MainFrame::EnsureAction(const std::string& commandId, const std::string& caption) {
  if (QAction* a = Action(commandId)) return a;
  const CommandSpec* c = Commands().Find(commandId);
  auto* a = new QAction(QString::fromStdString(c != nullptr ? c->Caption : caption), this);
  a->setObjectName(QString::fromStdString(commandId));
  if (c != nullptr && !c->Shortcut.empty()) a->setShortcut(QKeySequence(QString::fromStdString(c->Shortcut)));
  const std::string id = commandId;
  // The id is captured by value because the action lives longer than the argument.
  connect(a, &QAction::triggered, this, [this, a, id] {
    // Gated buttons only cancel a running calculation.
    if (a->property("zorGated").toBool() && Shell().CalculationsRunning) {
      SetError(kMsgCancelled);
      return;
    }
    // The command is looked up by id at each trigger, so an action made before its command was
    // registered works once the command is there.
    Commands().Run(id);
    ScheduleUpdate();
  });
  actions_.insert(QString::fromStdString(commandId), a);
  return a;
}

QMenu* MainFrame::Menu(const QString& title) const { return menus_.value(title, nullptr); }

QAction* MainFrame::Action(const std::string& commandId) const {
  return actions_.value(QString::fromStdString(commandId), nullptr);
}

// Calls made before the timer fires share one pass: a command that causes three change notices
// raises the update count by one, not three.
void MainFrame::ScheduleUpdate() {
  if (updatePending_) return;
  updatePending_ = true;
  QTimer::singleShot(0, this, [this] { UpdateNow(); });
}

void MainFrame::UpdateNow() {
  // Cleared before the work, so that a change made during the refresh can ask for another pass
  // instead of being lost.
  updatePending_ = false;
  ++updates_;
  RefreshMenuStates(this);
  // The registry's answer overwrites the state of each action in the hash. Calling setEnabled on
  // one elsewhere lasts only until the next update; the command's own condition is the place to
  // change.
  for (auto it = actions_.begin(); it != actions_.end(); ++it)
    it.value()->setEnabled(Commands().IsEnabled(it.key().toStdString()));
  RefreshCaption();
}

void MainFrame::RefreshCaption() {
  const QString caption =
      QString::fromStdString(MainWindowCaption(title_, OpenDocument().FileName, FormatInfo().doComplex));
  // Set only when it differs, so that the frequent updates do not touch the title bar for nothing.
  if (windowTitle() != caption) setWindowTitle(caption);
}

void MainFrame::ApplyAutoSavePreference() {
  const int minutes = FormatInfo().AutoSaveMinutes;
  FileShell().AutoSaveDisabled = false;
  if (minutes >= 1 && !DistributableMode) {
    // The timer counts in milliseconds: 5 minutes give 300000. Starting a running timer begins its
    // interval anew, so applying the preferences also postpones the next backup.
    autoSave_.start(minutes * 60000);
  } else {
    autoSave_.stop();
  }
}

std::string MainFrame::SaveBackupCopy() { return AutoSaveTick(this, autoSave_); }

bool MainFrame::RestorePlacement(const std::string& path) {
  const auto p = ReadPlacementFile(path);
  if (!p) return false;
  // The saved top left corner picks the screen. If that monitor is no longer there, the result is
  // null and the frame's present screen, or else the primary one, is used for the clamping.
  QScreen* s = QGuiApplication::screenAt(QPoint(p->Left, p->Top));
  if (s == nullptr) s = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  WindowPlacement fit = *p;
  if (s != nullptr) {
    const QRect g = s->availableGeometry();
    fit = ClampToMonitor(*p, {g.x(), g.y(), g.width(), g.height()});
  }
  setGeometry(fit.Left, fit.Top, fit.Width, fit.Height);
  // The geometry is set first, so a window that starts minimized has a normal size to return to.
  // State 1 is what SavePlacement writes for a minimized window.
  if (fit.State == 1) setWindowState(windowState() | Qt::WindowMinimized);
  return true;
}

void MainFrame::SavePlacement(const std::string& path) {
  // A maximized or minimized window saves its normal geometry; its present one would make the next
  // start open at full-screen size or at the size of an icon.
  const QRect g = isMaximized() || isMinimized() ? normalGeometry() : geometry();
  // The state here tells only minimized (1) from the rest (0). A maximized window is stored as 0
  // with its normal size, and its being maximized is passed on separately.
  WindowPlacement p{isMinimized() ? 1 : 0, g.x(), g.y(), g.width(), g.height()};
  if (!SavePlacementAtExit(path, p, isMaximized(), hiddenStart_))
    std::fprintf(stderr, "The window placement could not be saved in %s.\n", path.c_str());
}

void MainFrame::CloseWhenRunEnds() {
  // Keeps a single timer waiting, however often the user tries to close during the run.
  if (closeWaiting_) return;
  closeWaiting_ = true;
  QTimer::singleShot(50, this, [this] {
    // Must be cleared before the call below, which would otherwise return at once and end the
    // waiting. With checks every 50 ms, a run that ends after 120 ms is noticed at about 150.
    closeWaiting_ = false;
    // The wish to exit may have been withdrawn while waiting; then the window stays open and no
    // new check is set up.
    if (!FileShell().ExitAfterRun) return;
    // The run unwinds through its polls; its last message may still be up.
    if (CancellableRunActive() || CalculationUnderWay() ||
        QApplication::activeModalWidget() != nullptr) {
      CloseWhenRunEnds();
      return;
    }
    // Goes through closeEvent again, so the exit procedure still runs unless it has already been
    // done.
    close();
  });
}

void MainFrame::closeEvent(QCloseEvent* e) {
  // Exit asks to save the document, writes the preferences, resets the
  // document and removes the AutoSave backup (which is only left behind by a
  // run that did not end normally); a cancel keeps the program running.
  if (!FileShell().DidMenuExit && !Exit1Click()) {
    // Ignoring the event keeps the window open. If the exit was only put off because of a run,
    // closing is tried again once the run has ended.
    e->ignore();
    if (FileShell().ExitAfterRun) CloseWhenRunEnds();
    return;
  }
  // Stopped now that the exit is certain, so that no late tick writes a new backup after the exit
  // procedure has removed the old one.
  autoSave_.stop();
  if (!placementFile_.empty()) SavePlacement(placementFile_);
  e->accept();
}

}  // namespace zor
