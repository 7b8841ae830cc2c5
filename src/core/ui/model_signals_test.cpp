// The engine's change notices as Qt signals: the adaptor emits when a real
// model changes and stops listening when destroyed; the Warnings window
// redraws itself from the notices while it is open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>

#include "core/model_events.h"
#include "core/warning_list.h"
#include "core/ui/model_signals.h"
#include "core/ui/warnings_window.h"
#include "tables/table_model.h"

namespace zor {
namespace {

TEST(ModelSignals, EmitTheRevisionWhenTheModelChangesUntilDestroyed) {
  const int before = WarningEvents().ListenerCount();
  {
    ModelSignals warnings(WarningEvents());
    ModelSignals tables(TableEvents());
    QSignalSpy warned(&warnings, &ModelSignals::changed);
    QSignalSpy tabled(&tables, &ModelSignals::changed);
    WarningsModel().SetupForWarnings();
    WarningsModel().Add("Guess value of x is at its limit");
    ASSERT_EQ(warned.count(), 2);
    EXPECT_EQ(warned.last().at(0).toULongLong(), warnings.Revision());
    // A batch of table changes gives one signal.
    {
      ModelEvents::Batch batch(TableEvents());
      TableRec* t = NewTable(kTableLookup, 3, 2, "Signals");
      ASSERT_NE(t, nullptr);
      t->SetCell(1, 1, 2.5);
      t->SetCell(2, 1, 3.5);
      EXPECT_EQ(tabled.count(), 0);
    }
    ASSERT_EQ(tabled.count(), 1);
    EXPECT_EQ(tabled.last().at(0).toULongLong(), static_cast<qulonglong>(TableChangeCount()));
    DeleteTable(kTableLookup, ExistingName(kTableLookup, "Signals"));
    EXPECT_EQ(tabled.count(), 2);
    EXPECT_EQ(warned.count(), 2);  // each adaptor hears only its model
  }
  EXPECT_EQ(WarningEvents().ListenerCount(), before);
  WarningsModel().SetupForWarnings();
}

TEST(WarningsWindow, RedrawsFromTheModelWhileOpen) {
  TAddHelpDlg dlg;
  dlg.SetupForWarnings();
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  EXPECT_FALSE(dlg.HelpMemo->toPlainText().contains("first"));
  WarningsModel().Add("first warning");
  WarningsModel().Add("second warning");
  QCoreApplication::processEvents();
  EXPECT_TRUE(dlg.HelpMemo->toPlainText().contains("first warning"));
  EXPECT_TRUE(dlg.HelpMemo->toPlainText().contains("second warning"));
  EXPECT_EQ(dlg.HelpMemo->document()->blockCount(), 2);
  // Emptying the model empties the window.
  WarningsModel().SetupForWarnings();
  QCoreApplication::processEvents();
  EXPECT_EQ(dlg.HelpMemo->toPlainText(), QString());
  dlg.hide();
}

}  // namespace
}  // namespace zor
