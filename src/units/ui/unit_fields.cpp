/*
 * Adds behaviour to plain line edits through one event filter rather than a subclass, and builds
 * combo boxes whose icons are painted at run time. Double click and menu entry both end in
 * OpenList, which writes to the Units field and then notifies the caller.
 */
#include "units/ui/unit_fields.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include "units/ui/sel_units_dlg.h"

namespace zor {

namespace {

class UnitsFieldFilter : public QObject {
 public:
  // The dialog is the QObject parent, so it deletes the filter.
  UnitsFieldFilter(QWidget* dialog, QLineEdit* units, std::function<void()> picked)
      : QObject(dialog), dialog_(dialog), units_(units), picked_(std::move(picked)) {}

  // A pick that yields no text leaves the field untouched and skips the callback.
  void OpenList() {
    if (auto text = PickUnitsFromList(dialog_, 0)) {
      units_->setText(QString::fromStdString(*text));
      if (picked_) picked_();
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonDblClick) {
      OpenList();
      // Returning true keeps the line edit from also selecting the word under the cursor.
      return true;
    }
    if (e->type() == QEvent::ContextMenu) {
      QMenu menu;
      menu.addAction("Units List", [this] { OpenList(); });
      menu.addSeparator();
      QLineEdit* u = units_;
      menu.addAction("Undo", u, &QLineEdit::undo)->setEnabled(u->isUndoAvailable());
      menu.addAction("Cut", u, &QLineEdit::cut);
      menu.addAction("Copy", u, &QLineEdit::copy);
      menu.addAction("Paste", u, &QLineEdit::paste);
      menu.addAction("Select All", u, &QLineEdit::selectAll);
      // exec blocks until the menu closes, so a menu on the stack suffices.
      menu.exec(static_cast<QContextMenuEvent*>(e)->globalPos());
      return true;
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  QWidget* dialog_;
  QLineEdit* units_;
  std::function<void()> picked_;
};

}  // namespace

void AttachUnitsMenu(QWidget* dialog, QLineEdit* units, QLineEdit* alt, std::function<void()> picked) {
  auto* f = new UnitsFieldFilter(dialog, units, std::move(picked));
  units->installEventFilter(f);
  if (alt != nullptr) alt->installEventFilter(f);
}

QComboBox* MakeSwatchBox(QWidget* parent, int count, const std::function<QColor(int)>& colour,
                         const std::function<QString(int)>& name) {
  auto* box = new QComboBox(parent);
  const int w = name ? 18 : 40, h = 14;
  box->setIconSize(QSize(w, h));
  for (int i = 0; i < count; ++i) {
    QPixmap pm(w, h);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.fillRect(QRect(1, 1, w - 2, h - 2), colour(i));
    p.setPen(Qt::white);
    // A one-pixel pen outlines one pixel beyond the given size, hence w - 3: at w = 18 fill and
    // frame both span columns 1 to 16, leaving 14 coloured.
    p.drawRect(QRect(1, 1, w - 3, h - 3));
    p.end();
    box->addItem(QIcon(pm), name ? name(i) : QString(), i);
  }
  return box;
}

}  // namespace zor
