// TAddHelpDlg: the Warnings window (the lines of WarningsModel(), each linked
// to its equation: moving the mouse over a line selects the equation in the
// Equations window; lines from earlier iterations are grey) and the help
// window (text help files, help embedded in library files, listings). While it
// shows the warnings it follows the model: a change announced by
// WarningEvents() redraws the lines once the event loop turns.
#pragma once
#include <QDialog>
#include <string>

class QCheckBox;
class QPushButton;
class QTextBrowser;

namespace zor {

class TAddHelpDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TAddHelpDlg(QWidget* parent = nullptr);

  // ---- Warnings ----
  void SetupForWarnings();   // caption "Warnings", empties the model and the memo
  void ShowAsWarnings();     // caption "Warnings" and its check boxes, the model's lines kept
  void ShowWarningLines();   // fills the memo from the model (grey lines when asked)
  // The Copy button: the selected text to the clipboard, or with nothing
  // selected the whole text (all the warnings listed). Enabled while there
  // is text.
  void CopyText();
  // The line under a memo position; selects its equation (when scrolling is
  // ticked). Answers the line number or -1.
  int HoverLine(int line);

  // ---- Help ----
  std::string FileName, FuncName, CSearchFor;
  bool LibFile = false, doWrap = true, isWindowsHLP = false, doViewLibFile = false;
  void SetupWindow();

  QTextBrowser* HelpMemo;
  QPushButton *CopyB, *OKBtn;
  QCheckBox *WarningCB, *WarningCB2;
  int LastLineNo = -1;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  // The caption, the check boxes and the memo's layout of the warnings view.
  void ShowWarningControls();
  void UpdateCopyButton();
  void FindHelpTopic();
  void ShowListing();
  // Redraws the warning lines at the next turn of the event loop (several
  // changes in a row give one redraw), when the window shows them.
  void ScheduleWarningsRefresh();
  bool warningsMode_ = false;
  bool refreshPending_ = false;
};

TAddHelpDlg& WarningsWindow();  // the one instance (made on first use)

// Shows the Warnings window with the lines collected so far, in front of the
// main window (the Warnings command, the Solution window's note, the display
// after a solve that warned). It does not wait: the user may go on working
// with the window open, and it follows the list as it changes.
void ShowWarningsWindow();

}  // namespace zor
