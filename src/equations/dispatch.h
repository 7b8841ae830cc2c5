// The statement dispatcher: one statement of the Equations text at a time.
// It splits off what follows a statement separator, strips comments (braces
// and double quotes, which may span lines) and records them, and offers the
// statement in a fixed order to the directive parser, the routine and module
// headers, $COMMON, the IF rewriting of routines and DUPLICATE; what none of
// them takes is compiled as an equation.
#pragma once
#include <memory>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/host.h"

namespace zor {

namespace stmttext {
// The text compared with a string variable in "$IF name$ = 'text'": the part
// after "=", trimmed, cut after its closing quote (quotes kept). Error 673
// when there is no "=".
bool IfStringComparand(const std::string& rest, std::string& want);
}  // namespace stmttext

struct EquationRec;

// A comment found while compiling, for the Formatted Equations window.
struct CommentInfoRec {
  int Start = 0, Stop = 0;  // 1-based positions in CompileText
  bool ShowinFormat = false;
  bool FormatSelected = false;
  int Box[4] = {0, 0, 0, 0};
  int Code = 0;  // checksum of a quoted comment's text, 0 for braces
  int OffsetX = 0, OffsetY = 0;
  int CommentTypeNo = 0;  // 1 when the comment starts with "!"
};
// Comments of this compilation in text order.
extern std::vector<CommentInfoRec> CommentList;
// Comments kept from the previous compilation because the user moved them in
// the Formatted Equations window; a new comment with the same checksum and
// length takes their offsets over.
extern std::vector<CommentInfoRec> KeptComments;
// Frees the comment list, keeping the records the user placed by hand.
void DisposeCommentInfo();

// Ranges of the Equations text to colour, recorded while compiling so that
// the editor can show them: code 0..7 comment styles, 8 directive, 9 a
// statement skipped by $IF. Positions are those of CommentInfoRec.
struct TextColouring {
  int Start, Stop, Code;
};
extern std::vector<TextColouring> ColouredRanges;
// Records a coloured range (nothing while a library loads or for negative
// positions).
void ColourStatementRange(int start, int stop, int code);
// The recorded ranges as runs of the editor text (0-based, end exclusive):
// a range covers the characters from Start - 2 up to Stop.
std::vector<TextColourRun> ColouredRuns();

// Number of equations solved while compiling (one unknown each).
extern int EquationsSolvedWhileCompiling;

// Handlers that later parts of the compiler install. Each answers through
// `handled` whether it took the statement; errors go to ErrorState. An empty
// slot takes nothing.
struct StatementHandlers {
  // The directive parser: offered every statement first (directives begin
  // with "$"). While none is installed, ParseConditionalDirective takes the
  // statements that begin with "$": it carries out $IF/$IFNOT/$ELSE/$ENDIF
  // and $DOLAST/$ENDDOLAST and passes over the other directives.
  std::function<void(std::string& text, bool& handled)> ParseDirective;
  // PROCEDURE, FUNCTION, MODULE / SUBPROGRAM headers and ends.
  std::function<void(std::string& text, bool& handled, int stmtEnd, int stmtStart)>
      CompileProcedureStatement, CompileFunctionStatement, CompileModuleStatement;
  // Inside a routine or module: $COMMON, then the IF blocks of routines.
  std::function<void(std::string& text, bool& handled)> CompileCommonStatement,
      RewriteIfStatement;
  // DUPLICATE ... END; answers true when it took the statement.
  std::function<bool(std::string& text)> CompileDuplicateStatement;
  // A CALL statement (text begins with "CALL ").
  std::function<void(std::string& text, int start, int end)> CompileCallStatement;
  // A statement inside a function or procedure body.
  std::function<void(std::string& text, int start, int end, int line)> CompileRoutineStatement;
  // Whether a function or procedure / a module or subprogram is open.
  std::function<bool()> RoutineOpen, ModuleOpen;
  // Compiles one equation; replaces the equation compiler (tests).
  std::function<void(std::string& text, int start, int end, int line)> CompileEquationHook;
};
StatementHandlers& Handlers();

// One statement of the reader.
void CompileStatement(std::string text);
// 1-based position of the separator that ends the first statement of the
// text, 0 when there is none (";" outside single quotes with a decimal point;
// ":" but not ":=" with a decimal comma, never inside CALL and header lines).
int FindStatementSeparator(const std::string& text);
// Line feed and end-of-file character (first of each) and tabs become blanks;
// character 0 becomes a blank.
void NormalizeWhitespace(std::string& text);
// Takes the comments out of the text, carrying open comments across
// statements; error 17 for a closing delimiter with no comment open.
void RemoveComments(std::string& text);
// Sum of the character codes of CompileText at the 1-based positions.
int TextChecksum(int start, int stop);
// Reads units written as "[units]" at the start of a comment.
void ReadCommentUnits(int from, int to);

// Compiles a statement that no handler took: CALL statements go to the CALL
// compiler, statements of routine bodies to the routine compiler, every other
// statement to the equation compiler.
void CompileEquationLine(std::string& text, int start, int end, int line);
// In complex mode, the imaginary part of the equation just compiled from
// copy (the statement's text before compiling): a second equation of the
// same text, unless one side names the real or imaginary part alone.
void CompileImaginaryPart(const std::string& copy);
// Compiles one statement into the current equation set without adding it to
// the set's equations (DetachedCompile) and hands the record over. The
// statement positions are placed far before the Equations text, so nothing
// is written back into it; the compile's positions, current equation, the
// set's last equation and the solution flag are as before afterwards.
// Nullptr when no record was made; the error state is left for the caller.
// A statement that makes several records (a CALL of several outputs, an
// equation of complex mode) hands over its last: take CompileApartAll there.
std::unique_ptr<EquationRec> CompileApart(std::string text, int line);
// The same, handing over every record the statement made, in order: a CALL
// statement of n outputs makes n records, one assignment of each output.
std::vector<std::unique_ptr<EquationRec>> CompileApartAll(std::string text, int line);
// Whether statements reach the equation compiler (rather than the stand-in
// that only records them).
bool EquationCompilerAvailable();

// The built-in handling of the conditional and $DOLAST directives, used while
// no directive parser is installed. Answers whether it took the text.
bool ParseConditionalDirective(std::string& text);

}  // namespace zor
