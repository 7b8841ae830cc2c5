// The Diagram window in edit mode, driven by mouse events offscreen: select,
// drag and undo, the rubber band, both pop-up menus, a hot area being drawn,
// the drawing tools and grouping; the alignment, grid and zoom dialogs.
// Screenshots of each state are saved for review.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QButtonGroup>
#include <QClipboard>
#include <QMimeData>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/child_commands.h"
#include "app/child_windows.h"
#include "app/commands.h"
#include "app/edit_menu_rules.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/text_query.h"
#include "core/ui/screenshot.h"
#include "core/ui/when_modal.h"
#include "core/window_slots.h"
#include "diagram/buttons.h"
#include "diagram/editing.h"
#include "diagram/ui/diagram_edit.h"
#include "diagram/ui/diagram_edit_dialogs.h"
#include "diagram/ui/diagram_find_ui.h"
#include "equations/vartable.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/text_item_dlg.h"
#include "plots/ui/align_dialog.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"

namespace zor {
namespace {

DiagramObject Rect(int l, int t, int r, int b) {
  DiagramObject o;
  o.Rec.ObjectType = static_cast<uint8_t>(PlotObjectKind::Box);
  o.Rec.theRect = {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b)};
  o.Rec.LineNo = 1;
  o.Rec.FillColor = 0xC0FFC0;
  o.Rec.AspectRatio = 1.0f;
  return o;
}

struct NameHost : TextQueryHost {
  bool AskText(const std::string&, const std::string&, std::string& text) override {
    text = "Pumps";
    return true;
  }
};

class DiagramEditGui : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Alerts = &alerts;
    StartProgram(setup);
    InstallTextQueryHost(&names);
    frame = std::make_unique<MainFrame>("ZOR", 1024);
    frame->resize(900, 620);
    frame->Children().SetForm(kSlotDiagram, AttachDiagramWindow(frame.get()));
    form = MainDiagramForm();
    ASSERT_NE(form, nullptr);
    frame->show();
    ChildWindows().ShowChild(kSlotDiagram);
    ShowDiagramToolBars(true);
    DiagramModel& m = TheDiagram();
    m.ObjectList = {Rect(150, 60, 250, 120), Rect(300, 80, 380, 200)};
    ed = DiagramEditing(form);
    ASSERT_NE(ed, nullptr);
    QApplication::processEvents();
  }
  void TearDown() override {
    ShowDiagramToolBars(false);
    ResetDiagram(TheDiagram());
    frame.reset();
    InstallTextQueryHost(nullptr);
    InstallAlertHost(nullptr);
    ResetProgramState();
  }
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
    QTest::mousePress(form, Qt::LeftButton, mods, from, 10);
    QTest::mouseMove(form, (from + to) / 2, 300);
    QTest::mouseMove(form, to, 20);
    QTest::mouseRelease(form, Qt::LeftButton, mods, to, 20);
    QApplication::processEvents();
  }
  HeadlessAlertHost alerts;
  NameHost names;
  std::unique_ptr<MainFrame> frame;
  TDiagramForm* form = nullptr;
  DiagramEditController* ed = nullptr;
};

TEST_F(DiagramEditGui, TheStatusTextBelongsToTheDiagramWindowInEditModeOnly) {
  form->repaint();
  QStatusBar* bar = form->StatusBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  QTest::mouseMove(form, QPoint(200, 90));
  QApplication::processEvents();
  QStringList texts;
  for (QLabel* l : bar->findChildren<QLabel*>()) texts << l->text();
  EXPECT_EQ(texts, QStringList({" Cursor: 200, 90", " Main", " Rectangle"}));
  // No other window shows it: the main window has no status bar of its own.
  EXPECT_EQ(frame->findChildren<QStatusBar*>(), QList<QStatusBar*>({bar}));
  // Run mode shows no status bar, nor an empty strip.
  ShowDiagramToolBars(false);
  form->repaint();
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(frame->findChildren<QStatusBar*>(), QList<QStatusBar*>({bar}));
}

// A Diagram window left alone paints once and then waits: painting it never
// asks for another paint, in edit mode (with a button among its items) or in
// run mode.
TEST_F(DiagramEditGui, AnIdleWindowStopsPainting) {
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++paints;
      return false;
    }
  } counter;
  DiagramButtonRec b = NewDiagramButton(TButtonType::CalcBButton, 0);
  b.HoldLeft = 40, b.HoldTop = 300, b.Width = 90, b.Height = 25, b.Caption = "Calculate";
  TheDiagram().ButtonList.push_back(b);
  form->installEventFilter(&counter);
  for (const bool edit : {true, false}) {
    SCOPED_TRACE(edit ? "edit mode" : "run mode");
    ShowDiagramToolBars(edit);
    form->update();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 200) QApplication::processEvents(QEventLoop::AllEvents, 20);
    counter.paints = 0;
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 400) QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_LE(counter.paints, 1);
  }
  form->removeEventFilter(&counter);
}

// The status bar names what lies under the pointer. A change made through
// the item's dialog shows there at once, while the pointer rests on the item:
// the new variable's name, not the one the item had before.
TEST_F(DiagramEditGui, TheStatusBarNamesTheVariableAnItemsDialogGaveIt) {
  DiagramModel& m = TheDiagram();
  m.ObjectList.clear();
  const int tin = FindOrAddVariable("T_in"), tout = FindOrAddVariable("T_out");
  MainBlock().Var(tin).Value = 300;
  MainBlock().Var(tout).Value = 350;
  DiagramTextRec t;
  t.TextType = static_cast<uint8_t>(DiagTextType::inputvar);
  t.VarNo = static_cast<int16_t>(tin);
  t.theRect = {100, 100, 220, 122};
  t.theText = "300";
  m.TextList.push_back(t);
  RedrawDiagramWindows();
  form->repaint();  // measures the item
  QApplication::processEvents();
  const auto itemText = [&] {
    const QList<QLabel*> panels = form->StatusBar()->findChildren<QLabel*>();
    return panels.size() == 3 ? panels[2]->text().toStdString() : std::string("(no panels)");
  };
  const SmallRect& r = m.TextList[0].theRect;
  const QPoint over(r.Left + 4, (r.Top + r.Bottom) / 2);
  QTest::mouseMove(form, over);
  QApplication::processEvents();
  EXPECT_EQ(itemText(), " Text input for variable T_in");
  bool bound = false;
  WhenModalDialog([&](QDialog* d) {
    auto* dlg = qobject_cast<TDiagTextDlg*>(d);
    if (dlg == nullptr) {
      d->reject();
      return;
    }
    const QList<QListWidgetItem*> found = dlg->ListBox1->findItems("T_out", Qt::MatchExactly);
    if (found.size() == 1) {
      dlg->ListBox1->setCurrentItem(found[0]);
      bound = true;
    }
    dlg->OKBtn->click();
  });
  QTest::mouseDClick(form, Qt::LeftButton, {}, over, 10);
  QApplication::processEvents();
  ASSERT_TRUE(bound);
  ASSERT_EQ(m.TextList.size(), 1u);
  EXPECT_EQ(m.TextList[0].VarNo, tout);
  EXPECT_EQ(itemText(), " Text input for variable T_out");
  form->repaint();
  EXPECT_TRUE(SaveScreenshot(form, "diagram_edit_status_after_dialog"));
}

TEST_F(DiagramEditGui, ThePaletteOpensRightOfNewItemsWithPicturesOnItsTools) {
  EXPECT_EQ(ed->ToolBar()->pos(), QPoint(425, 15));
  const auto tools = ed->ToolBar()->findChildren<QToolButton*>();
  ASSERT_GE(tools.size(), 13);
  for (QToolButton* b : tools) {
    SCOPED_TRACE(b->toolTip().toStdString());
    EXPECT_FALSE(b->icon().isNull());
    EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
  }
  EXPECT_TRUE(SaveScreenshot(ed->ToolBar(), "diagram_edit_palette"));
}

TEST_F(DiagramEditGui, SelectDragUndoAndTheRubberBand) {
  DiagramModel& m = TheDiagram();
  ASSERT_TRUE(ed->ToolBar()->isVisible());
  QTest::mouseClick(form, Qt::LeftButton, {}, QPoint(200, 90), 10);
  EXPECT_TRUE(m.ObjectList[0].Rec.Selected);
  EXPECT_FALSE(m.ObjectList[1].Rec.Selected);
  Drag(QPoint(200, 90), QPoint(230, 130));
  EXPECT_EQ(m.ObjectList[0].Rec.theRect, (SmallRect{180, 100, 280, 160}));
  EXPECT_TRUE(SaveScreenshot(form, "diagram_edit_selection"));
  // Undo through the Edit menu's commands.
  ChildWindowCommands* cmd = ChildCommands(kSlotDiagram);
  ASSERT_NE(cmd, nullptr);
  EXPECT_TRUE(cmd->Queries().canUndo);
  cmd->Undo();
  EXPECT_EQ(m.ObjectList[0].Rec.theRect, (SmallRect{150, 60, 250, 120}));
  // A rubber band around both rectangles, shown half-way.
  QTest::mousePress(form, Qt::LeftButton, {}, QPoint(120, 40), 10);
  QTest::mouseMove(form, QPoint(400, 230), 300);
  QApplication::processEvents();
  EXPECT_EQ(ed->Mouse().Drag(), DiagramDrag::Band);
  EXPECT_TRUE(SaveScreenshot(form, "diagram_edit_rubber_band"));
  QTest::mouseRelease(form, Qt::LeftButton, {}, QPoint(400, 230), 10);
  EXPECT_TRUE(m.ObjectList[0].Rec.Selected && m.ObjectList[1].Rec.Selected);
  EXPECT_TRUE(ed->ToolButton(DiagramToolButton::Group)->isEnabled());
  EXPECT_EQ(cmd->Queries().diagramObjects, 2);
  // Arrow keys nudge; Delete removes and Undo brings back.
  QTest::keyClick(form, Qt::Key_Right);
  EXPECT_EQ(m.ObjectList[0].Rec.theRect.Left, 151);
  QTest::keyClick(form, Qt::Key_Delete);
  EXPECT_TRUE(m.ObjectList.empty());
  ed->Undo();
  EXPECT_EQ(m.ObjectList.size(), 2u);
}

TEST_F(DiagramEditGui, MenusAndHotArea) {
  DiagramModel& m = TheDiagram();
  QTest::mouseClick(form, Qt::RightButton, {}, QPoint(200, 90), 10);
  QApplication::processEvents();
  ASSERT_TRUE(ed->ObjectMenu()->isVisible());
  EXPECT_EQ(ed->ObjectMenu()->actions().size(), 21);  // 15 entries, 6 separators
  EXPECT_TRUE(SaveScreenshot(ed->ObjectMenu(), "diagram_edit_object_menu"));
  ed->ObjectMenu()->close();
  // Both rectangles selected: the group menu.
  SelectAllItems({m, ed->Selection(), 0, true});
  QTest::mouseClick(form, Qt::RightButton, {}, QPoint(500, 300), 10);
  QApplication::processEvents();
  ASSERT_TRUE(ed->GroupMenu()->isVisible());
  EXPECT_TRUE(SaveScreenshot(ed->GroupMenu(), "diagram_edit_group_menu"));
  ed->GroupMenu()->close();
  // A hot area drawn with Ctrl+Shift.
  const Qt::KeyboardModifiers cs = Qt::ControlModifier | Qt::ShiftModifier;
  QTest::mousePress(form, Qt::LeftButton, cs, QPoint(420, 220), 10);
  QTest::mouseMove(form, QPoint(520, 300), 50);
  QApplication::processEvents();
  EXPECT_EQ(ed->Mouse().Drag(), DiagramDrag::HotArea);
  EXPECT_TRUE(SaveScreenshot(form, "diagram_edit_hot_area"));
  QTest::mouseRelease(form, Qt::LeftButton, cs, QPoint(520, 300), 10);
  ASSERT_EQ(m.HotAreaList.size(), 1u);
  EXPECT_EQ(m.HotAreaList[0].Name, "Pumps");
  EXPECT_EQ(m.HotAreaList[0].theRect, (SmallRect{420, 220, 520, 300}));
  EXPECT_NE(HotAreaForm(1), nullptr);
}

// Search > Find and Next reach the Diagram in front: the name asked for is
// looked up, the items tied to it are selected one after the other and the
// list wraps; a name that is no variable finds nothing.
TEST_F(DiagramEditGui, SearchFindAndNextStepThroughTheItemsOfAVariable) {
  DiagramModel& m = TheDiagram();
  const int k = FindOrAddVariable("PUMPS");
  m.ObjectList[0].Rec.FillColorVarNo = static_cast<int16_t>(k);
  m.ObjectList[1].Rec.HideVarNo = static_cast<int16_t>(k);
  m.ObjectList[1].Rec.AngleVarNo = static_cast<int16_t>(k);  // a second match: listed once
  ASSERT_EQ(ChildWindows().ActiveChild(), kSlotDiagram);
  auto selected = [&m] { return std::pair{m.ObjectList[0].Rec.Selected, m.ObjectList[1].Rec.Selected}; };
  // The menu's state as the main window works it out when the menu opens.
  auto refreshMenu = [] {
    SearchMenuContext c;
    c.windowTag = kSlotDiagram;
    c.q = ChildCommands(kSlotDiagram)->Queries();
    CurrentSearchMenu() = SearchMenuRules(c);
  };
  refreshMenu();
  ASSERT_TRUE(Commands().Run("SearchFind"));  // the name host answers "Pumps"
  EXPECT_EQ(DiagramFindResults().Items().size(), 2u);
  EXPECT_EQ(selected(), std::pair(true, false));
  const ChildEditQueries q = ChildCommands(kSlotDiagram)->Queries();
  EXPECT_EQ(q.diagramFindCount, 2);
  EXPECT_EQ(q.diagramFindIndex, 1);
  refreshMenu();
  ASSERT_TRUE(Commands().Run("SearchNext"));
  EXPECT_EQ(selected(), std::pair(false, true));
  ASSERT_TRUE(Commands().Run("SearchNext"));
  EXPECT_EQ(selected(), std::pair(true, false));  // wrapped to the first
  EXPECT_TRUE(SaveScreenshot(form, "diagram_find_selected"));

  // Ctrl+H in the Diagram saves the window as a picture.
  QTemporaryDir dir;
  ScriptedFileDialogHost files;
  files.answer = [&](const FileDialogRequest& r) {
    EXPECT_EQ(r.Title, "Save Diagram Window");
    EXPECT_TRUE(r.Save);
    return dir.filePath("edit.bmp").toStdString();
  };
  InstallFileDialogHost(&files);
  ChildCommands(kSlotDiagram)->Copy(true);
  InstallFileDialogHost(nullptr);
  EXPECT_FALSE(QImage(dir.filePath("edit.bmp")).isNull());

  // A name that is no variable: nothing listed, nothing selected.
  struct Unknown : TextQueryHost {
    bool AskText(const std::string& caption, const std::string&, std::string& text) override {
      EXPECT_EQ(caption, "Find Variables");
      text = "NOSUCHNAME";
      return true;
    }
  } unknown;
  InstallTextQueryHost(&unknown);
  m.ObjectList[0].Rec.Selected = false;
  ChildCommands(kSlotDiagram)->Find();
  InstallTextQueryHost(&names);
  EXPECT_TRUE(DiagramFindResults().Items().empty());
  EXPECT_EQ(selected(), std::pair(false, false));
  EXPECT_FALSE(FindNextInDiagram());
}

// The object menu's picture entries: the window as .jpg or .bmp, the object
// under the pointer alone as a transparent GIF; a .gif name for the window
// writes nothing.
TEST_F(DiagramEditGui, ObjectMenuSavesTheWindowAndOneObjectAsPictures) {
  QTemporaryDir dir;
  std::string next;
  ScriptedFileDialogHost files;
  files.answer = [&](const FileDialogRequest&) { return dir.filePath(QString::fromStdString(next)).toStdString(); };
  InstallFileDialogHost(&files);
  auto choose = [&](const char* entry, const char* name) {
    next = name;
    QTest::mouseClick(form, Qt::RightButton, {}, QPoint(320, 150), 10);  // on the second rectangle
    QApplication::processEvents();
    QAction* hit = nullptr;
    for (QAction* a : ed->ObjectMenu()->actions())
      if (a->text() == entry) hit = a;
    ed->ObjectMenu()->close();
    if (hit == nullptr) return false;
    hit->trigger();
    return true;
  };
  ASSERT_TRUE(choose("Save Diagram...", "window.jpg"));
  EXPECT_EQ(files.last.Title, "Save Diagram Window");
  const QImage jpg(dir.filePath("window.jpg"));
  EXPECT_FALSE(jpg.isNull());
  ASSERT_TRUE(choose("Save Diagram...", "window.bmp"));
  EXPECT_EQ(QImage(dir.filePath("window.bmp")).size(), jpg.size());
  ASSERT_TRUE(choose("Save Diagram...", "window.gif"));
  EXPECT_FALSE(QFile::exists(dir.filePath("window.gif")));
  EXPECT_NE(alerts.last_text.find("window.gif"), std::string::npos);
  const DiagramObject before = TheDiagram().ObjectList[1];  // as the right click left it

  ASSERT_TRUE(choose("Save Object as GIF...", "box.gif"));
  const QImage gif(dir.filePath("box.gif"));
  EXPECT_EQ(gif.size(), QSize(80, 120));  // the second rectangle's extent
  EXPECT_EQ(TheDiagram().ObjectList[1], before);
  InstallFileDialogHost(nullptr);
}

TEST_F(DiagramEditGui, DrawingToolsAndGrouping) {
  DiagramModel& m = TheDiagram();
  m.ObjectList.clear();
  ed->ToolButton(DiagramToolButton::Line)->click();
  ASSERT_NE(ed->Tool(), nullptr);
  Drag(QPoint(100, 100), QPoint(220, 140));
  ASSERT_EQ(m.ObjectList.size(), 1u);
  EXPECT_EQ(m.ObjectList[0].Rec.theRect, (SmallRect{100, 100, 220, 140}));
  EXPECT_EQ(ed->Tool(), nullptr);
  EXPECT_FALSE(ed->ToolButton(DiagramToolButton::Line)->isChecked());
  // A polygon closed on its first point.
  ed->ToolButton(DiagramToolButton::Polygon)->click();
  for (QPoint p : {QPoint(300, 60), QPoint(420, 60), QPoint(400, 160), QPoint(301, 61)}) {
    QTest::mousePress(form, Qt::LeftButton, {}, p, 300);
    QTest::mouseRelease(form, Qt::LeftButton, {}, p, 10);
  }
  ASSERT_EQ(m.ObjectList.size(), 2u);
  EXPECT_EQ(m.ObjectList[1].Rec.NPts, 4);
  // A rectangle.
  ed->ToolButton(DiagramToolButton::Rectangle)->click();
  Drag(QPoint(80, 200), QPoint(200, 280));
  ASSERT_EQ(m.ObjectList.size(), 3u);
  EXPECT_EQ(m.ObjectList[2].Rec.ObjectType, static_cast<uint8_t>(PlotObjectKind::Box));
  // Group the line and the rectangle.
  QTest::mouseClick(form, Qt::LeftButton, {}, QPoint(160, 120), 300);
  QTest::mouseClick(form, Qt::LeftButton, Qt::ShiftModifier, QPoint(140, 240), 300);
  ASSERT_TRUE(ed->ToolButton(DiagramToolButton::Group)->isEnabled());
  ed->ToolButton(DiagramToolButton::Group)->click();
  ASSERT_EQ(m.ObjectList.size(), 4u);
  EXPECT_EQ(m.ObjectList[0].InGroup, 3);
  EXPECT_EQ(m.ObjectList[2].InGroup, 3);
  EXPECT_TRUE(ed->ToolButton(DiagramToolButton::Ungroup)->isEnabled());
  // The grid on (its dialog answered at once), the object menu open.
  QTimer::singleShot(0, [] {
    if (auto* d = qobject_cast<TDGridDlg*>(QApplication::activeModalWidget())) {
      EXPECT_EQ(d->SpinX()->value(), 24);  // never set before
      d->accept();
    }
  });
  ed->ToolButton(DiagramToolButton::Grid)->click();
  EXPECT_TRUE(m.Settings.DrawGrid);
  QTest::mouseClick(form, Qt::RightButton, {}, QPoint(350, 100), 300);
  QApplication::processEvents();
  EXPECT_TRUE(ed->ObjectMenu()->isVisible());
  EXPECT_TRUE(SaveScreenshot(form, "diagram_edit_tools_grid"));
  EXPECT_TRUE(SaveScreenshot(ed->ObjectMenu(), "diagram_edit_polygon_menu"));
  ed->ObjectMenu()->close();
}

TEST_F(DiagramEditGui, AGroupAndARichTextBlockPasteThroughTheClipboard) {
  DiagramModel& m = TheDiagram();
  DiagramObject rich = Rect(20, 300, 200, 360);
  rich.Rec.ObjectType = static_cast<uint8_t>(PlotObjectKind::RichText);
  const std::string rtf = "{\\rtf1\\ansi\\b Feed\\b0  pump\\par }";
  rich.RichText.assign(rtf.begin(), rtf.end());
  m.ObjectList.push_back(rich);
  ed->SelectAll();
  ed->Group();
  ASSERT_EQ(m.ObjectList.size(), 4u);
  ed->Copy();
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(clip, nullptr);
  EXPECT_TRUE(clip->hasFormat(kMimeDiagramItems));
  EXPECT_TRUE(clip->hasFormat(kMimeObjects));  // the plain kinds, for Plot windows
  ed->Paste();
  ASSERT_EQ(m.ObjectList.size(), 8u);
  EXPECT_EQ(m.ObjectList[7].GroupList, (std::vector<int32_t>{4, 5, 6, kGroupKindSeparator, kGroupKindSeparator,
                                                             kGroupKindSeparator, kGroupKindSeparator,
                                                             kGroupKindSeparator}));
  EXPECT_EQ(m.ObjectList[4].InGroup, 7);
  EXPECT_EQ(m.ObjectList[4].Rec.theRect, (SmallRect{160, 70, 260, 130}));
  EXPECT_EQ(m.ObjectList[6].RichText, rich.RichText);
  EXPECT_EQ(alerts.count, 0) << alerts.last_text;
  form->repaint();
  EXPECT_TRUE(SaveScreenshot(form, "diagram_edit_pasted_group"));
  // The item stream cut short: a message, nothing pasted.
  const QByteArray items = clip->data(kMimeDiagramItems);
  auto* bad = new QMimeData;
  bad->setData(kMimeDiagramItems, items.left(items.size() - 3));
  QGuiApplication::clipboard()->setMimeData(bad);
  ed->Paste();
  EXPECT_EQ(m.ObjectList.size(), 8u);
  EXPECT_EQ(alerts.last_text,
            "The Diagram items on the clipboard could not be read (the drawn objects: truncated rich text); "
            "nothing was pasted.");
}

TEST_F(DiagramEditGui, CheckBoxAndTextTools) {
  DiagramModel& m = TheDiagram();
  // The check box tool: a drag places it, its dialog names it.
  ed->ToolButton(DiagramToolButton::CheckBox)->click();
  ASSERT_EQ(ed->PlacingControl(), DiagramControlTool::CheckBox);
  bool sawCheckBoxDialog = false;
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<TDlgForm*>(QApplication::activeModalWidget());
    if (d == nullptr) return;
    sawCheckBoxDialog = d->windowTitle() == "Check Box Characteristics";
    const auto edits = d->findChildren<QLineEdit*>();
    EXPECT_EQ(edits[1]->text(), "60");  // Left from the drag
    EXPECT_EQ(edits[2]->text(), "320");
    edits[0]->setText("Pump on");
    SaveScreenshot(d, "diagram_checkbox_tool_dialog");
    d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  Drag(QPoint(60, 320), QPoint(180, 345));
  EXPECT_TRUE(sawCheckBoxDialog);
  ASSERT_EQ(m.CheckButtonList.size(), 1u);
  const DiagramCheckBoxRec& c = m.CheckButtonList[0];
  EXPECT_EQ(c.Caption, "Pump on");
  EXPECT_EQ(c.HoldLeft, 60);
  EXPECT_EQ(c.HoldTop, 320);
  EXPECT_GT(c.Width, 2 * 12 + 25);
  EXPECT_GT(c.Height, 0);
  EXPECT_EQ(ed->PlacingControl(), DiagramControlTool::None);
  // The text tool: a new text item through the text item dialog.
  bool sawTextDialog = false;
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<TDiagTextDlg*>(QApplication::activeModalWidget());
    if (d == nullptr) return;
    sawTextDialog = true;
    EXPECT_TRUE(ed->ToolButton(DiagramToolButton::Text)->isChecked());
    d->TextEdit->setText("Flow rate");
    d->OKBtn->click();
  });
  ed->ToolButton(DiagramToolButton::Text)->click();
  EXPECT_TRUE(sawTextDialog);
  EXPECT_FALSE(ed->ToolButton(DiagramToolButton::Text)->isChecked());
  ASSERT_EQ(m.TextList.size(), 1u);
  EXPECT_EQ(m.TextList[0].theText, "Flow rate");
  QApplication::processEvents();
  EXPECT_TRUE(SaveScreenshot(form, "diagram_edit_checkbox_text_tools"));
}

// Check boxes and radio groups in edit mode, with the mouse going where the
// window system sends it (the widget under the pointer): a press selects, a
// drag moves, a double or right click opens the properties dialog.
TEST_F(DiagramEditGui, CheckBoxesAndRadioGroupsAreSelectedMovedAndReopened) {
  DiagramModel& m = TheDiagram();
  m.ObjectList.clear();
  DiagramCheckBoxRec box;
  box.Caption = "Fouling";
  box.HoldLeft = 60, box.HoldTop = 320, box.Width = 90, box.Height = 20;
  m.CheckButtonList.push_back(box);
  DiagramRadioGroupRec radio;
  radio.Caption = "Flow arrangement";
  radio.Items = {"Counter-flow", "Parallel flow"};
  radio.DowhenChecked = {{"F = 1"}, {"F = 2"}};
  radio.ItemIndex = 0;
  radio.HoldLeft = 300, radio.HoldTop = 250, radio.Width = 160, radio.Height = 80;
  m.RadioGroupList.push_back(radio);
  RedrawDiagramWindows();
  QApplication::processEvents();
  // The widget a press at p in the window reaches, and p in its coordinates.
  const auto target = [&](QPoint p) {
    QWidget* w = form->childAt(p);
    return std::make_pair(w != nullptr ? w : form, w != nullptr ? w->mapFrom(form, p) : p);
  };
  const auto dialogAt = [&](QPoint p, bool right, const char* action) {
    std::string title;
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (d == nullptr) return;
      title = d->windowTitle().toStdString();
      if (action != nullptr) {
        auto edits = d->findChildren<QLineEdit*>();
        if (!edits.empty()) edits[0]->setText(action);
        if (auto* b = d->findChild<QDialogButtonBox*>(); b != nullptr && b->button(QDialogButtonBox::Ok) != nullptr)
          b->button(QDialogButtonBox::Ok)->click();
        else
          d->accept();
      } else {
        d->reject();
      }
    });
    auto [w, at] = target(p);
    if (right) {
      QTest::mouseClick(w, Qt::RightButton, {}, at, 10);
    } else {
      QTest::mouseDClick(w, Qt::LeftButton, {}, at, 10);
    }
    QApplication::processEvents();
    return title;
  };
  // A press selects the check box, a drag moves it.
  {
    auto [w, at] = target(QPoint(70, 330));
    QTest::mousePress(w, Qt::LeftButton, {}, at, 10);
    QTest::mouseMove(w, at + QPoint(20, -10), 300);
    QTest::mouseMove(w, at + QPoint(40, -20), 20);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at + QPoint(40, -20), 20);
    QApplication::processEvents();
  }
  EXPECT_TRUE(m.CheckButtonList[0].Selected);
  EXPECT_EQ(m.CheckButtonList[0].HoldLeft, 100);
  EXPECT_EQ(m.CheckButtonList[0].HoldTop, 300);
  EXPECT_FALSE(m.CheckButtonList[0].Checked);  // edit mode never ticks it
  // Its properties: a double click, then a right click; the caption changes.
  EXPECT_EQ(dialogAt(QPoint(110, 310), false, "Fouled"), "Check Box Characteristics");
  EXPECT_EQ(m.CheckButtonList[0].Caption, "Fouled");
  EXPECT_EQ(dialogAt(QPoint(110, 310), true, nullptr), "Check Box Characteristics");
  // The radio group's dialog, from its caption and from a button.
  EXPECT_EQ(dialogAt(QPoint(320, 255), false, nullptr), "Radio Button Characteristics");
  EXPECT_EQ(dialogAt(QPoint(330, 290), true, nullptr), "Radio Button Characteristics");
  EXPECT_EQ(m.RadioGroupList[0].ItemIndex, 0);
  form->repaint();
  EXPECT_TRUE(SaveScreenshot(form, "diagram_edit_check_and_radio"));
}

TEST_F(DiagramEditGui, TheThreeDialogs) {
  {
    TAllignDlg d(MakeAlignChoices(2, false, false, true));
    d.show();
    QApplication::processEvents();
    EXPECT_FALSE(d.Button(true, 4)->isEnabled());
    EXPECT_FALSE(d.Button(false, 4)->isEnabled());
    EXPECT_TRUE(d.Button(true, 5)->isHidden());
    EXPECT_TRUE(SaveScreenshot(&d, "diagram_align_dialog"));
  }
  {
    TAllignDlg d(MakeAlignChoices(1, false, true, false));
    EXPECT_TRUE(d.Button(false, 5)->isChecked());
    EXPECT_EQ(d.VertAlignChoice(), 5);
  }
  {
    // A new Diagram's grid has never been set.
    ResetDiagram(TheDiagram());
    TDGridDlg d(GridDialogStart(TheDiagram().Settings));
    d.show();
    QApplication::processEvents();
    EXPECT_EQ(d.SpinX()->value(), 24);
    EXPECT_EQ(d.SpinY()->value(), 24);
    EXPECT_EQ(d.ColorBox()->currentIndex(), 9);
    EXPECT_TRUE(SaveScreenshot(&d, "diagram_grid_dialog"));
  }
  {
    TDiagZoomDlg d;
    EXPECT_EQ(d.HelpContext, 244);
    d.show();
    QApplication::processEvents();
    EXPECT_TRUE(SaveScreenshot(&d, "diagram_zoom_dialog"));
    d.accept();
    EXPECT_EQ(d.ScaleFactor(), -100);
    d.Choices()->button(4)->setChecked(true);
    EXPECT_EQ(d.ScaleFactor(), 200);
  }
}

// A child (hot-area) Diagram window in front takes the main window's Edit
// commands: Paste puts the items into that window, and Undo takes them out
// again, while the main window's items stay where they were.
TEST_F(DiagramEditGui, TheEditMenuReachesAChildWindowInFront) {
  DiagramModel& m = TheDiagram();
  const Qt::KeyboardModifiers cs = Qt::ControlModifier | Qt::ShiftModifier;
  QTest::mousePress(form, Qt::LeftButton, cs, QPoint(420, 220), 10);
  QTest::mouseMove(form, QPoint(520, 300), 50);
  QTest::mouseRelease(form, Qt::LeftButton, cs, QPoint(520, 300), 10);
  ASSERT_EQ(m.HotAreaList.size(), 1u);
  ed->SelectAll();
  ed->Copy();
  TDiagramForm* child = ShowDiagramWindow(1);
  ASSERT_NE(child, nullptr);
  QApplication::processEvents();
  EXPECT_EQ(ChildWindows().ActiveCommandTag(), kSlotDiagram);
  EXPECT_EQ(CurrentDiagramForm(), child);
  const DiagramModel before = m;
  // The menu offers Paste there.
  EditMenuState menu;
  EditMenuContext c;
  c.windowTag = ChildWindows().ActiveCommandTag();
  c.q = ChildCommands(c.windowTag)->Queries();
  c.clip.objects = c.clip.any = true;
  ApplyEditMenuRules(menu, c);
  EXPECT_TRUE(menu.paste.enabled);
  RunEditCommand(EditOp::Paste, ChildWindows().ActiveCommandTag());
  ASSERT_EQ(m.ObjectList.size(), 4u);
  for (size_t i = 2; i < 4; ++i) EXPECT_EQ(m.ObjectList[i].Rec.WindowNo, 1) << i;
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(m.ObjectList[i].Rec.WindowNo, 0) << i;
  child->repaint();
  EXPECT_TRUE(SaveScreenshot(child, "diagram_child_pasted"));
  // Cut works on the child's selection, and Undo brings it back.
  RunEditCommand(EditOp::Cut, ChildWindows().ActiveCommandTag());
  EXPECT_EQ(m.ObjectList.size(), 2u);
  RunEditCommand(EditOp::Undo, ChildWindows().ActiveCommandTag());
  ASSERT_EQ(m.ObjectList.size(), 4u);
  EXPECT_EQ(m.ObjectList[3].Rec.WindowNo, 1);
  // One level: a second Undo takes back the first.
  RunEditCommand(EditOp::Undo, ChildWindows().ActiveCommandTag());
  EXPECT_EQ(m.ObjectList.size(), 2u);
  EXPECT_EQ(m.ObjectList[0].Rec.theRect, before.ObjectList[0].Rec.theRect);
}

// Clear Window, from the window's pop-up menu: message 400 asks first and No
// changes nothing; a child window loses its own items and keeps its hot area;
// the main window loses every drawing and hot area but keeps its controls.
TEST_F(DiagramEditGui, ClearWindowAsksThenEmptiesTheWindow) {
  DiagramModel& m = TheDiagram();
  const Qt::KeyboardModifiers cs = Qt::ControlModifier | Qt::ShiftModifier;
  QTest::mousePress(form, Qt::LeftButton, cs, QPoint(420, 220), 10);
  QTest::mouseMove(form, QPoint(520, 300), 50);
  QTest::mouseRelease(form, Qt::LeftButton, cs, QPoint(520, 300), 10);
  ASSERT_EQ(m.HotAreaList.size(), 1u);
  DiagramObject inChild = Rect(30, 30, 90, 90);
  inChild.Rec.WindowNo = 1;
  m.ObjectList.push_back(inChild);
  DiagramCheckBoxRec box;
  box.Caption = "Pump on";
  m.CheckButtonList.push_back(box);
  auto menuAction = [](QMenu* menu, const char* text) -> QAction* {
    for (QAction* a : menu->actions())
      if (a->text() == text) return a;
    return nullptr;
  };
  TDiagramForm* child = ShowDiagramWindow(1);
  ASSERT_NE(child, nullptr);
  QApplication::processEvents();
  DiagramEditController* ced = DiagramEditing(child);
  ASSERT_NE(ced, nullptr);
  QTest::mouseClick(child, Qt::RightButton, {}, QPoint(300, 200), 10);
  QApplication::processEvents();
  ASSERT_TRUE(ced->ChildMenu()->isVisible());
  EXPECT_TRUE(SaveScreenshot(ced->ChildMenu(), "diagram_child_menu"));
  QAction* clear = menuAction(ced->ChildMenu(), "Clear Window");
  ASSERT_NE(clear, nullptr);
  ced->ChildMenu()->close();
  alerts.answer = kModalNo;
  clear->trigger();
  EXPECT_EQ(alerts.last_text, LoadMessage(kMsgConfirmDeleteContents));
  EXPECT_EQ(m.ObjectList.size(), 3u);
  alerts.answer = kModalYes;
  clear->trigger();
  EXPECT_EQ(m.ObjectList.size(), 2u);  // the main window's two stay
  EXPECT_EQ(m.HotAreaList.size(), 1u);
  // The main window: a right click on no item offers it too.
  QTest::mouseClick(form, Qt::RightButton, {}, QPoint(100, 280), 10);
  QApplication::processEvents();
  ASSERT_TRUE(ed->WindowMenu()->isVisible());
  EXPECT_TRUE(SaveScreenshot(ed->WindowMenu(), "diagram_main_window_menu"));
  QAction* clearMain = menuAction(ed->WindowMenu(), "Clear Window");
  ASSERT_NE(clearMain, nullptr);
  ed->WindowMenu()->close();
  clearMain->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(m.ObjectList.empty());
  EXPECT_TRUE(m.HotAreaList.empty());
  EXPECT_EQ(m.CheckButtonList.size(), 1u);
  EXPECT_EQ(HotAreaForm(1), nullptr);
}

}  // namespace
}  // namespace zor
