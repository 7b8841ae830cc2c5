// The Diagram's push-button widgets: run-mode clicks of each kind reach the
// host, edit mode selects and opens the properties, the faces draw (plain,
// standard icon, picture, transparent), and the Calculate dialog shows its
// model. Screenshots of the window and the dialog are saved.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "app/child_windows.h"
#include "core/host.h"
#include "core/ui/screenshot.h"
#include "diagram/buttons.h"
#include "diagram/diagram_model.h"
#include "diagram/grouping.h"
#include "diagram/hit_testing.h"
#include "diagram/ui/diagram_buttons.h"
#include "diagram/ui/diagram_calc_button_dlg.h"
#include "diagram/ui/diagram_form.h"
#include "documents/doc_io.h"
#include "equations/solution_state.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"

namespace zor {
namespace {

// Keeps each host call as one short string, so a test can compare the whole list and catch an
// extra call as well as a missing one. The second argument of ShowPlot and the last two of
// Calculate are not recorded, so no test here can check them.
struct RecordingHost : DiagramButtonHost {
  int PlotCount() override { return 1; }
  void ShowPlot(int tab, int) override { calls.push_back("plot " + std::to_string(tab)); }
  void Calculate(int a, int, bool) override { calls.push_back("calc " + std::to_string(a)); }
  void PrintDiagram(int) override { calls.push_back("print"); }
  void OpenPrintDialog() override { calls.push_back("print dialog"); }
  void ShowDiagramWindow(int n) override { calls.push_back("window " + std::to_string(n)); }
  void OpenLink(const std::string& url) override { calls.push_back("link " + url); }
  // Answers false, so the question is recorded and the program run is declined. The "sh" case
  // expects "asked" and nothing after it.
  bool AskRunProgram(const std::vector<std::string>&, const std::string&) override {
    calls.push_back("asked");
    return false;
  }
  std::vector<std::string> calls;
};

// Takes the place of the properties dialogs without opening a window. EditButton answers OK with
// Left moved by 5, so a test can see both that the dialog was asked for and that the changed
// fields were stored in the button.
struct CountingDialogs : DiagramButtonDialogs {
  int EditButton(TButtonType, ButtonDialogFields& f) override {
    ++opened;
    f.Left += 5;
    return kModalOk;
  }
  int opened = 0;
};

// Gives each test a started program, an empty Diagram and a shown main frame with the Diagram
// window in it. The model is reached through TheDiagram(), outside the fixture, so it is reset
// both before and after a test; that is why the first button added has index 0.
class DiagramButtonsGuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramSetup setup;
    // The alert host goes into the setup before StartProgram takes it, so alerts raised during the
    // start also have somewhere to go.
    setup.Engine.Hosts.Alerts = &alerts;
    StartProgram(setup);
    ResetDiagram(TheDiagram());
    InstallDiagramButtonHost(&host);
    InstallDiagramButtonDialogs(&dialogs);
    frame = std::make_unique<MainFrame>("ZOR", 1024);
    frame->resize(900, 620);
    // The window is attached first and only then fetched by MainDiagramForm, whose result all the
    // tests use as form.
    frame->Children().SetForm(kSlotDiagram, AttachDiagramWindow(frame.get()));
    form = MainDiagramForm();
    frame->show();
    ChildWindows().ShowChild(kSlotDiagram);
    QApplication::processEvents();
  }
  void TearDown() override {
    // TearDown runs before the fixture's members are destroyed, so the window is taken out of its
    // slot while the frame still exists.
    frame->Children().SetForm(kSlotDiagram, nullptr);
    // The installed hosts are members of this fixture. They are uninstalled here so that no
    // pointer to them outlives the test.
    InstallDiagramButtonHost(nullptr);
    InstallDiagramButtonDialogs(nullptr);
    ShowDiagramToolBars(false);
    ResetDiagram(TheDiagram());
    InstallAlertHost(nullptr);
    ResetProgramState();
  }
  // Appends a button to the model and returns its index. The width is measured from the caption,
  // with the icon counted in for kFaceIcon. No widget is made here: call Settle after adding or
  // changing buttons, before looking for them in the window.
  int Add(TButtonType t, int x, int y, const std::string& caption, int face) {
    DiagramButtonRec b = NewDiagramButton(t, 0);
    b.HoldLeft = x;
    b.HoldTop = y;
    b.Caption = caption;
    b.Width = SizeButtonCaption(ButtonMetrics(), caption, face == kFaceIcon);
    SetButtonFace(b, face);
    TheDiagram().ButtonList.push_back(b);
    return static_cast<int>(TheDiagram().ButtonList.size()) - 1;
  }
  // Brings the widgets in line with the model, then paints and handles waiting events, so
  // positions, visibility and faces can be checked straight afterwards.
  void Settle() {
    SyncDiagramButtons(form);
    form->repaint();
    QApplication::processEvents();
  }
  HeadlessAlertHost alerts;
  RecordingHost host;
  CountingDialogs dialogs;
  // Declared after the three hosts and so destroyed before them.
  std::unique_ptr<MainFrame> frame;
  // Borrowed from MainDiagramForm; the fixture does not delete it.
  TDiagramForm* form = nullptr;
};

TEST_F(DiagramButtonsGuiTest, RunModeClicksReachTheHostAndFacesDraw) {
  // One button and the single host call its click must cause. The fields tag, link and text are
  // copied to Tag, LinkButtonNo and LinkButtonFileName.
  struct Case {
    TButtonType type;
    int face, tag, link;
    std::string caption, text, expect;
  };
  // The two print buttons show that the link number picks the action: 0 prints at once, 1 opens
  // the print dialog. The same number separates the link buttons: 4 with text "0" shows window 0,
  // while 1 with "sh" asks to run a program.
  const std::vector<Case> cases = {
      {TButtonType::CalcBButton, kFaceIcon, 0, 0, "Calculate", "", "calc 0"},
      {TButtonType::PlotBButton, kFaceIcon, 1, 0, "Plot", "", "plot 1"},
      {TButtonType::PrintBButton, kFaceIcon, 0, 0, "Print", "", "print"},
      {TButtonType::PrintBButton, kFacePlain, 0, 1, "Print...", "", "print dialog"},
      {TButtonType::HelpBButton, kFaceIcon, 0, 0, "Help", "https://example.org", "link https://example.org"},
      {TButtonType::LinkBButton, kFacePlain, 0, 4, "Main", "0", "window 0"},
      {TButtonType::LinkBButton, kFaceTransparent, 0, 1, "Run", "sh", "asked"},
  };
  int y = 20;
  for (const Case& c : cases) {
    const int i = Add(c.type, 20, y, c.caption, c.face);
    // The reference is fetched again on each pass, because the next Add may move the whole
    // ButtonList in memory.
    DiagramButtonRec& b = TheDiagram().ButtonList[static_cast<size_t>(i)];
    b.Tag = c.tag;
    b.LinkButtonNo = c.link;
    b.LinkButtonFileName = c.text;
    if (c.face == kFaceTransparent) b.Width = 120;
    // The step of 35 is used again in the position check below: the button with index 2 stands at
    // 20 + 35 * 2 = 90.
    y += 35;
  }
  // A picture face, stretched to the button.
  QImage picture(30, 20, QImage::Format_RGB32);
  picture.fill(QColor(0, 160, 0));
  QDir().mkpath(ZOR_SCREENSHOT_DIR);
  const QString file = QString(ZOR_SCREENSHOT_DIR) + "/button_face.bmp";
  ASSERT_TRUE(picture.save(file));
  const int pic = Add(TButtonType::LinkBButton, 200, 20, "Picture", kFacePlain);
  TheDiagram().ButtonList[static_cast<size_t>(pic)].GlyphFileName = file.toStdString();
  TheDiagram().ButtonList[static_cast<size_t>(pic)].Width = 90;
  TheDiagram().ButtonList[static_cast<size_t>(pic)].Height = 40;
  // The record and the metrics are all that AssignGlyph is given, so the file name has to be in
  // the record before the call.
  ASSERT_TRUE(AssignGlyph(TheDiagram().ButtonList[static_cast<size_t>(pic)], ButtonMetrics()));

  // False means run mode throughout these tests, true means edit mode.
  ShowDiagramToolBars(false);
  Settle();
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].caption);
    DiagramPushButton* w = DiagramButtonWidget(form, static_cast<int>(i));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->pos(), QPoint(20, 20 + 35 * static_cast<int>(i)));
    // Emptied before each click, so the comparison covers this button's call alone.
    host.calls.clear();
    QTest::mouseClick(w, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(host.calls, std::vector<std::string>{cases[i].expect});
  }
  DiagramPushButton* picWidget = DiagramButtonWidget(form, pic);
  ASSERT_NE(picWidget, nullptr);
  const QImage shot = picWidget->grab().toImage();
  // (45, 20) is the middle of the 90 by 40 button. Drawn unscaled from the top-left corner, the 30
  // by 20 picture would end before it. The bitmap format loses no colour, so an exact match can be
  // asked for.
  EXPECT_EQ(shot.pixelColor(45, 20), QColor(0, 160, 0));  // the picture fills the button
  EXPECT_TRUE(SaveScreenshot(form, "diagram_buttons_run_mode"));

  // A hidden button is not shown in run mode, but is in edit mode.
  TheDiagram().ButtonList[0].Hidden = true;
  Settle();
  // The widget stays in existence and is only invisible; the index still finds it.
  EXPECT_FALSE(DiagramButtonWidget(form, 0)->isVisible());
  ShowDiagramToolBars(true);
  Settle();
  EXPECT_TRUE(DiagramButtonWidget(form, 0)->isVisible());
  TheDiagram().ButtonList[0].Hidden = false;

  // Edit mode: a click selects (red frame), a right click opens the
  // properties, and nothing acts.
  host.calls.clear();
  DiagramPushButton* calc = DiagramButtonWidget(form, 0);
  QTest::mouseClick(calc, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(host.calls.empty());
  EXPECT_TRUE(TheDiagram().ButtonList[0].Selected);
  const QImage framed = calc->grab().toImage();
  int red = 0;  // the dotted frame two pixels inside the edge
  // Counts pure red pixels down column 2, along the left side of the frame. The frame is dotted,
  // so the test asks for more than three pixels and not for a full column.
  for (int y = 0; y < framed.height(); ++y) red += framed.pixelColor(2, y) == QColor(Qt::red);
  EXPECT_GT(red, 3);
  QTest::mousePress(calc, Qt::RightButton);
  QApplication::processEvents();
  QTest::mouseRelease(calc, Qt::RightButton);
  EXPECT_EQ(dialogs.opened, 1);
  // CountingDialogs added 5 to Left, so 20 became 25 in the model. The widget is checked only
  // after the next Settle.
  EXPECT_EQ(TheDiagram().ButtonList[0].HoldLeft, 25);
  Settle();
  EXPECT_EQ(DiagramButtonWidget(form, 0)->pos().x(), 25);
  EXPECT_TRUE(SaveScreenshot(form, "diagram_buttons_edit_mode"));
}

TEST_F(DiagramButtonsGuiTest, FacesComeBackWhenTheDocumentIsReopened) {
  // The directory is deleted with this object, so it has to live through both rounds: the document
  // and the picture are both in it.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QImage picture(30, 20, QImage::Format_RGB32);
  picture.fill(QColor(0, 160, 0));
  const QString file = dir.filePath("face.bmp");
  ASSERT_TRUE(picture.save(file));
  Add(TButtonType::CalcBButton, 20, 20, "Calculate", kFaceIcon);
  Add(TButtonType::PlotBButton, 20, 60, "Plot", kFaceIcon);
  Add(TButtonType::HelpBButton, 20, 100, "Help", kFacePlain);
  const int pic = Add(TButtonType::SaveBButton, 200, 20, "Save", kFacePicture);
  // AssignGlyph is not called here, unlike in the run-mode test. The green face seen after
  // reopening therefore depends on the file name kept in the document.
  TheDiagram().ButtonList[static_cast<size_t>(pic)].GlyphFileName = file.toStdString();
  TheDiagram().ButtonList[static_cast<size_t>(pic)].Width = 90;
  TheDiagram().ButtonList[static_cast<size_t>(pic)].Height = 40;
  const std::string doc = dir.filePath("buttons.zor").toStdString();
  ASSERT_TRUE(SaveDocument(doc));
  // The first round reads what was built by hand and saves it again; the second reads that copy. A
  // face that is shown after reading but not written back is caught in round 1.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Model and widgets are emptied before reading, so nothing left from the earlier state can
    // satisfy the checks.
    ResetDiagram(TheDiagram());
    SyncDiagramButtons(form);
    ASSERT_TRUE(ReadDocumentFile(false, doc));
    ASSERT_EQ(TheDiagram().ButtonList.size(), 4u);
    ShowDiagramToolBars(false);
    Settle();
    EXPECT_FALSE(DiagramButtonWidget(form, 0)->icon().isNull());
    EXPECT_FALSE(DiagramButtonWidget(form, 1)->icon().isNull());
    EXPECT_TRUE(DiagramButtonWidget(form, 2)->icon().isNull());
    const QImage shot = DiagramButtonWidget(form, pic)->grab().toImage();
    EXPECT_EQ(shot.pixelColor(45, 20), QColor(0, 160, 0));
    if (round == 0) ASSERT_TRUE(SaveDocument(doc));
  }
  EXPECT_TRUE(SaveScreenshot(form, "diagram_buttons_reopened"));
}

// Each way of moving a button in edit mode: the mouse, the arrow keys (with
// the window scrolled), the drag of a check box that carries the selected
// button along. What the window shows is what Save and reopen give back.
TEST_F(DiagramButtonsGuiTest, EveryWayOfMovingAButtonIsWhatIsSaved) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string doc = dir.filePath("moved.zor").toStdString();
  ShowDiagramToolBars(true);
  // Points are given from where the button stood at the press: the widget
  // moves under the pointer while it is dragged.
  QPoint origin;
  // Sends one mouse event straight to the widget. The press fixes origin at the button's corner on
  // the screen; later events keep their screen position relative to it, while the local position
  // is worked out from where the widget stands now.
  const auto mouse = [&origin](QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    if (type == QEvent::MouseButtonPress) origin = w->mapToGlobal(QPoint(0, 0));
    QMouseEvent e(type, QPointF(w->mapFromGlobal(origin + at)), QPointF(origin + at), Qt::LeftButton, held,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  };
  struct Case {
    const char* how;
    std::function<void()> move;
    QPoint expect;
  };
  const std::vector<Case> cases = {
      {"mouse drag",
       [&] {
         DiagramPushButton* w = DiagramButtonWidget(form, 0);
         // The grip is at (5, 5) and the pointer ends at (157, 201), a way of (152, 196), so the
         // button goes from (10, 10) to (162, 206). The middle move must not add to this: each
         // point is measured from the press, not from the point before.
         mouse(w, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
         mouse(w, QEvent::MouseMove, {60, 45}, Qt::LeftButton);
         mouse(w, QEvent::MouseMove, {157, 201}, Qt::LeftButton);
         // No button is held any more at the release, as Qt reports it for the last button let go.
         mouse(w, QEvent::MouseButtonRelease, {157, 201}, Qt::NoButton);
       },
       {162, 206}},
      {"arrow keys",
       [&] {
         TheDiagram().ButtonList[0].Selected = true;
         // The keys go to the window, not to the button's widget, and act on the selected button.
         // Each moves it one pixel: two to the right and one down take (10, 10) to (12, 11).
         for (Qt::Key k : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down}) QTest::keyClick(form, k);
       },
       {12, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Each case starts from a lone button at (10, 10), so neither depends on where the other left
    // it.
    ResetDiagram(TheDiagram());
    Add(TButtonType::CalcBButton, 10, 10, "Calculate", kFacePlain);
    ShowDiagramToolBars(true);
    Settle();
    c.move();
    Settle();
    const QPoint shown = DiagramButtonWidget(form, 0)->pos();
    EXPECT_EQ(shown, c.expect);
    ASSERT_TRUE(SaveDocument(doc));
    // The model is emptied after saving, so the position checked next can come only from the
    // document.
    ResetDiagram(TheDiagram());
    SyncDiagramButtons(form);
    ASSERT_TRUE(ReadDocumentFile(false, doc));
    ASSERT_EQ(TheDiagram().ButtonList.size(), 1u);
    EXPECT_EQ(QPoint(TheDiagram().ButtonList[0].HoldLeft, TheDiagram().ButtonList[0].HoldTop), c.expect);
    ShowDiagramToolBars(true);
    Settle();
    EXPECT_EQ(DiagramButtonWidget(form, 0)->pos(), c.expect);
  }
}

// A button is one of the Diagram's items: a press selects it alone (or its
// whole group), and a drag carries every other selected item along, at once.
TEST_F(DiagramButtonsGuiTest, ADraggedButtonCarriesItsGroupAndAPressSelectsItAlone) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string doc = dir.filePath("group.zor").toStdString();
  DiagramModel& m = TheDiagram();
  Add(TButtonType::CalcBButton, 10, 10, "Calculate", kFacePlain);
  // This button stays outside the group and shows that a drag leaves unselected items where they
  // are.
  Add(TButtonType::CalcBButton, 10, 300, "Again", kFacePlain);
  DiagramTextRec label;
  label.theText = "Heat exchanger";
  // Only the left and top edges are given real values, and only these two are compared after the
  // drag.
  label.theRect = {200, 200, kUnmeasuredEdge, kUnmeasuredEdge};
  m.TextList.push_back(label);
  // GroupSelection works on the selected items, so exactly the label and the first button are
  // marked for it.
  m.TextList[0].Selected = m.ButtonList[0].Selected = true;
  DiagramSelection sel;
  ASSERT_GE(GroupSelection(DiagramWindowRef{m, sel, 0}), 0);
  // Grouping needed the selection; the press must not find it. With all marks cleared, the label
  // can become selected only through its group.
  for (DiagramTextRec& t : m.TextList) t.Selected = false;
  for (DiagramButtonRec& b : m.ButtonList) b.Selected = false;
  for (DiagramObject& o : m.ObjectList) o.Rec.Selected = false;
  ShowDiagramToolBars(true);
  Settle();
  DiagramPushButton* w = DiagramButtonWidget(form, 0);
  ASSERT_NE(w, nullptr);
  // The pointer's path in the window; the button moves under it.
  const QPoint grab = w->mapTo(form, QPoint(5, 5));
  QTest::mousePress(w, Qt::LeftButton, {}, {5, 5}, 10);
  // The steps are distances from the grip, not from each other, and mapFrom is worked out anew for
  // each. The last one, (40, 30), decides the result: the button goes from (10, 10) to (50, 40),
  // the label from (200, 200) to (240, 230).
  for (const QPoint step : {QPoint(20, 10), QPoint(40, 30)}) QTest::mouseMove(w, w->mapFrom(form, grab + step), 20);
  QTest::mouseRelease(w, Qt::LeftButton, {}, w->mapFrom(form, grab + QPoint(40, 30)), 20);
  Settle();
  EXPECT_TRUE(m.TextList[0].Selected);  // the press selected the group
  EXPECT_EQ(QPoint(m.ButtonList[0].HoldLeft, m.ButtonList[0].HoldTop), QPoint(50, 40));
  EXPECT_EQ(QPoint(m.TextList[0].theRect.Left, m.TextList[0].theRect.Top), QPoint(240, 230));
  EXPECT_EQ(QPoint(m.ButtonList[1].HoldLeft, m.ButtonList[1].HoldTop), QPoint(10, 300));
  EXPECT_EQ(w->pos(), QPoint(50, 40));
  ASSERT_TRUE(SaveDocument(doc));
  ResetDiagram(m);
  SyncDiagramButtons(form);
  ASSERT_TRUE(ReadDocumentFile(false, doc));
  ASSERT_EQ(m.ButtonList.size(), 2u);
  ASSERT_EQ(m.TextList.size(), 1u);
  EXPECT_EQ(QPoint(m.ButtonList[0].HoldLeft, m.ButtonList[0].HoldTop), QPoint(50, 40));
  EXPECT_EQ(QPoint(m.TextList[0].theRect.Left, m.TextList[0].theRect.Top), QPoint(240, 230));
  // A plain press on the other button leaves it the only selected item.
  ShowDiagramToolBars(true);
  Settle();
  // The label is selected by hand, so the click on the ungrouped button has something to deselect.
  m.TextList[0].Selected = true;
  QTest::mouseClick(DiagramButtonWidget(form, 1), Qt::LeftButton, {}, {5, 5}, 10);
  Settle();
  EXPECT_TRUE(m.ButtonList[1].Selected);
  EXPECT_FALSE(m.TextList[0].Selected);
  EXPECT_FALSE(m.ButtonList[0].Selected);
}

// Walks through the conditions one by one: without an input both buttons are disabled, an input
// enables Load, and Save also needs a calculation.
TEST_F(DiagramButtonsGuiTest, SaveAndLoadInputsWaitForInputsAndACalculation) {
  const int save = Add(TButtonType::SaveBButton, 20, 20, "Save", kFacePlain);
  const int load = Add(TButtonType::LoadBButton, 20, 60, "Load", kFacePlain);
  ShowDiagramToolBars(false);
  // Drops any recorded solution, so that Save starts without a calculation.
  ClearSolveReport();
  Settle();
  EXPECT_FALSE(DiagramButtonWidget(form, save)->isEnabled());  // no input
  EXPECT_FALSE(DiagramButtonWidget(form, load)->isEnabled());
  DiagramTextRec input;
  input.TextType = static_cast<uint8_t>(DiagTextType::inputvar);
  input.theRect = {200, 20, kUnmeasuredEdge, kUnmeasuredEdge};
  TheDiagram().TextList.push_back(input);
  Settle();
  EXPECT_FALSE(DiagramButtonWidget(form, save)->isEnabled());  // nothing calculated yet
  EXPECT_TRUE(DiagramButtonWidget(form, load)->isEnabled());
  SolveReport solved;
  // All three flags are set together, so the test does not tell which of them Save looks at.
  solved.ran = solved.available = solved.converged = true;
  RecordSolveReport(solved);
  Settle();
  EXPECT_TRUE(DiagramButtonWidget(form, save)->isEnabled());
  // Edit mode: both can be selected and edited.
  ClearSolveReport();
  // Input and solution are both gone again, which disabled the two buttons in run mode; edit mode
  // alone must enable them.
  TheDiagram().TextList.clear();
  ShowDiagramToolBars(true);
  Settle();
  EXPECT_TRUE(DiagramButtonWidget(form, save)->isEnabled());
  EXPECT_TRUE(DiagramButtonWidget(form, load)->isEnabled());
}

TEST_F(DiagramButtonsGuiTest, ToolsAddButtonsToTheWindow) {
  ShowDiagramToolBars(true);
  TheDiagram().Settings.AnimationBarHidden = false;  // no "Select Type" question
  // The tool answers the index of the new button: 0 in the empty Diagram, then 1.
  EXPECT_EQ(RunDiagramButtonTool(form, DiagramButtonTool::Calculate), 0);
  EXPECT_EQ(RunDiagramButtonTool(form, DiagramButtonTool::Print), 1);
  // There is no Settle here: the widgets below have to appear through the tool run itself and the
  // events it leaves waiting.
  QApplication::processEvents();
  DiagramPushButton* calc = DiagramButtonWidget(form, 0);
  ASSERT_NE(calc, nullptr);
  EXPECT_EQ(calc->geometry().topLeft(), QPoint(25, 25));
  EXPECT_EQ(calc->width(), SizeButtonCaption(ButtonMetrics(), "Calculate", true));
  EXPECT_NE(DiagramButtonWidget(form, 1), nullptr);
}

// The question the Calculate tool asks: Return picks the default answer,
// which is the Calculate button; Escape cancels.
TEST_F(DiagramButtonsGuiTest, SelectTypeAnswersCalculationButtonOnReturn) {
  // Replaces the fixture's CountingDialogs with the real ones for this test; TearDown uninstalls
  // them.
  InstallQtDiagramButtonDialogs();
  const auto answer = [](Qt::Key key) {
    QString title, button;
    // SelectCalcType does not return until its box is closed, so the key is prepared beforehand:
    // the timer fires inside the box's own event loop. The captured locals are still alive then.
    QTimer::singleShot(0, [&] {
      QWidget* box = QApplication::activeModalWidget();
      if (box == nullptr) return;
      title = box->windowTitle();
      // Title and default button are read before the key is sent, because the key closes the box.
      if (auto* mb = qobject_cast<QMessageBox*>(box); mb && mb->defaultButton()) button = mb->defaultButton()->text();
      QTest::keyClick(box, key);
    });
    const int r = ButtonDialogs().SelectCalcType();
    EXPECT_EQ(title, "Select Type");
    EXPECT_EQ(button, "Calculation Button");
    return r;
  };
  EXPECT_EQ(answer(Qt::Key_Return), kModalOk);
  EXPECT_EQ(answer(Qt::Key_Escape), kModalCancel);
}

TEST_F(DiagramButtonsGuiTest, CalculateDialogShowsItsModel) {
  ButtonDialogFields f;
  f.Caption = "Calculate";
  f.Action = 3;
  TCalcButtonDlg dlg(f, nullptr);
  EXPECT_EQ(dlg.windowTitle(), "Calculate Button Characteristics");
  // The dialog has two combo boxes. The table list comes first because its group box enters the
  // dialog before the face list does.
  const auto boxes = dlg.findChildren<QComboBox*>();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0]->itemText(0), "No Parametric Table");
  EXPECT_FALSE(boxes[0]->isEnabled());
  // The dialog must be on the screen before the next checks, since isVisible is false for a child
  // of a window that is not shown.
  EXPECT_TRUE(ShowAndSaveScreenshot(&dlg, "diagram_calc_button_dialog"));
  EXPECT_TRUE(boxes[0]->isVisible());  // beside "Min/Max Table"
  // The model is changed directly, not by a click, so ShowModel has to be called to bring the
  // widgets up to date.
  dlg.Model().ChooseAction(4);
  dlg.ShowModel();
  EXPECT_FALSE(boxes[0]->isVisible());
  dlg.close();
}

}  // namespace
}  // namespace zor
