// The solution as text: the clipboard copy of a tab or of the selected
// variables, the text file that macros and DDE save, and the batch file.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "core/macro_recorder.h"
#include "core/binio.h"
#include "core/display_style.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/textutil.h"
#include "core/uncertainty_amount.h"
#include "core/write_access.h"
#include "equations/routines.h"
#include "equations/vartable.h"
#include "windows/solution/solution_analyses.h"
#include "windows/solution/solution_window.h"

namespace zor {

namespace {

constexpr const char* kCrLf = "\r\n";

bool IsArrayElementName(const std::string& name) { return !name.empty() && name.back() == ']'; }

std::string ValueText(const VariableRec& v) {
  if (v.isStringVar) return "'" + StringByIndex(static_cast<int>(std::lround(v.Value))) + "'";
  return FormatNumber(v.Value, v.DisplayF);
}

std::string TypedUnits(const std::string& units) { return units.empty() ? std::string() : "[" + units + "]"; }

std::string UncertaintyCopyText(const BlockRec& main, int v) {
  const UncertaintyResultsView* u = AnalysisResults().Uncertainty();
  if (u == nullptr) return {};
  const VariableRec& var = main.Var(v);
  double unc = var.Uncertainty;
  for (size_t k = 0; k < u->measured.size(); ++k)
    if (u->measured[k] == v && k < u->uncertaintyVariable.size() && u->uncertaintyVariable[k] >= 1 &&
        u->uncertaintyVariable[k] <= main.NVars())
      unc = main.Var(u->uncertaintyVariable[k]).Value;
  unc = UncertaintyAmount(unc, var.RelativeUC, var.Value);
  return "\u00B1" + FormatNumber(unc, var.DisplayF);
}

// Plain: a tab's lines as the window shows them (array elements on the
// Arrays tab when it is used); Listing: the Main block's whole list, array
// elements among the rest, as the console lists it.
enum class CopyMode { Plain, Uncertainty, Keys, Listing };

// The lines of one block (or one call of a module kept in Main); answers
// whether any variable was written.
bool CopyBlockVariables(std::string& out, const BlockRec& b, int blockIndex, int callNo, CopyMode mode) {
  const bool isMain = &b == &MainBlock();
  const UncertaintyResultsView* u = AnalysisResults().Uncertainty();
  std::vector<int> order = mode == CopyMode::Keys ? KeyVariableList() : ListingOrder(b);
  std::vector<int> chosen;
  bool anySelected = false;
  for (int v : order) {
    if (v < 1 || v > b.NVars()) continue;
    const VariableRec& var = b.Var(v);
    if (var.InUse == -9) continue;
    if (mode == CopyMode::Uncertainty &&
        (!isMain || u == nullptr ||
         (std::find(u->calculated.begin(), u->calculated.end(), v) == u->calculated.end() &&
          std::find(u->measured.begin(), u->measured.end(), v) == u->measured.end())))
      continue;
    if (!var.Name.empty() && var.Name[0] == '@') {
      int blk = 0, call = 0;
      if (!FormatInfo().ShowLocal || callNo == 0 || !SplitCallVariableName(var.Name, blk, call) ||
          blk != blockIndex || call != callNo)
        continue;
    } else if (callNo > 0) {
      continue;
    }
    if (b.UseArrayTable && mode == CopyMode::Plain && IsArrayElementName(var.Name)) continue;
    if (var.Show < 0 && UnpackDisplayStyle(var.Show).hilite > 0) anySelected = true;
    chosen.push_back(v);
  }
  if (chosen.empty()) return false;
  if (!anySelected) {
    std::string heading;
    if (mode == CopyMode::Uncertainty) heading = "Uncertainty Results";
    else if (mode == CopyMode::Keys) heading = "Key Variables";
    else if (isMain && callNo == 0) heading = "Variables in " + b.Name;
    else heading = "Local variables in " + (blockIndex > 0 ? Blocks().blocks[static_cast<size_t>(blockIndex)]->Name : b.Name);
    if (callNo > 0) heading += "\\" + std::to_string(callNo);
    out += heading + kCrLf;
  }
  bool wrote = false;
  for (int v : chosen) {
    const VariableRec& var = b.Var(v);
    if (anySelected && !(var.Show < 0 && UnpackDisplayStyle(var.Show).hilite > 0)) continue;
    std::string line = DisplayVariableName(var.Name) + "=" + ValueText(var);
    if (!var.isStringVar) line += " " + TypedUnits(var.Units);
    if (mode == CopyMode::Uncertainty) line += UncertaintyCopyText(b, v);
    if (mode == CopyMode::Keys && v < static_cast<int>(VariableComments.size()) &&
        !VariableComments[static_cast<size_t>(v)].empty())
      line += "\t" + VariableComments[static_cast<size_t>(v)];
    out += line + kCrLf;
    wrote = true;
  }
  return wrote;
}

void CopyRoutineLocals(std::string& out, const std::string& caption) {
  for (int n = 1; n <= RoutineCount(); ++n) {
    const FuncProcRec* r = Routine(n);
    if (r == nullptr || r->FromLibrary || r->Pars.empty() || UpperCase(r->Name) != UpperCase(caption)) continue;
    const size_t first = r->IsFunction() ? 0 : 1;
    bool anySelected = false;
    for (size_t i = first; i < r->Pars.size(); ++i) anySelected = anySelected || r->Pars[i].Selected;
    if (!anySelected)
      out += "Local variables in " + std::string(r->IsFunction() ? "FUNCTION " : "PROCEDURE ") + r->Name + kCrLf;
    for (size_t i = first; i < r->Pars.size(); ++i) {
      const ParRec& p = r->Pars[i];
      if (anySelected ? !p.Selected : (p.Value == kNotSet || p.Value == kUndefined)) continue;
      if (r->UseArrayTable && IsArrayElementName(p.Name)) continue;
      const std::string value = p.IsStringVar ? "'" + StringByIndex(static_cast<int>(std::lround(p.Value))) + "'"
                                              : FormatNumber(p.Value, p.DisplayF);
      out += p.Name + "=" + value + kCrLf;
    }
    return;
  }
}

}  // namespace

std::string SolutionWindowModel::CopyText() {
  if (selected_ < 0 && !tabs_.empty()) SelectTab(0);
  const bool strip = TabStripVisible();
  std::string caption = strip ? SelectedCaption() : "Main";
  CopyMode mode = CopyMode::Plain;
  const int obj = strip ? SelectedObject() : kMainTabObject;
  if (obj == kKeyVariablesTabObject) {
    caption = "Main";
    mode = CopyMode::Keys;
  } else if (obj == kUncertaintyTabObject) {
    mode = CopyMode::Uncertainty;
  }
  std::string out;
  BlockList& bl = Blocks();
  if (obj == kUncertaintyTabObject || obj == kMainTabObject || mode == CopyMode::Keys) {
    CopyBlockVariables(out, MainBlock(), 0, 0, mode);
  } else {
    for (size_t j = 1; j < bl.blocks.size(); ++j) {
      const BlockRec* b = bl.blocks[j].get();
      if (b == nullptr || UpperCase(b->Name) != UpperCase(caption)) continue;
      if (b->AppendtoMain && !b->isSubProgram) {
        for (int call = 1; call < 10000; ++call) {
          if (call > 1) out += kCrLf;
          if (!CopyBlockVariables(out, MainBlock(), static_cast<int>(j), call, mode)) {
            if (call > 1) out.resize(out.size() - 2);
            break;
          }
        }
      } else {
        CopyBlockVariables(out, *b, static_cast<int>(j), 0, mode);
      }
      break;
    }
  }
  if (strip && selected_ > 0 && FormatInfo().ShowLocal && obj < 0) CopyRoutineLocals(out, caption);
  return out;
}

std::string SolutionWindowModel::MainListingText() {
  // A first tab that lists another set (the uncertainties, the key
  // variables) is copied as it shows.
  if (selected_ < 0 && !tabs_.empty()) SelectTab(0);
  if ((TabStripVisible() ? SelectedObject() : kMainTabObject) != kMainTabObject) return CopyText();
  std::string out;
  CopyBlockVariables(out, MainBlock(), 0, 0, CopyMode::Listing);
  return out;
}

bool SaveSolution(const std::string& fileName, bool append) {
  std::string name = Unquote(fileName);
  TrimShortString(name, 1024);
  const std::string folder = FolderPart(name);
  if (!folder.empty()) AddSearchDirectory(folder);
  // The file to write (or append to) is the one in the working folder, never
  // one of the same name found in a search folder.
  const std::string path = ResolveForWrite(name);
  const BlockRec& main = MainBlock();
  const bool uncertainty = AnalysisResults().Uncertainty() != nullptr;
  const bool running = Routes().MacroRunning || Routes().DiagramMacroRunning;
  std::string lines;
  for (int v : ListingOrder(main)) {
    const VariableRec& var = main.Var(v);
    if (var.InUse == -9) continue;
    if (main.UseArrayTable && !uncertainty && IsArrayElementName(var.Name)) continue;
    if ((var.Show == 0 || UnpackDisplayStyle(var.Show).hilite == 0) && !running) continue;
    lines += DisplayVariableName(var.Name) + "=" + FormatNumber(var.Value, var.DisplayF) + " " +
             BracketedUnits(var.Units) + kCrLf;
  }
  lines += kCrLf;
  if (name.empty()) {
    SetPlaceholder(1, name);
    SetError(kMsgCannotWrite);
    return false;
  }
  // The name is one the write gateway resolved and judged: a link found at
  // it now was planted after the check. It is neither read nor followed:
  // the new file replaces it.
  std::string error;
  bool written = false;
  if (append) {
    AppendOptions how;
    how.FollowLink = false;
    // The solution goes after whatever text the file holds (a title, notes),
    // on a line of its own: only a file that is no text, or one the gateway
    // refuses, is refused.
    written = AppendToFile(path, lines, &error, how);
  } else {
    AtomicWriteOptions atName;
    atName.FollowLink = false;
    written = WriteFileAtomic(path, lines, &error, atName);
  }
  if (!written) {
    ReportWriteFailure(name, error);
    return false;
  }
  return true;
}

std::string BatchSolutionText() {
  SolutionWindowModel& w = SolutionModel();
  if (w.Tabs().empty()) w.Activate();
  return w.CopyText() + kCrLf;
}

bool WriteBatchSolutionFile(const std::string& folder) {
  const std::string path = JoinPath(folder.empty() ? "." : folder, kBatchSolutionFile);
  // The program's own file in the batch folder: a link at its name is replaced.
  AtomicWriteOptions own;
  own.FollowLink = false;
  std::string error;
  if (!WriteFileAtomic(path, BatchSolutionText(), &error, own)) {
    ReportWriteFailure(path, error);
    return false;
  }
  return true;
}

std::string CopySolution(bool putTextOnClipboard) {
  SolutionWindowModel& w = SolutionModel();
  const std::string text = w.CopyText();
  if (Routes().BatchMode == 11) {
    WriteBatchSolutionFile(Routes().BatchFolder);
  } else if (putTextOnClipboard && !text.empty()) {
    CopyTextToClipboard(text);
  }
  w.Unselect();
  if (Recorder().Recording()) Recorder().Record("COPY SolutionWindow");
  return text;
}

}  // namespace zor
