// The document the windowed program opens at start-up: the one named on the
// command line, or the greeting document HELLO.TXT of the program folder when
// none is named or a macro file was named (the macro brings its own).
#pragma once
#include <string>

#include "app/command_line.h"

namespace zor {

inline constexpr char kGreetingFileName[] = "HELLO.TXT";

// Opens the start-up document; a document that cannot be read is reported
// (its alert) and leaves the empty document. A missing HELLO.TXT is no error.
// Answers the path opened, "" when none. The document counts as unchanged.
std::string OpenStartupDocument(const StartupSwitches& sw, const std::string& programFolder);

// Whether the macro named on the command line runs after start-up. A
// distributable program runs none (the program came with someone else's
// documents, and nobody was asked): that is said in an alert.
bool CommandLineMacroRuns(const StartupSwitches& sw, bool distributable);

}  // namespace zor
