/*
 * Runs a file dialog and, for a save, puts the answer through a replace question and a check of
 * the target, with an empty path meaning no file throughout.
 */
#include "equations/save_dialogs.h"

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/paths.h"
#include "core/write_access.h"
#include "equations/special_names.h"

namespace zor {

std::string JudgedSaveName(const std::string& chosen) {
  if (chosen.empty()) return chosen;
  const std::optional<std::string> target = ChosenSaveTarget(chosen, OpenDocumentPathOfNames());
  if (target) return *target;
  // The message is fetched before ClearError, while ErrorState still tells which one applies.
  const std::string why = ErrorState == kMsgStoredText ? StoredMessageText : LoadMessage(ErrorState);
  ClearError();
  Alert(why, kAlertError, true);
  return {};
}

bool MayReplaceAddedName(const FileDialogAnswer& answer) {
  // Without an added extension nothing is asked here, even if the file exists.
  if (answer.Path.empty() || !answer.ExtensionAdded || !PathExists(answer.Path)) return true;
  return Alert(FileNamePart(answer.Path) + " already exists.\r\nDo you want to replace it?", kAlertWarningYesNo,
               true) == kModalYes;
}

FileDialogAnswer AskSaveDialog(const FileDialogRequest& request) {
  FileDialogAnswer answer = FileDialogs().Ask(request);
  // A refusal empties the path, which JudgedSaveName hands back without a further alert.
  if (request.Save && !MayReplaceAddedName(answer)) answer.Path.clear();
  if (request.Save) answer.Path = JudgedSaveName(answer.Path);
  return answer;
}

}  // namespace zor
