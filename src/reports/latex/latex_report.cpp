/*
 * Drives the LaTeX report dialog and writes the report. Activate sets the group boxes and settings
 * from the open document, the click methods change them, and Create makes the report or Cancel
 * puts the choices back. Create opens a private work folder and calls LatexReport, which writes
 * the .tex file and leaves its text in texText_ and the picture names in pictures. Create then
 * copies the pictures out or runs pdflatex on that text in the work folder. A failed write is
 * passed back through ErrorState 58, and the returned result tells the dialog whether to close.
 */
#include "reports/latex/latex_report.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/binio.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/programs.h"
#include "core/textutil.h"
#include "core/write_access.h"
#include "diagram/diagram_model.h"
#include "documents/doc_model.h"
#include "equations/solution_state.h"
#include "plots/model/plot_list.h"
#include "reports/latex/latex_clipboard.h"
#include "reports/latex/latex_equations.h"
#include "reports/latex/latex_pictures.h"
#include "reports/latex/latex_preamble.h"
#include "reports/latex/latex_solution.h"
#include "reports/latex/latex_tables.h"
#include "reports/print/print_plan.h"
#include "reports/report_model.h"
#include "tables/table_model.h"
#include "windows/solution/solution_window.h"

namespace zor {

namespace {

// The order in which the table sections appear in the report. The loops over the kinds of tables
// in this file use it as well.
constexpr int kTableKindsInOrder[4] = {kTableArrays, kTableParametric, kTableIntegral, kTableLookup};

int SelectionWindowOfKind(int kind) {
  switch (kind) {
    case kTableParametric: return kPrintParametric;
    case kTableLookup: return kPrintLookup;
    case kTableArrays: return kPrintArrays;
    default: return kPrintIntegral;
  }
}

std::string DisabledTableCaption(int kind) {
  switch (kind) {
    case kTableParametric: return "[ ] Parametric Tables";
    case kTableLookup: return "[ ] Lookup Table";
    case kTableArrays: return "[ ] Array Tables";
    default: return "[ ] Integral Tables";
  }
}

// Captions begin with "[ ]", so index 1 is the mark. With a count such as "[12]" this would
// overwrite a digit, so the callers with counts use it just for a single table or plot.
void SetMark(std::string& caption, bool on) {
  if (caption.size() > 1) caption[1] = on ? 'X' : ' ';
}

// Tables of the kind that the report offers and writes. The Arrays and
// Integral tables hold what the last solve made: like the Solution, they are
// reported only while a solution of the current equations stands.
bool TablesReported(int kind) { return TableCount(kind) > 0 && TableValuesStand(kind); }

int ChosenTables(int kind) {
  int n = 0;
  // The sum adds 1 for an entry that exists and is selected; a null entry counts as not chosen.
  for (const auto& t : TableList(kind)) n += t && t->PrintSelected ? 1 : 0;
  return n;
}

int ChosenPlots() {
  int n = 0;
  // Plot tabs are numbered from 1 to Count().
  for (int i = 1; i <= Plots().Count(); ++i) n += Plots().Tab(i)->Settings.PrintSelected ? 1 : 0;
  return n;
}

bool DiagramHasItems() {
  const DiagramModel& d = TheDiagram();
  return !d.ObjectList.empty() || !d.TextList.empty() || !d.CheckButtonList.empty() || !d.RadioGroupList.empty();
}

// Through the rules of every change of a file: a read-only one stays.
void DeleteIfExists(const std::string& path) {
  DeleteEntry(path);
}

// A folder of the temporary area that only this user can enter (mode 700),
// removed with everything in it when the object goes.
class PrivateWorkFolder {
 public:
  // An empty Path() is the sign of failure, with the reason in Error(); the constructor itself
  // shows no message. If the system names no temporary folder, /tmp is used.
  PrivateWorkFolder() {
    std::error_code ec;
    std::string tmpl = (std::filesystem::temp_directory_path(ec) / "zor-latex-XXXXXX").string();
    if (ec) tmpl = "/tmp/zor-latex-XXXXXX";
    // mkdtemp writes the final name over the X characters, so it needs a writable buffer that ends
    // in a zero byte.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) != nullptr) path_ = name.data();
    else error_ = std::strerror(errno);
  }
  ~PrivateWorkFolder() {
    // The variant with an error code does not throw for a file that cannot be removed, which
    // matters in a destructor.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  // A copy would remove the same folder a second time, perhaps while the other object still uses
  // it.
  PrivateWorkFolder(const PrivateWorkFolder&) = delete;
  PrivateWorkFolder& operator=(const PrivateWorkFolder&) = delete;
  const std::string& Path() const { return path_; }
  const std::string& Error() const { return error_; }

 private:
  std::string path_, error_;
};

// Copies a file of the work folder out to target, replacing what is at the
// target's name (a link there is replaced, never followed).
bool CopyOut(const std::string& from, const std::string& target) {
  std::string bytes;
  // A source that cannot be read returns before the target is touched, so an existing file there
  // stays as it was.
  if (!ReadWholeFile(from, bytes)) return false;
  AtomicWriteOptions no;
  no.FollowLink = false;
  return WriteFileAtomic(target, bytes, nullptr, no);
}

// The name of the report inside the work folder: fixed, so that no file
// name reaches pdflatex's command line (where a leading "\\" or "&" would be
// read as TeX).
constexpr const char* kWorkTexName = "zorreport";

}  // namespace

LatexBox LatexBoxOfKind(int kind) {
  switch (kind) {
    case kTableParametric: return kLatexBoxParametric;
    case kTableLookup: return kLatexBoxLookup;
    case kTableArrays: return kLatexBoxArrays;
    default: return kLatexBoxIntegral;
  }
}

// ---- Solution tabs ----

bool LatexReportDialogModel::SolutionTabMarked(int tab) const {
  // While the Solution window is open it owns the marks; otherwise they are kept in
  // localSolutionMarks_. A tab beyond the end of that list counts as not marked.
  if (PrintableWindow* w = PrintableWindowAt(kPrintSolution)) return w->ItemMarked(tab);
  return tab >= 0 && static_cast<size_t>(tab) < localSolutionMarks_.size() && localSolutionMarks_[static_cast<size_t>(tab)];
}

void LatexReportDialogModel::SetSolutionTabMarked(int tab, bool on) {
  if (PrintableWindow* w = PrintableWindowAt(kPrintSolution)) {
    w->SetItemMarked(tab, on);
    return;
  }
  if (tab < 0) return;
  // The list grows on demand up to the tab being set, and the tabs in between start unmarked.
  if (localSolutionMarks_.size() <= static_cast<size_t>(tab)) localSolutionMarks_.resize(static_cast<size_t>(tab) + 1);
  localSolutionMarks_[static_cast<size_t>(tab)] = on;
}

// One entry for each tab of the solution, in tab order, whichever place the marks come from.
std::vector<bool> LatexReportDialogModel::SolutionTabChoice() const {
  std::vector<bool> v;
  for (int i = 0; i < static_cast<int>(SolutionModel().Tabs().size()); ++i) v.push_back(SolutionTabMarked(i));
  return v;
}

// When this is false the Solution box is a plain on/off switch; when it is true a click sends the
// user to the window where the tabs are chosen.
bool LatexReportDialogModel::SolutionTabsChoosable() const {
  return FormatInfo().ShowLocal && SolutionModel().Tabs().size() > 1;
}

// Brings nSolnWindows and the caption in line with each other. With tabs to choose from, the
// number is counted anew from the marks: 2 gives "[2] Solution Windows", 1 gives "[1] Solution
// Window" and 0 gives "[ ] Solution". Without them nSolnWindows is the 0 or 1 that Activate or the
// click has set, and just the caption follows it. Without a solution it drops to 0, so nothing of
// the Solution is written.
void LatexReportDialogModel::SolutionCaption() {
  LatexGroupBox& b = boxes[kLatexBoxSolution];
  if (!SolutionAvailable()) {
    nSolnWindows = 0;
    b = {"[ ] Solution ", false};
    return;
  }
  b.enabled = true;
  if (SolutionTabsChoosable()) {
    int n = 0;
    for (bool m : SolutionTabChoice()) n += m ? 1 : 0;
    nSolnWindows = n;
    b.caption = n == 0 ? "[ ] Solution" : "[" + std::to_string(n) + "] Solution Window" + (n > 1 ? "s" : "");
  } else {
    b.caption = nSolnWindows > 0 ? "[X] Solution" : "[ ] Solution";
  }
}

// ---- Opening ----

void LatexReportDialogModel::Activate() {
  diagramPicture.clear();
  settings.landscape = false;
  const std::string doc = OpenDocument().FileName;
  // "pump.zor" suggests "pump.tex" in the same folder. A document without a name leaves the file
  // name empty.
  latexFileName = doc.empty() ? std::string() : StripExtension(doc) + ".tex";
  settings.fileName = latexFileName;
  std::string title = FileNamePart(doc);
  // The extension is compared without regard to case and removed from the title; a name with
  // another extension keeps it.
  if (UpperCase(FileExtension(title)) == ".ZOR" && title.size() >= 4) title.resize(title.size() - 4);
  settings.title = title;

  // Report
  doReport = ReportExportText(TheReport().text.paragraphs).size() >= 2;
  // With fewer than two entries in the export text the box is off and disabled, and ReportBoxClick
  // then ignores clicks.
  boxes[kLatexBoxReport] = {doReport ? "[X] Report" : "[ ] Report", doReport};

  // Diagram
  PrintableWindow* diagram = PrintableWindowAt(kPrintDiagram);
  // Without a diagram window there is no mark to read, so the diagram counts as wanted, provided
  // it has items.
  doDiagram = diagram == nullptr || diagram->ItemMarked(0);
  const bool diagramItems = DiagramHasItems();
  if (!diagramItems) doDiagram = false;
  boxes[kLatexBoxDiagram] = {doDiagram ? "[X] Diagram" : "[ ] Diagram", diagramItems};

  doEquations = true;
  boxes[kLatexBoxEquations] = {"[X] Equations", true};

  // Solution
  if (SolutionAvailable()) {
    // The starting value for a solution without a choice of tabs. With such a choice
    // SolutionCaption, called below, replaces it by the number of marked tabs, so the marks have
    // to be set first.
    nSolnWindows = 1;
    if (SolutionTabsChoosable()) {
      const auto& tabs = SolutionModel().Tabs();
      for (size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i].caption == "Key Variables") SetSolutionTabMarked(static_cast<int>(i), true);
    }
  }
  SolutionCaption();

  // Tables
  for (int kind : kTableKindsInOrder) {
    // The dialog starts from the held choice and works on PrintSelected. Cancel copies the held
    // choice back in the same way, so clicks that are given up leave no trace.
    if (TablesReported(kind)) {
      for (const auto& t : TableList(kind))
        if (t) t->PrintSelected = t->HoldPrintSelected;
      TableCaption(kind);
    } else {
      boxes[LatexBoxOfKind(kind)] = {DisabledTableCaption(kind), false};
    }
  }

  // Plots
  if (Plots().Count() == 0) {
    boxes[kLatexBoxPlots] = {"[ ] Plots", false};
  } else {
    for (int i = 1; i <= Plots().Count(); ++i) {
      PlotTab* t = Plots().Tab(i);
      t->Settings.PrintSelected = t->Settings.HoldPrintSelected;
    }
    PlotsCaption();
  }

  // Settings
  settingsMessage.clear();
  std::string message;
  const bool complete = LoadLatexSettings(settings, &message);
  if (!message.empty()) {
    settingsMessage = message;
    // A message does not always mean failure: with complete settings it is shown as a warning,
    // otherwise as an error. The dialog opens in both cases.
    Alert(message, complete ? kAlertWarning : kAlertError, true);
  }
  // Equations were switched on above, before the settings were loaded, so a stored "off" has to be
  // applied here to the flag and the caption.
  if (!settings.equations) {
    doEquations = false;
    SetMark(boxes[kLatexBoxEquations].caption, false);
  }
}

// ---- Group boxes ----

void LatexReportDialogModel::EquationsBoxClick() {
  doEquations = !doEquations;
  // This choice is also kept in the settings, from which Activate restores it; the clicks on the
  // diagram and report boxes change just the model.
  settings.equations = doEquations;
  SetMark(boxes[kLatexBoxEquations].caption, doEquations);
}

void LatexReportDialogModel::DiagramBoxClick() {
  if (!boxes[kLatexBoxDiagram].enabled) return;
  doDiagram = !doDiagram;
  SetMark(boxes[kLatexBoxDiagram].caption, doDiagram);
}

void LatexReportDialogModel::ReportBoxClick() {
  if (!boxes[kLatexBoxReport].enabled) return;
  doReport = !doReport;
  SetMark(boxes[kLatexBoxReport].caption, doReport);
}

// Returns 0 when the click was dealt with here, or the number of the window in which the user
// chooses the items. TableBoxClick and PlotsBoxClick follow the same rule.
int LatexReportDialogModel::SolutionBoxClick() {
  if (!boxes[kLatexBoxSolution].enabled) return 0;
  if (SolutionTabsChoosable()) return kPrintSolution;
  nSolnWindows = nSolnWindows > 0 ? 0 : 1;
  SolutionCaption();
  return 0;
}

void LatexReportDialogModel::TableCaption(int kind) {
  const int n = ChosenTables(kind);
  std::string c = "[" + std::to_string(n) + "] " + TableKindName(kind) + (n > 1 ? "s" : "");
  // A single table shows a mark instead of a number, "[X]" or "[ ]". With three tables and two
  // chosen the caption starts with "[2]" and the name takes an "s".
  if (TableCount(kind) == 1) SetMark(c, n > 0);
  boxes[LatexBoxOfKind(kind)] = {c, TablesReported(kind)};
}

int LatexReportDialogModel::TableBoxClick(int kind) {
  if (!TablesReported(kind)) return 0;
  // With one table there is nothing to pick from, so the click switches it directly.
  if (TableCount(kind) < 2) {
    TableRec* t = TableByID(kind, 1);
    t->PrintSelected = !t->PrintSelected;
    TableCaption(kind);
    return 0;
  }
  return SelectionWindowOfKind(kind);
}

void LatexReportDialogModel::PlotsCaption() {
  const int n = ChosenPlots();
  std::string c = "[" + std::to_string(n) + "] Plot" + (n > 1 ? "s" : "");
  // As for tables, a single plot shows a mark and several plots show a number.
  if (Plots().Count() == 1) SetMark(c, n == 1);
  boxes[kLatexBoxPlots] = {c, Plots().Count() > 0};
}

int LatexReportDialogModel::PlotsBoxClick() {
  if (Plots().Count() == 0) return 0;
  if (Plots().Count() < 2) {
    PlotTab* t = Plots().Tab(1);
    t->Settings.PrintSelected = !t->Settings.PrintSelected;
    PlotsCaption();
    return 0;
  }
  return kPrintPlots;
}

// ---- Other controls ----

void LatexReportDialogModel::MarginUnitClick() {
  // The new unit is settled first, because it decides the direction of the conversion for all four
  // fields.
  const bool toCm = settings.marginUnit != "cm";
  settings.marginUnit = toCm ? "cm" : "in";
  for (std::string* v : {&settings.textWidth, &settings.textHeight, &settings.leftMargin, &settings.topMargin}) {
    double x = 0;
    // A field that is no number stays as typed; the others are converted, so a width of 6.5 in
    // becomes 16.51 cm.
    if (!TryParseReal(Trim(*v), x)) continue;
    x = toCm ? x * 2.54 : x / 2.54;
    *v = FormatNumber(x, DecForm{DecStyle::Auto, 2});
  }
}

// Only the unit changes here and for the diagram: the width keeps its number, unlike the margins.
void LatexReportDialogModel::PlotUnitClick() { settings.plotUnit = settings.plotUnit == "cm" ? "in" : "cm"; }
void LatexReportDialogModel::DiagramUnitClick() {
  settings.diagramUnit = settings.diagramUnit == "cm" ? "in" : "cm";
}

// Expects settings.landscape to hold the new state already. Width and height are swapped in both
// directions, so a second click brings the old values back; page numbers switched off by landscape
// stay off.
void LatexReportDialogModel::LandscapeClick() {
  if (settings.landscape) settings.pageNumbers = false;
  std::swap(settings.textWidth, settings.textHeight);
}

void LatexReportDialogModel::CreatePdfClick() {
  // There is no PDF to show when none is made, so the dependent choice goes off with it.
  if (!settings.createPdf) settings.showPdf = false;
}

void LatexReportDialogModel::Cancel() {
  for (int kind : kTableKindsInOrder)
    for (const auto& t : TableList(kind))
      if (t) t->PrintSelected = t->HoldPrintSelected;
  for (int i = 1; i <= Plots().Count(); ++i) {
    PlotTab* t = Plots().Tab(i);
    t->Settings.PrintSelected = t->Settings.HoldPrintSelected;
  }
}

// ---- The report ----

bool LatexReportDialogModel::LatexReport() {
  const LatexContext cx = MakeLatexContext(DecimalSeparator);
  latexFileName = AbsolutePath(Trim(settings.fileName));
  LatexOut out(latexFileName);
  // Cleared so that fail() judges by the cause of this opening and not by an older error. With an
  // empty name or a folder errno may stay 0, which ends in the general code 105.
  errno = 0;
  auto fail = [&] {
    // errno is saved first, because the calls that follow may change it.
    const int e = errno;
    ReportIOError(e == EACCES || e == EPERM || e == EROFS ? 5 : 105);
    // Create looks for this value to keep the dialog open, so that the user can change the file
    // name.
    ErrorState = 58;
    return false;
  };
  // The name is checked before Open, so an empty name or a folder is refused without trying to
  // create a file.
  if (latexFileName.empty() || IsDirectory(latexFileName) || !out.Open()) return fail();

  LatexOptions lo;
  lo.equationNumbers = settings.lineNumbers;
  lo.oneEquationPerLine = settings.onePerLine;
  lo.commentsSeparate = settings.commentsSeparate;
  lo.color = settings.color;
  lo.commentColor = FormatInfo().CommentColorNo[0];
  lo.boldCommentColor = FormatInfo().CommentColorNo[1];
  lo.fontSize = settings.fontSize;
  lo.leftJustify = settings.leftJustify;
  lo.landscape = settings.landscape;
  lo.numberPages = settings.pageNumbers;
  // Any unit other than "cm" counts as inches; the preamble converts the four lengths accordingly.
  lo.inches = settings.marginUnit != "cm";
  lo.textWidth = settings.textWidth;
  lo.textHeight = settings.textHeight;
  lo.leftMargin = settings.leftMargin;
  lo.topMargin = settings.topMargin;
  lo.title = settings.title;
  WriteLatexPreamble(out, lo);

  LatexSectionOptions so;
  so.color = settings.color;
  so.solutionColumns = settings.solutionColumns;
  so.latexFileName = latexFileName;
  so.plotWidth = settings.plotWidth;
  so.plotUnit = settings.plotUnit;
  so.diagramWidth = settings.diagramWidth;
  so.diagramUnit = settings.diagramUnit;
  so.jpegQuality = settings.jpegQuality;
  // Create sets pictureFolder_ just for the time of this call, so that the pictures land in the
  // work folder and not beside the report.
  so.pictureFolder = pictureFolder_;
  // The section writers below are handed this list, and Create copies or deletes files by the
  // names in it. Names left from an earlier report must not remain.
  pictures.clear();
  diagramPicture.clear();

  if (doDiagram) diagramPicture = WriteLatexDiagram(out, so, pictures);
  // The choice made in the dialog is handed back to the diagram window. A disabled box is passed
  // over, because its "off" comes from an empty diagram and not from the user.
  if (PrintableWindow* d = PrintableWindowAt(kPrintDiagram); d != nullptr && boxes[kLatexBoxDiagram].enabled)
    d->SetItemMarked(0, doDiagram);
  if (doEquations) WriteLatexEquations(out, cx, lo, Editor().Text());
  // Values are written only while they are a solution of the current equations.
  if (nSolnWindows > 0 && SolutionAvailable()) WriteLatexSolution(out, SolutionTabChoice(), so, cx);
  // Indexed by the number of the table kind, not by the section order, so the entries must follow
  // the numbering of the kinds; entry 0 belongs to none of them.
  const int columns[5] = {0, settings.parametricColumns, settings.lookupColumns, settings.arrayColumns,
                          settings.integralColumns};
  for (int kind : kTableKindsInOrder)
    if (TablesReported(kind)) WriteLatexTables(out, kind, columns[kind], so, cx);
  WriteLatexPlots(out, so, cx, pictures);
  if (doReport) {
    const LatexReportContent report = LatexReportRuns();
    // The pictures are written before the text, because the text refers to them by the file names
    // returned here.
    const std::vector<std::string> files = WriteLatexReportPictures(report.pictures, so, pictures);
    WriteLatexReportText(out, report.text, cx, files, settings.plotWidth + settings.plotUnit);
  }
  if (!extraBodyForTest.empty()) out.WriteLine(extraBodyForTest);
  // The landscape begun in the preamble ends with the document: an
  // \endlandscape here would ship one more, empty page.
  out.WriteLine("\\end{document}");
  // The section writers may have left a value in errno, and fail() must see just the cause from
  // Close.
  errno = 0;
  if (!out.Close()) return fail();
  // Taken after the file is closed. Create compiles this text in the work folder instead of
  // reading the .tex file back.
  texText_ = out.FileText();
  // Every letter reaches the report as a LaTeX command; those that LaTeX
  // has no command for are named.
  if (!out.Untypeset().empty())
    Warnings().AddWarning(FileNamePart(latexFileName) + ": LaTeX cannot typeset these characters, written as ?: " +
                          out.Untypeset());
  return true;
}

std::string FindLatexProgram(const std::string& name) {
  const std::string n = Trim(name);
  if (n.empty()) return {};
  // Folders can carry the execute permission too, so the test for a regular file is needed as
  // well.
  auto executable = [](const std::string& p) { return IsRegularFile(p) && ::access(p.c_str(), X_OK) == 0; };
  // A name with a slash or backslash is a path: it is resolved and tested as it stands, without a
  // search through PATH.
  if (n.find('/') != std::string::npos || n.find('\\') != std::string::npos) {
    auto p = ResolvePath(n);
    return p && executable(*p) ? *p : std::string();
  }
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // With "/usr/bin:/bin", 13 characters long, start is 0, then 9, then 14, which ends the loop.
  // The first folder with a match wins.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    // Relative entries ("", ".") would search the working folder, which a
    // document may have filled (as ProgramOnPath, whose link resolution
    // would start pdfTeX under its own name rather than as pdflatex).
    if (!dir.empty() && dir.front() == '/') {
      const std::string p = JoinPath(dir, n);
      if (executable(p)) return p;
    }
    start = end + 1;
  }
  return {};
}

std::vector<std::string> PdfLatexArguments(const std::string& program, const std::string& texFile) {
  // A file name that begins with "-" would read as an option.
  const std::string file = StartsWith(texFile, "-") ? "./" + texFile : texFile;
  // With no prompts and a halt at the first error, a faulty report ends with an exit status that
  // Create can test instead of waiting for an answer.
  return {program, "-interaction=nonstopmode", "-halt-on-error", "-no-shell-escape", file};
}

LatexReportDialogModel::CreateResult LatexReportDialogModel::Create() {
  ClearError();
  // Stays -1 until pdflatex has really run, so an earlier status cannot pass for the one of this
  // report.
  lastExitStatus = -1;
  // The pictures and the pdflatex run live in a private folder; only the
  // files the user asked for are copied out of it.
  PrivateWorkFolder work;
  if (work.Path().empty()) {
    SetPlaceholder(1, work.Error());
    Alert(LoadMessage(kMsgLatexReportCannotRun), kAlertError, true);
    return CreateResult::StayOpen;
  }
  pictureFolder_ = work.Path();
  const bool written = LatexReport();
  pictureFolder_.clear();
  if (!written) {
    // ErrorState has to be read before ClearError resets it.
    const bool created = ErrorState != 58;
    ClearError();
    return created ? CreateResult::Close : CreateResult::StayOpen;
  }
  const std::string folder = FolderPart(latexFileName);
  const std::string stem = StripExtension(latexFileName);
  // The pictures go beside the .tex file whenever it stays there.
  auto copyPictures = [&] {
    for (const std::string& p : pictures) CopyOut(JoinPath(work.Path(), p), JoinPath(folder, p));
  };
  if (!settings.createPdf) {
    copyPictures();
    // The settings are saved on the two ways that end with a finished report, here and at the end;
    // a failed attempt leaves the stored ones as they were.
    SaveLatexSettings(settings, nSolnWindows);
    return CreateResult::Close;
  }
  pdfName = stem + ".pdf";
  // The old PDF goes before the run, so that after a failure it is not taken for the result of the
  // new report.
  DeleteIfExists(pdfName);
  const std::string program = FindLatexProgram(settings.pdfLatexExe);
  if (program.empty()) {
    copyPictures();
    MessageHelpContext = 0;
    Alert(LoadMessage(kMsgLatexSetupHint), kAlertWarning, true);
    return CreateResult::StayOpen;
  }
  // The text is compiled from a second copy under a fixed name. The run's working folder is the
  // work folder, so the picture names, which are relative to it, are found there.
  const std::string workTex = JoinPath(work.Path(), std::string(kWorkTexName) + ".tex");
  if (std::string error; !WriteFileAtomic(workTex, texText_, &error)) {
    copyPictures();
    Alert(WriteFailureText(workTex, error), kAlertError, true);
    return CreateResult::StayOpen;
  }
  ProcessOptions po;
  po.workingFolder = work.Path();
  // A program that asks for input gets none and cannot block the dialog. Its output can be dropped
  // because TeX writes the messages to the log file as well.
  po.closeInput = true;
  po.discardOutput = true;
  // Paranoid file access: TeX reads and writes only below the work folder
  // (and its own tree), never an absolute path or a parent folder.
  po.environment = {"openin_any=p", "openout_any=p", "shell_escape=f"};
  const ProcessResult r = RunProcessAndWait(PdfLatexArguments(program, std::string(kWorkTexName) + ".tex"), po);
  if (!r.started) {
    copyPictures();
    SetPlaceholder(1, program);
    // A missing program needs just its name in the message. Any other failure uses two
    // placeholders, the error number first, so the first one is set again.
    if (r.error == ENOENT) {
      Alert(LoadMessage(kMsgFileNotFound), kAlertError, true);
    } else {
      SetPlaceholder(1, std::to_string(r.error));
      SetPlaceholder(2, program);
      Alert(LoadMessage(kMsgProgramCallFailed), kAlertError, true);
    }
    return CreateResult::StayOpen;
  }
  lastExitStatus = r.exitStatus;
  // The exit status is tested first, so a PDF left half done by a failed run is not copied.
  if (r.exitStatus != 0 || !CopyOut(JoinPath(work.Path(), std::string(kWorkTexName) + ".pdf"), pdfName)) {
    // The .tex file stays: its pictures and the run's log go beside it.
    copyPictures();
    // The log is renamed after the report: for "pump.tex" the file zorreport.log arrives as
    // "pump.log", the name given in the message below.
    CopyOut(JoinPath(work.Path(), std::string(kWorkTexName) + ".log"), stem + ".log");
    Alert("pdflatex stopped on an error in the report (exit status " + std::to_string(r.exitStatus) +
              "); no PDF document is shown. The errors are listed in " + stem + ".log.",
          kAlertError, true);
    return CreateResult::StayOpen;
  }
  if (settings.showPdf) {
    const std::string opener = DocumentOpener().empty() ? std::string("no program") : DocumentOpener().front();
    // The callback may run after this method has returned, so it holds its own copies of the PDF
    // name and the opener and does not refer to the model.
    auto noViewer = [pdf = pdfName, opener] {
      SetPlaceholder(1, pdf);
      SetPlaceholder(2, opener);
      Alert(LoadMessage(kMsgPDFDocumentMadeBut), kAlertWarning, true);
    };
    // An opener that gives up only after a long search tells it later.
    ShowInViewer(pdfName, noViewer);
  }
  // This run kept its own files in the work folder. What may lie here is left from before, such as
  // the log copied out after a failed attempt.
  DeleteIfExists(stem + ".aux");
  DeleteIfExists(stem + ".log");
  // The PDF is complete by now and no longer needs the .tex file or the pictures, so both can go.
  if (settings.deleteWorkFiles) {
    // Pictures of an earlier report that kept its work files go too.
    DeleteIfExists(latexFileName);
    for (const std::string& p : pictures) DeleteIfExists(JoinPath(folder, p));
    pictures.clear();
  } else {
    // A .tex file that is kept refers to its pictures, which so far exist just in the work folder.
    // They must be copied before work goes out of scope and removes that folder.
    copyPictures();
  }
  SaveLatexSettings(settings, nSolnWindows);
  return CreateResult::Close;
}

bool LatexReportToClipboard(const std::string& bufferUtf8) { return CopyEquationsAsLatex(bufferUtf8); }

}  // namespace zor
