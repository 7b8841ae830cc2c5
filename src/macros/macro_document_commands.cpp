// SAVE, the replayed Merge line and RESET.
#include "macros/macro_document_commands.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "app/commands.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/numtext.h"
#include "core/paths.h"
#include "core/textutil.h"
#include "core/write_access.h"
#include "documents/doc_io.h"
#include "documents/doc_model.h"
#include "macros/macro_arguments.h"

namespace zor {

namespace {

// A name ending in '$' that names a Main string variable becomes its text.
std::string FileNameArgument(std::string name) {
  if (!name.empty() && name.back() == '$') {
    std::string value;
    if (MainStringVariable(name, value)) name = value;
  }
  StripQuotes(name);
  return name;
}

// Answers the Merge command's file question with the recorded file, once.
class ReplayedFileDialog : public FileDialogHost {
 public:
  explicit ReplayedFileDialog(std::string file) : file_(std::move(file)) {}
  std::string AskForFile(const FileDialogRequest& /*request*/) override { return std::exchange(file_, {}); }

 private:
  std::string file_;
};

// "Merge file  /caret": the caret is where the merged equations go in.
void ReplayMerge(const std::string& rest, MacroCommandContext& ctx) {
  std::string name = Trim(rest);
  std::optional<int> caret;
  if (const size_t slash = name.rfind("  /"); slash != std::string::npos) {
    caret = GroupedStrToInt(Trim(name.substr(slash + 3)));
    name = Trim(name.substr(0, slash));
  }
  name = FileNameArgument(name);
  LogMacroStatement("Merging " + name, ctx);
  const auto found = LocateFile(name);
  if (!found || !IsRegularFile(*found)) {
    SetPlaceholder(1, name);
    SetError(kMsgNameNotFound);
    return;
  }
  if (!Commands().IsEnabled("Merge")) {
    SetMacroError("The Merge command is not available.");
    return;
  }
  if (caret) {
    const int at = std::clamp(*caret, 0, static_cast<int>(Editor().Text().size()));
    Editor().Select(at, at);
  }
  ReplayedFileDialog answer(*found);
  const FileDialogAnswerScope answering(answer);
  Commands().Run("Merge");
}

}  // namespace

void MacroSaveCommand(std::string& statement, MacroCommandContext& ctx) {
  std::string rest = statement, word;
  NextToken(rest, word);
  const std::string key = UpperCase(word);
  if (key == "MERGE") {
    ctx.handled = true;
    ReplayMerge(rest, ctx);
    return;
  }
  if (key != "SAVE") return;
  ctx.handled = true;
  std::string name;
  NextToken(rest, name);
  name = FileNameArgument(name);
  // Without a name the document goes back to its own file, and the log
  // names that file.
  if (name.empty()) name = OpenDocument().FileName;
  if (name.empty()) {
    // An untitled document: whoever watches the run names it; a console
    // run saves nothing.
    LogMacroStatement("Saving the untitled document", ctx);
    if (!MacroUnattended() && Commands().IsEnabled("SaveAs")) Commands().Run("SaveAs");
    else SetMacroError("SAVE: the document has no file name: nothing was saved (name the file: SAVE 'name.zor').");
    return;
  }
  LogMacroStatement("Saving " + name, ctx);
  const std::optional<std::string> target = MacroWriteTarget(name);
  if (!target) return;
  // The save has said why it failed; the macro stops as failed.
  if (!SaveDocumentToResolvedPath(*target)) SetMacroError("SAVE: the document was not saved as " + name + ".");
}

void MacroResetCommand(std::string& upper, MacroCommandContext& ctx) {
  std::string rest = upper, word;
  NextToken(rest, word);
  if (word != "RESET") return;
  ctx.handled = true;
  LogMacroStatement("Resetting guess values", ctx);
  BlockRec& main = MainBlock();
  for (;;) {
    std::string name;
    NextToken(rest, name);
    if (name.empty()) break;
    name = name.substr(0, 30);
    const int k = VariableIndexByName(main, name);
    if (k < 1) {
      // A name that is no variable is a mistake in the macro, told as such.
      SetPlaceholder(1, name);
      SetError(kMsgVariableMissing);
      return;
    }
    // A variable the equations use keeps its count; only the mark a macro
    // assignment left goes.
    if (main.Var(k).InUse < 0) main.Var(k).InUse = 0;
    ForgetMacroAssignedVariable(UpperCase(name));
  }
}

void RegisterMacroDocumentCommands() {
  RegisterMacroCommand(18, MacroSaveCommand);
  RegisterMacroCommand(24, MacroResetCommand);
}

}  // namespace zor
