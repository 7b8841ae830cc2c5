// File > Merge and Tables > Open Lookup Table driven from the main window:
// Merge puts the other document's equations at the Equations window's caret;
// the Open Lookup Table dialog takes several files at once and each becomes
// a Lookup table.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "app/commands.h"
#include "app/engine.h"
#include "core/document_state.h"
#include "core/host.h"
#include "core/prefs.h"
#include "core/textutil.h"
#include "core/ui/gform.h"
#include "core/ui/qt_file_dialogs.h"
#include "core/ui/screenshot.h"
#include "core/ui/when_modal.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"
#include "tables/table_model.h"
#include "tables/ui/table_form.h"
#include "tables/ui/table_windows.h"
#include "windows/equations/ui/equations_window.h"

namespace zor {
namespace {

// Runs the started program with a real main window, so that a menu action travels the same way as
// a user's click. The hosts handed to the program are members of the fixture, and TearDown has to
// take them out again before they are destroyed.
class MergeLookupGui : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Alerts = &alerts;
    StartProgram(setup);
    ResetAllTables();
    frame = std::make_unique<MainFrame>("ZOR", 1280);
    frame->resize(900, 600);
    equations = new TEquationForm;
    frame->AddChildWindow(equations, kSlotEquations);
    equations->InstallInEngine();
    RegisterEquationsWindowCommands(equations);
    AttachTableWindows(frame.get());
    frame->show();
    ChildWindows().ShowChild(kSlotEquations);
    QApplication::processEvents();
    dialogs.Parent = frame.get();
    InstallFileDialogHost(&dialogs);
    // The folder preferences outlive a single test, so they are kept here and put back in
    // TearDown.
    heldFolders = Preferences().Folders;
    Preferences().Folders = {dir.path().toStdString()};
  }
  // Undoes SetUp while everything still exists: the file dialog host goes before dialogs is
  // destroyed, and the table windows are detached before the frame that holds them is deleted.
  void TearDown() override {
    Preferences().Folders = heldFolders;
    InstallFileDialogHost(nullptr);
    DetachTableWindows();
    frame.reset();
    ResetAllTables();
    InstallAlertHost(nullptr);
    ResetProgramState();
  }
  std::string Write(const char* name, const std::string& text) {
    const std::string path = dir.filePath(name).toStdString();
    // Binary mode keeps each \n as one byte on every platform. The unnamed stream closes at the
    // end of the statement, so the file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Answers the next file dialog with the names typed into its name field.
  void TypeIntoFileDialog(const QString& names, QString* title = nullptr) {
    const QString folder = dir.path();
    // Must be set up before the action is triggered, because the modal dialog blocks the trigger
    // call until it closes. The captures are copies since the lambda runs after this function has
    // returned; title must still be alive then.
    WhenModalDialog([names, title, folder](QDialog* d) {
      auto* fd = qobject_cast<QFileDialog*>(d);
      ASSERT_NE(fd, nullptr);
      fd->setDirectory(folder);
      if (title != nullptr) *title = fd->windowTitle();
      auto* edit = fd->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(edit, nullptr);
      edit->setText(names);
      // The call goes through the base class because accept is protected in QFileDialog; virtual
      // dispatch still reaches its version.
      static_cast<QDialog*>(fd)->accept();  // QFileDialog::accept checks the names
      // A dialog still visible has refused the names. Rejecting it lets the blocked trigger
      // return, so the test fails instead of hanging.
      if (fd->isVisible()) {
        ADD_FAILURE() << "the file dialog refused " << names.toStdString();
        fd->reject();
      }
    });
  }
  QTemporaryDir dir;
  HeadlessAlertHost alerts;
  QtFileDialogHost dialogs;
  std::unique_ptr<MainFrame> frame;
  TEquationForm* equations = nullptr;
  std::vector<std::string> heldFolders;
};

TEST_F(MergeLookupGui, MergeInsertsAtTheEditorsCaret) {
  Write("part.txt", "b = a + 1\n");
  EquationsEditor* ed = equations->MainEditor();
  equations->EditorFocused(ed);
  QTest::keyClicks(ed, "a = 1");
  QTest::keyClick(ed, Qt::Key_Return);
  QTest::keyClicks(ed, "c = b*2");
  // The caret at the start of the second line, as a click would put it.
  QTextCursor caret = ed->textCursor();
  // "a = 1" takes positions 0 to 4 and its line break 5, so 6 is just before "c = b*2".
  caret.setPosition(6);
  ed->setTextCursor(caret);
  equations->SyncSelectionFrom(ed);
  QString title;
  TypeIntoFileDialog("part.txt", &title);
  frame->Action("Merge")->trigger();
  EXPECT_EQ(title, "Merge ZOR file at cursor position");
  // The merged text brings its own final line break, which pushes "c = b*2" down to a third line.
  EXPECT_EQ(equations->Document()->toPlainText().toStdString(), "a = 1\nb = a + 1\nc = b*2");
  EXPECT_EQ(equations->Model().Text().Str(), "a = 1\nb = a + 1\nc = b*2");
  EXPECT_FALSE(DocumentSaved());
}

TEST_F(MergeLookupGui, OpenLookupTableReadsEveryChosenFile) {
  Write("first.csv", "1,2\n3,4\n");
  Write("second.csv", "5,6\n7,8\n9,10\n");
  // Several names in one field are each put in quotes, with a space between them.
  TypeIntoFileDialog("\"first.csv\" \"second.csv\"");
  frame->UpdateNow();
  ASSERT_TRUE(frame->Action("OpenLookupTable")->isEnabled());
  frame->Action("OpenLookupTable")->trigger();
  QApplication::processEvents();
  ASSERT_EQ(TableCount(kTableLookup), 2) << alerts.last_text;
  EXPECT_TRUE(ChildWindows().IsShown(kSlotLookup));
  const std::vector<std::string> tabs = ChildWindows().TabCaptions(kSlotLookup);
  ASSERT_EQ(tabs.size(), 2u);
  // Only the start of each caption is compared, in upper case, so its letter case and whatever
  // follows the name do not matter.
  EXPECT_EQ(UpperCase(tabs[0]).substr(0, 5), "FIRST");
  EXPECT_EQ(UpperCase(tabs[1]).substr(0, 6), "SECOND");
  SaveScreenshot(frame.get(), "open_lookup_two_files");
}

}  // namespace
}  // namespace zor
