// Range warnings of the property routines: added to the warnings list only
// while warnings are shown (the document's ShowWarnings option).
#pragma once
#include <string>

namespace zor {

void AddPropertyWarning(const std::string& text);

}  // namespace zor
