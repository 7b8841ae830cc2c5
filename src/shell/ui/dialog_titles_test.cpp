// Every dialog of the windowed program is wide enough for its title: a window
// manager draws the title in the title bar beside the window's icon and its
// help and close buttons, and cuts what does not fit ("Chang… w Size"). One
// table over the program's dialogs, each shown as the program shows it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analyses/minmax/minmax_dialog.h"
#include "analyses/minmax/ui/minmax_dialog_view.h"
#include "analyses/solve_table_dialog.h"
#include "analyses/ui/analysis_dialogs.h"
#include "app/preferences_model.h"
#include "core/host.h"
#include "core/ui/alert_window.h"
#include "core/ui/dialog_titles.h"
#include "core/ui/screenshot.h"
#include "core/ui/warnings_window.h"
#include "diagram/buttons.h"
#include "diagram/control_dialogs.h"
#include "diagram/diagram_model.h"
#include "diagram/dialogs/group_palette.h"
#include "diagram/dialogs/text_item.h"
#include "diagram/draw_tools.h"
#include "diagram/editing.h"
#include "diagram/ui/diagram_calc_button_dlg.h"
#include "diagram/ui/diagram_control_dialogs.h"
#include "diagram/ui/diagram_edit_dialogs.h"
#include "diagram/ui/hot_area_dlg.h"
#include "diagram/ui/text_item_dlg.h"
#include "plots/dialogs/propplot.h"
#include "plots/dialogs/ui/modify_plot_dlg.h"
#include "plots/dialogs/ui/plot_setup_dlg.h"
#include "plots/dialogs/ui/propplot_dialog.h"
#include "plots/tools/plot_tool_dialogs.h"
#include "plots/ui/align_dialog.h"
#include "plots/ui/modify3d_dlg.h"
#include "reports/ui/latex_dialog.h"
#include "reports/ui/print_dialog.h"
#include "shell/program.h"
#include "shell/ui/constants_dialog.h"
#include "shell/ui/distributable_dialogs.h"
#include "shell/ui/file_menu.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/preferences_dialog.h"
#include "tables/ui/lookup_dialogs_ui.h"
#include "tables/ui/table_commands_ui.h"
#include "tables/ui/table_dialogs_ui.h"
#include "tables/ui/table_file_dialogs.h"
#include "units/ui/convert_info_dlg.h"
#include "units/ui/sel_units_dlg.h"
#include "windows/equations/ui/search_dialogs.h"
#include "windows/solution/ui/default_varinfo_dlg.h"

namespace zor {
namespace {

// What a title bar holds besides its text: the window's icon, the help and
// close buttons, and the space between them and the frame's edges.
constexpr int kTitleBarRoom = 100;

// The width a title needs: title bars draw their text in a bold face of the
// desktop's font.
int TitleNeeds(const QString& title) {
  QFont f = QApplication::font();
  f.setBold(true);
  return QFontMetrics(f).horizontalAdvance(title) + kTitleBarRoom;
}

class DialogTitlesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Alerts = &alerts;
    StartProgram(setup);
    // As the windowed program's start-up does.
    InstallDialogTitleWidths();
    frame = std::make_unique<MainFrame>("ZOR", 1280);
    frame->resize(1000, 680);
    frame->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    frame.reset();
    ResetDiagram(TheDiagram());
    InstallAlertHost(nullptr);
    ResetProgramState();
  }
  HeadlessAlertHost alerts;
  std::unique_ptr<MainFrame> frame;
};

TEST_F(DialogTitlesTest, EveryDialogLeavesRoomForItsWholeTitle) {
  DiagramModel& m = TheDiagram();
  QWidget* parent = frame.get();
  SolveTableDialogModel solveTable;
  solveTable.Tables = {"Table 1"};
  solveTable.Chosen = {true};
  MinMaxDialogModel minMax;
  PropPlotModel propPlot;
  TextItemDialogModel textItem(m, 0);
  textItem.Activate(-1);
  GroupDialogModel group(m);
  CheckBoxDialogModel checkBox;
  RadioDialogModel radio;
  PlaceRadioDialog(radio, {20, 20, 200, 120});
  PreferencesModel preferences(0);
  using Make = std::function<QDialog*()>;
  const std::vector<std::pair<const char*, Make>> cases = {
      {"Change Window Size", [&] { return new TDiagZoomDlg(parent); }},
      {"Diagram Grid Information", [&] { return new TDGridDlg(GridDialogValues{}, parent); }},
      {"Group Attributes", [&] { return new TDiagGroupDlg(group, parent); }},
      {"Add Diagram Text Item", [&] { return new TDiagTextDlg(textItem, parent); }},
      {"Check Box Characteristics", [&] { return MakeCheckBoxDialog(checkBox, parent); }},
      {"Radio Button Characteristics", [&] { return MakeRadioDialog(radio, parent); }},
      {"Calculate Button Characteristics", [&] { return new TCalcButtonDlg(ButtonDialogFields{}, parent); }},
      {"Align", [&] { return new TAllignDlg(MakeAlignChoices(2, false, false, true), parent); }},
      {"Print", [&] { return new TPrintDlg(parent); }},
      {"Create LaTeX/PDF Report", [&] { return new TMakeLatexDlg(parent); }},
      {"Solve Table", [&] { return new TSolveTableDlg(solveTable, parent); }},
      {"Find Minimum or Maximum", [&] { return new TMinMaxDlg(minMax, parent); }},
      {"Property Plot Information", [&] { return new TPropPlotDlg(propPlot, parent); }},
      {"Modify 3D Points Plot", [&] { return new TModify3DDlg(parent); }},
      {"Delete Plot Window", [&] { return new TDeletePlotDlg(parent); }},
      {"String Label Setup", [&] { return new TSkipStrLabelDlg(1, parent); }},
      {"Scale", [&] { return new TScaleMinMax("Y-Axis Scale", 0, 1, parent); }},
      {"New Lookup Table", [&] { return new TNewLookupDlg(parent); }},
      {"Insert or Delete Lookup Table Columns", [&] { return new TInsertColsDlg(parent); }},
      {"Delete Table", [&] { return new TDeleteTableDlg(0, parent); }},
      {"Save Table", [&] { return new TSaveTableDlg(0, parent); }},
      {"Sort", [&] { return new TSortForm(parent); }},
      {"Paste Special into Lookup Table", [&] { return new TLookupTablePaste(parent); }},
      {"New Parametric Table", [&] { return new TNewTableDlg(parent); }},
      {"Alter Parametric Table Values", [&] { return new TAlterValuesDlg(parent); }},
      {"Insert Runs", [&] { return new TInsertRunsDlg(0, parent); }},
      {"Unit System", [&] { return new TSelUnitsDlg(parent); }},
      {"Unit Conversion Information", [&] { return new TConvertInfoDlg(parent); }},
      {"Distributable program start-up box", [&] { return new TSAStartup(parent); }},
      {"Message from  AutoSave", [&] { return new TAutoSaveDlg(parent); }},
      {"Constants", [&] { return new TConstantDlg(parent); }},
      {"Add New Constant", [&] { return new TNewConstDlg(parent); }},
      {"Default Variable Information", [&] { return new TDVarInfoDlg(parent); }},
      {"Find", [&] { return new TFindDialog(parent); }},
      {"Replace", [&] { return new TReplaceDialog(parent); }},
      {"Preferences", [&] { return new TPreferencesDlg(preferences, parent); }},
      {"Warnings", [&] {
         auto* d = new TAddHelpDlg(parent);
         d->ShowAsWarnings();
         return d;
       }},
  };
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    std::unique_ptr<QDialog> d(make());
    ASSERT_NE(d, nullptr);
    d->show();
    QApplication::processEvents();
    // Settled: a layout that fixes the dialog's size may run again.
    QTest::qWait(20);
    const QString title = d->windowTitle();
    EXPECT_FALSE(title.isEmpty());
    EXPECT_GE(d->width(), TitleNeeds(title)) << title.toStdString() << ": " << d->width() << " wide";
    if (d->width() < TitleNeeds(title))
      SaveScreenshot(d.get(), "dialog_title_cut_" + title);
    d->hide();
  }
}

}  // namespace
}  // namespace zor
