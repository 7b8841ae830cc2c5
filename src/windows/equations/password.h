// Protecting the equations with a password: the rules of the password
// dialog (no blank, no "}", at most 30 bytes, typed twice when protecting)
// and the toggle of the protection. The password lives in the open
// document's record while the equations are protected; it is never logged
// or shown, and the dialog's copies are wiped when they are done with.
#pragma once
#include <functional>
#include <optional>
#include <string>

namespace zor {

class EquationsText;

inline constexpr size_t kMaxPasswordLength = 30;

class PasswordDialogModel {
 public:
  // confirm: the password must be typed twice (protecting).
  explicit PasswordDialogModel(bool confirm);
  ~PasswordDialogModel();
  PasswordDialogModel(const PasswordDialogModel&) = delete;
  PasswordDialogModel& operator=(const PasswordDialogModel&) = delete;

  // What the OK button leads to: the dialog closes with OK, or stays open
  // (with the field emptied or not).
  struct OkOutcome {
    bool close = false;
    bool clearField = false;
  };
  // OK with the field's text. Refused texts give message 731 (blank or "}")
  // or 734 (the two entries differ) as warnings.
  OkOutcome Ok(const std::string& entry);
  const std::string& Caption() const { return caption_; }
  bool Confirming() const { return confirm_ && !firstTime_; }

 private:
  bool confirm_;
  bool firstTime_ = true;
  std::string first_;
  std::string caption_;
};

// The entry cut to 30 bytes at a character boundary.
std::string CutPassword(const std::string& entry);
// Overwrites and empties a string that held a password.
void WipePassword(std::string& s);

// Toggles the protection of the equations. `ask` shows the dialog modally
// and answers the field's text, nullopt for Cancel. Unprotecting needs the
// same password byte for byte; a wrong one gives message 732 with Yes (ask
// again) and No. Answers whether the protection changed; a change makes the
// editor read-only (or editable) and marks the document changed.
bool ToggleProtection(EquationsText& text,
                      const std::function<std::optional<std::string>(PasswordDialogModel&)>& ask);

}  // namespace zor
