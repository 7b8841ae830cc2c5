/*
 * Works out which windows can be printed and prints the chosen ones as one LinePrinter job.
 * Windows are found through a shared registry; Activate combines their state with the stored
 * choices and the access flags into check boxes. The item marks live in the windows, while a box
 * holds only a summary of them, so Click and the selection model change the marks and report the
 * matching box state. Print then goes through the boxes in table order: the box decides whether a
 * window takes part, the marks decide which of its items do. It also stores the choices that the
 * next Activate reads.
 */
#include "reports/print/print_plan.h"

#include <map>

#include "core/options.h"
#include "core/prefs.h"
#include "core/print_options.h"
#include "documents/doc_model.h"
#include "equations/solution_state.h"
#include "tables/table_model.h"

namespace zor {

namespace {

// A static inside the function exists from the first call on, so windows can register during
// program start in any order. The map does not own the windows.
std::map<int, PrintableWindow*>& Registry() {
  static std::map<int, PrintableWindow*> r;
  return r;
}

struct BoxSpec {
  int windowNo;
  const char* caption;
  bool mayGray;
};
// The printing order.
constexpr BoxSpec kBoxes[11] = {
    {kPrintDiagram, "Diagram", true},         {kPrintEquations, "Equations", false},
    {kPrintFormatted, "Formatted Equations", false}, {kPrintSolution, "Solution", true},
    {kPrintArrays, "Arrays", true},           {kPrintResiduals, "Residuals", false},
    {kPrintParametric, "Parametric Tables", true}, {kPrintLookup, "Lookup Tables", true},
    {kPrintPlots, "Plots", true},             {kPrintReport, "Report", false},
    {kPrintIntegral, "Integral Tables", true},
};

// These four share the table branch of Print, with its room check at the foot of a page.
bool IsTableWindow(int w) {
  return w == kPrintParametric || w == kPrintLookup || w == kPrintArrays || w == kPrintIntegral;
}
// For these windows a click must change item marks as well as the box; the others have a box only.
bool HasItems(int w) { return IsTableWindow(w) || w == kPrintSolution || w == kPrintPlots || w == kPrintDiagram; }

int MarkedCount(const PrintableWindow& w) {
  int n = 0;
  for (int i = 0; i < w.ItemCount(); ++i) n += w.ItemMarked(i) ? 1 : 0;
  return n;
}

BoxState StateOfCount(int marked, int items) {
  // Testing for zero first makes a window without items Unchecked, although 0 marked of 0 items
  // would also count as all. One of 3 marked gives Grayed, 3 of 3 Checked.
  if (marked == 0) return BoxState::Unchecked;
  return marked == items ? BoxState::Checked : BoxState::Grayed;
}

// Indexed by window number, not by box position. The value is -1 while the window was never part
// of a print run, then 0 for left out or 1 for chosen.
int16_t& ChoiceOf(int windowNo) { return PrintChoices().PrintChoice[static_cast<size_t>(windowNo)]; }

// The Diagram box: its main window's mark and those of its child diagrams.
BoxState DiagramState(const PrintableWindow& w) {
  // The main window's mark rules the box: with only a child marked the answer is Unchecked, where
  // StateOfCount would say Grayed.
  if (w.ItemCount() == 0 || !w.ItemMarked(0)) return BoxState::Unchecked;
  for (int i = 1; i < w.ItemCount(); ++i)
    if (!w.ItemMarked(i)) return BoxState::Grayed;
  return BoxState::Checked;
}

// Whether the window holds fewer than two items: a click then toggles the
// one item instead of opening the selection dialog.
bool SingleItem(int windowNo, const PrintableWindow& w) {
  // With the tab strip hidden there is nothing to choose from, however many tabs the Solution
  // window counts.
  if (windowNo == kPrintSolution) return !w.TabsShown() || w.ItemCount() < 2;
  return w.ItemCount() < 2;
}

}  // namespace

// A second registration under the same number replaces the first. The bare pointer is kept, so a
// window has to be removed here before it is destroyed.
void RegisterPrintableWindow(int windowNo, PrintableWindow* window) {
  if (window == nullptr)
    Registry().erase(windowNo);
  else
    Registry()[windowNo] = window;
}

PrintableWindow* PrintableWindowAt(int windowNo) {
  // Looking up with find leaves the map alone; indexing would add a null entry for every number
  // asked about.
  auto it = Registry().find(windowNo);
  return it == Registry().end() ? nullptr : it->second;
}

std::string PrintJobTitle() {
  const std::string& file = OpenDocument().FileName;
  if (file.empty()) return "(Untitled)";
  if (file.size() > 72) {
    // Both kinds of slash count as a folder separator. A long name that has neither is returned
    // whole.
    const size_t slash = file.find_last_of("/\\");
    if (slash != std::string::npos) return file.substr(slash + 1);
  }
  return file;
}

DistributableAccessRec& DistributableAccess() {
  static DistributableAccessRec access;
  return access;
}

// ---- Selection ----

PrintSelectModel::PrintSelectModel(int windowNo) : window_(PrintableWindowAt(windowNo)) {
  switch (windowNo) {
    case kPrintSolution: caption_ = "Select Solution Windows to print"; break;
    case kPrintParametric: caption_ = "Select Parametric Tables to print"; break;
    case kPrintLookup: caption_ = "Select Lookup Tables to print"; help_ = 174; break;
    case kPrintDiagram: caption_ = "Select Diagram Windows to print"; break;
    case kPrintArrays: caption_ = "Select Arrays Tables to print"; break;
    case kPrintPlots: caption_ = "Select Plots to print"; break;
    case kPrintIntegral: caption_ = "Select Integral Tables to print"; break;
    default: caption_ = "Select Lookup files to print"; help_ = 206; break;
  }
  // The main Diagram entry is added before the window is looked at, so the list shows it even when
  // no Diagram window is registered.
  if (windowNo == kPrintDiagram) items_.push_back("Main Diagram Window");
  if (window_ == nullptr) {
    checks_.assign(items_.size(), false);
    held_ = checks_;
    return;
  }
  const int n = window_->ItemCount();
  for (int i = 0; i < n; ++i) {
    // Item 0 is already listed under its fixed name. Skipping it here keeps the list positions
    // equal to the window's item numbers, on which Accept and Cancel depend.
    if (windowNo == kPrintDiagram && i == 0) continue;
    std::string c = window_->ItemCaption(i);
    if (windowNo == kPrintPlots && c.empty()) c = "Plot " + std::to_string(i + 1);
    items_.push_back(c);
  }
  // The list can be longer than the window's items: a Diagram window with no items still has the
  // main entry. The bound keeps ItemMarked from being asked about an item that is not there.
  for (size_t i = 0; i < items_.size(); ++i) checks_.push_back(static_cast<int>(i) < n && window_->ItemMarked(static_cast<int>(i)));
  held_ = checks_;
}

BoxState PrintSelectModel::Accept() {
  int marked = 0;
  for (size_t i = 0; i < checks_.size(); ++i) {
    // The item count is asked for again because the window may have fewer items now than when the
    // list was built.
    if (window_ != nullptr && static_cast<int>(i) < window_->ItemCount())
      window_->SetItemMarked(static_cast<int>(i), checks_[i]);
    marked += checks_[i] ? 1 : 0;
  }
  return StateOfCount(marked, static_cast<int>(checks_.size()));
}

// Goes through Accept, so the marks in the window change at once and not only the checks shown.
BoxState PrintSelectModel::All() {
  checks_.assign(checks_.size(), true);
  return Accept();
}

BoxState PrintSelectModel::None() {
  checks_.assign(checks_.size(), false);
  return Accept();
}

// Accept never changes held_, so this takes back even marks that All or None has already written
// to the window.
BoxState PrintSelectModel::Cancel() {
  int marked = 0;
  for (size_t i = 0; i < held_.size(); ++i) {
    if (window_ != nullptr && static_cast<int>(i) < window_->ItemCount())
      window_->SetItemMarked(static_cast<int>(i), held_[i]);
    marked += held_[i] ? 1 : 0;
  }
  checks_ = held_;
  return StateOfCount(marked, static_cast<int>(held_.size()));
}

// ---- The Print dialog ----

PrintDialogModel::PrintDialogModel() {
  // Box i takes row i of kBoxes, which makes the table order the printing order; both must have
  // the same length.
  for (size_t i = 0; i < boxes_.size(); ++i) {
    boxes_[i].windowNo = kBoxes[i].windowNo;
    boxes_[i].caption = kBoxes[i].caption;
    boxes_[i].mayGray = kBoxes[i].mayGray;
  }
}

// The pointer leads into boxes_ itself, so changes through it are changes to the dialog. It is
// null for a window number without a box.
PrintBox* PrintDialogModel::Box(int windowNo) {
  for (PrintBox& b : boxes_)
    if (b.windowNo == windowNo) return &b;
  return nullptr;
}

// Needs a registered window. The current item is marked in addition to marks already set, and only
// for a visible window that was never part of a print run. With three unmarked tables and the
// second current, one of three is marked and the box is Grayed.
void PrintDialogModel::SetItemsBox(PrintBox& b, PrintableWindow* w, bool markCurrentFirst) {
  if (markCurrentFirst && w->Visible() && ChoiceOf(b.windowNo) == -1 && w->CurrentItem() >= 0)
    w->SetItemMarked(w->CurrentItem(), true);
  b.state = StateOfCount(MarkedCount(*w), w->ItemCount());
}

void PrintDialogModel::Activate() {
  const PrintChoicesRec& c = PrintChoices();
  pageRange = c.PageRange;
  allPages = c.AllPages;
  // The page range is taken from the stored choices on each activation; the options and boxes
  // below keep the user's settings unless a reset is asked for.
  if (!doReset) return;
  lineNumbers = c.PrintLineNumbers;
  pageBreaks = c.PageBreaks;
  color = FormatInfo().PrintColor;
  const DistributableAccessRec& access = DistributableAccess();
  const bool dist = DistributableMode;
  for (PrintBox& b : boxes_) {
    PrintableWindow* w = PrintableWindowAt(b.windowNo);
    // Each box starts disabled and unchecked, so every early break in the cases below leaves it
    // off.
    b.enabled = false;
    b.state = BoxState::Unchecked;
    if (w == nullptr) continue;
    const int16_t choice = ChoiceOf(b.windowNo);
    switch (b.windowNo) {
      case kPrintParametric:
      case kPrintLookup:
      case kPrintIntegral:
        if (!w->Exists()) break;
        if (b.windowNo == kPrintIntegral && !TableValuesStand(kTableIntegral)) break;
        if (dist && b.windowNo == kPrintLookup && !access.lookupTables) break;
        if (dist && b.windowNo == kPrintIntegral && !access.arraysAndIntegrals) break;
        b.enabled = true;
        SetItemsBox(b, w, true);
        break;
      case kPrintDiagram:
        if (!w->HasContent() || w->ItemCount() == 0) break;
        b.enabled = true;
        // Only the main window is marked by default; child diagrams keep the marks they have.
        if (choice == -1 && w->Visible()) w->SetItemMarked(0, true);
        b.state = DiagramState(*w);
        break;
      case kPrintPlots:
        if (w->ItemCount() == 0) break;
        b.enabled = true;
        // Plots differ from tables here: all of them are marked the first time, whether or not the
        // window is visible.
        if (choice == -1)
          for (int i = 0; i < w->ItemCount(); ++i) w->SetItemMarked(i, true);
        b.state = StateOfCount(MarkedCount(*w), w->ItemCount());
        break;
      case kPrintSolution:
        // Only a solution of the current equations is printed, as a macro's
        // PRINT SOL does: after Open the variables hold their guesses.
        if (!SolutionAvailable()) break;
        if (!w->Exists() || !(w->HasContent() || w->Visible()) || (dist && !access.solutionAndResiduals)) break;
        b.enabled = true;
        // Without items the window prints itself as a whole, so there are no marks to count.
        if (w->ItemCount() == 0) {
          b.state = BoxState::Checked;
          break;
        }
        // The first tab is marked on each reset, whatever was chosen before. With tabs Main, Key
        // Variables and Proc, and Proc unmarked, two of three are marked and the box is Grayed.
        w->SetItemMarked(0, true);
        if (w->TabsShown()) {
          for (int i = 0; i < w->ItemCount(); ++i)
            if (w->ItemCaption(i) == "Key Variables") w->SetItemMarked(i, true);
          b.state = StateOfCount(MarkedCount(*w), w->ItemCount());
        } else {
          // Print goes by the marks and does not ask whether tabs are shown, so marks on hidden
          // tabs have to be cleared here.
          for (int i = 1; i < w->ItemCount(); ++i) w->SetItemMarked(i, false);
          b.state = BoxState::Checked;
        }
        break;
      case kPrintResiduals:
      case kPrintReport:
        if (b.windowNo == kPrintResiduals &&
            (!(w->HasContent() || w->Visible()) || (dist && !access.solutionAndResiduals)))
          break;
        if (b.windowNo == kPrintReport && (!w->HasContent() || (dist && !access.report))) break;
        b.enabled = true;
        // Visibility is only the default; a stored 0 or 1 overrides it in the next two lines, and
        // -1 leaves it.
        b.state = w->Visible() ? BoxState::Checked : BoxState::Unchecked;
        if (choice == 0) b.state = BoxState::Unchecked;
        if (choice == 1) b.state = BoxState::Checked;
        break;
      default:  // Equations, Formatted Equations, Arrays
        if (!w->Exists()) break;
        if (dist && b.windowNo == kPrintArrays && !access.arraysAndIntegrals) break;
        // The Arrays table, as the Integral table, is printed only with the
        // solution that made it.
        if (b.windowNo == kPrintArrays && !TableValuesStand(kTableArrays)) break;
        if (dist && b.windowNo == kPrintEquations && !access.equationsVisible) break;
        if (dist && b.windowNo == kPrintFormatted && !access.formattedVisible) break;
        b.enabled = true;
        b.state = w->Visible() ? BoxState::Checked : BoxState::Unchecked;
        // For Arrays the item count replaces the state taken from visibility. The stored choice
        // comes last: 0 switches the box off but leaves the marks, and 1 lifts only an Unchecked
        // box, so Grayed stays Grayed.
        if (b.windowNo == kPrintArrays) SetItemsBox(b, w, true);
        if (choice == 0) b.state = BoxState::Unchecked;
        if (choice == 1 && b.state == BoxState::Unchecked) b.state = BoxState::Checked;
        break;
    }
  }
}

bool PrintDialogModel::Click(int windowNo) {
  PrintBox* b = Box(windowNo);
  PrintableWindow* w = PrintableWindowAt(windowNo);
  if (b == nullptr || !b->enabled || w == nullptr) return false;
  if (!HasItems(windowNo)) {
    // A Grayed box would also go to Unchecked.
    b->state = b->state == BoxState::Unchecked ? BoxState::Checked : BoxState::Unchecked;
    return false;
  }
  if (SingleItem(windowNo, *w)) {
    // Where there is an item its mark is what gets toggled, and the box follows it, which brings
    // the two back together if they differed.
    const bool on = w->ItemCount() > 0 ? !w->ItemMarked(0) : b->state == BoxState::Unchecked;
    if (w->ItemCount() > 0) w->SetItemMarked(0, on);
    b->state = on ? BoxState::Checked : BoxState::Unchecked;
    return false;
  }
  return true;
}

void PrintDialogModel::ApplySelection(int windowNo, BoxState state) {
  if (PrintBox* b = Box(windowNo)) b->state = state;
}

void PrintDialogModel::UnselectAll() {
  for (PrintBox& b : boxes_) {
    b.state = BoxState::Unchecked;
    PrintableWindow* w = PrintableWindowAt(b.windowNo);
    if (w == nullptr) continue;
    const int n = w->ItemCount();
    // Marks are cleared for single items and for all plots. Several tables, solution tabs or
    // Diagram windows keep their marks while the box goes off, so the selection dialog still shows
    // them.
    if (b.windowNo == kPrintDiagram && n == 1) w->SetItemMarked(0, false);
    if (b.windowNo == kPrintSolution && n > 0 && (!w->TabsShown() || n < 2)) w->SetItemMarked(0, false);
    if (IsTableWindow(b.windowNo) && n == 1) w->SetItemMarked(0, false);
    if (b.windowNo == kPrintPlots)
      for (int i = 0; i < n; ++i) w->SetItemMarked(i, false);
  }
}

bool PrintDialogModel::CheckPageRange() {
  // The text is not evaluated when all pages print, so a faulty range left in the field cannot
  // block the job.
  if (allPages) return true;
  return ValidPageRange(pageRange);
}

bool PrintDialogModel::Print(PrintSurface& surface, const std::function<bool()>& stop, std::string* macroLine) {
  PrintChoicesRec& c = PrintChoices();
  c.AllPages = allPages;
  c.PageRange = allPages ? std::string() : pageRange;
  c.Copies = copies;
  c.PageBreaks = pageBreaks;
  c.PrintLineNumbers = lineNumbers;
  FormatInfo().PrintColor = color;
  aborted = false;

  LinePrinter lp(surface);
  // The range is this job's: the dialog shows it again next time, no other
  // job prints by it.
  lp.SetPageRange(c.PageRange);
  // On a failed start the options above are already stored, but the window choices and macroLine
  // are untouched.
  if (!lp.BeginPrintJob(PrintJobTitle(), copies)) return false;
  std::string words;
  bool printedBefore = false, diagramLast = false;
  auto stopNow = [&] {
    // Once aborted stays true, stop is not asked again; an empty stop function means the job
    // cannot be aborted this way.
    if (!aborted && stop && stop()) aborted = true;
    return aborted;
  };
  PrintContext ctx;
  ctx.lineNumbers = lineNumbers;

  for (const PrintBox& b : boxes_) {
    if (stopNow()) break;
    // Every box reached gets a stored choice, disabled ones included. After an abort the loop
    // ends, and the boxes not reached keep their earlier values.
    ChoiceOf(b.windowNo) = 0;
    if (!b.Chosen()) continue;
    ChoiceOf(b.windowNo) = 1;
    PrintableWindow* w = PrintableWindowAt(b.windowNo);
    if (w == nullptr) continue;
    // One page break between two windows: none on a page that holds nothing
    // yet (the window before filled its own).
    if (printedBefore && pageBreaks) {
      if (!lp.AtPageTop()) lp.NewPrintPage();
      diagramLast = false;
    }
    printedBefore = true;
    // Goes on instead of leaving the loop, so the choices of the remaining windows are still
    // recorded though nothing more is printed.
    if (lp.Stopped()) continue;
    switch (b.windowNo) {
      case kPrintDiagram: {
        bool others = false, children = false;
        for (const PrintBox& o : boxes_)
          if (o.windowNo != kPrintDiagram && o.Chosen()) others = true;
        for (int i = 1; i < w->ItemCount(); ++i) children = children || w->ItemMarked(i);
        PrintContext d = ctx;
        // Marked child diagrams count as something else, even though they belong to the same
        // window.
        d.justPrintingDiagram = !others && !children;
        bool printed = false;
        if (w->ItemMarked(0)) {
          w->Print(lp, 0, d);
          lp.BlankLine();
          printed = diagramLast = true;
        }
        for (int i = 1; i < w->ItemCount() && !stopNow() && !lp.Stopped(); ++i) {
          if (!w->ItemMarked(i)) continue;
          // Each further Diagram window gets its own page regardless of the page break option; the
          // first one printed does not force a page.
          if (printed) lp.NewPrintPage();
          w->Print(lp, i, d);
          lp.BlankLine();
          printed = diagramLast = true;
        }
        words += " Diag";
        break;
      }
      case kPrintEquations:
        // This break does not depend on the page break option. If that option has already turned
        // the page, diagramLast is false and no second break follows.
        if (diagramLast && FormatInfo().PrintExactly == 4 && !lineNumbers && !lp.AtPageTop()) lp.NewPrintPage();
        w->Print(lp, -1, ctx);
        lp.BlankLine();
        words += " Equ";
        break;
      case kPrintFormatted:
        w->Print(lp, -1, ctx);
        lp.BlankLine();
        words += " For";
        break;
      case kPrintSolution: {
        const int hold = w->CurrentItem();
        const int n = w->ItemCount();
        // At least one pass is made, so a window without items prints once with item -1. Each
        // printed tab adds its own " Sol" to the macro line.
        for (int i = 0; i < std::max(1, n) && !lp.Stopped(); ++i) {
          if (n > 0 && !w->ItemMarked(i)) continue;
          w->Print(lp, n > 0 ? i : -1, ctx);
          words += " Sol";
        }
        if (hold >= 0) w->SetCurrentItem(hold);
        break;
      }
      case kPrintResiduals:
        w->Print(lp, -1, ctx);
        lp.BlankLine();
        words += " Res";
        break;
      case kPrintPlots: {
        const int hold = w->CurrentItem();
        for (int i = 0; i < w->ItemCount() && !stopNow() && !lp.Stopped(); ++i) {
          if (!w->ItemMarked(i)) continue;
          // The plot is made current before it prints; the one the user had in front is restored
          // after the loop.
          w->SetCurrentItem(i);
          w->Print(lp, i, ctx);
          lp.BlankLine();
          words += " PLOT" + std::to_string(i + 1);
        }
        if (hold >= 0) w->SetCurrentItem(hold);
        break;
      }
      case kPrintReport:
        lp.BlankLine();
        w->Print(lp, -1, ctx);
        break;
      default: {  // tables
        if (!w->Exists()) break;
        for (int i = 0; i < w->ItemCount() && !stopNow() && !lp.Stopped(); ++i) {
          if (!w->ItemMarked(i)) continue;
          lp.BlankLine();
          // A table never starts in the last seven lines of a page.
          const int page = lp.PageNo();
          while (lp.LineNo() >= lp.LinesPerPage() - 7 && lp.PageNo() == page) lp.AdvancePrintLines(1);
          w->Print(lp, i, ctx);
          const std::string n = std::to_string(i + 1);
          if (b.windowNo == kPrintParametric) words += " PAR" + n;
          if (b.windowNo == kPrintLookup) words += " LOOK" + n;
          if (b.windowNo == kPrintArrays) words += " Arr" + n;
          if (b.windowNo == kPrintIntegral) words += " Int";
        }
        break;
      }
    }
  }
  // Reached after an abort as well, so a job that was started is also ended.
  lp.EndPrintJob();
  // Every word brings its own leading space, hence two spaces after PRINT. An aborted job yields
  // an empty line but still returns true, because the job did start.
  if (macroLine != nullptr) *macroLine = aborted ? std::string() : "PRINT " + words;
  return true;
}

}  // namespace zor
