// The statement reader: where the next statement comes from (a line of the
// Equations text, a Diagram-window statement, a variable-information equation
// of the current block, a line of an included file), the skipping of false
// $IF branches, and $INCLUDE.
#pragma once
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

// What $INCLUDE does with the files that are neither equations text nor a
// library (.LIB): each kind belongs to another subsystem, which installs its
// part of this service at start-up. A file that is not found is asked for
// through the file-dialog host (core/host.h).
class IncludeFileService {
 public:
  virtual ~IncludeFileService() = default;
  // Routine libraries (.DLF, .DLP, .FDL, .DLL): loaded by the outside-library
  // loader. Headless default: not loaded; calls of their routines then fail
  // to compile as unknown names.
  virtual void LoadRoutineLibrary(const std::string& path);
  // A variable-information file (.VAR). It acts as the $VarInfo lines it
  // stands for: the service records it with AddVarInfoFile (its names count
  // as $VarInfo names from here on) and ApplyVariableInfo reads it into the
  // variables where the $VarInfo entries are applied, after the compile loop.
  // Headless default: ignored.
  virtual void ReadVariableInfo(const std::string& /*path*/) {}
  // Reads a recorded variable-information file into the variables; false
  // when it failed (its message has been shown).
  virtual bool ApplyVariableInfo(const std::string& /*path*/) { return true; }
  // The variable names a variable-information file holds (for the names a
  // text's $VarInfo lines and .VAR files leave to the solver).
  virtual std::vector<std::string> VariableInfoNames(const std::string& /*path*/) { return {}; }
  // A preferences file (.PRF). The default reads its options, keeping the
  // preferences file in effect, its folders and recent files, so that a
  // document can never move where the preferences are written nor where the
  // program's data files (units, constants) come from; a windowed program
  // also refreshes its fonts after this.
  virtual void ReadPreferences(const std::string& path);
  // A default-units list (.UNT). Headless default: ignored.
  virtual void LoadDefaultUnits(const std::string& /*path*/) {}
  // A macro file (.ZMF), opened in the Macro window with recording on.
  // Headless default: ignored.
  virtual void OpenMacroFile(const std::string& /*path*/) {}
};

// The application shell's loader of user libraries, as $INCLUDE reaches it.
// Installed at start-up; none: routine libraries are not loaded.
class IncludedLibraryLoader {
 public:
  virtual ~IncludedLibraryLoader() = default;
  // A routine library (.DLF, .DLP, .FDL, .DLL) named by $INCLUDE; the loader
  // decides whether it may be loaded from where it lies.
  virtual void LoadNativeLibrary(const std::string& path) = 0;
  // Whether the shell loaded this library file (.LIB) already: $INCLUDE then
  // passes it over.
  virtual bool LibraryFileLoaded(const std::string& path) = 0;
  // The equations of a library file (.LIB) in any form the program writes:
  // text, or the library form Save As writes. False with the error state
  // set when it cannot be read.
  virtual bool ReadLibraryFile(const std::string& path, std::string& text) = 0;
};
IncludedLibraryLoader* IncludedLibraries();
void InstallIncludedLibraryLoader(IncludedLibraryLoader* loader);  // nullptr: none

// The installed service; never null (the defaults above until replaced).
IncludeFileService& IncludeFiles();
// nullptr restores the default.
void InstallIncludeFileService(IncludeFileService* s);

}  // namespace zor
