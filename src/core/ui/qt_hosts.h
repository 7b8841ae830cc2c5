// The engine's host services in the windowed program: alerts, progress and
// abort polling, warnings, key state and the clipboard, and the watch over
// pending input that turns Escape, the Abort button or (while compiling) any
// key but a modifier into a cancel request.
#pragma once
#include <QObject>
#include <QPointer>
#include <string>
#include <string_view>

#include "core/abort.h"
#include "core/host.h"
#include "core/warning_list.h"

class QPushButton;

namespace zor {

class TProgressDlg;
class TCompiling;

enum class InputWatchMode { Off, Progress, Compiling };

// Looks at pending key and mouse presses while long work runs (installed on
// the application); the presses it examines are consumed, and the keys of
// the program's commands (shortcuts) are dropped.
class InputWatcher : public QObject {
  Q_OBJECT
 public:
  void SetMode(InputWatchMode mode, QPushButton* abortButton);
  InputWatchMode Mode() const { return mode_; }
  bool TakeRequest();  // true once per cancel request
 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  InputWatchMode mode_ = InputWatchMode::Off;
  QPushButton* abort_ = nullptr;
  bool requested_ = false;
};
InputWatcher& InputWatch();

class QtProgressHost : public ProgressHost {
 public:
  bool AbortRequested() override;
  void ShowProgress(std::string_view caption, double fraction) override;
  void HideProgress() override;
  void ShowBusyCursor(bool alternative) override;
  TProgressDlg* Window();
  bool WaitAtEnd = true;  // the end-of-run summary waits for Continue (10 s)
 private:
  // Made on first use as a child of the main window, and gone with it: a
  // later main window gets a window of its own.
  QPointer<TProgressDlg> dlg_;
  bool running_ = false;
};

class QtKeyStateHost : public KeyStateHost {
 public:
  bool AltDown() const override;
  bool CtrlDown() const override;
  bool ShiftDown() const override;
};

class QtClipboardHost : public ClipboardHost {
 public:
  std::string GetText() override;
  void SetText(const std::string& t) override;
  void SetPicture(const std::vector<uint8_t>& png) override;
  std::vector<uint8_t> GetPicture() override;
};

// Installs the Qt services (call after QApplication exists); the compile
// driver's Compiling window is made and attached here too.
void InstallQtHosts();
TCompiling& CompilingWindowView();

}  // namespace zor
