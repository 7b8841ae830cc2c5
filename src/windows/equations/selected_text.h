// The source text of what is selected on the Formatted Equations page, as the
// LaTeX and MTEF copies take it: an equation's statement as the user wrote
// it (a DUPLICATE loop's statement once, with its loops appended; the
// internal jump labels of an IF block never), a header line, or "End " for
// an END line. With units of constants hidden, the bracketed units after a
// number are dropped.
//
// How to use it:
//   for (const FormatRec& r : page.Records())
//     if (std::string t = GetSelectedText(page, r); !t.empty()) buffer += t + "\n";
#pragma once
#include <string>
#include <vector>

#include "windows/equations/formatted_page.h"

namespace zor {

// The text of the object of r when it is selected, else "". The marks of
// what it took are cleared.
std::string GetSelectedText(FormattedPageModel& page, const FormatRec& r);

// The non-empty texts of every selected object of the last pass, in page order.
std::vector<std::string> SelectedSourceTexts(FormattedPageModel& page);

// Every "[...]" whose last non-blank character before it is a digit removed
// (units of a constant); other brackets stay.
std::string RemoveConstantUnits(const std::string& text);

}  // namespace zor
