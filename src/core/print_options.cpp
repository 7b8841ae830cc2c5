/*
 * Keeps one process-wide set of choices, reset in place so references to it stay valid.
 */
#include "core/print_options.h"

namespace zor {

int PrintFontNo = 0;

PrintChoicesRec& PrintChoices() {
  static PrintChoicesRec choices;
  return choices;
}

void ResetPrintChoices() { PrintChoices() = PrintChoicesRec{}; }

}  // namespace zor
