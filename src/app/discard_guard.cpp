/*
 * Decides whether unsaved work may be given up, for the open document and for editors that keep a
 * file of their own. The document check first looks for reasons not to ask, then puts the question
 * and turns the answer into true or false; a refusal during a macro also sets an error. Separate
 * editors register in a shared list of unowned pointers, which is walked when the program wants to
 * end.
 */
#include "app/discard_guard.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/commands.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/prefs.h"
#include "core/run_context.h"
#include "core/unattended.h"
#include "core/work_clock.h"
#include "documents/doc_model.h"

namespace zor {

namespace {

// The error a refusal leaves for the macro whose statement asked.
void RefuseForMacro(const std::string& why) {
  // Outside a macro a refusal sets no error; the caller just gets false.
  if (!MacroRunningNow() && !MacroStatementRunning()) return;
  const std::string& name = OpenDocument().FileName;
  StoredMessageText = "The open document" + (name.empty() ? std::string() : " " + name) +
                      " has unsaved changes that are not the macro's own: " + why +
                      ", so the document was kept as it is and the macro stops here.";
  SetError(kMsgStoredText);
}

const char* AnswerWord(int answer) {
  switch (answer) {
    case kModalYes: return "Yes";
    case kModalNo: return "No";
    case kModalCancel: return "Cancel";
    default: return "nobody";
  }
}

}  // namespace

bool MayDiscardDocument() {
  if (DocumentSaved() || DistributableMode || ActiveRun().LoadingLibrary) return true;
  const bool macro = MacroRunningNow() || MacroStatementRunning();
  // What the running macro changed itself goes as its statements say.
  if (macro && !UsersWorkUnsaved()) return true;
  const std::string& name = OpenDocument().FileName;
  const std::string question =
      name.empty() ? LoadMessage(kMsgUntitledChangedQuestion) : "File " + name + " has changed.  Save?";
  int answer = 0;
  {
    // The braces end the wait as soon as the question is answered, so logging and saving fall
    // outside it.
    UserWait wait;
    answer = Alerts().AskToSaveChanges(question);
  }
  if (macro && Routes().MacroLogOn) MacroLogLine("Question: " + question + " - answered " + AnswerWord(answer));
  switch (answer) {
    case kModalYes: {
      // The user's Save (Save As for an untitled document); the document
      // goes only once it is written.
      if (Commands().Find("Save") != nullptr) Commands().Run("Save");
      // The result of Run is not used: a missing Save command, a cancelled Save As and a failed
      // write all show up as a document that is still unsaved.
      if (DocumentSaved()) return true;
      RefuseForMacro("they could not be saved");
      return false;
    }
    case kModalNo: return true;
    case kModalCancel:
      RefuseForMacro("Cancel was chosen at the question whether to save them");
      return false;
    default:
      RefuseForMacro("nobody is there to be asked whether to save them (save the document first)");
      return false;
  }
}

namespace {

std::vector<SeparateFileEditor*>& SeparateEditors() {
  static std::vector<SeparateFileEditor*> list;
  return list;
}

}  // namespace

// Null and repeated pointers are ignored, so an editor is asked once. The list does not own it: it
// must be removed before it is destroyed.
void AddSeparateFileEditor(SeparateFileEditor* e) {
  auto& list = SeparateEditors();
  if (e != nullptr && std::find(list.begin(), list.end(), e) == list.end()) list.push_back(e);
}

void RemoveSeparateFileEditor(SeparateFileEditor* e) { std::erase(SeparateEditors(), e); }

bool SeparateFileEditorsMayEndProgram() {
  // A copy: an editor may close (and leave the list) while it is asked.
  const std::vector<SeparateFileEditor*> list = SeparateEditors();
  for (SeparateFileEditor* e : list) {
    const auto& now = SeparateEditors();
    // The pointer is looked up in the live list before it is used, because an earlier editor's
    // answer may have removed this one. Just the address is compared, so a destroyed editor is not
    // touched.
    if (std::find(now.begin(), now.end(), e) == now.end()) continue;
    if (!e->MayEndProgram()) return false;
  }
  return true;
}

}  // namespace zor
