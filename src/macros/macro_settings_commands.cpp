// The macro commands that change settings and variable information and run
// the main window's commands: UNITS, STOPCRIT, VARINFO, DEFVARINFO,
// UPDATEGUESS, RESETGUESS, LOADLIBRARY (and the recorded LoadLib), NEW,
// SHOW and HIDE.
#include "macros/macro_settings_commands.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "app/commands.h"
#include "app/userlib/outside_loader.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/run_context.h"
#include "core/textutil.h"
#include "core/values.h"
#include "equations/compile_state.h"
#include "equations/directives.h"
#include "equations/library_context.h"
#include "equations/varinfo_directive.h"
#include "equations/vartable.h"
#include "macros/macro_arguments.h"
#include "plots/model/plot_list.h"
#include "tables/table_model.h"

namespace zor {

namespace {

// The display letters: E exponential, F fixed, H hidden, others automatic.
// F and E take the digits after the letter (all of them: F10 is not F1); a
// letter without them keeps the digits it had. More digits than a format
// takes fail the statement (named in it) and change nothing.
bool ApplyDisplay(const std::string& command, const std::string& upper, DecForm& form) {
  if (upper.empty()) return true;
  int digits = form.Digits;
  if (upper[0] == 'E' || upper[0] == 'F') {
    if (ReadFormatDigits(std::string_view(upper).substr(1), digits) == FormatDigits::TooMany) {
      SetMacroError(command + ": DISPLAY=" + upper + " names more digits than a display format takes (0 to " +
                    std::to_string(kMaxDisplayDigits) + ").");
      return false;
    }
  }
  switch (upper[0]) {
    case 'E': form.Style = DecStyle::FloatDecimal; break;
    case 'F': form.Style = DecStyle::FixedDecimal; break;
    case 'H': form.Style = DecStyle::NoShow; break;
    default:
      form.Style = DecStyle::Auto;
      form.Digits = 3;
      return true;
  }
  form.Digits = static_cast<int16_t>(digits);
  return true;
}

// UNITS='text' or UNITS text: the quoted text, or the whole rest (reading
// then ends). False with error 343 for a missing closing quote.
bool ReadUnits(std::string& rest, const std::string& statement, std::string& units) {
  rest = TrimLeft(rest);
  if (!rest.empty() && rest[0] == '=') rest = TrimLeft(rest.substr(1));
  if (!rest.empty() && rest[0] == '\'') {
    const size_t end = rest.find('\'', 1);
    if (end == std::string::npos) {
      SetPlaceholder(1, "(" + statement + ")");
      SetError(kMsgUnmatchedQuote);
      return false;
    }
    units = rest.substr(1, std::min<size_t>(end - 1, 30));
    rest = TrimLeft(rest.substr(end + 1));
    return true;
  }
  units = Trim(rest).substr(0, 30);
  rest.clear();
  return true;
}


// Fails the statement with its own message.
void Refuse(const std::string& text) {
  StoredMessageText = text;
  SetError(kMsgStoredText);
}

}  // namespace

namespace {
// The value after a key (its "=" already taken), cut where $VarInfo cuts it,
// and the rest after it.
std::string TakeVarInfoValue(std::string& rest) {
  rest = TrimLeft(rest);
  std::string value = VarInfoValueAt(rest, 0);
  rest = rest.substr(std::min(rest.size(), value.size()));
  if (!rest.empty() && (rest[0] == ' ' || rest[0] == ListSeparator)) rest.erase(0, 1);
  return value;
}
}  // namespace

std::optional<double> ParseVarInfoValue(const std::string& text) {
  const std::string u = UpperCase(Trim(text));
  if (u.rfind("-INF", 0) == 0) return kOpenLower;
  if (u.rfind("INF", 0) == 0) return kOpenUpper;
  double v = 0;
  if (TryParseRealEitherForm(u, v)) return v;  // as $VarInfo reads its values
  return std::nullopt;
}

void MacroUnitsCommand(std::string& statement, MacroCommandContext& ctx) {
  if (UpperCase(statement).rfind("UNITS ", 0) != 0) return;
  ctx.handled = true;
  LogMacroStatement("Setting the Unit System to " + statement.substr(5), ctx);
  std::string rest = UpperCase(statement.substr(6)), word;
  UnitInfoRec& u = UnitInfo();
  const std::string before = UnitSystemKey();
  while (!rest.empty()) {
    NextToken(rest, word);
    if (word.empty()) continue;
    if (word == "C") u.Units = UnitType::SI, u.TUnits = TUnitType::CF;
    else if (word == "F") u.Units = UnitType::Eng, u.TUnits = TUnitType::CF;
    else if (word == "K") u.Units = UnitType::SI, u.TUnits = TUnitType::KR;
    else if (word == "R") u.Units = UnitType::Eng, u.TUnits = TUnitType::KR;
    else if (word == "KPA") u.Units = UnitType::SI, u.PUnits = PUnitType::kP;
    else if (word == "PSIA") u.Units = UnitType::Eng, u.PUnits = PUnitType::kP;
    else if (word == "BAR") u.Units = UnitType::SI, u.PUnits = PUnitType::baratm;
    else if (word == "ATM") u.Units = UnitType::Eng, u.PUnits = PUnitType::baratm;
    else if (word == "MASS") u.Specific = SpecificType::Mass;
    else if (word == "MOLAR") u.Specific = SpecificType::Molar;
    else if (word == "RAD") u.Trig = TrigType::Radians;
    else if (word == "DEG") u.Trig = TrigType::Degrees;
    else if (word == "PA") u.Units = UnitType::SI, u.PUnits = PUnitType::Pa;
    else if (word == "MPA") u.Units = UnitType::SI, u.PUnits = PUnitType::MPa;
    else if (word == "J") u.Units = UnitType::SI, u.EUnits = EnergyType::Joule;
    else if (word == "KJ") u.Units = UnitType::SI, u.EUnits = EnergyType::kJoule;
    // The system alone, as the help writes it (UNITS SI C kPa ...).
    else if (word == "SI") u.Units = UnitType::SI;
    else if (word == "ENG") u.Units = UnitType::Eng;
    else {
      // A word that sets nothing is a mistake in the macro: the words read
      // before it stand.
      Refuse("UNITS: " + word + " is not a unit word (SI, ENG, C, F, K, R, KPA, PSIA, BAR, ATM, MASS, MOLAR, RAD, DEG, "
             "PA, MPA, J or KJ).");
      break;
    }
  }
  u.RDConv = u.Trig == TrigType::Degrees ? kDegreesToRadians : 1.0;
  // Another system: the next CHECK or calculation compiles in it (as the
  // Unit System dialog does at once), which gives the variables its units.
  if (UnitSystemKey() != before) EquationsCompiled = false;
  MarkDocumentChanged();
}

void MacroStopCritCommand(std::string& upper, MacroCommandContext& ctx) {
  std::string rest = upper, word;
  NextToken(rest, word);
  if (word != "STOPCRIT") return;
  ctx.handled = true;
  LogMacroStatement(rest, ctx);
  // Read as $StopCriteria reads them, with the macro's "IT 100" as well: a
  // word that is no criterion, or a value that is not one, fails the
  // statement and changes nothing.
  std::string bad;
  if (!ReadStopCriteria(rest, true, StopCriteria(), bad)) {
    Refuse("STOPCRIT: " + bad + " is not a stop criterion (IT, RES, VAR or TIME = a whole number of iterations from 1 "
           "to 32767, tolerances from 0 to 1, whole seconds from 1).");
    return;
  }
  MarkDocumentChanged();
}

void MacroVarInfoCommand(std::string& statement, MacroCommandContext& ctx) {
  const std::string upper = UpperCase(statement);
  if (upper.rfind("VARINFO", 0) != 0 || (upper.size() > 7 && upper[7] != ' ' && upper[7] != '\t')) return;
  ctx.handled = true;
  const size_t blank = upper.find(' ');
  if (blank == std::string::npos) return;
  std::string rest = TrimLeft(upper.substr(blank + 1)), name;
  NextToken(rest, name);
  BlockRec* block = &MainBlock();
  if (const size_t slash = name.find('/'); slash != std::string::npos) {
    const std::string blockName = name.substr(0, slash);
    block = nullptr;
    for (const auto& b : Blocks().blocks)
      if (b && EqualNoCase(b->Name, blockName)) block = b.get();
    if (block == nullptr) {
      SetPlaceholder(1, name);
      SetError(kMsgVariableMissing);
      return;
    }
    name = name.substr(slash + 1);
  }
  // Information for a name that is no variable would go nowhere (the
  // next compile drops a variable no equation uses): it is refused.
  const int k = VariableIndexByName(*block, UpperCase(name));
  if (ErrorState > 0) return;
  if (k < 1) {
    SetPlaceholder(1, name);
    SetError(kMsgVariableMissing);
    return;
  }
  BlockRec& held = CurrentBlock();
  SetCurrentBlock(block == &MainBlock() ? nullptr : block);
  VariableRec& v = block->Var(k);
  std::string log = "Setting VarInfo for " + v.Name + ":";
  // A value: a signed number, INF, or a variable's rounded value; a word that
  // is neither stops with 363 and stores nothing.
  auto value = [&](const std::string& text, double& out) {
    if (const auto parsed = ParseVarInfoValue(text)) {
      out = *parsed;
      return true;
    }
    const double n = MacroNumberArgument(text);
    if (n != kUndefined) {
      out = n;
      return true;
    }
    SetPlaceholder(1, statement);
    SetError(kMsgVarInfoInstruction);
    return false;
  };
  std::string word;
  while (!rest.empty() && ErrorState == 0) {
    // A value on its own (the guess) is cut where $VarInfo cuts it as well.
    rest = TrimLeft(rest);
    const char c = rest.empty() ? ' ' : rest[0];
    if (IsDigit(c) || c == '-' || c == '+' || c == '.' || c == DecimalSeparator)
      word = TakeVarInfoValue(rest);
    else
      NextToken(rest, word);
    std::string arg;
    if (word == "GUESS" || word == "LOWER" || word == "UPPER") {
      arg = TakeVarInfoValue(rest);
      double x = 0;
      if (!value(arg, x)) break;
      (word == "GUESS" ? v.Guess : word == "LOWER" ? v.Lower : v.Upper) = x;
      log += "  " + std::string(word == "GUESS" ? "Guess=" : word == "LOWER" ? "Lower=" : "Upper=") + arg;
    } else if (word == "DISPLAY") {
      NextToken(rest, arg);
      if (!arg.empty()) log += "  Format=" + arg;
      if (!ApplyDisplay("VARINFO", arg, v.DisplayF)) break;
    } else if (word == "UNITS") {
      std::string units;
      if (!ReadUnits(rest, statement, units)) break;
      v.Units = units;
      log += "  Units=" + units;
    } else if (!word.empty()) {
      double x = 0;
      if (!value(word, x)) break;
      v.Guess = x;
    }
  }
  LogMacroStatement(log, ctx);
  SetCurrentBlock(&held == &MainBlock() ? nullptr : &held);
  MarkDocumentChanged();
}

void MacroDefVarInfoCommand(std::string& statement, MacroCommandContext& ctx) {
  const std::string upper = UpperCase(statement);
  if (upper.rfind("DEFVARINFO", 0) != 0 || (upper.size() > 10 && upper[10] != ' ' && upper[10] != '\t')) return;
  ctx.handled = true;
  const size_t blank = statement.find(' ');
  if (blank == std::string::npos) return;
  std::string rest = TrimLeft(statement.substr(blank + 1)), letter;
  NextToken(rest, letter);
  letter = UpperCase(letter);
  if (letter.empty() || letter[0] < 'A' || letter[0] > 'Z') {
    SetPlaceholder(1, statement);
    SetError(kMsgUnrecognizedCommand);
    return;
  }
  DefaultVarInfoRec& d = DefaultVarInfo()[static_cast<size_t>(letter[0] - 'A')];
  std::string log = "Setting Default VarInfo for " + letter.substr(0, 1) + "  ";
  auto value = [&](const std::string& text, double& out) {
    if (const auto parsed = ParseVarInfoValue(text)) {
      out = *parsed;
      return true;
    }
    SetPlaceholder(1, statement);
    SetError(kMsgVarInfoNumber);
    return false;
  };
  std::string word;
  while (!rest.empty() && ErrorState == 0) {
    NextToken(rest, word);
    const std::string key = UpperCase(word);
    std::string arg;
    if (key == "GUESS" || key == "LOWER" || key == "UPPER") {
      NextToken(rest, arg);
      if (arg.empty()) break;
      double x = 0;
      if (!value(arg, x)) break;
      (key == "GUESS" ? d.Guess : key == "LOWER" ? d.Lower : d.Upper) = x;
      log += std::string(key == "GUESS" ? "Guess=" : key == "LOWER" ? "Lower=" : "Upper=") + arg + "  ";
    } else if (key == "DISPLAY") {
      NextToken(rest, arg);
      if (!ApplyDisplay("DEFVARINFO", UpperCase(arg), d.DisplayF)) break;
    } else if (key == "UNITS") {
      std::string units;
      if (!ReadUnits(rest, statement, units)) break;
      d.Units = units;
    } else if (!word.empty()) {
      double x = 0;
      if (!value(word, x)) {
        SetPlaceholder(1, statement);
        SetError(kMsgDefVarInfoInstruction);
        break;
      }
      d.Guess = x;
    }
  }
  LogMacroStatement(log, ctx);
  MarkDocumentChanged();
}

void MacroGuessCommand(std::string& upper, MacroCommandContext& ctx) {
  if (upper.rfind("UPDATEGUESS", 0) == 0) {
    ctx.handled = true;
    LogMacroStatement("Updating guess values", ctx);
    // The guesses are taken from a solution, never from the last iteration
    // of a Solve that found none.
    if (RefusedWithoutSolution("UPDATEGUESS", "there is no solution to take the guesses from")) return;
    Commands().Run("UpdateGuesses");
  } else if (upper.rfind("RESETGUESS", 0) == 0) {
    ctx.handled = true;
    LogMacroStatement("Resetting guess values", ctx);
    Commands().Run("ResetGuesses");
  }
}

void MacroLoadLibraryCommand(std::string& statement, MacroCommandContext& ctx) {
  std::string rest = statement, word;
  NextToken(rest, word);
  // LoadLib is the word the Load Library command records.
  const std::string key = UpperCase(word);
  if (key != "LOADLIBRARY" && key != "LOADLIB") return;
  ctx.handled = true;
  std::string file = key == "LOADLIB" ? Trim(rest) : std::string();
  if (key == "LOADLIBRARY") {
    NextToken(rest, file);
    file = ResolveMacroString(file);
  }
  const auto found = LocateFile(file);
  if (!found) {
    SetPlaceholder(1, file);
    SetError(kMsgLibraryNotLoaded);
    return;
  }
  LogMacroStatement("Loading library file " + file, ctx);
  // The user's macro picks the file it names; a name found only in a search
  // folder (the folder of a document opened before, which may have come from
  // someone else) is no pick: native code loads from there only as from a
  // document's $INCLUDE, out of the user-library folders.
  const std::optional<std::string> named = ResolvePath(UnquoteView(file));
  const bool picked = named && IsRegularFile(*named);
  const int errorsBefore = LibraryErrorCount();
  LoadExternalLibrary(*found, true,
                      ActiveRun().DocumentMacro ? LibraryRequest::DocumentMacro
                      : picked                  ? LibraryRequest::Chosen
                                                : LibraryRequest::Include);
  // Errors of the library's text were logged with its file and line; the
  // statement fails with them.
  if (ErrorState == 0 && LibraryErrorCount() != errorsBefore) {
    SetPlaceholder(1, file);
    SetError(kMsgLibraryNotLoaded);
    // The statement's message says why, as the log does.
    if (!LastLibraryErrorText().empty()) {
      StoredMessageText = LoadMessage(kMsgLibraryNotLoaded) + "  " + LastLibraryErrorText();
      ErrorState = kMsgStoredText;
    }
  }
}

void MacroNewCommand(std::string& upper, MacroCommandContext& ctx) {
  if (Trim(upper) != "NEW") return;
  ctx.handled = true;
  LogMacroStatement(upper, ctx);
  const bool ran = Commands().Run("New");
  // New leaves an empty, saved document; a document still unsaved is one
  // the save question kept (the question's refusal says why while a run
  // goes on; the command socket's statements hear it here).
  if (ran && ErrorState == 0 && !DocumentSaved())
    SetMacroError("The open document has unsaved changes: it was kept, not emptied.");
}

namespace {

// The tab an argument names: a caption (any case) or a number 1..count.
int TabArgument(std::string argument, int count, const std::function<std::string(int)>& caption) {
  if (!argument.empty() && argument.back() == '$') {
    std::string value;
    if (MainStringVariable(argument, value)) argument = value;
  }
  StripQuotes(argument);
  argument = UpperCase(argument);
  for (int i = 1; i <= count; ++i)
    if (UpperCase(caption(i)) == argument) return i;
  int n = 0;
  bool ok = false;
  if (!argument.empty() && argument[0] >= '1' && argument[0] <= '9') TryParseInteger(argument, n, ok);
  return ok && n >= 1 && n <= count ? n : 0;
}

}  // namespace

void MacroShowHideCommand(std::string& upper, MacroCommandContext& ctx) {
  std::string rest = upper, word;
  NextToken(rest, word);
  const bool show = word == "SHOW" || word == "SHOWWINDOW";
  if (!show && word != "HIDE" && word != "HIDEWINDOW") return;
  ctx.handled = true;
  std::string window, argument;
  NextToken(rest, window);
  NextToken(rest, argument);
  auto starts = [&](const char* head) { return window.rfind(head, 0) == 0; };
  // The window names WindowHost knows, with the command that shows each.
  static constexpr struct {
    const char* head;
    const char* name;
    const char* command;
  } kWindows[] = {
      {"ZOR", "Main", ""},
      {"EQUATION", "Equations", "ShowEquations"},
      {"FORMAT", "Formatted", "ShowFormatted"},
      {"SOLUTION", "Solution", "ShowSolution"},
      {"RESID", "Residuals", "ShowResiduals"},
      {"COMP", "CompFlow", "ShowResiduals"},
      {"PARAM", "Parametric", "ShowParametric"},
      {"LOOK", "Lookup", "ShowLookup"},
      {"ARRAY", "Arrays", "ShowArrays"},
      {"INTEG", "Integral", "ShowIntegralTable"},
      {"DIAG", "Diagram", "ShowDiagram"},
      {"PLOT", "Plot", "ShowPlotWindow"},
  };
  for (const auto& w : kWindows) {
    if (!starts(w.head)) continue;
    const std::string head = w.head;
    if (show) {
      // The table or plot the argument names becomes current first.
      if (head == "PARAM" || head == "LOOK") {
        const int kind = head == "PARAM" ? kTableParametric : kTableLookup;
        if (TableCount(kind) == 0) continue;
        if (TableCount(kind) > 1) {
          const int id = TabArgument(argument, TableCount(kind), [kind](int i) { return TableByID(kind, i)->Name; });
          if (id >= 1) SelectTable(kind, id);
        }
      } else if (head == "PLOT" && Plots().Count() > 1) {
        const int n = TabArgument(argument, Plots().Count(), [](int i) { return Plots().Tab(i)->UserCaption; });
        if (n >= 1) Plots().Select(n - 1);
      }
      if (*w.command == '\0' || !Commands().Run(w.command)) Windows().ShowWindow(w.name);
    } else {
      Windows().HideWindow(w.name);
    }
    break;
  }
  LogMacroStatement(upper, ctx);
}

void RegisterMacroSettingsCommands() {
  RegisterMacroCommand(4, MacroUnitsCommand);
  RegisterMacroCommand(14, MacroVarInfoCommand);
  RegisterMacroCommand(15, MacroDefVarInfoCommand);
  RegisterMacroCommand(16, MacroLoadLibraryCommand);
  RegisterMacroCommand(21, MacroNewCommand);
  RegisterMacroCommand(22, MacroGuessCommand);
  RegisterMacroCommand(23, MacroGuessCommand);
  RegisterMacroCommand(26, MacroStopCritCommand);
  RegisterMacroCommand(42, MacroShowHideCommand);
  RegisterMacroCommand(43, MacroShowHideCommand);
}

}  // namespace zor
