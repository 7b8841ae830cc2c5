#include "macros/macro_minmax_commands.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>

#include "analyses/minmax/minmax_dialog.h"
#include "analyses/minmax/minmax_rec.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/paths.h"
#include "core/programs.h"
#include "core/run_context.h"
#include "core/textutil.h"
#include "core/values.h"
#include "diagram/buttons.h"
#include "equations/vartable.h"
#include "macros/macro_arguments.h"
#include "tables/table_model.h"

namespace zor {

namespace {

// Reads the names and options of a min/max statement (the text after its
// keyword), applying each option as it comes.
class MinMaxReader {
 public:
  MinMaxReader(std::string rest, MinimizeRequest& q) : rest_(std::move(rest)), q_(q) {}

  // The next name that is not an option; "" at the end.
  std::string NextName() {
    std::string token;
    bool option = true;
    while (option && !rest_.empty() && ErrorState == 0) {
      NextToken(rest_, token);
      token = TrimLeft(token);
      option = !token.empty() && token[0] == '/';
      if (option) {
        ReadOption(UpperCase(token.substr(1)));
        token.clear();
      }
      rest_ = Trim(rest_);
    }
    return token;
  }
  bool Done() const { return rest_.empty(); }
  bool rowsGiven = false;

 private:
  void ReadOption(const std::string& option) {
    std::string value;
    if (option == "METHOD") {
      NextToken(rest_, value);
      q_.method = MinMaxMethodFromMacroWord(UpperCase(value), q_.method);
    } else if (option == "DIRECT") {
      // The dialog records its fifth method as this lone option.
      q_.method = kMethodDirect;
    } else if (option == "TABLE") {
      NextToken(rest_, value);
      const std::string name = ResolveMacroString(value);
      const int id = ExistingName(kTableParametric, name);
      if (id < 1) {
        SetPlaceholder(1, name);
        SetPlaceholder(2, "Parametric");
        SetError(kMsgTableMissing);
        return;
      }
      if (id != CurrentTableID(kTableParametric)) SelectTable(kTableParametric, id);
    } else if (option.rfind("ROW", 0) == 0 || option.rfind("RUN", 0) == 0) {
      NextToken(rest_, value);
      std::string firstText, lastText;
      if (const size_t dots = value.find(".."); dots != std::string::npos) {
        firstText = value.substr(0, dots);
        lastText = TrimLeft(value.substr(dots + 2));
      }
      const TableRec* t = ParametricTable();
      const int rows = std::max(t != nullptr ? t->NR : 1, 1);
      auto run = [rows](const std::string& text) {
        const double v = MacroNumberArgument(text);
        if (v == kUndefined || !std::isfinite(v)) return 1;
        return static_cast<int>(std::clamp<double>(std::nearbyint(v), 1, rows));
      };
      q_.lastRun = run(lastText);
      q_.firstRun = std::min(run(firstText), q_.lastRun);
      rowsGiven = true;
    }
  }

  std::string rest_;
  MinimizeRequest& q_;
};

void MissingVariable(const std::string& name) {
  SetPlaceholder(1, name);
  SetError(kMsgVariableMissing);
}

}  // namespace

bool MacroMinMaxRequest(const std::string& statement, MinimizeRequest& q) {
  std::string rest = statement, word;
  NextToken(rest, word);
  const std::string command = UpperCase(word);
  if (command != "MINIMIZE" && command != "MAXIMIZE" && command != "MINIMIZETABLE" && command != "MAXIMIZETABLE")
    return false;
  ReplaceAllAnsi("= ", "=", rest);
  ReplaceAllAnsi(" =", "=", rest);
  q = MinimizeRequest{};
  q.table = command.size() > 8;
  q.maximize = command.find("MINIMIZE") == std::string::npos;
  q.method = LoadMinMaxRec().MethodNo;
  MinMaxReader reader(rest, q);
  const std::string objective = reader.NextName();
  if (ErrorState > 0) return false;
  if (VariableIndexByName(MainBlock(), UpperCase(objective)) < 1) {
    MissingVariable(objective);
    return false;
  }
  q.objective = objective;
  while (!reader.Done() && ErrorState == 0) {
    const std::string name = reader.NextName();
    if (name.empty()) continue;
    if (VariableIndexByName(MainBlock(), UpperCase(name)) < 1) {
      MissingVariable(name);
      return false;
    }
    if (static_cast<int>(q.freeVariables.size()) >= kMaxFreeVariables) {
      SetMacroError(command + " takes at most " + std::to_string(kMaxFreeVariables) + " independent variables.");
      return false;
    }
    q.freeVariables.push_back(name);
  }
  if (ErrorState > 0) return false;
  if (q.table && !reader.rowsGiven) {
    // The table's own remembered range.
    const TableRec* t = ParametricTable();
    q.firstRun = t != nullptr ? std::max(t->FirstR, 1) : 1;
    q.lastRun = t != nullptr && t->LastR > 0 ? t->LastR : 0;
  }
  return true;
}

void MacroMinMaxCommand(std::string& statement, MacroCommandContext& ctx) {
  MinimizeRequest q;
  std::string probe = statement, word;
  NextToken(probe, word);
  const std::string command = UpperCase(word);
  if (command != "MINIMIZE" && command != "MAXIMIZE" && command != "MINIMIZETABLE" && command != "MAXIMIZETABLE")
    return;
  ctx.handled = true;
  if (!MacroMinMaxRequest(statement, q)) return;
  LogMacroStatement(statement, ctx);
  if (q.table && ParametricTable() == nullptr) {
    SetError(kMsgSolveTableNoTable);
    return;
  }
  RunMacroCalculation([&q] { MinimizeCommand(q); });
}

namespace {

// A program that could not be started (its failure told) fails the RUN
// statement, naming it, so that the macro stops there or ONERROR takes it;
// an error already set stands.
void FailNotStarted(const std::string& line) {
  if (ErrorState != 0) return;
  const std::vector<std::string> argv = SplitCommandLine(line);
  StoredMessageText =
      "RUN: the program " + (argv.empty() ? line : argv.front()) + " could not be started.";
  SetError(kMsgStoredText);
}

// RUN in a macro that a document started: the program starts only after the
// user agreed to the resolved program, its arguments and its folder; a bare
// name is found on PATH only, never beside the document. A program that is
// not found or cannot start fails the statement, naming it.
void RunDocumentsProgram(const std::string& line) {
  const std::vector<std::string> argv = SplitCommandLine(line);
  const std::optional<DocumentProgram> program = ResolveDocumentProgram(argv, WorkingFolder());
  if (program && !DocumentProgramConsent(*program, ActiveRun().DocumentMacroOwner, DiagramButtons())) {
    SetError(kMsgCancelled);
    return;
  }
  if (!program) ReportProgramNotStarted(ENOENT, line);
  if (!program || !RunProgramAndWait(program->argv, program->folder)) FailNotStarted(line);
}

}  // namespace

void MacroRunCommand(std::string& statement, MacroCommandContext& ctx) {
  if (UpperCase(statement).rfind("RUN ", 0) != 0) return;
  ctx.handled = true;
  LogMacroStatement(statement, ctx);
  std::string line = TrimLeft(statement.substr(4));
  if (line.size() > 1 && line.front() == '\'' && line.back() == '\'') line = line.substr(1, line.size() - 2);
  // A macro that a document started runs programs by the document's rules.
  if (ActiveRun().DocumentMacro) {
    RunDocumentsProgram(line);
    return;
  }
  // An argument vector, never a shell: "> file" is an argument like any other.
  if (!RunProgramAndWait(line, WorkingFolder())) FailNotStarted(line);
}

void RegisterMacroMinMaxCommands() {
  RegisterMacroCommand(47, MacroMinMaxCommand);
  RegisterMacroCommand(50, MacroRunCommand);
}

}  // namespace zor
