// Tests: what the user reads in the labels and tooltips of a window. A text
// Qt reads as markup shows its tags' effect, not the tags; ShownAsMarkup
// answers each label and tooltip under a widget that holds `marker` and does
// not show `written` (the whole text a document brought) as written.
#pragma once
#include <QAction>
#include <QLabel>
#include <QTabBar>
#include <QTextDocument>
#include <QWidget>
#include <string>
#include <vector>

namespace zor::testing_support {

// The text a label or tooltip shows for `text` read as Qt reads it.
inline QString ReadAs(const QString& text, bool markup) {
  if (!markup) return text;
  QTextDocument doc;
  doc.setHtml(text);
  return doc.toPlainText();
}

inline QString ShownByLabel(const QLabel* l) {
  const Qt::TextFormat f = l->textFormat();
  const bool markup = f == Qt::RichText || (f == Qt::AutoText && Qt::mightBeRichText(l->text()));
  return ReadAs(l->text(), markup);
}

// A tooltip is read as markup when it looks like it (Qt::mightBeRichText).
inline QString ShownByToolTip(const QString& tip) { return ReadAs(tip, Qt::mightBeRichText(tip)); }

inline std::vector<std::string> ShownAsMarkup(QWidget* root, const QString& written, const QString& marker) {
  std::vector<std::string> out;
  auto check = [&](const QString& what, const QString& shown) {
    if (shown.contains(marker) && !shown.contains(written)) out.push_back((what + ": " + shown).toStdString());
  };
  QList<QWidget*> all = root->findChildren<QWidget*>();
  all.prepend(root);
  for (QWidget* w : all) {
    const QString name = QString::fromLatin1(w->metaObject()->className()) + " " + w->objectName();
    if (auto* l = qobject_cast<QLabel*>(w)) check("label " + name, ShownByLabel(l));
    check("tooltip of " + name, ShownByToolTip(w->toolTip()));
    if (auto* tabs = qobject_cast<QTabBar*>(w))
      for (int i = 0; i < tabs->count(); ++i) check("tab tooltip of " + name, ShownByToolTip(tabs->tabToolTip(i)));
    for (QAction* a : w->actions()) check("tooltip of action " + a->text(), ShownByToolTip(a->toolTip()));
  }
  return out;
}

}  // namespace zor::testing_support
