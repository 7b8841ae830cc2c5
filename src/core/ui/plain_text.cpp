#include "core/ui/plain_text.h"

#include <QAction>
#include <QTabBar>
#include <QTabWidget>
#include <QToolTip>

namespace zor {

TextLabel::TextLabel(QWidget* parent, Qt::WindowFlags f) : QLabel(parent, f) { setTextFormat(Qt::PlainText); }

TextLabel::TextLabel(const QString& text, QWidget* parent, Qt::WindowFlags f) : QLabel(parent, f) {
  setTextFormat(Qt::PlainText);
  setText(text);
}

void SetProgramRichText(QLabel* label, const QString& html) {
  label->setTextFormat(Qt::RichText);
  label->setText(html);
}

QString TextToolTip(const QString& text) {
  // Qt takes a tooltip for markup only when it holds a tag or "&lt;"; one
  // with neither shows as written. Any other is turned into markup that
  // shows it as written, so that Qt has nothing to guess: escaped, its line
  // breaks and spacing kept.
  if (!text.contains(u'<') && !text.contains(u'&')) return text;
  return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void SetTextToolTip(QWidget* widget, const QString& text) { widget->setToolTip(TextToolTip(text)); }

void SetTextToolTip(QAction* action, const QString& text) { action->setToolTip(TextToolTip(text)); }

void SetTabTextToolTip(QTabWidget* tabs, int index, const QString& text) {
  tabs->setTabToolTip(index, TextToolTip(text));
}

void SetTabTextToolTip(QTabBar* tabs, int index, const QString& text) { tabs->setTabToolTip(index, TextToolTip(text)); }

void ShowTextToolTip(const QPoint& globalPos, const QString& text, QWidget* widget) {
  QToolTip::showText(globalPos, TextToolTip(text), widget);
}

void ShowLabelsAsWritten(QWidget* dialog) {
  for (QLabel* l : dialog->findChildren<QLabel*>()) l->setTextFormat(Qt::PlainText);
}

}  // namespace zor
