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
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <filesystem>
#include <fstream>
#include <QTreeWidget>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "app/commands.h"
#include "app/engine.h"
#include "shell/options_commands.h"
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
#include "core/paths.h"
#include "tables/lookup_files.h"
#include "tables/table_model.h"
#include "windows/equations/funcinfo/ui/funcinfo_dlg.h"
#include "windows/equations/funcinfo/ui/funcinfo_help.h"
#include "windows/equations/ui/equations_window.h"

namespace zor {
namespace {

// The PNG is output to look at; the tests compare nothing with it. A second grab under the same
// name replaces the first.
void Screenshot(QWidget* w, const QString& name) {
  const QString dir = ZOR_SCREENSHOT_DIR;
  QDir().mkpath(dir);
  QApplication::processEvents();  // the layout follows the shown and hidden controls
  w->grab().save(dir + "/" + name + ".png");
}

// Clicks the list item that reads text (the first one beginning with it).
bool ClickItem(QListWidget* list, const QString& text) {
  // Takes the first item whose text begins with the given text, so a short prefix depends on the
  // list's order. False means that no item matched, which the callers turn into a failed
  // assertion.
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text().startsWith(text)) {
      // visualItemRect answers in viewport coordinates, so an item scrolled out of view would give
      // a point outside the viewport and the click would miss it.
      list->scrollToItem(list->item(i));
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(i)).center());
      return true;
    }
  return false;
}

// Unlike ClickItem this needs the whole text of the node, but finds it at any depth. With several
// nodes of the same text the first one is clicked.
bool ClickNode(QTreeWidget* tree, const QString& text) {
  const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
  if (found.isEmpty()) return false;
  // Scrolling to a nested node also expands its collapsed parents; without that it would have no
  // rectangle to click in.
  tree->scrollToItem(found.front());
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.front()).center());
  return true;
}

// Aims near the left edge at half height, where a radio button has its mark. The centre of a
// button much wider than its label can lie outside the area that reacts to the mouse.
void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2)); }

// An outside routine that is asked for its example with mode -1 and writes it into text, within
// kOutsideTextSize. In other modes it leaves text alone and returns 0. The Outside step of the
// browsing test expects exactly this string in the example line.
double ExampleFunction(char* text, int32_t* mode, OutsideListNode*) {
  if (*mode == -1) std::snprintf(text, kOutsideTextSize, "y=MYFUNC(x,2)");
  return 0;
}

// Gives each test a started engine, a shown main window with the Equations window in it, and an
// alert host that records messages in alerts. The host is a member of the fixture, so TearDown
// must uninstall it before the fixture goes away.
class FuncInfoDlgGui : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine();
    InstallAlertHost(&alerts);
    InstallEquationsCommands(nullptr);
    // The dialog's last selection outlives the dialog object. It is reset here and again in
    // TearDown, so that one test's choice does not decide the category in which the next one
    // opens.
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
    // The list of outside functions is shared by the whole process, so the test's entry is taken
    // out by name. For tests that never registered MYFUNC this erases nothing.
    std::erase_if(OutsideFunctions(), [](const auto& f) { return f->Name == "MYFUNC"; });
    ResetFuncInfoState();
    ResetEngineState();
  }
  HeadlessAlertHost alerts;
  std::unique_ptr<ZorMainWindow> main;
  TEquationForm* form = nullptr;
};

// Walks one dialog through its categories, pastes, then opens a second dialog to see the selection
// again. ShowModal blocks, so the user's steps sit in a callback handed to WhenModalDialog
// beforehand.
TEST_F(FuncInfoDlgGui, BrowsesTheFiveCategoriesAndPastesAtTheCaret) {
  // A library function and an outside function to browse.
  Editor().SetText("FUNCTION Area(d)\n  Area := pi*d^2/4\nEND\nx = Area(2)\n");
  // Area has to compile without error first, because the loop below marks the routine records that
  // the compilation leaves behind.
  CompileEquations(false, false);
  ASSERT_EQ(ErrorState, 0) << alerts.last_text;
  for (int n = 1; n <= RoutineCount(); ++n)
    if (FuncProcRec* r = Routine(n); r != nullptr) {
      // Marks the compiled routine as if it had come from a library file. The Library step relies
      // on this: it needs the category enabled and Area in the outline. Routine numbers start at
      // 1, and a slot may be null.
      r->FromLibrary = true;
      r->LibraryFile = "/lib/shapes.lib";
    }
  auto f = std::make_unique<OutsideFunctionRec>();
  f->Name = "MYFUNC";
  f->LibraryFolder = "/lib/tools.dll";
  f->Entry = ExampleFunction;
  RegisterOutsideFunction(std::move(f));
  // An empty selection at the end of the text: the paste replaces nothing, and everything from
  // this offset on is what the dialog inserted.
  const int caret = static_cast<int>(Editor().Text().size());
  Editor().Select(caret, caret);

  InstallFunctionInfoCommand();
  // The command is checked for its shortcut and enabled state only. The dialog itself is built
  // directly below, which gives the test its accessors.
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
    // In the Math category the second list holds classes of functions, and choosing one narrows
    // the first list, here from 139 entries to 3.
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
    // The entries are matched by their beginning, and findText answers -1 when there is none,
    // hence the check before the index is used.
    const int h = dlg.IPBox2()->findText("Spec. enthalpy", Qt::MatchStartsWith);
    ASSERT_GE(h, 0);
    dlg.IPBox2()->setCurrentIndex(h);
    dlg.IPBox1()->setCurrentIndex(dlg.IPBox1()->findText("Pressure", Qt::MatchStartsWith));
    EXPECT_EQ(dlg.ExampleEdit()->text(), "T=Temperature(Water,P=P,h=h)");
    // The index goes onto the variables but not onto the property names: T becomes T1, P=P becomes
    // P=P1 and h=h becomes h=h1.
    QTest::keyClicks(dlg.IndexEdit(), "1");
    EXPECT_EQ(dlg.ExampleEdit()->text(), "T1=Temperature(Water,P=P1,h=h1)");
    Screenshot(&dlg, "funcinfo_2_properties");
    // Empties the box so that the 2 typed in the last step stands alone and gives k2, not a name
    // ending in 12.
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
    // Choosing the incompressible substances puts the solid class box in place of the
    // independent-property boxes, as the next two checks show.
    Click(dlg.IncompressibleButton());
    EXPECT_TRUE(dlg.SolidClassBox()->isVisible());
    EXPECT_FALSE(dlg.IndependentPropBox()->isVisible());
    // The bracket ends the name, so a longer function name that merely starts with Conductivity
    // cannot match.
    ASSERT_TRUE(ClickItem(dlg.FunctionList(), "Conductivity ["));
    ASSERT_TRUE(ClickItem(dlg.SecondList(), "Aluminum"));
    QTest::keyClicks(dlg.IndexEdit(), "2");
    EXPECT_EQ(dlg.ExampleEdit()->text(), "k2=Conductivity(Aluminum, T=T2)");
    Screenshot(&dlg, "funcinfo_5_incompressible");
    // Pasting also ends the modal run, so this has to be the last step of the callback.
    Click(dlg.PasteBtn());
  });
  EXPECT_TRUE(dlg.ShowModal());
  EXPECT_EQ(Editor().Text().substr(static_cast<size_t>(caret)), "k2=Conductivity(Aluminum, T=T2)");

  // The next showing reopens the incompressible category on its selection;
  // Done pastes nothing.
  TFuncInfoDlg again(main.get());
  // This is a new dialog with a model of its own, so the selection it shows can only come from the
  // state that the first ShowModal kept.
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

// A user library with a picture library of two pictures in two submenus and
// a value list of two materials.
std::string MakeUserLibrary() {
  namespace fs = std::filesystem;
  // The process id keeps test runs at the same time apart, and remove_all clears what an earlier
  // process with the same id may have left. The caller deletes the folder.
  const fs::path root = fs::temp_directory_path() / ("funcinfo_gui_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "Fins");
  fs::create_directories(root / "Values");
  // Binary mode writes the bytes unchanged, which the encoded table needs. The temporary stream
  // closes at the end of the statement, so each file is complete before anything reads it.
  auto write = [](const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; };
  // The third line comes back as the dialog's first header line. A line starting with ">" opens a
  // submenu, and the lines after it are its pictures, with the title before the first bar: two
  // under Straight fins, one under Pin fins.
  write(root / "Fins" / "Fins.TOC",
        "Fins\n-1\nExtended surfaces\nEfficiency of straight and pin fins\nSI units\nhttp://example.org/fins\n"
        ">Straight fins\nRectangular fin|fins.lib|fins.htm|rect.png|eta=FinEff_rect(L, m)\n"
        "Triangular fin|fins.lib|fins.htm|rect.png|eta=FinEff_tri(L, m)\n"
        ">Pin fins\nPin fin|fins.lib|fins.htm|pin.png|eta=FinEff_pin(D, L, m)\n");
  for (const auto& [name, w, h] : {std::tuple{"rect.png", 400, 300}, std::tuple{"pin.png", 200, 300}}) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setBrush(QColor(90, 140, 200));
    // For the 400 x 300 picture this is a blue block from x 50 to 350 and y 100 to 200, which the
    // test later probes in the scaled image.
    p.drawRect(w / 8, h / 3, w * 3 / 4, h / 3);
    p.drawText(QRect(0, 0, w, h / 4), Qt::AlignCenter, name);
    // Painting has to be finished before the image is saved.
    p.end();
    img.save(QString::fromStdString((root / "Fins" / name).string()));
  }
  write(root / "Fins" / "fins.lib", "{ Fin efficiencies }\nFunction FinEff_rect(L, m)\n  FinEff_rect := tanh(m*L)/(m*L)\nEnd\n");
  // Two rows and three columns. SetCell and SetStringCell count rows and columns from 1, while
  // Columns counts from 0: Columns[1] is the k column that SetCell(1, 2, 401) fills.
  TableRec* t = NewTable(kTableLookup, 2, 3, "fixture");
  t->Columns[0].Title = "Material";
  t->Columns[0].isStrVar = true;
  t->SetStringCell(1, 1, "Copper");
  t->SetStringCell(2, 1, "Stainless steel");
  // The carriage return parts the name from the unit; the grid's header shows the unit part as
  // [W/m-K].
  t->Columns[1].Title = "k\rW/m-K";
  t->SetCell(1, 2, 401);
  t->SetCell(2, 2, 16.2);
  t->Columns[2].Title = "Tmax\rC";
  t->SetCell(1, 3, 1085);
  t->SetCell(2, 3, 1400);
  const std::vector<uint8_t> b = EncodeLktFile(*t);
  write(root / "Values" / "k_table.lkt", std::string(b.begin(), b.end()));
  write(root / "Values" / "k_metal.TOC", "k_metal\n1\n\n\n\n\nk_table.lkt\n1\n2\n3\n");
  return root.string();
}

TEST_F(FuncInfoDlgGui, PictureLibraryValueListAndMaterialInformation) {
  const std::string userlib = MakeUserLibrary();
  TFuncInfoDlg dlg(main.get());
  // Set before the dialog runs, since the first checks in the callback already depend on what the
  // folder offers: heat transfer enabled, machine design not.
  dlg.Model().UserLibFolder = userlib;
  WhenModalDialog([&dlg](QDialog*) {
    QRadioButton* heat = dlg.CategoryButton(FuncInfoCategory::HeatTransfer);
    ASSERT_TRUE(heat->isEnabled());
    EXPECT_FALSE(dlg.CategoryButton(FuncInfoCategory::MachineDesign)->isEnabled());
    Click(heat);
    EXPECT_TRUE(dlg.PicGroup()->isVisible());
    EXPECT_FALSE(dlg.GridGroup()->isVisible());
    EXPECT_EQ(dlg.PicLibBox(1)->currentText(), "Fins");
    EXPECT_EQ(dlg.PicGroup()->title(), "Rectangular fin");
    EXPECT_EQ(dlg.HeaderLine(0)->text(), "Extended surfaces");
    EXPECT_TRUE(dlg.PicLibSubMenuBox()->isVisible());
    EXPECT_TRUE(dlg.PicLibScroll()->isVisible());
    // The routine is not loaded: the example says so.
    EXPECT_EQ(dlg.ExampleEdit()->text(), "****  This function has not been loaded. ****");
    // The 400 x 300 picture fills the box's width at (8, 19).
    const QImage shown = dlg.PicLibImage()->pixmap().toImage();
    // The point (106, 80) within the picture falls in the blue block for scales between 0.4 and
    // 0.8: at 0.5 it is (212, 160) in the original.
    EXPECT_EQ(shown.pixelColor(8 + 106, 19 + 80), QColor(90, 140, 200));
    Screenshot(&dlg, "funcinfo_6_picture_library");

    // Stepping on by the scroll bar, then the second submenu.
    dlg.PicLibScroll()->setValue(1);
    EXPECT_EQ(dlg.PicGroup()->title(), "Triangular fin");
    dlg.PicLibSubMenuBox()->setCurrentIndex(1);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // emits it itself.
    emit dlg.PicLibSubMenuBox()->activated(1);
    EXPECT_EQ(dlg.PicGroup()->title(), "Pin fin");
    // Pin fins holds a single picture, so there is nothing to scroll through.
    EXPECT_FALSE(dlg.PicLibScroll()->isVisible());

    // The value list of the same kind.
    const int vl = dlg.PicLibBox(1)->findText("k_metal");
    ASSERT_GE(vl, 0);
    dlg.PicLibBox(1)->setCurrentIndex(vl);
    emit dlg.PicLibBox(1)->activated(vl);
    ASSERT_TRUE(dlg.GridGroup()->isVisible());
    EXPECT_FALSE(dlg.PicGroup()->isVisible());
    QTableWidget* grid = dlg.GridList();
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "[W/m-K]");
    EXPECT_EQ(grid->item(1, 0)->text(), "Stainless steel");
    // Grid rows count from 0, so row 1 is the table's second material. A click on it puts the
    // name, in quotes, into the example as the argument.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(1, 0)).center());
    EXPECT_EQ(dlg.ExampleEdit()->text(), "k=k_metal('Stainless steel')");
    Screenshot(&dlg, "funcinfo_7_value_list");
    Click(dlg.DoneBtn());
  });
  dlg.ShowModal();
  std::filesystem::remove_all(userlib);
}

// Covers the property table twice: for the Aluminum data in the program folder, then for a small
// material file written here whose reference text is known.
TEST_F(FuncInfoDlgGui, PropertyInformationOfAluminumWithItsReferences) {
  const std::string folder = JoinPath(ProgramFolder(), "USERLIB/ZOR_SYSTEM/INCOMPRESSIBLE");
  TSolidLiquidInfoDlg dlg(folder, "Aluminum", main.get());
  dlg.show();
  QApplication::processEvents();
  EXPECT_EQ(dlg.windowTitle(), "Property Information for Aluminum");
  const MaterialInfo& m = dlg.Info();
  ASSERT_TRUE(m.Found);
  ASSERT_GT(m.RefColNo, 1);
  // Row 0 holds the headings, so RefColNo rows show RefColNo - 1 properties; the assertion above
  // makes sure there is at least one.
  EXPECT_EQ(dlg.Grid()->rowCount(), m.RefColNo);
  EXPECT_EQ(dlg.Grid()->item(0, 2)->text(), "Lower Limit\n[C]");
  EXPECT_FALSE(dlg.Grid()->item(1, 0)->text().isEmpty());
  Screenshot(&dlg, "funcinfo_solid_liquid_info");

  // A material file with a reference column: References lists them.
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("funcinfo_refs_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  TableRec* t = NewTable(kTableLookup, 2, 3, "fixture");
  t->Columns[0].Title = "T\rK";
  t->SetCell(1, 1, 250);
  t->SetCell(2, 1, 400);
  t->Columns[1].Title = "k\rW/m-K";
  t->SetCell(1, 2, 20);
  t->SetCell(2, 2, 25);
  t->Columns[2].Title = "Reference";
  t->Columns[2].isStrVar = true;
  t->SetStringCell(1, 3, "Smith::Handbook of Alloys, vol. 2");
  const std::vector<uint8_t> b = EncodeLktFile(*t);
  std::ofstream((dir / "Alloy.lkt").string(), std::ios::binary) << std::string(b.begin(), b.end());
  TSolidLiquidInfoDlg refs(dir.string(), "Alloy", main.get());
  // Info() is already filled by the constructor, so this dialog need not be shown. Without
  // reference data the button would open a help topic and no dialog would come for the callback.
  ASSERT_TRUE(refs.Info().HasReferenceData);
  bool shown = false;
  WhenModalDialog([&shown](QDialog* d) {
    auto* text = d->findChild<QTextBrowser*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(d->windowTitle(), "Reference Information for Alloy");
    EXPECT_TRUE(text->toPlainText().contains("Reference for Thermal Conductivity data:"));
    EXPECT_TRUE(text->toPlainText().contains("Handbook of Alloys, vol. 2"));
    Screenshot(d, "funcinfo_solid_liquid_references");
    shown = true;
    d->accept();
  });
  // Blocks until the callback accepts the text window. The shown flag then proves that the
  // callback ran and its checks were reached.
  refs.ReferenceBtnClick();
  EXPECT_TRUE(shown);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace zor
