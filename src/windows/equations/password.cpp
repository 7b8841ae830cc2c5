/*
 * Holds the rules of the password dialog and uses them to switch the protection of the equations
 * on or off. ToggleProtection hands the caller's ask function a PasswordDialogModel, whose Ok
 * judges each entry, then cuts the answer again itself and compares it when unprotecting. Copies
 * made here are wiped as soon as they are no longer needed.
 */
#include "windows/equations/password.h"

#include <algorithm>

#include "core/document_state.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/textutil.h"
#include "documents/doc_model.h"
#include "windows/equations/text_model.h"

namespace zor {

namespace {
constexpr const char* kEnterCaption = "Enter Password (case-sensitive)";
constexpr const char* kConfirmCaption = "Re-enter Password for confirmation";
}  // namespace

std::string CutPassword(const std::string& entry) { return CutUtf8(entry, kMaxPasswordLength); }

void WipePassword(std::string& s) {
  // Writing through volatile keeps the compiler from dropping writes to a string that is about to
  // be emptied.
  volatile char* p = s.data();
  for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}

PasswordDialogModel::PasswordDialogModel(bool confirm) : confirm_(confirm), caption_(kEnterCaption) {}

PasswordDialogModel::~PasswordDialogModel() { WipePassword(first_); }

PasswordDialogModel::OkOutcome PasswordDialogModel::Ok(const std::string& entry) {
  std::string t = CutPassword(entry);
  OkOutcome r;
  if (t.find(' ') != std::string::npos || t.find('}') != std::string::npos) {
    Alert(LoadMessage(kMsgPasswordCharacters), kAlertWarning, true);
    // A forbidden character also throws away a first entry already accepted, so both must be typed
    // again. The field keeps its text.
    firstTime_ = true;
    WipePassword(first_);
    caption_ = kEnterCaption;
  } else if (confirm_ && firstTime_) {
    firstTime_ = false;
    caption_ = kConfirmCaption;
    first_ = t;
    r.clearField = true;
  } else if (confirm_) {
    if (t != first_) {
      Alert(LoadMessage(kMsgPasswordsDiffer), kAlertWarning, true);
      firstTime_ = true;
      WipePassword(first_);
      caption_ = kEnterCaption;
      r.clearField = true;
    } else {
      r.close = true;
    }
  } else {
    r.close = true;
  }
  WipePassword(t);
  return r;
}

bool ToggleProtection(EquationsText& text,
                      const std::function<std::optional<std::string>(PasswordDialogModel&)>& ask) {
  const bool wasProtected = text.ReadOnly();
  PasswordDialogModel dlg(!wasProtected);
  std::string p;
  for (;;) {
    std::optional<std::string> entry = ask(dlg);
    if (!entry) return false;
    p = CutPassword(*entry);
    WipePassword(*entry);
    // When protecting, there is nothing to compare: the dialog was made to ask for the entry
    // twice.
    if (!wasProtected) break;
    const std::string& stored = OpenDocument().Password;
    // The sizes must be compared first, as std::equal reads as many bytes of stored as p has.
    if (p.size() == stored.size() && std::equal(p.begin(), p.end(), stored.begin())) break;
    WipePassword(p);
    if (Alert(LoadMessage(kMsgPasswordWrongQuestion), kAlertErrorYesNo, true) != kModalYes) return false;
  }
  // The document keeps the password while the equations are protected: it is
  // what a saved file marks as protected.
  if (wasProtected) {
    WipePassword(OpenDocument().Password);
  } else {
    OpenDocument().Password = p;
  }
  WipePassword(p);
  // Cancel and No return before this point, so password, read-only state and changed mark move
  // together or not at all.
  text.SetReadOnly(!wasProtected);
  MarkDocumentChanged();
  return true;
}

}  // namespace zor
