// The Diagram's item dialogs on screen: each opens, takes its controls into
// its model, and a screenshot of each is saved; a double click on each kind
// of item opens its dialog, and the line, box and polyline dialogs edit
// Diagram objects.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QGroupBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <fstream>

#include "app/commands.h"
#include "core/host.h"
#include "core/model.h"
#include "core/ui/screenshot.h"
#include "core/ui/when_modal.h"
#include "diagram/diagram_codec.h"
#include "diagram/diagram_model.h"
#include "diagram/diagram_test_fixture.h"
#include "diagram/ui/button_dlgs.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/diagram_item_dialogs.h"
#include "diagram/ui/hot_area_dlg.h"
#include "diagram/ui/text_item_dlg.h"
#include "equations/vartable.h"
#include "plots/dialogs/ui/object_dlgs.h"
#include "shell/program.h"

namespace zor {
namespace {

using namespace diagramtest;

// Starts the program with a headless alert host and decodes the fixture Diagram into the one
// global model for each test, so a test may change the Diagram freely; TearDown resets it before
// the next.
class DiagramItemDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Alerts = &alerts;
    StartProgram(setup);
    DiagramReadOptions opt;
    opt.Version = kV;
    std::string err;
    ASSERT_TRUE(DecodeDiagramSection(DiagramFixture(), opt, TheDiagram(), err)) << err;
    ASSERT_TRUE(DecodeDiagramObjects(ObjectsFixture(), opt, TheDiagram(), err)) << err;
    // The dialogs below need these names: the text item test picks T from the variable list, and
    // the strings test looks up Fluid$ by name.
    for (const char* v : {"P", "T", "Tmin", "Fluid$"}) MainBlock().Var(FindOrAddVariable(v)).Value = 1;
  }
  void TearDown() override {
    ResetDiagram(TheDiagram());
    // The alert host is a member that dies with the fixture, so the global pointer to it is taken
    // out first.
    InstallAlertHost(nullptr);
    ResetProgramState();
  }
  HeadlessAlertHost alerts;
};

// Drives one dialog through both of its modes, text and input, without exec(): controls are set
// directly and OkClicked() stands for the button.
TEST_F(DiagramItemDialogsTest, TextItemDialogAddsAnItem) {
  DiagramModel& m = TheDiagram();
  const size_t before = m.TextList.size();
  ASSERT_GT(before, 0u);
  m.TextList.back().SizeNo = 0;  // never set: drawn at the default size
  TextItemDialogModel model(m, 0);
  // Index -1 starts a new item, which is why Apply is offered and Delete is not.
  model.Activate(-1);
  TDiagTextDlg d(model);
  EXPECT_EQ(d.windowTitle(), "Add Diagram Text Item");
  // The new item takes the last item's looks; its size box shows the size
  // it is drawn in.
  EXPECT_EQ(d.SizeV->text(), "10");
  // isVisibleTo(&d) tells whether the control would show if the dialog did, so it works before the
  // dialog is on screen.
  EXPECT_TRUE(d.ApplyBtn->isVisibleTo(&d));
  EXPECT_FALSE(d.DeleteBtn->isVisibleTo(&d));
  d.TextEdit->setText("Pump inlet");
  d.NameEdit->setText("Inlet");
  EXPECT_TRUE(ShowAndSaveScreenshot(&d, "diagram_text_item_dialog"));
  d.InputRB->setChecked(true);
  EXPECT_TRUE(d.ListBox1->isVisibleTo(&d));
  EXPECT_FALSE(d.TextEdit->isVisibleTo(&d));
  const QList<QListWidgetItem*> t = d.ListBox1->findItems("T", Qt::MatchExactly);
  ASSERT_EQ(t.size(), 1);
  d.ListBox1->setCurrentItem(t[0]);
  d.SliderCB->setChecked(true);
  EXPECT_TRUE(d.SliderGroup->isVisibleTo(&d));
  QApplication::processEvents();
  // Both bounds show their numbers whole.
  for (QLineEdit* bound : {d.MinEdit, d.MaxEdit}) {
    bound->setText("-1.2345E-10");
    // The box must be wider than the drawn text by more than 6 pixels, which leaves room for the
    // frame and margins around it.
    EXPECT_GT(bound->width(), bound->fontMetrics().horizontalAdvance(bound->text()) + 6);
  }
  EXPECT_TRUE(SaveScreenshot(&d, "diagram_text_item_dialog_input"));
  // Back to text mode before OK, so that the stored item is the typed text and not the input of T
  // chosen meanwhile.
  d.TextRB->setChecked(true);
  d.OkClicked();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  model.Close();
  ASSERT_EQ(m.TextList.size(), before + 1);
  EXPECT_EQ(m.TextList.back().theText, "Pump inlet");
  // The name typed into NameEdit gives the item a variable: its number is above 0.
  EXPECT_GT(m.TextList.back().VarNo_Left, 0);
}

// "*** New String Variable ***" chosen with the mouse: the variable named in
// the question is added and is the one row the list shows chosen (the press
// that chose the entry does not select the row that now lies under it).
TEST_F(DiagramItemDialogsTest, ANewStringVariableIsTheOneRowChosen) {
  TextItemDialogModel model(TheDiagram(), 0);
  model.Activate(-1);
  TDiagTextDlg d(model);
  d.show();
  d.InputRB->setChecked(true);
  QApplication::processEvents();
  const QList<QListWidgetItem*> entry = d.ListBox1->findItems(kNewStringVariableCaption, Qt::MatchExactly);
  ASSERT_EQ(entry.size(), 1);
  // The answer to the question is arranged before the click, because the question is modal and
  // would hold up the lines after it. It types "Gas"; the list is then expected to show "Gas$",
  // with the $ of a string variable added.
  WhenModalDialog([](QDialog* q) {
    if (auto* e = q->findChild<QLineEdit*>()) e->setText("Gas");
    q->accept();
  });
  // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to the
  // list widget itself.
  QTest::mouseClick(d.ListBox1->viewport(), Qt::LeftButton, {}, d.ListBox1->visualItemRect(entry[0]).center());
  // The new row may arrive through the event loop after the click returns, hence a wait of up to
  // 3000 ms instead of an immediate check.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !d.ListBox1->findItems("Gas$", Qt::MatchExactly).isEmpty(); }, 3000));
  // Events still queued are handled before the selection is read, so a late change of selection
  // caused by the press would be caught.
  QApplication::processEvents();
  const QList<QListWidgetItem*> chosen = d.ListBox1->selectedItems();
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen[0]->text(), "Gas$");
  ASSERT_NE(d.ListBox1->currentItem(), nullptr);
  EXPECT_EQ(d.ListBox1->currentItem()->text(), "Gas$");
  EXPECT_TRUE(SaveScreenshot(&d, "diagram_text_item_new_string_variable"));
  d.close();
  model.Close();
}

// Replaces Beep alone, so other alerts keep their headless behaviour while the beeps are counted.
struct CountingBeeps : HeadlessAlertHost {
  void Beep() override { ++beeps; }
  int beeps = 0;
};

TEST_F(DiagramItemDialogsTest, KeysReachingTheTextDialogItselfBeepOnceASecond) {
  CountingBeeps beeps;
  InstallAlertHost(&beeps);
  TextItemDialogModel model(TheDiagram(), 0);
  model.Activate(-1);
  TDiagTextDlg d(model);
  // The wait is a little over the one second in which a further beep is held back. The two key
  // presses then follow at once: the first beeps, the second falls within its second, and the
  // count stays 1.
  QTest::qWait(1100);  // no beep of an earlier test within the second
  QTest::keyClick(&d, Qt::Key_F7);
  QTest::keyClick(&d, Qt::Key_F7);
  EXPECT_EQ(beeps.beeps, 1);
  d.close();
  model.Close();
  // The fixture's host goes back in before the local counter leaves scope, so the global pointer
  // does not outlive its target.
  InstallAlertHost(&alerts);
}

TEST_F(DiagramItemDialogsTest, ARightClickOnTheTextColourRestoresTheCustomColours) {
  TextItemDialogModel model(TheDiagram(), 0);
  model.Activate(-1);
  TDiagTextDlg d(model);
  // Slot 1 is first brought to its standard colour and remembered, then overwritten, so the right
  // click has something to restore.
  ColourPanel::RestoreStandardCustomColours();
  const QColor standard = QColorDialog::customColor(1);
  QColorDialog::setCustomColor(1, QColor(1, 2, 3));
  QContextMenuEvent press(QContextMenuEvent::Mouse, QPoint(4, 4));
  // The context menu event is sent straight to the colour box, with no real mouse press needed.
  QApplication::sendEvent(d.TextColorBox, &press);
  EXPECT_EQ(QColorDialog::customColor(1), standard);
  // Guards the check above: if the standard colour were itself (1, 2, 3), that check would pass
  // with nothing restored.
  EXPECT_NE(standard, QColor(1, 2, 3));
  d.close();
  model.Close();
}

TEST_F(DiagramItemDialogsTest, StringsDialogShowsItsLines) {
  DiagramTextRec t;
  // The item is tied to Fluid$ by variable number; the dialog's title gets the name back from it.
  t.VarNo = static_cast<int16_t>(VariableIndexByName(MainBlock(), "Fluid$"));
  t.DropDown = DiagramDropDown{{"Water", "R134a"}};
  StringsDialogModel m;
  std::string message;
  ASSERT_TRUE(m.Begin(t, message));
  TGetDiagramStrings d(m);
  EXPECT_EQ(d.windowTitle(), "Enter allowable strings for Fluid$");
  EXPECT_FALSE(d.Browse->isEnabled());
  EXPECT_TRUE(ShowAndSaveScreenshot(&d, "diagram_strings_dialog"));
}

TEST_F(DiagramItemDialogsTest, HotAreaDialogStoresAndShows) {
  DiagramModel& m = TheDiagram();
  // The screen size is given as fixed numbers here, where RunHotAreaDialog takes it from the
  // parent's screen.
  HotAreaDialogModel model(m, {1280, 1024});
  ASSERT_TRUE(model.Activate(0));
  TModifyHotAreaDlg d(model);
  EXPECT_TRUE(ShowAndSaveScreenshot(&d, "diagram_hot_area_dialog"));
  d.LeftBox->setText("30");
  d.WidthBox->setText("120");
  d.OkClicked();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  // The boxes hold left and width while the record holds edges: 30 + 120 = 150.
  EXPECT_EQ(m.HotAreaList[0].theRect.Right, 150);
  TModifyHotAreaDlg again(model);
  // An expression is not worked out to 5: OK must leave the dialog unaccepted.
  again.TopBox->setText("10-5");
  again.OkClicked();
  EXPECT_NE(again.result(), QDialog::Accepted);
}

// Each dialog gets its own block, so it and its model are destroyed before the next is made over
// the same Diagram.
TEST_F(DiagramItemDialogsTest, ButtonGroupAndPaletteDialogsShow) {
  DiagramModel& m = TheDiagram();
  {
    PlotButtonDialogModel model(m);
    model.NewButton();
    model.Activate();
    TDiagPlotButtonDlg d(model);
    EXPECT_TRUE(ShowAndSaveScreenshot(&d, "diagram_plot_button_dialog"));
  }
  {
    HelpButtonDialogModel model(m);
    model.NewButton();
    model.Activate();
    THelpButtonInfoDlg d(model);
    // OK stays disabled until a file name is entered.
    EXPECT_FALSE(d.OKBtn->isEnabled());
    d.Edit2->setText("guide.pdf");
    EXPECT_TRUE(d.OKBtn->isEnabled());
    EXPECT_TRUE(ShowAndSaveScreenshot(&d, "diagram_help_button_dialog"));
  }
  {
    PrintButtonDialogModel model(m);
    model.NewButton();
    model.Activate();
    TPrintButtonDlg d(model);
    EXPECT_TRUE(ShowAndSaveScreenshot(&d, "diagram_print_button_dialog"));
  }
  {
    LinkButtonDialogModel model(m);
    model.NewButton();
    model.Activate();
    TDiagLinkButtonDlg d(model);
    EXPECT_TRUE(d.KindRB[0]->isChecked());
    d.GlyphIndB->setCurrentIndex(3);  // transparent: Hide checked and hidden
    EXPECT_FALSE(d.HideB->isVisibleTo(&d));
    EXPECT_TRUE(ShowAndSaveScreenshot(&d, "diagram_link_button_dialog"));
  }
  {
    LoadSaveButtonDialogModel model(m);
    // The argument true asks for a save button, as the window title checked below shows.
    model.NewButton(true);
    model.Activate();
    TLoadSaveButtonInfoDlg d(model);
    EXPECT_EQ(d.windowTitle(), "Save Button Information");
    d.NameEdit->setText("Out");
    d.OkClicked();
    EXPECT_EQ(d.Result(), kButtonDialogOk);
    EXPECT_TRUE(SaveScreenshot(&d, "diagram_save_button_dialog"));
  }
  {
    int group = -1;
    // The loop does not stop at a match, so the last group in the list is used; the assertion
    // below fails if there is none.
    for (size_t i = 0; i < m.ObjectList.size(); ++i)
      if (m.ObjectList[i].Rec.ObjectType == static_cast<uint8_t>(PlotObjectKind::Group)) group = static_cast<int>(i);
    ASSERT_GE(group, 0);
    GroupDialogModel model(m);
    ASSERT_TRUE(model.Activate(group));
    TDiagGroupDlg d(model);
    EXPECT_TRUE(ShowAndSaveScreenshot(&d, "diagram_group_dialog"));
  }
  {
    PaletteModel model("");
    TDiagPaletteDlg d(model);
    EXPECT_FALSE(d.OKBtn->isEnabled());
    EXPECT_TRUE(ShowAndSaveScreenshot(&d, "diagram_palette_dialog"));
  }
}

TEST_F(DiagramItemDialogsTest, DoubleClickOpensTheItemsDialog) {
  DiagramModel& m = TheDiagram();
  DiagramObject line;
  line.Rec.ObjectType = static_cast<uint8_t>(PlotObjectKind::Line);
  line.Rec.theRect = {10, 200, 150, 220};
  line.Rec.LineNo = 1;
  m.ObjectList.push_back(line);
  const int lineIndex = static_cast<int>(m.ObjectList.size()) - 1;
  // Gives the first object of a kind, or -1 when the Diagram has none.
  auto indexOf = [&](PlotObjectKind k) {
    for (size_t i = 0; i < m.ObjectList.size(); ++i)
      if (m.ObjectList[i].Rec.ObjectType == static_cast<uint8_t>(k)) return static_cast<int>(i);
    return -1;
  };
  TDiagramForm form(0);
  // Opens the dialog for a hit and answers its class name. The callback is set before the call,
  // since OpenDiagramItemDialog does not return while the dialog runs. The name is taken inside
  // the callback, while the dialog still exists, and reject() then cancels it.
  auto opened = [&](DiagramHit hit, bool ctrlShift, const char* shot) {
    std::string className;
    WhenModalDialog([&](QDialog* d) {
      className = d->metaObject()->className();
      if (shot) SaveScreenshot(d, shot);
      d->reject();
    });
    OpenDiagramItemDialog(&form, hit, ctrlShift);
    return className;
  };
  using K = DiagramHitKind;
  // The class name from Qt's meta object carries the namespace, so the expected strings do too.
  EXPECT_EQ(opened({K::Object, lineIndex}, false, "diagram_line_dialog"), "zor::TLineDlg");
  EXPECT_EQ(opened({K::Object, indexOf(PlotObjectKind::Box)}, false, "diagram_box_dialog"), "zor::TBoxDlg");
  EXPECT_EQ(opened({K::Object, indexOf(PlotObjectKind::PolyLine)}, false, "diagram_polyline_dialog"),
            "zor::TPolylineDlg");
  EXPECT_EQ(opened({K::Group, indexOf(PlotObjectKind::Group)}, false, nullptr), "zor::TDiagGroupDlg");
  EXPECT_EQ(opened({K::Text, 0}, false, nullptr), "zor::TDiagTextDlg");
  // The hot area is opened with ctrlShift true, unlike the other hits in this test.
  EXPECT_EQ(opened({K::HotArea, 0}, true, nullptr), "zor::TModifyHotAreaDlg");
  // With a plot window number set, the Meta object opens the plot button dialog instead of the box
  // dialog used for a Meta object in RunDiagramObjectDialog.
  m.ObjectList[static_cast<size_t>(indexOf(PlotObjectKind::Meta))].Rec.DiagPlotWindowNo = 1;
  EXPECT_EQ(opened({K::Object, indexOf(PlotObjectKind::Meta)}, false, nullptr), "zor::TDiagPlotButtonDlg");
  // Nothing was selected afterwards, and Cancel changed nothing.
  for (const DiagramObject& o : m.ObjectList) EXPECT_FALSE(o.Rec.Selected);
  EXPECT_EQ(m.ObjectList[static_cast<size_t>(lineIndex)].Rec.theRect, (SmallRect{10, 200, 150, 220}));
  // Empty space of the main window asks for the window-size dialog.
  int resized = 0;
  SetDiagramResizeHandler([&](TDiagramForm*) { ++resized; });
  EXPECT_EQ(OpenDiagramItemDialog(&form, {}, false), ItemDialog::WindowSize);
  EXPECT_EQ(resized, 1);
  // The handler refers to the local counter, so it is cleared before the counter goes out of
  // scope.
  SetDiagramResizeHandler(nullptr);
}

// Naming a line in its dialog makes variables for its position: "Arrow" gives "Arrow.X1" for the
// first of them, whose number is stored in VarNo[0].
TEST_F(DiagramItemDialogsTest, LineDialogBindsADiagramLine) {
  DiagramModel& m = TheDiagram();
  DiagramObject line;
  line.Rec.ObjectType = static_cast<uint8_t>(PlotObjectKind::Line);
  line.Rec.theRect = {10, 200, 150, 220};
  m.ObjectList.push_back(line);
  const int index = static_cast<int>(m.ObjectList.size()) - 1;
  TDiagramForm form(0);
  WhenModalDialog([](QDialog* d) {
    auto* dlg = qobject_cast<TLineDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    dlg->NameEdit->setText("Arrow");
    dlg->OkClicked();
  });
  EXPECT_TRUE(RunDiagramObjectDialog(&form, 0, index));
  const int x1 = m.ObjectList[static_cast<size_t>(index)].Rec.VarNo[0];
  ASSERT_GT(x1, 0);
  EXPECT_EQ(MainBlock().Var(x1).Name, "Arrow.X1");
}

TEST_F(DiagramItemDialogsTest, PictureFilesGiveTheirSize) {
  // The picture is 48 wide and 32 high; unequal sides would reveal a swapped width and height.
  const QString file = QDir::temp().filePath("zor_button_48x32.jpg");
  QImage image(48, 32, QImage::Format_RGB32);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(file, "JPG"));
  EXPECT_EQ(PictureFileSize(file.toStdString()), (std::pair{48, 32}));
  // A missing file gives an empty result, which tests as false, rather than a size of zero.
  EXPECT_FALSE(PictureFileSize("/no/such/picture.bmp"));
  QFile::remove(file);
  EXPECT_FALSE(DiagramButtonPicture(2).isNull());
  // Number 36 has no picture and answers a null one, where 2 gives a real picture.
  EXPECT_TRUE(DiagramButtonPicture(36).isNull());
}

TEST_F(DiagramItemDialogsTest, AddDiagramTextIsACommand) {
  RegisterDiagramItemCommands(Commands());
  ASSERT_NE(Commands().Find(kCmdAddDiagramText), nullptr);
  const size_t before = TheDiagram().TextList.size();
  // The callback is set before Run, which returns after the dialog has closed. It fills in the
  // text and presses OK, so exactly one item is added.
  WhenModalDialog([](QDialog* d) {
    auto* dlg = qobject_cast<TDiagTextDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    dlg->TextEdit->setText("added");
    dlg->OkClicked();
  });
  Commands().Run(kCmdAddDiagramText);
  ASSERT_EQ(TheDiagram().TextList.size(), before + 1);
  EXPECT_EQ(TheDiagram().TextList.back().theText, "added");
}

}  // namespace
}  // namespace zor
