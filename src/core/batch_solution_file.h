// The solution file of a batch solve (/SOLVEIW_ZOR): Alert writes an error's
// message into it while the batch mode routes messages there.
#pragma once

namespace zor {

// How many messages Alert has written into the batch solution file since the
// program started; a batch run compares the count before and after a solve.
int BatchSolutionMessagesWritten();

}  // namespace zor
