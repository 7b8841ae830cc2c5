// The Edit, Search, Tables, Plots and Windows menus and the tool bar of the
// main window over the Equations window and over stand-ins for the table,
// plot and Diagram windows. Screenshots of the tool bar and of each menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QPrinter>
#include <QToolBar>
#include <QImage>

#include "app/child_commands.h"
#include "app/commands.h"
#include "app/edit_menu_rules.h"
#include "app/engine.h"
#include "shell/program.h"
#include "shell/solve_command.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/main_menus.h"
#include "core/ui/icons.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/macro_recorder.h"
#include "core/message_ids.h"
#include "core/ui/gform.h"
#include "equations/directives.h"
#include "reports/print/ui/print_surfaces.h"
#include "tables/table_model.h"
#include "windows/equations/ui/equations_window.h"
#include "core/ui/screenshot.h"

namespace zor {
namespace {

// A child window that stands for a window kind not built yet: a form in the
// window table with the commands and answers a test gives it.
class FakeWindow : public TGForm, public ChildWindowCommands {
 public:
  FakeWindow(const QString& caption, int slot) : slot_(slot) {
    setWindowTitle(caption);
    resize(320, 200);
  }
  ChildEditQueries Queries() const override { return queries; }
  std::vector<std::string> TabCaptions() const override { return tabs; }
  int CurrentTab() const override { return tab; }
  // Only records the index, so a test can tell which tab a menu item chose by reading the field
  // back.
  void SelectTab(int index) override { tab = index; }
  // Each call appends a word with its trailing space, so the log keeps both the number and the
  // order of the copies.
  void Copy(bool withHeaders) override { log += withHeaders ? "copyH " : "copy "; }
  // The tests fill these fields after AddFake and before the menu is opened or refreshed, because
  // the menus are written from the answers given at that moment.
  ChildEditQueries queries;
  std::vector<std::string> tabs;
  int tab = -1;
  std::string log;
  int slot_;
};

// Separators and hidden actions are left out and submenus are not entered, so an index into the
// result counts just the items a user sees at that level.
QStringList Texts(QMenu* menu) {
  QStringList t;
  for (QAction* a : menu->actions())
    if (!a->isSeparator() && a->isVisible()) t << a->text();
  return t;
}

class MainMenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The alert host goes into the setup before StartProgram, so it is already in place for
    // whatever the start and the tests report.
    ProgramSetup setup;
    setup.Engine.Hosts.Alerts = &alerts;
    StartProgram(setup);
    frame = std::make_unique<MainFrame>("ZOR", 1280);
    frame->resize(1100, 640);
    equations = new TEquationForm;
    frame->AddChildWindow(equations, kSlotEquations);
    equations->InstallInEngine();
    RegisterEquationsWindowCommands(equations);
    frame->show();
    // The Equations window is shown and put in front last, so each test begins with the Edit and
    // Search states following it.
    ChildWindows().ShowChild(kSlotEquations);
    ChildWindows().BringToFront(kSlotEquations);
    QApplication::processEvents();
  }
  void TearDown() override {
    // These are the slots the tests hand to AddFake. Their command pointers are taken out before
    // the frame goes, so no slot still refers to a fake window while the windows are torn down.
    for (int slot : {kSlotParametric, kSlotPlot, kSlotDiagram}) InstallChildCommands(slot, nullptr);
    frame.reset();
    // Bookmarks, recorder and alert host are program-wide and outlive the fixture. Left alone, the
    // next test would list old bookmarks, and the engine would keep pointers to a recorder local
    // to a test body and to this fixture's own member.
    BookmarkList.clear();
    InstallMacroRecorder(nullptr);
    InstallAlertHost(nullptr);
    ResetProgramState();
  }
  // The window and its commands go under the same slot, and bringing it to the front is what makes
  // the Edit menu follow it. The caller gets a plain pointer for setting answers and must not
  // delete it.
  FakeWindow* AddFake(const QString& caption, int slot) {
    auto* w = new FakeWindow(caption, slot);
    frame->AddChildWindow(w, slot);
    InstallChildCommands(slot, w);
    ChildWindows().ShowChild(slot);
    ChildWindows().BringToFront(slot);
    QApplication::processEvents();
    return w;
  }
  QMenu* Open(const char* title) {
    QMenu* m = frame->Menu(title);
    EXPECT_NE(m, nullptr) << title;
    // popup returns at once, where exec would wait for a choice and stall the test. Opening also
    // runs the handler that rewrites the menu, so the caller sees fresh items; it hides the menu
    // when done.
    m->popup(frame->mapToGlobal(QPoint(60, frame->menuBar()->height())));
    QApplication::processEvents();
    return m;
  }
  HeadlessAlertHost alerts;
  std::unique_ptr<MainFrame> frame;
  TEquationForm* equations = nullptr;
};

TEST_F(MainMenusTest, ToolBarHasItsButtonsInOrder) {
  QToolBar* bar = frame->ToolBar();
  QStringList hints;
  // Dividers are counted apart, so the indices into hints below number the buttons alone:
  // hints[11] is the twelfth button, whatever dividers stand before it.
  int dividers = 0;
  for (QAction* a : bar->actions()) {
    if (a->isSeparator()) {
      ++dividers;
    } else {
      hints << a->toolTip();
    }
  }
  // The full count holds for a wide screen; the fixture makes the frame with 1280, well above the
  // 700 pixels below which three buttons stay off.
  EXPECT_EQ(hints.size(), 35);
  EXPECT_EQ(dividers, 10);
  EXPECT_EQ(hints.first(), "Open");
  EXPECT_EQ(hints[3], "Cut");
  EXPECT_EQ(hints[11], "Solve");
  EXPECT_EQ(hints[33], "Calculator");
  EXPECT_TRUE(SaveScreenshot(bar, "tool_bar"));
  // A gated button only cancels a running calculation.
  Shell().CalculationsRunning = true;
  frame->Action("Open")->trigger();
  EXPECT_EQ(ErrorState, kMsgCancelled);
  // The running flag and the error are shared program state, so both are put back before the test
  // ends.
  Shell().CalculationsRunning = false;
  ClearError();
}

// Every tool-bar button shows its own drawing (an SVG file of the program),
// sharp at 16 and 24 pixels and greyed when disabled; the program and its
// child windows carry ZOR's icon, not the toolkit's.
TEST_F(MainMenusTest, ToolBarButtonsAndWindowsHaveTheProgramsIcons) {
  QToolBar* bar = frame->ToolBar();
  QStringList missing;
  for (QAction* a : bar->actions()) {
    if (a->isSeparator()) continue;
    const std::string id = a->objectName().toStdString();
    if (CommandIconFile(id).isEmpty()) {
      // Missing drawings are gathered rather than failed one by one, so a single run names them
      // all; their pixel checks are skipped.
      missing << QString::fromStdString(id);
      continue;
    }
    for (int size : {16, 24}) {
      const QImage normal = a->icon().pixmap(size, size, QIcon::Normal).toImage();
      const QImage disabled = a->icon().pixmap(size, size, QIcon::Disabled).toImage();
      EXPECT_EQ(normal.width(), size) << id;
      EXPECT_NE(normal, disabled) << id;
      // Counts pixels more than half opaque, to catch an icon that loads but draws next to
      // nothing. At 16 pixels the limit is 256 / 12 = 21, so 22 are needed; at 24 pixels it is 48,
      // so 49.
      int inked = 0;
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) inked += qAlpha(normal.pixel(x, y)) > 128;
      EXPECT_GT(inked, size * size / 12) << id << " at " << size << " pixels";
    }
  }
  EXPECT_TRUE(missing.isEmpty()) << missing.join(", ").toStdString();
  EXPECT_FALSE(QApplication::windowIcon().isNull());
  // QIcon has no equality operator, so the icons are compared by the pictures they draw.
  EXPECT_EQ(QApplication::windowIcon().pixmap(32).toImage(), ProgramIcon().pixmap(32).toImage());
  EXPECT_EQ(equations->windowIcon().pixmap(16).toImage(), ProgramIcon().pixmap(16).toImage());
  // Pictures of the bar at both sizes, with some buttons disabled.
  bar->setIconSize(QSize(16, 16));
  QApplication::processEvents();
  EXPECT_TRUE(SaveScreenshot(bar, "tool_bar_16"));
  bar->setIconSize(QSize(24, 24));
  frame->Action("SolveTable")->setEnabled(false);
  frame->Action("EditPaste")->setEnabled(false);
  QApplication::processEvents();
  EXPECT_TRUE(SaveScreenshot(bar, "tool_bar_24"));
}

TEST_F(MainMenusTest, EditMenuFollowsTheWindowInFront) {
  equations->Model().Text().SetText("x = 1\ny = 2\n");
  // The end offset is exclusive: 0 to 5 covers "x = 1" without its line break.
  equations->Model().Text().Select(0, 5);
  QApplication::processEvents();
  QMenu* edit = Open("&Edit");
  EXPECT_TRUE(frame->Action("EditCopy")->isEnabled());
  EXPECT_EQ(frame->Action("EditCopy")->text(), QString::fromStdString(LoadMessage(kMsgCopy)));
  EXPECT_TRUE(frame->Action("ArrayEditor")->isVisible());
  EXPECT_TRUE(SaveScreenshot(edit, "edit_menu_equations"));
  edit->hide();

  FakeWindow* table = AddFake("Parametric Table", kSlotParametric);
  table->queries.grid = {1, 3, 4, 5, 5, 11, true, false, ""};
  edit = Open("&Edit");
  EXPECT_EQ(frame->Action("EditDelete")->text(), "&Delete Rows");
  EXPECT_TRUE(frame->Action("EditCopyWithHeaders")->isEnabled());
  EXPECT_TRUE(SaveScreenshot(edit, "edit_menu_table"));
  edit->hide();
  // The trigger has to pass through the commands installed for the front window's slot and arrive
  // as Copy(true), which logs "copyH ".
  frame->Action("EditCopyWithHeaders")->trigger();
  EXPECT_EQ(table->log, "copyH ");

  FakeWindow* plot = AddFake("Plot Window", kSlotPlot);
  plot->queries.plotTexts = 2;
  edit = Open("&Edit");
  // With two plot texts selected the message gets a plural "s".
  EXPECT_EQ(frame->Action("EditCopy")->text(), QString::fromStdString(LoadMessage(kMsgCopyText) + "s"));
  EXPECT_TRUE(SaveScreenshot(edit, "edit_menu_plot"));
  edit->hide();

  FakeWindow* diagram = AddFake("Diagram Window", kSlotDiagram);
  diagram->queries.diagramHasItems = true;
  edit = Open("&Edit");
  // The Diagram window reuses the copy-with-headers action for saving, so the action's name does
  // not tell what its text will be.
  EXPECT_EQ(frame->Action("EditCopyWithHeaders")->text(), "Save Diagram");
  EXPECT_FALSE(frame->Action("EditPaste")->isEnabled());
  EXPECT_TRUE(SaveScreenshot(edit, "edit_menu_diagram"));
  edit->hide();

  // While a calculation runs, opening the menu only cancels it.
  Shell().CalculationsRunning = true;
  // The answer is changed on purpose: the old text found below then shows that the refused refresh
  // did not rewrite the menu.
  diagram->queries.diagramHasItems = false;
  EXPECT_FALSE(RefreshEditMenu(frame.get()));
  EXPECT_EQ(ErrorState, kMsgCancelled);
  EXPECT_EQ(frame->Action("EditCopyWithHeaders")->text(), "Save Diagram");
  Shell().CalculationsRunning = false;
  ClearError();
}

// The highlight button shows what a click will do on the selection: put the
// highlight colour on (a bar of that colour) or take the highlight off.
TEST_F(MainMenusTest, HighlightButtonAsksForAColourOrRemovesTheHighlight) {
  equations->Model().Text().SetText("x = 1\ny = 2\n");
  equations->Model().Text().Select(0, 5);
  // The button is redrawn by the main window's update and not by a menu opening, so each change of
  // selection needs this call before the icon is read.
  frame->UpdateNow();
  QAction* hi = frame->Action("Hilite");
  ASSERT_NE(hi, nullptr);
  EXPECT_TRUE(hi->isEnabled());
  const QImage putsOn = hi->icon().pixmap(24, 24).toImage();
  // The bar under the marker (drawn smooth: its colour within a margin).
  auto barIs = [](const QImage& button, QColor want) {
    // Samples the middle column near the bottom of the 24-pixel picture. The margin still tells
    // the two colours apart: red must be at least 196 for yellow, but between 69 and 187 for
    // 0x80C0FF.
    const QColor c(button.pixel(12, 21));
    return std::abs(c.red() - want.red()) < 60 && std::abs(c.green() - want.green()) < 60 &&
           std::abs(c.blue() - want.blue()) < 60;
  };
  EXPECT_TRUE(barIs(putsOn, QColor(0xFF, 0xFF, 0x00)));  // yellow, the colour at start
  int asked = 0;
  bool confirm = false;
  // Takes the place of the colour question. It writes the colour even when it answers false, so
  // the cancelled click also checks that a refused colour is not applied.
  equations->confirmColour = [&](uint32_t& rgb) {
    ++asked;
    rgb = 0x80C0FF;
    return confirm;
  };
  hi->trigger();  // cancelled: nothing happens
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(equations->Model().Text().Highlights().empty());
  confirm = true;
  hi->trigger();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(equations->Model().Text().Highlights(), (std::vector<TextHighlight>{{0, 5, 0x80C0FF}}));
  // On the highlighted text the button shows the removal and removes.
  equations->Model().Text().Select(0, 5);
  frame->UpdateNow();
  const QImage takesOff = hi->icon().pixmap(24, 24).toImage();
  EXPECT_NE(takesOff, putsOn);
  EXPECT_TRUE(SaveScreenshot(frame->ToolBar(), "tool_bar_highlight_removes"));
  hi->trigger();
  // The count stays at 2 because removing a highlight asks for no colour.
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(equations->Model().Text().Highlights().empty());
  // Elsewhere the button shows the new colour.
  equations->Model().Text().Select(6, 11);
  frame->UpdateNow();
  // The colour accepted earlier remains the button's colour although its highlight has been
  // removed. Offsets 6 to 11 are "y = 2", which was never highlighted.
  EXPECT_TRUE(barIs(hi->icon().pixmap(24, 24).toImage(), QColor(0x80, 0xC0, 0xFF)));
  EXPECT_TRUE(SaveScreenshot(frame->ToolBar(), "tool_bar_highlight_colour"));
}

TEST_F(MainMenusTest, SearchMenuListsBookmarks) {
  // The order given here, by insertion and by number alike, is the reverse of the one expected in
  // the menu, so the check proves sorting by name.
  BookmarkList = {{"pump", 4}, {"Boiler", 9}};
  QMenu* search = Open("&Search");
  const QStringList items = Texts(search);
  // Three fixed items and two bookmarks. This must stop the test on failure, since items[3] and
  // items[4] are read next.
  ASSERT_EQ(items.size(), 5) << items.join("|").toStdString();
  EXPECT_EQ(items[3], "Boiler");
  EXPECT_EQ(items[4], "pump");
  EXPECT_TRUE(frame->Action("SearchFind")->isEnabled());
  EXPECT_TRUE(frame->Action("SearchReplace")->isEnabled());
  EXPECT_TRUE(SaveScreenshot(search, "search_menu"));
  search->hide();
}

TEST_F(MainMenusTest, WindowsMenuListsPlotsAndTables) {
  CollectingMacroRecorder macro;
  InstallMacroRecorder(&macro);
  FakeWindow* plot = AddFake("Plot Window", kSlotPlot);
  plot->tabs = {"Plot 1", "Plot 2", "Plot 3"};
  // Starts on the first tab, so that finding 2 later can only come from the menu item.
  plot->tab = 0;
  NewTable(kTableLookup, 3, 2, "Lookup 1");
  NewTable(kTableLookup, 3, 2, "Lookup 2");
  QMenu* windows = Open("&Windows");
  QAction* plots = frame->Action("ShowPlotWindow");
  ASSERT_NE(plots->menu(), nullptr);
  const QList<QAction*> items = plots->menu()->actions();
  // One thumbnails item and three plots. The plots therefore start at index 1, and items[3]
  // selects tab 2.
  ASSERT_EQ(items.size(), 4);
  EXPECT_EQ(items[0]->text(), "Plot Thumbnails");
  EXPECT_EQ(items[1]->shortcut(), QKeySequence("Ctrl+Alt+1"));
  // While the submenu's first plot holds Ctrl+Alt+1 the parent must not have it too: Qt treats a
  // sequence shared by two enabled actions as ambiguous and triggers neither.
  EXPECT_TRUE(plots->shortcut().isEmpty());
  EXPECT_TRUE(SaveScreenshot(windows, "windows_menu"));
  windows->hide();
  items[3]->trigger();
  EXPECT_EQ(plot->tab, 2);
  // Ctrl+Shift+2 shows the second Lookup table.
  QAction* lookup = frame->Action("ShowLookup");
  ASSERT_NE(lookup->menu(), nullptr);
  // Unlike the plots, this submenu has no leading extra item, so index 1 is already the second
  // table.
  lookup->menu()->actions()[1]->trigger();
  EXPECT_EQ(CurrentTableID(kTableLookup), 2);
  EXPECT_EQ(lookup->menu()->actions()[1]->shortcut(), QKeySequence("Ctrl+Shift+2"));
  // Just the last line is compared, as the earlier steps may have recorded lines of their own.
  EXPECT_EQ(macro.lines.back(), "ShowWindow LookupTable 'Lookup 2'");
  // One plot: no submenu, the item answers Ctrl+Alt+1.
  plot->tabs = {"Only"};
  RefreshWindowsMenu(frame.get());
  EXPECT_EQ(plots->menu(), nullptr);
  EXPECT_EQ(plots->shortcut(), QKeySequence("Ctrl+Alt+1"));
}

TEST_F(MainMenusTest, TablesAndPlotsMenus) {
  QMenu* tables = Open("&Tables");
  EXPECT_TRUE(frame->Action("RetrieveParametricTable")->isEnabled());
  EXPECT_FALSE(frame->Action("StoreParametricTable")->isEnabled());
  EXPECT_TRUE(SaveScreenshot(tables, "tables_menu"));
  tables->hide();
  FakeWindow* plot = AddFake("Plot Window", kSlotPlot);
  plot->tabs = {"Contours"};
  plot->queries.plotType = 4;
  NewTable(kTableLookup, 3, 2, "Lookup 1");
  QMenu* plots = Open("&Plots");
  ASSERT_NE(frame->Action("OverlayPlot")->menu(), nullptr);
  const QStringList overlay = Texts(frame->Action("OverlayPlot")->menu());
  EXPECT_EQ(overlay, (QStringList{"Overlay X-Y plot", "Overlay contour"}));
  EXPECT_FALSE(frame->Action("PlotThumbnails")->isEnabled());
  EXPECT_TRUE(SaveScreenshot(plots, "plots_menu"));
  plots->hide();
  // The submenu has to go again once the plot type no longer offers a choice of overlay.
  plot->queries.plotType = 1;
  RefreshPlotsMenu(frame.get());
  EXPECT_EQ(frame->Action("OverlayPlot")->menu(), nullptr);
}

TEST_F(MainMenusTest, PrintSetupIsRecorded) {
  CollectingMacroRecorder macro;
  InstallMacroRecorder(&macro);
  QPrinter& p = SharedPrinter();
  p.setPageOrientation(QPageLayout::Landscape);
  p.setCopyCount(2);
  RecordPrintSetup();
  ASSERT_EQ(macro.lines.size(), 1u);
  // The name is read from the printer because it differs between machines; an empty name still
  // matches, as both sides use the same one. The fields are parted by two spaces.
  const std::string want = "PRINTSETUP  PRINTER='" + p.printerName().toStdString() + "'  ORIENTATION=LANDSCAPE  COPIES=2";
  EXPECT_EQ(macro.lines[0], want);
  // The printer is shared and TearDown does not reset it, so orientation and copies are put back
  // here.
  p.setPageOrientation(QPageLayout::Portrait);
  p.setCopyCount(1);
}

}  // namespace
}  // namespace zor
