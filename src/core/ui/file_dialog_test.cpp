// The program's file dialog as a user sees it: the program's own files are
// named in the Type column (not "unknown"), and the size, type and date
// columns show their texts whole.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "core/ui/qt_file_dialogs.h"
#include "core/ui/screenshot.h"
#include "core/ui/when_modal.h"

namespace zor {
namespace {

TEST(FileDialog, TypesAreNamedAndColumnsAreNotCut) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The last two names have extensions chosen to test opposite cases: one gets a name of its own,
  // while "qqq" falls back to its upper-cased extension.
  for (const auto& [name, bytes] : {std::pair{"rankine cycle.zor", 48213}, std::pair{"notes.txt", 120},
                                     std::pair{"pump.par", 2048}, std::pair{"odd.qqq", 10}}) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
  }
  EXPECT_EQ(FileTypeName(QFileInfo(dir.filePath("rankine cycle.zor"))), "ZOR document");
  EXPECT_EQ(FileTypeName(QFileInfo(dir.filePath("odd.qqq"))), "QQQ file");
  EXPECT_EQ(FileTypeName(QFileInfo(dir.path())), "Folder");

  QStringList types, cut;
  // Set up before Ask, because the modal dialog blocks there until this callback has inspected and
  // closed it.
  WhenModal([&](QWidget* w) {
    auto* dlg = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    auto* view = dlg->findChild<QTreeView*>("treeView");
    ASSERT_NE(view, nullptr);
    // The dialog's file model fills from the folder in the background, so the rows are awaited for
    // up to five seconds; four is the number of files written above.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) >= 4; }, 5000));
    QTest::qWait(100);
    const QAbstractItemModel* m = view->model();
    const QFontMetrics fm(view->font());
    for (int r = 0; r < m->rowCount(view->rootIndex()); ++r) {
      types << m->index(r, 2, view->rootIndex()).data().toString();
      // Column 0, the name, is left out: only size, type and date must fit. A text exactly as wide
      // as its section still passes.
      for (int c = 1; c < m->columnCount(view->rootIndex()); ++c) {
        const QString text = m->index(r, c, view->rootIndex()).data().toString();
        if (fm.horizontalAdvance(text) > view->header()->sectionSize(c)) cut << text;
      }
    }
    SaveScreenshot(dlg, "file_dialog_open");
    // Cancelling ends the dialog's loop, which lets Ask return; the empty path expected below is
    // the result of this cancel.
    dlg->reject();
  });
  QtFileDialogHost host;
  FileDialogRequest r;
  r.Title = "Open";
  r.Filter = "All types (*.*)|*.*";
  r.FilterIndex = 1;
  r.InitialFolder = dir.path().toStdString();
  EXPECT_EQ(host.Ask(r).Path, "");
  EXPECT_TRUE(types.contains("ZOR document")) << types.join(", ").toStdString();
  EXPECT_TRUE(types.contains("Parametric table"));
  EXPECT_FALSE(types.join(",").contains("unknown", Qt::CaseInsensitive)) << types.join(", ").toStdString();
  EXPECT_TRUE(cut.isEmpty()) << cut.join(", ").toStdString();
}

}  // namespace
}  // namespace zor
