/*
 * Counts a block's equations and variables and words the result as one English or French sentence
 * with a verdict on whether the set is properly specified. Three public entry points share one
 * routine for the count and the text; they differ in whether quiet mode applies, whether
 * DegreesOfFreedom is stored and whether CurrentEquation is put back. Lines where complex mode
 * ended are kept between calls in a map, noted during compilation, and explain an underspecified
 * set that uses the imaginary unit's letter as a variable.
 */
#include "equations/summary.h"

#include <cctype>
#include <cstdlib>
#include <map>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/model.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/run_context.h"
#include "core/textutil.h"
#include "equations/compile_state.h"
#include "equations/compiler.h"

namespace zor {

SummaryContext& SummarySettings() {
  static SummaryContext c;
  return c;
}

namespace {

// A Language setting of 0 or more decides alone. Otherwise the first non-empty locale variable
// decides, even when it is not French: LC_ALL=C hides LANG=fr_CA. A French locale counts only if
// ZOR.FRA is found.
bool UseFrench() {
  int choice = SummarySettings().Language;
  if (choice >= 0) return choice == 1;
  const char* vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::string locale;
  for (const char* v : vars) {
    const char* s = std::getenv(v);
    if (s != nullptr && *s != '\0') {
      locale = s;
      break;
    }
  }
  if (locale.size() < 2) return false;
  char a = static_cast<char>(std::toupper(static_cast<unsigned char>(locale[0])));
  char b = static_cast<char>(std::toupper(static_cast<unsigned char>(locale[1])));
  if (a != 'F' || b != 'R') return false;
  return ResolvePath(JoinPath(ProgramFolder(), "ZOR.FRA")).has_value();
}

}  // namespace

std::string FormatTenths(long tenths) {
  if (tenths < 0) tenths = 0;
  std::string digits = std::to_string(tenths);
  // With a single digit the separator goes in front: "3" becomes ".3". Negative input was raised
  // to 0 above and gives ".0".
  digits.insert(digits.size() - 1, 1, DecimalSeparator);
  if (digits.size() >= 2 && digits[0] == '0' && digits[1] == DecimalSeparator) digits.erase(0, 1);
  return digits;
}

namespace {
// The Main program by its kind (its name is the document's), the others by name.
std::string SetKey(const BlockRec& block) { return block.Tag == 0 ? std::string() : block.UCName; }

// Keyed by SetKey, so the Main program's entry has the empty key and a later note for the same set
// replaces the earlier one.
std::map<std::string, int>& ComplexModeEnds() {
  static std::map<std::string, int> ends;
  return ends;
}

// When the set's own $Complex Off left it in real mode and it uses the
// imaginary unit's letter, the sentence that says the letter is a variable.
std::string ImaginaryUnitNote(const BlockRec& block) {
  if (block.doComplex) return {};
  const auto it = ComplexModeEnds().find(SetKey(block));
  if (it == ComplexModeEnds().end()) return {};
  // The letter the options choose (the $Complex On of the text chose it).
  const std::string unit = FormatInfo().Usingj ? "J" : "I";
  const VariableRec* var = nullptr;
  // Only a variable in use counts, as a leftover entry would not explain missing equations.
  for (const VariableRec& r : block.Variable)
    if (r.UCName == unit && r.InUse != 0) var = &r;
  if (var == nullptr) return {};
  // The placeholders of a message that may be pending stay as they are.
  std::string held[4];
  // LoadMessage takes its fill-ins from the shared placeholders, so they are saved here and put
  // back once the note is built.
  for (int k = 1; k <= 3; ++k) held[k] = Placeholder[k];
  SetPlaceholder(1, var->Name);
  SetPlaceholder(2, std::to_string(it->second));
  SetPlaceholder(3, block.Tag == 0 ? std::string("the Main program") : "Subprogram " + block.Name);
  std::string note = LoadMessage(kMsgImaginaryUnitInRealMode);
  for (int k = 1; k <= 3; ++k) Placeholder[k] = held[k];
  return note;
}
}  // namespace

void NoteComplexModeEnded(const BlockRec& block, int line) { ComplexModeEnds()[SetKey(block)] = line; }

void ForgetComplexModeEnds() { ComplexModeEnds().clear(); }

int CountBlockEquations(const BlockRec& block) {
  int n = 0;
  for (const auto& e : block.Equations) {
    if (!e) continue;
    // Moves the global along with the loop and clears it afterwards; a caller in the middle of an
    // evaluation must save it first, as RoutineCountVerdict does.
    CurrentEquation = e.get();
    if (!e->isDiagramEqn || (e->PEqn.size() >= 2 && e->PEqn[1] == '@')) ++n;
  }
  CurrentEquation = nullptr;
  return n;
}

namespace {

// The summary sentence and the block's degrees of freedom. A routine's set
// counts its own variables and equations only: the Diagram and $IMPORT
// settings belong to the Main program.
std::string StatisticsText(const BlockRec& block, int parametricCount, bool quiet, int* freedom) {
  const bool french = UseFrench();
  const bool isMain = block.Tag == 0;
  const int E = CountBlockEquations(block);
  // A routine's inputs are given by its caller, so they count neither as variables in the sentence
  // nor as unknowns.
  const int I = isMain ? 0 : block.NIns;
  int M = 0, D = 0;
  for (int16_t k : block.AlphaVar)
    if (k >= 1 && k <= block.NVars() && block.Var(k).InUse == -5) ++M;
  if (isMain) {
    const SummaryContext& ctx = SummarySettings();
    if (ctx.DiagramVisible && (french || UseDiagramInput)) D = ctx.DiagramInputItems;
  }
  const int nAlpha = static_cast<int>(block.AlphaVar.size());
  const int V = nAlpha - I;
  const int P = parametricCount;
  // For example, 10 names, 8 equations and 1 Parametric table variable leave F = 1; one
  // integration variable then brings dof to 0. For a routine D is still 0, because only the Main
  // program sets it.
  const int F = nAlpha - P - E - I - (french || !isMain ? D : DiagramSetCount) - M;
  const int dof = F - block.NEqnIntegralVars;
  *freedom = dof;
  const int nInt = block.NEqnIntegralVars;

  std::string t;
  if (!french) {
    t = E < 2 ? LoadMessage(kMsgOneEquationAnd) : "There are " + std::to_string(E) + " equations and ";
    if (V < 2) {
      t += "one variable";
    } else {
      t += std::to_string(V) + " variables";
      if (block.doComplex) t += " in complex number mode";
    }
    // The first clause is joined by "with" and later ones by "and": "with 1 variable used for
    // integration and 2 set with $IMPORT".
    std::string joiner = " with ";
    if (nInt > 0) {
      t += " with " + std::to_string(nInt) + " variable" + (nInt > 1 ? "s" : "") + " used for integration";
      joiner = " and ";
    }
    if (M > 0) {
      t += joiner + std::to_string(M) + " set with $IMPORT";
      joiner = " and ";
    }
    if (D > 0) {
      t += joiner + std::to_string(DiagramSetCount) + " set in the Diagram";
      joiner = " and ";
    }
    if (P > 0) t += joiner + std::to_string(P) + " set in the Parametric table";
    t += ".  ";
  } else {
    t = E < 2 ? LoadMessage(kMsgOneEquationAnd) : "Il y a " + std::to_string(E) + " \xC3\xA9quations et ";
    if (V < 2) {
      t += "une variable";
    } else {
      t += std::to_string(V) + " variables";
      if (block.doComplex) t += " dans le mode complexe";
    }
    std::string joiner = " avec ";
    if (nInt > 0) {
      const char* s = nInt > 1 ? "s" : "";
      // The literal is split before the "e" because a hex escape takes in every hex digit that
      // follows, and "e" is one.
      t += " avec " + std::to_string(nInt) + " variable" + s + " utilis\xC3\xA9" + "e" + s +
           " pour cette integration";
      joiner = " et ";
    }
    if (D > 0) t += joiner + std::to_string(D) + " fix\xC3\xA9" + "e(s) dans le diagramme";
    if (P > 0) t += joiner + std::to_string(P) + " fix\xC3\xA9" + "e(s) dans la table param\xC3\xA9trique";
    t += ".  ";
  }

  // Dividing by 100 turns the tick difference into whole tenths of a second: 1234 ticks give 12,
  // shown as "1.2".
  const std::string time = FormatTenths(static_cast<long>((CompileEndTick - CompileStartTick) / 100));
  // The block is named by its own kind, whatever the verdict.
  auto who = [&]() {
    if (isMain) return std::string(french ? "Le probl\xC3\xA8me " : "The problem");
    if (french) return "Le module " + block.Name;
    return (block.isSubProgram ? "Subprogram " : "Module ") + block.Name;
  };
  // In a quiet run a positive dof skips this branch and ends with the same text as dof 0.
  if (dof > 0 && !quiet) {
    if (!isMain || !ActiveRun().MinMaxMode) {
      t += who() + LoadMessage(kMsgUnderspecified);
    } else if (F > 10) {
      t = LoadMessage(kMsgTooManyDegreesOfFreedom);
    }
  } else if (dof < 0) {
    t += who() + LoadMessage(kMsgOverspecified);
  } else if (!isMain && !french) {
    SetPlaceholder(1, (block.isSubProgram ? "Subprogram " : "Module ") + block.Name);
    t += LoadMessage(kMsgRoutineNoOutputs);
  } else {
    t += LoadMessage(kMsgNoSyntaxErrors);
    t += french ? "  Temps de compilation: " : "  Compilation time: ";
    t += time + " sec";
  }
  if (t.size() > 255) t.resize(255);
  // Added after the cut to 255, so the note is kept whole. The conditions match those under which
  // the English underspecified verdict was given.
  if (dof > 0 && !quiet && !french && (!isMain || !ActiveRun().MinMaxMode)) {
    if (const std::string note = ImaginaryUnitNote(block); !note.empty()) t += "  " + note;
  }
  return t;
}

}  // namespace

std::string CompileStatisticsText(const BlockRec& block, int parametricCount) {
  int dof = 0;
  // The text is built before DegreesOfFreedom is set, and CurrentEquation is left null by the
  // counting.
  std::string t = StatisticsText(block, parametricCount, ActiveRun().QuietCompile, &dof);
  DegreesOfFreedom = dof;
  return t;
}

std::string CountVerdictText(const BlockRec& block, int parametricCount) {
  int dof = 0;
  // Passing false for quiet brings out the underspecified verdict even during a table run; the
  // local dof is dropped so the global stays as it was.
  return StatisticsText(block, parametricCount, false, &dof);
}

std::string RoutineCountVerdict(const BlockRec& block) {
  // Can be called while an equation is being evaluated, and the counting clears CurrentEquation,
  // so it is restored before returning.
  EquationRec* const evaluating = CurrentEquation;
  int dof = 0;
  std::string t = StatisticsText(block, 0, false, &dof);
  CurrentEquation = evaluating;
  // The sentence is built in either case, but with dof 0 it reports no miscount and is discarded.
  return dof == 0 ? std::string() : t;
}

}  // namespace zor
