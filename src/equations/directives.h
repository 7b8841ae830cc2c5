// Directives of the Equations text: statements that begin with "$". The
// directive parser is offered every statement first; it carries out the
// option and setting directives at once, keeps the conditional ($IF) state,
// and records the directives that are worked after the compile loop
// ($VARINFO) or after a solution ($EXPORT, $COPYTOLOOKUP, $SAVELOOKUP).
//
// Start-up: InstallDirectives() puts the parser into Handlers().ParseDirective
// and the named-constant look-up into IndexEnv(). The compile driver calls the
// $VARINFO pass and the per-pass reset of the directive lists itself.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error_place.h"
#include "core/window_slots.h"

namespace zor {

struct BlockRec;
struct StopCriteriaRec;

// Installs the directive parser (see above).
void InstallDirectives();

// The parser: answers through handled whether the statement is a directive
// (true also when the directive then fails; errors go to ErrorState).
void ParseDirective(std::string& text, bool& handled);

// Resets the directive state at the start of a compile pass (the lists) and,
// in the first pass, of the compilation (switches, window requests).
void BeginDirectivePass();

// What a document's directives leave when the document ends (New, Open,
// Exit): the switches, lists and requests above, its $REAL names, its
// $REFERENCE states, its bookmarks, the numbering of its $VARINFO key
// variables and a $TRACE not yet tabled. Called by the document reset.
void EndDocumentDirectives();

// Outcome of a $IF / $IFNOT condition: text upper case without "$" (for
// example "IF PARAMETRIC"), already negated for $IFNOT. The one evaluator of
// the conditions: $IFNOT c is always the negation of $IF c.
bool EvaluateIfDirective(const std::string& text, bool negate);

// The conditional directives, text upper case without "$": $IF / $IFNOT
// (with one OR), $ELSE, $ENDIF, $DOLAST and $ENDDOLAST. Both the directive
// parser and the compiler's built-in handling carry them out through these.
void IfDirective(const std::string& u);
void ElseDirective();
void EndIfDirective();
void DoLastDirective();
void EndDoLastDirective();

// ---- State written by the directives ----

// $CHECKUNITS ON / OFF: whether equations compiled from here on are checked
// for units (the equation compiler copies it into EquationRec::DoCheckUnits).
extern bool CheckUnitsSwitch;
// The document's list of equation texts (stored text, no leading "~") whose
// unit checking the user turned off. The compiler gives every equation whose
// text is in it DoCheckUnits false, whatever $CHECKUNITS says; the document
// reader, writer and reset keep it.
std::vector<std::string>& NoUnitCheckList();
// Whether a stored equation text (a leading "~" ignored) is in the list.
bool InNoUnitCheckList(std::string_view text);
// The unit-check setting of an equation compiled from text under switch.
inline bool UnitCheckSetting(bool switchOn, std::string_view text) {
  return switchOn && !InNoUnitCheckList(text);
}
// $MAXCALLS was met in this compilation.
extern bool MaxCallsUsed;

struct BookMarkRec {
  std::string Caption;
  int LineNo = 0;
  int VPos = -1;
  bool Used = false;
};
extern std::vector<BookMarkRec> BookmarkList;

// Recorded directives (see the header comment of each list's worker).
// $SAVELOOKUP (1) / $SAVETABLE (2): argument text and kind.
extern std::vector<std::pair<std::string, int>> SaveLookupList;
// For each entry of SaveLookupList, the text position of its statement
// (0-based, -1 none), so that a "?" is written back into the directive's own
// line, and its argument text as written (the list holds it in upper case;
// file names on disk keep their case).
struct SaveLookupSource {
  int position = -1;
  std::string writtenText;
};
std::vector<SaveLookupSource>& SaveLookupSources();
// origin + '\x01' + argument text (upper case).
extern std::vector<std::string> CopyToLookupList;
extern std::vector<std::string> ExportList;
// The statement of each entry of CopyToLookupList and ExportList, by index
// (line 0 for an entry that no line of the Equations text holds), so that
// an entry that fails after the solution is shown at its line.
std::vector<TextPlace>& CopyToLookupPlaces();
std::vector<TextPlace>& ExportPlaces();
// An error pending and not yet given a statement is about the one at
// places[i] (nothing when places is null or holds no line there).
void PlacePendingError(const std::vector<TextPlace>* places, size_t i);
extern std::vector<std::string> ExportPlotList;
// UCName of the block + ":" + argument text as written.
extern std::vector<std::string> VarInfoEntries;
// $REAL: names whose imaginary parts are held at 0.
extern std::vector<std::string> RealVariables;
// $REFERENCE: upper-case substance name and reference code 0..3.
extern std::vector<std::pair<std::string, int>> ReferenceStates;

// $SHOWWINDOW / $HIDEWINDOW requests by window slot (core/window_slots.h;
// index 0 unused).
extern std::array<bool, kWindowTableSize + 1> ShowWindowFlags;
extern std::array<bool, kWindowTableSize + 1> HideWindowFlags;
extern std::array<std::string, kWindowTableSize + 1> ShowWindowTabNames;

// Key variables of the Main block set by $VARINFO KEY=.
extern std::vector<int> KeyVariables;  // variable numbers, by key number - 1

// ---- Named constants ($CONSTANT) ----
// The built-in constant list, used until the document code installs its own
// (ConstantsService, equations/services.h).
struct ConstantRec {
  std::string Name, Description;
  std::array<std::string, 2> TextV;   // value texts, SI then English
  std::array<double, 2> Value{0, 0};
  std::array<std::string, 2> Units;
  bool Changed = false;
};
std::vector<ConstantRec>& ConstantList();
// Value of a named constant in the unit system in effect; false when none
// (through the installed ConstantsService).
bool ConstantValueByName(const std::string& name, double& value);
// The same on the built-in list (the default ConstantsService).
bool BuiltinConstantValueByName(const std::string& name, double& value);
void BuiltinChangeConstantValue(const std::string& name, const std::string& description, const std::string& v1,
                                const std::string& u1, const std::string& v2, const std::string& u2);
// Adds or changes a constant (error 492 for a name without "#" / "#$";
// warning 489 when an existing value in the current unit system changes).
void ChangeConstantValue(const std::string& name, const std::string& description, const std::string& v1,
                         const std::string& u1, const std::string& v2, const std::string& u2);
// Value of a $CONSTANT value text (+ - * / and named constants); errors 771,
// 245, 3, 4.
double EvaluateConstantExpression(const std::string& text);
bool HasConstantOperator(const std::string& text);


// ---- The directives carried out by directive_settings.cpp ----
// Each takes the upper-case word text (after "$") unless said otherwise.
void ParseStopCriteriaDirective(const std::string& u);
// Reads stop criteria as $StopCriteria and the macro statement STOPCRIT write
// them: upper-case "key=value" entries separated by blanks, by commas that are
// not between digits or by the list separator. The keys are IT or a word
// beginning ITER, RES, VAR or TIME; the iterations are a whole number from 1
// to 32767, the time whole seconds from 1, the (relative) tolerances from 0 (as close as the arithmetic goes) to 1.
// keyThenValue lets a key be followed by its value after a blank (IT 100).
// A word that is no such entry (an unknown key, a value missing, not a number
// or out of its range, a stray word) fails the reading with the word in bad,
// and s is left as it was.
bool ReadStopCriteria(const std::string& text, bool keyThenValue, StopCriteriaRec& s, std::string& bad);
void ParseUnitSystemDirective(const std::string& u);
void ParseKeyboardDirective(const std::string& u);
void ParseTabStopsDirective(const std::string& u);
void ParseIntegralAutoStepDirective(const std::string& u);
void ParseIntegralTableDirective(const std::string& u);
void ParseTraceDirective(const std::string& u);
void ParseReferenceDirective(const std::string& u);
// The text after SHOW / HIDE (beginning with WINDOW).
void ParseShowWindowDirective(const std::string& text);
void ParseHideWindowDirective(const std::string& text);
// The text after CONSTANT as written, trimmed on the left, " =" and "= "
// turned into "=".
void ParseConstantDirective(const std::string& text);
// After a calculation: shows the windows of slots 1..14 whose show flag is set
// and hides those of slots 1..12 whose hide flag is set (through Windows()).
void ApplyWindowRequests();

// ---- After a solution ----
// Works the recorded lists after a solution: $EXPORT, then $COPYTOLOOKUP, then
// (only when the solution ended without error and not in the Diagram
// window's animation loop) $SAVELOOKUP. run: the table run (1..), 0 for a
// plain solution. The Solve command driver and the table-run driver call it.
void RunPostSolveDirectives(int run, bool solvedWithoutError);

}  // namespace zor
