// The Equations window driven as a user would: typing, Undo, double clicks,
// comment colours after a compile, the highlight dialog, the split view, the
// popup menu with bookmarks, the status bar, links and the variable hint.
// Screenshots go under the build folder.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QListWidget>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QWheelEvent>
#include <filesystem>
#include <functional>

#include "app/engine.h"
#include "core/drawing.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/options.h"
#include "core/ui/gform.h"
#include "documents/doc_io.h"
#include "documents/doc_reset.h"
#include "equations/driver.h"
#include "equations/compile_state.h"
#include "equations/solution_state.h"
#include "equations/directives.h"
#include "app/child_windows.h"
#include "shell/ui/main_frame.h"
#include "core/document_state.h"
#include "windows/equations/commands.h"
#include "windows/equations/shell_commands.h"
#include "windows/solution/ui/solution_form.h"
#include "windows/equations/ui/equations_window.h"
#include "core/ui/when_modal.h"
#include "core/ui/screenshot.h"
#include "core/prefs.h"
#include "core/textutil.h"
#include "units/ui/sel_units_dlg.h"
#include "shell/program.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// The format the highlighter gave to a document position.
QTextCharFormat FormatAt(QTextDocument* doc, int pos) {
  // The highlighter's formats live in the block's layout, not in the document's own character
  // formats, so they are looked up there. Range starts count from the block's first character,
  // which is why the position is made relative first. A position outside the ranges gets a default
  // format.
  const QTextBlock b = doc->findBlock(pos);
  const int at = pos - b.position();
  for (const QTextLayout::FormatRange& r : b.layout()->formats())
    if (at >= r.start && at < r.start + r.length) return r.format;
  return QTextCharFormat();
}

QColor IndexColour(int index) {
  // The colour comes as 0xRRGGBB, so red is in the high byte: 0x80C0FF gives 128, 192, 255.
  // Comparing with this colour keeps the expectations independent of what the palette holds.
  const uint32_t rgb = ColorRGBByIndex(index);
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Gives each test a running engine, a shown main window with the Equations window in it and a
// fresh alert recorder. Tests type into the editor or set the model's text, then compare document,
// model and formats.
class EquationsWindowGui : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine();
    InstallAlertHost(&alerts);
    // Clears an installed command object, so that a test starts without one and FakeCommands can
    // be put in by the test that needs it.
    InstallEquationsCommands(nullptr);
    main = std::make_unique<ZorMainWindow>();
    main->resize(840, 560);
    form = CreateEquationsWindow(main.get());
    main->show();
    form->ShowInMainWindow();
    form->Frame()->resize(form->width() + 20, 480);
    form->Frame()->move(0, 0);
    ed = form->MainEditor();
    // Sets the form's focused editor directly, so that the tests do not depend on the window
    // system really handing over the focus.
    form->EditorFocused(ed);
    QApplication::processEvents();
  }
  void TearDown() override {
    InstallEquationsCommands(nullptr);
    // The window goes while the alert host is still installed, so an alert raised during its
    // destruction still has a receiver. The pointers form and ed must not be used after this.
    main.reset();
    InstallEditorHost(nullptr);
    // The host is a member of the fixture, so it has to be uninstalled before the fixture is
    // destroyed.
    InstallAlertHost(nullptr);
    // The bookmark list is global and would otherwise show up in the next test's popup menu.
    BookmarkList.clear();
    ResetEngineState();
  }
  // The document's text, which must always equal the model's.
  std::string DocText() const { return form->Document()->toPlainText().toStdString(); }
  // Moves the widget's caret and drops its selection. Unlike SelectDoc it does not sync the model,
  // so a test that goes on to a command working from the model's caret calls SyncSelectionFrom
  // itself.
  void SetCaret(EquationsEditor* e, int pos) {
    QTextCursor c = e->textCursor();
    c.setPosition(pos);
    e->setTextCursor(c);
  }
  // Selects from a up to but not including b, with the anchor at a and the caret at b. The sync at
  // the end matters because window operations work on the model's selection, not on the widget's.
  void SelectDoc(EquationsEditor* e, int a, int b) {
    QTextCursor c = e->textCursor();
    c.setPosition(a);
    c.setPosition(b, QTextCursor::KeepAnchor);
    e->setTextCursor(c);
    form->SyncSelectionFrom(e);
  }
  // A point on the character at a document position.
  QPoint PointOn(EquationsEditor* e, int pos) {
    // A separate cursor on the shared document is used so that measuring does not move the
    // editor's caret. The rectangle is in viewport coordinates and stands at the character's left
    // edge; two pixels to the right lands on the character itself. The position has to be scrolled
    // into view for the point to be clickable.
    QTextCursor c(form->Document());
    c.setPosition(pos);
    const QRect r = e->cursorRect(c);
    return QPoint(r.left() + 2, r.center().y());
  }

  // Declared before the window, so it is constructed first and would also be destroyed after it.
  HeadlessAlertHost alerts;
  std::unique_ptr<ZorMainWindow> main;
  TEquationForm* form = nullptr;
  EquationsEditor* ed = nullptr;
};

TEST_F(EquationsWindowGui, TypingUndoAndTheBoldParenthesis) {
  QTest::keyClicks(ed, "x = 2");
  QTest::keyClick(ed, Qt::Key_Return);
  QTest::keyClicks(ed, "y = (a + (b");
  EXPECT_EQ(form->Model().Text().Str(), "x = 2\ny = (a + (b");
  EXPECT_EQ(DocText(), form->Model().Text().Str());
  QTest::keyClicks(ed, ")");
  // The first "(" of the line stays bold, the closed one is plain.
  const int first = 6 + 4, second = 6 + 9;
  // The first line with its break takes 6 characters. In the second line the parentheses stand at
  // offsets 4 and 9, so they are at 10 and 15 in the whole text. The typed ")" pairs with the one
  // at 15, which leaves 10 as the only mark.
  EXPECT_EQ(form->Model().Text().BoldMarks(), std::vector<int>{first});
  EXPECT_EQ(FormatAt(form->Document(), first).fontWeight(), QFont::Bold);
  EXPECT_NE(FormatAt(form->Document(), second).fontWeight(), QFont::Bold);
  // Undo goes back a word at a time (the snapshot at the last blank).
  QTest::keyClick(ed, Qt::Key_Z, Qt::ControlModifier);
  // The blank before "(b)" goes too: the restored state is the text as it was just before that
  // blank was typed.
  EXPECT_EQ(DocText(), "x = 2\ny = (a +");
  EXPECT_EQ(form->Model().Text().Str(), DocText());
  QTest::keyClick(ed, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(DocText(), "x = 2\ny = (a + (b)");
  // Redo's other key, Ctrl+Shift+Z, as the Edit menu shows it.
  QTest::keyClick(ed, Qt::Key_Z, Qt::ControlModifier);
  // This follows a second Undo, so both redo keys are tried from the same state and must give the
  // same text.
  QTest::keyClick(ed, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(DocText(), "x = 2\ny = (a + (b)");
  // The document's own undo is off: only the ring undoes.
  EXPECT_FALSE(form->Document()->isUndoAvailable());
}

TEST_F(EquationsWindowGui, WithHiliteCommentsTypedTextIsBlueUntilTheNextCompile) {
  // The option is set after the window was built, so it has to be read while typing, not only at
  // construction.
  FormatInfo().HiliteComments = 1;
  QTest::keyClicks(ed, "x = 3");
  EXPECT_EQ(FormatAt(form->Document(), 2).foreground().color(), IndexColour(1));
  EqCommands().Run("Solve");
  // Position 2 is the "=" of an equation. The compile colours the text anew, and what is not a
  // comment loses the typing colour.
  EXPECT_NE(FormatAt(form->Document(), 2).foreground().color(), IndexColour(1));
  FormatInfo().HiliteComments = 0;
  QTest::keyClicks(ed, " + 1");
  // In "x = 3 + 1" position 6 is the newly typed "+", so this checks fresh text with the option
  // off and not the part the compile had already recoloured.
  EXPECT_NE(FormatAt(form->Document(), 6).foreground().color(), IndexColour(1));
}

TEST_F(EquationsWindowGui, DoubleClickSelectsBySubscriptRules) {
  QTest::keyClicks(ed, "y = X[3] + X[i,j]");
  const std::string t = DocText();
  // The "3" is at position 6 inside "X[3]", and the selection grows to the whole subscripted name,
  // 4 to 8. With two subscripts the comma is a boundary: from "j" at 15 only "j]" is taken.
  QTest::mouseDClick(ed->viewport(), Qt::LeftButton, Qt::NoModifier, PointOn(ed, static_cast<int>(t.find('3'))));
  EXPECT_EQ(ed->textCursor().selectedText(), "X[3]");
  QTest::mouseDClick(ed->viewport(), Qt::LeftButton, Qt::NoModifier, PointOn(ed, static_cast<int>(t.find('j'))));
  EXPECT_EQ(ed->textCursor().selectedText(), "j]");
  // Ctrl+Left stops at the comma.
  SetCaret(ed, static_cast<int>(t.size()));
  QTest::keyClick(ed, Qt::Key_Left, Qt::ControlModifier);
  // From the end at 17 the caret goes to 15, just after the comma, the same boundary the double
  // click keeps.
  EXPECT_EQ(ed->textCursor().position(), static_cast<int>(t.find('j')));
}

TEST_F(EquationsWindowGui, CompileColoursCommentsAndAHighlightShows) {
  const std::string text =
      "{Pump work} W = m * dP / rho\n\"!check the density\" rho = 1000\nm = 2; dP = 300 {kPa}\n"
      "{links: \\\\ZOR_SOLVE and https://example.org}\n";
  // The text is set in the model, and the form passes it on to the document as the model's
  // listener. The text is plain ASCII, so offsets found in the string are also document positions.
  form->Model().Text().SetText(text);
  EqCommands().Run("Solve");
  ASSERT_TRUE(SolutionAvailable()) << alerts.last_text;
  QTextDocument* doc = form->Document();
  const int blue = static_cast<int>(text.find("Pump"));
  const int red = static_cast<int>(text.find("!check"));
  EXPECT_EQ(FormatAt(doc, blue).foreground().color(), IndexColour(FormatInfo().CommentColorNo[0]));
  // The offset is that of the "!" itself, which gives the comment the second comment colour
  // instead of the first.
  EXPECT_EQ(FormatAt(doc, red).foreground().color(), IndexColour(FormatInfo().CommentColorNo[1]));
  EXPECT_EQ(FormatAt(doc, 0).foreground().color(), IndexColour(1));  // the brace too
  EXPECT_NE(FormatAt(doc, static_cast<int>(text.find("W ="))).foreground().color(), IndexColour(1));
  EXPECT_TRUE(FormatAt(doc, static_cast<int>(text.find("ZOR_"))).fontUnderline());
  // A highlight through the popup: the dialog is cancelled, its colour stays.
  const int w = static_cast<int>(text.find("W = m"));
  SelectDoc(ed, w, w + 5);
  QMenu* menu = form->PreparePopup(ed, QPoint(10, 10));
  QAction* highlight = menu->actions().at(3);
  EXPECT_EQ(highlight->text(), "Highlight");
  int dialogs = 0;
  // The handler has to be registered before the item is triggered, because the trigger does not
  // return until the modal dialog closes. Inside the lambda, w is the dialog and hides the text
  // offset of the same name.
  WhenModal([&](QWidget* w) {
    ++dialogs;
    auto* dlg = qobject_cast<QColorDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->currentColor(), QColor(255, 255, 0));  // starts yellow
    EXPECT_EQ(QColorDialog::customColor(1), QColor(255, 255, 0));  // custom colour B (FFFF)
    dlg->setCurrentColor(QColor(0x80, 0xFF, 0x80));
    // Rejecting is deliberate: pickColour answers the dialog's current colour even when it is
    // cancelled, so the green set just above must still reach the text.
    dlg->reject();
  });
  highlight->trigger();
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(FormatAt(doc, w + 1).background().color(), QColor(0x80, 0xFF, 0x80));
  EXPECT_EQ(form->Model().Text().Highlights().size(), 1u);
  QApplication::processEvents();
  SaveScreenshot(form, "equations_window_comments_highlight");
  // On highlighted text the item removes the highlight without the dialog.
  SelectDoc(ed, w, w + 5);
  menu = form->PreparePopup(ed, QPoint(10, 10));
  EXPECT_EQ(menu->actions().at(3)->text(), "Remove Highlight");
  menu->actions().at(3)->trigger();
  // The count is still 1 from the first highlight, so a dialog opened by the removal would show up
  // here.
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(form->Model().Text().Highlights().empty());
}

TEST_F(EquationsWindowGui, CommentItemsFromThePopup) {
  QTest::keyClicks(ed, "a = 1");
  QTest::keyClick(ed, Qt::Key_Return);
  QTest::keyClicks(ed, "b = 2");
  SelectDoc(ed, 0, 5);
  QMenu* menu = form->PreparePopup(ed, QPoint(5, 5));
  EXPECT_EQ(menu->actions().at(0)->text(), "Comment { }");
  menu->actions().at(0)->trigger();
  EXPECT_EQ(DocText(), "{a = 1}\nb = 2");
  // No compile has run in this test, so the comment colour must come from the edit itself.
  // Position 3 is the "=" inside the braces.
  EXPECT_EQ(FormatAt(form->Document(), 3).foreground().color(), IndexColour(1));
  // "{a = 1}" has 7 characters and the break is the eighth. The closing brace is therefore not the
  // last character selected, and the item must still recognise the comment.
  SelectDoc(ed, 0, 8);  // with the line break
  menu = form->PreparePopup(ed, QPoint(5, 5));
  EXPECT_EQ(menu->actions().at(0)->text(), "Undo Comment { }");
  menu->actions().at(0)->trigger();
  EXPECT_EQ(DocText(), "a = 1\nb = 2");
  EXPECT_EQ(form->Model().Text().Str(), DocText());
  EXPECT_NE(FormatAt(form->Document(), 3).foreground().color(), IndexColour(1));
}

TEST_F(EquationsWindowGui, SplitViewSharesTheTextBothWays) {
  for (int k = 1; k <= 30; ++k) {
    QTest::keyClicks(ed, QString("x%1 = %1 {line %1}").arg(k));
    QTest::keyClick(ed, Qt::Key_Return);
  }
  EXPECT_FALSE(form->SplitOpen());
  form->SetSplitHeight(120);
  QApplication::processEvents();
  ASSERT_TRUE(form->SplitOpen());
  EquationsEditor* top = form->SplitEditor();
  // Keys sent by QTest go straight to the widget, so the form is told separately which editor is
  // in use.
  form->EditorFocused(top);
  SetCaret(top, 0);
  QTest::keyClicks(top, "T = 300 [K]");
  QTest::keyClick(top, Qt::Key_Return);
  EXPECT_EQ(form->Document()->firstBlock().text(), "T = 300 [K]");
  EXPECT_EQ(ed->document(), top->document());
  // The two editors share one document, so they agree by construction. The model is a separate
  // copy, and this checks that typing in the upper strip reaches it; its lines count from 0.
  EXPECT_EQ(form->Model().Text().LineText(0), "T = 300 [K]");
  form->EditorFocused(ed);
  // characterCount includes the closing paragraph separator, so the last valid caret position is
  // one less.
  SetCaret(ed, form->Document()->characterCount() - 1);
  QTest::keyClicks(ed, "end = 1");
  EXPECT_EQ(top->document()->lastBlock().text(), "end = 1");
  EqCommands().Run("Solve");
  ed->ScrollToLine(20);
  QApplication::processEvents();
  SaveScreenshot(form, "equations_window_split");
}

TEST_F(EquationsWindowGui, PopupWithBookmarksAndScreenshot) {
  std::string text;
  for (int k = 1; k <= 120; ++k) text += "v" + std::to_string(k) + " = " + std::to_string(k) + "\n";
  form->Model().Text().SetText(text);
  // The names are given in reverse order, so the menu can only pass the checks below by sorting
  // them.
  BookmarkList = {{"beta section", 30, -1, false}, {"Alpha section", 12, -1, false}};
  SelectDoc(ed, 0, 2);
  QMenu* menu = form->PreparePopup(ed, QPoint(20, 20));
  const QList<QAction*> acts = menu->actions();
  // 15 fixed items, one separator and two bookmarks.
  ASSERT_EQ(acts.size(), 18);
  EXPECT_TRUE(acts[15]->isSeparator());
  EXPECT_EQ(acts[16]->text(), "Alpha section");
  EXPECT_EQ(acts[17]->text(), "beta section");
  EXPECT_FALSE(acts[4]->isEnabled());  // Units List only without a selection
  // A picture of the window with the menu open at the pointer.
  menu->popup(ed->viewport()->mapToGlobal(QPoint(60, 40)));
  QApplication::processEvents();
  QPixmap pic = form->grab();
  {
    // The popup is a window of its own and is missing from the form's grab, so it is painted in.
    // The inner scope ends the painter before the pixmap is saved.
    QPainter p(&pic);
    p.drawPixmap(ed->viewport()->mapTo(form, QPoint(60, 40)), menu->grab());
  }
  pic.save(QString(ZOR_SCREENSHOT_DIR) + "/equations_window_popup.png");
  menu->hide();
  // The bookmark scrolls its line to the top and puts the caret there.
  acts[17]->trigger();
  EXPECT_EQ(ed->FirstVisibleLine(), 29);
  EXPECT_EQ(ed->textCursor().blockNumber(), 29);
  EXPECT_EQ(ed->textCursor().positionInBlock(), 0);
  // Opening again leaves one set of bookmark items.
  EXPECT_EQ(form->PreparePopup(ed, QPoint(1, 1))->actions().size(), 18);
  BookmarkList.clear();
  // Without bookmarks the separator disappears as well, leaving the fixed items alone.
  EXPECT_EQ(form->PreparePopup(ed, QPoint(1, 1))->actions().size(), 15);
}

TEST_F(EquationsWindowGui, UnitsListFromThePopupInsertsTheChosenUnits) {
  QTemporaryDir scratch;
  // The units list is shared by the whole process, so a copy is kept and put back at the end. The
  // replacement names a file in the scratch folder, which keeps the user's own list out of the
  // test.
  const DefaultUnitsListRec held = DefaultUnitsList();
  DefaultUnitsList() = DefaultUnitsListRec{{"m", "kg", "kPa"}, (scratch.path() + "/SI.unt").toStdString(), true,
                                           false, false};
  struct Case {
    std::string typed;
    int row;
    std::string want;
  } cases[] = {
      {"p = 100 ", 2, "p = 100 [kPa]"},  // after a number: in brackets
      {"y = f(", 0, "y = f(m"},          // right after "(": as it is
  };
  for (const Case& c : cases) {
    form->Model().Text().SetText(c.typed);
    SetCaret(ed, static_cast<int>(c.typed.size()));
    // SetCaret leaves the model's caret where it was, and the text before the caret decides
    // whether the units get brackets.
    form->SyncSelectionFrom(ed);
    QMenu* menu = form->PreparePopup(ed, QPoint(5, 5));
    QAction* units = menu->actions().at(4);
    ASSERT_EQ(units->text(), "Units List");
    ASSERT_TRUE(units->isEnabled());
    bool shown = false;
    WhenModalDialog([&](QDialog* d) {
      auto* dlg = qobject_cast<TSelUnitsDlg*>(d);
      ASSERT_NE(dlg, nullptr);
      shown = true;
      dlg->List()->setCurrentRow(c.row);
      if (c.row == 2) SaveScreenshot(dlg, "equations_popup_units_list");
      dlg->Button("PasteB")->click();
    });
    units->trigger();
    // Without this flag the test could not tell a dialog that never opened from one that was
    // handled.
    EXPECT_TRUE(shown);
    EXPECT_EQ(DocText(), c.want);
    EXPECT_EQ(form->Model().Text().Str(), DocText());
  }
  DefaultUnitsList() = held;
}

TEST_F(EquationsWindowGui, VariableInfoOpensTheFormatDialogOfTheSelectedName) {
  const std::string text =
      "function f(a)\n  b = a*2\n  f = b\nend\n"
      "subprogram sp(u : v)\n  v = u + 1\nend\n"
      "x = 6 [m]\ny = f(x)\ncall sp(x : z)\n";
  // The three scopes hold different variables: x in the main program, b inside function f and v
  // inside subprogram sp. The solve comes first so that the variables exist to be looked up.
  form->Model().Text().SetText(text);
  EqCommands().Run("Solve");
  ASSERT_TRUE(SolutionAvailable()) << alerts.last_text;
  struct Case {
    std::string selected;
    size_t after;       // where to look for it
    std::string caption;
  } cases[] = {
      {"x", text.find("x = 6"), "x"},
      {"v", text.find("v = u"), "SP: v"},
      {"b", text.find("b = a"), "f: b"},
  };
  for (const Case& c : cases) {
    // The search starts at the case's own offset because a name can occur earlier: "v" is first
    // found in the subprogram's header, while the case means the one in its body.
    const int at = static_cast<int>(text.find(c.selected, c.after));
    SelectDoc(ed, at, at + static_cast<int>(c.selected.size()));
    QMenu* menu = form->PreparePopup(ed, QPoint(5, 5));
    QAction* info = menu->actions().at(10);
    ASSERT_EQ(info->text(), "Variable Info");
    QString title;
    WhenModalDialog([&](QDialog* d) {
      // The title is copied while the dialog is open and compared only after the trigger has
      // returned.
      title = d->windowTitle();
      EXPECT_EQ(d->objectName(), "FormatSolnDlg");
      if (c.selected == "x") SaveScreenshot(d, "equations_popup_variable_info");
      d->reject();
    });
    info->trigger();
    // Both sides are put in upper case, so the check covers the scope prefix and the name but not
    // their case.
    EXPECT_EQ(title.toUpper().toStdString(), UpperCase(c.caption)) << c.selected;
  }
  // A picture of the popup with a name selected.
  const int at = static_cast<int>(text.find("x = 6"));
  SelectDoc(ed, at, at + 1);
  QMenu* menu = form->PreparePopup(ed, QPoint(20, 20));
  menu->popup(ed->viewport()->mapToGlobal(QPoint(60, 40)));
  QApplication::processEvents();
  QPixmap pic = form->grab();
  {
    QPainter p(&pic);
    p.drawPixmap(ed->viewport()->mapTo(form, QPoint(60, 40)), menu->grab());
  }
  pic.save(QString(ZOR_SCREENSHOT_DIR) + "/equations_popup_with_selection.png");
  menu->hide();
}

TEST_F(EquationsWindowGui, StatusBarLineAndCharFollowTheCaretAsTheUserTypes) {
  ed->setFocus();
  for (int k = 1; k <= 24; ++k) {
    QTest::keyClicks(ed, QString("x%1 = %1").arg(k));
    QTest::keyClick(ed, Qt::Key_Return);
  }
  QTest::keyClicks(ed, "y = 2");
  EXPECT_EQ(form->PanelText(1), " Line: 25    Char: 6");
  QTest::keyClick(ed, Qt::Key_Up);
  QTest::keyClick(ed, Qt::Key_Home);
  EXPECT_EQ(form->PanelText(1), " Line: 24    Char: 1");
}

TEST_F(EquationsWindowGui, StatusBarFollowsThePointerAndItsClicks) {
  form->Model().Text().SetText("a = 1\nb = 2\nccc = 3 + a\n");
  QApplication::processEvents();
  const int third = static_cast<int>(std::string("a = 1\nb = 2\n").size());
  QTest::mouseMove(ed->viewport(), PointOn(ed, third + 6));
  // The third line starts at 12, and offset 6 in it is the "3". Columns count from 1, hence 7. The
  // figures come from the pointer here, not from the caret.
  EXPECT_EQ(form->PanelText(1), " Line: 3    Char: 7");
  EXPECT_EQ(form->PanelText(0), " X");
  EXPECT_EQ(form->PanelText(3), " Insert");
  QWidget* strip = form->StatusBarWidget()->findChildren<QLabel*>().first()->parentWidget();
  QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(5, 8));  // panel 0
  // Panel 0 is the switch for the others: while it is off they are blank, and pointer moves leave
  // them so.
  for (int i = 1; i < 9; ++i) EXPECT_EQ(form->PanelText(i), "") << i;
  QTest::mouseMove(ed->viewport(), PointOn(ed, 2));
  EXPECT_EQ(form->PanelText(1), "");  // no updates while off
  QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(5, 8));
  EXPECT_EQ(form->PanelText(1).left(9), " Line: 1 ");
  // The mode starts at Off, and three clicks bring it back there, so the setting is left as it was
  // found.
  const char* cycle[] = {" Complex: On (i)", " Complex: On (j)", " Complex: Off"};
  for (const char* want : cycle) {
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(strip->width() - 10, 8));
    EXPECT_EQ(form->PanelText(8), want);
  }
  // The Insert panel switches overwrite mode.
  const int insertX = 1 + 16 + 1 + 125 + 1 + 65 + 1 + 20;
  QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(insertX, 8));
  EXPECT_EQ(form->PanelText(3), " Overwrite");
  EXPECT_TRUE(ed->overwriteMode());
  // The wrap panel re-applies the editors' wrapping.
  const int wrapX = 1 + 16 + 1 + 125 + 1 + 20;
  const bool wrap = FormatInfo().WordWrap;
  QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(wrapX, 8));
  EXPECT_EQ(FormatInfo().WordWrap, !wrap);
  EXPECT_EQ(ed->lineWrapMode(), wrap ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
  // Writing the option back does not touch the editors; SetFontInfo has to follow to apply it to
  // them.
  FormatInfo().WordWrap = wrap;
  form->SetFontInfo();
}

// The status bar shows the document's complex mode as soon as a compile
// reads $COMPLEX, and a new document's after File > New, with no mouse move.
TEST_F(EquationsWindowGui, TheComplexPanelFollowsCompilesAndNewDocuments) {
  form->Model().Text().SetText("$COMPLEX ON j\nz = 2 + 3*j\n");
  // Setting the text alone does not change the mode; the directive takes effect when the compile
  // reads it.
  EXPECT_EQ(form->PanelText(8), " Complex: Off");
  EnsureCompiled(false);
  EXPECT_EQ(form->PanelText(8), " Complex: On (j)");
  ResetDocument();
  EXPECT_EQ(form->PanelText(8), " Complex: Off");
}

TEST_F(EquationsWindowGui, ShiftWheelScrollsAndExtendsTheSelection) {
  std::string text;
  for (int k = 1; k <= 200; ++k) text += "w" + std::to_string(k) + " = " + std::to_string(k) + "\n";
  form->Model().Text().SetText(text);
  QApplication::processEvents();
  SelectDoc(ed, 0, 2);
  const QPoint at(40, 60);
  // An angle delta of 120 is one wheel notch, so -360 is three notches down. Some platforms turn a
  // wheel with Shift into sideways scrolling, which is why the first check asks for a vertical
  // move.
  QWheelEvent wheel(at, ed->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -360), Qt::NoButton,
                    Qt::ShiftModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(ed->viewport(), &wheel);
  EXPECT_GT(ed->FirstVisibleLine(), 0);  // scrolled down, not sideways
  // The anchor stays at 0 while the other end moves with the scrolling, and the model's selection
  // must follow the widget's.
  EXPECT_EQ(ed->textCursor().selectionStart(), 0);
  EXPECT_GT(ed->textCursor().selectionEnd(), 2);
  EXPECT_EQ(form->Model().Text().SelMin(), 0);
  EXPECT_GT(form->Model().Text().SelMax(), 2);
}

TEST_F(EquationsWindowGui, ContinuationMarksOnWrappedLines) {
  FormatInfo().WordWrap = true;
  FormatInfo().ShowLineBreaks = true;
  // The wrap option reaches the editors only through this call.
  form->SetFontInfo();
  std::string longLine = "z = 1";
  // The 60 terms bring the line to 295 characters, far wider than the window, so it wraps at least
  // once.
  for (int k = 0; k < 60; ++k) longLine += " + " + std::to_string(k);
  form->Model().Text().SetText("a = 1\n" + longLine + "\nb = 2\n");
  QApplication::processEvents();
  EXPECT_GE(form->Margin(1)->MarkedRows().size(), 1u);
  // No SetFontInfo follows this time: MarkedRows must look at the option when it is asked.
  FormatInfo().ShowLineBreaks = false;
  EXPECT_TRUE(form->Margin(1)->MarkedRows().empty());
  FormatInfo().ShowLineBreaks = true;
}

// Records the commands a link runs and still carries them out through the base class, so a test
// can check both the name and the effect, such as a solution being available.
class FakeCommands : public EquationsCommands {
 public:
  void Run(std::string_view c) override {
    ran.emplace_back(c);
    EquationsCommands::Run(c);
  }
  std::vector<std::string> ran;
};

TEST_F(EquationsWindowGui, ClickingLinksRunsCommandsAndNeverStartsPrograms) {
  // The process number in the folder name keeps test runs going on at the same time apart.
  const fs::path dir = fs::temp_directory_path() / ("zor_eqwin_gui_links_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string exe = (dir / "setup.exe").string();
  std::FILE* f = std::fopen(exe.c_str(), "wb");
  // "MZ" are the first two bytes of a Windows program, so the link points at an existing file that
  // has both the extension and the start of one.
  std::fputs("MZ", f);
  std::fclose(f);
  FakeCommands rec;
  InstallEquationsCommands(&rec);
  const std::string text = "x = 2 {\\\\ZOR_SOLVETABLE}\n{FILE:" + exe + "}\ny = x\n";
  form->Model().Text().SetText(text);
  QApplication::processEvents();
  QStringList opened;
  // Replaces the question and the desktop call, so nothing can be opened by the test and any
  // attempt is recorded.
  form->openFileExternally = [&](const QString& p) { opened << p; };
  QTest::mouseClick(ed->viewport(), Qt::LeftButton, Qt::NoModifier,
                    PointOn(ed, static_cast<int>(text.find("ZOR_")) + 2));
  ASSERT_EQ(rec.ran.size(), 1u);
  EXPECT_EQ(rec.ran[0], "Solve");  // no Parametric table
  EXPECT_TRUE(SolutionAvailable());
  EXPECT_FALSE(form->Model().CanUndo());
  // Alerts from the solve above must not be counted with the refusal expected next.
  alerts.count = 0;
  QTest::mouseClick(ed->viewport(), Qt::LeftButton, Qt::NoModifier,
                    PointOn(ed, static_cast<int>(text.find("setup.exe")) + 1));
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_EQ(alerts.count, 1);
  EXPECT_NE(alerts.last_text.find("never start programs"), std::string::npos);
  fs::remove_all(dir);
}

TEST_F(EquationsWindowGui, VariableHintOverASelectedName) {
  form->Model().Text().SetText("x = 6 [m]\ny = x + 1 [m]\n");
  EqCommands().Run("Solve");
  ASSERT_TRUE(SolutionAvailable());
  // The offset is 14, the x on the right of the second equation, so the hint is asked for where
  // the variable is used and not where it is set.
  const int at = static_cast<int>(std::string("x = 6 [m]\ny = ").size());
  SelectDoc(ed, at, at + 1);
  QTest::mouseMove(ed->viewport(), PointOn(ed, at));
  EXPECT_EQ(form->LastHint(), "x=6 m");
}

TEST_F(EquationsWindowGui, HighlightsComeBackFromASavedDocument) {
  const fs::path dir = fs::temp_directory_path() / ("zor_eqwin_gui_doc_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string file = (dir / "marked.ZOR").string();
  QTest::keyClicks(ed, "P = 101.3 [kPa]");
  QTest::keyClick(ed, Qt::Key_Return);
  QTest::keyClicks(ed, "T = 25 [C]");
  SelectDoc(ed, 0, 1);
  form->DoHilite();
  // The first line has 15 characters and a break, so the second starts at 16, and 16 to 22 covers
  // "T = 25".
  SelectDoc(ed, 16, 22);
  // DoHilite takes the colour from the model without asking, so two highlights of different
  // colours can be made without a dialog.
  form->Model().highlightRgb = 0x80C0FF;
  form->DoHilite();
  // A copy, since the model's own list is emptied by the reset below and then compared with this
  // one after reading the file.
  const auto spans = form->Model().Text().Highlights();
  ASSERT_EQ(spans.size(), 2u);
  ASSERT_TRUE(SaveDocument(file));
  ResetEngineState();
  EXPECT_TRUE(form->Model().Text().Highlights().empty());
  EXPECT_EQ(DocText(), "");
  ASSERT_TRUE(ReadDocumentFile(false, file));
  EXPECT_EQ(DocText(), "P = 101.3 [kPa]\nT = 25 [C]");
  EXPECT_EQ(form->Model().Text().Highlights(), spans);
  EXPECT_EQ(FormatAt(form->Document(), 17).background().color(), QColor(0x80, 0xC0, 0xFF));
  fs::remove_all(dir);
}

TEST_F(EquationsWindowGui, TypingStopsAtTheTextLimitInTheDocumentToo) {
  const int room = 3;
  std::string big;
  big.reserve(EquationsText::kMaxCharacters);
  // Adds lines of 99 letters and a break as long as a whole 100 still fits. The remainder, 0 to 99
  // letters, is filled in after the loop, so the text ends exactly 3 characters below the limit.
  while (static_cast<int>(big.size()) + 100 <= EquationsText::kMaxCharacters - room)
    big += std::string(99, 'x') + "\n";
  big += std::string(static_cast<size_t>(EquationsText::kMaxCharacters - room) - big.size(), 'x');
  form->Model().Text().SetText(big);
  SetCaret(ed, 0);
  QTest::keyClicks(ed, "abcdef");
  // Of the six keys a, b and c fill the room left, and d, e and f are refused. The document must
  // refuse them too, or its positions would no longer match the model's; the fourth character is
  // therefore still an x of the old text.
  EXPECT_EQ(form->Model().Text().CharacterCount(), EquationsText::kMaxCharacters);
  EXPECT_EQ(form->Document()->characterCount() - 1, EquationsText::kMaxCharacters);
  EXPECT_EQ(form->Document()->toPlainText().left(4), "abcx");
  EXPECT_EQ(form->Model().Text().Str().substr(0, 4), "abcx");
}

// The window in the program's main window: the shell's Solve (F2) empties
// the undo ring, a command link reaches the shell's registry and windows.
TEST(EquationsWindowInShell, SolveFromTheMainWindowAndLinksToItsWindows) {
  StartProgram();
  HeadlessAlertHost alerts;
  InstallAlertHost(&alerts);
  {
    // The frame lives in an inner scope so that its windows are gone before the hosts are
    // uninstalled and the program state is reset.
    MainFrame frame("ZOR", 1024);
    frame.resize(900, 620);
    auto* form = new TEquationForm;
    frame.AddChildWindow(form, kSlotEquations);
    // CreateEquationsWindow does this itself; a form made directly has to be installed by hand
    // before the engine uses its text.
    form->InstallInEngine();
    auto* solution = new TSolutionForm;
    frame.AddChildWindow(solution, kSlotSolution);
    frame.show();
    ChildWindows().ShowChild(kSlotEquations);
    QApplication::processEvents();
    EquationsEditor* ed = form->MainEditor();
    form->EditorFocused(ed);
    QTest::keyClicks(ed, "W = m*dP/rho {\\\\ZOR_SOLUTION}");
    QTest::keyClick(ed, Qt::Key_Return);
    QTest::keyClicks(ed, "m = 2; dP = 500; rho = 1000");
    EXPECT_FALSE(DocumentSaved());
    ASSERT_TRUE(form->Model().CanUndo());
    frame.Action("Solve")->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(SolutionAvailable()) << alerts.last_text;
    EXPECT_FALSE(form->Model().CanUndo());  // the shell's Solve emptied the ring
    form->Frame()->setGeometry(10, 10, 760, 270);
    solution->Frame()->setGeometry(180, 290, 560, 270);
    QApplication::processEvents();
    SaveScreenshot(&frame, "equations_window_in_main_window");
    // Hidden first, so that the link has to show the window again for the next check to pass.
    ChildWindows().HideChild(kSlotSolution);
    form->RunLink("\\\\ZOR_SOLUTION");
    EXPECT_TRUE(ChildWindows().IsShown(kSlotSolution));
    // An edit closes the result windows (option HideSolution).
    form->Model().Activated();
    QTest::keyClicks(ed, " ");
    EXPECT_FALSE(ChildWindows().IsShown(kSlotSolution));
  }
  // With the form destroyed at the end of the scope above, the engine must not keep it as its
  // editor; the alert host is a local of this test and has to go as well.
  InstallEditorHost(nullptr);
  InstallAlertHost(nullptr);
  ResetProgramState();
}

}  // namespace
}  // namespace zor
