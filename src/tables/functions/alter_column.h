// Alter Values of one column of a Parametric or Lookup table: clear a range
// of rows, enter values by a rule (tables/column_fill.h) or, in a Lookup
// table, enter the values of an equation over the table's other columns
// ("#1*2", "#1[#R-1]+#2"). The headless half of the column's Alter Values
// dialog; Apply may run any number of times and Cancel returns the column as
// it was when the model was made.
//
// How to use it:
//   AlterColumnModel m(kTableLookup, 2, selRect);
//   m.Action = AlterAction::Values;
//   m.FirstRow = 1; m.LastRow = 5; m.FirstValue = "10"; m.IncOrLast = "20";
//   if (m.Run() == AlterColumnModel::Focus::None) ... done (OK closes, Apply stays)
//   m.Cancel();                             // the column as it was
#pragma once
#include <string>
#include <vector>

#include "tables/column_fill.h"
#include "tables/table_dialogs.h"
#include "tables/table_model.h"

namespace zor {

enum class AlterAction { Clear, Values, Equation };

class AlterColumnModel {
 public:
  // selRect: the grid selection when the dialog opened (Left, Top, Right,
  // Bottom; data rows and columns from 1), or null.
  AlterColumnModel(int kind, int col, const int selRect[4] = nullptr);
  ~AlterColumnModel();
  AlterColumnModel(const AlterColumnModel&) = delete;
  AlterColumnModel& operator=(const AlterColumnModel&) = delete;

  bool Valid() const { return table_ != nullptr; }
  int Kind() const { return kind_; }
  int Column() const { return col_; }
  const TableRec* Table() const { return table_; }
  std::string Caption;         // "<name>:  Column <n>"
  std::string Units;           // the column's units
  bool IsString = false;       // a string column: values are texts, no rule
  bool EquationAllowed = false;  // Lookup tables with a numeric column

  int FirstRow = 1, LastRow = 1;
  AlterAction Action = AlterAction::Values;
  IncType Rule = IncType::LastValue;
  bool PatternChecked = false;
  FillPattern PatternKind = FillPattern::Repeat;  // the pattern box's item
  int PatternRows = 10;
  std::string FirstValue, IncOrLast, Equation;

  // The rule box changed: the second field is proposed from the table's rows.
  void SetRule(IncType rule);

  enum class Focus { None, FirstRow, LastRow, FirstValue, IncOrLast, Equation };
  // OK and Apply: performs the chosen action. A field to correct (with the
  // error sound, or after an equation error's message) keeps the dialog
  // open. Rows beyond the table ask whether to add them; No puts the table's
  // row count into LastRow and answers Focus::LastRow.
  Focus Run();
  // The table as it was when the model was made (rows added go again).
  void Cancel();

 private:
  void ProposeSecond();
  bool EnterEquation(int a, int b);
  int kind_;
  int col_;
  TableRec* table_ = nullptr;
  TableSnapshot backup_;
  bool ran_ = false;  // Cancel has something to put back  // the whole table: a Parametric fill clears runs
};

// Enters, for every row a..b of column col of table t, the value of the
// column equation (see TranslateColumnEquation), compiled and evaluated row
// by row in the Main block: a variable the equation would add is error 804
// (the variables are left as they were), a variable without a value error
// 321. An error is shown and ends the loop (false); rows already done keep
// their values.
bool EnterColumnEquation(TableRec& t, int col, int a, int b, const std::string& equation);

}  // namespace zor
