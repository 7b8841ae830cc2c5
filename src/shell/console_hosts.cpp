#include "shell/console_hosts.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/engine.h"
#include "core/abort.h"
#include "shell/program.h"
#include "core/errors.h"
#include "core/prefs.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/textutil.h"
#include "core/unattended.h"
#include "core/write_access.h"
#include "solver/blocking.h"
#include "windows/solution/debug_pages.h"
#include "windows/solution/residuals_listing.h"

namespace zor {

namespace {
std::atomic<int> g_interruptCount{0};
// Each Ctrl-C is a cancel request of the run (counted: a macro's ONERROR
// takes the first one only).
extern "C" void OnInterrupt(int) {
  g_interruptCount.fetch_add(1);
  RequestCancel();
}
}  // namespace

void ConsoleEditor::SetText(const std::string& t) {
  TextBufferEditor::SetText(t);
  selected_ = false;
}

void ConsoleEditor::SetTextWithHighlights(const std::string& t, const std::vector<TextHighlight>& h) {
  TextBufferEditor::SetTextWithHighlights(t, h);
  selected_ = false;
}

void ConsoleEditor::Select(int s, int e) {
  TextBufferEditor::Select(s, e);
  selected_ = false;
}

void ConsoleEditor::SelectStatement(int s, int e) {
  TextBufferEditor::Select(s, e);
  selected_ = true;
}

std::string ConsoleEditor::TakeSelectedStatement() {
  if (!selected_) return {};
  selected_ = false;
  const std::string t = Text();
  const size_t from = std::min(static_cast<size_t>(std::max(SelectionStart(), 0)), t.size());
  const size_t to = std::min(from + static_cast<size_t>(std::max(SelectionLength(), 0)), t.size());
  // Line numbers count CR LF, LF and CR line ends, as the editor shows them.
  int line = 1;
  for (size_t i = 0; i < from; ++i)
    if (t[i] == '\n' || (t[i] == '\r' && (i + 1 >= t.size() || t[i + 1] != '\n'))) ++line;
  // The selected statement, or the whole line when nothing is selected; one
  // line of at most 200 bytes.
  size_t a = from, b = to;
  if (a == b) {
    a = t.find_last_of("\r\n", a == 0 ? std::string::npos : a - 1);
    a = a == std::string::npos || from == 0 ? 0 : a + 1;
    b = t.find_first_of("\r\n", from);
    if (b == std::string::npos) b = t.size();
  }
  std::string stmt = t.substr(a, b - a);
  for (char& c : stmt)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  stmt = Trim(stmt);
  if (stmt.size() > 200) stmt = CutUtf8(stmt, 200) + "...";
  if (stmt.empty()) return {};
  return "Line " + std::to_string(line) + ": " + stmt;
}

namespace {

// Line n (1-based) of the Equations text, trimmed; "" when there is none.
std::string EquationsLine(int n) {
  const std::string all = Editor().Text();
  size_t start = 0;
  for (int k = 1; k < n && start != std::string::npos; ++k) {
    start = all.find('\n', start);
    if (start != std::string::npos) ++start;
  }
  if (n < 1 || start == std::string::npos || start > all.size()) return {};
  const size_t end = all.find('\n', start);
  return Trim(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

std::string StatementText(const EquationRec& e) {
  std::string t = e.PEqn;
  if (!t.empty() && t[0] == '~') t.erase(0, 1);
  // The equations a module call adds (the one joining each parameter to its
  // argument, the copies of the module's) are named by the line the user
  // wrote: the CALL, or the module's own equation.
  if (!t.empty() && t[0] == '@') {
    const std::string own = EquationsLine(e.LineNo);
    if (!own.empty()) t = own;
  }
  // The output of a procedure's or subprogram's CALL: the CALL as written.
  FixCall(t, e);
  return "line " + std::to_string(e.LineNo) + " (" + CutUtf8(t, 120) + ")";
}

// What the Debug window would list for the Main set: the unknowns that no
// equation is left to determine and the equations left over.
std::string DebugWindowLine() {
  BlockRec& main = MainBlock();
  const StructuralMismatch m = FindStructuralMismatch(main);
  std::string out;
  const size_t kMaxItems = 10;
  if (!m.unmatchedVariables.empty()) {
    out += "no equation is left to determine ";
    for (size_t i = 0; i < m.unmatchedVariables.size() && i < kMaxItems; ++i)
      out += (i ? ", " : "") + main.Var(m.unmatchedVariables[i]).Name;
    if (m.unmatchedVariables.size() > kMaxItems) out += ", ...";
  }
  if (!m.unmatchedEquations.empty()) {
    if (!out.empty()) out += "; ";
    out += "no variable is left to be determined by ";
    std::vector<std::string> listed;
    for (const EquationRec* e : m.unmatchedEquations) {
      const std::string text = StatementText(*e);
      if (std::find(listed.begin(), listed.end(), text) == listed.end()) listed.push_back(text);
    }
    for (size_t i = 0; i < listed.size() && i < kMaxItems; ++i) out += (i ? ", " : "") + listed[i];
    if (listed.size() > kMaxItems) out += ", ...";
  }
  return out.empty() ? std::string() : "The Debug window would show: " + out + ".";
}

// What the Computational Flow window would show of the block that failed:
// the equations that must be solved together with the one that failed.
std::string FlowWindowLine() {
  BlockRec& main = MainBlock();
  const EquationRec* failed = main.LastEqnHndl;
  if (failed == nullptr || failed->Block <= 0) return {};
  std::string out;
  int n = 0;
  // A copy of an equation (the one a single unknown is solved by) names the
  // line of its original: each line is listed once.
  std::vector<std::string> listed;
  for (const auto& e : main.Equations) {
    if (!e || e->Skip || e->Block != failed->Block) continue;
    const std::string text = StatementText(*e);
    if (std::find(listed.begin(), listed.end(), text) != listed.end()) continue;
    listed.push_back(text);
    if (++n > 10) {
      out += ", ...";
      break;
    }
    out += (n > 1 ? ", " : "") + text;
  }
  if (out.empty()) return {};
  return "The Computational Flow window would show Block " + std::to_string(failed->Block) +
         ", the equations solved together: " + out + ".";
}

// What the Debug window would list after equations were left constrained:
// the variables held at a limit and the equations not solved to tolerance.
std::string ConstrainedWindowLine() {
  DebugMemory memory;
  const DebugPage p = BuildDebugPage(kDebugModeConstrained, nullptr, memory);
  auto list = [](const std::vector<std::string>& items) {
    const size_t kMaxItems = 10;
    std::string out;
    for (size_t i = 0; i < items.size() && i < kMaxItems; ++i) out += (i ? ", " : "") + items[i];
    if (items.size() > kMaxItems) out += ", ...";
    return out;
  };
  std::string out;
  if (!p.constrainedVariables.empty()) out += "variables at a limit " + list(p.constrainedVariables);
  if (!p.constrainedEquations.empty())
    out += (out.empty() ? "" : "; ") + std::string("equations not solved ") + list(p.constrainedEquations);
  return out.empty() ? std::string() : "The Debug window would show: " + out + ".";
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

namespace {

// The variable limit's message sends the user to the Options menu's purge
// command and to Help, which a console run has not (and each run compiles
// afresh, with no variables left over to purge): it says what holds here.
std::string ForTheConsole(const std::string& text) {
  static const std::string kLimit = std::string(MessageText(kMsgTooManyVariables)).substr(0, 30);
  static const std::string kPurge = "  Memory for variables that are no longer in use";
  const size_t p = text.find(kPurge);
  if (text.rfind(kLimit, 0) != 0 || p == std::string::npos) return text;
  return text.substr(0, p) + "  The limit is fixed: the console program cannot raise it.";
}

// The questions a message may end with that offer a window or a search a
// person would answer, and what that window would have shown (nullptr:
// nothing to add). The console asks nothing: it answers No, prints the
// message without the question and then the window's line.
struct WindowQuestion {
  std::string tail;
  std::string (*shown)();
};

const std::vector<WindowQuestion>& WindowQuestions() {
  static const std::vector<WindowQuestion> questions = {
      {Trim(LoadMessage(kMsgShowDebugQuestion)), DebugWindowLine},
      {"Show Computational Flow Window?", FlowWindowLine},
      {Trim(LoadMessage(kMsgMoreInformationQuestion)), ConstrainedWindowLine},
      {"Do you want to browse to locate this file?", nullptr},
      {Trim(LoadMessage(kMsgAddRowsQuestion)), nullptr},
  };
  return questions;
}

}  // namespace

int ConsoleAlertHost::ShowMessage(const std::string& shownText, int kind, int) {
  std::string text = ForTheConsole(shownText);
  // Whether to double a search's call limit is asked of a person at a
  // window; here it is answered No unseen, and the search's report of the
  // limit it reached follows.
  if (Trim(text) == Trim(LoadMessage(kMsgOptimumNotFound))) return UnattendedAnswer(kind);
  const int answer = UnattendedAnswer(kind);
  const WindowQuestion* asked = nullptr;
  for (const WindowQuestion& q : WindowQuestions()) {
    const std::string t = Trim(text);
    if (t.size() > q.tail.size() && EndsWith(t, q.tail)) {
      text = Trim(t.substr(0, t.size() - q.tail.size()));
      asked = &q;
      break;
    }
  }
  // A file that is not there cannot be browsed for here: the question is
  // answered No and the run ends as failed rather than going on without the
  // file's statements or table.
  const bool error = MessageTypeOfKind(kind) == MsgType::Error || (asked != nullptr && asked->shown == nullptr);
  ++shown;
  if (error) {
    errors++;
    lastError = Trim(text);
  }
  std::fprintf(out_, "%s\n", text.c_str());
  if (editor != nullptr) {
    const std::string where = editor->TakeSelectedStatement();
    if (error && !where.empty()) std::fprintf(out_, "%s\n", where.c_str());
  }
  if (asked != nullptr && asked->shown != nullptr) {
    const std::string shown = asked->shown();
    if (!shown.empty()) std::fprintf(out_, "%s\n", shown.c_str());
  }
  return answer;
}

ConsoleWarningHost::ConsoleWarningHost(std::FILE* out) : out_(out) {}

void ConsoleWarningHost::AddWarning(const std::string& text) { gathered_.Add(text); }

void ConsoleWarningHost::Flush() {
  for (const std::string& text : gathered_.Take()) std::fprintf(out_, "Warning: %s\n", text.c_str());
}

ConsoleProgressHost::ConsoleProgressHost() {
  static const bool installed = [] {
    std::signal(SIGINT, OnInterrupt);
    return true;
  }();
  (void)installed;
}

// Ctrl-C reaches the run through RequestCancel, which every poll reads.
bool ConsoleProgressHost::AbortRequested() { return false; }

int ConsoleInterruptCount() { return g_interruptCount.load(); }

void ConsoleScreen::Start(const char* argv0, ProgramScreen* pictures) {
  ProgramSetup setup;
  setup.Engine.ProgramFolder = ProgramFolderOfExecutable(argv0);
  setup.Engine.ReadPreferences = true;
  setup.Engine.Hosts.Alerts = &alerts;
  setup.Engine.Hosts.Warnings = &warnings;
  setup.Engine.Hosts.Progress = &progress;
  setup.Engine.Hosts.Editor = &editor;
  setup.Screen = pictures;
  alerts.editor = &editor;
  StartProgram(setup);
  // A preferences file that could not be read is said once; the command
  // goes on with the factory settings.
  ReportStartupPreferencesProblem();
}

}  // namespace zor
