// The Report: one rich text per document (documents/rich_text.h) with
// variables and plots inserted into it that follow the calculations. No Qt
// here: the Report window (reports/ui/report_form.h) shows and edits it.
//
// What the text holds besides the user's own formatting, in its stored form:
//   an inserted variable: a hidden, protected "##0" + type + "_" + number +
//     "_", the protected display text (runs, with subscripts and
//     superscripts), a hidden, protected "##99";
//   an automatically updated plot: a hidden "##97_" + tab caption + "_##98"
//     followed by the plot's picture (the caption followed by "_" and the
//     tab's number when two tabs share it).
// Only hidden runs can form these markers: text the user types that looks
// like one ("##1abc_", "C##") is plain text and stays.
//
// Insertion types: 1 value; 2 value and units; 3 name = value and units;
// 4 units; 5 name; 6 name = value.
//
// How to use it:
//   ReportDocument& r = TheReport();
//   r.text = ...;  RebuildReportVars(r);          // a report read from a document
//   if (RefreshReport(r)) ... the text changed    // after a calculation
//   std::string rtf = ReportExportRtf(r.text.paragraphs);
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "core/model.h"
#include "documents/rich_text.h"
#include "windows/equations/links.h"

namespace zor {

// What was last shown of an inserted variable; a new entry (or one rebuilt
// from a stored report) differs from every variable, so its text is
// rewritten at the next refresh.
struct ReportVarRec {
  int VarNo = 0;
  std::string Name;
  double Value = -9999;
  std::string Units = "aaa";
  DecForm DisplayF;
  int InUse = -999;
  int InsertType = 0;
};

struct ReportDocument {
  RichText text;
  std::vector<ReportVarRec> vars;
  // Set when the report was read with its document, until its first
  // refresh: what that refresh renews (values, plots) derives from the
  // document and is no change of the user's.
  bool justRead = false;
};

// The document's Report.
ReportDocument& TheReport();

// ---- Markers ----

// One marker found in a paragraph. Offsets are bytes into the paragraph's
// flat text, where a picture counts as one byte.
struct ReportMarker {
  bool plot = false;
  int type = 0;          // insertion type of a variable
  int varNo = 0;         // 0 when the number does not read as one
  std::string caption;   // tab caption of a plot
  size_t paragraph = 0;
  size_t start = 0;      // the marker's first byte
  size_t textStart = 0;  // after the prefix (a variable's display text)
  size_t textEnd = 0;    // at "##99" (a variable); at the end of "##98" (a plot)
  size_t end = 0;        // after "##99"; a plot: after its picture when one follows
  bool hasPicture = false;
};
std::vector<ReportMarker> FindReportMarkers(const std::vector<RichParagraph>& paragraphs);

// ---- Display text ----

// A piece of the display text: plain, subscript or superscript.
struct ReportTextPiece {
  std::string text;
  RichScript script = RichScript::None;
  bool operator==(const ReportTextPiece&) const = default;
};
// The display text of Main variable `varNo` for an insertion type ("n/a"
// for the value of a variable not in use). Names show Greek letters, "_"
// starts a subscript, "^" or "|" a superscript, each ending at a delimiter.
std::vector<ReportTextPiece> VariableDisplayText(int type, int varNo);
// The subscript and superscript pieces of a text.
std::vector<ReportTextPiece> MarkSubSupInText(const std::string& text);

// The runs that insert a variable: prefix, display text and suffix in the
// format `base` (which also gives the size that sub- and superscripts are
// made smaller from), protected; two blanks after it when asked for.
std::vector<RichRun> VariableInsertionRuns(int type, int varNo, const RichCharFormat& base, bool blanks);

// Whether a value shown as `shown` must be rewritten for `current`: beyond
// 1E-8 absolutely for |current| <= 0.01, else beyond 1E-8 relatively.
bool ReportValueChanged(double shown, double current);

// ---- The list of inserted variables ----

// Rebuilds the list from the markers of the text: one entry per variable
// number of the Main block that a marker names, each out of date.
void RebuildReportVars(ReportDocument& r);

// ---- Plots ----

// The picture of plot tab `number` (1-based) for the Report: a PNG at the
// Report's scale. False with `reason` when none can be made.
bool ReportPlotPicture(int number, RichPicture& picture, std::string& reason);
// The name an automatically updated plot's marker holds: the tab's caption,
// followed by "_" and the tab's number when another tab has the same
// caption; and the tab such a marker names (0 when none).
std::string ReportPlotMarkerName(int number);
int ReportPlotOfMarker(const std::string& name);
// The runs that insert plot tab `number`: with autoUpdate its hidden marker
// and the picture, else only the picture. Empty with `reason` when the
// picture cannot be made.
std::vector<RichRun> PlotInsertionRuns(int number, const RichCharFormat& base, bool autoUpdate,
                                       std::string& reason);

// ---- Editing ----

// Inserts `pieces` (paragraphs; the first joins the paragraph at the
// insertion point, the last takes the rest of it) at byte `offset` of
// paragraph `paragraph` (an empty text gets its first paragraph). Answers the
// paragraph and byte offset after the inserted text.
std::pair<size_t, size_t> InsertReportParagraphs(std::vector<RichParagraph>& paragraphs, size_t paragraph,
                                                 size_t offset, const std::vector<RichParagraph>& pieces);
// The character format at byte `offset` of a paragraph: of the character
// before it when there is one, else of the first.
RichCharFormat ReportFormatAt(const RichParagraph& p, size_t offset);

// ---- Refresh, renumbering ----

// Rewrites every inserted variable whose shown text is out of date and the
// picture of every automatically updated plot whose tab exists. Answers
// whether the text changed (then its stored bytes are dropped).
bool RefreshReport(ReportDocument& r);
// Renumbers every inserted variable by map[old] (Purge Unused Variables).
// Answers whether anything changed.
bool RenumberReport(ReportDocument& r, const std::vector<int>& map);
// The Main-variable numbers the markers name.
void CollectReportReferences(const ReportDocument& r, std::vector<int>& varNos);

// ---- Status bar, links ----

// " name = value [units]" of an inserted variable (" name = n/a" when it is
// not in use); "" for a number that is no Main variable.
std::string InsertedVarHint(int varNo);
// The marker of the inserted variable that holds byte `offset` of paragraph
// `paragraph` (between its first byte and its end); null when none.
const ReportMarker* MarkerAt(const std::vector<ReportMarker>& markers, size_t paragraph, size_t offset);

// A link of the report clicked: \\ZOR_ links show windows and run
// commands as the Equations window's links do (through EqCommands()); any
// other link is handed back as a web address for the screen's link opener,
// which opens only http, https and mailto links.
LinkRequest ReportLinkClick(const std::string& linkText);

// ---- Export and import ----

// The paragraphs without markers: marker runs removed, protection off, and
// any other hidden text shown as plain text.
std::vector<RichParagraph> StripReportMarkers(const std::vector<RichParagraph>& paragraphs);
// The report as an RTF file and as plain text (CR LF between lines).
std::string ReportExportRtf(const std::vector<RichParagraph>& paragraphs);
std::string ReportExportText(const std::vector<RichParagraph>& paragraphs);
// Writes the report to `path`: RTF for the extension .rtf (any case), plain
// text otherwise. False with `reason` on an I/O error.
bool ExportReportFile(const std::vector<RichParagraph>& paragraphs, const std::string& path, std::string& reason);
// The plain text of an RTF or text file, for insertion at the caret (no
// formatting, no pictures). False with `reason` when it cannot be read;
// `missing` tells that the file does not exist.
bool ImportReportFile(const std::string& path, std::string& text, bool& missing, std::string& reason);

// ---- Installation ----

// What the engine asks of the window that shows the Report.
class ReportView {
 public:
  virtual ~ReportView() = default;
  // Copies edits not yet taken into the model (before a save, a refresh,
  // printing, a purge).
  virtual void TakeEdits() {}
  // The model was replaced or changed: show it again.
  virtual void ShowReport() {}
};
ReportView& TheReportView();
void InstallReportView(ReportView* view);  // nullptr: none

// Takes the window's edits into the model, then writes the model's bytes
// into the Diagram model's Report object (which the document saves).
void CommitReport();
// Puts the Report in charge of the Diagram's Report object: opening a
// document reads it, saving writes it, a reset empties it, Purge renumbers
// its inserted variables. Run once after the Diagram model is installed.
void InstallReportModel();
// Takes the Report out of the document's sections and Purge (tests).
void UninstallReportModel();

}  // namespace zor
