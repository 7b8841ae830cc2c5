// The CALL statement each equation a CALL made stands for, as the compiler
// read it: where the equation's place in the text does not hold it (a
// statement of an included file, whose place is the $INCLUDE's; a copy of a
// DUPLICATE's statement, whose place holds the loop variables), the shown
// equations quote this text.
#pragma once
#include <string>

namespace zor {

struct EquationRec;

// While one lives, each equation the compiler makes is noted with call (the
// statement as read, trimmed); scopes nest, the inner one in effect.
class CallStatementScope {
 public:
  explicit CallStatementScope(const std::string& call);
  ~CallStatementScope();
  CallStatementScope(const CallStatementScope&) = delete;
  CallStatementScope& operator=(const CallStatementScope&) = delete;

 private:
  std::string held_;
};

// Called for each equation record the compiler makes.
void NoteEquationOfCall(const EquationRec& e);
// Called for each record made as a copy of another (a module's equation
// for one of its calls): the copy stands for the CALL its original stands
// for, or for none, whatever a record at its address stood for before.
void NoteCopyOfEquation(const EquationRec& copy, const EquationRec& original);
// The CALL the equation was made for; empty for any other equation.
std::string CallStatementOf(const EquationRec& e);
// Forgets every note (each compilation notes its equations afresh).
void ForgetCallStatements();

}  // namespace zor
