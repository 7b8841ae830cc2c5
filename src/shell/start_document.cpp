#include "shell/start_document.h"

#include "shell/file_commands.h"
#include "core/paths.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/host.h"
#include "documents/doc_io.h"
#include "documents/doc_model.h"

namespace zor {

std::string OpenStartupDocument(const StartupSwitches& sw, const std::string& programFolder) {
  std::string opened;
  if (sw.MacroStart || sw.DocumentFileName.empty()) {
    // The greeting is looked for without regard to letter case.
    if (const auto hello = ResolvePath(JoinPath(programFolder, kGreetingFileName));
        hello && IsRegularFile(*hello) && ReadDocumentFile(false, *hello))
      opened = *hello;
  } else {
    // A backup left by a run that ended abnormally is kept aside first.
    KeepForeignBackup(sw.DocumentFileName);
    if (ReadDocumentFile(false, sw.DocumentFileName)) {
      opened = OpenDocument().FileName;
      // Files the document names ($INCLUDE, lookup files) are looked for beside it.
      if (const std::string folder = FolderPart(opened); folder.size() > 1) AddSearchDirectory(folder);
    }
  }
  MarkDocumentSaved();
  return opened;
}

bool CommandLineMacroRuns(const StartupSwitches& sw, bool distributable) {
  if (!sw.MacroStart) return false;
  if (!distributable) return true;
  SetPlaceholder(1, sw.MacroFileName);
  Alert(LoadMessage(kMsgMacroNotRunDistributable), kAlertWarning, false);
  return false;
}

}  // namespace zor
