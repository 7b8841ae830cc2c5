#include "equations/modules.h"
#include "equations/varinfo_directive.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/model.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/property_object.h"
#include "core/run_context.h"
#include "core/textutil.h"
#include "core/tokens.h"
#include "core/values.h"
#include "core/varupkeep.h"
#include "equations/call_cycles.h"
#include "equations/call_statement.h"
#include "equations/compile_state.h"
#include "equations/integral_compile.h"
#include "equations/library_context.h"
#include "equations/compiler.h"
#include "equations/constants.h"
#include "equations/dispatch.h"
#include "equations/driver.h"
#include "equations/duplicate.h"
#include "equations/names.h"
#include "equations/prepare.h"
#include "equations/propcalls.h"
#include "equations/routines.h"
#include "equations/summary.h"
#include "equations/tokencode.h"
#include "equations/vartable.h"

namespace zor {

using namespace stmttext;

namespace {

inline constexpr int kMaxBlockParameters = 500;

// While a module's call is expanded: for each input of the module given a
// Main variable as written, that Main variable; -1 for one given an
// expression, -2 for a number (or a constant); 0 for no input. UncertaintyOf
// of the parameter reads the argument's, and says that an expression has
// none that is known.
std::vector<int> g_argumentOfParameter;
// Marks in it of an input given an expression, or a number.
constexpr int kGivenExpression = -1;
constexpr int kGivenNumber = -2;

std::string NoBlanks(std::string_view s) {
  std::string r;
  bool q = false;
  for (char c : s) {
    if (c == '\'') q = !q;
    if (c == ' ' && !q) continue;
    r += c;
  }
  return r;
}

std::string DotsToMarks(std::string s) {
  size_t p = 0;
  while ((p = s.find("..", p)) != std::string::npos) s.replace(p, 2, 1, kRoutineRangeMark);
  return s;
}
std::string MarksToDots(std::string s) {
  size_t p = 0;
  while ((p = s.find(kRoutineRangeMark, p)) != std::string::npos) {
    s.replace(p, 1, "..");
    p += 2;
  }
  return s;
}

bool MainProgramBegun() {
  for (const auto& e : MainBlock().Equations)
    if (e && !e->isVarInfoEqn && !e->isDiagramEqn) return true;
  return false;
}

std::vector<std::unique_ptr<BlockRec>>& ShadowedLibraryBlocks() {
  static std::vector<std::unique_ptr<BlockRec>> kept;
  return kept;
}

// The blocks the libraries named by the text made in this compile, and in
// its present pass (by address; only compared, never followed: the
// document's end frees them).
struct IncludedBlockLists {
  std::vector<const BlockRec*> compile;
  std::vector<const BlockRec*> pass;
};
IncludedBlockLists& IncludedBlocks() {
  static IncludedBlockLists made;
  return made;
}

bool Listed(const std::vector<const BlockRec*>& list, const BlockRec& b) {
  return std::find(list.begin(), list.end(), &b) != list.end();
}
bool IncludedThisCompile(const BlockRec& b) { return Listed(IncludedBlocks().compile, b); }
bool IncludedThisPass(const BlockRec& b) { return Listed(IncludedBlocks().pass, b); }

// A library's MODULE or SUBPROGRAM header whose name is taken: by the
// document's own text in this compile, or earlier in the same library, the
// clash is refused (one program may not define a name twice); by another
// library, the later replaces the earlier after message 42.
bool LibraryBlockNameFree(const std::string& name, bool isSub) {
  const LibraryInCompile* lib = CurrentLibrary();
  const std::string uc = UpperName(name);
  // A function or procedure of that name in the same program (the text's
  // own, or one a library it included defined): a call of the name would
  // mean either, so the clash is refused as in the text.
  if (lib != nullptr && lib->IncludedByText) {
    for (int i = 1; i <= RoutineCount(); ++i) {
      const FuncProcRec* r = Routine(i);
      if (r == nullptr || r->UCName != uc || r->DefinedAt < 0 || (r->FromLibrary && !r->FromIncludedLibrary)) continue;
      const std::string kind = r->NOuts < 1 ? "Function" : "Procedure";
      SetPlaceholder(1, name);
      SetPlaceholder(2, r->FromLibrary ? kind + " of library " + FileNamePart(r->LibraryFile)
                                       : kind + EquationsWindowPlaceText(r->HeaderStart));
      SetError(kMsgExistingName);
      return false;
    }
  }
  for (const auto& bp : Blocks().blocks) {
    if (!bp || bp.get() == &MainBlock() || bp->UCName != uc) continue;
    const BlockRec& b = *bp;
    const bool textsOwn = !b.isExternal && b.inEqnWindow;
    const bool sameLibrary = b.isExternal && lib != nullptr && lib->IncludedByText && IncludedThisPass(b) &&
                             SameLibraryFile(b.inFileName, lib->Path);
    if (textsOwn || sameLibrary) {
      SetPlaceholder(1, name);
      SetPlaceholder(2, std::string(b.isSubProgram ? "Subprogram" : "Module") +
                            (textsOwn ? EquationsWindowPlaceText(b.StartPos) : std::string()));
      SetError(kMsgExistingName);
      return false;
    }
    // What an included library made in the first pass is read again in the
    // second: not a clash of two libraries.
    const bool leftFromFirstPass = IncludedThisCompile(b) && !IncludedThisPass(b);
    if (b.isExternal && lib != nullptr && !leftFromFirstPass && !SameLibraryFile(b.inFileName, lib->Path))
      AskRoutineOverwrite((isSub ? "Subprogram " : "Module ") + name, b.inFileName, lib->Path);
    return true;
  }
  return true;
}

BlockRec& FindOrAddBlock(const std::string& name) {
  BlockList& list = Blocks();
  const std::string uc = UpperName(name);
  const bool usersLibrary = ActiveRun().LoadingLibrary && !ActiveRun().LoadingDocumentLibrary;
  auto fresh = [&](int16_t tag) {
    auto b = std::make_unique<BlockRec>();
    b->Name = name;
    b->UCName = uc;
    b->Tag = tag;
    b->Occurence = 1;  // this header is the first use of the name
    return b;
  };
  for (size_t i = 1; i < list.blocks.size(); ++i) {
    std::unique_ptr<BlockRec>& found = list.blocks[i];
    if (!found || found->UCName != uc) continue;
    // A module of the user's libraries that the open document defines again:
    // the document's takes its place until the document ends.
    if (!usersLibrary && found->isExternal && !found->isDocumentLibrary) {
      ShadowedLibraryBlocks().push_back(std::move(found));
      found = fresh(static_cast<int16_t>(i));
    }
    return *found;
  }
  list.blocks.push_back(fresh(static_cast<int16_t>(list.blocks.size())));
  return *list.blocks.back();
}

// Registers one header parameter of the module being compiled.
void RegisterParameter(BlockRec& b, const std::string& name, bool output) {
  CheckVariableName(name);
  if (ErrorState != 0) return;
  const int v = FindOrAddVariable(name, -1);
  if (ErrorState != 0 || v <= 0) return;
  // One name twice would make one variable both an input and an output.
  if (std::find(b.VarNoIns.begin(), b.VarNoIns.end(), static_cast<int16_t>(v)) != b.VarNoIns.end()) {
    SetPlaceholder(1, name);
    SetPlaceholder(2, std::string(b.isSubProgram ? "Subprogram " : "Module ") + b.Name);
    SetError(kMsgRepeatedParameter);
    return;
  }
  if (b.NIns + b.NOuts + 1 > kMaxBlockParameters) {
    SetPlaceholder(1, std::to_string(kMaxBlockParameters));
    SetError(kMsgTooManyModuleArgs);
    return;
  }
  if (output) {
    ++b.NOuts;
    b.VarNoOuts.push_back(static_cast<int16_t>(v));
  } else {
    ++b.NIns;
  }
  b.VarNoIns.push_back(static_cast<int16_t>(v));
}

void RegisterList(BlockRec& b, const std::string& list, bool output) {
  std::string rest = DotsToMarks(list);
  if (!rest.empty()) rest += ListSeparator;
  std::vector<std::string> pending;
  while ((!rest.empty() || !pending.empty()) && ErrorState == 0) {
    int code = 0;
    std::string a = NextRoutineArgument(pending, kMaxNameLength, code, rest);
    if (ErrorState != 0 || a.empty()) continue;
    RegisterParameter(b, MarksToDots(a), output);
  }
}

void ModuleHeader(std::string t, bool isSub, int stmtStart) {
  BlockRec& main = MainBlock();
  RoutineState().RepeatCounter = 0;
  FixVariableCase(t.substr(0, isSub ? 10 : 6), isSub ? "SUBPROGRAM" : "MODULE", stmtStart,
                  NameKind::Keyword);
  std::string rest = NoBlanks(t.substr(isSub ? 10 : 6));
  size_t open = rest.find('(');
  if (open == std::string::npos || open == 0) {
    SetError(kMsgRoutineHeaderSyntax);
    return;
  }
  const std::string name = rest.substr(0, open);
  if (!ActiveRun().LoadingLibrary) {
    CheckRoutineNameFree(name, true, "");
    if (ErrorState != 0) return;
  } else if (!LibraryBlockNameFree(name, isSub)) {
    return;
  }
  BlockRec& b = FindOrAddBlock(name);
  b.StartPos = stmtStart;
  if (ActiveRun().LoadingLibrary) {
    const LibraryInCompile* lib = CurrentLibrary();
    b.inFileName = lib != nullptr ? lib->Path : std::string();
    // Defined again (another library's, or its own library read again):
    // its equations go, and its variables start over as those of a block of
    // the text do at each compile.
    b.Equations.clear();
    for (VariableRec& v : b.Variable) {
      if (v.InUse != -4) v.InUse = 0;
      if (v.AutoSetUnits) {
        v.Units.clear();
        v.AutoSetUnits = false;
      }
    }
    if (lib != nullptr && lib->IncludedByText) {
      if (!IncludedThisCompile(b)) IncludedBlocks().compile.push_back(&b);
      if (!IncludedThisPass(b)) IncludedBlocks().pass.push_back(&b);
    }
  } else {
    b.inEqnWindow = true;
  }
  b.AlphaVar.clear();
  b.VarRefNo.clear();
  b.HeaderLine = t;
  b.isSubProgram = isSub;
  b.Name = name;
  b.UCName = UpperName(name);
  b.NIns = b.NOuts = 0;
  b.VarNoIns.clear();
  b.VarNoOuts.clear();
  b.LastEqnHndl = nullptr;
  b.FirstBlock = 0;
  b.CanShowResiduals = b.HasError = b.doComplex = b.JCProcessed = false;
  b.isExternal = ActiveRun().LoadingLibrary;
  b.isDocumentLibrary = b.isExternal && ActiveRun().LoadingDocumentLibrary;
  b.NCalls = 0;
  b.CallNo = 0;
  for (VariableRec& v : b.Variable) {
    v.CommonVarNo = 0;
    v.Extra = 0;
  }
  SetCurrentBlock(&b);
  CurrentModuleNo = b.Tag;
  RoutineState().DefinitionOrder.push_back("MODSUB " + std::to_string(b.Tag));
  // Inputs up to ":" or ")", then the outputs.
  const std::string params = rest.substr(open + 1);
  int depth = 0;
  size_t end = std::string::npos;
  for (size_t i = 0; i < params.size(); ++i) {
    if (params[i] == '[') ++depth;
    else if (params[i] == ']') --depth;
    else if (depth == 0 && (params[i] == ':' || params[i] == ')')) {
      end = i;
      break;
    }
  }
  if (end == std::string::npos) {
    SetError(kMsgColonMissing);
    SetCurrentBlock(nullptr);
    CurrentModuleNo = 0;
    return;
  }
  b.HasColon = params[end] == ':';
  RegisterList(b, params.substr(0, end), false);
  if (ErrorState == 0 && b.HasColon) {
    const std::string outs = params.substr(end + 1);
    if (outs.empty() || outs.back() != ')') {
      SetError(kMsgRoutineHeaderSyntax);
    } else {
      RegisterList(b, outs.substr(0, outs.size() - 1), true);
    }
  }
  if (ErrorState != 0) {
    SetCurrentBlock(nullptr);
    CurrentModuleNo = 0;
  }
  (void)main;
}

void ModuleEnd(int stmtStart, int stmtEnd) {
  BlockRec& b = CurrentBlock();
  CurrentModuleNo = 0;
  CountIntegralVariables(b);
  for (int k = 1; k <= b.NVars(); ++k)
    if (b.Var(k).InUse == -3) RemoveVariableReference(k);
  b.EndPos = stmtStart;
  const int nEqns = CountBlockEquations(b);
  // Every variable of the block counts, those given a value by a constant
  // assignment too: their assignments are among the block's equations.
  const int nAlpha = static_cast<int>(b.AlphaVar.size());
  if (!b.HasColon) {
    const int k = b.NIns;
    const int ins = nAlpha - nEqns - b.NEqnIntegralVars;
    if (ins >= 0 && ins <= k) {
      b.NIns = static_cast<int16_t>(ins);
      b.NOuts = static_cast<int16_t>(k - ins);
      b.VarNoOuts.assign(b.VarNoIns.begin() + ins, b.VarNoIns.end());
    }
  }
  int c = 0;
  for (int16_t v : b.VarRefNo)
    if (v >= 1 && v <= b.NVars() && b.Var(v).InUse == -5) ++c;
  if (b.NIns > 0 && b.NOuts > 0 && nEqns + b.NIns + c + b.NEqnIntegralVars == nAlpha) {
    for (int i = 0; i < b.NIns; ++i) {
      const int v = b.VarNoIns[static_cast<size_t>(i)];
      if (b.Var(v).InUse > 0) RemoveVariableReference(v);
      b.Var(v).InUse = -1;
    }
    if (!b.AlphaVar.empty()) SortVariablesByName(b, 0, static_cast<int>(b.AlphaVar.size()) - 1);
  } else {
    b.HasError = true;
  }
  b.CanShowResiduals = true;
  SetCurrentBlock(nullptr);
  MainBlock().StartPos = stmtEnd + 1;
  MainBlock().EndPos = 32766;
  CurrentEquation = nullptr;
}

const char* BlockKind(const BlockRec& b) { return b.isSubProgram ? "Subprogram" : "Module"; }

std::string Prefix(const BlockRec& b) {
  return "@" + std::to_string(b.Tag) + "\\" + std::to_string(b.CallNo) + ".";
}

// Compiles a hidden statement of a module call in the Main program.
EquationRec* CompileHidden(const std::string& stmt) {
  std::string t = stmt;
  EquationRec* before = CurrentEquation;
  GeneratedStatement = true;
  CompileEquation(t, StatementStart, StatementEnd, false, CompileLineNo);
  GeneratedStatement = false;
  EquationRec* e = CurrentEquation;
  if (ErrorState != 0 || e == nullptr || e == before) return nullptr;
  e->EHide = true;
  e->EType = RealImagType::realOnly;
  return e;
}

// Whether x lies within lower..upper.
bool Within(double x, double lower, double upper) { return x >= lower && x <= upper; }

// The caller's variable handed over to the prefixed variable of a module
// parameter: the tighter of each limit, and the caller's guess when the
// caller gave one (or when only the caller's lies within the limits that
// now hold). A guess left at the default of its first letter is no guess of
// the caller's: it would override the one the module gives.
void HandOverCallerInfo(VariableRec& pv, const VariableRec& caller) {
  if (caller.Lower > pv.Lower) pv.Lower = caller.Lower;
  if (caller.Upper < pv.Upper) pv.Upper = caller.Upper;
  const bool callerGaveGuess = caller.Guess != DefaultVarInfoFor(caller.Name).Guess;
  const bool callerFits = Within(caller.Guess, pv.Lower, pv.Upper);
  if (callerFits && (callerGaveGuess || !Within(pv.Guess, pv.Lower, pv.Upper))) pv.Guess = caller.Guess;
}

void TakeOverGuessAndLimits(EquationRec* e) {
  BlockRec& m = MainBlock();
  if (e == nullptr || e->PolArray.size() < 4 || e->PolArray[0] != tok::Var || e->PolArray[2] != tok::Var) return;
  const int a = e->PolArray[1], b = e->PolArray[3];
  if (a < 1 || b < 1 || a > m.NVars() || b > m.NVars()) return;
  HandOverCallerInfo(m.Var(a), m.Var(b));
}

void ExpandModuleVariables(BlockRec& sb) {
  BlockRec& m = MainBlock();
  ++sb.CallNo;
  const std::string prefix = Prefix(sb);
  for (int i = 1; i <= sb.NVars() && ErrorState == 0; ++i) {
    VariableRec& mv = sb.Var(i);
    if (mv.InUse == 0 && mv.CommonVarNo <= 0) continue;
    const std::string name = (prefix + mv.Name).substr(0, kMaxNameLength);
    if (mv.CommonVarNo > 0 && mv.CommonVarNo <= m.NVars()) {
      EquationRec* e = CompileHidden(name + "=" + m.Var(mv.CommonVarNo).Name);
      if (ErrorState != 0) return;
      if (e != nullptr) e->OneUnknown = false;
    }
    const int k = FindOrAddVariable(name, -1);
    if (ErrorState != 0 || k <= 0) return;
    VariableRec& pv = m.Var(k);
    const VariableRec& src = sb.Var(i);
    pv.Value = src.Value;
    pv.Guess = src.Guess;
    pv.Lower = src.Lower;
    pv.Upper = src.Upper;
    pv.Units = src.Units;
    pv.DisplayF = src.DisplayF;
    pv.isStringVar = src.isStringVar;
    pv.AutoSetUnits = false;
    pv.KeyVarNo = 0;
    pv.GuessVarNo = pv.LowerVarNo = pv.UpperVarNo = 0;
    pv.Extra = static_cast<int16_t>(i);
    sb.Var(i).Extra = static_cast<int16_t>(k);
  }
}

// The Main program's name of a variable of module sb (upper case) that one
// of its calls passes on: see ExpandModuleEquations.
std::string ArgumentInMain(const std::string& ucName, const void* data) {
  const BlockRec& sb = *static_cast<const BlockRec*>(data);
  int slot = 0;
  const int v = LookupVariableName(sb, ucName, slot);
  const int given = v >= 1 && v < static_cast<int>(g_argumentOfParameter.size())
                        ? g_argumentOfParameter[static_cast<size_t>(v)] : 0;
  const BlockRec& m = MainBlock();
  if (given > 0 && given <= m.NVars()) return m.Var(given).Name;
  if (given == kGivenExpression) return {};
  if (given == kGivenNumber) return "#";
  return Prefix(sb) + ucName;
}

void ExpandModuleEquations(BlockRec& sb) {
  BlockRec& m = MainBlock();
  sb.NCalls = 1;
  const std::string head = "@" + std::to_string(sb.Tag) + "\\" + std::to_string(sb.CallNo) + ": ";
  for (const auto& src : sb.Equations) {
    if (!src) continue;
    auto e = std::make_unique<EquationRec>();
    e->PEqn = head + src->PEqn;
    CopyCompiledEquation(*e, *src);
    NoteCopyOfEquation(*e, *src);
    // The module's variables that its calls pass are the call's in Main.
    // An input of the module stands for what its call gave it: the
    // caller's variable, a number, or an expression (no variable).
    for (FunctionRefRec& ref : e->FuncRefs) RenameArgumentsAsWritten(ref, ArgumentInMain, &sb);
    e->Skip = false;
    e->Block = 0;
    e->EHide = true;
    e->OneUnknown = false;
    RenumberModuleCopy(*e, sb);
    m.Equations.push_back(std::move(e));
  }
}

}  // namespace

namespace {

// The Main program's variable of that name, 0 none.
int MainVariableNamed(const std::string& name) {
  int slot = 0;
  return LookupVariableName(MainBlock(), UpperName(name), slot);
}

bool IsPrefixedName(const std::string& name) { return !name.empty() && name[0] == '@'; }

}  // namespace

void TransferModuleVariableInfo() {
  BlockRec& m = MainBlock();
  // The prefixed copies take what their module variables carry now.
  for (const auto& bp : Blocks().blocks) {
    if (!bp || bp.get() == &m || bp->isSubProgram || bp->CallNo <= 0) continue;
    const BlockRec& sb = *bp;
    for (int call = 1; call <= sb.CallNo; ++call) {
      const std::string prefix = "@" + std::to_string(sb.Tag) + "\\" + std::to_string(call) + ".";
      auto copyOf = [&](int i) {
        return i >= 1 && i <= sb.NVars() ? MainVariableNamed((prefix + sb.Var(i).Name).substr(0, kMaxNameLength)) : 0;
      };
      for (int i = 1; i <= sb.NVars(); ++i) {
        const int k = copyOf(i);
        if (k <= 0) continue;
        const VariableRec& mv = sb.Var(i);
        VariableRec& pv = m.Var(k);
        pv.Guess = mv.Guess;
        pv.Lower = mv.Lower;
        pv.Upper = mv.Upper;
        // Units and display as the expansion copies them: a $VarInfo inside
        // the module was applied after its calls were expanded.
        pv.Units = mv.Units;
        pv.DisplayF = mv.DisplayF;
        pv.GuessVarNo = static_cast<int16_t>(copyOf(mv.GuessVarNo));
        pv.LowerVarNo = static_cast<int16_t>(copyOf(mv.LowerVarNo));
        pv.UpperVarNo = static_cast<int16_t>(copyOf(mv.UpperVarNo));
        CopyVarInfoPlace(sb, i, m, k);
      }
    }
  }
  // Each equation that joins a prefixed variable to the caller's variable
  // hands the caller's over.
  for (const auto& e : m.Equations) {
    if (!e) continue;
    const auto& pol = e->PolArray;
    if (pol.size() < 5 || pol[0] != tok::Var || pol[2] != tok::Var || pol[4] != tok::Equal) continue;
    const int a = pol[1], b = pol[3];
    if (a < 1 || b < 1 || a > m.NVars() || b > m.NVars() || a == b) continue;
    if (!IsPrefixedName(m.Var(a).Name) || IsPrefixedName(m.Var(b).Name)) continue;
    HandOverCallerInfo(m.Var(a), m.Var(b));
  }
}

bool ModuleIsOpenNow() { return CurrentModuleNo > 0; }

std::optional<OpenRoutineHeader> OpenRoutineNow() {
  if (const FuncProcRec* r = RoutineIsOpenNow() ? Routine(CurrentRoutineNo) : nullptr)
    return OpenRoutineHeader{std::string(r->IsFunction() ? "FUNCTION " : "PROCEDURE ") + r->Name, r->HeaderLine,
                             r->HeaderStart};
  if (ModuleIsOpenNow()) {
    const BlockRec& b = CurrentBlock();
    return OpenRoutineHeader{std::string(b.isSubProgram ? "SUBPROGRAM " : "MODULE ") + b.Name, b.HeaderLine,
                             b.StartPos};
  }
  return std::nullopt;
}

void RenumberModuleCopy(EquationRec& copy, const BlockRec& sb) {
  auto mapped = [&](int v) { return v >= 1 && v <= sb.NVars() && sb.Var(v).Extra > 0 ? sb.Var(v).Extra : v; };
  auto& p = copy.PolArray;
  // UncertaintyOf(X) and UnitsOf$(X) carry X's number as a constant
  // (Const 5, Var X, Const n, TwoArg and Const 23, Const n, OneArg, with
  // argument separators between): the number names a variable of the
  // module and is renumbered as a variable operand is.
  int consts = 0;
  std::vector<size_t> tokenAt;     // start of each token
  std::vector<int> constAt;        // ConArray index of each Const token, else -1
  for (size_t i = 0; i < p.size(); ++i) {
    const int32_t t = p[i];
    if (t == tok::EndOfCode) break;
    if (t == tok::Const) ++consts;
    if (t == tok::ArgSep) continue;  // between the arguments; no operand
    tokenAt.push_back(i);
    constAt.push_back(t == tok::Const ? consts - 1 : -1);
    if (t == tok::Var || t == tok::ImagVar) {
      if (i + 1 < p.size()) p[i + 1] = mapped(p[i + 1]);
    }
    const size_t n = tokenAt.size();
    auto renumber = [&](int sel, int code, int num) {
      if (sel < 0 || num < 0 || sel >= copy.NCons() || num >= copy.NCons() ||
          std::lround(copy.ConArray[static_cast<size_t>(sel)]) != code)
        return;
      double& c = copy.ConArray[static_cast<size_t>(num)];
      c = static_cast<double>(mapped(static_cast<int>(std::lround(c))));
    };
    if (t == tok::TwoArg && n >= 4 && p[tokenAt[n - 3]] == tok::Var) {
      // UncertaintyOf of a parameter given a Main variable: that variable's.
      const int sel = constAt[n - 4], num = constAt[n - 2];
      const int v = num >= 0 && num < copy.NCons() ? static_cast<int>(std::lround(copy.ConArray[static_cast<size_t>(num)])) : 0;
      const int given = v >= 1 && v < static_cast<int>(g_argumentOfParameter.size())
                            ? g_argumentOfParameter[static_cast<size_t>(v)] : 0;
      if (sel >= 0 && sel < copy.NCons() && std::lround(copy.ConArray[static_cast<size_t>(sel)]) == 5 &&
          (given > 0 || given == kGivenExpression))
        // An expression's: the copy's number negated, which the evaluator
        // answers with the error naming the parameter.
        copy.ConArray[static_cast<size_t>(num)] = given > 0 ? given : -mapped(v);
      else
        renumber(sel, 5, num);
    }
    if (t == tok::OneArg && n >= 3) renumber(constAt[n - 3], 23, constAt[n - 2]);
    if (tok::HasArgWord(t)) ++i;
  }
  // Only the constants recorded as string-variable operands when the module
  // was compiled; any number of the module's variables.
  for (int32_t k : copy.StringVarConstants) {
    if (k < 0 || k >= copy.NCons()) continue;
    double& c = copy.ConArray[static_cast<size_t>(k)];
    const long v = std::lround(c) - 36001;
    if (v >= 1 && v <= sb.NVars() && sb.Var(static_cast<int>(v)).isStringVar)
      c = static_cast<double>(mapped(static_cast<int>(v)) + 36001);
  }
}

int FindBlockIndex(std::string_view ucName) {
  const std::string uc = UpperName(ucName);
  BlockList& list = Blocks();
  for (size_t i = 1; i < list.blocks.size(); ++i)
    if (list.blocks[i] && list.blocks[i]->UCName == uc) return static_cast<int>(i);
  return 0;
}

void CopyCompiledEquation(EquationRec& target, const EquationRec& source) {
  // Every operand keeps its meaning: literal constants are never rewritten;
  // only variable operands are renumbered by the caller.
  target.ConArray = source.ConArray;
  target.ConUnitsArray = source.ConUnitsArray;
  target.StrArray = source.StrArray;
  target.PolArray = source.PolArray;
  target.FuncRefs = source.FuncRefs;
  target.NArgFuncRefs = source.NArgFuncRefs;
  target.SelBeg = source.SelBeg;
  target.SelEnd = source.SelEnd;
  target.LineNo = source.LineNo;
  target.DoCheckUnits = source.DoCheckUnits;
  target.EqnLabel = source.EqnLabel;
  target.IsLoopEqn = source.IsLoopEqn;
  target.CallBlockNo = source.CallBlockNo;
  target.EType = source.EType;
  target.RealonLeft = source.RealonLeft;
  target.ImagonLeft = source.ImagonLeft;
  target.CallsFunction = source.CallsFunction;
  target.UsesTableRunNo = source.UsesTableRunNo;
  target.DoWarning = source.DoWarning;
  target.StringVarConstants = source.StringVarConstants;
  // Each copy gets property objects of its own for the same substances.
  target.PropFuncs.clear();
  PropertyService& f = PropertyFactory();
  for (const auto& src : source.PropFuncs) {
    if (!src) continue;
    std::unique_ptr<PropertyObject> obj = f.Create(src->SubstanceNo);
    if (!obj) continue;
    obj->CodeCharNo = std::abs(src->CodeCharNo);
    obj->NIndVar = src->NIndVar;
    obj->VarType = src->VarType;
    obj->HelpContext = src->HelpContext;
    obj->ExternalStrNo = src->ExternalStrNo;
    target.PropFuncs.push_back(std::move(obj));
  }
}

void SortVariablesByName(BlockRec& b, int first, int last) {
  if (first < 0 || last >= static_cast<int>(b.AlphaVar.size()) || first >= last) return;
  // Key: upper-case name; elements of one array by their numeric subscripts.
  // The keys are made once, then the entries sorted by them.
  struct Entry {
    std::string base;
    double sub = 0;
    int16_t var = 0;
  };
  std::vector<Entry> entries;
  entries.reserve(static_cast<size_t>(last - first + 1));
  const std::string ends = std::string("]") + ListSeparator;
  bool anyNaN = false;
  for (int i = first; i <= last; ++i) {
    Entry e;
    e.var = b.AlphaVar[static_cast<size_t>(i)];
    const std::string& n = b.Var(e.var).UCName;
    const size_t lb = n.find('[');
    e.base = lb == std::string::npos ? n : n.substr(0, lb + 1);
    if (lb != std::string::npos) {
      size_t j = lb + 1;
      while (j < n.size()) {
        size_t end = n.find_first_of(ends, j);
        if (end == std::string::npos) end = n.size();
        e.sub = e.sub * 10000 + std::atof(n.substr(j, end - j).c_str());
        if (end >= n.size() || n[end] == ']') break;
        j = end + 1;
      }
      anyNaN = anyNaN || std::isnan(e.sub);
    }
    entries.push_back(std::move(e));
  }
  if (anyNaN) {  // no strict order on the subscripts: the plain stable sort
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
      if (x.base != y.base) return x.base < y.base;
      return x.sub < y.sub;
    });
    for (size_t k = 0; k < entries.size(); ++k) b.AlphaVar[static_cast<size_t>(first) + k] = entries[k].var;
    return;
  }
  // The distinct bases are ranked once; the entries are then sorted by rank,
  // subscript and place, the order of a stable sort by base and subscript,
  // with comparisons of numbers only.
  std::unordered_map<std::string_view, int32_t> rankOf;
  std::vector<std::string_view> bases;
  for (const Entry& e : entries) {
    if (rankOf.emplace(e.base, 0).second) bases.emplace_back(e.base);
  }
  std::sort(bases.begin(), bases.end());
  for (size_t r = 0; r < bases.size(); ++r) rankOf[bases[r]] = static_cast<int32_t>(r);
  struct Key {
    int32_t rank, pos;
    double sub;
  };
  std::vector<Key> keys(entries.size());
  for (size_t k = 0; k < entries.size(); ++k)
    keys[k] = Key{rankOf[entries[k].base], static_cast<int32_t>(k), entries[k].sub};
  std::sort(keys.begin(), keys.end(), [](const Key& x, const Key& y) {
    if (x.rank != y.rank) return x.rank < y.rank;
    if (x.sub != y.sub) return x.sub < y.sub;
    return x.pos < y.pos;
  });
  for (size_t k = 0; k < keys.size(); ++k)
    b.AlphaVar[static_cast<size_t>(first) + k] = entries[static_cast<size_t>(keys[k].pos)].var;
}

void CompileModuleStatement(std::string& text, bool& handled, int stmtEnd, int stmtStart) {
  std::string t = TrimLeft(text);
  std::string u = UpperCase(t);
  bool isSub = false;
  if (StartsWith(u, "SUBPROGRAM") && u.size() > 10 && u[10] == ' ') isSub = true;
  if (isSub || (StartsWith(u, "MODULE") && u.size() > 6 && u[6] == ' ')) {
    if (CurrentRoutineNo > 0 || CurrentModuleNo > 0) {
      SetError(kMsgNestedRoutines);
      return;
    }
    if (MainProgramBegun()) {
      SetError(kMsgModulesNotFirst);
      return;
    }
    handled = true;
    ModuleHeader(t, isSub, stmtStart);
    return;
  }
  const std::string tu = Trim(u);
  const bool isEnd = tu == "END" || (StartsWith(tu, "END") && tu.size() > 3 && (tu[3] == ' ' || tu[3] == '{'));
  if (!isEnd || DuplicateOpen()) return;
  if (CurrentModuleNo == 0) {
    SetError(kMsgMisplacedEnd);
    return;
  }
  handled = true;
  ModuleEnd(stmtStart, stmtEnd);
}

bool CompileSubprogramCall(const std::string& rest, const std::string& uc) {
  const int bi = FindBlockIndex(uc);
  if (bi == 0) return false;
  BlockRec& sb = *Blocks().blocks[static_cast<size_t>(bi)];
  if (sb.Tag == CurrentBlock().Tag) {
    RefuseCallOfOpenRoutine();
    return true;
  }
  NoteRoutineCall(sb.UCName);
  if (!sb.isExternal && !sb.inEqnWindow) return false;
  if (sb.doComplex) {
    SetPlaceholder(1, sb.Name);
    MessageHelpContext = 361;
    SetError(kMsgSubprogramSetsOwnComplex);
    return true;
  }
  sb.inUse = true;
  sb.AppendtoMain = false;
  sb.CalledBy = CurrentBlock().Tag;
  const size_t open = rest.find('(');
  // The call's reference: its arguments as written, read by UncertaintyOf
  // of the subprogram's parameters.
  FunctionRefRec callRef = NewFunctionRef(kBlockCallReference, sb.Name);
  CallCounts c = CountRoutineArguments(rest, static_cast<int>(open) + 1, sb.NIns, &callRef);
  if (ErrorState != 0) return true;
  if (!sb.HasColon && !c.hasColon) {
    c.outValues = c.inValues - sb.NIns;
    c.inValues = sb.NIns;
  }
  SetPlaceholder(1, BlockKind(sb));
  MessageHelpContext = 361;
  if (sb.NIns != c.inValues) {
    SetError(!c.hasColon && sb.HasColon ? kMsgCallColonMissing : kMsgCallArgCount);
    return true;
  }
  if (sb.NOuts != c.outValues) {
    SetError(kMsgCallArgCount);
    return true;
  }
  MessageHelpContext = 0;
  // Split point: the colon, else the end of the last input.
  int split = FindRoutineOutputColon(rest);
  if (split < 0 && !sb.HasColon) split = c.endOfInput;
  if (split < 0) {
    SetPlaceholder(1, BlockKind(sb));
    MessageHelpContext = 361;
    SetError(kMsgCallColonMissing);
    return true;
  }
  std::string outList = DotsToMarks(rest.substr(static_cast<size_t>(split) + 1));
  const std::string head = rest.substr(0, static_cast<size_t>(split));
  // An input that takes a text refuses a number (one that takes a number
  // refuses a text where the call is compiled).
  const std::vector<std::string> inputs = CallArgumentsAsWritten(head + ")", static_cast<int>(open));
  for (size_t k = 0; k < inputs.size() && k < static_cast<size_t>(sb.NIns) && k < sb.VarNoIns.size(); ++k) {
    const int v = sb.VarNoIns[k];
    if (v <= 0 || v > sb.NVars()) continue;
    const std::string& name = sb.Var(v).Name;
    if (!name.empty() && name.back() == '$' && !ArgumentMayBeText(inputs[k])) {
      MessageHelpContext = 190;  // the help on where a string may stand
      SetError(kMsgStringUse);
      return true;
    }
  }
  std::vector<std::string> pending;
  const bool inRoutine = CurrentRoutineNo > 0;
  const ComplexCallScope complexCall((CurrentBlock().doComplex || CurrentBlock().holdDoComplex) && !inRoutine);
  for (int k = 1; k <= c.outValues && ErrorState == 0; ++k) {
    int code = 0;
    std::string out = NextRoutineArgument(pending, kMaxNameLength, code, outList);
    if (ErrorState != 0) break;
    // The subprogram's output k gives the kind of its variable.
    const size_t slot = static_cast<size_t>(sb.NIns + k - 1);
    if (slot < sb.VarNoIns.size()) {
      const int v = sb.VarNoIns[slot];
      if (v > 0 && v <= sb.NVars()) {
        const std::string& name = sb.Var(v).Name;
        const std::string base = name.substr(0, name.find('['));
        if (!base.empty() && !CheckCallOutputKind(MarksToDots(out), base.back() == '$')) break;
      }
    }
    StringOutputTarget = !out.empty() && out.back() == '$';
    std::string stmt = out + (inRoutine ? ":=" : "=") + head + ListSeparator + std::to_string(k) + ")";
    EquationRec* before = CurrentEquation;
    GeneratedStatement = true;
    CompileEquation(stmt, StatementStart, StatementEnd, false, CompileLineNo);
    GeneratedStatement = false;
    StringOutputTarget = false;
    EquationRec* e = CurrentEquation;
    if (ErrorState != 0 || e == nullptr || e == before) break;
    e->OneUnknown = false;
    e->CallsFunction = true;
    e->EType = RealImagType::realOnly;
    // After the references of the routines its arguments call.
    e->FuncRefs.push_back(callRef);
    PrefixTildeToEquation(e);
    if (k == 1) LinkPendingIfBranch();
    CompileRealCallOutput(out, StatementStart, StatementEnd);
  }
  return true;
}

bool CompileModuleCall(const std::string& rest, const std::string& uc) {
  const int bi = FindBlockIndex(uc);
  if (bi == 0) return false;
  BlockRec& sb = *Blocks().blocks[static_cast<size_t>(bi)];
  if (sb.Tag == CurrentBlock().Tag) {
    RefuseCallOfOpenRoutine();
    return true;
  }
  NoteRoutineCall(sb.UCName);
  if (sb.isSubProgram) return CompileSubprogramCall(rest, uc);
  if (!sb.isExternal && !sb.inEqnWindow) return false;
  if (DetachedCompile) {
    // A module's equations join the document's and are solved with them: a
    // statement evaluated on its own (a macro line) cannot call one, and
    // must not leave the module marked as called by the equations.
    StoredMessageText = "CALL " + sb.Name + ": " + sb.Name +
                        " is a module, solved with the equations; a statement evaluated on its own can call a"
                        " procedure or a subprogram.";
    SetError(kMsgStoredText);
    return true;
  }
  if (MainBlock().doComplex || MainBlock().holdDoComplex) {
    MessageHelpContext = 361;
    SetError(kMsgComplexNoFunctions);
    return true;
  }
  if (sb.NEqnIntegralVars >= 1) return CompileSubprogramCall(rest, uc);
  sb.inUse = true;
  sb.AppendtoMain = true;
  if (sb.CalledBy <= 0) sb.CalledBy = CurrentBlock().Tag;
  const size_t open = rest.find('(');
  CallCounts c = CountRoutineArguments(rest, static_cast<int>(open) + 1, sb.NIns, nullptr);
  if (ErrorState != 0) return true;
  if (!sb.HasColon && !c.hasColon) {
    c.outValues = c.inValues - sb.NIns;
    c.inValues = sb.NIns;
  }
  SetPlaceholder(1, BlockKind(sb));
  MessageHelpContext = 361;
  if (sb.NIns != c.inValues) {
    SetError(!c.hasColon && sb.HasColon ? kMsgCallColonMissing : kMsgCallArgCount);
    return true;
  }
  if (sb.NOuts != c.outValues) {
    SetError(kMsgCallArgCount);
    return true;
  }
  MessageHelpContext = 0;
  ExpandModuleVariables(sb);
  if (ErrorState != 0) return true;
  sb.CallStatementList.resize(static_cast<size_t>(std::max<int>(sb.CallNo, 1)));
  sb.CallStatementList.back() = "CALL " + TrimBlanks(rest);
  // One hidden equation joins each parameter to its argument.
  std::string args = DotsToMarks(rest.substr(open + 1));
  std::vector<std::string> pending;
  EquationRec* last = nullptr;
  const int n = sb.NIns + sb.NOuts;
  for (int p = 1; p <= n && ErrorState == 0; ++p) {
    int code = 0;
    std::string arg = MarksToDots(NextRoutineArgument(pending, 255, code, args));
    if (ErrorState != 0) break;
    const int mv = sb.VarNoIns[static_cast<size_t>(p - 1)];
    const int k = sb.Var(mv).Extra;
    if (k <= 0 || k > MainBlock().NVars()) {
      SetError(kMsgSyntax);
      break;
    }
    // Each input is joined by an equation of its own, where a string
    // variable given to a number would pass: an input that takes a number
    // refuses a string, and one that takes a text a number, as the inputs of
    // every other call do.
    const std::string& par = sb.Var(mv).Name;
    const std::string parBase = par.substr(0, par.find('['));
    if (p <= sb.NIns && !parBase.empty() && (parBase.back() == '$' ? !ArgumentMayBeText(arg) : IsStringOperand(arg))) {
      MessageHelpContext = 190;  // the help on where a string may stand
      SetError(kMsgStringUse);
      break;
    }
    if (p > sb.NIns && !parBase.empty() && !CheckCallOutputKind(arg, parBase.back() == '$')) break;
    StringOutputTarget = !arg.empty() && arg.back() == '$';
    EquationRec* e = CompileHidden(MainBlock().Var(k).Name + "=" + arg);
    StringOutputTarget = false;
    if (ErrorState != 0) break;
    TakeOverGuessAndLimits(e);
    if (e != nullptr) {
      last = e;
      // prefixed = b, a Main variable as written: -2 k -2 b =.
      const auto& pol = e->PolArray;
      // (An output's copy is the caller's variable's equal, and may itself
      // be among the propagation's lists: it keeps its own.)
      // What the argument is as written, judged as every call's are: a
      // variable (its number in Main), a number, or an expression (-1).
      if (p <= sb.NIns && pol.size() >= 3 && pol[0] == tok::Var) {
        int given = kGivenExpression;
        const WrittenArgument written = ClassifyWrittenArgument(arg);
        if (written == WrittenArgument::kVariable && pol.size() >= 5 && pol[2] == tok::Var &&
            pol[4] == tok::Equal && (pol.size() == 5 || pol[5] == tok::EndOfCode)) {
          given = pol[3];
        } else if (written != WrittenArgument::kExpression) {
          // A number, or a name that is no variable (a constant such as pi).
          given = kGivenNumber;
        }
        {
          if (static_cast<int>(g_argumentOfParameter.size()) <= mv) g_argumentOfParameter.resize(static_cast<size_t>(mv) + 1, 0);
          g_argumentOfParameter[static_cast<size_t>(mv)] = given;
        }
      }
    }
  }
  if (ErrorState != 0) {
    g_argumentOfParameter.clear();
    return true;
  }
  if (last != nullptr) {
    last->EHide = false;
    if (last->CallBlockNo >= 0) last->CallBlockNo = -sb.Tag;
  }
  ExpandModuleEquations(sb);
  g_argumentOfParameter.clear();
  return true;
}

bool CompileBlockCall(std::string& w, int& pos, const std::string& uc) {
  const size_t len = uc.size();
  if (static_cast<size_t>(pos) + len >= w.size() || w[static_cast<size_t>(pos) + len] != '(') return false;
  BlockList& list = Blocks();
  for (size_t i = 1; i < list.blocks.size(); ++i) {
    BlockRec* b = list.blocks[i].get();
    if (b == nullptr || !b->inUse || b->UCName != uc) continue;
    w.replace(static_cast<size_t>(pos), len, 1, static_cast<char>(tok::CallBlock));
    TextShift += static_cast<int>(len) - 1;
    if (CurrentEquation != nullptr) {
      CurrentEquation->CallBlockNo = static_cast<int32_t>(i);
      CurrentEquation->CallsFunction = true;
    }
    // An array range among the arguments stands for its elements, as in
    // the call of a procedure.
    CallRangeFlag = true;
    InFunctionCallArgs = true;
    pos -= 1;
    return true;
  }
  return false;
}

std::vector<std::unique_ptr<BlockRec>> TakeShadowedLibraryBlocks() {
  std::vector<std::unique_ptr<BlockRec>> kept;
  kept.swap(ShadowedLibraryBlocks());
  // The document ends: the blocks its libraries made go with it.
  IncludedBlocks() = {};
  return kept;
}

bool MadeByIncludedLibrary(const BlockRec& b) { return IncludedThisCompile(b); }

const BlockRec* ProgramBlockNamed(const std::string& name) {
  const std::string uc = UpperName(name);
  for (const auto& bp : Blocks().blocks) {
    if (!bp || bp.get() == &MainBlock() || bp->UCName != uc) continue;
    if ((!bp->isExternal && bp->inEqnWindow) || (bp->isExternal && IncludedThisPass(*bp))) return bp.get();
  }
  return nullptr;
}

void ForgetIncludedLibraryBlocks(bool newCompile) {
  IncludedBlocks().pass.clear();
  if (!newCompile) return;
  auto& made = IncludedBlocks().compile;
  if (made.empty()) return;
  auto& blocks = Blocks().blocks;
  auto& shadowed = ShadowedLibraryBlocks();
  for (size_t i = 1; i < blocks.size(); ++i) {
    BlockRec* b = blocks[i].get();
    if (b == nullptr || !IncludedThisCompile(*b)) continue;
    // The user's block of that name, put aside for it, comes back.
    auto user = std::find_if(shadowed.begin(), shadowed.end(),
                             [&](const std::unique_ptr<BlockRec>& u) { return u && u->Tag == b->Tag; });
    if (user != shadowed.end()) {
      blocks[i] = std::move(*user);
      shadowed.erase(user);
      continue;
    }
    // Otherwise it is as a module the text no longer defines: the next
    // $INCLUDE of its library makes it again, and a CALL without one fails.
    b->isExternal = false;
    b->isDocumentLibrary = false;
    b->inFileName.clear();
    b->inEqnWindow = false;
    b->inUse = false;
  }
  made.clear();
}

}  // namespace zor
