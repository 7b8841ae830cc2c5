#include "documents/doc_reset.h"

#include <memory>

#include "core/document_resets.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/model_events.h"
#include "core/options.h"
#include "core/prefs.h"
#include "core/print_options.h"
#include "core/run_context.h"
#include "documents/doc_model.h"
#include "equations/directives.h"
#include "equations/routines.h"
#include "tables/table_model.h"

namespace zor {

bool ExitPending = false;

void ClearBlockVariables(BlockRec& b) {
  b.Variable.clear();
  b.VarRefNo.clear();
  b.AlphaVar.clear();
  b.VarNameHash.assign(kBlockHashSlots + 1, 0);
  ResetNameIndex(b);
  b.ArrayBaseIndex.clear();
  b.ArrayTemplateIndex.clear();
  b.ArrayIndexCovered = 0;
}

BlockRec& FindOrAddDocumentBlock(const std::string& name) {
  BlockList& list = Blocks();
  const std::string uc = UpperName(name);
  for (size_t i = 1; i < list.blocks.size(); ++i) {
    BlockRec* b = list.blocks[i].get();
    if (b && b->UCName == uc) {
      if (!b->isExternal || ActiveRun().LoadingLibrary)
        for (VariableRec& v : b->Variable) v.InUse = 0;
      return *b;
    }
  }
  auto b = std::make_unique<BlockRec>();
  b->Name = name.substr(0, kMaxNameLength);
  b->UCName = uc;
  b->Tag = static_cast<int16_t>(list.blocks.size());
  b->StartPos = 0;
  b->EndPos = 32766;
  b->inEqnWindow = false;
  b->isExternal = ActiveRun().LoadingLibrary;
  b->HasColon = true;
  list.blocks.push_back(std::move(b));
  return *list.blocks.back();
}

void ResetDocument() {
  // The variables go and the tables may go: one notice of each at the end.
  ModelEvents::ChangeScope solutionChanged(SolutionEvents());
  ModelEvents::Batch tableNotices(TableEvents());
  RunDocumentResets();
  // Equations window: empty, editable, no password.
  Editor().SetText(std::string());
  Editor().Select(0, 0);
  Editor().SetReadOnly(false);
  OpenDocumentState& o = OpenDocument();
  o.Password.clear();
  o.WorkingFolder.clear();
  NoUnitCheckList().clear();

  // Main block: no variables, no equations.
  BlockRec& main = MainBlock();
  ClearBlockVariables(main);
  main.Equations.clear();
  main.LastEqnHndl = nullptr;
  main.NEqnIntegralVars = 0;
  main.StartPos = 0;
  main.VarInfoEqnList.clear();
  main.JCProcessed = false;
  main.Sparse.reset();

  // The document's routines go; those of library files stay (unless exiting).
  auto& table = RoutineTable();
  std::vector<std::unique_ptr<FuncProcRec>> kept;
  kept.push_back(nullptr);
  for (size_t i = 1; i < table.size(); ++i)
    if (table[i] && table[i]->FromLibrary && !ExitPending) kept.push_back(std::move(table[i]));
  table = std::move(kept);

  // Subprogram blocks: library blocks stay with InUse false; the rest go.
  auto& blocks = Blocks().blocks;
  std::vector<std::unique_ptr<BlockRec>> keptBlocks;
  keptBlocks.push_back(std::move(blocks[0]));
  for (size_t i = 1; i < blocks.size(); ++i) {
    if (blocks[i] && blocks[i]->isExternal && !ExitPending) {
      blocks[i]->inUse = false;
      blocks[i]->Tag = static_cast<int16_t>(keptBlocks.size());
      keptBlocks.push_back(std::move(blocks[i]));
    }
  }
  blocks = std::move(keptBlocks);
  SetCurrentBlock(nullptr);

  // Settings back to their defaults.
  ClearError();
  UnitInfo() = DefaultUnitInfo();
  const int16_t sFont = FormatInfo().SFontNo, sSize = FormatInfo().SFontSizeNo;
  FormatInfo() = DefaultFormatInfo();
  FormatInfo().SFontNo = sFont;
  FormatInfo().SFontSizeNo = sSize;
  if (FormatInfo().ConditionNumberMaxExp < 4 || FormatInfo().ConditionNumberMaxExp > 14)
    FormatInfo().ConditionNumberMaxExp = 7;
  if (DistributableMode) FormatInfo().AutoCheckUnits = false;
  main.doComplex = FormatInfo().doComplex;
  StopCriteria() = DefaultStopCriteria();

  // Records kept by this subsystem.
  if (!ActiveRun().LoadingLibrary) {
    o.Opaque = OpaqueSections{};
    ResetAllTables();
    ResetPrintChoices();
  }
  o.OptionsBlock = DefaultOptionsBlock();
  o.Windows = WindowPlacementData{};
  o.Windows.Slots.assign(kLoopedWindowSlots, WindowPlacementRec{});
  o.LastActiveWindow = 1;
  o.Uncertainty = UncertaintySettingsRec{};
  o.CustomColors = DefaultCustomColors();
  if (!ActiveRun().LoadingLibrary) o.RoutineParameters.clear();
  o.HasStringValues = false;
  o.StringValues.clear();
  o.SubprogramHeads.clear();
  o.Incomplete = false;
  o.FileDecimalSeparator = '.';
  ReadDefaultVarInfoFile();
  MarkDocumentSaved();
  o.DocumentVersion = ProgramDocumentVersion();
}

}  // namespace zor
