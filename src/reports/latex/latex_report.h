// The LaTeX/PDF report: the model of its dialog (group boxes that act as
// check boxes with counts in their captions, page layout, file names, PDF
// options) and the driver that writes the report and runs pdflatex.
//
// The choices of tables, plots and Solution tabs live in their records
// (PrintSelected) and are shared with the Print dialog; the other choices
// are kept in ZOR_TEX.ini (latex_settings.h).
//
// How to use it (the Qt dialog does this; tests do the same headless):
//   LatexReportDialogModel m;
//   m.Activate();                         // after the document and its windows are set
//   if (int w = m.TableBoxClick(kTableParametric)) { ...selection dialog on window w...; m.TableCaption(kTableParametric); }
//   if (m.Create() == LatexReportDialogModel::CreateResult::Close) ... close the dialog
#pragma once
#include <array>
#include <string>
#include <vector>

#include "reports/latex/latex_settings.h"

namespace zor {

// The group boxes of the dialog.
enum LatexBox : int {
  kLatexBoxEquations,
  kLatexBoxSolution,
  kLatexBoxArrays,
  kLatexBoxParametric,
  kLatexBoxIntegral,
  kLatexBoxLookup,
  kLatexBoxPlots,
  kLatexBoxDiagram,
  kLatexBoxReport,
  kLatexBoxCount
};

struct LatexGroupBox {
  std::string caption;  // "[X] Equations", "[2] Parametric Tables", ...
  bool enabled = true;  // a disabled box is drawn grey
  bool Chosen() const { return enabled && caption.size() > 1 && caption[1] != ' '; }
};

class LatexReportDialogModel {
 public:
  LatexSettings settings;  // the controls' values
  bool doEquations = true, doDiagram = false, doReport = false;
  int nSolnWindows = 0;
  std::string latexFileName, pdfName, diagramPicture;
  std::vector<std::string> pictures;  // picture files of the last report (names in its folder)
  std::string settingsMessage;        // why reading ZOR_TEX.ini stopped ("" when it did not)
  std::array<LatexGroupBox, kLatexBoxCount> boxes;

  // Opening: the boxes from the document and its windows, then ZOR_TEX.ini.
  void Activate();

  void EquationsBoxClick();
  void DiagramBoxClick();
  void ReportBoxClick();
  // The boxes of several items: answer the window number of the selection
  // dialog (reports/print/print_plan.h) to open on them, after which the
  // caller calls the matching caption update; 0 when the click toggled the
  // box itself.
  int SolutionBoxClick();
  void SolutionCaption();
  int TableBoxClick(int kind);
  void TableCaption(int kind);
  int PlotsBoxClick();
  void PlotsCaption();

  // "in" <-> "cm" of the page values (each value that reads as a number is
  // converted by 2.54).
  void MarginUnitClick();
  void PlotUnitClick();
  void DiagramUnitClick();
  // The Landscape box was clicked (settings.landscape holds the new state):
  // checking it unchecks Number pages; every click swaps width and height.
  void LandscapeClick();
  // "Create PDF document" clicked (settings.createPdf holds the new state).
  void CreatePdfClick();
  // Cancel: every table and plot back to the choice held before.
  void Cancel();

  enum class CreateResult { Close, StayOpen };
  // Writes the report, runs pdflatex when asked and keeps the settings.
  CreateResult Create();
  // Writes the .tex file (the report mode of the driver). False with error
  // 58 set when the file cannot be created (the I/O message is shown).
  bool LatexReport();

  // Test hook: LaTeX text written just before \end{document}.
  std::string extraBodyForTest;
  // What the last Create did with pdflatex: its exit status (-1 not run).
  int lastExitStatus = -1;

 private:
  void SetBox(LatexBox b, bool on);
  bool SolutionTabsChoosable() const;
  std::vector<bool> localSolutionMarks_;  // when no Solution window takes part in printing
  std::string pictureFolder_;  // where LatexReport writes pictures ("" beside the .tex file)
  std::string texText_;        // the bytes of the .tex file LatexReport wrote
 public:
  // The Solution tabs chosen, by tab position.
  std::vector<bool> SolutionTabChoice() const;
  bool SolutionTabMarked(int tab) const;
  void SetSolutionTabMarked(int tab, bool on);
};

// The table kind of a box and back.
LatexBox LatexBoxOfKind(int kind);

// The program that pdflatex names: a path with a folder is taken as it is
// when it is an executable file; a bare name is looked for on the PATH.
// "" when not found.
std::string FindLatexProgram(const std::string& name);
// The argument vector of the pdflatex run of texFile (a name in the working
// folder).
std::vector<std::string> PdfLatexArguments(const std::string& program, const std::string& texFile);

// Copy as LaTeX: the equations of buffer in clipboard mode.
bool LatexReportToClipboard(const std::string& bufferUtf8);

}  // namespace zor
