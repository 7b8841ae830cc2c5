// The engine's host services for runs without a screen: zor-cli and the
// windowed program's batch switches. Alerts and warnings are written to
// standard error, questions take their default answer (nothing ever waits for
// input), and Ctrl-C asks the running calculation to stop.
#pragma once
#include <cstdio>
#include <string>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/host.h"
#include "core/model_events.h"
#include "core/warning_list.h"

namespace zor {

class ProgramScreen;

// The equations text of a console run. It remembers a selection made for a
// message (the statement that an error is about) until the message is shown
// or the selection moves (a document read or saved puts the caret at its
// start: no statement is meant then).
class ConsoleEditor : public TextBufferEditor {
 public:
  void SetText(const std::string& t) override;
  void SetTextWithHighlights(const std::string& t, const std::vector<TextHighlight>& h) override;
  void Select(int s, int e) override;
  void SelectStatement(int s, int e) override;
  // "Line N: statement" for the statement selected for a message since the
  // last call; "" when none was.
  std::string TakeSelectedStatement();

 private:
  bool selected_ = false;
};

// Alerts: the text goes to the stream; error kinds are counted; questions
// answer No, other kinds OK. An error about a statement is followed by the
// statement's line number and text, as the Equations window would select it;
// a question appended to a message (one that offers a window, a browse for a
// missing file, more rows) is left out, as nobody is asked, and the message is
// followed by one line of what the offered window would have shown.
class ConsoleAlertHost : public AlertHost {
 public:
  explicit ConsoleAlertHost(std::FILE* out = stderr) : out_(out) {}
  int ShowMessage(const std::string& text, int kind, int helpContext) override;
  // Nobody is there to say whether unsaved work may go: kModalNone, and the
  // work is kept (the refusal says why).
  int AskToSaveChanges(const std::string& /*question*/) override { return 0; }
  int shown = 0;  // messages of every kind
  int errors = 0;
  // The text of the last error shown; of a file that was not found, without
  // the question whether to browse for it.
  std::string lastError;
  ConsoleEditor* editor = nullptr;

 private:
  std::FILE* out_;
};

// Warnings are collected during the run and written once each afterwards
// (an iteration may raise the same warning many times), prefixed "Warning: ".
// As in the Warnings window, a warning of an equation that its final
// iteration no longer raised (an intermediate Newton step outside a table,
// say) is not written: the window shows such lines in grey.
class ConsoleWarningHost : public WarningHost {
 public:
  explicit ConsoleWarningHost(std::FILE* out = stderr);
  void AddWarning(const std::string& text) override;
  void Flush();

 private:
  std::FILE* out_;
  SettledWarnings gathered_;
};

// Ctrl-C (SIGINT) asks the running calculation to stop (message 58); the
// handler is installed by the first object made.
class ConsoleProgressHost : public ProgressHost {
 public:
  ConsoleProgressHost();
  bool AbortRequested() override;
};

// How many interrupts (Ctrl-C) the process received so far.
int ConsoleInterruptCount();

// The screen of a program without windows (zor-cli, the batch runs): the
// console hosts and an editor holding the equations text. Start() starts the
// program on them (shell/program.h), with the program's data beside the
// executable and the user's preferences read; pictures, when given, is the
// screen that draws plot pictures.
struct ConsoleScreen {
  ConsoleAlertHost alerts;
  ConsoleWarningHost warnings;
  ConsoleProgressHost progress;
  ConsoleEditor editor;
  void Start(const char* argv0, ProgramScreen* pictures = nullptr);
};

}  // namespace zor
