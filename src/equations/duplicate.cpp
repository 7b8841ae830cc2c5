#include "equations/duplicate.h"

namespace zor {
bool CompileDuplicateStatement(std::string&) { return false; }
bool DuplicateOpen() { return false; }
void DisposeDuplicates() {}
}  // namespace zor
