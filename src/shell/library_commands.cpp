/*
 * Load Library asks for a file and hands it to the routine that loads one file, which picks the
 * property reader or the external loader by extension, whatever its letter case. Both routes end
 * in the same steps, even after a failure: the loading flag is cleared, the equations count as
 * uncompiled and the help list is rebuilt.
 */
#include "shell/library_commands.h"

#include "app/commands.h"
#include "shell/file_commands.h"
#include "app/userlib/outside_loader.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/paths.h"
#include "core/run_context.h"
#include "core/substances.h"
#include "core/textutil.h"
#include "equations/compile_state.h"

namespace zor {

bool LoadOneLibraryFile(const std::string& path) {
  RecordMacroLine("LoadLib " + path);
  ClearError();
  const std::string ext = UpperCase(FileExtension(path));
  bool loaded = false;
  if (ext == ".MHE" || ext == ".IDG") {
    const auto found = ResolvePath(path);
    loaded = found && LoadPropertyFileHeader(*found) > 0;
    if (!loaded) {
      // An error already set is the one shown; the not-found message fills in only when the
      // failure left ErrorState at 0.
      if (ErrorState == 0) {
        SetPlaceholder(1, path);
        SetError(kMsgFileNotFound);
      }
      Alert(LoadMessage(ErrorState), kAlertError, true);
      ClearError();
    }
  } else {
    loaded = LoadExternalLibrary(path, false, LibraryRequest::Chosen);
  }
  ActiveRun().LoadingLibrary = false;
  // The routines and blocks changed: the next command compiles afresh.
  EquationsCompiled = false;
  BuildLibraryHelpList();
  return loaded;
}

bool LoadLibrary1Click() {
  if (!FileCommandMayRun()) return false;
  FileDialogRequest r;
  r.Title = "Load Library";
  r.Filter = kLoadLibraryFilter;
  r.MustExist = true;
  const std::string chosen = FileDialogs().AskForFile(r);
  if (chosen.empty()) return false;
  // A library the user loads is the user's, and so is its folder.
  AddUserSearchDirectory(FolderPart(chosen));
  return LoadOneLibraryFile(chosen);
}

}  // namespace zor
