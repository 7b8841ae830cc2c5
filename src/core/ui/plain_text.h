// Every label and tooltip shows the text it is given as written, never as
// formatted text, as the message boxes do (core/ui/message_box.h). The names
// and texts a document brings (table and column names, variable names, units,
// plot titles, the Diagram's captions and hints, file names) may hold markup;
// a QLabel left to guess would render "<h1><u>Pump OK</u></h1>" as a large
// underlined heading, and Qt reads every tooltip that looks like markup as
// markup.
//
// How to use it
// -------------
// A label is a TextLabel (plain text from construction on, whatever setText
// is given later). A tooltip goes through SetTextToolTip / SetTabTextToolTip /
// ShowTextToolTip, which escape it. A label whose markup the program writes
// itself (a link it draws) sets it with SetProgramRichText and escapes any
// document text it puts inside. A dialog of Qt's own that makes its labels
// (QInputDialog) has them made plain by ShowLabelsAsWritten.
// tests/scripts/plain_text_check.sh keeps the views to these ways.
#pragma once
#include <QLabel>
#include <QString>

class QAction;
class QPoint;
class QTabBar;
class QTabWidget;

namespace zor {

class TextLabel : public QLabel {
 public:
  explicit TextLabel(QWidget* parent = nullptr, Qt::WindowFlags f = {});
  explicit TextLabel(const QString& text, QWidget* parent = nullptr, Qt::WindowFlags f = {});
};

// Markup the program writes itself; document text inside it is the caller's
// to escape (QString::toHtmlEscaped).
void SetProgramRichText(QLabel* label, const QString& html);

// The tooltip text that shows `text` as written (empty stays empty).
QString TextToolTip(const QString& text);
void SetTextToolTip(QWidget* widget, const QString& text);
void SetTextToolTip(QAction* action, const QString& text);
void SetTabTextToolTip(QTabWidget* tabs, int index, const QString& text);
void SetTabTextToolTip(QTabBar* tabs, int index, const QString& text);
void ShowTextToolTip(const QPoint& globalPos, const QString& text, QWidget* widget);

// Makes every label a dialog of Qt's own has made so far plain text.
void ShowLabelsAsWritten(QWidget* dialog);

}  // namespace zor
