// The Function Information dialog driven as a user would: the five
// categories by mouse, lists by click and keys, the index typed, a
// screenshot of each category, and Paste into the Equations window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>
#include <memory>

#include "app/commands.h"
#include "app/engine.h"
#include "app/options_commands.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/ui/gform.h"
#include "core/ui/when_modal.h"
#include "equations/compile_state.h"
#include "equations/driver.h"
#include "equations/routines.h"
#include "solver/outside_calls.h"
#include "solver/outside_compile.h"
#include "windows/equations/commands.h"
#include "windows/equations/funcinfo/ui/funcinfo_dlg.h"
#include "windows/equations/ui/equations_window.h"

namespace zor {
namespace {

void Screenshot(QWidget* w, const QString& name) {
  const QString dir = ZOR_SCREENSHOT_DIR;
  QDir().mkpath(dir);
  QApplication::processEvents();  // the layout follows the shown and hidden controls
  w->grab().save(dir + "/" + name + ".png");
}

// Clicks the list item that reads text (the first one beginning with it).
bool ClickItem(QListWidget* list, const QString& text) {
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text().startsWith(text)) {
      list->scrollToItem(list->item(i));
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(i)).center());
      return true;
    }
  return false;
}

bool ClickNode(QTreeWidget* tree, const QString& text) {
  const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
  if (found.isEmpty()) return false;
  tree->scrollToItem(found.front());
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.front()).center());
  return true;
}

void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2)); }

double ExampleFunction(char* text, int32_t* mode, OutsideListNode*) {
  if (*mode == -1) std::snprintf(text, kOutsideTextSize, "y=MYFUNC(x,2)");
  return 0;
}

class FuncInfoDlgGui : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine();
    InstallAlertHost(&alerts);
    InstallEquationsCommands(nullptr);
    ResetFuncInfoState();
    main = std::make_unique<ZorMainWindow>();
    main->resize(840, 560);
    form = CreateEquationsWindow(main.get());
    main->show();
    form->ShowInMainWindow();
    QApplication::processEvents();
  }
  void TearDown() override {
    InstallEquationsCommands(nullptr);
    main.reset();
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    std::erase_if(OutsideFunctions(), [](const auto& f) { return f->Name == "MYFUNC"; });
    ResetFuncInfoState();
    ResetEngineState();
  }
  HeadlessAlertHost alerts;
  std::unique_ptr<ZorMainWindow> main;
  TEquationForm* form = nullptr;
};

TEST_F(FuncInfoDlgGui, BrowsesTheFiveCategoriesAndPastesAtTheCaret) {
  // A library function and an outside function to browse.
  Editor().SetText("FUNCTION Area(d)\n  Area := pi*d^2/4\nEND\nx = Area(2)\n");
  CompileEquations(false, false);
  ASSERT_EQ(ErrorState, 0) << alerts.last_text;
  for (int n = 1; n <= RoutineCount(); ++n)
    if (FuncProcRec* r = Routine(n); r != nullptr) {
      r->FromLibrary = true;
      r->LibraryFile = "/lib/shapes.lib";
    }
  auto f = std::make_unique<OutsideFunctionRec>();
  f->Name = "MYFUNC";
  f->LibraryFolder = "/lib/tools.dll";
  f->Entry = ExampleFunction;
  RegisterOutsideFunction(std::move(f));
  const int caret = static_cast<int>(Editor().Text().size());
  Editor().Select(caret, caret);

  InstallFunctionInfoCommand();
  const CommandSpec* cmd = Commands().Find(kCmdFunctionInfo);
  ASSERT_NE(cmd, nullptr);
  EXPECT_EQ(cmd->Shortcut, "Ctrl+Alt+F");
  EXPECT_TRUE(Commands().IsEnabled(kCmdFunctionInfo));

  TFuncInfoDlg dlg(main.get());
  WhenModalDialog([&dlg](QDialog* d) {
    ASSERT_EQ(d, &dlg);
    EXPECT_EQ(dlg.windowTitle(), "Function Information");
    // 1: the economic functions, then AVERAGE of all by the keyboard.
    EXPECT_TRUE(dlg.CategoryButton(FuncInfoCategory::Math)->isChecked());
    EXPECT_EQ(dlg.FunctionList()->count(), 139);
    ASSERT_TRUE(ClickItem(dlg.SecondList(), "Economic Functions"));
    EXPECT_EQ(dlg.FunctionList()->count(), 3);
    ASSERT_TRUE(ClickItem(dlg.FunctionList(), "PWF"));
    EXPECT_TRUE(dlg.ExampleEdit()->text().contains("PWF(")) << dlg.ExampleEdit()->text().toStdString();
    dlg.FunctionList()->setFocus();
    QTest::keyClick(dlg.FunctionList(), Qt::Key_Home);
    EXPECT_EQ(dlg.FunctionList()->currentRow(), 0);
    Screenshot(&dlg, "funcinfo_1_math");

    // 2: Temperature of Water from pressure and enthalpy, index 1.
    Click(dlg.CategoryButton(FuncInfoCategory::Properties));
    EXPECT_TRUE(dlg.FamilyButton(SubstanceFamily::RealFluids)->isChecked());
    ASSERT_TRUE(ClickItem(dlg.SecondList(), "Water"));
    ASSERT_TRUE(ClickItem(dlg.FunctionList(), "Temperature"));
    EXPECT_TRUE(dlg.IndependentPropBox()->isVisible());
    const int h = dlg.IPBox2()->findText("Spec. enthalpy", Qt::MatchStartsWith);
    ASSERT_GE(h, 0);
    dlg.IPBox2()->setCurrentIndex(h);
    dlg.IPBox1()->setCurrentIndex(dlg.IPBox1()->findText("Pressure", Qt::MatchStartsWith));
    EXPECT_EQ(dlg.ExampleEdit()->text(), "T=Temperature(Water,P=P,h=h)");
    QTest::keyClicks(dlg.IndexEdit(), "1");
    EXPECT_EQ(dlg.ExampleEdit()->text(), "T1=Temperature(Water,P=P1,h=h1)");
    Screenshot(&dlg, "funcinfo_2_properties");
    dlg.IndexEdit()->clear();

    // 3: the library outline.
    ASSERT_TRUE(dlg.CategoryButton(FuncInfoCategory::Library)->isEnabled());
    Click(dlg.CategoryButton(FuncInfoCategory::Library));
    EXPECT_TRUE(dlg.Outline()->isVisible());
    EXPECT_FALSE(dlg.FunctionList()->isVisible());
    ASSERT_TRUE(ClickNode(dlg.Outline(), "Area"));
    EXPECT_EQ(dlg.ExampleEdit()->text(), "Area(d)");
    Screenshot(&dlg, "funcinfo_3_library");

    // 4: the outside routine answers with its own example.
    Click(dlg.CategoryButton(FuncInfoCategory::Outside));
    ASSERT_TRUE(ClickNode(dlg.Outline(), "MYFUNC"));
    EXPECT_EQ(dlg.ExampleEdit()->text(), "y=MYFUNC(x,2)");
    Screenshot(&dlg, "funcinfo_4_outside");

    // 5: conductivity of aluminum with index 2.
    Click(dlg.CategoryButton(FuncInfoCategory::Properties));
    ASSERT_TRUE(dlg.IncompressibleButton()->isEnabled());
    Click(dlg.IncompressibleButton());
    EXPECT_TRUE(dlg.SolidClassBox()->isVisible());
    EXPECT_FALSE(dlg.IndependentPropBox()->isVisible());
    ASSERT_TRUE(ClickItem(dlg.FunctionList(), "Conductivity ["));
    ASSERT_TRUE(ClickItem(dlg.SecondList(), "Aluminum"));
    QTest::keyClicks(dlg.IndexEdit(), "2");
    EXPECT_EQ(dlg.ExampleEdit()->text(), "k2=Conductivity(Aluminum, T=T2)");
    Screenshot(&dlg, "funcinfo_5_incompressible");
    Click(dlg.PasteBtn());
  });
  EXPECT_TRUE(dlg.ShowModal());
  EXPECT_EQ(Editor().Text().substr(static_cast<size_t>(caret)), "k2=Conductivity(Aluminum, T=T2)");

  // The next showing reopens the incompressible category on its selection;
  // Done pastes nothing.
  TFuncInfoDlg again(main.get());
  WhenModalDialog([&again](QDialog*) {
    EXPECT_TRUE(again.IncompressibleButton()->isChecked());
    EXPECT_TRUE(again.FunctionList()->currentItem()->text().startsWith("Conductivity"));
    EXPECT_EQ(again.SecondList()->currentItem()->text(), "Aluminum");
    Click(again.DoneBtn());
  });
  const std::string before = Editor().Text();
  EXPECT_FALSE(again.ShowModal());
  EXPECT_EQ(Editor().Text(), before);
}

}  // namespace
}  // namespace zor
