// The table choice box of the dialogs that work on several tables at once
// (Insert/Delete Variables, Alter Values, Insert or Delete Runs): a drop-down
// list over a TableChoice (tables/table_dialogs.h) whose entries show a
// picture of their state. A plain click chooses one table, a click with Shift
// toggles a table and keeps the list open, the first entry chooses them all;
// releasing Shift opens or closes the list. The closed box shows the summary
// ("2 (of 3) tables selected").
#pragma once
#include <QComboBox>

#include "tables/table_dialogs.h"

namespace zor {

class TableChoiceBox : public QComboBox {
  Q_OBJECT
 public:
  TableChoiceBox(TableChoice* choice, QWidget* parent);
  // Entries and pictures from the choice.
  void Reload();
  // Pictures of the states after the choice changed.
  void RefreshStates();
  // A pick as a click on entry with or without Shift (also used by tests).
  void Pick(int entry, bool shift);

 signals:
  // A click on an entry: the receiver passes it to its model's choice.
  void picked(int entry, bool shift);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  TableChoice* choice_;
};

}  // namespace zor
