/*
 * Finds links in a line of equations and carries out or classifies the text of one. LinkAt and
 * LinksIn cut the line into runs at the same end characters and let LinkInRun look for a prefix in
 * each run, so both give the same range for the same link. DispatchEquationsLink tries the window
 * and command form first, then "FILE:", and treats the rest as a web link. It acts only through
 * EquationsCommands; a file is located and classified here, and the LinkRequest leaves opening it
 * to the caller.
 */
#include "windows/equations/links.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "core/paths.h"
#include "documents/doc_io.h"
#include "windows/equations/commands.h"

namespace zor {

namespace {

// Works byte by byte, so the length stays the same and an offset found in the upper-case copy also
// fits the original text. The cast is needed because toupper is undefined for negative char
// values.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool Has(const std::string& s, std::string_view k) { return s.find(k) != std::string::npos; }

// The whole number after "PLOT": digit grouping ignored, unreadable text 0.
int PlotNumber(const std::string& c) {
  // Takes digits right after the keyword: "PLOT 1,2" gives 12, and "PLOT3 SOLVE" gives 3 because
  // the S ends the number. The result 0 means that no tab is selected.
  const size_t at = c.find("PLOT");
  if (at == std::string::npos) return 0;
  std::string digits;
  for (size_t i = at + 4; i < c.size(); ++i) {
    const char ch = c[i];
    if (std::isdigit(static_cast<unsigned char>(ch))) digits += ch;
    else if (ch == ',' || ch == '.' || ch == ' ' || ch == '\'') continue;
    else break;
  }
  // Nine digits at most, 999999999, fit an int, so stoi cannot throw here.
  if (digits.empty() || digits.size() > 9) return 0;
  return std::stoi(digits);
}

// Four extensions decide on their own; a .TXT file counts as a document only when IsDocumentFile
// agrees.
bool IsDocumentPath(const std::string& path) {
  const std::string e = Upper(FileExtension(path));
  if (e == ".ZOR" || e == ".ZOZ" || e == ".LIB" || e == ".XPT") return true;
  return e == ".TXT" && IsDocumentFile(path);
}

}  // namespace

namespace {

bool EndsLink(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '}' || c == '"'; }

// The first link of the run [s, e) of a line (no link ends inside a run).
std::pair<int, int> LinkInRun(std::string_view line, int s, int e) {
  static constexpr std::array<std::string_view, 6> kStarts = {"\\\\", "FILE:", "HTTP://", "HTTPS://", "MAILTO:",
                                                             "WWW."};
  for (int start = s; start < e; ++start) {
    for (std::string_view k : kStarts) {
      if (start + static_cast<int>(k.size()) >= e) continue;  // a link has text after its prefix
      bool match = true;
      for (size_t j = 0; j < k.size() && match; ++j)
        match = std::toupper(static_cast<unsigned char>(line[static_cast<size_t>(start) + j])) == k[j];
      if (match) return {start, e};
    }
  }
  return {-1, -1};
}

}  // namespace

// Widens from pos to both ends of its run, then asks for the link in that run. A position on an
// end character has no link.
std::pair<int, int> LinkAt(std::string_view line, int pos) {
  const int n = static_cast<int>(line.size());
  if (pos < 0 || pos >= n || EndsLink(line[static_cast<size_t>(pos)])) return {-1, -1};
  int s = pos;
  while (s > 0 && !EndsLink(line[static_cast<size_t>(s - 1)])) --s;
  int e = pos;
  while (e < n && !EndsLink(line[static_cast<size_t>(e)])) ++e;
  const auto l = LinkInRun(line, s, e);
  return l.first >= 0 && pos >= l.first ? l : std::pair<int, int>{-1, -1};
}

std::vector<std::pair<int, int>> LinksIn(std::string_view line) {
  std::vector<std::pair<int, int>> out;
  const int n = static_cast<int>(line.size());
  int i = 0;
  while (i < n) {
    while (i < n && EndsLink(line[static_cast<size_t>(i)])) ++i;
    int e = i;
    while (e < n && !EndsLink(line[static_cast<size_t>(e)])) ++e;
    // A run gives at most one link, since a link reaches to the end of its run. The run is empty
    // only when the line ends in end characters.
    if (e > i) {
      const auto l = LinkInRun(line, i, e);
      if (l.first >= 0) out.push_back(l);
    }
    i = e;
  }
  return out;
}

// The extension is tested first, so a name on the list is refused even when the file cannot be
// read. A file that stat cannot reach counts as no program.
bool IsExecutableFile(const std::string& path) {
  static constexpr std::array<std::string_view, 30> kPrograms = {
      ".EXE", ".COM", ".BAT", ".CMD", ".MSI", ".SCR", ".PIF", ".CPL", ".LNK", ".URL", ".REG", ".VBS",
      ".VBE", ".JS",  ".JSE", ".WSF", ".WSH", ".PS1", ".HTA", ".JAR", ".SH",  ".BASH", ".CSH", ".RUN",
      ".BIN", ".APP", ".DESKTOP", ".PY", ".PL", ".APPIMAGE"};
  const std::string e = Upper(FileExtension(path));
  if (std::find(kPrograms.begin(), kPrograms.end(), e) != kPrograms.end()) return true;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  // Folders are reported as programs too, which makes the dispatcher refuse them.
  if (S_ISDIR(st.st_mode)) return true;
  return (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

LinkRequest DispatchEquationsLink(const std::string& linkText, EquationsCommands& commands) {
  LinkRequest req;
  // Matching uses the upper-case copy U; names and addresses are taken from L, because their case
  // can matter.
  const std::string L = linkText.substr(0, 255);
  const std::string U = Upper(L);
  const size_t at = U.find("\\\\ZOR_");
  if (at != std::string::npos) {
    // The marker is 6 characters long (two backslashes and "ZOR_") and may stand anywhere in the
    // text, so C is all that follows it.
    const std::string C = U.substr(at + 6);
    struct WindowKey {
      std::string_view key;
      int slot;
    };
    static constexpr std::array<WindowKey, 10> kWindows = {{{"PARAMETRIC", kSlotParametric},
                                                            {"LOOKUP", kSlotLookup},
                                                            {"ARRAY", kSlotArrays},
                                                            {"INTEGRAL", kSlotIntegral},
                                                            {"FORMAT", kSlotFormatted},
                                                            {"SOLUTION", kSlotSolution},
                                                            {"REPORT", kSlotReport},
                                                            {"CALCULATOR", 0},
                                                            {"PLOT", kSlotPlot},
                                                            {"DIAGRAM", kSlotDiagram}}};
    // At most one window is shown: the first key in table order, not in the order of the link's
    // text, whose window exists. A key without a window lets the search go on to later keys. Slot
    // 0 marks the calculator, which is run as a command and leaves ranCommand false.
    for (const WindowKey& w : kWindows) {
      if (!Has(C, w.key)) continue;
      if (w.slot == 0) {
        commands.Run("Calculator");
        break;
      }
      if (!commands.WindowExists(w.slot)) continue;
      if (w.slot == kSlotPlot) {
        const int n = PlotNumber(C);
        // A number outside 1 to the count of tabs leaves the selected tab alone, and the plot
        // window is still shown.
        if (n > 0 && commands.PlotTabCount() >= n) commands.SelectPlotTab(n);
      }
      commands.ShowWindow(w.slot);
      break;
    }
    const bool table = commands.WindowExists(kSlotParametric);
    // At most one calculation runs, after the window was shown. The longer keywords are tested
    // first because "SOLVETABLE" also contains "SOLVE" and "MINMAXTABLE" contains "MINMAX".
    if (Has(C, "SOLVETABLE") && table) {
      commands.Run("SolveTable");
      req.ranCommand = true;
    } else if (Has(C, "SOLVE")) {
      commands.Run("Solve");
      req.ranCommand = true;
    } else if (Has(C, "MINMAXTABLE") && table) {
      commands.Run("MinMaxTable");
      req.ranCommand = true;
    } else if (Has(C, "MINMAX")) {
      commands.Run("MinMax");
      req.ranCommand = true;
    }
    return req;
  }
  if (U.rfind("FILE:", 0) == 0) {
    const std::string name = L.substr(5);
    const std::optional<std::string> found = LocateFile(name);
    if (!found) {
      req.kind = LinkRequest::Kind::NotFound;
      req.target = name;
      return req;
    }
    req.path = *found;
    // The program test must come before the document test: a .ZOR file with an execute permission
    // is refused, not opened.
    if (IsExecutableFile(*found)) req.kind = LinkRequest::Kind::Refused;
    else if (IsDocumentPath(*found)) req.kind = LinkRequest::Kind::OpenDocument;
    else req.kind = LinkRequest::Kind::OpenFile;
    return req;
  }
  req.kind = LinkRequest::Kind::Web;
  req.target = L;
  return req;
}

}  // namespace zor
