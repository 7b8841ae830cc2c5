/*
 * Fits the main window to a running distributable program and, in the ordinary program, offers the
 * command that builds one. InstallDistributableUi sets up the parts that last for the whole run:
 * commands, the documents menu and two signal hooks. AfterDistributableDocument then applies the
 * flags of the open stored document, and has to run again after each change of document. The hooks
 * ask Distributable() for the flags when they fire instead of keeping copies, so they follow
 * whichever document is open.
 */
#include "shell/ui/distributable_shell.h"

#include <QAction>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "app/child_windows.h"
#include "app/commands.h"
#include "diagram/ui/diagram_form.h"
#include "shell/distributable_rules.h"
#include "shell/solve_command.h"
#include "shell/ui/main_frame.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/macro_recorder.h"
#include "core/message_ids.h"
#include "core/paths.h"
#include "core/ui/message_box.h"
#include "core/prefs.h"
#include "core/solution_values.h"
#include "core/ui/links.h"
#include "core/model.h"
#include "core/ui/model_signals.h"
#include "documents/distributable.h"
#include "documents/doc_model.h"
#include "shell/ui/distributable_dialogs.h"
#include "equations/driver.h"
#include "reports/print/print_plan.h"
#include "windows/equations/ui/equations_window.h"

namespace zor {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The Help-menu items added for the open stored document, and the documents menu.
QList<QPointer<QAction>> g_helpItems;
QPointer<QMenu> g_documentsMenu;

void MakeDistributableClick(MainFrame* frame) {
  if (Shell().CalculationsRunning) {
    SetError(kMsgCancelled);
    return;
  }
  SolutionValues().Clear(1);
  EnsureCompiled(false);
  ChildWindows().RestartEquationsUndo();
  // Declining ends the command here, but the clearing and compiling above have already taken
  // place.
  if (!AskAgreement(frame)) return;
  TStandAloneDlg dlg(OpenDocument().FileName, frame);
  dlg.exec();
}

void RebuildHelpMenu(MainFrame* frame) {
  QMenu* help = frame->Menu("&Help");
  if (help == nullptr) return;
  // The guarded pointers turn null if Qt has already destroyed an action, so nothing is deleted
  // twice. Deleting a live action also takes it out of the menu, before the remaining items are
  // counted.
  for (const QPointer<QAction>& a : g_helpItems)
    if (a) delete a.data();
  g_helpItems.clear();
  // Cut back to the first six items.
  const QList<QAction*> items = help->actions();
  // The list is a snapshot, so removals do not shift the indexes: with nine actions, 6, 7 and 8
  // go. removeAction only detaches an action and does not delete it.
  for (int i = 6; i < items.size(); ++i) help->removeAction(items[i]);
  const DistributableRun& run = Distributable();
  QAction* helpFor = help->addAction(Q(DistributableHelpCaption(run.Open())));
  QObject::connect(helpFor, &QAction::triggered, frame, [] { ShowDistributableHelp(); });
  g_helpItems.push_back(helpFor);
  if (run.Program.Settings.Startup != StartupKind::None) {
    QAction* view = help->addAction("View startup message");
    QObject::connect(view, &QAction::triggered, frame, [frame] { ShowStartupMessage(frame); });
    g_helpItems.push_back(view);
  }
}

void BuildDocumentsMenu(MainFrame* frame) {
  const DistributableSettings& s = Distributable().Program.Settings;
  const std::vector<DistributableMenuItem> items = DistributableMenuItems(s);
  if (items.empty()) return;
  QMenu* menu = frame->menuBar()->addMenu(Q(DistributableMenuCaption(s)));
  menu->setObjectName("DistributableFiles");
  for (const DistributableMenuItem& item : items) {
    if (item.Caption == "-") {
      menu->addSeparator();
      continue;
    }
    QAction* a = menu->addAction(Q(item.Caption));
    // The handler keeps its own copy of the slot number, because the item list is gone once this
    // function returns.
    const int slot = item.Slot;
    QObject::connect(a, &QAction::triggered, frame, [frame, slot] { OpenStoredDocument(frame, slot); });
  }
  g_documentsMenu = menu;
}

void EnableMenu(MainFrame* frame, const char* title, bool on) {
  if (QMenu* m = frame->Menu(title)) m->menuAction()->setEnabled(on);
}

// Null when the slot holds no form or one of another type; callers must check.
TEquationForm* EquationsForm(MainFrame* frame) {
  return dynamic_cast<TEquationForm*>(frame->Children().Form(kSlotEquations));
}

// The Equations window hides itself when the document does not show it, and
// otherwise takes the document's read-only flag.
void ApplyEquationsRules(MainFrame* frame) {
  TEquationForm* eq = EquationsForm(frame);
  if (eq == nullptr) return;
  const DistributableRun& run = Distributable();
  if (!run.Flag(kDistEquationsVisible)) {
    QPointer<MainFrame> f(frame);
    // Hiding waits for the event loop because this also runs from subWindowActivated, where hiding
    // at once would change the active window in the middle of its own notification.
    QTimer::singleShot(0, frame, [f] {
      if (f) ChildWindows().HideChild(kSlotEquations);
    });
    return;
  }
  eq->SetReadOnly(run.Flag(kDistEquationsReadOnly));
}

// After a Solve or Solve Table the table windows the document does not offer
// are hidden again.
void HideRestrictedTables() {
  const DistributableRun& run = Distributable();
  if (!run.Flag(kDistArraysIntegral)) {
    ChildWindows().HideChild(kSlotArrays);
    ChildWindows().HideChild(kSlotIntegral);
  }
  // The parametric and lookup tables have separate flags, so one can be hidden while the other
  // stays.
  if (!run.Flag(kDistTableMenu)) ChildWindows().HideChild(kSlotParametric);
  if (!run.Flag(kDistLookupTables)) ChildWindows().HideChild(kSlotLookup);
}

}  // namespace

void InstallDistributableUi(MainFrame* frame) {
  CommandRegistry& reg = Commands();
  reg.Add({"MakeDistributable", "Make &Distributable Program...", "",
           [] { return !DistributableMode && !Recorder().Recording(); }, [frame] { MakeDistributableClick(frame); }});
  if (!DistributableMode) return;
  InstallDistributableRules(reg);
  if (const CommandSpec* h = reg.Find("HelpIndex")) {
    // Only the handler is replaced, on a copy of the registered command, so its other fields stay
    // as they were.
    CommandSpec spec = *h;
    spec.Handler = [] { ShowDistributableHelp(); };
    reg.Add(spec);
  }
  EnableMenu(frame, "&Options", false);
  if (QToolBar* bar = frame->ToolBar()) bar->hide();
  BuildDocumentsMenu(frame);
  QObject::connect(frame->Area(), &QMdiArea::subWindowActivated, frame, [frame](QMdiSubWindow* w) {
    TEquationForm* eq = EquationsForm(frame);
    // Qt passes null when no window is active. Checking on each activation means the Equations
    // window is hidden again if something brings it back.
    if (w != nullptr && eq != nullptr && w->widget() == eq) ApplyEquationsRules(frame);
  });
  auto* solved = new ModelSignals(SolutionEvents(), frame);
  QObject::connect(solved, &ModelSignals::changed, frame, [frame] {
    // The delay lets the other handlers of this change finish first, so a table window they show
    // is still hidden afterwards.
    QTimer::singleShot(0, frame, [] { HideRestrictedTables(); });
  });
}

void AfterDistributableDocument(MainFrame* frame) {
  if (!DistributableMode) return;
  RebuildHelpMenu(frame);
  const DistributableRun& run = Distributable();
  EnableMenu(frame, "&Calculate", run.Flag(kDistCalculateMenu));
  // Either kind of table keeps the menu usable: with the table flag off and the lookup flag on, it
  // stays enabled.
  EnableMenu(frame, "&Tables", run.Flag(kDistTableMenu) || run.Flag(kDistLookupTables));
  EnableMenu(frame, "&Plots", run.Flag(kDistPlotMenu));
  EnableMenu(frame, "&Search", run.Flag(kDistEquationsVisible));
  // What the Print dialog offers.
  DistributableAccessRec& print = DistributableAccess();
  // The record is held by reference, so these assignments change the shared settings themselves.
  print.lookupTables = run.Flag(kDistLookupTables);
  print.arraysAndIntegrals = run.Flag(kDistArraysIntegral);
  print.report = run.Flag(kDistReportWindow);
  print.solutionAndResiduals = run.Flag(kDistSolutionWindows);
  print.equationsVisible = run.Flag(kDistEquationsVisible);
  print.formattedVisible = run.Flag(kDistFormattedVisible);
  ApplyEquationsRules(frame);
  // How the document's windows stand after reading.
  if (run.Flag(kDistDiagramForemost) && ChildWindows().Exists(kSlotDiagram)) {
    ChildWindows().ShowChild(kSlotDiagram);
    ChildWindows().BringToFront(kSlotDiagram);
  }
  if (run.Flag(kDistMaximize)) {
    // This follows the diagram step so that a diagram just brought forward is the window
    // maximized. The fit flag has no effect unless the maximize flag is set too.
    if (QMdiSubWindow* w = frame->Area()->activeSubWindow()) w->showMaximized();
    if (run.Flag(kDistFitDiagram)) FitDiagramToScreenOnce();
  }
  frame->ScheduleUpdate();
}

void ShowStartupWindows(MainFrame* frame, TEquationForm* equations) {
  frame->FitToClientArea(kSlotEquations);
  if (DistributableMode && Distributable().Flag(kDistDiagramForemost) && ChildWindows().Exists(kSlotDiagram)) {
    ChildWindows().BringToFront(kSlotDiagram);
    // Returning here keeps the Equations window from being shown and focused over the diagram.
    return;
  }
  ChildWindows().ShowChild(kSlotEquations);
  if (equations != nullptr) equations->MainEditor()->setFocus();
}

// If opening fails, menus and windows are left as they are. The error is cleared before compiling,
// so one raised by the compile is not wiped out.
void OpenStoredDocument(MainFrame* frame, int slot) {
  if (!OpenDistributableDocument(slot)) return;
  AfterDistributableDocument(frame);
  HideRestrictedTables();
  ClearError();
  EnsureCompiled(false);
  ChildWindows().RestartEquationsUndo();
}

// The picture fills the space from its offset to the trailer that ends the program file. With a
// file of 1000 bytes, an offset of 700 and a trailer of, say, 100, bytes 700 to 899 are read. An
// offset that is not positive or reaches the trailer, or a file that cannot be opened, gives an
// empty result.
QByteArray StartupPictureBytes() {
  const DistributableProgram& p = Distributable().Program;
  const int64_t start = p.Settings.PictureOffset;
  const int64_t end = p.FileSize - static_cast<int64_t>(kDistributableTrailerSize);
  if (start <= 0 || start >= end) return {};
  QFile f(Q(p.ProgramFile));
  if (!f.open(QIODevice::ReadOnly) || !f.seek(start)) return {};
  return f.read(end - start);
}

void ShowStartupMessage(QWidget* parent) {
  const DistributableSettings& s = Distributable().Program.Settings;
  const QString caption = Q(FileNamePart(Distributable().Program.ProgramFile));
  switch (s.Startup) {
    case StartupKind::None:
      return;
    case StartupKind::Message:
      ShowTextMessage(parent, QMessageBox::Information, caption, Q(s.StartupText));
      return;
    default: {
      // A program without a stored picture shows nothing and stays silent; the beep below is for
      // picture bytes that fail to load.
      if (s.PictureOffset <= 0) return;
      TSAStartup window(parent);
      window.setWindowTitle(caption);
      if (!window.LoadPicture(StartupPictureBytes(), s.Startup)) {
        ErrorBeep();
        return;
      }
      window.exec();
    }
  }
}

void ShowDistributableHelp() {
  const DistributableRun& run = Distributable();
  const std::string stored = run.Open().HelpFile;
  const std::string path = ResolveDistributableHelpFile(stored, FolderPart(run.Program.ProgramFile));
  // An empty stored name counts as not found, whatever path it resolves to.
  if (stored.empty() || !IsRegularFile(path)) {
    SetPlaceholder(1, path);
    Alert(LoadMessage(kMsgFileNotFound), kAlertWarning, true);
    return;
  }
  OpenLink(QUrl::fromLocalFile(Q(path)).toString());
}

}  // namespace zor
