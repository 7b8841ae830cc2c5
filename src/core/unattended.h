// What happens where nobody may be there to click: the answer a question
// gets in a console or macro run, and whether the progress window's summary
// waits for Continue.
//
// How to use it:
//   if (IsQuestionKind(kind) && MacroRunningNow()) return UnattendedAnswer(kind);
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
// Whether the progress window's end-of-run summary waits for Continue: as
// ProgressSummaryWaits, and never while a macro runs.
bool SummaryWaitsForContinue();

}  // namespace zor
