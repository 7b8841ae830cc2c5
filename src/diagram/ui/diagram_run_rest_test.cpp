// A Diagram window on the screen, the rest of run mode: drop-downs in edit
// mode (Ctrl hands the press to the window's own mouse handling), the browse
// dialog of "Browse for filename" inputs, the child window's Up and Main
// buttons clear of the window's corner, and the edit-mode tool palette clear
// of the items (screenshots of each).
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QPainter>
#include <QRadioButton>
#include <QTimer>
#include <fstream>
#include <iterator>
#include <QSlider>
#include <QStyleOptionComboBox>
#include <QStyle>
#include <functional>
#include <QTest>

#include "app/child_windows.h"
#include "app/commands.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/numformat.h"
#include "core/run_context.h"
#include "core/ui/screenshot.h"
#include "diagram/diagram_model.h"
#include "diagram/run_items.h"
#include "diagram/controls.h"
#include "diagram/diagram_draw_rules.h"
#include "diagram/draw/diagram_text.h"
#include "equations/compile_state.h"
#include "equations/driver.h"
#include "equations/solution_state.h"
#include "documents/doc_io.h"
#include "diagram/ui/diagram_edit.h"
#include "analyses/solve_table.h"
#include "core/message_ids.h"
#include "diagram/buttons.h"
#include "diagram/inputs_file.h"
#include "diagram/controls.h"
#include "diagram/run_items.h"
#include "shell/diagram_run_hosts.h"
#include "diagram/ui/diagram_animation_bar.h"
#include "diagram/ui/diagram_buttons.h"
#include "shell/ui/diagram_button_host.h"
#include "tables/table_model.h"
#include "diagram/ui/diagram_window_test_fixture.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/diagram_run.h"
#include "equations/vartable.h"
#include "shell/file_commands.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"

namespace zor {
namespace {

class DiagramRunRestTest : public testing_support::DiagramWindowTest {
 protected:
  void SetUp() override {
    DiagramWindowTest::SetUp();
    InstallFileDialogHost(&files);
  }
  void TearDown() override {
    InstallFileDialogHost(nullptr);
    DiagramWindowTest::TearDown();
  }
  int Var(const char* name, double value, bool isString = false) {
    const int k = FindOrAddVariable(name);
    MainBlock().Var(k).Value = value;
    MainBlock().Var(k).isStringVar = isString;
    return k;
  }
  DiagramTextRec& Input(int k, SmallRect r, const std::string& text) {
    DiagramTextRec t;
    t.TextType = static_cast<uint8_t>(DiagTextType::inputvar);
    t.VarNo = static_cast<int16_t>(k);
    t.theRect = r;
    t.theText = text;
    TheDiagram().TextList.push_back(t);
    return TheDiagram().TextList.back();
  }
  ScriptedFileDialogHost files;
};

// The sample document opened and solved as the menu's Solve does it, with
// its Diagram window shown: the Diagram's inputs take part and nothing is
// reported.
TEST_F(DiagramRunRestTest, TheSampleDocumentSolvesFromTheWindow) {
  const std::string file = std::string(__FILE__);
  ASSERT_TRUE(ReadDocumentFile(false, file.substr(0, file.rfind("/ui/")) + "/testdata/diagram.zor"));
  Show();
  ASSERT_TRUE(TheDiagram().MainVisible);
  const int shown = alerts.count;
  ASSERT_TRUE(Commands().Run("Solve"));
  EXPECT_EQ(alerts.count, shown) << alerts.last_text;
  BlockRec& b = MainBlock();
  const int x = VariableIndexByName(b, "x"), y = VariableIndexByName(b, "y");
  ASSERT_GT(x, 0);
  ASSERT_GT(y, 0);
  EXPECT_NE(b.Var(x).Value, 3);  // the slider's value, not the equations' own
  EXPECT_DOUBLE_EQ(b.Var(y).Value, 4 * b.Var(x).Value + 1);
}

// In run mode every input control changes the equations as a typed input
// does: the outputs that are unknowns of the equations keep the last
// calculation's results, greyed until the next one, never the guesses a
// recompile leaves ("a = 1"). An output that follows directly from the
// inputs (c = F*x + G) is solved by the update and drawn as current. One
// case for each way of changing an input through a control.
TEST_F(DiagramRunRestTest, AControlChangeGreysTheLastResultsAsATypedInputDoes) {
  DiagramModel& m = TheDiagram();
  m.Settings.ToolBarVisible = false;  // run mode
  Editor().SetText("a + b = F*x + G + StringLen(Mode$)\na - b = 1\nc = F*x + G\n");
  const int x = Var("x", 2);
  MainBlock().Var(x).Lower = 0;
  MainBlock().Var(x).Upper = 10;
  Input(x, {20, 20, 120, 40}, "2").Slider = DiagramSlider{};
  const int mode = Var("Mode$", InternString("low"), true);
  DiagramTextRec& dd = Input(mode, {20, 90, 200, 112}, "low");
  dd.DropDown = DiagramDropDown{{"low//", "higher//"}};
  dd.DropDownIndex = 0;
  DiagramCheckBoxRec c;
  c.Caption = "Fouled";
  c.HoldLeft = 250, c.HoldTop = 20;
  c.DoWhenChecked = {"G = 10"};
  c.DowhenNotChecked = {"G = 0"};
  c.ExecuteonChange = true;
  m.CheckButtonList.push_back(c);
  DiagramRadioGroupRec g;
  g.Caption = "Flow";
  g.HoldLeft = 250, g.HoldTop = 60, g.Width = 200, g.Height = 90;
  g.Items = {"Counter", "Parallel"};
  g.DowhenChecked = {{"F = 1"}, {"F = 2"}};
  g.ItemIndex = 0;
  g.ExecuteonChange = true;
  g.Color = kDiagramWhite;
  m.RadioGroupList.push_back(g);
  DiagramTextRec out;
  out.TextType = static_cast<uint8_t>(DiagTextType::outputvar);
  out.theRect = {20, 180, 200, 200};
  out.ShowVar = true;
  m.TextList.push_back(out);
  const size_t outItem = m.TextList.size() - 1;
  out.theRect = {20, 210, 200, 230};
  m.TextList.push_back(out);
  const size_t directItem = m.TextList.size() - 1;
  Show();
  DiagramRunView* v = AttachRunView(main);

  // The output's text as the window draws it, and whether it is greyed.
  const auto shown = [&](bool& grey, size_t item) {
    DiagramTextContext ctx;
    ctx.draw.editMode = false;
    ctx.solutionCurrent = SolutionAvailable();
    std::string s = DiagramItemText(m.TextList[item], ctx, MainBlockVars(), MainBlockValues());
    grey = s.find(kGreyToggle) != std::string::npos;
    std::erase(s, kGreyToggle);
    return s;
  };
  // The darkest pixel of the output's last digit on the screen (its
  // rightmost drawn columns): black text, or grey.
  const auto darkest = [&](size_t item) {
    main->repaint();
    const QImage shot = main->grab().toImage();
    const SmallRect& r = m.TextList[item].theRect;
    const auto column = [&](int px) {
      int dark = 255;
      for (int y = std::max<int>(r.Top, 0); y <= r.Bottom && y < shot.height(); ++y)
        dark = std::min(dark, qGray(shot.pixel(px, y)));
      return dark;
    };
    int right = std::min<int>(r.Right + 4, shot.width() - 1);
    while (right > r.Left && column(right) > 230) --right;
    int dark = 255;
    for (int px = std::max<int>(r.Left, right - 4); px <= right; ++px) dark = std::min(dark, column(px));
    return dark;
  };
  const auto press = [](QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
  };
  const struct {
    const char* how;
    std::function<void()> change;
  } cases[] = {
      {"radio button", [&] { press(v->RadioGroup(0)->findChildren<QRadioButton*>().value(1)); }},
      {"check box", [&] { press(v->CheckBox(0)); }},
      {"slider dragged",
       [&] {
         QSlider* sl = v->Slider(0);
         sl->setSliderDown(true);
         sl->setSliderPosition(sl->sliderPosition() + 100);
         sl->setSliderDown(false);
       }},
      {"slider moved by a key", [&] { QTest::keyClick(v->Slider(0), Qt::Key_PageUp); }},
      {"drop-down entry",
       [&] {
         // The entry the user picks from the open list.
         QComboBox* combo = v->DropDown(1);
         ASSERT_NE(combo, nullptr);
         // The list shows the entries' captions, not the "//" before their
         // (here empty) statements.
         EXPECT_EQ(combo->itemText(0), "low");
         EXPECT_EQ(combo->itemText(1), "higher");
         combo->setCurrentIndex(1);
         emit combo->activated(1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    ASSERT_TRUE(Commands().Run("Solve"));
    QApplication::processEvents();
    const int ka = VariableIndexByName(MainBlock(), "a");
    ASSERT_GT(ka, 0);
    const double solved = MainBlock().Var(ka).Value;
    m.TextList[outItem].VarNo = static_cast<int16_t>(ka);
    m.TextList[directItem].VarNo = static_cast<int16_t>(VariableIndexByName(MainBlock(), "c"));
    RedrawDiagramWindows();
    QApplication::processEvents();
    bool grey = true;
    const std::string before = shown(grey, outItem);
    EXPECT_FALSE(grey);
    EXPECT_LT(darkest(outItem), 64);  // black
    const double x0 = MainBlock().Var(VariableIndexByName(MainBlock(), "x")).Value;
    const std::string mode0 = m.TextList[1].theText;
    c.change();
    QApplication::processEvents();
    // The input did change.
    const int kx = VariableIndexByName(MainBlock(), "x");
    EXPECT_TRUE(m.RadioGroupList[0].ItemIndex == 1 || m.CheckButtonList[0].Checked ||
                MainBlock().Var(kx).Value != x0 || m.TextList[1].DropDownIndex == 1);
    EXPECT_FALSE(SolutionAvailable());
    const int ka2 = VariableIndexByName(MainBlock(), "a");
    ASSERT_GT(ka2, 0);
    EXPECT_EQ(MainBlock().Var(ka2).Value, solved);
    m.TextList[outItem].VarNo = static_cast<int16_t>(ka2);
    EXPECT_EQ(shown(grey, outItem), before);
    EXPECT_TRUE(grey);
    const int dark = darkest(outItem);
    EXPECT_GE(dark, 64);  // grey, not black
    EXPECT_LT(dark, 200);  // and drawn
    // c follows from the changed input alone: its new value, black.
    BlockRec& b = MainBlock();
    const auto value = [&b](const char* name) { return b.Var(VariableIndexByName(b, name)).Value; };
    const int kc = VariableIndexByName(b, "c");
    ASSERT_GT(kc, 0);
    m.TextList[directItem].VarNo = static_cast<int16_t>(kc);
    EXPECT_DOUBLE_EQ(value("c"), value("F") * value("x") + value("G"));
    EXPECT_EQ(shown(grey, directItem), "c = " + FormatNumber(value("c"), b.Var(kc).DisplayF));
    EXPECT_FALSE(grey);
    EXPECT_LT(darkest(directItem), 100);  // black (grey text is 128), a thin last digit included
    SaveScreenshot(main, "diagram_run_control_greys_results");
    // Back to the first state for the next case.
    m.RadioGroupList[0].ItemIndex = 0;
    m.CheckButtonList[0].Checked = false;
    m.TextList[1].DropDownIndex = 0;
    m.TextList[1].theText = mode0;
    MainBlock().Var(kx).Value = x0;
    AttachRunView(main)->Sync();
  }
}

// A string drop-down in run mode: its open list shows the entries as the
// closed box does ("alpha", not a Greek letter) unless the list is drawn
// formatted.
TEST_F(DiagramRunRestTest, ADropDownShowsEveryEntryWholeAndAsWritten) {
  DiagramModel& m = TheDiagram();
  m.Settings.ToolBarVisible = false;  // run mode
  const int f = Var("R$", InternString("R717"), true);
  DiagramTextRec& dd = Input(f, {20, 90, 60, 112}, "R717");
  dd.DropDown = DiagramDropDown{{"R717", "R134a", "alpha"}};
  dd.DropDownIndex = 0;
  dd.DropDownWidth = 30;
  Show();
  QComboBox* combo = AttachRunView(main)->DropDown(0);
  ASSERT_NE(combo, nullptr);
  const QModelIndex alpha = combo->model()->index(2, 0);
  auto drawn = [combo, alpha](const QAbstractItemDelegate& d) {
    QStyleOptionViewItem o;
    o.rect = QRect(0, 0, 120, 22);
    o.font = combo->font();
    o.palette = combo->palette();
    o.state = QStyle::State_Enabled;
    QImage img(120, 22, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    d.paint(&p, o, alpha);
    return img;
  };
  const QStyledItemDelegate plain;
  EXPECT_EQ(drawn(*combo->itemDelegate()), drawn(plain));
}

// A string drop-down in run mode shows its widest entry whole ("R134a", not
// "R13"), also in a larger font, and lies inside the frame the drawing
// measured and drew for it.
TEST_F(DiagramRunRestTest, ADropDownIsAsWideAsItsWidestEntryInsideItsFrame) {
  DiagramModel& m = TheDiagram();
  m.Settings.ToolBarVisible = false;  // run mode
  const int f = Var("R$", InternString("R717"), true);
  for (const int size : {10, 14}) {
    SCOPED_TRACE(size);
    m.TextList.clear();
    DiagramTextRec& dd = Input(f, {20, 90, 9999, 9999}, "R717");
    dd.DropDown = DiagramDropDown{{"R717", "R134a", "R22"}};
    dd.DropDownIndex = 0;
    dd.SizeNo = static_cast<int16_t>(size);
    Show();
    RedrawDiagramWindows();
    QApplication::processEvents();
    QComboBox* combo = AttachRunView(main)->DropDown(0);
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(1);
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.frame = combo->hasFrame();
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
    EXPECT_GE(field.width(), combo->fontMetrics().horizontalAdvance("R134a"))
        << combo->width() << " wide, field " << field.width() << ", font " << combo->font().family().toStdString()
        << " " << combo->font().pixelSize() << " px";
    const DiagramTextRec& t = m.TextList[0];
    const QRect frame(QPoint(t.theRect.Left + t.VarNameWidth, t.theRect.Top) - main->ScrollOffset(),
                      QPoint(t.theRect.Right - 1, t.theRect.Bottom - 1) - main->ScrollOffset());
    EXPECT_TRUE(frame.contains(combo->geometry())) << "frame " << frame.x() << "," << frame.y() << " "
                                                   << frame.width() << "x" << frame.height() << ", box "
                                                   << combo->x() << "," << combo->y() << " " << combo->width()
                                                   << "x" << combo->height();
    SaveScreenshot(main, QString("diagram_dropdown_widest_entry_%1").arg(size));
  }
}

TEST_F(DiagramRunRestTest, DropDownInEditModeSelectsAndCtrlDragsTheItem) {
  DiagramModel& m = TheDiagram();
  m.Settings.ToolBarVisible = true;  // edit mode
  const int f = Var("Fluid$", InternString("Water"), true);
  DiagramTextRec& dd = Input(f, {20, 90, 200, 112}, "Water");
  dd.DropDown = DiagramDropDown{{"Water", "Air", "R134a"}};
  dd.DropDownIndex = 0;
  Show();
  QComboBox* combo = AttachRunView(main)->DropDown(0);
  ASSERT_NE(combo, nullptr);
  EXPECT_TRUE(combo->isEnabled());
  const QPoint c = combo->rect().center();

  // A plain press toggles the item's selection; the list stays closed.
  QTest::mouseClick(combo, Qt::LeftButton, {}, c);
  EXPECT_TRUE(m.TextList[0].Selected);
  EXPECT_FALSE(combo->view()->isVisible());
  QTest::mouseClick(combo, Qt::LeftButton, {}, c + QPoint(20, 0), 600);  // not a double click
  EXPECT_FALSE(m.TextList[0].Selected);

  // Ctrl: the press, the moves and the release are the window's, which
  // selects the item and drags it (moves count after the drag delay).
  auto send = [combo](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons, int ms) {
    QMouseEvent e(type, QPointF(at), combo->mapToGlobal(QPointF(at)), button, buttons, Qt::ControlModifier);
    e.setTimestamp(static_cast<quint64>(ms));
    QApplication::sendEvent(combo, &e);
  };
  send(QEvent::MouseButtonPress, c, Qt::LeftButton, Qt::LeftButton, 100000);
  EXPECT_TRUE(m.TextList[0].Selected);
  for (int step = 1; step <= 4; ++step)
    send(QEvent::MouseMove, c + QPoint(10 * step, 8 * step), Qt::NoButton, Qt::LeftButton, 101000 + step);
  send(QEvent::MouseButtonRelease, c + QPoint(40, 32), Qt::LeftButton, Qt::NoButton, 102000);
  QApplication::processEvents();
  EXPECT_EQ(m.TextList[0].theRect.Left, 60);
  EXPECT_EQ(m.TextList[0].theRect.Top, 122);
  EXPECT_FALSE(combo->view()->isVisible());
  AttachRunView(main)->Sync();
  // The selection frame encloses the whole control, its right edge drawn
  // clear of it.
  main->repaint();
  AttachRunView(main)->Sync();
  const SmallRect& r = m.TextList[0].theRect;
  const QRect frame(QPoint(r.Left - 2, r.Top - 2), QPoint(r.Right + 2, r.Bottom + 2));
  EXPECT_TRUE(frame.contains(combo->geometry())) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                                 << frame.height();
  const QImage shot = main->grab().toImage();
  int red = 0;
  for (int y = combo->geometry().top(); y <= combo->geometry().bottom(); ++y) {
    const QColor px = shot.pixelColor(frame.right(), y);
    if (px.red() > 200 && px.green() < 80) ++red;
  }
  EXPECT_GT(red, 3);
  // Around the control, inside the selection frame, nothing else is drawn:
  // no frame of the drawing's own peeks out from under the control.
  int dark = 0;
  for (int y = r.Top; y <= r.Bottom; ++y)
    for (int x = r.Left; x <= r.Right; ++x) {
      if (combo->geometry().contains(QPoint(x, y))) continue;
      const QColor px = shot.pixelColor(x, y);
      if (qGray(px.rgb()) < 100 && px.red() < 150) ++dark;
    }
  EXPECT_EQ(dark, 0);
  EXPECT_TRUE(SaveScreenshot(main, "diagram_dropdown_edit_mode"));
}

TEST_F(DiagramRunRestTest, BrowseForFilenameInputAsksForTheFile) {
  TheDiagram().Settings.ToolBarVisible = false;  // run mode
  const int f = Var("DataFile$", InternString("none"), true);
  Input(f, {20, 20, 9999, 9999}, "none").SliderShowValue = true;
  Show();
  DiagramRunView* v = AttachRunView(main);
  QTest::mouseClick(main, Qt::LeftButton, {}, QPoint(25, 25));
  ASSERT_TRUE(v->Edit()->isVisible());
  EXPECT_EQ(files.count, 0);  // opening the box asks nothing yet

  files.answer = [](const FileDialogRequest&) { return std::string("/work/data/pump_curve.txt"); };
  QTest::mouseClick(v->Edit(), Qt::LeftButton);
  EXPECT_EQ(files.count, 1);
  EXPECT_EQ(files.last.Title, "Enter filename into string variable DataFile$");
  EXPECT_EQ(StringByIndex(static_cast<int>(MainBlock().Var(f).Value)), "/work/data/pump_curve.txt");
  EXPECT_FALSE(v->Edit()->isVisible());
  main->update();
  QApplication::processEvents();
  EXPECT_TRUE(SaveScreenshot(main, "diagram_browse_filename_input"));
}

TEST_F(DiagramRunRestTest, ChildButtonsAndEditPaletteKeepClearOfCornerAndItems) {
  DiagramModel& m = TheDiagram();
  HotAreaWindow w;
  w.DiagramWindowNo = 1;
  w.Caption = "Pump";
  m.HotAreaWindows.push_back(w);
  HotAreaRec h;
  h.Name = "Pump";
  h.Form = 0;
  m.HotAreaList.push_back(h);
  // An item at the top, where the palette first appears.
  DiagramTextRec t;
  t.theRect = {10, 10, 460, 40};
  t.theText = "Pump station";
  m.TextList.push_back(t);
  m.Settings.ToolBarVisible = true;
  Show();
  DiagramEditController* edit = DiagramEditing(main);
  ASSERT_NE(edit, nullptr);
  QFrame* palette = edit->ToolBar();
  ASSERT_TRUE(palette->isVisible());
  EXPECT_FALSE(palette->geometry().intersects(QRect(10, 10, 450, 30)));
  EXPECT_EQ(palette->geometry().right() + 1, main->width() - 4);  // at the right edge
  EXPECT_TRUE(SaveScreenshot(main, "diagram_edit_palette_placed"));

  m.Settings.ToolBarVisible = false;
  TDiagramForm* child = ShowDiagramWindow(1);
  ASSERT_NE(child, nullptr);
  QApplication::processEvents();
  DiagramRunView* v = AttachRunView(child);
  v->Sync();
  QPushButton* home = v->HomeButton();
  QPushButton* up = v->UpButton();
  ASSERT_NE(home, nullptr);
  ASSERT_NE(up, nullptr);
  // Clear of the corner, and of each other.
  EXPECT_EQ(child->width() - (home->geometry().right() + 1), 8);
  EXPECT_EQ(child->height() - (home->geometry().bottom() + 1), 8);
  EXPECT_EQ(home->geometry().left() - (up->geometry().right() + 1), 6);
  EXPECT_EQ(up->geometry().top(), home->geometry().top());
  EXPECT_TRUE(SaveScreenshot(child, "diagram_child_buttons_margin"));
}

// An input box shows the value the next calculation takes from it. The value
// 35 typed into the box, the document saved and opened again (File > Open
// compiles without calculating, which clears every value): the box shows 35,
// never the cleared value or the guess, and Solve takes 35.
TEST_F(DiagramRunRestTest, AnInputBoxShowsTheValueTheNextCalculationTakes) {
  DiagramModel& m = TheDiagram();
  m.Settings.ToolBarVisible = false;  // run mode
  m.MainVisible = true;
  Editor().SetText("y = 2*x\n");
  const int x = Var("x", 1);
  Input(x, {20, 20, 120, 40}, "1");
  Show();
  DiagramRunView* v = AttachRunView(main);
  QTest::mouseClick(main, Qt::LeftButton, {}, QPoint(25, 28));
  ASSERT_TRUE(v->Edit()->isVisible());
  v->Edit()->setText("35");
  QTest::keyClick(v->Edit(), Qt::Key_Return);
  ASSERT_FALSE(v->Edit()->isVisible());
  const std::string path = ::testing::TempDir() + "/input_box_value.zor";
  ASSERT_TRUE(SaveDocument(path));
  ASSERT_TRUE(OpenFileName(path));
  QApplication::processEvents();
  // The window shown again, as when it comes back after another one.
  ChildWindows().HideChild(kSlotDiagram);
  ChildWindows().ShowChild(kSlotDiagram);
  QApplication::processEvents();
  ASSERT_FALSE(m.TextList.empty());
  EXPECT_EQ(m.TextList[0].theText, "35");
  // A compile that only learns the variables (as the New Parametric Table
  // dialog makes one) takes no Diagram input: it leaves x cleared.
  {
    ScopedRunContext run;
    ActiveRun().NewTableCompiling = true;
    ClearError();
    CompileOnly = true;
    EquationsCompiled = false;
    EnsureCompiled(true);
    CompileOnly = false;
  }
  ChildWindows().HideChild(kSlotDiagram);
  ChildWindows().ShowChild(kSlotDiagram);
  QApplication::processEvents();
  EXPECT_EQ(m.TextList[0].theText, "35");
  ASSERT_TRUE(Commands().Run("Solve"));
  QApplication::processEvents();
  const int y = VariableIndexByName(MainBlock(), "y");
  ASSERT_GT(y, 0);
  EXPECT_DOUBLE_EQ(MainBlock().Var(y).Value, 70);
  ChildWindows().HideChild(kSlotDiagram);
  ChildWindows().ShowChild(kSlotDiagram);
  QApplication::processEvents();
  EXPECT_EQ(m.TextList[0].theText, "35");
}

// Save Inputs, change every kind of input, Load Inputs: each item shows the
// loaded value again (the typed box, the slider, the check box, the radio
// group), the results drawn for the changed inputs are out of date at once,
// and the next Solve takes the loaded inputs.
TEST_F(DiagramRunRestTest, LoadInputsRestoresEveryInputAndMarksTheResultsOutOfDate) {
  DiagramModel& m = TheDiagram();
  m.Settings.ToolBarVisible = false;  // run mode
  m.MainVisible = true;
  Editor().SetText("C = 10*A + 20*S + G + H\n");
  const int a = Var("A", 2);
  const int sv = Var("S", 5);
  MainBlock().Var(sv).Lower = 0;
  MainBlock().Var(sv).Upper = 10;
  Input(a, {20, 20, 120, 40}, "2");
  Input(sv, {20, 60, 120, 80}, "5").Slider = DiagramSlider{};
  const int c = Var("C", 0);
  DiagramTextRec out;
  out.TextType = static_cast<uint8_t>(DiagTextType::outputvar);
  out.VarNo = static_cast<int16_t>(c);
  out.theRect = {20, 140, 200, 160};
  m.TextList.push_back(out);
  DiagramCheckBoxRec box;
  box.Caption = "Fouled";
  box.HoldLeft = 250, box.HoldTop = 20;
  box.Checked = true;
  box.DoWhenChecked = {"G = 3"};
  box.DowhenNotChecked = {"G = 0"};
  m.CheckButtonList.push_back(box);
  DiagramRadioGroupRec radio;
  radio.Caption = "Mode";
  radio.HoldLeft = 250, radio.HoldTop = 60;
  radio.Width = 120, radio.Height = 70;
  radio.Items = {"low", "high"};
  radio.DowhenChecked = {{"H = 0"}, {"H = 500"}};
  radio.ItemIndex = radio.LastButtonChecked = 0;
  m.RadioGroupList.push_back(radio);
  DiagramButtonRec save = NewDiagramButton(TButtonType::SaveBButton, 0);
  save.HoldLeft = 20, save.HoldTop = 200, save.Width = 70, save.Height = 25, save.Caption = "Save";
  DiagramButtonRec load = save;
  load.ButtonType = TButtonType::LoadBButton;
  load.HoldLeft = 100, load.Caption = "Load";
  m.ButtonList = {save, load};
  InstallProgramDiagramButtons(frame.get());
  InstallDiagramRunHosts();  // the program's redraw after a load
  Show();
  DiagramRunView* v = AttachRunView(main);
  const auto value = [](const char* name) { return MainBlock().Var(VariableIndexByName(MainBlock(), name)).Value; };

  ASSERT_TRUE(Commands().Run("Solve"));
  QApplication::processEvents();
  EXPECT_DOUBLE_EQ(value("C"), 123);
  const std::string path = ::testing::TempDir() + "/load_inputs_round_trip.var";
  files.answer = [&](const FileDialogRequest&) { return path; };
  ASSERT_TRUE(SaveDiagramInputs(m, 0));

  // The user changes every input and calculates.
  QTest::mouseClick(main, Qt::LeftButton, {}, QPoint(25, 28));
  ASSERT_TRUE(v->Edit()->isVisible());
  v->Edit()->setText("7");
  QTest::keyClick(v->Edit(), Qt::Key_Return);
  QSlider* slider = v->Slider(1);
  ASSERT_NE(slider, nullptr);
  const int fivePosition = slider->value();
  slider->setValue(SliderPosition(5.5, 0, 10));
  QApplication::processEvents();
  QTest::mouseClick(v->CheckBox(0), Qt::LeftButton, {}, QPoint(8, v->CheckBox(0)->height() / 2));
  QRadioButton* high = v->RadioGroup(0)->findChildren<QRadioButton*>().value(1);
  ASSERT_NE(high, nullptr);
  QTest::mouseClick(high, Qt::LeftButton, {}, QPoint(8, high->height() / 2));
  QApplication::processEvents();
  ASSERT_TRUE(Commands().Run("Solve"));
  QApplication::processEvents();
  ASSERT_DOUBLE_EQ(value("C"), 70 + 110 + 0 + 500);
  ASSERT_TRUE(SolutionAvailable());

  // Load: through the button, as the user presses it.
  QTest::mouseClick(DiagramButtonWidget(main, 1), Qt::LeftButton, {}, QPoint(5, 5));
  QApplication::processEvents();
  QApplication::processEvents();  // the controls follow after the click's own redraw
  EXPECT_FALSE(SolutionAvailable());  // the results shown are out of date
  EXPECT_EQ(m.TextList[0].theText, "2");
  EXPECT_EQ(v->Slider(1)->value(), fivePosition);
  EXPECT_TRUE(m.CheckButtonList[0].Checked);
  EXPECT_TRUE(v->CheckBox(0)->isChecked());
  EXPECT_EQ(m.RadioGroupList[0].ItemIndex, 0);
  EXPECT_TRUE(v->RadioGroup(0)->findChildren<QRadioButton*>().value(0)->isChecked());
  EXPECT_TRUE(SaveScreenshot(main, "diagram_load_inputs_restored"));
  ASSERT_TRUE(Commands().Run("Solve"));
  QApplication::processEvents();
  EXPECT_DOUBLE_EQ(value("A"), 2);
  EXPECT_DOUBLE_EQ(value("S"), 5);
  EXPECT_DOUBLE_EQ(value("C"), 123);

  // A file that does not name A: A keeps the value the user typed, S comes
  // from the file.
  std::string text;
  {
    std::ifstream in(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::string withoutA;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    if (text.compare(at, 2, "A\t") != 0) withoutA += text.substr(at, end - at);
    at = end;
  }
  ASSERT_NE(withoutA.size(), text.size());
  const std::string partial = ::testing::TempDir() + "/load_inputs_without_a.var";
  std::ofstream(partial, std::ios::binary) << withoutA;
  QTest::mouseClick(main, Qt::LeftButton, {}, QPoint(25, 28));
  ASSERT_TRUE(v->Edit()->isVisible());
  v->Edit()->setText("9");
  QTest::keyClick(v->Edit(), Qt::Key_Return);
  v->Slider(1)->setValue(SliderPosition(7, 0, 10));
  QApplication::processEvents();
  files.answer = [&](const FileDialogRequest&) { return partial; };
  QTest::mouseClick(DiagramButtonWidget(main, 1), Qt::LeftButton, {}, QPoint(5, 5));
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(m.TextList[0].theText, "9");
  EXPECT_EQ(v->Slider(1)->value(), fivePosition);
  ASSERT_TRUE(Commands().Run("Solve"));
  QApplication::processEvents();
  EXPECT_DOUBLE_EQ(value("A"), 9);
  EXPECT_DOUBLE_EQ(value("S"), 5);
  InstallDiagramButtonHost(nullptr);
  InstallCalcButtonHost(nullptr);
  InstallDiagramControlHost(nullptr);
}

// A Calculate button that runs Solve Table without questions, pressed while
// the animation bar is shown: the runs animate the Diagram and every run is
// solved (the bar at rest shows Stop, which must not end them), and the bar
// is at rest again afterwards. Stop pressed during the runs ends them after
// the run being solved, says so, and keeps the runs solved so far.
TEST_F(DiagramRunRestTest, ACalculateButtonFillsEveryRunWithTheAnimationBarShown) {
  DiagramModel& m = TheDiagram();
  m.Settings.ToolBarVisible = false;
  m.MainVisible = true;
  Editor().SetText("y = 2*x\n");
  const int x = Var("x", 1), y = Var("y", 0);
  TableRec* t = NewParametricTable(5, {x, y}, "Table 1");
  ASSERT_NE(t, nullptr);
  for (int r = 1; r <= 5; ++r) t->SetCell(r, 1, r, true);
  Show();
  ShowAnimationBar(true);
  DiagramAnimationBar* bar = MainAnimationBar(false);
  ASSERT_NE(bar, nullptr);
  bar->SetPace(12);  // no waiting between frames
  QApplication::processEvents();
  ASSERT_EQ(bar->State().Down(), AnimationButton::Stop);
  const int shown = alerts.count;
  DoCalcButtonSolve(1, 0, true, false);
  QApplication::processEvents();
  for (int r = 1; r <= 5; ++r) {
    EXPECT_TRUE(t->IsSet(r, 2)) << "run " << r;
    EXPECT_DOUBLE_EQ(t->Cell(r, 2), 2.0 * r) << "run " << r;
  }
  EXPECT_EQ(alerts.count, shown) << alerts.last_text;
  EXPECT_TRUE(SolutionAvailable());
  EXPECT_EQ(bar->State().Down(), AnimationButton::Stop);
  EXPECT_FALSE(bar->State().Running());
  EXPECT_FALSE(ActiveRun().DiagramAnimating);
  EXPECT_TRUE(SaveScreenshot(main, "diagram_calc_button_table_with_bar"));

  // Stop during the runs: a slow pace, and Stop pressed while run 2 waits.
  for (int r = 1; r <= 5; ++r) t->SetCell(r, 2, 0, false);
  bar->SetPace(6);
  const int paceMs = PaceOfInterval(6, 0).PauseMs;
  QTimer::singleShot(paceMs + paceMs / 2, bar, [bar] { bar->Stop(); });
  DoCalcButtonSolve(1, 0, true, false);
  QApplication::processEvents();
  int solved = 0;
  while (solved < 5 && t->IsSet(solved + 1, 2)) ++solved;
  EXPECT_GE(solved, 1);
  EXPECT_LT(solved, 5);
  EXPECT_EQ(alerts.last_text, LoadMessage(kMsgCancelled));
  EXPECT_EQ(bar->State().Down(), AnimationButton::Stop);
  EXPECT_FALSE(bar->State().Running());
}

// A child Diagram window in edit mode: a left click on a check box selects
// it (so that it can be moved and copied) and leaves it as it was, as in the
// main window; the window's parts agree on its mode.
TEST_F(DiagramRunRestTest, AClickInAChildWindowInEditModeSelectsACheckBox) {
  DiagramModel& m = TheDiagram();
  HotAreaWindow w;
  w.DiagramWindowNo = 1;
  w.Caption = "Pump";
  m.HotAreaWindows.push_back(w);
  HotAreaRec h;
  h.Name = "Pump";
  h.Form = 0;
  m.HotAreaList.push_back(h);
  DiagramCheckBoxRec box;
  box.Caption = "Fouled";
  box.WindowNo = 1;
  box.HoldLeft = 40, box.HoldTop = 40, box.Width = 80, box.Height = 18;  // as the palette sizes it
  m.CheckButtonList.push_back(box);
  m.Settings.ToolBarVisible = false;  // the main window runs
  Show();
  TDiagramForm* child = ShowDiagramWindow(1);
  ASSERT_NE(child, nullptr);
  QApplication::processEvents();
  DiagramRunView* v = AttachRunView(child);
  v->ToggleMode();  // the child window to edit mode
  QApplication::processEvents();
  ASSERT_TRUE(m.HotAreaWindows[0].ToolBarVisible);
  DiagramEditController* edit = DiagramEditing(child);
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->ToolBar()->isVisible());
  QCheckBox* b = v->CheckBox(0);
  ASSERT_NE(b, nullptr);
  const QPoint at = b->geometry().topLeft() + QPoint(6, b->height() / 2);
  QTest::mouseClick(child, Qt::LeftButton, {}, at);
  QApplication::processEvents();
  EXPECT_FALSE(m.CheckButtonList[0].Checked);
  EXPECT_FALSE(b->isChecked());
  EXPECT_TRUE(m.CheckButtonList[0].Selected);
  EXPECT_TRUE(SaveScreenshot(child, "diagram_child_edit_checkbox_selected"));

  // Back to run mode from the child: the main window runs too (one mode for
  // the Diagram's windows), the child shows no palette and a click ticks the
  // box, as run mode does.
  v->ToggleMode();
  EXPECT_FALSE(m.Settings.ToolBarVisible);
  child->repaint();
  QApplication::processEvents();
  v->Sync();
  EXPECT_FALSE(edit->ToolBar()->isVisible());
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
  QApplication::processEvents();
  EXPECT_TRUE(m.CheckButtonList[0].Checked);
}

}  // namespace
}  // namespace zor
