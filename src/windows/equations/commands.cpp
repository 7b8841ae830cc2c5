/*
 * Keeps the current command and dialog objects and supplies the default actions behind them.
 * Callers reach both through EqCommands() and EqDialogs(), so an installed replacement takes
 * effect at the next call. A variable request goes first to FormatRequestAt, which turns a name
 * and text position into a block or routine entry, and then to the current dialog object.
 */
#include "windows/equations/commands.h"

#include "app/discard_guard.h"
#include "core/command_runner.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "documents/doc_io.h"
#include "equations/compile_only_scope.h"
#include "equations/compile_state.h"
#include "equations/driver.h"
#include "equations/routine_params.h"
#include "equations/routines.h"

namespace zor {

namespace {
EquationsCommands g_default;
// Never null, because the installers turn nullptr into the default. The pointer does not own its
// object: whoever installs one must keep it alive until another is installed.
EquationsCommands* g_commands = &g_default;
EquationsDialogs g_noDialogs;
EquationsDialogs* g_dialogs = &g_noDialogs;
}  // namespace

std::optional<VariableFormatRequest> FormatRequestAt(const std::string& name, const std::string& selected,
                                                     int position) {
  // Block and routine ranges count from 1.
  const int p = position + 1;
  const auto& blocks = Blocks().blocks;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const BlockRec* b = blocks[i].get();
    if (b == nullptr) continue;
    const bool isMain = i == 0;
    // Main, entry 0, skips these tests; another block must be a subprogram in use and not
    // external.
    if (!isMain && (!b->inUse || b->isExternal || !b->isSubProgram)) continue;
    // Main runs from its start to the end of the text, however long.
    if (p < b->StartPos || (!isMain && p > b->EndPos)) continue;
    const int k = VariableIndexByName(*b, name);
    // Block variables count from 1, so 0 is a miss, and the search goes on with the next block.
    if (k <= 0 || k > static_cast<int>(b->Variable.size())) continue;
    VariableFormatRequest r;
    r.block = static_cast<int>(i);
    r.varNo = k;
    r.caption = isMain ? selected : b->Name + ": " + selected;
    r.hideHilite = true;
    r.fromEqnWindow = true;
    return r;
  }
  for (int slot = 1; slot <= RoutineCount(); ++slot) {
    const FuncProcRec* f = Routine(slot);
    if (f == nullptr || f->FromLibrary || p < f->HeaderStart || p > f->EndPos) continue;
    bool found = false;
    const int32_t k = FindRoutineParameter(f->ParIndex, name, found);
    // Routine entries count from 0, so k = 0 is valid here and `found` tells a miss apart.
    if (!found || k < 0 || k >= static_cast<int32_t>(f->Pars.size())) continue;
    VariableFormatRequest r;
    r.routine = slot;
    r.local = k;
    r.caption = f->Name + ": " + selected;
    r.hideHilite = true;
    r.fromEqnWindow = true;
    return r;
  }
  return std::nullopt;
}

std::optional<std::string> EquationsCommands::PickUnits() { return EqDialogs().PickUnits(); }

bool EquationsCommands::VariableInfo(const std::string& name, const std::string& selected, int position) {
  const std::optional<VariableFormatRequest> r = FormatRequestAt(name, selected, position);
  // Without a request no dialog is opened and the answer is false.
  return r && EqDialogs().FormatVariable(*r);
}

void EquationsCommands::Run(std::string_view command) {
  // Other command names fall through without any effect.
  if (command == "Solve") {
    RunCommand("solve", [] {
      const CompileOnlyScope solving(false);
      CompileEquations(false, true);
    });
  }
}

void EquationsCommands::OpenDocument(const std::string& path) {
  // The user's unsaved work is asked about as every other way in asks.
  if (!MayDiscardDocument()) return;
  ReadDocumentFile(false, path);
}

EquationsCommands& EqCommands() { return *g_commands; }
void InstallEquationsCommands(EquationsCommands* c) { g_commands = c ? c : &g_default; }
EquationsDialogs& EqDialogs() { return *g_dialogs; }
void InstallEquationsDialogs(EquationsDialogs* d) { g_dialogs = d ? d : &g_noDialogs; }

}  // namespace zor
