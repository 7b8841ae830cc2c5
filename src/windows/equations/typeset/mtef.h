// The binary equation format MTEF (version 5) made from the LaTeX form of
// one equation, as an outside equation editor reads it from the clipboard:
// a fixed preamble (header, encoding, four fonts, equation preferences) and
// the equation's records (lines, characters, templates for subscripts,
// superscripts, fractions, roots, fences, integrals, sums and products).
// Pure and byte-exact: no clipboard, no sound, no message here.
//
// How to use it:
//   MtefEquation eq = EquationToMtef(latexOfOneEquation);
//   if (eq.tooLong) ...message 156, nothing placed...
//   else place eq.bytes; if (eq.unmatchedRight) play the Unexpected sound
//   std::string digest = DumpMtefText(clipboardText);  // the diagnostic
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zor::typeset {

// The clipboard format that carries MTEF.
inline constexpr std::string_view kMtefClipboardFormat = "MathType EF";

// Equations whose MTEF (preamble included) is longer are refused.
inline constexpr size_t kMtefMaxBytes = 5000;
// Open constructs of one equation, and characters of a limit text, kept at most.
inline constexpr size_t kMtefMaxDepth = 100;
inline constexpr size_t kMtefMaxLimitChars = 30;

// Appends the preamble: the 12-byte header, the encoding record, the four
// font records and the equation preferences record.
void WriteMtefPreamble(std::vector<uint8_t>& out);
size_t MtefPreambleSize();

struct MtefBody {
  bool unmatchedRight = false;  // "\right" without "\left": the conversion ended there
  bool tooComplex = false;      // past kMtefMaxBytes or kMtefMaxDepth: stopped early
};

// Appends the records of the equation body for the LaTeX text of one
// equation in display form ("\begin{displaymath} ", a line end, the
// equation, "\end{displaymath}"). maxSize bounds out.size(): the conversion
// stops once the buffer would pass it and reports tooComplex.
MtefBody LatexToMTEF(std::string_view latex, std::vector<uint8_t>& out, size_t maxSize = kMtefMaxBytes);

struct MtefEquation {
  std::vector<uint8_t> bytes;   // preamble and body; empty when tooLong
  bool tooLong = false;         // more than kMtefMaxBytes, or too deeply nested
  bool unmatchedRight = false;
};
MtefEquation EquationToMtef(std::string_view latex);

// The diagnostic digest of a clipboard text that holds MTEF in the 6-bit
// text form: the bytes it stands for as decimal numbers, each followed by
// a blank ("abcd" gives "64 32 12 ").
std::string DumpMtefText(std::string_view text);

}  // namespace zor::typeset
