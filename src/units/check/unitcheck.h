// The unit check of a compiled equation. The equation's postfix token code is
// walked once, keeping a stack of unit entries beside the values the evaluator
// would keep: operands push the units of their variable, constant or
// parameter; operators and functions pop their arguments, apply their unit
// rule and push the result; sums and the equal sign compare their two sides.
// The first problem found is left in the error state (mostly id 100 with the
// whole text in StoredMessageText); nothing is shown here.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/message_ids.h"
#include "core/model.h"
#include "units/unitexpr.h"
#include "units/unitlib.h"

namespace zor {

inline constexpr int kUnitStackSize = 120;

// One entry of the unit stack.
struct UnitEntry {
  double value = 1.0;     // numeric value when known (exponents, selectors, indexes)
  bool constant = false;  // a number that carries no units of its own
  std::string text;       // display text of the operand or sub-expression
  std::string units;      // units text; empty = none
  double factor = 1.0;    // factor to SI of the units
  UnitDims dims{};
  // An integration variable without units that this entry's units lack.
  std::string noUnitsVariable;
  // The value comes from a variable (or a sum, product, ... of one), which a
  // solve may change: where it decides the verdict, the verdict may change.
  bool varValue = false;
};

// A parameter or local of a user routine, as the unit check reads it.
struct UnitCheckParam {
  std::string Name;
  std::string Units;
  double Value = 1.0;
  bool IsStringVar = false;
  bool TimeStyle = false;  // display style 6 (degrees or hours:minutes:seconds)
};

// A user function or procedure, as the unit check reads it.
struct UnitCheckRoutine {
  std::string Name, UCName;
  int NIns = 0, NOuts = 0;
  bool InCall = false;  // run since it was compiled
  // The result variable (an unused slot for procedures), then the inputs,
  // the outputs and the locals, in that order.
  std::vector<UnitCheckParam> Params;
};

// Services of other subsystems that the unit check reads: user routines,
// named constants and tables. Installed at start-up; the defaults
// know no routines, no integrals and no tables.
class UnitCheckServices {
 public:
  virtual ~UnitCheckServices() = default;
  // Number of user routines.
  virtual int RoutineCount() { return 0; }
  virtual bool Routine(int /*routineNo*/, UnitCheckRoutine& /*out*/) { return false; }
  // Parameter i (1-based) of a routine; false when beyond its list.
  virtual bool RoutineParameter(int routineNo, int i, UnitCheckParam& out);
  // The routine's array element of that upper-case name, made when missing.
  virtual bool RoutineArrayElement(int /*routineNo*/, const std::string& /*ucName*/,
                                   UnitCheckParam& /*out*/) {
    return false;
  }
  // Gives the routine parameter of that name automatic units; true when done.
  virtual bool SetRoutineParameterUnits(int /*routineNo*/, const std::string& /*name*/,
                                        const std::string& /*units*/) {
    return false;
  }
  // Named constant i of the constants table: value, units text and name. The
  // default asks the direct-assignment hook of the compiler.
  virtual bool NamedConstant(int i, double& value, std::string& units, std::string& name);
};
UnitCheckServices& UnitCheckHooks();
void InstallUnitCheckServices(UnitCheckServices* s);  // nullptr: the defaults

// A column that a table function reads, as its token code holds it.
struct TableColumnQuery {
  int token = 0;       // tok::Interpolate, tok::Lookup, tok::TableStats or tok::TableValue
  int selector = 0;    // the statistic of tok::TableStats
  double table = 0;    // the table operand
  double column = 0;   // the column operand
  bool named = false;  // Lookup: the column operand is a name
  int routineNo = 0;   // the routine whose equation this is; 0 for the Main set
};

// The tables as the unit check reads them, installed by the table functions;
// the default knows no tables.
class UnitCheckTables {
 public:
  virtual ~UnitCheckTables() = default;
  // The units text of the column (brackets removed; for a Parametric column
  // its variable's units). Answers 0; or an error id (66 no Lookup table, 78
  // no such column, 81 no Parametric table, ...) with its placeholders and
  // help context set and the error state left clear; -1 when tables are not
  // available (the result then carries no units). For TableValue, value is
  // the cell of row row (1 when not set).
  virtual int ColumnUnits(const TableColumnQuery& /*q*/, int /*row*/, std::string& /*units*/,
                          double& /*value*/) {
    return -1;
  }
};
void InstallUnitCheckTables(UnitCheckTables* t);  // nullptr: the default

// Checks the units of one compiled equation. helpContext is given to most
// messages (259 from the Debug window, else 0); routineNo is 0 for the Main
// set or the number of the routine the equation belongs to (it stays the
// current routine afterwards); with fix, an equation whose sides differ only
// by a factor gets a Convert factor written into its line of the Equations
// editor. On return ErrorState 0 means nothing was found. Callers clear the
// error state before each call.
void CheckUnits(EquationRec* eqn, int helpContext, int routineNo, bool fix);

// Whether the last CheckUnits changed anything outside itself: gave a
// variable or routine parameter automatic units, made a routine's array
// element or wrote a Convert factor into the Equations editor. When it did
// not, checking the same equation again at once comes to the same verdict
// and the same message.
bool LastUnitCheckChangedState();

// While one lives, CheckUnits remembers what repeats over the equations of a
// pass (the copies of a DUPLICATE line): each unit text is parsed once and
// each number written out once, and an equation of numbers, variables and
// arithmetic is passed at once when an earlier one of the same block, with
// the same operators, units and exponent values, passed without a message
// and without changing anything. The number format, the unit library and
// the values of variables in exponents must not change while it lives but
// through the check itself. Scopes nest; the outermost one forgets.
class UnitCheckPassScope {
 public:
  UnitCheckPassScope();
  ~UnitCheckPassScope();
  UnitCheckPassScope(const UnitCheckPassScope&) = delete;
  UnitCheckPassScope& operator=(const UnitCheckPassScope&) = delete;

 private:
  UnitParseMemoScope parsed_;
};

// The check of one equation for a window that shows its verdict: checked
// with a clear error state, the verdict (0 consistent, else the id the check
// left) kept in eqn.UnitsOK and answered; the error state is put back as it
// was found.
int RecheckEquationUnits(EquationRec& eqn, int routineNo = 0);

// Checks every equation of a block that wants a check (DoCheckUnits) and sets
// UnitsOK: 1 consistent, 0 a problem found. Answers the number of equations
// with problems; the error state is left clear. This is what the compile
// driver runs after a compilation when AutoCheckUnits is set.
int CheckBlockUnits(BlockRec& block, int routineNo = 0);

// The check that follows a compilation: when AutoCheckUnits of the options is
// on, every equation of the Main set and of each subprogram or module in use
// (not external) is checked and gets its UnitsOK (0 consistent, else the id
// the check left). The error state is left as it was on entry. Answers the
// number of equations with problems.
int CheckUnitsAfterCompile();

// The verdict of equation e of the current block as Check Units gives it,
// with help context helpContext: the id the check leaves (0 consistent) and,
// for a problem other than kMsgLookupNotFound, its message. A check that gave
// units to a variable is made again with them. The verdict the check after
// the last compilation found is reused while nothing it read has changed
// since (the equation, the units, names and display styles of its variables,
// the unit system, the unit library, the separators); an equation whose
// verdict may follow values (a variable in an exponent, a selector or an
// index, a string variable), routines, tables or named constants is checked
// again. The error state is left clear.
int EquationUnitVerdict(EquationRec& e, int helpContext, std::string& message);
// The same without copying a kept message: message shows the kept text
// (valid until the next check) or scratch.
int EquationUnitVerdict(EquationRec& e, int helpContext, std::string& scratch, std::string_view& message);

// Gives the compiler the check above, run after each compilation, and the
// automatic units of routine variables (the engine start-up calls it once).
void InstallUnitCheck();

// One warning per equation of the Main set whose units the last check found
// inconsistent: the message the check gives, then the equation in brackets,
// as shownText writes it (a CALL as typed; without it, the compiled text).
// The error state is left as it was.
void ReportUnitProblems(const std::function<std::string(const EquationRec&)>& shownText = nullptr);

// The variables of the current block without any units (neither given,
// suggested nor "-") that equation e uses beside a variable or number that
// has units: t in E = P*t with t = 3600 written without a unit. Empty when
// nothing in the equation has units.
std::vector<int> VariablesWithoutUnitsBesideUnits(const EquationRec& e);

// The stack of the last check (tests and the Debug window).
const UnitEntry& UnitStackEntry(int k);

}  // namespace zor
