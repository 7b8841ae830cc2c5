// What happens where nobody may be there to click: the answer a question
// gets in a console or macro run, and whether the progress window's summary
// waits for Continue.
//
// How to use it:
//   if (IsQuestionKind(kind) && nobodyAsked) return UnattendedAnswer(kind);
//   dialog.WaitEvent(SummaryWaitsForContinue() ? 10000 : 0);
#pragma once

namespace zor {

// Whether an Alert kind asks a question (more than one button).
bool IsQuestionKind(int kind);
// The answer a question gets when nobody can be asked: No to a question
// with Yes and No, which leaves things as they are; OK to a notice with OK
// and Cancel.
int UnattendedAnswer(int kind);
// Whether a macro runs (from a file, the Macro window or a Diagram button).
bool MacroRunningNow();
// Whether a statement of a macro run is being carried out (not the user's
// own command while the run pauses): Alert then answers questions itself.
bool MacroStatementRunning();
// Whether a question asked now gets its answer without a person: a macro's
// statement answers it itself, and so does everything nobody is there to
// answer (NobodyToAnswer: a command sent through the socket, a Diagram
// button's macro). Its
// No is then nobody's choice: what the question offered to mend (a file
// that is not there, a table too short) is a failure, reported as one
// instead of as a cancel or not at all.
bool QuestionsAnsweredUnseen();
// Marks a statement of a run for its lifetime.
class MacroStatementScope {
 public:
  MacroStatementScope();
  ~MacroStatementScope();
  MacroStatementScope(const MacroStatementScope&) = delete;
  MacroStatementScope& operator=(const MacroStatementScope&) = delete;

 private:
  bool held_;
};
// The user's turn inside a statement (PAUSE lets the program's events
// through while it waits): for its lifetime what happens is the user's own
// doing, not the statement's; the statement's mark comes back after it.
class UserTurnScope {
 public:
  UserTurnScope();
  ~UserTurnScope();
  UserTurnScope(const UserTurnScope&) = delete;
  UserTurnScope& operator=(const UserTurnScope&) = delete;

 private:
  bool held_;
};
// A command another program sent (the command socket) runs for its
// lifetime: nobody is at the screen for it.
class SentCommandScope {
 public:
  SentCommandScope();
  ~SentCommandScope();
  SentCommandScope(const SentCommandScope&) = delete;
  SentCommandScope& operator=(const SentCommandScope&) = delete;

 private:
  bool held_;
};
// Whether a run that nobody watches is under way: a macro named on the
// command line, one the command socket plays. The macro engine says so.
void SetUnattendedRun(bool on);
bool UnattendedRun();
// Whether a dialog opened now has nobody to answer it: a statement or any
// other step of an unattended run, anything a command sent through the
// socket does, a Diagram button's macro. Every dialog then takes the answer
// the program gives without a screen (the console's answer): the services
// that ask (file dialogs, text questions, the lookup file's repair) answer
// with their headless defaults, and a modal dialog opened all the same is
// closed as cancelled.
bool NobodyToAnswer();
// Whether the progress window's end-of-run summary waits for Continue: as
// ProgressSummaryWaits, and never while a macro or a sent command runs.
bool SummaryWaitsForContinue();

}  // namespace zor
