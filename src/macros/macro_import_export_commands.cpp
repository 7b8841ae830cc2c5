#include "macros/macro_import_export_commands.h"

#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/model.h"
#include "core/run_context.h"
#include "core/textutil.h"
#include "core/values.h"
#include "core/write_access.h"
#include "equations/import_export.h"
#include "macros/macro_arguments.h"

namespace zor {

namespace {

bool HasHead(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

// The keyword stands whole: nothing, a blank or a brace follows it.
bool BeginsWithWhole(std::string_view upper, std::string_view keyword) {
  return HasHead(upper, keyword) &&
         (upper.size() == keyword.size() || upper[keyword.size()] == ' ' || upper[keyword.size()] == '{');
}

// The text after the statement's first blank, blanks removed on the left.
std::string ArgumentsOf(const std::string& statement) {
  const size_t blank = statement.find(' ');
  return blank == std::string::npos ? std::string() : TrimLeft(statement.substr(blank + 1));
}

}  // namespace

void MacroImportCommand(std::string& statement, MacroCommandContext& ctx) {
  const std::string u = UpperCase(statement);
  const bool textForm = HasHead(u, "IMPORTTEXT") || HasHead(u, "$IMPORTTEXT");
  if (!textForm && !BeginsWithWhole(u, "IMPORT") && !HasHead(u, "$IMPORT")) return;
  ctx.handled = true;
  LogMacroStatement(statement, ctx);
  SetCurrentBlock(nullptr);
  std::vector<double> before;
  for (const VariableRec& v : MainBlock().Variable) before.push_back(v.Value);
  ExecuteImport(ArgumentsOf(statement), true, textForm);
  // The imported values are the macro's own from now on, as assigned ones
  // are: they go over into a document OPEN reads, and RESET forgets them.
  BlockRec& main = MainBlock();
  for (int k = 1; k <= main.NVars(); ++k) {
    if (main.Var(k).InUse == -4) NoteMacroAssignedVariable(main.Var(k).UCName);
    NoteMacroWrite(k, static_cast<size_t>(k) <= before.size() ? before[static_cast<size_t>(k) - 1] : kNotSet);
  }
}

void MacroExportCommand(std::string& statement, MacroCommandContext& ctx) {
  const std::string u = UpperCase(statement);
  if (!BeginsWithWhole(u, "EXPORT") && !HasHead(u, "$EXPORT") && !HasHead(u, "EXPORTTEXT")) return;
  ctx.handled = true;
  LogMacroStatement(statement, ctx);
  // The export routine reads its options and item names in upper case; a
  // quoted file name keeps its case, as the directive keeps it.
  const std::string written = ArgumentsOf(statement);
  std::string args = UpperCase(written);
  const size_t q1 = args.find('\'');
  const size_t q2 = q1 == std::string::npos ? q1 : args.find('\'', q1 + 1);
  if (q2 != std::string::npos) args.replace(q1, q2 - q1, written.substr(q1, q2 - q1));
  if (u.find("EXPORTTEXT") != std::string::npos) args = "/Q /N /H " + args;
  SetCurrentBlock(nullptr);
  // The user's own macro writes where it says; a macro a document started is
  // held to that document's write-folder rule.
  UsersOwnWrites own(!ActiveRun().DocumentMacro);
  ExecuteExport(-1, {"0\x01" + args});
}

void RegisterMacroImportExportCommands() {
  RegisterMacroCommand(9, MacroImportCommand);
  RegisterMacroCommand(10, MacroExportCommand);
}

}  // namespace zor
