// Save dialogs of the open document. A name the user picks in the document's
// folder may be a link the document brought along (a received document's
// folder is the sender's): such a name is judged as the document's own write
// (ChosenSaveTarget, core/write_access.h), so the question says where the
// file really lands; a refusal is shown at once and counts as Cancel. Every
// save dialog asks through here, and a dialog made by a window itself passes
// its answer through JudgedSaveName.
#pragma once
#include <string>

#include "core/host.h"

namespace zor {

// Shows the save dialog (FileDialogs().Ask) and answers the name to write:
// the file it lands on where it was judged, "" for Cancel or a refusal.
FileDialogAnswer AskSaveDialog(const FileDialogRequest& request);
// Whether the file a save dialog answered may be written: yes unless the
// dialog added the extension to the name typed and a file of the name with
// it exists, when the user is asked whether to replace that file (the
// dialog's own question was about the name typed).
bool MayReplaceAddedName(const FileDialogAnswer& answer);
// The same judgement of a name chosen in a window's own save dialog.
std::string JudgedSaveName(const std::string& chosen);

}  // namespace zor
