// The rich-text form of the Equations text inside binary documents. The
// editor stores its text as RTF when it carries highlights; this reads and
// writes the subset that matters here: the colour table, background colours
// (\highlightN, \cbN, \chcbpatN), paragraphs (\par, \line), tabs, 8-bit
// characters (\'hh, code page 1252) and Unicode characters (\uN). Font and
// style groups are passed over; text in other destinations is dropped.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/host.h"

namespace zor {

// Reads RTF into UTF-8 text with CR LF line breaks and the highlight spans
// (byte positions of that text). A malformed text (cut short, nested too
// deeply, oversized control words or numbers) answers false with a reason;
// nothing is written to the outputs then.
bool ReadRtfText(std::string_view rtf, std::string& text, std::vector<TextHighlight>& highlights,
                 std::string& reason);

// Writes UTF-8 text ("\n" or CR LF line breaks) with highlight spans as RTF;
// `plainTail` (already code page 1252) follows the text unhighlighted.
std::string WriteRtfText(std::string_view text, const std::vector<TextHighlight>& highlights,
                         std::string_view plainTail = {});

}  // namespace zor
