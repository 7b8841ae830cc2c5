// The message boxes of Alert: the icon and buttons of each alert kind 0..9,
// a Help button when the message has a help context, and TAlert2, the error
// window with a Traceback button used when a traceback of two or more routine
// calls exists. Modal results: 1 OK, 2 Cancel, 6 Yes, 7 No, 12 All.
#pragma once
#include <QDialog>
#include <functional>
#include <string>

#include "core/host.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zor {

class TAlert2 : public QDialog {
  Q_OBJECT
 public:
  explicit TAlert2(QWidget* parent = nullptr);
  QPlainTextEdit* AlertMemo;
  QPushButton *OKBtn, *HelpBtn, *TracebackBtn;
  QLabel* Warnings;
  bool HasWarnings = false, doShowWarnings = false;
  void SetText(const std::string& text);  // "||" become line breaks
 protected:
  void showEvent(QShowEvent* e) override;
};

// The Qt alert service. TracebackDepth answers the number of traceback
// entries (the error window with Traceback is used from 2); ShowTraceback
// opens the Debug window on its traceback page; HelpForContext shows help.
class QtAlertHost : public AlertHost {
 public:
  int ShowMessage(const std::string& text, int kind, int helpContext) override;
  void Beep() override;
  void PlaySoundFile(const std::string& path) override;
  int AskYesNoWithCheckBox(const std::string& caption, const std::string& question, const std::string& checkBoxText,
                           bool& checked) override;
  // The write question as a Yes/No box named "AllowWriting", No the default.
  int AskToAllowWriting(const std::string& question) override;
  // Nobody to answer: kModalNone, the work kept, as a console answers.
  int AskToSaveChanges(const std::string& question) override;
  std::function<int()> TracebackDepth;
  std::function<void()> ShowTraceback;
  std::function<bool()> WarningsPending;
  std::function<bool()> AlwaysDisplayWarnings;
  std::function<void(int)> HelpForContext;
  QWidget* Parent = nullptr;
};

// Caption, icon and buttons of an alert kind (negative kinds as their absolute value).
struct AlertKindInfo {
  const char* caption;
  int icon;        // QMessageBox::Icon
  int buttons;     // QMessageBox::StandardButtons
};
AlertKindInfo InfoOfAlertKind(int kind);
// Modal result of a standard button.
int AlertResultOf(int standardButton);

}  // namespace zor
