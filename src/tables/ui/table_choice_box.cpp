/*
 * Mirrors a TableChoice, which it does not own, as the entries of a combo box. Clicks and keys in
 * the open list are caught by an event filter and end in Pick, which emits picked, lets the
 * receiver change the choice and then redraws the entry pictures from it. Reload rebuilds the
 * entries, RefreshStates only their pictures, and the closed box paints the choice's summary
 * instead of the current entry.
 */
#include "tables/ui/table_choice_box.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStylePainter>

namespace zor {

namespace {

// The three state pictures: an empty box, a checked box, two stacked boxes.
QIcon StateIcon(int state) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(60, 60, 60), 1));
  p.setBrush(Qt::white);
  if (state == kChoiceAll) {
    // The second square overlaps the first and its white fill hides the covered corner. The
    // half-pixel coordinates let a pen of width 1 fall on whole pixels.
    p.drawRect(QRectF(4.5, 1.5, 10, 10));
    p.drawRect(QRectF(1.5, 4.5, 10, 10));
    p.setPen(QPen(QColor(0, 110, 0), 2));
    p.drawPolyline(QPolygonF({QPointF(3.5, 9.5), QPointF(6, 12), QPointF(10, 6.5)}));
  } else {
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
    if (state == kChoiceOn) {
      p.setPen(QPen(QColor(0, 110, 0), 2));
      p.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11.5, 5)}));
    }
  }
  return QIcon(pm);
}

}  // namespace

TableChoiceBox::TableChoiceBox(TableChoice* choice, QWidget* parent) : QComboBox(parent), choice_(choice) {
  setObjectName("TableIDBox");
  setMinimumWidth(200);
  // Mouse events of a view arrive at its viewport and key events at the view itself, so both need
  // the filter.
  view()->viewport()->installEventFilter(this);
  view()->installEventFilter(this);
  Reload();
}

void TableChoiceBox::Reload() {
  // Refilling would otherwise emit index changes although nobody chose an entry.
  blockSignals(true);
  clear();
  for (int i = 0; i < choice_->Count(); ++i) addItem(StateIcon(choice_->State(i)), QString::fromStdString(choice_->Text(i)));
  setCurrentIndex(std::max(choice_->Selected(), 0));
  blockSignals(false);
  setEnabled(choice_->Enabled());
  update();
}

void TableChoiceBox::RefreshStates() {
  for (int i = 0; i < choice_->Count() && i < count(); ++i) setItemIcon(i, StateIcon(choice_->State(i)));
  update();
}

void TableChoiceBox::Pick(int entry, bool shift) {
  if (entry < 0 || entry >= count()) return;
  // The owner's model takes the click (TableChoice::Click), then the
  // pictures follow.
  emit picked(entry, shift);
  // Blocked only after picked has gone out, as a blocked box would not emit that signal either.
  blockSignals(true);
  setCurrentIndex(entry);
  blockSignals(false);
  RefreshStates();
}

void TableChoiceBox::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  opt.currentText = QString::fromStdString(choice_->Summary());
  opt.currentIcon = QIcon();
  p.drawComplexControl(QStyle::CC_ComboBox, opt);
  p.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

void TableChoiceBox::keyReleaseEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Shift && isEnabled()) {
    if (view()->isVisible()) hidePopup();
    else showPopup();
    return;
  }
  QComboBox::keyReleaseEvent(e);
}

bool TableChoiceBox::eventFilter(QObject* o, QEvent* e) {
  if (o == view()->viewport() && e->type() == QEvent::MouseButtonRelease) {
    auto* m = static_cast<QMouseEvent*>(e);
    const QModelIndex i = view()->indexAt(m->position().toPoint());
    if (i.isValid()) {
      const bool shift = m->modifiers() & Qt::ShiftModifier;
      Pick(i.row(), shift);
      if (!shift) hidePopup();
    }
    // The release is consumed even between entries, so the combo box's own handling cannot close
    // the list after a Shift click.
    return true;
  }
  if (o == view() && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Space) {
      const bool shift = k->modifiers() & Qt::ShiftModifier;
      Pick(view()->currentIndex().row(), shift);
      if (!shift) hidePopup();
      return true;
    }
  }
  if (o == view() && e->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Shift) {
    hidePopup();
    return true;
  }
  return QComboBox::eventFilter(o, e);
}

}  // namespace zor
