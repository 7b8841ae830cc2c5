/*
 * Builds modal boxes on one class that fixes the text format to plain before any text goes in; the
 * question helper reduces the answer to a bool.
 */
#include "core/ui/message_box.h"

namespace zor {

TextMessageBox::TextMessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons,
                               QWidget* parent)
    : QMessageBox(icon, title, QString(), buttons, parent) {
  // The base class was given an empty string, so the text first arrives here, after the plain
  // format is set.
  SetShownText(text);
}

void TextMessageBox::SetShownText(const QString& text) {
  setTextFormat(Qt::PlainText);
  setText(text);
}

bool AskDocumentQuestion(QMessageBox::Icon icon, const QString& title, const char* objectName, const QString& text,
                         QWidget* parent) {
  TextMessageBox box(icon, title, text, QMessageBox::Yes | QMessageBox::No, parent);
  box.setObjectName(objectName);
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void ShowTextMessage(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
  TextMessageBox box(icon, title, text, QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace zor
