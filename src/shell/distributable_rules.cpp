/*
 * Ties a distributable program's restrictions to the shell and finds the library files a set of
 * documents calls. Start-up settles the mode from the program file first, because the command
 * gate, the start-up document and the title all read the state that step leaves behind. Once the
 * gate is installed, a command id is looked up in a fixed table and the answer comes from the
 * matching document flag. The library search is separate: it gathers the names in the documents'
 * equations and matches them against the routines and blocks loaded at that moment.
 */
#include "shell/distributable_rules.h"

#include <unistd.h>

#include <array>
#include <algorithm>
#include <cctype>
#include <climits>
#include <set>

#include "app/command_line.h"
#include "app/commands.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "app/userlib/outside_loader.h"
#include "core/model.h"
#include "core/textutil.h"
#include "documents/distributable.h"
#include "documents/doc_io.h"
#include "documents/doc_model.h"
#include "equations/routines.h"

namespace zor {

namespace {

// Pairs one command id with the flag that decides it. Many ids share a flag, so clearing one flag
// can block a whole group of commands.
struct Rule {
  const char* id;
  int flag;
};
// The commands each document flag governs.
constexpr Rule kRules[] = {
    {"CheckFormat", kDistCalculateMenu},
    {"Solve", kDistCalculateMenu},
    {"SolveTable", kDistCalculateMenu},
    {"MinMax", kDistCalculateMenu},
    {"MinMaxTable", kDistCalculateMenu},
    {"Uncertainty", kDistCalculateMenu},
    {"UncertaintyTable", kDistCalculateMenu},
    {"CheckUnits", kDistCalculateMenu},
    {"UpdateGuesses", kDistCalculateMenu},
    {"ResetGuesses", kDistCalculateMenu},
    {"ResetLimits", kDistCalculateMenu},
    {"NewParametricTable", kDistTableMenu},
    {"AlterValues", kDistTableMenu},
    {"RetrieveParametricTable", kDistTableMenu},
    {"StoreParametricTable", kDistTableMenu},
    {"InsertDeleteRuns", kDistTableMenu},
    {"InsertDeleteVars", kDistTableMenu},
    {"DeleteParametricTable", kDistTableMenu},
    {"NewLookupTable", kDistTableMenu},
    {"InsertDeleteLookupRows", kDistTableMenu},
    {"InsertDeleteLookupCols", kDistTableMenu},
    {"DeleteLookupTable", kDistTableMenu},
    {"SaveTable", kDistTableMenu},
    {"LinearRegression", kDistTableMenu},
    {"ShowParametric", kDistTableMenu},
    {"ToolParametric", kDistTableMenu},
    {"OpenLookupTable", kDistLookupTables},
    {"ShowLookup", kDistLookupTables},
    {"ToolLookup", kDistLookupTables},
    {"NewPlotWindow", kDistPlotMenu},
    {"OverlayPlot", kDistPlotMenu},
    {"OverlayContour", kDistPlotMenu},
    {"ModifyPlot", kDistPlotMenu},
    {"ModifyAxes", kDistPlotMenu},
    {"ShowPlotToolBar", kDistPlotMenu},
    {"DeletePlotWindow", kDistPlotMenu},
    {"PropertyPlot", kDistPlotMenu},
    {"CurveFit", kDistPlotMenu},
    {"PlotThumbnails", kDistPlotMenu},
    {"ShowEquations", kDistEquationsVisible},
    {"SearchFind", kDistEquationsVisible},
    {"SearchReplace", kDistEquationsVisible},
    {"SearchNext", kDistEquationsVisible},
    {"ShowFormatted", kDistFormattedVisible},
    {"ShowSolution", kDistSolutionWindows},
    {"ShowResiduals", kDistSolutionWindows},
    {"ShowResidualsCtrl", kDistSolutionWindows},
    {"ToolResiduals", kDistSolutionWindows},
    {"ShowArrays", kDistArraysIntegral},
    {"ShowIntegralTable", kDistArraysIntegral},
    {"ShowReport", kDistReportWindow},
};

}  // namespace

std::string RunningProgramFile(const char* argv0) {
  std::array<char, PATH_MAX> buf{};
  // readlink writes no terminating zero, so the string is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n > 0) return std::string(buf.data(), static_cast<std::size_t>(n));
  return argv0 != nullptr ? std::string(argv0) : std::string();
}

// Two results carry three outcomes: true for a distributable program, false with damage filled for
// a damaged one, and false with damage empty for a normal one. Clearing damage first keeps an old
// text from being taken for a new fault.
bool StartDistributableMode(const std::string& programFile, std::string& damage) {
  damage.clear();
  DistributableProgram p;
  switch (RecognizeDistributableProgram(programFile, p)) {
    case DistributableCheck::Distributable:
      EnterDistributableMode(p);
      return true;
    case DistributableCheck::Damaged:
      damage = p.Damage;
      return false;
    case DistributableCheck::Normal:
      break;
  }
  return false;
}

void ReportDistributableDamage(const std::string& damage) {
  SetPlaceholder(1, "(" + damage + ")");
  SetPlaceholder(2, FileNamePart(RunningProgramFile()));
  Alert(LoadMessage(kMsgUnexpectedReadError), kAlertWarning, true);
}

// Ids must match the table exactly, including case. The flag is read at each call, so a changed
// flag counts without installing the gate again.
bool DistributableAllows(std::string_view commandId) {
  if (!DistributableMode) return true;
  for (const Rule& r : kRules)
    if (commandId == r.id) return Distributable().Flag(r.flag);
  // A command missing from the table is allowed, so a new command that should be restricted needs
  // its own row.
  return true;
}

// Does nothing unless the mode is already on, so it has to run after StartDistributableMode.
void InstallDistributableRules(CommandRegistry& registry) {
  if (DistributableMode) registry.SetGate(DistributableAllows);
}

// The number settings are applied before the document is opened. The result 0 covers both no slot
// to open and a failed open; no other slot is tried after a failure.
int OpenStartupDistributableDocument(const std::vector<std::string>& args) {
  ApplyDistributableNumberSettings();
  const int slot = DistributableSlotToOpen(Distributable().Program.Settings, DocumentNumberFromCommandLine(args));
  if (slot == 0) return 0;
  return OpenDistributableDocument(slot) ? slot : 0;
}

std::string DistributableTitle() { return "ZOR Distributable  " + Distributable().Program.ProgramFile; }

namespace {

// The upper-case names an equations text uses (letters, digits, "_" and
// "$"), leaving out comments ({...}, "...", // to the line's end) and
// string constants ('...').
std::set<std::string> NamesIn(const std::string& text) {
  std::set<std::string> names;
  std::string name;
  auto flush = [&] {
    // A run that starts with a digit is a number, not a name: 1.5e3 splits at the point into 1 and
    // 5e3, and both are dropped.
    if (!name.empty() && !std::isdigit(static_cast<unsigned char>(name[0]))) names.insert(UpperCase(name));
    name.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    const auto u = static_cast<unsigned char>(ch);
    if (std::isalnum(u) || ch == '_' || ch == '$') {
      name += ch;
      continue;
    }
    // Any other character ends the name, so "y = f_loss(2) // max" gives Y and F_LOSS only.
    flush();
    size_t end = std::string::npos;
    if (ch == '{') end = text.find('}', i + 1);
    else if (ch == '"') end = text.find('"', i + 1);
    else if (ch == '\'') end = text.find('\'', i + 1);
    else if (ch == '/' && i + 1 < text.size() && text[i + 1] == '/') end = text.find('\n', i);
    else continue;
    // An unclosed comment or string swallows the rest of the text, so no further names are taken.
    if (end == std::string::npos) break;
    // Resuming after the closing mark keeps a closing quote from being read as an opening one.
    i = end;
  }
  flush();
  return names;
}

}  // namespace

std::vector<std::string> LibraryFilesCalledBy(const std::vector<std::string>& documents) {
  std::set<std::string> used;
  for (const std::string& path : documents) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) continue;
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    // The dot counts only after the last slash: "/a.b/doc" has no extension, while "/a/doc.txt"
    // gives ".TXT".
    const std::string ext =
        dot != std::string::npos && (slash == std::string::npos || dot > slash) ? UpperCase(path.substr(dot)) : "";
    DocumentData d;
    std::string reason;
    // A document that cannot be decoded is skipped like an unreadable one, and the reason is
    // dropped.
    if (!DecodeDocumentBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), ext, d, reason)) continue;
    const std::set<std::string> names = NamesIn(d.Equations);
    used.insert(names.begin(), names.end());
  }
  std::vector<std::string> files;
  auto add = [&](const std::string& name, const std::string& file) {
    if (file.empty() || used.count(UpperCase(name)) == 0) return;
    // A linear search keeps the files in the order first met, which a set would sort away.
    if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
  };
  // Routine numbers start at 1.
  for (int i = 1; i <= RoutineCount(); ++i)
    if (const FuncProcRec* r = Routine(i); r != nullptr && r->FromLibrary) add(r->Name, r->LibraryFile);
  for (const auto& b : Blocks().blocks)
    if (b && b->isExternal) add(b->Name, b->inFileName);
  for (const LoadedRoutine& r : LoadedRoutines()) add(r.Name, r.FilePath);
  return files;
}

}  // namespace zor
