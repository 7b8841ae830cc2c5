// The main window's menu rules as tables of cases: the Edit menu's captions
// and states for each kind of window in front, the Search menu, the Windows
// menu's submenus and the Diagram tree, the Edit commands' dispatch, and
// stored Parametric tables (.PAR) written and read back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/edit_menu_rules.h"
#include "app/child_windows.h"
#include "app/commands.h"
#include "app/engine.h"
#include "shell/menu_commands.h"
#include "tables/lookup_dialogs.h"
#include "app/shell_state.h"
#include "shell/solve_command.h"
#include "core/macro_recorder.h"
#include "tables/lookup_files.h"
#include "shell/par_file.h"
#include "shell/windows_menu.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "core/unattended.h"
#include "documents/doc_model.h"
#include "equations/compile_state.h"
#include "equations/solution_state.h"
#include "equations/names.h"
#include "equations/vartable.h"
#include "tables/table_body.h"
#include "tables/table_model.h"

namespace zor {
namespace {

// The Edit menu's context of the window with this number, nothing else set.
EditMenuContext WindowContext(int tag) {
  EditMenuContext c;
  c.windowTag = tag;
  return c;
}

namespace fs = std::filesystem;

// Each test starts on a freshly started engine with no tables, an alert host that records messages
// instead of showing them, and an empty directory of its own. The tables, the document's name and
// the hosts are process-wide, so whatever a test installs beyond this it also has to take out
// before it ends.
class MenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineSetup setup;
    setup.Hosts.Alerts = &alerts;
    StartEngine(setup);
    ResetAllTables();
    // The process id keeps test processes that run side by side out of each other's files.
    // Clearing the directory before making it drops what an aborted run with the same id left
    // there.
    dir = (fs::temp_directory_path() / ("zor_menus_" + std::to_string(::getpid()))).string();
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    ResetAllTables();
    OpenDocument().FileName.clear();
    // The engine was handed the address of a member of this fixture, so the host has to go before
    // the fixture is destroyed.
    InstallAlertHost(nullptr);
    ResetEngineState();
    fs::remove_all(dir);
  }
  HeadlessAlertHost alerts;
  std::string dir;
};

// Builds a selection from its left, top, right and bottom cells, both ends included. The default
// grid has columns 0 to 4 and rows 0 to 10, so the callers' numbers decide whether a selection
// spans whole rows or a whole column.
GridSelection Grid(int l, int t, int r, int b, int cols = 5, int rows = 11) {
  GridSelection g;
  g.left = l, g.top = t, g.right = r, g.bottom = b, g.colCount = cols, g.rowCount = rows;
  return g;
}

// Each case gives one window context and the caption and state expected of seven menu items. The
// contexts set just the fields that matter, so a changed rule shows up in the case that names it.
TEST_F(MenusTest, EditMenuCasesByWindow) {
  struct Case {
    const char* what;
    EditMenuContext context;
    // The case rows are positional and follow this order: Delete comes third, before Paste. A new
    // item has to be added here, in each row and in the checks below.
    MenuItemState copy, cut, del, paste, selectAll, undo, copyWithHeaders;
  };
  EditMenuContext equations = WindowContext(1);
  equations.q.hasSelection = true;
  equations.q.canUndo = true;
  equations.clip.text = true;
  EditMenuContext rows = WindowContext(4);
  // Columns 1 to 4 of 0 to 4 over rows 3 to 5, that is every column but column 0. This counts as
  // whole rows, so Delete is expected as "&Delete Rows".
  rows.q.grid = Grid(1, 3, 4, 5);
  rows.q.canUndo = true;
  EditMenuContext column = WindowContext(4);
  // Rows 0 to 10 of 11 in column 2 alone: the full height, header row included, which turns Delete
  // into "&Delete Column".
  column.q.grid = Grid(2, 0, 2, 10);
  EditMenuContext editing = WindowContext(6);
  editing.q.grid = Grid(2, 2, 2, 2);
  // With a cell editor open the table's items are all expected to be disabled, Paste too, although
  // there is text on the clipboard.
  editing.q.grid.cellEditing = true;
  editing.q.grid.editText = "  12";
  editing.clip.text = true;
  EditMenuContext arrays = WindowContext(8);
  arrays.q.grid = Grid(1, 1, 2, 2);
  // The clipboard text is there to show that Paste stays disabled because of the Arrays window and
  // not for want of something to paste.
  arrays.clip.text = true;
  EditMenuContext richText = WindowContext(7);
  richText.q.diagramObjects = 1;
  // The text object is selected but nothing inside it is. Delete acts on the object and is
  // enabled, while Cut and Copy would act on the selected characters and are not.
  richText.q.singleRichTextSelected = true;
  richText.q.diagramEditMode = true;
  EditMenuContext diagramRun = WindowContext(7);
  diagramRun.q.diagramHasItems = true;
  EditMenuContext twoTexts = WindowContext(9);
  // Two texts and no other object: the captions are the messages for one text with an "s" added.
  // The mixed case below has a text and an object and falls back to the plain captions.
  twoTexts.q.plotTexts = 2;
  EditMenuContext mixed = WindowContext(9);
  mixed.q.plotTexts = 1;
  mixed.q.plotObjects = 1;
  EditMenuContext formatted = WindowContext(5);
  formatted.q.hasSelection = true;
  // Copied from the equations case, with its selection, undo and clipboard text, so that the items
  // that go off do so because of the distributable flag alone. Select All and Undo stay enabled.
  EditMenuContext distributable = equations;
  distributable.distributable = true;
  // Captions that come from the message table are loaded here too, so a reworded message does not
  // break the cases. Captions written out as literals below are compared letter by letter, the "&"
  // included.
  const std::string copy = LoadMessage(kMsgCopy), cut = LoadMessage(kMsgCut), paste = LoadMessage(kMsgPaste);
  const std::string all = LoadMessage(kMsgSelectAll);
  const Case cases[] = {
      {"no window", {}, {copy, false}, {"Cu&t", false}, {"&Delete", false}, {"&Paste", false}, {all, false},
       {"&Undo", false}, {"Copy Table with Headers", false}},
      {"equations with a selection", equations, {copy, true}, {cut, true}, {"&Delete", true}, {paste, true},
       {all, true}, {"&Undo", true}, {"Copy Table with Headers", false}},
      {"distributable equations", distributable, {copy, false}, {cut, false}, {"&Delete", false}, {paste, false},
       {all, true}, {"&Undo", true}, {"Copy Table with Headers", false}},
      {"parametric rows 3 to 5", rows, {"&Copy Table", true}, {"Cut Table", true}, {"&Delete Rows", true},
       {"&Paste Table", false}, {all, true}, {"&Undo", true}, {"Copy Table with &Headers", true}},
      {"parametric column 2", column, {"&Copy Table", true}, {"Cut Table", true}, {"&Delete Column", true},
       {"&Paste Table", false}, {all, true}, {"&Undo", false}, {"Copy Table with &Headers", true}},
      {"cell being edited", editing, {"&Copy Table", false}, {"Cut Table", false}, {"&Delete", false},
       {"&Paste Table", false}, {all, false}, {"&Undo", false}, {"Copy Table with &Headers", false}},
      {"arrays table", arrays, {"&Copy Table", true}, {"Cut Table", false}, {"&Delete", false},
       {"&Paste Table", false}, {all, true}, {"&Undo", false}, {"Copy Table with &Headers", true}},
      {"one rich text, nothing selected in it", richText, {"Copy", false}, {"Cut", false}, {"&Delete", true},
       {"Paste", false}, {all, true}, {"&Undo", false}, {"Copy Table with Headers", false}},
      {"diagram in run mode", diagramRun, {LoadMessage(kMsgCopyDiagram), true}, {"Cu&t", false},
       {"&Delete", false}, {"Paste", false}, {all, false}, {"&Undo", false}, {"Save Diagram", true}},
      {"two plot texts", twoTexts, {LoadMessage(kMsgCopyText) + "s", true}, {LoadMessage(kMsgCutText) + "s", true},
       {"&Delete", false}, {"&Paste", false}, {all, true}, {"&Undo", false}, {"Copy Table with Headers", false}},
      {"plot text and object", mixed, {"&Copy", true}, {"Cut", true}, {"&Delete", false}, {"&Paste", false},
       {all, true}, {"&Undo", false}, {"Copy Table with Headers", false}},
      {"formatted equations", formatted, {"&Copy as ZOR picture", true}, {cut, false}, {"&Delete", false},
       {paste, false}, {LoadMessage(kMsgSelectAllEquations), true}, {"&Undo", false}, {"Copy as MathType", true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new state for each case: the rules write into the state they are given, and a value left
    // by an earlier case could hide an item that was never set.
    EditMenuState s;
    ApplyEditMenuRules(s, c.context);
    EXPECT_EQ(s.copy, c.copy);
    EXPECT_EQ(s.cut, c.cut);
    EXPECT_EQ(s.del, c.del);
    EXPECT_EQ(s.paste, c.paste);
    EXPECT_EQ(s.selectAll, c.selectAll);
    EXPECT_EQ(s.undo, c.undo);
    EXPECT_EQ(s.copyWithHeaders, c.copyWithHeaders);
  }
}

// Runs each clipboard content against both the Diagram (7) and a plot window (9), since the same
// content may paste into one and not the other. Only the enabled state is compared; the captions
// are checked in the next test.
TEST_F(MenusTest, EditMenuDiagramPasteByClipboardType) {
  // Each private stream has its own type: objects (shared with plots),
  // Diagram texts and Diagram buttons paste into a Diagram; plot texts do not.
  struct Case {
    const char* what;
    bool objects, diagramTexts, plotTexts, diagramButtons;
    bool diagramPaste, plotPaste;
  };
  const Case cases[] = {
      {"objects", true, false, false, false, true, true},
      {"diagram texts", false, true, false, false, true, false},
      {"diagram buttons", false, false, false, true, true, false},
      {"plot texts", false, false, true, false, false, true},
      {"nothing", false, false, false, false, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (int tag : {7, 9}) {
      EditMenuContext c = WindowContext(tag);
      // Set for both windows to keep the loop simple. It matters for the Diagram, where the rows
      // expect pasting while it is being edited.
      c.q.diagramEditMode = true;
      c.clip.objects = k.objects;
      c.clip.diagramTexts = k.diagramTexts;
      c.clip.plotTexts = k.plotTexts;
      c.clip.diagramButtons = k.diagramButtons;
      EditMenuState s;
      ApplyEditMenuRules(s, c);
      EXPECT_EQ(s.paste.enabled, tag == 7 ? k.diagramPaste : k.plotPaste) << tag;
    }
  }
}

// Reuses one state through all the steps, so each call must overwrite the caption and the enabled
// state left by the call before.
TEST_F(MenusTest, EditMenuPlotPasteAndToolButtons) {
  EditMenuContext c = WindowContext(9);
  c.clip.plotTexts = true;
  c.clip.objects = true;
  EditMenuState s;
  ApplyEditMenuRules(s, c);
  // With plot texts and objects both on the clipboard the general caption is expected. Once the
  // texts are gone, the caption names the object.
  EXPECT_EQ(s.paste, (MenuItemState{"&Paste", true}));
  c.clip.plotTexts = false;
  ApplyEditMenuRules(s, c);
  EXPECT_EQ(s.paste, (MenuItemState{LoadMessage(kMsgPasteObject), true}));
  c.distributable = true;
  ApplyEditMenuRules(s, c);
  EXPECT_FALSE(s.paste.enabled);
  // A picture from another program pastes as a picture object.
  c.clip.objects = false;
  // The distributable flag is still set from the step before, so this also expects a bitmap to
  // paste in a program where the private objects just did not.
  c.clip.bitmap = true;
  ApplyEditMenuRules(s, c);
  EXPECT_EQ(s.paste, (MenuItemState{"&Paste", true}));
  // A table sets the tool bar's Cut/Copy/Paste from its items.
  EditMenuContext t = WindowContext(4);
  t.q.grid = Grid(1, 1, 2, 2);
  t.clip.text = true;
  ApplyEditMenuRules(s, t);
  // The selection enables Cut and Copy and the clipboard text enables Paste. The first flag tells
  // that the rules set the three buttons at all.
  EXPECT_TRUE(s.toolButtonsSet && s.toolCut && s.toolCopy && s.toolPaste);
}

// Window 5 lists the bookmarks but cannot be searched, window 1 has both, and window 9 has
// neither. The two halves of the menu therefore follow different rules and are checked apart.
TEST_F(MenusTest, SearchMenuAndFindText) {
  SearchMenuContext c;
  c.windowTag = 5;
  c.findTextEmpty = false;
  c.bookmarks = {{"beta", 3}, {"Zeta", 9}, {"alpha", 12}, {"Alpha", 20}};
  SearchMenuState s = SearchMenuRules(c);
  EXPECT_FALSE(s.find || s.replace || s.next);
  ASSERT_EQ(s.bookmarks.size(), 4u);
  // The names sort by character code, capitals before small letters, so "Alpha" and "Zeta" come
  // before "alpha" and "beta". Names that differ only in case remain separate bookmarks.
  EXPECT_EQ(s.bookmarks[0].first, "Alpha");
  EXPECT_EQ(s.bookmarks[1].first, "Zeta");
  EXPECT_EQ(s.bookmarks[2].first, "alpha");
  // The number has to move with its name: "beta" was given first with 3 and is now last, still
  // with 3.
  EXPECT_EQ(s.bookmarks[3], (std::pair<std::string, int>{"beta", 3}));
  c.windowTag = 1;
  s = SearchMenuRules(c);
  EXPECT_TRUE(s.find && s.replace && s.next);
  c.findTextEmpty = true;
  EXPECT_FALSE(SearchMenuRules(c).next);
  c.windowTag = 9;
  s = SearchMenuRules(c);
  EXPECT_TRUE(s.bookmarks.empty());
  EXPECT_FALSE(s.find);

  EXPECT_EQ(FindTextFromSelection(std::string(99, 'x')), std::string(99, 'x'));
  // The limit lies between 99 and 100 characters. A selection that is too long gives an empty find
  // text rather than a shortened one, which would search for something the user did not select.
  EXPECT_EQ(FindTextFromSelection(std::string(100, 'x')), "");
  EXPECT_EQ(FindTextFromSelection(""), "");
}

// A window that counts the operations it is given.
class CountingWindow : public ChildWindowCommands {
 public:
  ChildEditQueries Queries() const override { return {}; }
  void Cut() override { log += "cut "; }
  void Copy(bool h) override { log += h ? "copyH " : "copy "; }
  void Paste() override { log += "paste "; }
  void Redo() override { log += "redo "; }
  void Undo() override { log += "undo "; }
  // One word and a space for each call, in the order received, so a single comparison shows
  // missing, extra and swapped calls.
  std::string log;
};

// Commands find their window by the number it was installed under. The two windows and the
// Calculator keep separate logs, so a command sent to the wrong one shows in both the log that
// lacks it and the log that gained it.
TEST_F(MenusTest, EditCommandsGoToTheWindowInFront) {
  CountingWindow equations, arrays, calc;
  InstallChildCommands(1, &equations);
  InstallChildCommands(8, &arrays);
  RunEditCommand(EditOp::Cut, 1);
  RunEditCommand(EditOp::CopyWithHeaders, 1);
  RunEditCommand(EditOp::Redo, 1);
  RunEditCommand(EditOp::Cut, 8);  // the Arrays table cannot be cut
  RunEditCommand(EditOp::Copy, 8);
  RunEditCommand(EditOp::Copy, 0);  // nothing in front
  EXPECT_EQ(equations.log, "cut copyH redo ");
  EXPECT_EQ(arrays.log, "copy ");
  // The Calculator in front takes all but Redo.
  InstallChildCommands(kCalculatorCommands, &calc);
  // This is a reference to a shared flag. The commands below still name window 1, and the flag
  // alone turns Paste to the Calculator. Redo passes on to window 1, whose log ends with a second
  // "redo".
  CalculatorActive() = true;
  RunEditCommand(EditOp::Paste, 1);
  RunEditCommand(EditOp::Redo, 1);
  CalculatorActive() = false;
  EXPECT_EQ(calc.log, "paste ");
  EXPECT_EQ(equations.log, "cut copyH redo redo ");
  // The windows are locals of this test, so their registrations must be gone before it returns.
  InstallChildCommands(kCalculatorCommands, nullptr);
  InstallChildCommands(1, nullptr);
  InstallChildCommands(8, nullptr);
}

TEST_F(MenusTest, WindowsMenuLists) {
  WindowsMenuInput in;
  in.plotTabs = {"Plot 1", "Plot 2", "Plot 3"};
  in.lookupExists = true;
  in.lookupTabs = {"L1", "L2"};
  in.parametricExists = true;
  in.parametricTabs = {"Table 1"};
  in.solutionAvailable = true;
  in.solutionTabs = {"Main", "Sub"};
  WindowsMenuModel m = BuildWindowsMenu(in);
  // Three plots and the thumbnails item in front of them. That item carries 999 in place of a tab
  // number, so it cannot be taken for plot 1.
  ASSERT_EQ(m.plots.items.size(), 4u);
  EXPECT_EQ(m.plots.items[0], (WindowsSubItem{"Plot Thumbnails", "Ctrl+Alt+P", 999}));
  EXPECT_EQ(m.plots.items[1], (WindowsSubItem{"Plot 1", "Ctrl+Alt+1", 1}));
  // With a submenu the shortcuts sit on its items and the parent has none. With a single tab, as
  // for the Parametric table below, there is no submenu and the parent takes the first tab's
  // shortcut.
  EXPECT_EQ(m.plots.shortcut, "");
  EXPECT_EQ(m.lookup.items[1], (WindowsSubItem{"L2", "Ctrl+Shift+2", 2}));
  EXPECT_TRUE(m.parametric.items.empty());
  EXPECT_EQ(m.parametric.shortcut, "Ctrl+1");
  EXPECT_EQ(m.solution.items.size(), 2u);
  in.plotTabs = {"Only"};
  m = BuildWindowsMenu(in);
  // Going from three plots to one removes the whole submenu, the thumbnails item included. With no
  // plot at all the parent is disabled.
  EXPECT_TRUE(m.plots.items.empty());
  EXPECT_EQ(m.plots.shortcut, "Ctrl+Alt+1");
  EXPECT_TRUE(m.plots.enabled);
  in.plotTabs.clear();
  EXPECT_FALSE(BuildWindowsMenu(in).plots.enabled);
}

// A hot area is given as its name, the number of the window it opens and the number of the window
// it lies in, with 0 for the main Diagram. The items form a tree, indented by four spaces for each
// level.
TEST_F(MenusTest, DiagramHotAreaTree) {
  // A and B lie in the main Diagram; C in A's window; D opens B's window again.
  const std::vector<HotArea> areas = {{"A", 1, 0}, {"B", 2, 0}, {"C", 3, 1}, {"D", 2, 0}};
  const std::vector<WindowsSubItem> items = DiagramMenuItems(areas);
  // Four areas give four items because the main window adds one and D adds none: it opens window
  // 2, which B already lists. C follows A directly, as the tree goes down before it goes on.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0], (WindowsSubItem{"Main Diagram Window", "Ctrl+D", 0}));
  EXPECT_EQ(items[1], (WindowsSubItem{"    A", "", 1}));
  EXPECT_EQ(items[2], (WindowsSubItem{"        C", "", 3}));
  EXPECT_EQ(items[3], (WindowsSubItem{"    B", "", 2}));
  EXPECT_TRUE(DiagramMenuItems({}).empty());
  // Windows that open each other end the walk instead of looping.
  EXPECT_EQ(DiagramMenuItems({{"X", 1, 2}, {"Y", 2, 1}, {"Z", 3, 0}}).size(), 2u);
}

TEST_F(MenusTest, PrintSetupLine) {
  EXPECT_EQ(PrintSetupMacroLine("P1", true, 2), "PRINTSETUP  PRINTER='P1'  ORIENTATION=LANDSCAPE  COPIES=2");
  // A copy count of 0 is written as 1, so a recorded line does not ask for no copies.
  EXPECT_EQ(PrintSetupMacroLine("P", false, 0), "PRINTSETUP  PRINTER='P'  ORIENTATION=PORTRAIT  COPIES=1");
}

// A colon in a table's name becomes a space in the proposed file name. In the other direction the
// directory and the extension go, whatever the case of ".par" and even when ".bak" follows it. A
// document is named without its directory and in capitals.
TEST_F(MenusTest, ParNames) {
  EXPECT_EQ(ProposedParFileName("A:B"), "A B.par");
  EXPECT_EQ(TableNameFromParFile("/x/T1.PAR"), "T1");
  EXPECT_EQ(TableNameFromParFile("/x/t2.par.bak"), "t2");
  EXPECT_EQ(ParDocumentName("/home/u/Pump.zor"), "PUMP.ZOR");
}

// Stores a table, checks the layout of the file, reads it back and compares the bodies. The last
// part then reads the same file again while its table is open.
TEST_F(MenusTest, StoredTableReadsBackByteForByte) {
  OpenDocument().FileName = dir + "/Cycle.zor";
  TableRec* t = NewTable(kTableParametric, 3, 2, "Table 1");
  ASSERT_NE(t, nullptr);
  t->SetCell(1, 1, 3.5);
  t->SetCell(2, 2, -1e-7);
  const std::string path = dir + "/T1.PAR";
  // The first 30 characters end at "thirty cha", so the word "cut" falls in the part that must not
  // reach the file. The search for "cut" below relies on this.
  t->Col(1)->Title = "a title longer than thirty characters, cut";
  // The document's variables of the columns' names, at the columns' numbers:
  // the retrieved columns are tied to them again.
  ResetBlocks();
  SetCurrentBlock(nullptr);
  // These checks also create the variables. They have to be made in column order after the reset,
  // or their numbers would not match the columns' and the bodies compared below would differ. The
  // name is the title's first 30 characters, as the file holds it.
  ASSERT_EQ(FindOrAddVariable(t->Col(1)->Title.substr(0, 30)), t->Col(1)->VarNo);
  ASSERT_EQ(FindOrAddVariable(t->Col(2)->Name()), t->Col(2)->VarNo);
  ASSERT_TRUE(StoreParametricTable(path, *t, 10, 20, 300, 200));
  // The older layout, for older readers: version 9.369, titles of 30
  // characters at most.
  std::string stored;
  ASSERT_TRUE(ReadWholeFile(path, stored));
  // The version text starts with its length, here 5. The string is built in two parts because a
  // hex escape takes in every hex digit after it, so "\x059" would be read as a single character.
  EXPECT_EQ(stored.substr(0, 6), std::string("\x05") + "9.369");
  // This body serves twice: its size shows that the file is the header and the body and nothing
  // more, and its bytes are the reference for the table read back. It has to be taken before the
  // tables are deleted.
  ByteWriter before;
  WriteTableBody(before, *t, {.formatVersion = 9.3691});
  EXPECT_EQ(stored.size(), kParHeaderSize + before.data().size());
  EXPECT_EQ(stored.find("cut"), std::string::npos);
  DeleteAllTables(kTableParametric);
  alerts.count = 0;
  const auto got = RetrieveParametricTable(path);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(alerts.count, 0);  // same document: nothing asked
  // The new table takes its name from the file, T1.PAR, and not from "Table 1", the name it was
  // stored under.
  EXPECT_EQ(got->name, "T1");
  // The left edge is the second of the four numbers given when storing and the height is the last,
  // so a swap of the first two or the last two would show here.
  EXPECT_EQ(got->left, 20);
  EXPECT_EQ(got->height, 200);
  TableRec* back = CurrentTable(kTableParametric);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Name, "T1");
  ByteWriter after;
  // Gives the table its stored name back, so that the renaming on reading does not count as a
  // difference between the bodies.
  back->Name = "Table 1";
  WriteTableBody(after, *back, {.formatVersion = 9.3691});
  EXPECT_EQ(before.data(), after.data());

  // Retrieved while a table of its name is open: the user replaces that one
  // (Yes), keeps both under two names (No) or stops (Cancel); never are two
  // tabs of one name left.
  back->Name = "T1";
  // Marks the open table: 99 in its first cell tells it from the stored one, which holds 3.5
  // there.
  back->SetCell(1, 1, 99);
  struct Again {
    int answer;
    std::vector<std::string> names;
    double first;  // cell (1,1) of the first tab
  };
  // The answers build on each other, so their order matters. No leaves the marked table first and
  // adds the read one as "T1(copy)". Yes replaces T1, so 3.5 comes first while the copy from
  // before stays. Cancel changes nothing.
  const Again again[] = {{kModalNo, {"T1", "T1(copy)"}, 99},
                         {kModalYes, {"T1", "T1(copy)"}, 3.5},
                         {kModalCancel, {"T1", "T1(copy)"}, 3.5}};
  for (const Again& a : again) {
    alerts.answer = a.answer;
    alerts.count = 0;
    EXPECT_EQ(RetrieveParametricTable(path).has_value(), a.answer != kModalCancel) << a.answer;
    EXPECT_EQ(alerts.count, 1);
    EXPECT_NE(alerts.last_text.find("'T1' is open"), std::string::npos) << alerts.last_text;
    std::vector<std::string> names;
    for (const auto& t : TableList(kTableParametric)) names.push_back(t->Name);
    EXPECT_EQ(names, a.names) << a.answer;
    EXPECT_EQ(TableList(kTableParametric).front()->Cell(1, 1), a.first) << a.answer;
  }
  alerts.answer = 0;
}

// A table whose texts the 8-bit file cannot hold: the window asks before
// writing (No keeps the old file), a macro run writes it with a warning;
// a document whose name the 8-bit set lacks reads its own table back
// without asking whether it comes from another file.
TEST_F(MenusTest, StoredTableNamesTheLettersItCannotHold) {
  // One character of three UTF-8 bytes, used both in the document's name and in a column title, so
  // the stored document name and the table's texts are both affected.
  OpenDocument().FileName = dir + "/\xE6\xB8\xA9.zor";
  TableRec* t = NewTable(kTableParametric, 2, 2, "Table 1");
  ASSERT_NE(t, nullptr);
  t->Col(1)->Title = "P\r[\xE6\xB8\xA9]";
  t->SetCell(1, 1, 2.5);
  CollectingWarningHost warnings;
  InstallWarningHost(&warnings);
  struct Uninstall {
    // A guard and not a call at the end, because a failing ASSERT returns from the test early. It
    // is declared after the host, so it is destroyed first and the host is never left installed
    // while dead.
    ~Uninstall() { InstallWarningHost(nullptr); }
  } uninstall;
  const std::string path = dir + "/T1.par";
  struct Case {
    bool macro;
    int answer;
    bool written;
  };
  // The macro case comes last and writes the file, which the retrieve after the loop needs.
  for (const Case c : {Case{false, kModalNo, false}, Case{false, kModalYes, true}, Case{true, 0, true}}) {
    SCOPED_TRACE(std::to_string(c.macro) + "/" + std::to_string(c.answer));
    // Without this the file of the case before would make a store that wrote nothing look like one
    // that did.
    fs::remove(path);
    warnings.items.clear();
    alerts.count = 0;
    alerts.answer = c.answer;
    {
      std::optional<MacroStatementScope> statement;
      // The scope marks a macro statement as running. It is made just for the macro case and ends
      // with the inner block, before the checks.
      if (c.macro) statement.emplace();
      EXPECT_EQ(StoreParametricTable(path, *t, 0, 0, 300, 200), c.written);
    }
    EXPECT_EQ(fs::exists(path), c.written);
    if (c.macro) {
      EXPECT_EQ(alerts.count, 0);
      // The warning names the file without its directory. A macro runs with nobody to answer, so
      // the message goes to the warnings and no alert is counted.
      EXPECT_EQ(warnings.items, std::vector<std::string>{"T1.par cannot store these characters, written as ?: \xE6\xB8\xA9"});
    } else {
      EXPECT_EQ(alerts.count, 1);
      EXPECT_NE(alerts.last_text.find("which would be written as ?: \xE6\xB8\xA9"), std::string::npos) << alerts.last_text;
      EXPECT_TRUE(warnings.items.empty());
    }
  }
  alerts.answer = 0;
  alerts.count = 0;
  DeleteAllTables(kTableParametric);
  ASSERT_TRUE(RetrieveParametricTable(path).has_value());
  EXPECT_EQ(alerts.count, 0) << alerts.last_text;
  // Another document's table is still asked about.
  OpenDocument().FileName = dir + "/\xE6\xB8\xA9\xE5\xBA\xA6.zor";
  EXPECT_EQ(StoredParDocumentName(OpenDocument().FileName), "??.ZOR");
  alerts.answer = kModalNo;
  EXPECT_FALSE(RetrieveParametricTable(path).has_value());
  EXPECT_EQ(alerts.count, 1);
  alerts.answer = 0;
}

// A stored table's columns are tied to the variables of their stored names,
// whatever numbers the document being read gave its variables; names the
// document lacks are made, after "!"-numbered padding while the Main set has
// fewer variables than the table has columns.
TEST_F(MenusTest, RetrievedColumnsAreTiedToTheVariablesOfTheirNames) {
  OpenDocument().FileName = dir + "/Cycle.zor";
  // Starts the Main set over and adds the names in order, so the first gets number 1. A failing
  // ASSERT in here leaves only this lambda and not the test.
  auto variables = [](const std::vector<std::string>& names) {
    ResetBlocks();
    SetCurrentBlock(nullptr);
    for (const std::string& n : names) ASSERT_GT(FindOrAddVariable(n), 0) << n;
  };
  auto numberOf = [](const char* name) { return VariableIndexByName(MainBlock(), name); };
  // Stored from y = x^2, z = y + w, w = 1: y, x, z, w.
  variables({"y", "x", "z", "w"});
  // The variables are y = 1, x = 2, z = 3 and w = 4, so the columns x, y, z hold the numbers 2, 1,
  // 3. The numbers differ from the column order on purpose: tying columns by position would fail
  // below.
  TableRec* t = NewParametricTable(2, {numberOf("x"), numberOf("y"), numberOf("z")}, "Table 1");
  ASSERT_NE(t, nullptr);
  for (int r = 1; r <= 2; ++r) t->SetCell(r, 1, 10.0 * r, true);
  const std::string path = dir + "/T1.PAR";
  ASSERT_TRUE(StoreParametricTable(path, *t, 0, 0, 300, 200));
  DeleteAllTables(kTableParametric);

  struct Case {
    std::vector<std::string> document;  // its variables, in the order it made them
    std::vector<std::string> after;     // the Main set after the retrieve
  };
  // In the first case all names exist in another order and nothing is added. In the second one
  // variable is fewer than three columns, so "!1" and "!2" fill up to three before x, y, z follow
  // as 4 to 6. The number after "!" is how many variables there were before, which is why an empty
  // document starts with "!0".
  const Case cases[] = {
      {{"w", "z", "y", "x"}, {"w", "z", "y", "x"}},
      {{"q"}, {"q", "!1", "!2", "x", "y", "z"}},
      {{}, {"!0", "!1", "!2", "x", "y", "z"}},
  };
  for (const Case& c : cases) {
    // Labelled by the expected list, because the document's own list is empty in the last case and
    // has no front.
    SCOPED_TRACE(c.after.front());
    variables(c.document);
    ASSERT_TRUE(RetrieveParametricTable(path).has_value()) << alerts.last_text;
    const TableRec* back = CurrentTable(kTableParametric);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->ColumnCount(), 3);
    const char* names[] = {"x", "y", "z"};
    for (int col = 1; col <= 3; ++col) {
      // Compares with the number the name has now, in this case's document. The number stored with
      // the column would be right only by chance.
      EXPECT_EQ(back->Col(col)->VarNo, numberOf(names[col - 1])) << col;
      EXPECT_EQ(back->Col(col)->Title, names[col - 1]) << col;
    }
    EXPECT_EQ(back->Cell(2, 1), 20.0);
    ASSERT_EQ(MainBlock().NVars(), static_cast<int>(c.after.size()));
    for (size_t k = 0; k < c.after.size(); ++k) EXPECT_EQ(MainBlock().Var(static_cast<int>(k) + 1).Name, c.after[k]);
    // The next case reads the same file, and a table of its name still open would bring up the
    // question about replacing it.
    DeleteAllTables(kTableParametric);
  }
}

TEST_F(MenusTest, DamagedOrForeignParFiles) {
  OpenDocument().FileName = dir + "/Cycle.zor";
  TableRec* t = NewTable(kTableParametric, 2, 2, "T");
  // Encoded under another document's name, so the question about the origin comes up. The damaged
  // files below are made from these same bytes.
  std::vector<uint8_t> bytes = EncodeParFile({"9.457", "OTHER.ZOR", 0, 0, 100, 100}, *t);
  DeleteAllTables(kTableParametric);
  auto write = [&](const std::string& name, const std::vector<uint8_t>& b) {
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // when the returned path is read.
    std::ofstream(dir + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
    return dir + "/" + name;
  };
  // Another document's table: the question, No reads nothing.
  alerts.answer = kModalNo;
  EXPECT_FALSE(RetrieveParametricTable(write("other.par", bytes)));
  EXPECT_EQ(alerts.last_text, LoadMessage(kMsgTableFromOtherFile));
  EXPECT_EQ(TableCount(kTableParametric), 0);
  alerts.answer = 0;
  // A bad version text: message 370, nothing read.
  std::vector<uint8_t> bad = bytes;
  // The first byte is the length, so the version now reads "9x4". The letter is its second
  // character, which is the position the message has to give.
  bad[0] = 3, bad[1] = '9', bad[2] = 'x', bad[3] = '4';
  EXPECT_FALSE(RetrieveParametricTable(write("bad.par", bad)));
  EXPECT_NE(alerts.last_text.find("position 2 of the string 9x4"), std::string::npos) << alerts.last_text;
  // Short files and a cut body: a message, no table, no crash.
  for (size_t n : {size_t{0}, size_t{20}, kParHeaderSize, bytes.size() - 3}) {
    SCOPED_TRACE(n);
    // Keeps the first n bytes: nothing, 20 bytes, a header without a body, and a body that lacks
    // its last three bytes.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
    alerts.count = 0;
    EXPECT_FALSE(RetrieveParametricTable(write("cut.par", cut)));
    EXPECT_GE(alerts.count, 1);
    // Reading that fails midway must not leave a half-filled table behind, so the count is checked
    // after each length.
    EXPECT_EQ(TableCount(kTableParametric), 0);
  }
}

TEST_F(MenusTest, TablesAndPlotsMenuRules) {
  TablesMenuState t = TablesMenuRules(false, false, false, false, false, true);
  EXPECT_TRUE(t.newParametric && t.retrieve && t.openLookup);
  EXPECT_FALSE(t.store || t.alterValues || t.saveTable || t.deleteLookup);
  // An Arrays table alone is enough for saving and for regression; no Parametric or Lookup table
  // is needed.
  t = TablesMenuRules(false, false, true, false, false, true);
  EXPECT_TRUE(t.saveTable && t.regression);
  // Both kinds of table exist here, so the items are off because of the distributable program,
  // which does not allow lookup files either. Saving a table stays possible.
  t = TablesMenuRules(true, true, false, false, true, false);
  EXPECT_FALSE(t.newParametric || t.store || t.openLookup || t.deleteLookup || t.regression);
  EXPECT_TRUE(t.saveTable);

  PlotsMenuInput in{.anyTable = true, .plotCount = 1, .firstCurveType = kPlotContour};
  PlotsMenuState p = PlotsMenuRules(in);
  EXPECT_TRUE(p.overlay && p.overlaySubmenu);
  EXPECT_FALSE(p.thumbnails);  // one plot
  in.firstCurveType = 1;
  EXPECT_FALSE(PlotsMenuRules(in).overlaySubmenu);
  // A 3D plot without points offers neither the axes, the curve fit nor the plot dialog. Below it
  // gets points and two more plots, and the plot dialog and the thumbnails become available.
  in.firstCurveType = kPlot3D;
  in.plotActive = true;
  in.plotToolBarVisible = true;
  p = PlotsMenuRules(in);
  EXPECT_FALSE(p.modifyAxes || p.curveFit || p.modifyPlot);
  // The caption names what a click will do, so a visible tool bar gives the text for hiding it.
  EXPECT_EQ(p.showToolBarCaption, LoadMessage(kMsgHideToolBar));
  in.has3DPoints = true;
  in.plotCount = 3;
  p = PlotsMenuRules(in);
  EXPECT_TRUE(p.modifyPlot && p.thumbnails);
  EXPECT_FALSE(PlotsMenuRules({}).newPlot);
}

TEST_F(MenusTest, OpenLookupFilesStopsAtTheFirstFailure) {
  CollectingMacroRecorder macro;
  InstallMacroRecorder(&macro);
  auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name) << text;
    return dir + "/" + name;
  };
  const std::string a = write("a.csv", "1,2\n3,4\n");
  const std::string b = dir + "/missing.csv";
  const std::string c = write("c.csv", "5,6\n");
  // The first file is read, the second does not exist, and the third is never reached although it
  // is good. The answer, the table count and the recorded lines must all say one.
  EXPECT_EQ(OpenLookupFiles({a, b, c}), 1);
  EXPECT_EQ(TableCount(kTableLookup), 1);
  EXPECT_GE(alerts.count, 1);
  ASSERT_EQ(macro.lines.size(), 1u);
  EXPECT_EQ(macro.lines[0], "OpenLookup " + a);
  // New Lookup Table's line.
  NewTable(kTableLookup, 4, 3, "Data");
  RecordNewLookup();
  EXPECT_EQ(macro.lines.back(), "NewLookup 'Data'  Rows=4  Cols=3");
  InstallMacroRecorder(nullptr);
}

TEST_F(MenusTest, OpenLookupTableTakesSeveralFilesFromOneDialog) {
  CollectingMacroRecorder macro;
  InstallMacroRecorder(&macro);
  ScriptedFileDialogHost dialogs;
  InstallFileDialogHost(&dialogs);
  auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name) << text;
    return dir + "/" + name;
  };
  const std::string a = write("a.csv", "1,2\n3,4\n"), b = write("b.csv", "5,6\n"), c = write("c.csv", "7\n");
  // Stands in for the user choosing three files in one dialog. They are expected to be read and
  // recorded in the order given.
  dialogs.answerMany = [&](const FileDialogRequest&) { return std::vector<std::string>{a, b, c}; };
  OpenLookupTableClick();
  EXPECT_TRUE(dialogs.last.Multiple);
  EXPECT_TRUE(dialogs.last.MustExist);
  EXPECT_EQ(dialogs.last.Title, "Open Lookup Table");
  EXPECT_EQ(TableCount(kTableLookup), 3);
  EXPECT_EQ(macro.lines, (std::vector<std::string>{"OpenLookup " + a, "OpenLookup " + b, "OpenLookup " + c}));
  // Cancel reads nothing.
  dialogs.answerMany = [](const FileDialogRequest&) { return std::vector<std::string>{}; };
  OpenLookupTableClick();
  EXPECT_EQ(TableCount(kTableLookup), 3);
  InstallFileDialogHost(nullptr);
  InstallMacroRecorder(nullptr);
}

TEST_F(MenusTest, ShowHideToolbarsTurnsEveryDiagramToolBarOnOrOff) {
  // Remembers the last setting, so a second run of the command sees the result of the first and
  // turns it round. The list of calls shows whether the command acted at all.
  struct DiagramWindows : HeadlessChildWindows {
    bool shown = false;
    std::vector<bool> calls;
    bool DiagramToolBarsShown() const override { return shown; }
    void ShowDiagramToolBars(bool on) override {
      calls.push_back(on);
      shown = on;
    }
  } windows;
  InstallChildWindows(&windows);
  CommandRegistry reg;
  RegisterMenuCommands(reg);
  const CommandSpec* item = reg.Find(kCmdShowHideToolbars);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Caption, "ShowHideToolbars");
  EXPECT_EQ(item->Shortcut, "Ctrl+Shift+D");
  // No Diagram window: nothing to do.
  EXPECT_TRUE(reg.Run(kCmdShowHideToolbars));
  EXPECT_TRUE(windows.calls.empty());
  windows.Create(kSlotDiagram, "Diagram");
  reg.Run(kCmdShowHideToolbars);
  reg.Run(kCmdShowHideToolbars);
  // The tool bars start hidden, so the first run shows them and the second hides them.
  EXPECT_EQ(windows.calls, (std::vector<bool>{true, false}));
  // A distributable program hides them but never shows them.
  DistributableMode = true;
  reg.Run(kCmdShowHideToolbars);
  EXPECT_EQ(windows.calls.size(), 2u);
  // Set directly and not through the call, so the list still holds two entries and the next run
  // has something to hide.
  windows.shown = true;
  reg.Run(kCmdShowHideToolbars);
  EXPECT_EQ(windows.calls.back(), false);
  DistributableMode = false;
  InstallChildWindows(nullptr);
}

TEST_F(MenusTest, WindowCommandsAndTheirMacroLines) {
  CollectingMacroRecorder macro;
  InstallMacroRecorder(&macro);
  HeadlessChildWindows windows;
  for (int slot : {kSlotResiduals, kSlotCompFlow, kSlotLookup, kSlotPlot})
    windows.Create(slot, "w", slot == kSlotPlot ? std::vector<std::string>{"P1", "P2", "P3"} : std::vector<std::string>{});
  InstallChildWindows(&windows);
  ResidualsClick(false);
  EXPECT_EQ(windows.FrontSlot(), kSlotCompFlow);
  ResidualsClick(true);
  EXPECT_EQ(windows.FrontSlot(), kSlotResiduals);
  NewTable(kTableLookup, 2, 2, "L1");
  NewTable(kTableLookup, 2, 2, "L2");
  // Does nothing and records nothing. The same goes for plot tab 0 below, so the six calls leave
  // four macro lines.
  ShowTableWindow(kTableLookup, 0);  // two tables: the submenu serves
  ShowTableWindow(kTableLookup, 2);
  EXPECT_EQ(CurrentTableID(kTableLookup), 2);
  ShowPlotTab(0);  // three plots: the submenu serves
  ShowPlotTab(3);
  // Plot tabs count from 1 in the command and its macro line but from 0 in the window, so plot 3
  // is tab 2.
  EXPECT_EQ(windows.At(kSlotPlot).tab, 2);
  const std::vector<std::string> want = {"ShowWindow CompFlow", "ShowWindow Residuals",
                                         "ShowWindow LookupTable 'L2'", "ShowWindow Plot 3"};
  EXPECT_EQ(macro.lines, want);
  // A gated command only sets error 58 while a calculation runs.
  Shell().CalculationsRunning = true;
  EXPECT_FALSE(PassCalculationGate());
  EXPECT_EQ(ErrorState, kMsgCancelled);
  // The running flag and the error are shared by the whole program, so both are put back before
  // the test goes on.
  Shell().CalculationsRunning = false;
  ClearError();
  EXPECT_EQ(MacroFileName("/m/test"), "/m/test.zmf");
  EXPECT_EQ(MacroFileName("/m/test.txt"), "/m/test.txt");
  InstallChildWindows(nullptr);
  InstallMacroRecorder(nullptr);
}

TEST_F(MenusTest, LatexReportWritesTheBackupBeforeItsDialog) {
  Editor().SetText("x = 2\ny = x^2\n");
  OpenDocument().FileName = dir + "/Cycle.zor";
  bool backupFirst = false;
  // The file is looked for at the moment the dialog opens. A check after the click would pass even
  // if the backup were written too late.
  Commands().Add({"Dialog:LatexReport", "", "", {}, [&] { backupFirst = fs::exists(dir + "/~Cycle.zor"); }});
  const std::string backup = CreateLatexReportClick();
  EXPECT_EQ(backup, dir + "/~Cycle.zor");
  EXPECT_TRUE(backupFirst);
  // The compile before the dialog keeps the solution the report is made from.
  const int k = VariableIndexByName(MainBlock(), "y");
  ASSERT_GT(k, 0);
  // No solver runs here: the value is put in by hand and the report marks a solution as available.
  // The second click must leave both as they are.
  MainBlock().Var(k).Value = 4;
  SolveReport solved;
  solved.available = true;
  RecordSolveReport(solved);
  bool solutionInDialog = false;
  // Registered under the same id, this takes over from the first handler, and it again looks at
  // the state while the dialog is opening.
  Commands().Add({"Dialog:LatexReport", "", "", {}, [&] { solutionInDialog = SolutionAvailable(); }});
  CreateLatexReportClick();
  EXPECT_TRUE(solutionInDialog);
  EXPECT_EQ(MainBlock().Var(k).Value, 4);
  // The handlers hold references to locals of this test and the registry is shared, so they must
  // be removed before the test returns.
  Commands().Clear();
}

// Clicks three times: with equations not yet compiled, with a solution present, and with equations
// that do not compile. The macro lines are compared once at the end for all three.
TEST_F(MenusTest, FormattedEquationsCompilesFirstAndKeepsTheSolution) {
  CollectingMacroRecorder macro;
  InstallMacroRecorder(&macro);
  HeadlessChildWindows windows;
  windows.Create(kSlotEquations, "Equations");
  windows.Create(kSlotFormatted, "Formatted Equations");
  InstallChildWindows(&windows);
  // Not compiled yet: F10 compiles, then shows the window in front.
  Editor().SetText("x = 2\ny = x^2\n");
  EquationsCompiled = false;
  FormattedEquationsClick();
  EXPECT_TRUE(EquationsCompiled);
  EXPECT_EQ(ErrorState, 0);
  EXPECT_GE(MainBlock().NEqns(), 2);
  EXPECT_TRUE(windows.IsShown(kSlotFormatted));
  EXPECT_EQ(windows.FrontSlot(), kSlotFormatted);
  // A solution stays available with its values.
  const int k = VariableIndexByName(MainBlock(), "y");
  ASSERT_GT(k, 0);
  // Set by hand, so a compile that put the variable back to its guess value would be noticed.
  MainBlock().Var(k).Value = 4;
  SolveReport solved;
  solved.available = true;
  RecordSolveReport(solved);
  FormattedEquationsClick();
  EXPECT_TRUE(SolutionAvailable());
  EXPECT_EQ(MainBlock().Var(k).Value, 4);
  // A compile error: the window stays hidden, the macro line is still written.
  windows.HideChild(kSlotFormatted);
  Editor().SetText("x = = 2\n");
  EquationsCompiled = false;
  FormattedEquationsClick();
  EXPECT_FALSE(EquationsCompiled);
  EXPECT_FALSE(windows.IsShown(kSlotFormatted));
  // One line for each click, the failed one included.
  EXPECT_EQ(macro.lines, std::vector<std::string>(3, "ShowWindow Formatted"));
  ClearError();
  InstallChildWindows(nullptr);
  InstallMacroRecorder(nullptr);
}

}  // namespace
}  // namespace zor
