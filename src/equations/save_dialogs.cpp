#include "equations/save_dialogs.h"

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/write_access.h"
#include "equations/special_names.h"

namespace zor {

std::string JudgedSaveName(const std::string& chosen) {
  if (chosen.empty()) return chosen;
  const std::optional<std::string> target = ChosenSaveTarget(chosen, OpenDocumentPathOfNames());
  if (target) return *target;
  const std::string why = ErrorState == kMsgStoredText ? StoredMessageText : LoadMessage(ErrorState);
  ClearError();
  Alert(why, kAlertError, true);
  return {};
}

FileDialogAnswer AskSaveDialog(const FileDialogRequest& request) {
  FileDialogAnswer answer = FileDialogs().Ask(request);
  if (request.Save) answer.Path = JudgedSaveName(answer.Path);
  return answer;
}

}  // namespace zor
