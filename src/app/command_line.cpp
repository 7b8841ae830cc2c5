#include "app/command_line.h"

#include <cstdlib>

#include "core/charsets.h"
#include "core/paths.h"
#include "core/textutil.h"

namespace zor {

namespace {

// "/" followed by a digit: a document number of a distributable program.
// Such an argument is never a file name, whatever its length, unless it holds
// another "/" (a path such as /2024/doc.txt).
bool IsDocumentNumberToken(const std::string& t) {
  return t.size() >= 2 && t[0] == '/' && IsDigit(t[1]) && t.find('/', 1) == std::string::npos;
}

// The switch that names a Diagram input file: "/DIAGRAMINPUT", or with the
// file after "=" or ":".
bool IsDiagramInputSwitch(const std::string& upper) {
  return upper == "/DIAGRAMINPUT" || upper.rfind("/DIAGRAMINPUT=", 0) == 0 || upper.rfind("/DIAGRAMINPUT:", 0) == 0;
}

// The switch that allows a folder for the document's writes: "/ALLOWWRITE",
// or with the folder after "=" or ":".
bool IsAllowWriteSwitch(const std::string& upper) {
  return upper == "/ALLOWWRITE" || upper.rfind("/ALLOWWRITE=", 0) == 0 || upper.rfind("/ALLOWWRITE:", 0) == 0;
}

// Switches are whole words: a path that merely contains one ("/home/MULTI/a.zor")
// is a path.
bool IsSwitch(const std::string& upper) {
  return upper == "/SOLVEIW_ZOR" || upper == "/SOLVE" || upper == "/SOLVETABLE" || upper == "/HIDE" ||
         upper == "/NOSPLASH" || upper == "/MULT" || IsDiagramInputSwitch(upper) || IsAllowWriteSwitch(upper) ||
         IsDocumentNumberToken(upper);
}

// "/", a letter, then letters, digits, "_" or "-", with no other "/" or ".":
// typed as a switch. It names no file a user would give, and one that is no
// switch of the program is refused rather than looked for as a document.
bool LooksLikeSwitch(const std::string& upper) {
  if (upper.size() < 2 || upper[0] != '/' || upper[1] < 'A' || upper[1] > 'Z') return false;
  for (size_t i = 2; i < upper.size(); ++i)
    if (!((upper[i] >= 'A' && upper[i] <= 'Z') || IsDigit(upper[i]) || upper[i] == '_' || upper[i] == '-'))
      return false;
  return true;
}

// At most three characters whose second is a digit or the decimal separator.
bool IsShortNumberToken(const std::string& t) {
  return t.size() >= 2 && t.size() <= 3 && (IsDigit(t[1]) || t[1] == DecimalSeparator);
}

}  // namespace

StartupSwitches ParseCommandLine(const std::vector<std::string>& args) {
  StartupSwitches sw;
  bool anySwitch = false;
  std::string batchSwitch;  // the first batch switch, as typed
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string typed = Trim(args[i]);
    const std::string t = UpperCase(typed);
    if (t.empty()) continue;
    // One batch run at a time: a second, different batch switch is refused,
    // never decided by its place on the line.
    if (t == "/SOLVEIW_ZOR" || t == "/SOLVE" || t == "/SOLVETABLE") {
      if (batchSwitch.empty()) batchSwitch = typed;
      else if (UpperCase(batchSwitch) != t && sw.Problem.empty())
        sw.Problem = batchSwitch + " and " + typed + " cannot be given together: a batch run makes one of them.";
    }
    if (t == "/SOLVEIW_ZOR") {
      sw.Batch = BatchState::SolveEquationsFile;
      sw.Hide = true;
      sw.DocumentFileName = typed;  // replaced by the equations file when it exists
      anySwitch = true;
    } else if (t == "/SOLVE") {
      sw.Batch = BatchState::Solve;
      sw.Hide = true;
      anySwitch = true;
    } else if (t == "/SOLVETABLE") {
      sw.Batch = BatchState::SolveTable;
      anySwitch = true;
    } else if (UpperCase(FileExtension(typed)) == ".ZMF") {
      sw.MacroStart = true;
      sw.MacroFileName = typed;
    } else if (t == "/HIDE") {
      sw.Hide = true;
      anySwitch = true;
    } else if (t == "/NOSPLASH") {
      sw.Splash = false;
      anySwitch = true;
    } else if (t == "/MULT") {
      sw.SkipInstanceCheck = true;
      anySwitch = true;
    } else if (IsDiagramInputSwitch(t)) {
      // The switch's file follows "=" (or ":") or is the next argument; it is
      // never the document.
      sw.SkipInstanceCheck = true;
      anySwitch = true;
      std::string rest = typed.substr(13);
      if (!rest.empty() && (rest[0] == '=' || rest[0] == ':')) {
        sw.DiagramInputFileName = Trim(rest.substr(1));
      } else if (rest.empty() && i + 1 < args.size() && !Trim(args[i + 1]).empty() &&
                 !IsSwitch(UpperCase(Trim(args[i + 1])))) {
        sw.DiagramInputFileName = Trim(args[++i]);
      }
    } else if (IsAllowWriteSwitch(t)) {
      // As /DIAGRAMINPUT: the folder follows "=" (or ":") or is the next
      // argument.
      anySwitch = true;
      std::string rest = typed.substr(11);
      if (!rest.empty() && (rest[0] == '=' || rest[0] == ':')) {
        if (!Trim(rest.substr(1)).empty()) sw.AllowWriteFolders.push_back(Trim(rest.substr(1)));
      } else if (rest.empty() && i + 1 < args.size() && !Trim(args[i + 1]).empty() &&
                 !IsSwitch(UpperCase(Trim(args[i + 1])))) {
        sw.AllowWriteFolders.push_back(Trim(args[++i]));
      }
    } else if (IsShortNumberToken(t) || IsDocumentNumberToken(t)) {
      // Read by DocumentNumberFromCommandLine.
    } else if (LooksLikeSwitch(t) && !PathExists(typed)) {
      // A path of one level ("/data") has the form of a switch: what exists
      // is the file or folder typed, and is read as the document.
      anySwitch = true;
      if (sw.Problem.empty()) sw.Problem = typed + " is not a switch of the program.";
    } else {
      sw.DocumentFileName = typed;
    }
  }
  // A path with blanks that was not quoted: the words as typed, joined.
  if (!args.empty() && !anySwitch) {
    std::string joined;
    bool first = true;
    for (const std::string& a : args) {
      if (IsDocumentNumberToken(UpperCase(Trim(a)))) continue;
      if (!first) joined += ' ';
      joined += a;
      first = false;
    }
    if (!Trim(joined).empty()) sw.DocumentFileName = joined;
  }
  return sw;
}

std::string ProgramFolderOfExecutable(const char* argv0) {
  if (const char* env = std::getenv("ZOR_DATA_DIR"); env != nullptr && *env != '\0') return env;
  const std::string exe = argv0 != nullptr ? argv0 : "";
  const size_t slash = exe.find_last_of('/');
  if (slash != std::string::npos) {
    const std::string candidate = exe.substr(0, slash) + "/../data";
    if (IsDirectory(candidate)) return candidate;
  }
  return ZOR_SOURCE_DATA_DIR;
}

int DocumentNumberFromCommandLine(const std::vector<std::string>& args) {
  int result = 1;
  for (const std::string& a : args) {
    if (a.size() < 2 || a[0] != '/' || a[1] < '1' || a[1] > '9' || a.find('/', 1) != std::string::npos) continue;
    const std::string digits = a.substr(1, 3);
    size_t n = 0;
    while (n < digits.size() && IsDigit(digits[n])) ++n;
    const int value = std::stoi(digits.substr(0, n));
    result = value > 100 ? 1 : value;
    // Digits that end in another character close the reading.
    if (n < digits.size()) break;
  }
  return result;
}

}  // namespace zor
