// Every message box and question the program shows is made here. Its text is
// shown exactly as written, never as formatted text: the names and texts a
// document brings (file names, variable names, a distributable's start-up
// text, a macro's messages) may hold markup, and read as formatted text they
// could hide what a question really asks ("<table><style>" hiding the file a
// Yes writes) or plant a link that a click hands to the desktop. The caption,
// the buttons and a check box are plain text by their nature.
#pragma once
#include <QMessageBox>

namespace zor {

class TextMessageBox : public QMessageBox {
  Q_OBJECT
 public:
  TextMessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons,
                 QWidget* parent = nullptr);
  // The text stays plain whatever is set later.
  void SetShownText(const QString& text);
};

// A Yes/No question about something a document asks to do: No is the
// default, and only a Yes answers true. The box carries objectName for tests.
bool AskDocumentQuestion(QMessageBox::Icon icon, const QString& title, const char* objectName, const QString& text,
                         QWidget* parent);

// A box with one OK button, as QMessageBox::information shows it.
void ShowTextMessage(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text);

}  // namespace zor
