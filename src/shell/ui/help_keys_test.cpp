// F1 in the windowed program: the key opens the help page of the window or
// dialog it is pressed in, through the one handler every dialog's help goes
// to; a box without a topic of its own opens the page of the window in front.
// One table over the dialogs and windows that have a help context.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analyses/minmax/minmax_dialog.h"
#include "analyses/minmax/ui/minmax_dialog_view.h"
#include "analyses/solve_table_dialog.h"
#include "analyses/ui/analysis_dialogs.h"
#include "app/child_windows.h"
#include "app/help_files.h"
#include "app/ui/help_window.h"
#include "core/host.h"
#include "core/paths.h"
#include "core/text_query.h"
#include "core/ui/gform.h"
#include "core/ui/qt_file_dialogs.h"
#include "core/ui/screenshot.h"
#include "diagram/control_dialogs.h"
#include "diagram/diagram_model.h"
#include "diagram/dialogs/group_palette.h"
#include "diagram/dialogs/text_item.h"
#include "diagram/draw_tools.h"
#include "diagram/ui/diagram_control_dialogs.h"
#include "diagram/ui/diagram_edit.h"
#include "diagram/ui/diagram_edit_dialogs.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/hot_area_dlg.h"
#include "diagram/ui/text_item_dlg.h"
#include "plots/dialogs/plot_setup.h"
#include "plots/dialogs/propplot.h"
#include "plots/dialogs/ui/plot_setup_dlg.h"
#include "plots/dialogs/ui/propplot_dialog.h"
#include "plots/ui/plot_form.h"
#include "reports/ui/print_dialog.h"
#include "shell/file_commands.h"
#include "shell/program.h"
#include "shell/ui/distributable_dialogs.h"
#include "shell/ui/main_frame.h"
#include "windows/equations/ui/equations_window.h"

namespace zor {
namespace {

// What the help handler was asked for last (-1: nothing).
int g_asked = -1;
void RecordHelp(int context) { g_asked = context; }

// The program's question box: a one-line input over the main window.
struct InputBoxHost : TextQueryHost {
  bool AskText(const std::string& caption, const std::string& prompt, std::string& text) override {
    QInputDialog d(MainWindow());
    d.setWindowTitle(QString::fromStdString(caption));
    d.setLabelText(QString::fromStdString(prompt));
    if (d.exec() != QDialog::Accepted) return false;
    text = d.textValue().toStdString();
    return true;
  }
};

class HelpKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Alerts = &alerts;
    StartProgram(setup);
    frame = std::make_unique<MainFrame>("ZOR", 1280);
    frame->resize(1000, 680);
    equations = new TEquationForm;
    frame->AddChildWindow(equations, kSlotEquations);
    equations->InstallInEngine();
    frame->Children().SetForm(kSlotDiagram, AttachDiagramWindow(frame.get()));
    frame->Children().SetForm(kSlotPlot, AttachPlotWindow(frame.get()));
    frame->show();
    SetDialogHelpHandler(RecordHelp);
    QApplication::processEvents();
  }
  void TearDown() override {
    SetDialogHelpHandler([](int context) { ShowHelpContext(context); });
    if (THelpWindow* h = HelpWindow()) h->hide();
    frame->Children().SetForm(kSlotDiagram, nullptr);
    frame->Children().SetForm(kSlotPlot, nullptr);
    frame.reset();
    ResetDiagram(TheDiagram());
    InstallAlertHost(nullptr);
    ResetProgramState();
  }
  // F1 as the keyboard gives it: to the focused widget of the active window.
  static void PressF1(QWidget* window) {
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr || target->window() != window->window()) target = window;
    QTest::keyClick(target, Qt::Key_F1);
    QApplication::processEvents();
  }
  // Which page the last request opens ("" none; the index when the help
  // window shows it instead).
  static std::string PageAsked() {
    if (g_asked >= 0) return FileNamePart(HelpPageFor(g_asked));
    if (THelpWindow* h = HelpWindow(); h != nullptr && h->isVisible())
      return h->Browser()->source().fileName().toStdString();
    return "";
  }
  HeadlessAlertHost alerts;
  std::unique_ptr<MainFrame> frame;
  TEquationForm* equations = nullptr;
};

TEST_F(HelpKeyTest, F1OpensThePageOfTheWindowOrDialogInFront) {
  DiagramModel& m = TheDiagram();
  SolveTableDialogModel solveTable;
  solveTable.Tables = {"Table 1"};
  solveTable.Chosen = {true};
  MinMaxDialogModel minMax;
  PropPlotModel propPlot;
  PlotSetupModel overlay;
  overlay.IsOverlay = true;
  overlay.isNewPlot = false;
  TextItemDialogModel textItem(m, 0);
  GroupDialogModel group(m);
  CheckBoxDialogModel checkBox;
  RadioDialogModel radio;
  PlaceRadioDialog(radio, {20, 20, 200, 120});
  struct Case {
    std::string name;
    std::function<QWidget*()> open;  // a dialog to show, or a window made current
    std::string page;
  };
  const std::vector<Case> cases = {
      {"Equations window", [&]() -> QWidget* { return equations; }, "equations.htm"},
      {"Plot window", [&]() -> QWidget* { return PlotForm(); }, "plots.htm"},
      {"Diagram window", [&]() -> QWidget* { return MainDiagramForm(); }, "diagram.htm"},
      {"Print", [&]() -> QWidget* { return new TPrintDlg(frame.get()); }, "printing.htm"},
      {"Solve Table", [&]() -> QWidget* { return new TSolveTableDlg(solveTable, frame.get()); }, "analyses.htm"},
      {"Find Minimum or Maximum", [&]() -> QWidget* { return new TMinMaxDlg(minMax, frame.get()); }, "analyses.htm"},
      {"Property Plot Information", [&]() -> QWidget* { return new TPropPlotDlg(propPlot, frame.get()); },
       "plots.htm"},
      {"Setup Overlay", [&]() -> QWidget* { return new TPlotSetupDlg(overlay, frame.get()); }, "plots.htm"},
      {"Modify Diagram Text Item", [&]() -> QWidget* { return new TDiagTextDlg(textItem, frame.get()); },
       "diagram_items.htm"},
      {"Group Attributes", [&]() -> QWidget* { return new TDiagGroupDlg(group, frame.get()); }, "diagram_items.htm"},
      {"Change Window Size", [&]() -> QWidget* { return new TDiagZoomDlg(frame.get()); }, "diagram_items.htm"},
      {"Check Box Characteristics", [&]() -> QWidget* { return MakeCheckBoxDialog(checkBox, frame.get()); },
       "diagram_run.htm"},
      {"Radio Button Characteristics", [&]() -> QWidget* { return MakeRadioDialog(radio, frame.get()); },
       "diagram_run.htm"},
      {"Agreement", [&]() -> QWidget* { return new TIAgreeForm(frame.get()); }, "distributable.htm"},
      {"Distributable Program Setup", [&]() -> QWidget* { return new TStandAloneDlg("", frame.get()); },
       "distributable.htm"},
      {"USERLIB Notice", [&]() -> QWidget* { return new TStdAloneMsgDlg("Pump", "", frame.get()); },
       "distributable.htm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_asked = -1;
    QWidget* w = c.open();
    std::unique_ptr<QWidget> dialog(qobject_cast<QDialog*>(w) != nullptr ? w : nullptr);
    if (auto* form = qobject_cast<TGForm*>(w)) {
      form->ShowInMainWindow();
      frame->Area()->setActiveSubWindow(form->Frame());
    } else {
      w->show();
    }
    w->activateWindow();
    w->setFocus();
    QApplication::processEvents();
    PressF1(w);
    EXPECT_EQ(PageAsked(), c.page);
    if (dialog != nullptr && c.name == "Radio Button Characteristics")
      EXPECT_TRUE(SaveScreenshot(dialog.get(), "help_key_radio_dialog"));
  }
}

// The file dialogs of the File menu open the File menu's page, not the
// page of the window behind them.
TEST_F(HelpKeyTest, F1InTheOpenDialogOpensTheFileMenusPage) {
  g_asked = -1;
  QtFileDialogHost dialogs;
  dialogs.Parent = frame.get();
  InstallFileDialogHost(&dialogs);
  bool sawDialog = false;
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr) return;
    sawDialog = dialog->windowTitle().toStdString() == kOpenDialogTitle;
    PressF1(dialog);
    qobject_cast<QDialog*>(dialog)->reject();
  });
  Open1Click();
  InstallFileDialogHost(nullptr);
  EXPECT_TRUE(sawDialog);
  EXPECT_EQ(PageAsked(), "file_menu.htm");
}

// A dialog's topic opens at the section that describes the dialog.
TEST_F(HelpKeyTest, ATopicOpensAtTheSectionOfItsDialog) {
  for (const auto& [context, heading] : {std::pair{480, "Check Box Characteristics"},
                                         std::pair{187, "The Distributable Program Setup dialog"}}) {
    ShowHelpContext(context);
    THelpWindow* h = HelpWindow();
    ASSERT_NE(h, nullptr);
    QApplication::processEvents();
    // The heading is the one picked, and it shows.
    HelpBrowser* b = h->Browser();
    EXPECT_EQ(b->textCursor().block().text().toStdString(), heading) << context;
    EXPECT_TRUE(b->viewport()->rect().contains(b->cursorRect())) << context;
  }
}

// Every topic that names a section opens at a heading of that name (F1 in New
// Parametric Table, Insert Variable, the Residuals window ...), never at the
// top of its page.
TEST_F(HelpKeyTest, EveryTopicOpensAtTheSectionItNames) {
  int checked = 0;
  for (int context : MappedHelpContexts()) {
    const std::string section = HelpSectionFor(context);
    // The function pages are made from the function tables, headed by them.
    if (section.empty() || context == 36) continue;
    ShowHelpContext(context);
    THelpWindow* h = HelpWindow();
    ASSERT_NE(h, nullptr);
    QApplication::processEvents();
    const QString shown = h->Browser()->textCursor().block().text();
    EXPECT_TRUE(shown.contains(QString::fromStdString(section), Qt::CaseInsensitive))
        << context << " " << section << ": " << shown.toStdString();
    ++checked;
  }
  EXPECT_GT(checked, 20);
  EXPECT_EQ(HelpSectionFor(396), "The Report window");  // the Report and its Insert Variable
}

// A box without a topic of its own (the Diagram's Find Variables question)
// opens the page of the window it was asked over.
TEST_F(HelpKeyTest, F1InABoxWithoutItsOwnTopicOpensThePageOfTheWindowInFront) {
  TDiagramForm* diagram = MainDiagramForm();
  diagram->ShowInMainWindow();
  frame->Area()->setActiveSubWindow(diagram->Frame());
  QApplication::processEvents();
  g_asked = -1;
  InputBoxHost boxes;
  InstallTextQueryHost(&boxes);
  bool sawBox = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    sawBox = box->windowTitle() == "Find Variables";
    PressF1(box);
    box->reject();
  });
  ShowDiagramToolBars(true);
  FindDiagramVariable();
  ShowDiagramToolBars(false);
  InstallTextQueryHost(nullptr);
  EXPECT_TRUE(sawBox);
  EXPECT_EQ(PageAsked(), "diagram.htm");
}

}  // namespace
}  // namespace zor
