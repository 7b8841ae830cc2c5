// Where a save writes, and what an interrupted save left behind. A save
// writes a temporary file beside its target and renames it over the target;
// both helpers keep that scheme sound when the target is a symbolic link and
// when an earlier save was killed before its rename.
#pragma once
#include <string>

namespace zor {

// The file that a save to path must replace: path itself, or, when path is a
// symbolic link, the file the link finally names (which may not exist yet),
// so that the link stays a link and the linked file gets the new contents.
std::string SaveTargetOf(const std::string& path);

// Removes the temporary files named "." + the target's name + infix + six
// characters in the target's folder: what an earlier save of that target left
// when it was killed before its rename. Only regular files are removed.
void RemoveStaleSaveTemporaries(const std::string& target, const std::string& infix);
// "." + the target's name + infix, the name cut so that the prefix and six
// more characters fit in one name of the system (a target of 245 to 255
// bytes still gets a temporary file).
std::string TemporaryNamePrefix(const std::string& leaf, const std::string& infix);

}  // namespace zor
