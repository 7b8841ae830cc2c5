#include "equations/common.h"

#include "core/charsets.h"

namespace zor {

void CompileCommonStatement(std::string& text, bool& handled) {
  (void)text;
  (void)handled;
}

int NextCommonName(const std::string& list) {
  int depth = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == '[') ++depth;
    else if (list[i] == ']') --depth;
    else if (list[i] == ListSeparator && depth == 0) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace zor
