// The "Find Minimum or Maximum" dialog's model and the macro line it records.
#include "analyses/minmax/minmax_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analyses/minmax/minmax.h"
#include "analyses/solve_table.h"
#include "core/binio.h"
#include "core/errors.h"
#include "core/macro_recorder.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/run_context.h"
#include "core/textutil.h"
#include "core/values.h"
#include "core/write_access.h"
#include "equations/compile_state.h"
#include "equations/vartable.h"
#include "solver/blocking.h"
#include "solver/guesslimits.h"
#include "tables/table_model.h"
#include "windows/solution/varinfo.h"

namespace zor {

namespace {

void ErrorSound() { PlaySound(FormatInfo().Sounds[0]); }

// Judged by the closing bracket of the name, as in X[3].
bool IsArrayElement(const std::string& name) { return !name.empty() && name.back() == ']'; }

// Six significant digits are kept, and Ok reads the text back: a typed rate of 0.1234567 shown
// again is stored as 0.123457.
std::string NumberText(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// The callers use v after a failure only once they have set it again.
bool ParseInt(const std::string& text, int& v) {
  bool ok = false;
  TryParseInteger(Trim(text), v, ok);
  return ok;
}

}  // namespace

// This and the two settings below last as long as the process, outside the stored Min/Max record.
// Activate copies them into the dialog and Ok writes them back once its checks have passed, so a
// cancelled dialog leaves them alone.
bool& MinMaxShowArrayVariables() {
  static bool show = true;
  return show;
}
// 0 keeps no log, 1 logs every point and 2 the best points.
int& MinMaxLogModeSetting() {
  static int mode = 0;
  return mode;
}
std::string& MinMaxLogFileName() {
  static std::string name;
  return name;
}

// Codes 1 and 2 name different methods for one free variable and for several, so the caption
// depends on Degrees as well as on the code.
std::string MinMaxDialogModel::MethodCaption(int code) const {
  switch (code) {
    case 1: return Degrees > 1 ? "Conjugate Directions method" : "Golden Section search";
    case 2: return Degrees > 1 ? "Variable Metric method" : "Quadratic Approximations";
    case 3: return "Genetic method";
    case 4: return "Nelder-Mead Simplex method";
    default: return "DIRECT algorithm";
  }
}

std::string MinMaxDialogModel::LogCaption() const {
  return LogState == 1 ? "Log all points" : LogState == 2 ? "Log best points" : "Log results to:";
}

// A number outside the block, such as the 0 of an empty objective, gives an empty text.
std::string MinMaxDialogModel::ItemText(int varNo) const {
  const BlockRec& m = MainBlock();
  return varNo >= 1 && varNo <= m.NVars() ? m.Var(varNo).Name : std::string();
}

// Fills Candidates, from which the objective is chosen, and FreeCandidates, from which the
// independent variables are chosen. It reads Table and FirstRun, so Activate sets these first.
void MinMaxDialogModel::BuildCandidates() {
  BlockRec& m = MainBlock();
  // Extra serves as a mark during this build, so marks left by an earlier one are cleared first.
  for (int16_t k : m.VarRefNo)
    if (k >= 1 && k <= m.NVars()) m.Var(k).Extra = 0;
  // Variables of a square block are fixed by its equations.
  if (m.Sparse) {
    const SparseStructure& s = *m.Sparse;
    for (int b = 0; b < s.Blocks(); ++b) {
      const int r0 = s.blockStart[static_cast<size_t>(b)], r1 = s.blockStart[static_cast<size_t>(b) + 1];
      // A block of a single equation is not marked.
      if (r1 - r0 < 2) continue;
      std::vector<int> vars;
      for (int r = r0; r < r1; ++r)
        for (int e = s.ptr[static_cast<size_t>(r)]; e < s.ptr[static_cast<size_t>(r) + 1]; ++e)
          vars.push_back(s.var[static_cast<size_t>(e)]);
      // A variable can occur in several rows, so duplicates go before the count. Two equations in
      // x and y make a square block and mark both; two equations in x, y and z do not.
      std::sort(vars.begin(), vars.end());
      vars.erase(std::unique(vars.begin(), vars.end()), vars.end());
      if (static_cast<int>(vars.size()) != r1 - r0) continue;
      for (int v : vars)
        if (v >= 1 && v <= m.NVars()) m.Var(v).Extra = 1;
    }
  }
  // The variables that can be free: those that some pairing of the
  // equations with their unknowns leaves over, whichever pairing the
  // blocking took (the values a table run enters are known).
  const TableRec* t = Table ? ParametricTable() : nullptr;
  // Variables whose cell in the first run was entered and holds a value. They count as known when
  // the free ones are worked out, and the table's lists leave them out.
  std::vector<int32_t> entered;
  for (int c = 1; t != nullptr && c <= t->ColumnCount(); ++c) {
    const int k = VariableIndexByName(m, t->ColumnName(c));
    if (k >= 1 && FirstRun <= t->NR && t->IsInput(FirstRun, c) && t->IsSet(FirstRun, c)) entered.push_back(k);
  }
  const std::vector<int32_t> freeable = FreeableVariables(m, entered);
  auto canBeFree = [&](int k) { return std::find(freeable.begin(), freeable.end(), k) != freeable.end(); };
  Candidates.clear();
  FreeCandidates.clear();
  // A marked variable can still be an objective if some pairing leaves it free. What goes into
  // FreeCandidates goes into Candidates too.
  auto offer = [&](int k) {
    if (m.Var(k).Extra == 0 || canBeFree(k)) Candidates.push_back(k);
    if (canBeFree(k)) FreeCandidates.push_back(k);
  };
  // In a table the choice is limited to variables in use that have a column of their own.
  if (Table) {
    for (int c = 1; t != nullptr && c <= t->ColumnCount(); ++c) {
      const int k = VariableIndexByName(m, t->ColumnName(c));
      if (k < 1 || m.Var(k).InUse == 0) continue;
      if (std::find(entered.begin(), entered.end(), k) != entered.end()) continue;
      offer(k);
    }
  } else {
    for (int16_t k : m.VarRefNo)
      if (k >= 1 && k <= m.NVars()) offer(k);
  }
  // A string can be neither the objective nor a free variable.
  for (std::vector<int>* list : {&Candidates, &FreeCandidates}) {
    list->erase(std::remove_if(list->begin(), list->end(), [&](int k) { return m.Var(k).isStringVar; }), list->end());
    // Sorting by UCName puts both lists in the same order.
    std::stable_sort(list->begin(), list->end(), [&](int a, int b) { return m.Var(a).UCName < m.Var(b).UCName; });
  }
}

void MinMaxDialogModel::FillList1() {
  List1.clear();
  for (int k : Candidates)
    if (ShowArrays1 || !IsArrayElement(ItemText(k))) List1.push_back(k);
  // When the objective is no longer listed, for instance because array elements were hidden, the
  // first entry takes its place, or 0 if the list is empty.
  if (std::find(List1.begin(), List1.end(), Objective) == List1.end())
    Objective = List1.empty() ? 0 : List1.front();
}

// Choices are passed as variable numbers, since positions in List2 shift when it is rebuilt. A
// kept variable that is not listed loses its choice.
void MinMaxDialogModel::FillList2(const std::vector<int>& keep) {
  List2.clear();
  for (int k : FreeCandidates)
    if (ShowArrays2 || !IsArrayElement(ItemText(k))) List2.push_back(k);
  FreeChosen.assign(List2.size(), false);
  for (size_t i = 0; i < List2.size(); ++i)
    FreeChosen[i] = std::find(keep.begin(), keep.end(), List2[i]) != keep.end();
}

// The result follows the order of the list, not that of the clicks; Ok and MacroLine write the
// variables in this order.
std::vector<int> MinMaxDialogModel::ChosenFree() const {
  std::vector<int> v;
  for (size_t i = 0; i < List2.size(); ++i)
    if (FreeChosen[i]) v.push_back(List2[i]);
  return v;
}

// Loads the stored settings into the dialog's fields. The order matters: the run range comes
// before BuildCandidates, Degrees before the method and the stored choices, and the lists before
// the objective is looked up in them.
void MinMaxDialogModel::Activate(bool table) {
  Table = table;
  const MinMaxRec rec = LoadMinMaxRec();
  if (Table) {
    const TableRec* t = ParametricTable();
    TableCaption = " " + (t != nullptr ? t->Name : std::string());
    Caption = "Minimize or Maximize Table " + TableCaption;
    if (t != nullptr) {
      const RunRange kept = KeptRunRange(*t);
      FirstRun = kept.First;
      LastRun = kept.Last;
    }
    UpdateGuesses = TableRuns().UpdateGuessValues;
    Backwards = TableRuns().SolveBackwards;
  }
  Degrees = std::max(1, static_cast<int>(DegreesOfFreedom));
  Method = rec.MethodNo >= 1 && rec.MethodNo <= 5 ? rec.MethodNo : 2;
  // With one free variable just the first two codes apply, so a stored genetic, simplex or DIRECT
  // choice falls back to 2.
  if (Degrees == 1 && Method > 2) Method = 2;
  BuildCandidates();
  LogState = MinMaxLogModeSetting();
  LogFile = MinMaxLogFileName();
  ShowArrays1 = ShowArrays2 = MinMaxShowArrayVariables();
  Objective = 0;
  FillList1();
  std::vector<int> stored;
  // No more stored variables are taken than there are degrees of freedom now, as the equations may
  // have changed since.
  for (int i = 0; i < std::min<int>(rec.NFree, Degrees); ++i) stored.push_back(rec.FreeVars[static_cast<size_t>(i)]);
  FillList2(stored);
  if (List1.empty()) Alert(LoadMessage(kMsgNoFreeVariables), kAlertWarning, true);
  Maximize = rec.Maximize;

  // The sign tells how the number was given: negative for one typed in the edit box, positive for
  // a slider position. Ok stores it the same way.
  IndEditShown = rec.Individuals < 0;
  IndividualsPos = 4;
  if (IndEditShown) {
    IndEdit = std::to_string(std::abs(rec.Individuals));
  } else {
    // Each halving moves the slider up one place from 4: 64 takes two steps to reach 16 and gives
    // position 6, and 256 gives 8, the last.
    for (int v = std::abs(rec.Individuals); v > 16 && IndividualsPos < 8; v /= 2) ++IndividualsPos;
  }
  GenEditShown = rec.Generations < 0;
  GenerationsPos = 1;
  if (GenEditShown) GenEdit = std::to_string(std::abs(rec.Generations));
  else
    while (GenerationsPos < 8 && GenerationsOf(GenerationsPos) < rec.Generations) ++GenerationsPos;
  // A step of 0 marks a typed rate, kept in MaxMutationRate.
  MutEditShown = rec.MutationStep == 0;
  if (MutEditShown) MutEdit = NumberText(rec.MaxMutationRate > 0 ? rec.MaxMutationRate : 0.1);
  else MutationPos = std::clamp<int>(rec.MutationStep, 1, 8);

  // MaxCallsShort is capped at 65534 while CallLimit holds the full number, so the larger is
  // shown. The text is remembered so that Ok can tell whether the user changed it.
  MaxCalls = std::to_string(std::max<int32_t>(rec.MaxCallsShort, rec.CallLimit));
  shownMaxCalls_ = MaxCalls;
  Tolerance = FormatReal(DecForm{DecStyle::FloatDecimal, 3}, rec.Tolerance);
  // Replaces the first entry that FillList1 chose, provided the stored objective can still be
  // chosen.
  if (std::find(List1.begin(), List1.end(), rec.ObjectiveVarNo) != List1.end()) Objective = rec.ObjectiveVarNo;
  StopIfError = rec.StopIfError;
}

// Returns false when the new objective was also chosen as a free variable: that choice is removed,
// with a sound. An index outside the list changes nothing.
bool MinMaxDialogModel::ClickObjective(int i) {
  if (i < 0 || i >= static_cast<int>(List1.size())) return true;
  Objective = List1[static_cast<size_t>(i)];
  for (size_t j = 0; j < List2.size(); ++j) {
    if (FreeChosen[j] && List2[j] == Objective) {
      ErrorSound();
      FreeChosen[j] = false;
      return false;
    }
  }
  return true;
}

// caret is the item that must survive when there are too many choices; a negative one stands for i
// itself.
bool MinMaxDialogModel::SetFreeSelected(int i, bool selected, int caret) {
  if (i < 0 || i >= static_cast<int>(List2.size())) return true;
  if (caret < 0) caret = i;
  FreeChosen[static_cast<size_t>(i)] = selected;
  if (static_cast<int>(ChosenFree().size()) > Degrees) {
    // The earliest other selection gives way.
    for (size_t j = 0; j < List2.size(); ++j) {
      // One removal is enough, since a call adds at most one choice. With two degrees of freedom
      // and items 0 and 3 chosen, selecting 5 drops 0.
      if (FreeChosen[j] && static_cast<int>(j) != caret) {
        FreeChosen[j] = false;
        break;
      }
    }
  }
  for (size_t j = 0; j < List2.size(); ++j) {
    if (FreeChosen[j] && List2[j] == Objective) {
      ErrorSound();
      FreeChosen[j] = false;
      return false;
    }
  }
  return true;
}

void MinMaxDialogModel::SetShowArrays1(bool on) {
  ShowArrays1 = on;
  FillList1();
}

void MinMaxDialogModel::SetShowArrays2(bool on) {
  ShowArrays2 = on;
  // ChosenFree still reads the old list here, so the choices are taken before the rebuild. Those
  // hidden by it are forgotten and do not return when arrays are shown again.
  FillList2(ChosenFree());
}

// Switches between the slider and the edit box, carrying the value across. Unreadable text counts
// as 32. A number between two positions goes to the higher one: 100 halves to 50, 25 and 12, which
// gives position 7.
void MinMaxDialogModel::IndPanelClick() {
  if (!IndEditShown) {
    IndEdit = std::to_string(IndividualsOf(IndividualsPos));
    IndEditShown = true;
    return;
  }
  IndEditShown = false;
  int v = 32;
  if (!ParseInt(IndEdit, v)) v = 32;
  IndividualsPos = 4;
  for (v = std::abs(v); v > 16 && IndividualsPos < 8; v /= 2) ++IndividualsPos;
}

void MinMaxDialogModel::GenPanelClick() {
  if (!GenEditShown) {
    GenEdit = std::to_string(GenerationsOf(GenerationsPos));
    GenEditShown = true;
    return;
  }
  GenEditShown = false;
  int v = 64;
  if (!ParseInt(GenEdit, v)) v = 64;
  v = std::abs(v);
  // The first position that reaches the typed number is taken, or the last one, 8, if none does.
  // Unreadable text was replaced by 64.
  GenerationsPos = 1;
  while (GenerationsPos < 8 && GenerationsOf(GenerationsPos) < v) ++GenerationsPos;
}

void MinMaxDialogModel::MutPanelClick() {
  if (Method != 3) return;
  if (!MutEditShown) {
    MutEdit = NumberText(MutationRateOf(MutationPos));
    MutEditShown = true;
    return;
  }
  MutEditShown = false;
  bool ok = false;
  double rate = ParseRealOrInf(Trim(MutEdit), ok);
  // Unreadable or negative text counts as 0.2, which the next line turns into 0.2 * 8 / 0.7, about
  // 2.3, so position 2; a rate of 0.7 gives 8.
  if (!ok || rate < 0) rate = 0.2;
  MutationPos = std::clamp(static_cast<int>(std::nearbyint(rate * 8 / 0.7)), 1, 8);
}

bool MinMaxDialogModel::CheckBounds() {
  BlockRec& m = MainBlock();
  for (int k : ChosenFree()) {
    VariableRec& v = m.Var(k);
    // A bound given by another variable counts as present. For a constant one, the negated
    // comparison treats a value that is not a number as missing too.
    const bool noLower = v.LowerVarNo == 0 && !(v.Lower > -kNotSet);
    const bool noUpper = v.UpperVarNo == 0 && !(v.Upper < kNotSet);
    if (noLower || noUpper || (v.LowerVarNo == 0 && v.UpperVarNo == 0 && v.Upper < v.Lower)) return false;
    // The guess is changed in the variable itself: with bounds 2 and 6, a guess of 10 becomes 4.
    if (v.Guess < v.Lower || v.Guess > v.Upper) v.Guess = (v.Lower + v.Upper) / 2;
  }
  return true;
}

// Opens the variable information for the chosen variables alone, and again after each failed guess
// check, until the check passes or the editor is left without accepting. False means that nothing
// was chosen.
bool MinMaxDialogModel::EditBounds() {
  const std::vector<int> chosen = ChosenFree();
  if (chosen.empty()) return false;
  VarInfoCaller caller;
  caller.fromMinMax = true;
  caller.onlyBlock = &MainBlock();
  caller.onlyVars = chosen;
  for (;;) {
    ClearError();
    if (!VarInfoDialog().Open(caller)) return true;
    // Noted before the check, once per variable, so that Ok can hand these limits on to the run.
    for (int k : chosen)
      if (std::find(boundsEdited_.begin(), boundsEdited_.end(), k) == boundsEdited_.end()) boundsEdited_.push_back(k);
    for (int k : chosen) {
      CheckGuessLimits(k, false);
      if (ErrorState > 0) break;
    }
    if (ErrorState <= 0) return true;
    std::string text = ErrorState == kMsgStoredText ? StoredMessageText : LoadMessage(ErrorState);
    // Only the first sentence of the message is shown, with its full stop.
    const size_t cut = text.find(".  ");
    if (cut != std::string::npos) text.erase(cut + 1);
    ClearError();
    Alert(text, kAlertError, true);
  }
}

// Checks the fields and works on a copy of the record, so a rejected field leaves the stored
// settings as they were. Rejected tells which field failed; it stays None when the choice of
// variables or their bounds is at fault.
bool MinMaxDialogModel::Ok() {
  Rejected = Field::None;
  auto reject = [&](Field f) {
    Rejected = f;
    ErrorSound();
    return false;
  };
  MinMaxRec rec = LoadMinMaxRec();
  if (Table) {
    const TableRec* t = ParametricTable();
    const int rows = t != nullptr ? t->NR : 1;
    // A first run outside the table becomes 1, and the last is brought between the first and the
    // final row: in ten rows, 3 to 50 becomes 3 to 10.
    if (FirstRun > rows || FirstRun < 1) FirstRun = 1;
    LastRun = LastRun < FirstRun ? FirstRun : std::min(LastRun, rows);
  }
  rec.StopIfError = StopIfError;
  rec.Maximize = Maximize;
  rec.MethodNo = static_cast<int16_t>(Method);
  // The other methods take the number shown as their limit. The genetic one does so only if it was
  // edited, since its budget otherwise comes from population and generations.
  CallLimitGiven = Method != 3;
  if (Method == 3) {
    int v = 0;
    // A limit typed before the genetic method was chosen binds its run.
    if (MaxCallsEdited || Trim(MaxCalls) != Trim(shownMaxCalls_)) {
      if (!ParseInt(MaxCalls, v)) return reject(Field::MaxCalls);
      rec.CallLimit = v;
      // The short field has 16 bits, so 100000 is stored there as 65534, with the full number in
      // CallLimit.
      rec.MaxCallsShort = static_cast<uint16_t>(std::clamp(v, 0, 65534));
      CallLimitGiven = true;
    }
    if (IndEditShown) {
      if (!ParseInt(IndEdit, v) || v < 2 || v > 256) return reject(Field::Individuals);
      rec.Individuals = -std::abs(v);
    } else {
      rec.Individuals = IndividualsOf(IndividualsPos);
    }
    if (GenEditShown) {
      if (!ParseInt(GenEdit, v) || v < 1) return reject(Field::Generations);
      rec.Generations = -std::abs(v);
    } else {
      rec.Generations = GenerationsOf(GenerationsPos);
    }
    if (MutEditShown) {
      bool ok = false;
      const double rate = ParseRealOrInf(Trim(MutEdit), ok);
      // Written as a negation so that a value that is not a number is refused as well.
      if (!ok || !(rate >= 0) || !std::isfinite(rate)) {
        rec.MaxMutationRate = -1;
        return reject(Field::Mutation);
      }
      rec.MaxMutationRate = rate;
      rec.MutationStep = 0;
    } else {
      rec.MutationStep = static_cast<uint8_t>(MutationPos);
    }
  } else {
    int v = 0;
    if (!ParseInt(MaxCalls, v)) return reject(Field::MaxCalls);
    rec.CallLimit = v;
    rec.MaxCallsShort = static_cast<uint16_t>(std::clamp(v, 0, 65534));
  }
  bool ok = false;
  const double tol = ParseRealOrInf(Trim(Tolerance), ok);
  if (!ok) return reject(Field::Tolerance);
  rec.Tolerance = tol;
  rec.ObjectiveVarNo = static_cast<int16_t>(Objective);
  const std::vector<int> chosen = ChosenFree();
  // Too few choices stop here, before the record is stored; SetFreeSelected keeps the number from
  // going over Degrees.
  if (static_cast<int>(chosen.size()) < Degrees) {
    Alert(SelectText() + " independent variable" + (Degrees > 1 ? "s" : ""), kAlertError, true);
    return false;
  }
  rec.NFree = static_cast<int16_t>(std::min<size_t>(chosen.size(), kMaxFreeVariables));
  // Clears what a longer earlier selection left behind.
  rec.FreeVars.fill(0);
  for (int i = 0; i < rec.NFree; ++i) rec.FreeVars[static_cast<size_t>(i)] = static_cast<int16_t>(chosen[static_cast<size_t>(i)]);
  // The record is stored before the bounds are checked, so the settings survive when missing
  // bounds keep the dialog open. After EditBounds the answer is still false, and Ok has to be
  // called again to check the new bounds.
  StoreMinMaxRec(rec);
  if (!CheckBounds()) {
    if (Alert(LoadMessage(kMsgIndependentBoundsNeeded), kAlertInformationYesNo, true) == kModalYes) EditBounds();
    return false;
  }
  // Taken after CheckBounds, which may have moved a guess. The caller holds these limits over the
  // text's $VarInfo lines when the equations are compiled again.
  BoundsEdits = CurrentVariableLimits(boundsEdited_);
  MinMaxShowArrayVariables() = ShowArrays1;
  MinMaxLogModeSetting() = LogState;
  MinMaxLogFileName() = LogFile;
  ActiveRun().MinMaxMode = true;
  if (LogState != 0 && !Trim(LogFile).empty()) {
    std::vector<std::string> names;
    for (int k : chosen) names.push_back(ItemText(k));
    const MinMaxLogMode mode = LogState == 1 ? MinMaxLogMode::EveryPoint : MinMaxLogMode::BestPoints;
    std::string why;
    if (!ActiveMinMaxLog().Open(LogFile, mode, ItemText(Objective), names, Method == 3 && chosen.size() > 1,
                                &why)) {
      // A log that cannot be opened is reported and switched off for the next dialog, but the
      // search itself goes on.
      Alert(WriteFailureText(Trim(LogFile), why), kAlertError, true);
      MinMaxLogModeSetting() = 0;
    }
  }
  if (Recorder().Recording()) Recorder().Record(MacroLine());
  return true;
}

// Meant to follow a successful Ok, which has brought the run range within the table.
SolveTableRequest MinMaxDialogModel::TableRequest() const {
  SolveTableRequest rq;
  rq.FirstRun = FirstRun;
  rq.LastRun = LastRun;
  rq.UpdateGuessValues = UpdateGuesses;
  rq.SolveBackwards = Backwards;
  rq.StopOnError = StopIfError;
  rq.MinMaxTableMode = true;
  rq.FromDialog = true;
  return rq;
}

void MinMaxDialogModel::Cancel() { ActiveRun().MinMaxMode = false; }

std::string MinMaxDialogModel::MacroLine() const {
  std::string s = Maximize ? "MAXIMIZE" : "MINIMIZE";
  s += Table ? "TABLE " : " ";
  const std::vector<int> chosen = ChosenFree();
  // For one free variable, codes 1 and 2 are written as Golden and Quadratic; for several, the
  // same codes become Direct and VariableMetric.
  if (chosen.size() == 1) {
    if (Method == 1) s += " /Method=Golden ";
    else if (Method == 2) s += " /Method=Quadratic ";
  } else {
    static const char* const pieces[] = {" /Method=Direct ", " /Method=VariableMetric ", " /Method=Genetic ",
                                         " /Method=NelderMead ", " /DIRECT "};
    if (Method >= 1 && Method <= 5) s += pieces[Method - 1];
  }
  if (Table) {
    const TableRec* t = ParametricTable();
    // The quotes let a table name with blanks be read back as one value.
    s += "/Table='" + (t != nullptr ? t->Name : std::string()) + "'  ";
    s += "/Rows=" + std::to_string(FirstRun) + ".." + std::to_string(LastRun) + "  ";
  }
  s += ItemText(Objective);
  for (int k : chosen) s += " " + ItemText(k);
  if (s.size() > 255) s.resize(255);
  return s;
}

// Golden shares its code with Direct, and Quadratic with Variable, because the number of free
// variables tells them apart later. Direct as a method word means conjugate directions; the DIRECT
// algorithm has its own /DIRECT option. An unknown word keeps the current method.
int MinMaxMethodFromMacroWord(const std::string& word, int current) {
  auto starts = [&](const char* head) { return word.rfind(head, 0) == 0; };
  if (starts("VARIABLE")) return kMethodVariableMetric;
  if (starts("DIRECT")) return kMethodConjugate;
  if (starts("QUADRATIC")) return kMethodVariableMetric;
  if (starts("GOLDEN")) return kMethodConjugate;
  if (starts("GENETIC")) return kMethodGenetic;
  if (starts("NELDER")) return kMethodNelderMead;
  return current;
}

// Reads the line from left to right with one shared position i, which skip, word and value move
// on. False means another command, which leaves q untouched, or a line without names.
bool MinimizeRequestFromMacroLine(const std::string& lineIn, MinimizeRequest& q) {
  // "/Method = Golden" reads as "/Method=Golden".
  std::string line = lineIn;
  ReplaceAll(line, "= ", "=");
  ReplaceAll(line, " =", "=");
  size_t i = 0;
  auto skip = [&] {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  };
  auto word = [&] {
    const size_t b = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '=') ++i;
    return line.substr(b, i - b);
  };
  // The value after an option: after its "=", or the next word.
  auto value = [&] {
    if (i < line.size() && line[i] == '=') ++i;
    skip();
    if (i < line.size() && line[i] == '\'') {
      const size_t end = line.find('\'', i + 1);
      // Without a closing quote the value runs to the end of the line.
      std::string v = line.substr(i + 1, (end == std::string::npos ? line.size() : end) - i - 1);
      i = end == std::string::npos ? line.size() : end + 1;
      return v;
    }
    return word();
  };
  skip();
  const std::string cmd = UpperCase(word());
  if (cmd != "MINIMIZE" && cmd != "MAXIMIZE" && cmd != "MINIMIZETABLE" && cmd != "MAXIMIZETABLE") return false;
  q = MinimizeRequest{};
  // The second letter tells MAXIMIZE from MINIMIZE, and more than eight letters means the TABLE
  // form.
  q.maximize = cmd[1] == 'A';
  q.table = cmd.size() > 8;
  q.method = LoadMinMaxRec().MethodNo;
  std::vector<std::string> names;
  for (skip(); i < line.size(); skip()) {
    if (line[i] != '/') {
      names.push_back(word());
      // A word stops at "=" without passing it, so it is stepped over here; otherwise the loop
      // would stay on it forever.
      if (i < line.size() && line[i] == '=') ++i;
      continue;
    }
    ++i;
    const std::string opt = UpperCase(word());
    if (opt == "TABLE") {
      q.tableName = value();
    } else if (opt == "METHOD") {
      q.method = MinMaxMethodFromMacroWord(UpperCase(value()), q.method);
    } else if (opt == "DIRECT") {
      q.method = kMethodDirect;
    } else if (opt.rfind("ROW", 0) == 0 || opt.rfind("RUN", 0) == 0) {
      // A range a..b; a lone number is no range and gives run 1 only.
      const std::string r = value();
      const size_t dots = r.find("..");
      // "2..5" gives runs 2 to 5. A missing or unreadable end reads as 0 and becomes 1, and "7..3"
      // becomes 3 to 3.
      q.firstRun = dots == std::string::npos ? 1 : std::max(1, std::atoi(r.substr(0, dots).c_str()));
      q.lastRun = dots == std::string::npos ? 1 : std::max(1, std::atoi(r.substr(dots + 2).c_str()));
      q.firstRun = std::min(q.firstRun, q.lastRun);
    } else if (i < line.size() && line[i] == '=') {
      // The value of an unknown option is read and dropped, so that it is not taken for a variable
      // name.
      value();
    }
  }
  if (names.empty()) return false;
  // The first name is the objective and the rest are the free variables, in the order MacroLine
  // writes them.
  q.objective = names.front();
  q.freeVariables.assign(names.begin() + 1, names.end());
  return true;
}

}  // namespace zor
