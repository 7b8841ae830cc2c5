// The rich-text item's pop-up menu on a QTextEdit: shifts and sizes return to
// where they started, the Size and Font entries check what the selection
// has, and Insert Variable writes the marker.
#include "diagram/ui/rich_text_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTextCursor>
#include <QTextEdit>

#include "core/ui/screenshot.h"

namespace zor {
namespace {

class RichTextMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    edit.setPlainText("Inlet temperature T1");
    QFont f = edit.font();
    f.setPointSize(12);
    edit.document()->setDefaultFont(f);
    edit.setFont(f);
    Select(0, 5);
  }
  void Select(int from, int to) {
    QTextCursor c(edit.document());
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    edit.setTextCursor(c);
  }
  QTextCharFormat Format() { return edit.textCursor().charFormat(); }
  QTextEdit edit;
  RichTextMenu menu{&edit, &edit};
};

TEST_F(RichTextMenuTest, ShiftsTwiceAndSmallerThenLargerRestoreTheText) {
  for (bool super : {false, true}) {
    SCOPED_TRACE(super ? "superscript" : "subscript");
    menu.ToggleShift(super);
    EXPECT_EQ(Format().fontPointSize(), 8);
    EXPECT_EQ(Format().baselineOffset(), super ? 50 : -50);
    menu.ToggleShift(super);
    EXPECT_EQ(Format().fontPointSize(), 12);
    EXPECT_EQ(Format().baselineOffset(), 0);
  }
  // The other kind on shifted text only restores it.
  menu.ToggleShift(false);
  menu.ToggleShift(true);
  EXPECT_EQ(Format().baselineOffset(), 0);
  EXPECT_EQ(Format().fontPointSize(), 12);

  menu.Entry("smaller")->trigger();
  EXPECT_EQ(Format().fontPointSize(), 11);
  menu.Prepare();
  for (const char* s : {"8", "10", "12", "14", "16", "18"}) EXPECT_FALSE(menu.Entry(s)->isChecked()) << s;
  menu.Entry("larger")->trigger();
  EXPECT_EQ(Format().fontPointSize(), 12);
  menu.Prepare();
  EXPECT_TRUE(menu.Entry("12")->isChecked());
  // Text after the selection keeps its format.
  Select(6, 10);
  EXPECT_EQ(Format().baselineOffset(), 0);
}

TEST_F(RichTextMenuTest, FontStyleColourAndTheMarker) {
  QTextCharFormat sym;
  sym.setFontFamilies({QString("sYmBoL")});
  edit.mergeCurrentCharFormat(sym);
  menu.Prepare();
  EXPECT_TRUE(menu.Entry("Symbol")->isChecked());
  EXPECT_FALSE(menu.Entry("Arial")->isChecked());
  EXPECT_FALSE(menu.Entry("Default")->isChecked());
  menu.Entry("Arial")->trigger();
  menu.Prepare();
  EXPECT_TRUE(menu.Entry("Arial")->isChecked());
  EXPECT_FALSE(menu.Entry("Symbol")->isChecked());

  menu.Entry("Bold")->trigger();
  menu.Prepare();
  EXPECT_TRUE(menu.Entry("Bold")->isChecked());
  menu.Entry("Bold")->trigger();
  EXPECT_LT(Format().fontWeight(), QFont::Bold);
  menu.Entry("Red")->trigger();
  EXPECT_EQ(Format().foreground().color(), QColor(Qt::red));

  // Without the dialogs their entries are off; with one, the marker replaces
  // the selection.
  menu.Prepare();
  EXPECT_FALSE(menu.Entry("Insert Variable")->isEnabled());
  EXPECT_FALSE(menu.Entry("Tabs")->isEnabled());
  EXPECT_TRUE(menu.Entry("Copy")->isEnabled());
  menu.askVariable = [](int& type, std::string& name) {
    type = 1;
    name = "T";
    return true;
  };
  Select(18, 20);
  menu.Prepare();
  menu.Entry("Insert Variable")->trigger();
  EXPECT_EQ(edit.toPlainText(), "Inlet temperature #1T ");

  edit.show();
  menu.Popup(edit.mapToGlobal(QPoint(10, 10)));
  QApplication::processEvents();
  EXPECT_TRUE(menu.Menu()->isVisible());
  EXPECT_TRUE(SaveScreenshot(menu.Menu(), "diagram_rich_text_menu"));
  menu.Menu()->close();
  // The program installs its Set Tab Positions dialog: every menu made after
  // that offers Tabs and opens the dialog on its own edit.
  QTextEdit* opened = nullptr;
  InstallRichTextTabsDialog([&opened](QTextEdit* e) { opened = e; });
  RichTextMenu later(&edit, &edit);
  later.Prepare();
  EXPECT_TRUE(later.Entry("Tabs")->isEnabled());
  later.Entry("Tabs")->trigger();
  EXPECT_EQ(opened, &edit);
  InstallRichTextTabsDialog(nullptr);
}

}  // namespace
}  // namespace zor
