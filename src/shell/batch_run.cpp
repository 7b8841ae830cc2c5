#include "shell/batch_run.h"

#include <cstdio>

#include "analyses/solve_table.h"
#include "app/child_windows.h"
#include "shell/calculate_commands.h"
#include "shell/console_hosts.h"
#include "shell/solve_command.h"
#include "app/userlib/library_scan.h"
#include "core/errors.h"
#include "core/batch_solution_file.h"
#include "core/binio.h"
#include "core/command_runner.h"
#include "core/document_state.h"
#include "core/model.h"
#include "core/paths.h"
#include "core/textutil.h"
#include "core/write_access.h"
#include "documents/doc_io.h"
#include "documents/doc_model.h"
#include "equations/compile_state.h"
#include "equations/directives.h"
#include "equations/services.h"
#include "equations/solution_state.h"
#include "tables/table_model.h"
#include "windows/solution/debug_pages.h"

namespace zor {

namespace {

// The message of a failure that no alert has reported yet: written to the
// error stream, and in a /SOLVEIW_ZOR run made the solution file's only line.
// alerted: an alert showed the message on the error stream already.
void ReportBatchFailure(const std::string& text, const BatchRunSetup& setup, bool alerted) {
  // A solution file that cannot be written makes the alert show the message
  // (once: an alert that showed it already is not repeated).
  if (Routes().BatchMode == static_cast<int>(BatchState::SolveEquationsFile) &&
      !(alerted && Routes().BatchFileRefused)) {
    if (ErrorState <= 0) ErrorState = kMsgStoredText;
    Alert(text, kAlertError, false);
    if (Routes().BatchFileRefused) return;
  }
  if (!alerted) std::fprintf(setup.Err, "%s\n", text.c_str());
}

int AlertedErrors(const BatchRunSetup& setup) { return setup.Alerts != nullptr ? setup.Alerts->errors : 0; }

// /SOLVETABLE on the open document: the Calculate menu's Solve Table, whose
// dialog answers OK with the choices it keeps (the current Parametric table,
// all runs, unless the table names its run variables), then the post-solve
// pictures. A failed run or compile has been shown by its alert already.
int RunSolveTable(const BatchRunSetup& setup, int errorsBefore) {
  if (ParametricTable() == nullptr) {
    ReportBatchFailure(LoadMessage(kMsgSolveTableNoTable), setup, false);
    return kBatchFailed;
  }
  // An exception escaping the runs is reported as an internal error and
  // leaves the error state set.
  TableRunWriteFailures().clear();
  RunCommand("SolveTable", SolveTable1Click);
  ExportPlotsAfterTableRun();
  MarkDocumentSaved();
  if (AlertedErrors(setup) > errorsBefore) return kBatchFailed;
  // A file the runs could not write fails the run (the warnings name each).
  if (!TableRunWriteFailures().empty()) {
    ReportBatchFailure(TableRunWriteFailures().front(), setup, false);
    return kBatchFailed;
  }
  // Runs that ended otherwise short of a solution (equations constrained by
  // their limits) are listed among the warnings only: the run fails with
  // the table's report.
  if (const SolveReport& r = LastSolveReport(); r.error > 0 && ErrorState <= 0) {
    ReportBatchFailure(r.message.empty() ? LoadMessage(r.error) : r.message, setup, false);
    return kBatchFailed;
  }
  if (ErrorState > 0 || AbortFlag || !SolutionAvailable()) {
    const int e = ErrorState > 0 && ErrorState != kMsgStoredText ? ErrorState : kMsgCancelled;
    ReportBatchFailure(ErrorState == kMsgStoredText ? StoredMessageText : LoadMessage(e), setup, false);
    return kBatchFailed;
  }
  return kBatchSolved;
}

}  // namespace

void ExportPlotsAfterTableRun() {
  if (ExportPlotList.empty() || !SolutionAvailable() || ErrorState > 0) return;
  PlotExport().ExportPlots();
  if (ErrorState > 0 && ErrorState != kMsgCancelled) {
    Alert(ErrorState == kMsgStoredText ? StoredMessageText : LoadMessage(ErrorState), kAlertError, true);
    ErrorState = kMsgCancelled;
  }
}

int RunBatch(const StartupSwitches& sw, const BatchRunSetup& setup) {
  Routes().BatchMode = static_cast<int>(sw.Batch);
  Routes().BatchFolder = setup.BatchFolder;
  Routes().BatchFileRefused = false;
  // Without a screen the window table is a record of what would be shown.
  HeadlessChildWindows windows;
  windows.Create(kSlotEquations, "Equations");
  windows.Create(kSlotSolution, "Solution");
  InstallChildWindows(&windows);
  struct Uninstall {
    ~Uninstall() { InstallChildWindows(nullptr); }
  } uninstall;

  if (setup.LoadUserLibrary) ReadExternals(DefaultUserLibraryFolders());

  std::string document = sw.DocumentFileName;
  if (sw.Batch == BatchState::SolveEquationsFile) {
    const std::string equations = JoinPath(setup.BatchFolder, kBatchEquationsFileName);
    // The switch itself stands as the document name until the equations file
    // takes its place; a missing file is then reported by its own name.
    if (IsRegularFile(equations) || UpperCase(document) == "/SOLVEIW_ZOR") document = equations;
  }
  if (document.empty()) {
    ReportBatchFailure("No document was named for the batch run.", setup, false);
    return kBatchFailed;
  }
  const int errorsBefore = AlertedErrors(setup);
  // In a /SOLVEIW_ZOR run an error's alert writes the solution file: the
  // file of an earlier run must not stand for this one, whatever fails. It is
  // emptied first through the rules of every write (core/paths.h), its
  // permission bits kept; a file they keep (marked read-only, a name too
  // long) fails the run before anything is solved, the file as it was.
  const bool toFile = sw.Batch == BatchState::SolveEquationsFile;
  const std::string solutionFile = ResolveForWrite(JoinPath(setup.BatchFolder, kBatchSolutionFileName));
  // The program's own file in the batch folder: a link at its name is
  // replaced, never followed.
  AtomicWriteOptions own;
  own.FollowLink = false;
  if (toFile && IsRegularFile(solutionFile)) {
    std::string why;
    if (!WriteFileAtomic(solutionFile, "", &why, own)) {
      ReportBatchFailure(WriteFailureText(solutionFile, why), setup, false);
      return kBatchFailed;
    }
  }
  const int routedBefore = BatchSolutionMessagesWritten();
  ClearError();
  if (!ReadDocumentFile(false, document)) {
    if (ErrorState <= 0) SetPlaceholder(1, document);
    ReportBatchFailure(ErrorState > 0 ? LoadMessage(ErrorState) : LoadMessage(kMsgNameNotFound), setup,
                       AlertedErrors(setup) > errorsBefore);
    return kBatchFailed;
  }
  // The document's folder becomes the run's folder: names without a folder
  // in the document name files beside it, wherever the run was started.
  if (const std::string folder = FolderPart(OpenDocument().FileName); folder.size() > 1) {
    AddSearchDirectory(folder);
    SetWorkingFolder(folder);
  }
  if (sw.Batch == BatchState::SolveEquationsFile) MainBlock().UseArrayTable = false;
  if (sw.Batch == BatchState::SolveTable) return RunSolveTable(setup, errorsBefore);

  // An exception escaping the solve is reported as an internal error and
  // leaves the error state set.
  SolveReport report;
  RunCommand("Solve", [&report] { report = Solve1Click(); });
  MarkDocumentSaved();
  // What Check Units would find in the equations solved, on the error stream
  // as zor-cli gives it; the outcome stays the solve's.
  if (report.ran) UnitCheckVerdictText().Write(setup.Err);
  // An error routed into the solution file is a failure; a file written there
  // by the equations' own $EXPORT is not (the solution replaces it below).
  const bool routedError = toFile && BatchSolutionMessagesWritten() > routedBefore;
  const bool alerted = AlertedErrors(setup) > errorsBefore;
  const bool failed = ErrorState > 0 || !report.available || routedError || alerted;
  if (failed) {
    // The alert that reported the failure wrote the message already: on the
    // error stream, and in a /SOLVEIW_ZOR run into the solution file when it
    // was routed there. A failure that reached neither is reported now; in a
    // /SOLVEIW_ZOR run the solution file always ends with the message.
    if (toFile && !routedError) {
      std::string text;
      if (alerted && setup.Alerts != nullptr) text = setup.Alerts->lastError;
      if (text.empty()) text = LoadMessage(ErrorState > 0 ? ErrorState : kMsgCancelled);
      ReportBatchFailure(text, setup, alerted);
    } else if (!toFile && ErrorState > 0 && !alerted) {
      ReportBatchFailure(LoadMessage(ErrorState), setup, false);
    }
    return kBatchFailed;
  }
  const std::string listing = setup.Listing != nullptr ? setup.Listing->ListingText(toFile ? "\r\n" : "\n") : "";
  if (toFile) {
    std::string error;
    // UTF-8, as every text file the program writes (its readers take UTF-8
    // or the older 8-bit text): a name or unit in any letters is kept.
    if (!WriteFileAtomic(solutionFile, listing + "\r\n", &error, own)) {
      std::fprintf(setup.Err, "%s\n", WriteFailureText(solutionFile, error).c_str());
      return kBatchFailed;
    }
  } else {
    std::fwrite(listing.data(), 1, listing.size(), setup.Out);
    std::fflush(setup.Out);
    CopyTextToClipboard(listing);
  }
  return kBatchSolved;
}

}  // namespace zor
