#include "documents/doc_reset.h"

#include <memory>
#include <optional>

#include "core/charsets.h"
#include "core/document_resets.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/model_events.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "core/print_options.h"
#include "core/run_context.h"
#include "documents/constants_file.h"
#include "documents/doc_model.h"
#include "equations/compiler.h"
#include "equations/directives.h"
#include "equations/modules.h"
#include "equations/routines.h"
#include "equations/solution_state.h"
#include "equations/solver_service.h"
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
  b->isDocumentLibrary = b->isExternal && ActiveRun().LoadingDocumentLibrary;
  b->HasColon = true;
  list.blocks.push_back(std::move(b));
  return *list.blocks.back();
}

void ResetDocument() {
  // The windows hear of the switch last, when the document is empty (a
  // library read into the program is no switch).
  std::optional<ModelEvents::ChangeScope> documentSwitched;
  if (!ActiveRun().LoadingLibrary) documentSwitched.emplace(DocumentEvents());
  // The variables go and the tables may go: one notice of each at the end.
  ModelEvents::ChangeScope solutionChanged(SolutionEvents());
  ModelEvents::Batch tableNotices(TableEvents());
  RunDocumentResets();
  // Nothing of the new document is solved: the values it brings are no
  // results of this session.
  ClearSolveReport();
  // Equations window: empty, editable, no password.
  Editor().SetText(std::string());
  Editor().Select(0, 0);
  Editor().SetReadOnly(false);
  OpenDocumentState& o = OpenDocument();
  // The document's name goes with it: ZORFILEDIR$, the folder a calculation
  // runs in and the messages of the next document's reading never name the
  // previous one.
  o.FileName.clear();
  o.Password.clear();
  o.WorkingFolder.clear();
  o.TextFormAgreed.clear();
  NoUnitCheckList().clear();

  // Main block: no variables, no equations.
  BlockRec& main = MainBlock();
  ClearBlockVariables(main);
  main.Equations.clear();
  main.LastEqnHndl = nullptr;
  if (SolverServices() != nullptr) SolverServices()->ForgetSolvedWhileCompiling();
  main.NEqnIntegralVars = 0;
  main.StartPos = 0;
  main.VarInfoEqnList.clear();
  main.JCProcessed = false;
  // No solution blocks until the new equations are blocked: views of the
  // last solve (Computational Flow, Residuals) list none.
  main.Blocks = 0;
  main.StartElem.clear();
  main.CanShowResiduals = false;
  main.Sparse.reset();
  // A solution the next document brings was not timed in this session.
  if (!ActiveRun().LoadingLibrary) CompileStartTick = CompileEndTick = CalculationEndTick = 0;

  // The document's routines go, with those of the libraries it included;
  // those of the user's libraries stay (unless exiting), the ones the
  // document defined again back in their places.
  EndDocumentRoutines(ExitPending);

  // Subprogram blocks: the user's library blocks stay with InUse false; the
  // rest go.
  auto& blocks = Blocks().blocks;
  std::vector<std::unique_ptr<BlockRec>> keptBlocks;
  keptBlocks.push_back(std::move(blocks[0]));
  auto keep = [&](std::unique_ptr<BlockRec>& b) {
    if (!b || !b->isExternal || b->isDocumentLibrary || ExitPending) return;
    b->inUse = false;
    b->Tag = static_cast<int16_t>(keptBlocks.size());
    keptBlocks.push_back(std::move(b));
  };
  for (size_t i = 1; i < blocks.size(); ++i) keep(blocks[i]);
  for (auto& b : TakeShadowedLibraryBlocks()) keep(b);
  blocks = std::move(keptBlocks);
  SetCurrentBlock(nullptr);

  // What the document brought into the process ends with it: its constants,
  // its folders in the search list, its decimal convention. The user's own
  // are what is left.
  EndDocumentConstants();
  EndDocumentSearchFolders();
  RestoreUserCharsets();
  // Its directives' lists and settings: $REAL names, $REFERENCE states,
  // bookmarks, key variable numbering, window requests.
  EndDocumentDirectives();

  // Every record in effect starts again from the user's defaults, whole:
  // nothing a document, its macros or its directives set in effect is left
  // for the next one, and the defaults themselves are never the document's.
  ClearError();
  CopyDefaultsToInEffect();
  if (FormatInfo().ConditionNumberMaxExp < 4 || FormatInfo().ConditionNumberMaxExp > 14)
    FormatInfo().ConditionNumberMaxExp = 7;
  if (DistributableMode) FormatInfo().AutoCheckUnits = false;
  main.doComplex = FormatInfo().doComplex;
  // Main's arrays go where the option in effect says (the Arrays table by
  // default); a document's $Arrays changes it for that document only.
  main.UseArrayTable = FormatInfo().UseArrayWindow;
  // The imaginary unit the user's options choose; a document's $COMPLEX, its
  // stored complex mode or the Complex choices change it for that document.
  SyncImaginaryUnit();
  IntegralStepSettings() = DefaultIntegralStepSettings();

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
  if (!ActiveRun().LoadingLibrary) SavedRoutineParInfo().clear();
  o.HasStringValues = false;
  o.StringValues.clear();
  o.SubprogramHeads.clear();
  o.Incomplete = false;
  o.FileDecimalSeparator = '.';
  MarkDocumentSaved();
  o.DocumentVersion = ProgramDocumentVersion();
}

}  // namespace zor
