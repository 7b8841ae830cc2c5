#include "equations/directives.h"
#include "equations/propcalls.h"
#include "equations/services.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/paths.h"
#include "core/options.h"
#include "core/prefs.h"
#include "core/run_context.h"
#include "core/substances.h"
#include "core/textutil.h"
#include "core/varupkeep.h"
#include "equations/compile_state.h"
#include "equations/compiler.h"
#include "equations/diagram_inputs.h"
#include "equations/dispatch.h"
#include "equations/driver.h"
#include "equations/import_export.h"
#include "equations/names.h"
#include "equations/reader.h"
#include "equations/routines.h"
#include "equations/summary.h"
#include "equations/varinfo_directive.h"
#include "equations/vartable.h"

namespace zor {

using namespace stmttext;

bool CheckUnitsSwitch = true;

std::vector<std::string>& NoUnitCheckList() {
  static std::vector<std::string> list;
  return list;
}

bool InNoUnitCheckList(std::string_view text) {
  if (!text.empty() && text.front() == '~') text.remove_prefix(1);
  const auto& list = NoUnitCheckList();
  if (list.empty()) return false;
  for (const std::string& entry : list) {
    std::string_view e = entry;
    if (!e.empty() && e.front() == '~') e.remove_prefix(1);
    if (e == text) return true;
  }
  return false;
}
bool MaxCallsUsed = false;
std::vector<BookMarkRec> BookmarkList;
std::vector<std::pair<std::string, int>> SaveLookupList;
std::vector<SaveLookupSource>& SaveLookupSources() {
  static std::vector<SaveLookupSource> sources;
  return sources;
}
std::vector<std::string> CopyToLookupList;
std::vector<std::string> ExportList;
std::vector<TextPlace>& CopyToLookupPlaces() {
  static std::vector<TextPlace> places;
  return places;
}
std::vector<TextPlace>& ExportPlaces() {
  static std::vector<TextPlace> places;
  return places;
}
void PlacePendingError(const std::vector<TextPlace>* places, size_t i) {
  if (places == nullptr || i >= places->size() || ErrorState <= 0 || PlaceOfError(ErrorState) != nullptr) return;
  if ((*places)[i].line > 0) ErrorPlace = {ErrorState, (*places)[i]};
}
std::vector<std::string> ExportPlotList;
std::vector<std::string> VarInfoEntries;
std::vector<std::string> RealVariables;
std::vector<std::pair<std::string, int>> ReferenceStates;
std::array<bool, kWindowTableSize + 1> ShowWindowFlags{};
std::array<bool, kWindowTableSize + 1> HideWindowFlags{};
std::array<std::string, kWindowTableSize + 1> ShowWindowTabNames{};
std::vector<int> KeyVariables;

namespace {

// The settings a compilation starts from.
void ClearCompilationSwitches() {
  CheckUnitsSwitch = true;
  MaxCallsUsed = false;
  ShowWindowFlags.fill(false);
  HideWindowFlags.fill(false);
  ShowWindowTabNames.fill(std::string());
}

void ClearReferenceStates() {
  ReferenceStates.clear();
  for (SubstanceRec& s : SubstanceTable()) s.ReferenceState = 0;
}

// The lists of the Main text's directives (a library's compile adds to them).
void ClearMainTextLists() {
  ExportList.clear();
  ExportPlaces().clear();
  ExportPlotList.clear();
  CopyToLookupList.clear();
  CopyToLookupPlaces().clear();
  VarInfoEntries.clear();
  ClearVarInfoPlaces();
  BookmarkList.clear();
}

}  // namespace

void BeginDirectivePass() {
  if (CompilePass == 1 && !InDoLastRun) {
    // The start of a compilation.
    ClearCompilationSwitches();
    TraceLength = 1000;
    for (auto& b : Blocks().blocks)
      if (b) b->IntegralTableS.clear();
    // $REAL names are the text's: each compilation lists them again.
    if (!ActiveRun().LoadingLibrary) {
      RealVariables.clear();
      ForgetComplexModeEnds();
    }
  }
  SaveLookupList.clear();
  SaveLookupSources().clear();
  ClearReferenceStates();
  if (!ActiveRun().LoadingLibrary) ClearMainTextLists();
}

void EndDocumentDirectives() {
  ClearCompilationSwitches();
  SaveLookupList.clear();
  SaveLookupSources().clear();
  ClearReferenceStates();
  ClearMainTextLists();
  RealVariables.clear();
  KeyVariables.clear();
  VariableComments.clear();
  ClearTrace();
}

namespace {

bool InsideRoutine() { return CurrentRoutineNo > 0; }

// The argument text: what follows the first blank of the word text; empty
// (and hasBlank false) when there is no blank.
std::string ArgumentText(const std::string& u, bool* hasBlank = nullptr) {
  size_t b = u.find(' ');
  if (hasBlank) *hasBlank = b != std::string::npos;
  return b == std::string::npos ? std::string() : u.substr(b + 1);
}

// An ON / OFF argument with every blank removed: 1 ON, 0 OFF, -1 other.
int OnOff(const std::string& u) {
  std::string a = ArgumentText(u);
  RemoveBlanks(a);
  if (a == "ON") return 1;
  if (a == "OFF") return 0;
  return -1;
}

void SetSwitch(const std::string& u, bool& field) {
  int v = OnOff(u);
  if (v >= 0) field = v == 1;
}

// Origin of a recorded entry: the Tag of the current block, or the negated
// routine number inside a routine.
std::string Origin() {
  return std::to_string(InsideRoutine() ? -CurrentRoutineNo : static_cast<int>(CurrentBlock().Tag));
}

// The statement being read as the place of the entry that makes a list n
// long (none for a Diagram input's statement).
void RecordPlace(std::vector<TextPlace>& places, size_t n) {
  places.resize(n);
  if (!FromDiagramInput) places.back() = {StatementStart, StatementEnd + 1, CompileLineNo};
}

std::string SafeSubstr(const std::string& s, size_t from) { return from >= s.size() ? std::string() : s.substr(from); }

void AddBookmark(const std::string& u) {
  BookMarkRec b;
  b.Caption = TrimLeft(SafeSubstr(u, 8)).substr(0, 255);
  b.LineNo = CompileLineNo;
  BookmarkList.push_back(b);
}

void MaxCallsDirective(const std::string& u) {
  MaxCallsUsed = true;
  if (!InsideRoutine()) {
    SetError(kMsgMaxCallsPlacement);
    return;
  }
  std::string v = Trim(SafeSubstr(u, 8));
  if (!v.empty() && v[0] == '=') v = TrimLeft(v.substr(1));
  auto n = GroupedStrToInt(v);
  auto set = [](int k) {
    if (FuncProcRec* r = Routine(CurrentRoutineNo)) r->MaxCalls = k;
  };
  if (!n) {
    set(32766);
    SetPlaceholder(1, v);
    SetError(kMsgEvaluationFailed);
  } else if (*n < 3) {
    set(3);
    SetError(kMsgMaxCallsTooSmall);
  } else {
    set(*n);
  }
}

void RequiredOutputsDirective(const std::string& u) {
  std::string t = SafeSubstr(u, 10);
  size_t i = 0;
  while (i < t.size() && t[i] != ' ') ++i;
  t = t.substr(i);
  RemoveBlanks(t);
  auto n = GroupedStrToInt(t);
  if (!n) {
    // A count that does not read is no setting to pass over in silence.
    PlaySound(FormatInfo().Sounds[0]);
    SetPlaceholder(1, "$RequiredOutputs");
    SetError(kMsgDirectiveSyntax);
    return;
  }
  int v = std::max(1, *n);
  if (InsideRoutine())
    if (FuncProcRec* r = Routine(CurrentRoutineNo)) r->RequiredOuts = v;
}

void ArraysDirective(const std::string& u) {
  int v = OnOff(u);
  if (v < 0) return;
  if (InsideRoutine()) {
    if (FuncProcRec* r = Routine(CurrentRoutineNo)) r->UseArrayTable = v == 1;
    if (v == 0) ParametricTables().DeleteArraysTabs(-CurrentRoutineNo);
    return;
  }
  BlockRec& b = CurrentBlock();
  const bool isMain = &b == &MainBlock();
  b.UseArrayTable = v == 1;
  if (isMain) FormatInfo().UseArrayWindow = v == 1;
  if (v == 0) ParametricTables().DeleteArraysTabs(b.Tag);
}

void ComplexDirective(const std::string& u) {
  std::string a = ArgumentText(u);
  RemoveBlanks(a);
  BlockRec& cur = CurrentBlock();
  const bool noted = cur.doComplex;
  const bool isMain = &cur == &MainBlock();
  // The second pass compiles the main program in the mode the first pass
  // ended in, from its first statement on: its directives have been read.
  if (CompilePass == 2 && !cur.isSubProgram && (a.substr(0, 2) == "ON" || a.substr(0, 3) == "OFF")) {
    if (a.size() > 2 && a.substr(0, 2) == "ON" && (a[2] == 'I' || a[2] == 'J')) {
      FormatInfo().Usingj = a[2] == 'J';
      SyncImaginaryUnit();
    }
    if (!isMain) SetError(kMsgComplexNoFunctions);
    return;
  }
  if (a.substr(0, 2) == "ON") {
    if (cur.isSubProgram || isMain)
      cur.doComplex = true;
    else
      SetError(kMsgComplexNoFunctions);
    FormatInfo().doComplex = true;
    // A letter chooses the unit; without one it is the one the options choose.
    if (a.size() > 2) {
      if (a[2] == 'I')
        FormatInfo().Usingj = false;
      else if (a[2] == 'J')
        FormatInfo().Usingj = true;
    }
    SyncImaginaryUnit();
  } else if (a.substr(0, 3) == "OFF") {
    if (noted) NoteComplexModeEnded(cur.isSubProgram ? cur : MainBlock(), CompileLineNo);
    FormatInfo().doComplex = false;
    if (cur.isSubProgram)
      cur.doComplex = false;
    else
      MainBlock().doComplex = false;
  }
  if (cur.doComplex != noted) {
    SecondPassNeeded = true;
    // Statements of the main program compiled above in the other mode are
    // compiled afresh by the second pass; a directive above them all (the
    // usual first line) leaves nothing to redo.
    if (!cur.isSubProgram && (cur.NVars() > 0 || !cur.Equations.empty())) ComplexModeChangedInFirstPass = true;
  }
}

void RealDirective(const std::string& u) {
  RealVariables.clear();
  SecondPassNeeded = true;
  std::string t = SafeSubstr(u, 4) + ListSeparator;
  std::string name;
  int depth = 0;
  auto take = [&]() {
    std::string n = Trim(name);
    name.clear();
    if (n.empty()) return;
    if (std::find(RealVariables.begin(), RealVariables.end(), n) != RealVariables.end()) return;
    RealVariables.push_back(n);
    int k = FindOrAddVariable(n + "_i");
    if (k > 0) {
      CurrentBlock().Var(k).Value = 0;
      CurrentBlock().Var(k).HoldValue = 0;
    }
  };
  for (char c : t) {
    if (c == '[') ++depth;
    if (c == ']' && depth > 0) --depth;
    if (depth == 0 && (c == ' ' || c == ListSeparator)) {
      take();
      if (ErrorState > 0) return;
    } else {
      name += c;
    }
  }
}

// The list keeps the upper-case text; the worker is also given the text as
// written (file names on disk are case-sensitive) and the statement's
// position, so that a "?" is written back into the directive's own line.
void SaveLookupDirective(const std::string& u, const std::string& word, bool table) {
  if (InsideRoutine()) {
    SetPlaceholder(1, table ? "$SAVETABLE" : "$SAVELOOKUP");
    SetError(kMsgOnlyInMainBody);
    return;
  }
  SaveLookupList.emplace_back(Trim(ArgumentText(u)), table ? 2 : 1);
  SaveLookupSources().resize(SaveLookupList.size());
  SaveLookupSources().back() = {FromDiagramInput || ReadingInclude ? -1 : StatementStart, Trim(ArgumentText(word))};
}

void ImportDirective(const std::string& word, const std::string& u) {
  const bool text = StartsWith(u, "IMPORTTEXT");
  BlockRec& b = CurrentBlock();
  if (InsideRoutine() || (&b != &MainBlock() && !b.isSubProgram)) {
    SetPlaceholder(1, text ? "$IMPORTTEXT" : "$IMPORT");
    SetError(kMsgOnlyInMainOrSubprogram);
    return;
  }
  size_t blank = word.find(' ');
  std::string args = blank == std::string::npos ? std::string() : word.substr(blank + 1);
  ExecuteImport(args, false, text);
}

void VarInfoDirective(const std::string& word) {
  if (InsideRoutine()) return;
  size_t blank = word.find(' ');
  std::string args = blank == std::string::npos ? std::string() : TrimLeft(word.substr(blank + 1));
  // The statement is kept for the messages about what it gives the variable.
  TextPlace place;
  if (!FromDiagramInput) place = {StatementStart, StatementEnd + 1, CompileLineNo};
  RecordVarInfoEntry(CurrentBlock().UCName + ":" + args, place);
  NoteVarInfoName(args);
}

// ---- $IF, $ELSE, $ENDIF, $DOLAST ----

void ReportUnrecognizedIf(const std::string& text) {
  SetPlaceholder(1, "$" + text);
  MessageHelpContext = 432;
  SetError(kMsgUnknownIfDirective);
}

std::string WithoutSingleQuotes(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '\''), s.end());
  return s;
}

// UNITSYSTEM keywords: true when the unit system in effect matches; -1 for a
// keyword that is not in the table.
int UnitSystemKeywordHolds(const std::string& key) {
  const UnitInfoRec& u = UnitInfo();
  const bool si = u.Units == UnitType::SI, en = u.Units == UnitType::Eng;
  struct Entry {
    const char* key;
    bool holds;
  };
  const Entry table[] = {
      {"SI", si},
      {"EN", en},
      {"MA", u.Specific == SpecificType::Mass},
      {"MO", u.Specific == SpecificType::Molar},
      {"DE", u.Trig == TrigType::Degrees},
      {"RA", u.Trig == TrigType::Radians},
      {"KP", u.PUnits == PUnitType::kP && si},
      {"BA", u.PUnits == PUnitType::baratm && si},
      {"PS", u.PUnits == PUnitType::kP && en},
      {"AT", u.PUnits == PUnitType::baratm && en},
      {"C", u.TUnits == TUnitType::CF && si},
      {"K", u.TUnits == TUnitType::KR && si},
      {"F", u.TUnits == TUnitType::CF && en},
      {"R", u.TUnits == TUnitType::KR && en},
      {"PA", u.PUnits == PUnitType::Pa && si},
      {"MP", u.PUnits == PUnitType::MPa && si},
      {"KJ", u.EUnits == EnergyType::kJoule && si},
      {"J", u.EUnits == EnergyType::Joule && si},
  };
  for (const Entry& e : table)
    if (key == e.key) return e.holds ? 1 : 0;
  return -1;
}

bool ParametricWindowExists() { return ParametricTables().Exists(); }

// The table-name form of a condition: true when a table run of the
// Parametric table named after "=" is being solved.
bool TableNameHolds(const std::string& text) {
  size_t eq = text.find('=');
  std::string want = UpperCase(WithoutSingleQuotes(Trim(text.substr(eq + 1))));
  std::string name = UpperCase(ParametricTables().CurrentTableName());
  return ActiveRun().TableRunNumber > 0 && ParametricWindowExists() && UpperCase(Trim(name)) == Trim(want);
}

bool StringVariableCondition(const std::string& text, bool negate, bool& ok) {
  ok = false;
  size_t w = text.find(negate ? "IFNOT" : "IF");
  std::string after = w == std::string::npos ? std::string() : TrimLeft(text.substr(w + (negate ? 5 : 2)));
  size_t dollar = after.find('$');
  if (w == std::string::npos || dollar == std::string::npos) {
    ReportUnrecognizedIf(text);
    return false;
  }
  size_t nameEnd = dollar + 1;
  if (nameEnd < after.size() && after[nameEnd] == '[') {
    size_t close = after.find(']', nameEnd);
    nameEnd = close == std::string::npos ? after.size() : close + 1;
  }
  std::string name = after.substr(0, nameEnd);
  BlockRec& b = CurrentBlock();
  int k = VariableIndexByName(b, name);
  if (k <= 0) {
    SetPlaceholder(1, name);
    MessageHelpContext = 432;
    SetError(kMsgIfStringNotSet);
    return false;
  }
  VariableRec& v = b.Var(k);
  if (ActiveRun().TableRunNumber > 0 && CompileOnly) {
    std::string cell;
    if (ParametricTables().StringCell(k, ActiveRun().TableRunNumber, cell)) {
      DependsOnTableRun = true;
      v.Value = InternString(cell);
      v.isStringVar = true;
      v.InUse = -2;
    }
  }
  if (v.InUse >= 0) {
    SetPlaceholder(1, name);
    MessageHelpContext = 432;
    if (CompileOnly && ActiveRun().TableRunNumber == 0 && !ActiveRun().NewTableCompiling)
      SetError(kMsgCancelled);
    else
      SetError(kMsgIfStringNotSet);
    return false;
  }
  std::string rest = after.substr(nameEnd);
  std::string want;
  if (!IfStringComparand(rest, want)) return false;
  want = WithoutSingleQuotes(want);
  std::string have = v.isStringVar ? StringByIndex(static_cast<int>(std::lround(v.Value)))
                                   : FormatNumber(v.Value, v.DisplayF);
  ok = true;
  // Two texts are the same when their letters are, case ignored.
  return UpperCaseLetters(have) == UpperCaseLetters(want);
}

}  // namespace

void IfDirective(const std::string& u) {
  const bool negate = StartsWith(u, "IFNOT ");
  size_t orPos = u.find(" OR ");
  bool active;
  if (orPos == std::string::npos) {
    active = EvaluateIfDirective(u, negate);
  } else {
    std::string first = u.substr(0, orPos);
    std::string second = std::string(negate ? "IFNOT " : "IF ") + TrimLeft(u.substr(orPos + 4));
    active = EvaluateIfDirective(first, negate);
    if (ErrorState <= 0) {
      bool b = EvaluateIfDirective(second, negate);
      active = negate ? (active && b) : (active || b);
    }
  }
  if (ErrorState > 0) return;
  IfActive = active;
  OpenIfDirectives.emplace_back(u, active);
}

void ElseDirective() {
  if (OpenIfDirectives.empty()) {
    SetPlaceholder(1, "$ELSE");
    MessageHelpContext = 432;
    if (!(CompilePass == 1 && SecondPassNeeded)) SetError(kMsgNoMatchingIf);
    return;
  }
  OpenIfDirectives.back().second = !OpenIfDirectives.back().second;
  IfActive = OpenIfDirectives.back().second;
}

void EndIfDirective() {
  if (OpenIfDirectives.empty()) {
    SetPlaceholder(1, "$ENDIF");
    MessageHelpContext = 432;
    SetError(kMsgNoMatchingIf);
    return;
  }
  OpenIfDirectives.pop_back();
  IfActive = OpenIfDirectives.empty() ? true : OpenIfDirectives.back().second;
}

void DoLastDirective() {
  DoLastPresent = true;
  InDoLastBlock = true;
  DoLastStatements.clear();
}

void EndDoLastDirective() {
  if (!DoLastPresent) {
    MessageHelpContext = 464;
    SetError(kMsgUnmatchedEndDoLast);
  }
  InDoLastBlock = false;
}

bool EvaluateIfDirective(const std::string& text, bool negate) {
  auto has = [&](const char* w) { return text.find(w) != std::string::npos; };
  const RunContext& run = ActiveRun();
  const bool tableRun = run.TableRunNumber > 0;
  const bool withName = text.find('=') != std::string::npos;
  // The condition as it holds; $IFNOT is its exact negation, so that
  // "$IF c A $ELSE B" and "$IFNOT c B $ELSE A" always keep the same lines.
  // A Min/Max Table or Uncertainty table is a Min/Max or uncertainty run for
  // each row: MINMAX and UNCERTAINTY hold in it, the ...TABLE words only there.
  bool result = true;
  if (has(" PARAMETRIC")) {
    result = withName ? TableNameHolds(text) : tableRun && ParametricWindowExists();
  } else if (has(" MIN/MAXTTABLE") || has(" MINMAXTABLE")) {
    result = withName ? TableNameHolds(text) : run.MinMaxMode && tableRun;
  } else if (has(" MIN/MAX") || has(" MINMAX")) {
    result = run.MinMaxMode;
  } else if (has(" UNCERTAINTYTABLE")) {
    result = withName ? TableNameHolds(text) : run.UncertaintyMode && tableRun;
  } else if (has("UNCERTAINTY")) {
    result = run.UncertaintyMode;
  } else if (has(" TABLERUN#")) {
    size_t op = text.find('=');
    char opc = '=';
    if (op == std::string::npos) {
      op = text.find('<');
      opc = '<';
    }
    if (op == std::string::npos) {
      op = text.find('>');
      opc = '>';
    }
    std::optional<int32_t> n;
    if (op != std::string::npos) n = GroupedStrToInt(Trim(text.substr(op + 1)));
    if (!n) {
      ReportUnrecognizedIf(text);
      return false;
    }
    result = opc == '=' ? ActiveRun().TableRunNumber == *n : opc == '<' ? ActiveRun().TableRunNumber < *n : ActiveRun().TableRunNumber > *n;
    if (!(opc == '=' && *n < ActiveRun().TableRunNumber)) DependsOnTableRun = true;
  } else if (has(" DIAGRAMW")) {
    result = Diagram().Visible() ||
             !Routes().DiagramInputFileName.empty();
  } else if (has(" MACRO")) {
    result = Routes().MacroRunning || Routes().DiagramMacroRunning;
  } else if (has(" INTEGRALT")) {
    result = !MainBlock().IntegralTableS.empty();
    SecondPassNeeded = true;
  } else if (has(" UNITSYSTEM")) {
    size_t a = text.find('(');
    size_t b = a == std::string::npos ? a : text.find(')', a);
    if (b == std::string::npos) {
      ReportUnrecognizedIf(text);
      return false;
    }
    std::string key = WithoutSingleQuotes(text.substr(a + 1, b - a - 1));
    key = Trim(key).substr(0, 2);
    int holds = UnitSystemKeywordHolds(key);
    if (holds < 0) {
      ReportUnrecognizedIf(text);
      return false;
    }
    result = holds == 1;
  } else {
    bool ok = false;
    result = StringVariableCondition(text, negate, ok);
    if (!ok) return false;
  }
  return negate ? !result : result;
}

void ParseDirective(std::string& text, bool& handled) {
  handled = false;
  std::string t = Trim(text);
  if (t.empty() || t[0] != '$') return;
  const std::string word = t.substr(1);
  const std::string u = UpperCase(word);
  auto begins = [&](const char* w) { return StartsWith(u, w); };
  handled = true;
  if (begins("BOOKMARK")) {
    AddBookmark(u);
  } else if (begins("WARN")) {
    SetSwitch(u, FormatInfo().ShowWarnings);
  } else if (begins("REFERENCE")) {
    ParseReferenceDirective(u);
  } else if (begins("LOCAL")) {
    SetSwitch(u, FormatInfo().ShowLocal);
  } else if (begins("UPDATE")) {
    CurrentBlock().AutoUpdateGuesses = true;
  } else if (begins("CHECKUNITS")) {
    std::string a = ArgumentText(u);
    RemoveBlanks(a);
    if (a == "ON") CheckUnitsSwitch = true;
    if (a == "OFF") CheckUnitsSwitch = false;
    if (a == "AUTOON") FormatInfo().AutoCheckUnits = true;
    if (a == "AUTOOFF") FormatInfo().AutoCheckUnits = false;
  } else if (begins("AUTOSETUNITS")) {
    int v = OnOff(u);
    if (v == 1) FormatInfo().DoAutoSetUnits = true;
    if (v == 0) {
      FormatInfo().DoAutoSetUnits = false;
      ClearAutomaticUnits();
    }
  } else if (begins("STOPCRIT")) {
    ParseStopCriteriaDirective(u);
  } else if (begins("UNITS")) {
    ParseUnitSystemDirective(u);
  } else if (begins("PRIVATE")) {
    if (InsideRoutine()) {
      if (FuncProcRec* r = Routine(CurrentRoutineNo)) r->isPrivate = true;
    } else if (&CurrentBlock() != &MainBlock()) {
      CurrentBlock().isPrivate = true;
    }
  } else if (begins("MAXCALLS")) {
    MaxCallsDirective(u);
  } else if (begins("TRACE")) {
    ParseTraceDirective(u);
  } else if (begins("KEYBOARD")) {
    ParseKeyboardDirective(u);
  } else if (begins("TABWIDTH") || begins("TABSTOPS")) {
    if (!ActiveRun().LoadingLibrary) ParseTabStopsDirective(u);
  } else if (begins("SAVE") && u.compare(4, 4, "LOOK") != 0 && u.compare(4, 4, "TABL") != 0) {
    handled = false;  // no directive of this family
  } else if (begins("SAVE") && u.find(' ') != std::string::npos) {
    SaveLookupDirective(u, word, u.compare(4, 4, "TABL") == 0);
  } else if (begins("INTEGRALAUTOSTEP")) {
    ParseIntegralAutoStepDirective(u);
  } else if (begins("INTEGRAL")) {
    ParseIntegralTableDirective(u);
  } else if (begins("COPYTOLOOKUP")) {
    CopyToLookupList.push_back(Origin() + '\x01' + TrimLeft(SafeSubstr(u, 12)));
    RecordPlace(CopyToLookupPlaces(), CopyToLookupList.size());
  } else if (begins("EXPORTPLOT")) {
    std::string a = TrimLeft(ArgumentText(u));
    // A quoted file name keeps the case it was written in.
    const size_t q1 = a.find('\'');
    const size_t q2 = q1 == std::string::npos ? q1 : a.find('\'', q1 + 1);
    if (q2 != std::string::npos && word.size() >= a.size()) {
      const size_t at = word.size() - a.size();
      a.replace(q1, q2 - q1, word.substr(at + q1, q2 - q1));
    }
    ExportPlotList.push_back(a);
  } else if (begins("EXPORT")) {
    bool blank = false;
    std::string a = TrimLeft(ArgumentText(u, &blank));
    if (!blank) a = u;
    // The file name keeps the case it was written in: names on disk are
    // case-sensitive here.
    size_t q1 = a.find('\'');
    size_t q2 = q1 == std::string::npos ? q1 : a.find('\'', q1 + 1);
    if (q2 != std::string::npos) {
      size_t at = word.size() - a.size();  // the argument text ends the word text
      a.replace(q1, q2 - q1, word.substr(at + q1, q2 - q1));
    }
    if (u.find("EXPORTTEXT") != std::string::npos) a = "/Q /N /H " + a;
    ExportList.push_back(Origin() + '\x01' + a);
    RecordPlace(ExportPlaces(), ExportList.size());
  } else if (begins("IMPORT")) {
    ImportDirective(word, u);
  } else if (begins("CONSTANT")) {
    std::string c = TrimLeft(word.substr(8));
    ReplaceAllAnsi(" =", "=", c);
    ReplaceAllAnsi("= ", "=", c);
    ParseConstantDirective(c);
  } else if (begins("SHOWWINDOW")) {
    ParseShowWindowDirective(u.substr(4));
  } else if (begins("HIDEWINDOW")) {
    ParseHideWindowDirective(u.substr(4));
  } else if (begins("OPENLOOK")) {
    bool blank = false;
    ArgumentText(u, &blank);
    LookupDirectives().OpenLookup(blank ? TrimLeft(word.substr(word.find(' ') + 1)) : std::string());
  } else if (begins("ARRAY")) {
    ArraysDirective(u);
  } else if (begins("COMPLEX")) {
    ComplexDirective(u);
  } else if (begins("REAL") && &CurrentBlock() == &MainBlock() && MainBlock().doComplex) {
    RealDirective(u);
  } else if (begins("SUMROW")) {
    const bool held = FormatInfo().ShowSum;
    SetSwitch(u, FormatInfo().ShowSum);
    if (held != FormatInfo().ShowSum) ParametricTables().SumRowChanged(FormatInfo().ShowSum);
  } else if (begins("DOLAST")) {
    DoLastDirective();
  } else if (begins("ENDDOLAST")) {
    EndDoLastDirective();
  } else if (begins("REQUIREDOUT")) {
    RequiredOutputsDirective(u);
  } else if (begins("IF ") || begins("IFNOT ")) {
    IfDirective(u);
  } else if (begins("ELSE")) {
    ElseDirective();
  } else if (StartsWith(TrimLeft(u), "END")) {
    EndIfDirective();
  } else if (u.find("VARINFO") != std::string::npos) {
    VarInfoDirective(word);
  } else {
    handled = false;
  }
}

void InstallDirectives() {
  Handlers().ParseDirective = ParseDirective;
  // Named constants in subscripts and range bounds.
  IndexEnv().ConstantValueByName = [](std::string_view name, double& value) {
    return ConstantValueByName(std::string(name), value);
  };
}

void RunPostSolveDirectives(int run, bool solvedWithoutError) {
  const int held = ErrorState;
  ErrorState = 0;
  if (!ExportList.empty()) ExecuteExport(run, ExportList, &ExportPlaces());
  int exportError = ErrorState;
  ErrorState = 0;
  if (!CopyToLookupList.empty()) LookupDirectives().CopyToLookup(run);
  // A failure that is still to be told wins over one already shown (which
  // leaves only the cancel mark): the mark must not hide it.
  const auto keepUntold = [](int earlier) {
    if (ErrorState == 0 || (ErrorState == kMsgCancelled && earlier > 0)) ErrorState = earlier;
  };
  keepUntold(exportError);
  if (solvedWithoutError && !AnimationLoop && !SaveLookupList.empty()) {
    const int e = ErrorState;
    ErrorState = 0;
    // The tables are saved with the units their columns end with: the unit
    // check gives variables their automatic units, and a solve otherwise
    // makes it only after its directives (a table's runs follow a compile
    // that made it).
    if (run < 1) UnitChecks().CheckAfterCompile();
    LookupDirectives().SaveLookup(run);
    keepUntold(e);
  }
  // An error that stood before wins; a warning does not hide a file that
  // could not be written.
  if (held > 0 || (held < 0 && ErrorState <= 0)) ErrorState = held;
}

}  // namespace zor
