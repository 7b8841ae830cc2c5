#include "shell/distributable_rules.h"

#include <unistd.h>

#include <array>
#include <climits>

#include "app/command_line.h"
#include "app/commands.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "documents/distributable.h"

namespace zor {

namespace {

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
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n > 0) return std::string(buf.data(), static_cast<std::size_t>(n));
  return argv0 != nullptr ? std::string(argv0) : std::string();
}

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

bool DistributableAllows(std::string_view commandId) {
  if (!DistributableMode) return true;
  for (const Rule& r : kRules)
    if (commandId == r.id) return Distributable().Flag(r.flag);
  return true;
}

void InstallDistributableRules(CommandRegistry& registry) {
  if (DistributableMode) registry.SetGate(DistributableAllows);
}

int OpenStartupDistributableDocument(const std::vector<std::string>& args) {
  ApplyDistributableNumberSettings();
  const int slot = DistributableSlotToOpen(Distributable().Program.Settings, DocumentNumberFromCommandLine(args));
  if (slot == 0) return 0;
  return OpenDistributableDocument(slot) ? slot : 0;
}

std::string DistributableTitle() { return "ZOR Distributable  " + Distributable().Program.ProgramFile; }

}  // namespace zor
