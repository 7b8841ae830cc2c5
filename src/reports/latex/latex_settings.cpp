/*
 * Turns LaTeX report settings into a fixed layout of fifteen text lines and back again, and finds,
 * loads and saves the settings file that holds them. The meaning of a value comes from its line
 * number and its position in that line, so the writer and the reader must change together. Loading
 * picks a path, splits the decoded text into lines and hands them to the reader, which fills the
 * caller's settings in place. It stops at the first line that is missing or not numeric, and what
 * earlier lines set stays set.
 */
#include "reports/latex/latex_settings.h"

#include <algorithm>
#include <limits>

#include "core/binio.h"
#include "core/charsets.h"
#include "core/numtext.h"
#include "core/paths.h"
#include "core/textutil.h"

namespace zor {

namespace {

constexpr const char* kSettingsFile = "ZOR_TEX.ini";

// Each flag takes exactly two characters, which is why the reader finds successive flags at
// offsets 0, 2, 4 and so on.
std::string Flag(bool on) { return on ? "1 " : "0 "; }

// A whole number filling the text (blanks around it allowed), of at most 18
// digits.
bool WholeNumber(const std::string& text, long long& out) {
  const std::string t = Trim(text);
  if (t.empty()) return false;
  size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  // A lone sign is refused here. The digit limit keeps v below the largest long long, so the loop
  // needs no overflow check, and out is untouched on failure.
  if (i == t.size() || t.size() - i > 18) return false;
  long long v = 0;
  for (size_t k = i; k < t.size(); ++k) {
    if (!IsDigit(t[k])) return false;
    v = v * 10 + (t[k] - '0');
  }
  out = t[0] == '-' ? -v : v;
  return true;
}

// Unlike a bare substr, which throws when pos is past the end, this gives an empty text for a
// short line.
std::string From(const std::string& s, size_t pos) { return pos < s.size() ? s.substr(pos) : std::string(); }

// A position past the end reads as a blank, so a flag tested with == '1' comes out off on a short
// line and one tested with != '0' comes out on.
char At(const std::string& s, size_t pos) { return pos < s.size() ? s[pos] : ' '; }

// "5.0 in": the text before the first blank, and the rest trimmed.
void ReadWidth(const std::string& line, std::string& width, std::string& unit) {
  const size_t b = line.find(' ');
  // Without a blank, b is npos and the whole line becomes the width; the unit then falls back to
  // "in", as does any unit other than "cm".
  width = line.substr(0, b);
  unit = b == std::string::npos ? std::string() : Trim(line.substr(b + 1));
  if (unit != "cm") unit = "in";
}

}  // namespace

std::vector<std::string> LatexSettingsLines(const LatexSettings& s, int solutionTabs) {
  std::vector<std::string> l;
  l.push_back("1   //Version number: do not change");
  l.push_back(s.pdfLatexExe);
  l.push_back(s.fileName);
  l.push_back(s.title);
  l.push_back(s.diagramWidth + " " + s.diagramUnit);
  l.push_back(Flag(s.equations) + Flag(s.lineNumbers) + Flag(s.onePerLine) + Flag(s.commentsSeparate) +
              Flag(s.leftJustify));
  l.push_back(std::to_string(solutionTabs) + " " + std::to_string(s.solutionColumns));
  // The leading "1 " is filler that the reader skips by its fixed offset of 2; dropping it would
  // cut into the column count.
  l.push_back("1 " + std::to_string(s.arrayColumns));
  l.push_back(std::to_string(s.parametricColumns));
  l.push_back(std::to_string(s.lookupColumns));
  l.push_back(std::to_string(s.integralColumns));
  l.push_back(s.plotWidth + " " + s.plotUnit);
  l.push_back(std::to_string(s.fontSize) + " " + Flag(s.color) + Flag(s.pageNumbers) + std::to_string(s.jpegQuality));
  l.push_back(s.marginUnit + " " + s.textWidth + " " + s.textHeight + " " + s.leftMargin + " " + s.topMargin +
              (s.landscape ? " L" : ""));
  l.push_back(Flag(s.createPdf) + Flag(s.showPdf) + Flag(s.deleteWorkFiles));
  return l;
}

// Each number passes through the shared n: WholeNumber sets it and the take call right after uses
// it, so nothing may come between that changes n.
LatexSettingsRead ReadLatexSettingsLines(const std::vector<std::string>& lines, LatexSettings& s) {
  LatexSettingsRead r;
  long long n = 0;
  const LatexSettings defaults;
  // A number past what a setting can hold keeps the setting's default; one
  // merely outside the setting's range is brought into it.
  auto take = [&](int lineNo, const char* key, int& field, int def, int lo, int hi) {
    // This must precede the cast to int. For the solution columns (1 to 8), 50 is clamped to 8,
    // while 3000000000 does not fit an int and gives the default with a warning; reading goes on
    // in both cases.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
      field = def;
      r.warnings.push_back(std::string("The LaTeX settings file ") + kSettingsFile + " holds " + std::to_string(n) +
                           " as the " + key + " in line " + std::to_string(lineNo) + ": the default " +
                           std::to_string(def) + " is used.");
      return;
    }
    field = static_cast<int>(std::clamp<long long>(n, lo, hi));
  };
  auto stop = [&](int lineNo, const std::string& why) {
    r.linesRead = lineNo - 1;
    r.message = std::string("The LaTeX settings file ") + kSettingsFile + " stops at line " +
                std::to_string(lineNo) + ": " + why + ".";
    return r;
  };
  // Line numbers count from 1 here, and the index is unchecked, so missing(k) has to be tested
  // before line(k).
  auto line = [&](int k) -> const std::string& { return lines[static_cast<size_t>(k - 1)]; };
  auto missing = [&](int k) { return lines.size() < static_cast<size_t>(k); };
  const char noLine[] = "the line is missing";
  const char noNumber[] = "a number is expected";

  if (missing(1)) return stop(1, noLine);
  {
    const std::string& t = line(1);
    // Only the text before "//" has to be a number. Its value is not compared with anything, so
    // another version number does not stop the reading.
    const size_t c = t.find("//");
    if (!WholeNumber(t.substr(0, c), n)) return stop(1, noNumber);
  }
  if (missing(2)) return stop(2, noLine);
  s.pdfLatexExe = Trim(line(2));
  if (missing(3)) return stop(3, noLine);
  // The stored title is taken only when the stored file name equals the one already in s;
  // s.fileName itself is never overwritten.
  const bool sameFile = Trim(line(3)) == Trim(s.fileName);
  if (missing(4)) return stop(4, noLine);
  if (sameFile) {
    s.title = line(4);
    r.titleTaken = true;
  }
  if (missing(5)) return stop(5, noLine);
  ReadWidth(line(5), s.diagramWidth, s.diagramUnit);
  if (missing(6)) return stop(6, noLine);
  {
    const std::string t = TrimLeftBlanks(line(6));
    s.equations = At(t, 0) != '0';
    s.lineNumbers = At(t, 2) == '1';
    s.onePerLine = At(t, 4) == '1';
    s.commentsSeparate = At(t, 6) == '1';
    s.leftJustify = At(t, 8) == '1';
  }
  if (missing(7)) return stop(7, noLine);
  // Skips the tab count and its blank: "3 2" leaves "2", the solution columns. The tab count is
  // not read back.
  if (!WholeNumber(From(line(7), 2), n)) return stop(7, noNumber);
  take(7, "number of Solution columns", s.solutionColumns, defaults.solutionColumns, 1, 8);
  if (missing(8)) return stop(8, noLine);
  if (!WholeNumber(From(line(8), 2), n)) return stop(8, noNumber);
  take(8, "number of Arrays columns", s.arrayColumns, defaults.arrayColumns, 1, 20);
  if (missing(9)) return stop(9, noLine);
  if (!WholeNumber(line(9), n)) return stop(9, noNumber);
  take(9, "number of Parametric columns", s.parametricColumns, defaults.parametricColumns, 1, 20);
  if (missing(10)) return stop(10, noLine);
  if (!WholeNumber(line(10), n)) return stop(10, noNumber);
  take(10, "number of Lookup columns", s.lookupColumns, defaults.lookupColumns, 1, 20);
  if (missing(11)) return stop(11, noLine);
  {
    std::string t = TrimLeftBlanks(line(11));
    // Accepts one leading word before the number: both "4" and "1 4" give 4.
    if (const size_t b = t.find(' '); b != std::string::npos) t = t.substr(b + 1);
    if (!WholeNumber(t, n)) return stop(11, noNumber);
    take(11, "number of Integral columns", s.integralColumns, defaults.integralColumns, 1, 20);
  }
  if (missing(12)) return stop(12, noLine);
  ReadWidth(line(12), s.plotWidth, s.plotUnit);
  if (missing(13)) return stop(13, noLine);
  {
    const std::string& t = line(13);
    // With "10 1 0 75", the first two characters give font size 10 and the trimmed rest is "1 0
    // 75": colour at offset 0, page numbers at 2, JPEG quality from 4.
    if (!WholeNumber(t.substr(0, 2), n)) return stop(13, noNumber);
    take(13, "font size", s.fontSize, defaults.fontSize, 10, 12);
    const std::string rest = Trim(From(t, 2));
    s.color = At(rest, 0) == '1';
    s.pageNumbers = At(rest, 2) != '0';
    const std::string q = Trim(From(rest, 4));
    if (q.empty()) {
      s.jpegQuality = 75;
    } else {
      if (!WholeNumber(q, n)) return stop(13, noNumber);
      take(13, "JPEG quality", s.jpegQuality, defaults.jpegQuality, 1, 99);
    }
  }
  if (missing(14)) return stop(14, noLine);
  {
    std::string t = line(14);
    const char other = DecimalSeparator == '.' ? ',' : '.';
    // Brings numbers written with the other decimal mark to the current one: "6,5" becomes "6.5"
    // where the separator is a point. It runs before the split, so it covers all four measures.
    std::replace(t.begin(), t.end(), other, DecimalSeparator);
    s.marginUnit = t.substr(0, 2) == "cm" ? "cm" : "in";
    std::vector<std::string> parts;
    std::string rest = From(t, 3);
    size_t p = 0;
    while (p < rest.size()) {
      while (p < rest.size() && rest[p] == ' ') ++p;
      if (p >= rest.size()) break;
      const size_t b = rest.find(' ', p);
      parts.push_back(rest.substr(p, b == std::string::npos ? std::string::npos : b - p));
      p = b == std::string::npos ? rest.size() : b;
    }
    std::string* values[4] = {&s.textWidth, &s.textHeight, &s.leftMargin, &s.topMargin};
    // With fewer than four measures, the remaining ones keep the values s came in with.
    for (size_t k = 0; k < 4 && k < parts.size(); ++k) *values[k] = parts[k];
    s.landscape = parts.size() > 4 && UpperCase(parts[4]) == "L";
  }
  if (missing(15)) return stop(15, noLine);
  {
    const std::string t = TrimLeftBlanks(line(15));
    s.createPdf = At(t, 0) == '1';
    s.showPdf = At(t, 2) == '1';
    // A line too short to hold the third flag leaves deleteWorkFiles as it was, instead of
    // switching it off as At would.
    if (t.size() > 4) s.deleteWorkFiles = At(t, 4) == '1';
  }
  r.linesRead = 15;
  r.complete = true;
  return r;
}

std::string LatexSettingsPath() {
  const std::string u = UserFolder();
  return u.empty() ? std::string() : JoinPath(u, kSettingsFile);
}

// The user's own file wins over the one in the program folder. Saving goes to the user's path
// only, so after a save that copy is the one found. Empty when neither exists.
std::string LatexSettingsFileToRead() {
  if (std::string p = LatexSettingsPath(); !p.empty() && IsRegularFile(p)) return p;
  if (auto p = ResolvePath(JoinPath(ProgramFolder(), kSettingsFile)); p && IsRegularFile(*p)) return *p;
  return {};
}

// Returns true only if all fifteen lines were read; a replaced number gives a warning in message
// but still true. When no file is found or it cannot be read, message is left untouched. After a
// false return s may be partly changed.
bool LoadLatexSettings(LatexSettings& s, std::string* message) {
  const std::string path = LatexSettingsFileToRead();
  if (path.empty()) return false;
  std::string bytes;
  if (!ReadWholeFile(path, bytes, 1 << 20)) return false;
  // 8-bit text, or UTF-8 (with or without its mark, as an editor may save
  // it) when the settings hold a letter the 8-bit set lacks.
  const std::vector<std::string> lines = SplitLines(TextFromFile(bytes));
  const LatexSettingsRead r = ReadLatexSettingsLines(lines, s);
  if (message != nullptr) {
    *message = r.complete ? std::string() : r.message;
    // Two blanks separate the stop message and the warnings, with none in front of the first.
    for (const std::string& w : r.warnings) *message += (message->empty() ? "" : "  ") + w;
  }
  return r.complete;
}

bool SaveLatexSettings(const LatexSettings& s, int solutionTabs) {
  const std::string path = LatexSettingsPath();
  if (path.empty()) return false;
  std::string text;
  for (const std::string& l : LatexSettingsLines(s, solutionTabs)) text += l + "\r\n";
  // 8-bit text as ever, unless that would turn a letter of the title or of
  // the report's path into '?': then UTF-8, which the reader takes too.
  return WriteFileAtomic(path, CharactersOutsideCp1252(text).empty() ? Utf8ToCp1252(text) : text);
}

}  // namespace zor
