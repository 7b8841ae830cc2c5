// The statement reader: where the next statement comes from (a line of the
// Equations text, a Diagram-window statement, a variable-information equation
// of the current block, a line of an included file), the skipping of false
// $IF branches, and $INCLUDE.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace zor {

struct BlockRec;

// State of one run of the compile driver. A $INCLUDE of a library file runs
// the driver again on the library text; the outer run's state is saved and
// restored around it.
struct ReaderState {
  int ReadPos = 1;           // 1-based index into CompileText
  std::string PendingText;   // rest of a line after a statement separator
  int PendingStart = 0;      // saved StatementStart / StatementEnd of that rest
  int PendingEnd = 0;
  int CommentDepth = 0;      // brace-comment nesting carried across statements
  int CommentKind = 0;       // 0 none open, 1 brace comment, 2 quoted comment
  int CommentOffset = 0;     // characters of the statement the comment scan consumed
  int FirstOpenComment = 0;  // start of the first open comment
  int LastClosedComment = 0; // end of the last closed comment
  std::string LastDirectiveText;
  int LastGoodStart = 0;     // start of the last statement compiled without error
  size_t VarInfoIndex = 0;   // next entry of the current block's VarInfoEqnList
  const BlockRec* VarInfoBlock = nullptr;
  bool EmitDiagramInputs = false;
  bool StopReading = false;  // the reading of the text ends here (no error)
  // The statement being handled is the rest of a line (it was PendingText).
  bool StatementFromPending = false;
};
extern ReaderState Reader;

// Position (1-based) of the first carriage return at or after pos, or the
// text length + 1.
int FindLineEnd(const std::string& text, int pos);

// The next statement, or an empty text at the end. fromDiagram tells whether
// it is a Diagram-window statement.
std::string NextStatement(bool& fromDiagram);

// One statement through the $IF skipping, the Diagram $INCLUDE and the
// dispatcher.
void ProcessEquationStatement(std::string text);

// Carries out a $INCLUDE statement of the text.
void CarryOutInclude(const std::string& statement);

// Services that $INCLUDE hands other file kinds to. Empty slots: the file is
// ignored (a routine library reports that it cannot be loaded).
struct IncludeServices {
  // Routine libraries (.DLF, .DLP, .FDL, .DLL).
  std::function<void(const std::string& path)> LoadNativeLibrary;
  std::function<void(const std::string& path)> ReadVarInfoFile;     // .VAR
  std::function<void(const std::string& path)> ReadPreferences;     // .PRF
  std::function<void(const std::string& path)> LoadDefaultUnits;   // .UNT
  std::function<void(const std::string& path)> LoadMacroFile;      // .ZMF
  // Asked when a file is not found and the user wants to browse: the chosen
  // full name, or empty when cancelled.
  std::function<std::string(const std::string& name)> BrowseForFile;
};
IncludeServices& IncludeHooks();

}  // namespace zor
