// What the Print dialog prints: the windows that can print register here by
// window number; the dialog's model sets its check boxes from them and runs
// the print plan in the fixed order (Diagram, Equations, Formatted Equations,
// Solution, Arrays, Residuals, Parametric, Lookup, Plots, Report, Integral)
// on one line-printer job, and gives the PRINT macro line. The selection
// model chooses the items (solution tabs, tables, plots, Diagram windows) of
// one window.
//
// A window that does not exist yet is simply not registered and its box is
// disabled.
//
// How a window takes part:
//   class SolutionPrinting : public PrintableWindow { ... };
//   RegisterPrintableWindow(kPrintSolution, &solutionPrinting);   // the window, once
#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "reports/print/line_printer.h"

namespace zor {

// Window numbers of the Print dialog (the window table's slots).
enum PrintWindowNo : int {
  kPrintEquations = 1,
  kPrintSolution = 2,
  kPrintResiduals = 3,
  kPrintParametric = 4,
  kPrintFormatted = 5,
  kPrintLookup = 6,
  kPrintDiagram = 7,
  kPrintArrays = 8,
  kPrintPlots = 9,
  kPrintIntegral = 10,
  kPrintReport = 12,
};

// How a window is printed within a job.
struct PrintContext {
  bool lineNumbers = false;          // the equations with line numbers
  bool justPrintingDiagram = false;  // the Diagram is the only thing printed
};

// A window as the Print dialog sees it. A window with items (solution tabs,
// tables of one kind, plots, the Diagram's windows: item 0 the main Diagram,
// then its child diagrams) prints each marked item; one without items prints
// itself with item -1.
class PrintableWindow {
 public:
  virtual ~PrintableWindow() = default;
  // The window (for tables: the table window and its list of tables) exists.
  virtual bool Exists() const { return true; }
  virtual bool Visible() const { return false; }
  // There is something to print (a solution, a Diagram with items, a report
  // with text).
  virtual bool HasContent() const { return true; }
  virtual int ItemCount() const { return 0; }
  virtual std::string ItemCaption(int /*item*/) const { return {}; }
  virtual bool ItemMarked(int /*item*/) const { return false; }
  virtual void SetItemMarked(int /*item*/, bool /*on*/) {}
  // The item on the current tab (-1 none).
  virtual int CurrentItem() const { return -1; }
  virtual void SetCurrentItem(int /*item*/) {}
  // Solution window: whether its tab strip is shown.
  virtual bool TabsShown() const { return true; }
  virtual void Print(LinePrinter& lp, int item, const PrintContext& context) = 0;
};

void RegisterPrintableWindow(int windowNo, PrintableWindow* window);  // nullptr removes it
PrintableWindow* PrintableWindowAt(int windowNo);

// The title of a job of the open document: its file name (without the
// folder when the path is longer than 72 characters), "(Untitled)" when it
// has none.
std::string PrintJobTitle();

// In a distributable program the document's access flags decide which
// windows may be printed (all allowed until the document says otherwise).
struct DistributableAccessRec {
  bool lookupTables = true;
  bool arraysAndIntegrals = true;
  bool report = true;
  bool solutionAndResiduals = true;
  bool equationsVisible = true;
  bool formattedVisible = true;
};
DistributableAccessRec& DistributableAccess();

enum class BoxState { Unchecked, Checked, Grayed };

struct PrintBox {
  int windowNo = 0;
  const char* caption = "";
  bool mayGray = false;
  bool enabled = false;
  BoxState state = BoxState::Unchecked;
  bool Chosen() const { return enabled && state != BoxState::Unchecked; }
};

// ---- The selection of one window's items ----

class PrintSelectModel {
 public:
  // windowNo: 2 Solution, 4 Parametric, 6 Lookup, 7 Diagram, 8 Arrays,
  // 9 Plots, 10 Integral.
  explicit PrintSelectModel(int windowNo);
  const std::string& Caption() const { return caption_; }
  int HelpContext() const { return help_; }
  const std::vector<std::string>& Items() const { return items_; }
  bool Checked(int i) const { return checks_[static_cast<size_t>(i)]; }
  void SetChecked(int i, bool on) { checks_[static_cast<size_t>(i)] = on; }
  void Toggle(int i) { SetChecked(i, !Checked(i)); }
  // OK: the checks become the items' marks; answers the box state.
  BoxState Accept();
  // All / None: every item checked (unchecked), then OK.
  BoxState All();
  BoxState None();
  // Cancel: every mark as it was; answers the state from before.
  BoxState Cancel();

 private:
  PrintableWindow* window_;
  std::string caption_;
  int help_ = 0;
  std::vector<std::string> items_;
  std::vector<bool> checks_, held_;
};

// ---- The Print dialog ----

class PrintDialogModel {
 public:
  PrintDialogModel();
  // The boxes in printing order.
  std::array<PrintBox, 11>& Boxes() { return boxes_; }
  const std::array<PrintBox, 11>& Boxes() const { return boxes_; }
  PrintBox* Box(int windowNo);
  bool lineNumbers = false, pageBreaks = false, color = true;
  int copies = 1;
  bool allPages = true;
  std::string pageRange;
  bool doReset = true;

  // Sets every box from the windows and the document's choices (when
  // doReset), the page range and options from the document.
  void Activate();
  // A click on a box. For a window with several items answers true and
  // leaves the box to the selection dialog (ApplySelection); otherwise
  // toggles the box (and the one item's mark).
  bool Click(int windowNo);
  void ApplySelection(int windowNo, BoxState state);
  void UnselectAll();

  // Checks the page range: false (error 376 set) when it is not valid.
  bool CheckPageRange();
  // Prints the chosen windows on one job of the surface. stop is asked
  // before each window (the progress window's Abort); false when the job did
  // not start (the caller reports message 412). macroLine gets the PRINT line.
  bool Print(PrintSurface& surface, const std::function<bool()>& stop, std::string* macroLine = nullptr);
  bool aborted = false;

 private:
  void SetItemsBox(PrintBox& b, PrintableWindow* w, bool markCurrentFirst);
  std::array<PrintBox, 11> boxes_;
};

}  // namespace zor
