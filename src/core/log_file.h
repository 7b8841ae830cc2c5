// Log files written line by line while a run goes on (a macro's log). The
// file is opened without blocking and refused unless it is a regular file,
// so a FIFO or a device named as a log never stops the run, nor a hard link
// makes it write into another name's file; a link at its
// name is refused, never followed (the name is the one a write resolved,
// core/write_access.h).
#pragma once
#include <string>
#include <string_view>

namespace zor {

// Writes text to the log at path, emptying it first when `truncate`, else
// appending; false when the file cannot be opened, is not a regular file or
// has more than one name (a hard link: nothing is emptied or written).
// Lines a routine or a macro appends to a file go through here too.
// A read-only file (core/paths.h) or the running macro's own file is never
// emptied nor added to; a write that fails part way (a full disk) takes back
// what it added. error, when given, says why it failed.
bool WriteLogText(const std::string& path, std::string_view text, bool truncate, std::string* error = nullptr);
// Whether path is a file with more than one name (a hard link).
bool HasOtherNames(const std::string& path);

}  // namespace zor
