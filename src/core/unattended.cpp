#include "core/unattended.h"

#include "core/errors.h"
#include "core/run_context.h"

namespace zor {

bool IsQuestionKind(int kind) {
  switch (kind < 0 ? -kind : kind) {
    case kAlertError: case kAlertInformation: case kAlertWarning: return false;
    // An unlisted kind counts as a question, as kAlertConfirm does; a new one-button kind has to
    // join the list above.
    default: return true;
  }
}

int UnattendedAnswer(int kind) {
  switch (kind < 0 ? -kind : kind) {
    case kAlertErrorYesNo: case kAlertInformationYesNo: case kAlertWarningYesNo:
    case kAlertInformationYesNoAll: case kAlertInformationYesNoCancel: case kAlertConfirm:
      return kModalNo;
    default: return kModalOk;
  }
}

bool MacroRunningNow() { return Routes().MacroRunning || Routes().DiagramMacroRunning; }

namespace {
bool g_statementRunning = false;
}  // namespace

bool MacroStatementRunning() { return g_statementRunning; }

bool QuestionsAnsweredUnseen() { return MacroStatementRunning() || NobodyToAnswer(); }

MacroStatementScope::MacroStatementScope() : held_(g_statementRunning) { g_statementRunning = true; }
MacroStatementScope::~MacroStatementScope() { g_statementRunning = held_; }

UserTurnScope::UserTurnScope() : held_(g_statementRunning) { g_statementRunning = false; }
UserTurnScope::~UserTurnScope() { g_statementRunning = held_; }

namespace {
bool g_sentCommand = false;
}  // namespace

SentCommandScope::SentCommandScope() : held_(g_sentCommand) { g_sentCommand = true; }
SentCommandScope::~SentCommandScope() { g_sentCommand = held_; }

namespace {
bool g_unattendedRun = false;
}  // namespace

void SetUnattendedRun(bool on) { g_unattendedRun = on; }
bool UnattendedRun() { return g_unattendedRun; }

// g_unattendedRun counts only while a macro runs, so leaving it set does not silence dialogs once
// both macro flags in Routes() are clear.
bool NobodyToAnswer() { return g_sentCommand || Routes().DiagramMacroRunning || (g_unattendedRun && MacroRunningNow()); }

bool SummaryWaitsForContinue() { return ProgressSummaryWaits() && !MacroRunningNow() && !g_sentCommand; }

}  // namespace zor
