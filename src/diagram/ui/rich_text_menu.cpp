/*
 * Builds a context menu for a text edit and carries out its commands on the edit's current
 * selection. Formatting commands read the format at the caret where they need it, put only the
 * properties they change into an empty format and merge that in, so the other properties survive.
 * Check marks and enabled states are not kept up to date as the text changes; Prepare() recomputes
 * them, and Popup() calls it before opening. Entries are found again by caption, so the captions
 * serve as keys as well as labels.
 */
#include "diagram/ui/rich_text_menu.h"

#include <QAction>
#include <QColor>
#include <QMenu>
#include <QTextCursor>
#include <QTextEdit>
#include <cmath>

namespace zor {
namespace {

// The order is part of the contract: SetFace() takes the position plus one as its tag. The
// constructor's loop and the range check in SetFace() both use the count 8 and must change with
// this list.
constexpr const char* kFaces[] = {"MS Sans Serif",      "Arial",  "Times New Roman", "Courier New", "MS LineDraw",
                                  "Century SchoolBk", "Bookman Old Style", "Symbol"};
// Used both to create the Size entries and to look them up by number in Prepare(), so the two stay
// in step.
constexpr int kSizes[] = {8, 10, 12, 14, 16, 18};
// A shifted run sits half its own (reduced) height off the base line: a third
// of the height it had before.
constexpr double kShiftPercent = 50.0;

// The selection's format: the character before the caret when nothing is
// selected, as typing would take it.
QTextCharFormat SelectionFormat(const QTextEdit* e) { return e->textCursor().charFormat(); }

// A format without a size of its own reports 0, and the edit's font then supplies it. Fractions
// are rounded, so 10.5 counts as 11.
int PointsOf(const QTextEdit* e, const QTextCharFormat& f) {
  const double p = f.fontPointSize() > 0 ? f.fontPointSize() : e->font().pointSizeF();
  return static_cast<int>(std::lround(p));
}

// Changes only the properties set in f. With no selection, the format applies to what is typed
// next.
void Merge(QTextEdit* e, const QTextCharFormat& f) { e->mergeCurrentCharFormat(f); }

// A function-local static is built on first use, so it is ready whatever the order of static
// initialisation. It is empty until a dialog is installed.
std::function<void(QTextEdit*)>& TabsDialog() {
  static std::function<void(QTextEdit*)> open;
  return open;
}

}  // namespace

void InstallRichTextTabsDialog(std::function<void(QTextEdit*)> open) { TabsDialog() = std::move(open); }

// setTabs takes a copy of the installed dialog, so a later install does not reach this menu. The
// QMenu belongs to parent, not to this object.
RichTextMenu::RichTextMenu(QTextEdit* edit, QWidget* parent)
    : QObject(parent), setTabs(TabsDialog()), edit_(edit), menu_(new QMenu(parent)) {
  // Passing this as the context drops the connections when this object dies, even if the menu
  // lives on under its parent. The action is returned so that callers can make it checkable.
  auto add = [this](QMenu* m, const QString& text, auto fn) {
    QAction* a = m->addAction(text);
    connect(a, &QAction::triggered, this, fn);
    return a;
  };
  // The callback is tested on triggering, since it is a public member that may be assigned after
  // construction.
  add(menu_, "Properties", [this] {
    if (properties) properties();
  });
  menu_->addSeparator();
  add(menu_, "Insert Variable", [this] {
    int type = 0;
    std::string name;
    if (askVariable && askVariable(type, name)) InsertMarker(type, name);
  });
  menu_->addSeparator();
  add(menu_, "Cut", [this] { edit_->cut(); });
  add(menu_, "Copy", [this] { edit_->copy(); });
  add(menu_, "Paste", [this] { edit_->paste(); });
  add(menu_, "Undo", [this] { edit_->undo(); });
  menu_->addSeparator();
  QMenu* font = menu_->addMenu("Font");
  add(font, "Default", [this] { SetFace(0); });
  font->addSeparator();
  // Tags start at 1 because 0 means the default face. A click flips a checkable entry's mark by
  // itself, but the commands go by the text's format and Prepare() sets the mark anew.
  for (int i = 0; i < 8; ++i) add(font, kFaces[i], [this, i] { SetFace(i + 1); })->setCheckable(true);
  QMenu* style = menu_->addMenu("Style");
  const char* styles[] = {"Bold", "Italic", "Underline"};
  for (int i = 0; i < 3; ++i) add(style, styles[i], [this, i] { ToggleStyle(i + 1); })->setCheckable(true);
  style->addSeparator();
  add(style, "Subscript", [this] { ToggleShift(false); });
  add(style, "Superscript", [this] { ToggleShift(true); });
  QMenu* size = menu_->addMenu("Size");
  for (int s : kSizes) add(size, QString::number(s), [this, s] { SetSize(s); })->setCheckable(true);
  size->addSeparator();
  add(size, "smaller", [this] { StepSize(-1); });
  add(size, "larger", [this] { StepSize(1); });
  QMenu* colour = menu_->addMenu("Color");
  const std::pair<const char*, QColor> colours[] = {{"Black", Qt::black}, {"Red", Qt::red},   {"Green", QColor(0, 128, 0)},
                                                    {"Blue", Qt::blue},   {"Gray", Qt::gray}, {"Teal", QColor(0, 128, 128)},
                                                    {"White", Qt::white}};
  for (const auto& [text, value] : colours) {
    const QColor c = value;  // a copy: a lambda does not capture a structured binding with every compiler
    add(colour, text, [this, c] { SetColour(c); });
  }
  menu_->addSeparator();
  add(menu_, "Tabs", [this] {
    if (setTabs) setTabs(edit_);
  });
}

// Searches depth first, testing an entry before its sub-menu, and returns the first exact match or
// nullptr. A caption used twice would hide the later entry. Prepare() uses the results unchecked,
// so renaming an entry means changing it there too.
QAction* RichTextMenu::Entry(const char* caption) const {
  std::function<QAction*(QMenu*)> find = [&](QMenu* m) -> QAction* {
    for (QAction* a : m->actions()) {
      if (a->text() == caption) return a;
      if (a->menu() != nullptr)
        if (QAction* in = find(a->menu())) return in;
    }
    return nullptr;
  };
  return find(menu_);
}

void RichTextMenu::Prepare() {
  const bool selected = edit_->textCursor().hasSelection();
  Entry("Cut")->setEnabled(selected && !edit_->isReadOnly());
  Entry("Copy")->setEnabled(selected);
  Entry("Undo")->setEnabled(edit_->document()->isUndoAvailable());
  Entry("Properties")->setEnabled(static_cast<bool>(properties));
  Entry("Insert Variable")->setEnabled(static_cast<bool>(askVariable));
  Entry("Tabs")->setEnabled(static_cast<bool>(setTabs));
  const QTextCharFormat f = SelectionFormat(edit_);
  // The face: the first listed face whose name matches, case aside.
  const QStringList families = f.fontFamilies().toStringList();
  // Only the first family of the format counts; without one, the edit's own font decides.
  const QString face = (families.isEmpty() ? edit_->font().family() : families.first()).toUpper();
  bool faceChecked = false;
  // Visits each face even after a match, so that marks left from the last opening are cleared.
  for (const char* name : kFaces) {
    const bool on = !faceChecked && face == QString(name).toUpper();
    Entry(name)->setChecked(on);
    faceChecked |= on;
  }
  // Weights heavier than bold count as bold too, as in ToggleStyle().
  Entry("Bold")->setChecked(f.fontWeight() >= QFont::Bold);
  Entry("Italic")->setChecked(f.fontItalic());
  Entry("Underline")->setChecked(f.fontUnderline());
  const int points = PointsOf(edit_, f);
  // A size not listed, such as 11, leaves every size unchecked.
  for (int s : kSizes) Entry(QString::number(s).toLatin1().constData())->setChecked(s == points);
}

void RichTextMenu::Popup(const QPoint& globalPos) {
  Prepare();
  menu_->popup(globalPos);
}

// Tag 2 picks kFaces[1], Arial. Tag 0 and tags out of range take the document's default family.
void RichTextMenu::SetFace(int tag) {
  QTextCharFormat f;
  f.setFontFamilies({tag >= 1 && tag <= 8 ? QString(kFaces[tag - 1]) : edit_->document()->defaultFont().family()});
  Merge(edit_, f);
}

// The format at the caret decides the new state for the whole selection, so mixed text ends up
// uniform. An unknown tag merges an empty format and changes nothing.
void RichTextMenu::ToggleStyle(int tag) {
  const QTextCharFormat now = SelectionFormat(edit_);
  QTextCharFormat f;
  if (tag == 1) f.setFontWeight(now.fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
  if (tag == 2) f.setFontItalic(!now.fontItalic());
  if (tag == 3) f.setFontUnderline(!now.fontUnderline());
  Merge(edit_, f);
}

void RichTextMenu::ToggleShift(bool superscript) {
  const QTextCharFormat now = SelectionFormat(edit_);
  const int points = PointsOf(edit_, now);
  QTextCharFormat f;
  // Any offset counts as shifted, so the argument matters only for text on the base line.
  if (now.baselineOffset() != 0) {
    // Shifted text (either way) goes back to the base line and its height.
    f.setBaselineOffset(0);
    // Undoes the reduction: 8 gives 24 / 2 = 12. Multiplying first matters, as 3 / 2 alone is 1 in
    // integers.
    f.setFontPointSize(points * 3 / 2);
  } else {
    // 12 becomes 24 / 3 = 8. The lower bound catches 1 point, which would otherwise come out as 0.
    f.setFontPointSize(std::max(1, points * 2 / 3));
    f.setBaselineOffset(superscript ? kShiftPercent : -kShiftPercent);
  }
  Merge(edit_, f);
}

void RichTextMenu::SetSize(int points) {
  QTextCharFormat f;
  f.setFontPointSize(std::max(1, points));
  Merge(edit_, f);
}

// Steps from the rounded size at the caret and gives the whole selection that one size. At 1 point
// a step down stays at 1 through the bound in SetSize().
void RichTextMenu::StepSize(int by) { SetSize(PointsOf(edit_, SelectionFormat(edit_)) + by); }

void RichTextMenu::SetColour(const QColor& c) {
  QTextCharFormat f;
  f.setForeground(c);
  Merge(edit_, f);
}

// Type 1 and name T insert "#1T " in place of the selection. The name is filled in last, so a
// percent sign in it is not taken for a placeholder.
void RichTextMenu::InsertMarker(int type, const std::string& name) {
  edit_->textCursor().insertText(QString("#%1%2 ").arg(type).arg(QString::fromStdString(name)));
}

}  // namespace zor
