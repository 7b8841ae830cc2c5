#include "shell/ui/program_screen.h"

#include <QPlainTextEdit>
#include <QTextEdit>

#include "app/commands.h"
#include "diagram/ui/diagram_edit.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/diagram_item_dialogs.h"
#include "diagram/ui/rich_text_menu.h"
#include "app/shell_state.h"
#include "core/host.h"
#include "core/ui/dialog_titles.h"
#include "core/ui/qt_hosts.h"
#include "macros/macro_file_commands.h"
#include "macros/ui/macro_message_box.h"
#include "plots/dialogs/ui/plot_dialog_host.h"
#include "plots/dialogs/ui/plot_setup_dlg.h"
#include "plots/output/ui/plot_output_commands.h"
#include "plots/ui/curve_fit_dlg.h"
#include "plots/ui/plot_form.h"
#include "plots/ui/regression_dlg.h"
#include "reports/ui/latex_dialog.h"
#include "reports/ui/print_dialog.h"
#include "reports/ui/report_dialogs.h"
#include "reports/ui/report_form.h"
#include "shell/ui/constants_dialog.h"
#include "shell/ui/diagram_button_host.h"
#include "shell/ui/distributable_shell.h"
#include "shell/ui/document_windows.h"
#include "shell/ui/main_frame.h"
#include "tables/ui/table_dialog_commands.h"
#include "tables/ui/table_form.h"
#include "tables/ui/table_windows.h"
#include "windows/equations/funcinfo/ui/funcinfo_dlg.h"
#include "windows/equations/ui/equations_window.h"
#include "windows/equations/ui/formatted_form.h"
#include "windows/solution/ui/comp_flow_form.h"
#include "windows/solution/ui/debug_form.h"
#include "windows/solution/ui/default_varinfo_dlg.h"
#include "windows/solution/ui/residual_form.h"
#include "windows/solution/ui/solution_form.h"
#include "windows/solution/ui/varinfo_dlg.h"

namespace zor {

WindowedScreen::WindowedScreen(std::string title) : title_(std::move(title)) {}

WindowedScreen::~WindowedScreen() {
  // The table windows live in the frame and their manager points at it: they
  // go first, so that a screen started later attaches its own.
  if (frame_) DetachTableWindows();
  frame_.reset();
  if (&AnalysisDialogs() == &analysesDialogs_) InstallAnalysesDialogs(nullptr);
  if (&FileDialogs() == &fileDialogs_) InstallFileDialogHost(nullptr);
  if (&Windows() == &windowRequests_) InstallWindowHost(nullptr);
  InstallMacroHost(nullptr);
  UninstallProgramDiagramButtons();
  InstallPasteFormatChooser(nullptr);
  MacroStoredDocumentOpener() = nullptr;
  InstallRichTextTabsDialog(nullptr);
  // The commands the screen registered call into its frame.
  if (commandsBefore_) Commands() = std::move(*commandsBefore_);
}

void WindowedScreen::AddHosts(EngineHosts& hosts) { hosts.Windows = &windowRequests_; }

void WindowedScreen::Start() {
  commandsBefore_ = Commands();
  InstallQtHosts();
  InstallDialogTitleWidths();
  RegisterVariableInfoCommands();
  InstallFunctionInfoCommand();
  RegisterDefaultVarInfoDialog();
  RegisterConstantsCommand(Commands());
  InstallFileDialogHost(&fileDialogs_);
  FileShell().WritePreferencesAtExit = true;
  // The frame makes its menus and tool bar from the commands registered so far.
  frame_ = std::make_unique<MainFrame>(title_);
  MainFrame& frame = *frame_;
  fileDialogs_.Parent = &frame;
  equations_ = new TEquationForm;
  frame.AddChildWindow(equations_, kSlotEquations);
  equations_->InstallInEngine();
  RegisterEquationsWindowCommands(equations_);
  frame.Children().SetForm(kSlotSolution, AttachSolutionWindow(&frame));
  InstallSolutionWindowServices();
  frame.Children().SetForm(kSlotResiduals, AttachResidualsWindow(&frame));
  frame.Children().SetForm(kSlotCompFlow, AttachCompFlowWindow(&frame));
  InstallDebugWindow(&frame);
  frame.Children().SetForm(kSlotFormatted, AttachFormattedWindow(&frame));
  RegisterResultWindowCommands(Commands());
  InstallPrintCommands(&frame);
  InstallLatexReportDialog(&frame);
  // The Diagram's rich-text items set their tab positions with the Report
  // window's dialog.
  InstallRichTextTabsDialog([](QTextEdit* edit) {
    SetTabsDlg dlg(edit, edit->window());
    dlg.exec();
  });
  InstallAnalysesDialogs(&analysesDialogs_);
  InstallRegressionDialog(&frame);
  InstallCurveFitDialog(&frame);
  AttachPlotWindow(&frame);  // hidden until a plot is shown
  frame.Children().SetForm(kSlotDiagram, AttachDiagramWindow(&frame));
  RegisterDiagramItemCommands(Commands());
  frame.Children().SetForm(kSlotReport, AttachReportWindow(&frame));
  InstallPlotSetupDialogs(&frame);
  InstallPlotDialogHost(&frame);
  InstallPlotOutputWindows();
  AttachTableWindows(&frame);
  RegisterLookupDialogCommands(Commands());
  InstallDistributableUi(&frame);
  InstallMacroScreen(&frame);
  InstallProgramDiagramButtons(&frame);
  // The Diagram's paste of another program's data asks through the one
  // "Select clipboard format to paste" dialog the Report uses.
  InstallPasteFormatChooser([](const QMimeData* data, QWidget* parent) -> std::optional<QString> {
    PasteSpecialDlg dlg(data, parent);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.Format;
  });
  MacroStoredDocumentOpener() = [&frame](int n) { OpenStoredDocument(&frame, n); };
  InstallDocumentWindowPlacement(frame);
  // The window marks the document changed itself; the menus follow.
  QObject::connect(equations_, &TEquationForm::edited, &frame, [&frame] { frame.ScheduleUpdate(); });
  QObject::connect(equations_->MainEditor(), &QPlainTextEdit::selectionChanged, &frame,
                   [&frame] { frame.ScheduleUpdate(); });
}

void QtHostScreen::Start() { InstallQtHosts(); }

}  // namespace zor
