// PRINT and PRINTSETUP: one line-printer job over the windows' print
// routines (reports/print/print_plan.h), on the surface the installed
// MacroPrintService gives.
#include "macros/macro_print_commands.h"

#include <optional>
#include <vector>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/numtext.h"
#include "core/print_options.h"
#include "core/textutil.h"
#include "equations/driver.h"
#include "equations/solution_state.h"
#include "macros/macro_arguments.h"
#include "plots/model/hot_wire.h"
#include "plots/model/plot_list.h"
#include "reports/print/line_printer.h"
#include "reports/print/print_plan.h"
#include "tables/table_model.h"

namespace zor {

std::unique_ptr<PrintSurface> MacroPrintService::OpenJobSurface(std::string& reason) {
  reason = kMacroPrintingNotAvailable;
  return nullptr;
}

bool MacroPrintService::DiagramPicture(std::vector<uint8_t>&, std::string& reason) {
  reason = "pictures of the Diagram are not available";
  return false;
}

namespace {

MacroPrintService g_noPrinting;
// The installed service: one for the process, as the other hosts.
MacroPrintService* g_printing = &g_noPrinting;

bool HasWord(const std::string& token, const char* word) { return token.rfind(word, 0) == 0; }

// The number after a word (PAR2, PLOT12): up to a blank.
std::optional<int32_t> NumberAfter(const std::string& token, size_t n) {
  std::string text = token.substr(n);
  if (const size_t blank = text.find(' '); blank != std::string::npos) text.resize(blank);
  return GroupedStrToInt(text);
}

void PrintFailed(const char* what) {
  SetPlaceholder(1, what);
  SetError(kMsgPrintFailed);
}

// One PRINT job: prints items until the statement is used up or an error
// is set; the job is ended by the caller.
class PrintRun {
 public:
  PrintRun(LinePrinter& lp, std::string& words) : lp_(lp), words_(words) {}

  // False when the command stops (an error is set, or a bad table number).
  bool Item(const std::string& token) {
    if (HasWord(token, "DIAG")) return Window(kPrintDiagram, 0, " DIAG");
    if (HasWord(token, "EQU")) return Window(kPrintEquations, -1, " EQU");
    if (HasWord(token, "FOR")) {
      if (!SolutionAvailable()) EnsureCompiled(false);
      if (ErrorState > 0) return false;
      return Window(kPrintFormatted, -1, " FOR");
    }
    if (HasWord(token, "SOL")) {
      if (!SolutionAvailable()) return PrintFailed("Solution"), false;
      return Window(kPrintSolution, 0, " SOL");
    }
    if (HasWord(token, "RES")) {
      if (!SolutionAvailable()) return PrintFailed("Residuals"), false;
      return Window(kPrintResiduals, -1, " RES");
    }
    if (HasWord(token, "PAR")) return Table(token, 3, kTableParametric, kPrintParametric, "Parametric Table Window", " PAR");
    if (HasWord(token, "LOOK")) return Table(token, 4, kTableLookup, kPrintLookup, "Lookup Table Window", " LOOK");
    // The Arrays and Integral tables are made by a solve: without a
    // solution of the equations as they stand neither is printed.
    if (HasWord(token, "ARR")) {
      if (TableCount(kTableArrays) > 0 && RefusedTableWithoutSolution("PRINT", kTableArrays, "print"))
        return false;
      return Table(token, 3, kTableArrays, kPrintArrays, "Arrays Table Window", " ARR");
    }
    if (HasWord(token, "INT")) {
      if (TableCount(kTableIntegral) > 0 && RefusedTableWithoutSolution("PRINT", kTableIntegral, "print"))
        return false;
      return Integrals();
    }
    if (HasWord(token, "PLOT")) return Plot(token);
    return true;  // any other word is skipped
  }

 private:
  bool Window(int windowNo, int item, const char* word) {
    if (PrintableWindow* w = PrintableWindowAt(windowNo)) {
      w->Print(lp_, item, PrintContext{});
      lp_.BlankLine();
    }
    words_ += word;
    return ErrorState == 0;
  }

  bool Table(const std::string& token, size_t n, int kind, int windowNo, const char* what, const char* word) {
    if (TableCount(kind) == 0) return PrintFailed(what), false;
    std::optional<int32_t> id = NumberAfter(token, n);
    // The Arrays table is one table: a missing number means it.
    if (!id && kind == kTableArrays) id = 1;
    if (!id) {
      // A word that only begins like a table (PARAMETRIC) names nothing to
      // print: the job would come out blank, so the command says so.
      SetMacroError("PRINT: " + token + " is no item to print; a table is printed by its number (" +
                    token.substr(0, n) + "1)");
      return false;
    }
    if (*id < 1 || *id > TableCount(kind)) return false;
    SelectTable(kind, *id);
    return TableOnJob(windowNo, *id, std::string(word) + std::to_string(*id));
  }

  bool TableOnJob(int windowNo, int id, const std::string& word) {
    PrintableWindow* w = PrintableWindowAt(windowNo);
    if (w != nullptr) {
      // A table never starts in the last seven lines of a page.
      lp_.BlankLine();
      const int page = lp_.PageNo();
      while (lp_.LineNo() >= lp_.LinesPerPage() - 7 && lp_.PageNo() == page) lp_.AdvancePrintLines(1);
      w->Print(lp_, id - 1, PrintContext{});
      lp_.BlankLine();
    }
    words_ += word;
    return ErrorState == 0;
  }

  // INT: the Integral tables chosen for printing (the Print dialog's
  // selection, which its recorded line does not name), else the current
  // one; the tables print once however many INT words follow.
  bool Integrals() {
    if (integralsDone_) return true;
    integralsDone_ = true;
    if (TableCount(kTableIntegral) == 0) return PrintFailed("Integral Table Window"), false;
    std::vector<int> ids;
    for (int id = 1; id <= TableCount(kTableIntegral); ++id)
      if (const TableRec* t = TableByID(kTableIntegral, id); t != nullptr && t->PrintSelected) ids.push_back(id);
    if (ids.empty()) ids.push_back(CurrentTableID(kTableIntegral) > 0 ? CurrentTableID(kTableIntegral) : 1);
    for (int id : ids) {
      if (lp_.Stopped()) break;
      SelectTable(kTableIntegral, id);
      if (!TableOnJob(kPrintIntegral, id, " INT")) return false;
    }
    return true;
  }

  bool Plot(const std::string& token) {
    const int n = NumberAfter(token, 4).value_or(0);
    if (n < 1 || n > Plots().Count()) {
      // Prints nothing and is no error; the log names it as written.
      notFound_.push_back(token);
      return true;
    }
    PrintableWindow* w = PrintableWindowAt(kPrintPlots);
    if (w != nullptr) w->SetCurrentItem(n - 1);
    else Plots().Select(n - 1);
    RefreshHotWiredCurves(*Plots().Tab(n));
    if (w != nullptr) {
      w->Print(lp_, n - 1, PrintContext{});
      lp_.BlankLine();
    }
    words_ += " PLOT" + std::to_string(n);
    return ErrorState == 0;
  }


 public:
  // The items that named nothing to print (a plot that does not exist).
  const std::vector<std::string>& NotFound() const { return notFound_; }

 private:
  LinePrinter& lp_;
  std::string& words_;
  bool integralsDone_ = false;
  std::vector<std::string> notFound_;
};

}  // namespace

MacroPrintService& MacroPrinting() { return *g_printing; }
void InstallMacroPrintService(MacroPrintService* service) { g_printing = service != nullptr ? service : &g_noPrinting; }

void MacroPrintCommand(std::string& upper, MacroCommandContext& ctx) {
  std::string rest = upper, token;
  NextToken(rest, token);
  if (token != "PRINT") return;
  ctx.handled = true;
  MacroPrintService& service = MacroPrinting();
  std::string reason;
  std::unique_ptr<PrintSurface> surface = service.Available() ? service.OpenJobSurface(reason) : nullptr;
  if (surface == nullptr) {
    // A refused file has said why already.
    if (ErrorState == 0) SetMacroError(reason.empty() ? kMacroPrintingNotAvailable : reason);
    return;
  }
  const int heldFont = PrintFontNo;
  PrintFontNo = kPrintFontNormal;
  std::string words;
  std::vector<std::string> notFound;
  {
    LinePrinter lp(*surface);
    std::string title = PrintJobTitle();
    if (!RunningMacroName().empty()) title += " from " + RunningMacroName();
    if (!lp.BeginPrintJob(title, 1)) {
      PrintFontNo = heldFont;
      SetError(kMsgPrinterException);
      return;
    }
    PrintRun run(lp, words);
    while (!Trim(rest).empty() && ErrorState == 0) {
      NextToken(rest, token);
      if (!run.Item(token)) break;
    }
    // The job ends whatever stopped the command; a cancel ends the macro.
    notFound = run.NotFound();
    const bool cancelled = lp.Stopped() && AbortFlag;
    lp.EndPrintJob();
    if (cancelled) CheckUserAbort();
  }
  PrintFontNo = heldFont;
  LogMacroStatement("Printing" + words, ctx);
  for (const std::string& item : notFound) LogMacroStatement("PRINT " + item + " failed.  Plot not found", ctx);
  if (const std::string file = service.JobFile(); !file.empty()) {
    const auto [first, last] = service.JobPages();
    std::string pages;
    if (first > 0 && last > first) pages = ", pages " + std::to_string(first) + " to " + std::to_string(last);
    else if (first > 0) pages = ", page " + std::to_string(first);
    LogMacroStatement("Printed to the PDF file " + file + pages + " (the file is written when the macro ends)", ctx);
  }
}

void MacroPrintSetupCommand(std::string& upper, MacroCommandContext& ctx) {
  std::string rest = upper, token;
  NextToken(rest, token);
  if (token != "PRINTSETUP") return;
  ctx.handled = true;
  LogMacroStatement(upper, ctx);
  MacroPrintService& service = MacroPrinting();
  if (!service.Available()) {
    SetMacroError(kMacroPrintingNotAvailable);
    return;
  }
  while (!Trim(rest).empty()) {
    NextToken(rest, token);
    if (token == "PRINTER") {
      // The quoted name: after the opening quote up to the next quote.
      rest = TrimLeft(rest);
      while (!rest.empty() && rest[0] == '=') rest = TrimLeft(rest.substr(1));
      std::string name;
      if (!rest.empty()) {
        const size_t close = rest.find('\'', 1);
        if (close != std::string::npos) {
          name = rest.substr(1, close - 1);
          rest = TrimLeft(rest.substr(close + 1));
        } else {
          rest = rest.substr(1);
        }
      }
      if (const size_t on = name.find(" ON "); on != std::string::npos) name.resize(on);
      service.SelectPrinter(name);
    } else if (token == "ORIENTATION") {
      NextToken(rest, token);
      service.SetLandscape(token != "PORTRAIT");
    } else if (token == "COPIES") {
      NextToken(rest, token);
      service.SetCopies(MacroIntegerArgument(token));
    }
  }
}

void RegisterMacroPrintCommands() {
  RegisterMacroCommand(17, MacroPrintCommand);
  RegisterMacroCommand(25, MacroPrintSetupCommand);
}

}  // namespace zor
