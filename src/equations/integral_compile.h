// Integrals in equations, compile side: the Integral(...) call compiler, the
// registration of a set's integration variables, the $INTEGRALTABLE set-up,
// and the small table service through which the Integral table is reached
// (installed by the table code, which is built after this folder).
#pragma once
#include <string>
#include <vector>

#include "core/model.h"

namespace zor {

// First integral ID of an equation; each further Integral call of the same
// equation gets one more.
inline constexpr int32_t kFirstIntegralID = 88881;
// Step argument written into a call that was given without one.
inline constexpr int kNoStepMarker = 999;

// Compiles a call of Integral (catalogue code 251) in the working text:
// Integral(f, x, a, b) becomes <251>(f, n, id, a, b, 999) and
// Integral(f, x) becomes <251>(f, n, id), n being the number of x in the
// current set. A CodedCallCompiler: answers false for any other code.
// Errors 24, 25, 71, 254, 255, 311, 315, 316, 612.
bool CompileIntegralCall(std::string& text, int& pos, const std::string& ucName, int code, int sub);

// Registers the integration variables of a set in its IntegralInfo (entries
// 1..NEqnIntegralVars) and gives every record its entry (InfoIndex) and its
// rank among the integrals over the same variable (Order). Answers the
// number of records examined; errors 316 (more than 15 variables, the count
// becomes 0).
int CountIntegralVariables(BlockRec& set);
// Entry (1-based) of variable v among the set's integration variables, 0 none.
int IntegralVarIndex(const BlockRec& set, int v);

// $INTEGRALTABLE: turns the current set's IntegralTableS into the Integral
// table description of its integration variable and makes the table.
// Messages 604, 605, 606, 607, 617 and 417 are shown at once (58 when the
// user cancels); 607 for a missing head word, 266 and 3 stay in the error
// state.
void SetUpIntegralTable();
// Set when the last SetUpIntegralTable made a table.
extern bool IntegralTableSetUp;

// The Integral tables of the document, one per equation set (named after
// the set: "Main" or the subprogram's name). Row and column numbers are
// 1-based. Installed by the table code; without it nothing is written.
class IntegralTableService {
 public:
  virtual ~IntegralTableService() = default;
  // Makes (replacing one of the same name) the set's table with a column per
  // variable of `columns` (numbers in `set`), titled, formatted and sized
  // from the variables, and `rows` empty rows. False when it was not made.
  virtual bool MakeTable(const BlockRec& set, const std::vector<int16_t>& columns, int rows) = 0;
  // Whether the set named setName has an Integral table.
  virtual bool HasTable(const std::string& setName) = 0;
  // Number of data rows; 0 when there is no table.
  virtual int Rows(const std::string& setName) = 0;
  // Sets the number of data rows (kept cells stay, new ones are empty).
  // False with the error state set when the rows could not be had.
  virtual bool SetRows(const std::string& setName, int rows) = 0;
  // Every cell empty, the row count kept.
  virtual void ClearCells(const std::string& setName) = 0;
  virtual void SetCell(const std::string& setName, int row, int col, double value) = 0;
  virtual double Cell(const std::string& setName, int row, int col) = 0;
  // The set's table, when this compile run made it, takes for its columns
  // the units their variables have now, those the unit check gave them
  // included: the units its values were worked out in, which it keeps
  // whatever later runs do to the variables. Called once the check is made.
  virtual void KeepColumnUnits(const BlockRec& set) { (void)set; }
};
IntegralTableService* IntegralTables();
void SetIntegralTableService(IntegralTableService* s);

// Installs CompileIntegralCall among the coded-call compilers and the
// driver's SetUpIntegralTable and CountIntegralVariables slots (once, at start-up).
void InstallIntegralCompiler();

}  // namespace zor
