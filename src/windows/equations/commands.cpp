#include "windows/equations/commands.h"

#include "core/command_runner.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "documents/doc_io.h"
#include "equations/compile_state.h"
#include "equations/driver.h"

namespace zor {

namespace {
EquationsCommands g_default;
EquationsCommands* g_commands = &g_default;
}  // namespace

void EquationsCommands::Run(std::string_view command) {
  if (command == "Solve") {
    RunCommand("solve", [] {
      CompileOnly = false;
      CompileEquations(false, true);
    });
  }
}

void EquationsCommands::OpenDocument(const std::string& path) {
  if (!DocumentSaved() &&
      Alert("The open document has changes that are not saved; they are lost when\n" + path +
                "\nis opened. Open it anyway?",
            9, false) != 6)
    return;
  ReadDocumentFile(false, path);
}

EquationsCommands& EqCommands() { return *g_commands; }
void InstallEquationsCommands(EquationsCommands* c) { g_commands = c ? c : &g_default; }

}  // namespace zor
