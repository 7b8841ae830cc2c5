/*
 * Carries out the macro statements that show a box, beep, wait, check the equations and paste
 * table text. Each handler first tests whether the statement is its own and otherwise returns with
 * ctx.handled untouched; once it matches, it claims the statement before its arguments are looked
 * at. Screen and clipboard work goes through the host, and failures are left in the shared error
 * state, not returned.
 */
#include "macros/macro_dialog_commands.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/abort.h"
#include "core/errors.h"
#include "core/unattended.h"
#include "core/host.h"
#include "core/log_file.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "core/varupkeep.h"
#include "equations/driver.h"
#include "equations/vartable.h"
#include "macros/macro_arguments.h"
#include "tables/table_commands.h"
#include "tables/table_model.h"

namespace zor {

namespace {

bool HasHead(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

// The blank-separated words of a text.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t j = i;
    while (j < text.size() && text[j] != ' ') ++j;
    if (j > i) out.push_back(text.substr(i, j - i));
    i = j;
  }
  return out;
}

// The word passed must be in upper case, since just the statement's side is converted.
bool FirstWordIs(const std::string& statement, std::string_view word) {
  const std::vector<std::string> w = Words(statement);
  return !w.empty() && UpperCase(w[0]) == word;
}

void SyntaxError754() {
  SetPlaceholder(1, "MessageDialog");
  SetError(kMsgMacroCommandSyntax);
}

std::string Unquoted30(std::string s) {
  std::erase(s, '\'');
  return s.substr(0, std::min<size_t>(s.size(), 30));
}

}  // namespace

// Yes, No, Maybe gives {1, 3, 2}, and OK alone gives {0, 1, 0}. When the second caption is empty,
// a third one is not placed either.
std::array<int, 3> MacroBoxPlaces(const std::array<std::string, 3>& c) {
  if (c[1].empty()) return {0, c[0].empty() ? 0 : 1, 0};
  return {c[0].empty() ? 0 : 1, c[2].empty() ? 0 : 3, 2};
}

void MacroMessageDialogCommand(std::string& statement, MacroCommandContext& ctx) {
  const std::string u = UpperCase(statement);
  const size_t kw = u.find("MESSAGEDIALOG");
  if (kw == std::string::npos) return;
  ctx.handled = true;
  LogMacroStatement(statement, ctx);
  int target = 0;
  // An equals sign counts as an assignment when it stands before the keyword; a later one belongs
  // to the message.
  const size_t eq = statement.find('=');
  if (eq != std::string::npos && eq < kw) {
    std::string name = Trim(statement.substr(0, eq));
    name = name.substr(0, std::min<size_t>(name.size(), 30));
    // The index found here is used on MainBlock() below, so no other block may be current during
    // the lookup.
    SetCurrentBlock(nullptr);
    target = name.empty() ? 0 : FindOrAddVariable(name);
    if (target <= 0) {
      ClearError();
      SyntaxError754();
      return;
    }
  }
  std::string text = statement.substr(kw + 13);
  std::erase(text, '\'');
  const size_t paren = text.find('(');
  if (paren != std::string::npos) {
    text = text.substr(paren + 1);
    const std::string t = TrimRight(text);
    text = !t.empty() && t.back() == ')' ? t.substr(0, t.size() - 1) : t;
  }
  text = TrimLeft(text);
  std::array<std::string, 3> captions = {"OK", "Cancel", ""};
  if (!text.empty() && text[0] == '[') {
    const size_t close = text.find(']');
    if (close == std::string::npos) {
      SyntaxError754();
      return;
    }
    const std::vector<std::string> w = Words(text.substr(1, close - 1));
    if (!w.empty()) {
      // Written captions replace both defaults, while empty brackets keep OK and Cancel. From the
      // third word on, all words form one caption: [Yes No Not now] gives Yes, No and "Not now".
      captions = {Unquoted30(w[0]), w.size() > 1 ? Unquoted30(w[1]) : "", ""};
      std::string third;
      for (size_t i = 2; i < w.size(); ++i) third += (i > 2 ? " " : "") + w[i];
      captions[2] = Unquoted30(third);
    }
    // Skips the bracket and the one character after it. The test keeps substr from throwing when
    // the text ends at the bracket.
    text = close + 2 <= text.size() ? text.substr(close + 2) : std::string();
  }
  std::string message = Trim(text);
  if (!message.empty() && message.back() == ')') message.pop_back();
  const size_t dollar = message.find('$');
  // A lookup is tried when the first '$' is the last character, as in s$; "Cost $5" is shown as
  // written.
  if (dollar != std::string::npos && dollar + 1 == message.size()) {
    std::string value;
    if (MainStringVariable(message, value)) message = value;
  }
  const int answer = MacroScreen().ShowMessageBox(message, captions);
  if (target > 0) {
    VariableRec& v = MainBlock().Var(target);
    // The old value must be read before the answer overwrites it, because NoteMacroWrite needs it.
    const double before = v.Value;
    v.Value = answer;
    v.HoldValue = answer;
    // A negative InUse marks a macro-assigned variable; RESET sets it back to 0.
    v.InUse = -4;
    RemoveVariableReference(target);
    NoteMacroWrite(target, before);
  }
}

void MacroBeepCommand(std::string& statement, MacroCommandContext& ctx) {
  const std::string u = UpperCase(statement);
  // BEEP must end there or be followed by a blank or '{', so a name such as BEEPER is not taken.
  if (!HasHead(u, "BEEP") || (u.size() > 4 && u[4] != ' ' && u[4] != '{')) return;
  ctx.handled = true;
  LogMacroStatement(statement, ctx);
  const std::string arg = Trim(statement.substr(4));
  const std::optional<int32_t> n = GroupedStrToInt(arg);
  // A missing or unreadable number, or one outside 1 to 5, plays sound 0.
  MacroScreen().PlayEventSound(n && *n >= 1 && *n <= 5 ? *n : 0);
}

void MacroPauseCommand(std::string& statement, MacroCommandContext& ctx) {
  if (!FirstWordIs(statement, "PAUSE")) return;
  ctx.handled = true;
  const std::vector<std::string> w = Words(statement);
  double seconds = 0;
  // Starts as an error, so PAUSE without a number gets the same message as an unreadable one.
  int errorPos = 1;
  if (w.size() > 1) ParseReal(w[1], seconds, errorPos);
  if (errorPos != 0) {
    SetMacroError(LoadMessage(kMsgPauseNeedsSeconds));
    return;
  }
  // Waits in short slices, so that Escape and the Stop button end the wait.
  const double total = std::round(seconds * 1000);
  constexpr int kSlice = 50;
  // Counts the slices asked for, not clock time, so time spent on events comes on top. PAUSE 0.12
  // waits 50, 50 and 20 ms; zero or a negative number skips the loop.
  double waited = 0;
  while (waited < total && !AbortFlag && !MacroStopRequested()) {
    const int slice = static_cast<int>(std::min<double>(kSlice, total - waited));
    {
      // What the user does meanwhile (an edit, a command) is the user's.
      const UserTurnScope user;
      MacroScreen().Wait(slice);
      MacroScreen().ProcessEvents();
    }
    waited += slice;
    PollAbort();
  }
  // A stop request ends the wait without setting an error here; an abort does set one.
  if (AbortFlag) SetError(kMsgCancelled);
}

void MacroCheckCommand(std::string& statement, MacroCommandContext& ctx) {
  if (!FirstWordIs(statement, "CHECK")) return;
  ctx.handled = true;
  // A line of its own: what the check reports follows on the next lines.
  LogMacroStatement("CHECK", ctx);
  ClearError();
  EnsureCompiled(true);
}

void MacroPasteCommand(std::string& upper, MacroCommandContext& ctx) {
  const std::vector<std::string> w = Words(upper);
  if (w.empty() || w[0] != "PASTE") return;
  ctx.handled = true;
  int kind = 0, row = 1, col = 1;
  bool addRows = false;
  for (size_t i = 1; i < w.size(); ++i) {
    std::string t = w[i];
    if (t == "/A") {
      addRows = true;
      continue;
    }
    if (t.size() >= 2 && t.front() == '\'' && t.back() == '\'') t = t.substr(1, t.size() - 2);
    // The kind must come before the table's name, which is looked up within that kind. If no table
    // of the kind exists, kind stays 0 and nothing is pasted.
    if (t == "PARAMETRIC" && TableCount(kTableParametric) > 0) {
      kind = kTableParametric;
    } else if (t == "LOOKUP" && TableCount(kTableLookup) > 0) {
      kind = kTableLookup;
    } else if (kind != 0 && ExistingName(kind, t) > 0) {
      // PasteTableText gets no table name, so the named table is selected first. This test
      // precedes the Rn and Cn one, so a table called R2 wins over row 2.
      SelectTable(kind, ExistingName(kind, t));
    } else if (t.size() > 1 && (t[0] == 'R' || t[0] == 'C') && IsDigit(t[1])) {
      (t[0] == 'R' ? row : col) = MacroIntegerArgument(t.substr(1));
    }
  }
  if (kind == 0) return;
  LogMacroStatement(upper, ctx);
  TablePasteOptions options;
  options.macroAddRows = addRows;
  PasteTableText(kind, Clipboard().GetText(), row, col, options);
}

void RegisterMacroDialogCommands() {
  // This entry must receive upper-case text, since MacroPasteCommand compares words as they come;
  // the other handlers convert for themselves.
  RegisterMacroCommand(20, MacroPasteCommand);
  RegisterMacroCommand(49, MacroCheckCommand);
  RegisterMacroCommand(51, MacroPauseCommand);
  RegisterMacroCommand(62, MacroBeepCommand);
  RegisterMacroCommand(64, MacroMessageDialogCommand);
}

}  // namespace zor
