#include "shell/ui/diagram_button_host.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "app/child_windows.h"
#include "app/commands.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/paths.h"
#include "core/programs.h"
#include "core/ui/links.h"
#include "core/ui/message_box.h"
#include "core/window_slots.h"
#include "diagram/buttons.h"
#include "diagram/run_items.h"
#include "diagram/ui/diagram_buttons.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/diagram_plot_return.h"
#include "equations/special_names.h"
#include "macros/macro_engine.h"
#include "reports/print/ui/print_surfaces.h"
#include "shell/file_commands.h"
#include "shell/ui/distributable_shell.h"
#include "shell/ui/main_frame.h"
#include "tables/lookup_files.h"

namespace zor {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A question a document's action puts to the user: only a Yes lets the
// action go on.
bool AskDocumentsQuestion(const QString& title, const char* objectName, const QString& text) {
  return AskDocumentQuestion(QMessageBox::Question, title, objectName, text, QApplication::activeWindow());
}

class ProgramDiagramButtonHost : public DiagramButtonHost {
 public:
  explicit ProgramDiagramButtonHost(MainFrame* frame) : frame_(frame) {}

  void ShowPlot(int tab, int diagramWindowNo) override { ShowPlotFromDiagram(tab, diagramWindowNo); }
  void Calculate(int action, int table, bool skip) override { DiagramCalcButtonSolve(action, table, skip); }
  void PrintDiagram(int windowNo) override {
    // A printer that prints into a file prints into the one the user names
    // now, for this print only.
    const PrinterJobFile file(SharedPrinter());
    if (file.Cancelled()) return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    DiagramPrintOutcome outcome = DiagramPrintOutcome::Printed;
    {
      // The button is the document's: that file is written only where the
      // document may write.
      const std::unique_ptr<PrintSurface> surface = DocumentPrintSurface(SharedPrinter(), OpenDocumentPathOfNames());
      if (surface == nullptr) {
        QGuiApplication::restoreOverrideCursor();
        Alert(ErrorState == kMsgStoredText ? StoredMessageText : LoadMessage(ErrorState), kAlertError, true);
        return;
      }
      outcome = PrintDiagramFromButton(*surface, windowNo);
    }
    QGuiApplication::restoreOverrideCursor();
    RedrawDiagramWindows();
    if (outcome == DiagramPrintOutcome::NoPrintRoutine)
      Alert("The Diagram cannot be printed in this build of the program.", kAlertInformation, false);
    else if (outcome == DiagramPrintOutcome::PrinterFailed)
      Alert(LoadMessage(kMsgPrinterException), kAlertError, true);
  }
  void OpenPrintDialog() override { Commands().Run("Print"); }
  void RunMacro(const std::string& path, const std::vector<std::string>& arguments) override {
    const UnattendedMacroScope unattended;
    zor::RunMacro(path, arguments);
    // The user who pressed the button is told where the macro stopped.
    ShowMacroStop(-1);
  }
  bool AskRunProgram(const std::vector<std::string>& argv, const std::string& folder) override {
    QString shown;
    for (const std::string& a : argv) shown += "    " + Q(a) + "\n";
    return AskDocumentsQuestion("Start a Program", "AllowProgram",
                                "This document asks to start the program:\n\n" + shown + "\nin the folder " + Q(folder) +
                        ".\n\nAllow this document to start this program with these arguments in that folder?");
  }
  bool AskRunMacro(const std::string& path) override {
    return AskDocumentsQuestion("Run a Macro", "AllowMacro",
                    "This document wants to run the macro " + Q(FileNamePart(path)) + " (" + Q(path) +
                        ").\n\nThe macro may write files only in the document's folder unless you allow more.  "
                        "Run it?");
  }
  bool AskOpenMacro(const std::string& path) override {
    return AskDocumentsQuestion("Open a Macro", "AllowMacroWindow",
                    "This document includes the macro " + Q(FileNamePart(path)) + " (" + Q(path) +
                        ") and wants to open it in the Macro window.\n\nIt runs only when you press Play and agree, "
                        "and may write files only in the document's folder unless you allow more.  Open it?");
  }
  void RunProgram(const std::vector<std::string>& argv) override { RunProgramAndWait(argv); }
  bool CanClear() override { return zor::CanClear(); }
  void OpenDocumentFile(const std::string& path) override { OpenFileName(path); }
  void OpenEmbeddedDocument(int n) override { OpenStoredDocument(frame_, n); }
  void ShowDiagramWindow(int windowNo) override { zor::ShowDiagramWindow(windowNo); }
  void OpenLink(const std::string& url) override { zor::OpenLink(Q(url)); }
  void ShowHelpFile(const std::string& path, const std::string& caption) override {
    QFile file(Q(path));
    // Only a regular file is read: a device or a pipe would never end.
    if (!IsRegularFile(path) || !file.open(QIODevice::ReadOnly)) return;
    QDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(Q(caption));
    auto* lay = new QVBoxLayout(&dlg);
    auto* text = new QPlainTextEdit(QString::fromUtf8(file.readAll()));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    lay->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    lay->addWidget(buttons);
    dlg.resize(560, 420);
    dlg.exec();
  }
  void ReadLookupFile(const std::string& path) override {
    if (zor::ReadLookupFile(path) == 0) ChildWindows().ShowChild(kSlotLookup);
  }
  void InputsLoaded() override {
    SyncAllDiagramButtons();
    RedrawDiagramWindows();
  }

 private:
  MainFrame* frame_;
};

// The host lives as long as the program's screen.
ProgramDiagramButtonHost* g_host = nullptr;

}  // namespace

void DiagramCalcButtonSolve(int action, int table, bool skipConfirms) {
  DoCalcButtonSolve(action, table, skipConfirms, false);
}

void InstallProgramDiagramButtons(MainFrame* frame) {
  delete g_host;
  g_host = new ProgramDiagramButtonHost(frame);
  InstallDiagramButtonHost(g_host);
  InstallQtDiagramButtonDialogs();
}

void UninstallProgramDiagramButtons() {
  InstallDiagramButtonHost(nullptr);
  InstallDiagramButtonDialogs(nullptr);
  delete g_host;
  g_host = nullptr;
}

}  // namespace zor
