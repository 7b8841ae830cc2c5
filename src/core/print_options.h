// The document's print choices, shared by the Print dialog, the line printer
// and the macro PRINT command, and the flag that tells drawing code that a
// print job is running.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace zor {

struct PrintChoicesRec {
  // Per window number 1..13: -1 never chosen in this document, 0 not printed,
  // 1 printed by the last print (index 0 unused).
  std::array<int16_t, 14> PrintChoice{};
  bool PageBreaks = false;        // a new page before each window but the first
  bool PrintLineNumbers = false;  // the equations with line numbers
  int Copies = 1;
  bool AllPages = true;           // false: only the pages of PageRange
  std::string PageRange;          // "1,3 6-9" (at most 255 characters)
  PrintChoicesRec() { PrintChoice.fill(-1); }
};
PrintChoicesRec& PrintChoices();
// Back to a new document's choices (the document reset).
void ResetPrintChoices();

// Number of the print font in use while a job runs (1..6); 0 when nothing is
// printed. Drawing code treats nonzero as "printing now": no selection marks,
// black unless printing in colour.
extern int PrintFontNo;

}  // namespace zor
