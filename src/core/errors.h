// The error state: low-level code stores a message id and the texts of the
// placeholders %%1..%%4, returns a sentinel, and the command that started the
// work turns the id into text and reports it.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "core/message_ids.h"

namespace zor {

// Id of the pending message; 0 = none.
extern int ErrorState;
// Placeholders %%1..%%4 (index 0 unused); writers keep at most 120 characters.
extern std::string Placeholder[5];
// Help context of the next message shown; 0 = none.
extern int MessageHelpContext;
// Set when the user cancels a long calculation.
extern bool AbortFlag;
// Message text composed at run time, shown for ids 100 and 900 (at most 255 chars).
extern std::string StoredMessageText;

inline constexpr int kMaxPlaceholder = 120;

// Writes placeholder k (1..4), cut to 120 characters.
void SetPlaceholder(int k, std::string_view text);
// Sets the error state unless an error is already pending (the first error wins).
void SetError(int id);
// Clears the error state (a command starts).
inline void ClearError() { ErrorState = 0; }

// Adds message msgId to the warnings list while warnings are shown (the
// ShowWarnings option), with texts for %%1..%%3 and, when help > 0, that help
// context. The placeholders and help context of a pending error are kept.
void AddMessageWarning(int msgId, const std::array<std::string, 3>& texts, int help = 0);

// The error state of a caller, kept across an internal computation that may
// set errors of its own: taking it clears ErrorState; Restore() puts a
// message that was pending back (with its placeholders and help context), so
// that it stays the one reported. Nothing is put back when none was pending.
class PriorError {
 public:
  PriorError();
  int id() const { return id_; }
  void Restore();

 private:
  int id_;
  std::string ph_[5];
  int help_ = 0;
};

// The whole error state (id, placeholders, stored text, help context) saved
// at construction, put back by Restore().
class SavedErrorState {
 public:
  SavedErrorState();
  void Restore() const;

 private:
  int id_;
  std::string text_;
  std::array<std::string, 5> ph_;
  int help_;
};

// The raw text of a message id, "" when the table has none.
std::string_view MessageText(int id);
bool HasMessageText(int id);
// The text of message id with %%1..%%4 replaced, in a single pass: text that a
// placeholder brings in is never scanned again. Ids 100 and 900 give
// StoredMessageText.
std::string LoadMessage(int id);
// "Warning: ", "Information: " or "Error: " for a message type.
enum class MsgType { Error, Information, Warning, Confirmation };
std::string_view AlertLogPrefix(MsgType t);
MsgType MessageTypeOfKind(int kind);

// Kinds of Alert: the message type (icon, sound, macro-log prefix) and the
// buttons. A negated kind means the same, but the dialog is shown without first
// processing the pending window messages.
enum AlertKind : int {
  kAlertError = 0,                    // error; OK
  kAlertInformation = 1,              // information; OK
  kAlertWarningOkCancel = 2,          // warning; OK, Cancel
  kAlertErrorYesNo = 3,               // error; Yes, No
  kAlertWarning = 4,                  // warning; OK
  kAlertInformationYesNo = 5,         // information; Yes, No
  kAlertWarningYesNo = 6,             // warning; Yes, No
  kAlertInformationYesNoAll = 7,      // information; Yes, No, All
  kAlertInformationYesNoCancel = 8,   // information; Yes, No, Cancel
  kAlertConfirm = 9,                  // confirmation (question); Yes, No
};

// Results of a modal dialog: the button that closed it.
enum ModalResult : int {
  kModalNone = 0,  // no dialog was shown
  kModalOk = 1,
  kModalCancel = 2,
  kModalYes = 6,
  kModalNo = 7,
  kModalYesToAll = 12,
};

// Shows or routes a message by kind (an AlertKind, or its negation). Returns the
// modal result, kModalNone when no dialog was shown.
int Alert(const std::string& text, int kind, bool sound);
// How many error messages (kind kAlertError) Alert has been given, and the
// text of the last one. A routine that shows its failure and leaves only the
// cancel mark (58) behind leaves that text here: a caller that must tell
// the failure (a macro statement) takes it from here.
int ShownErrorCount();
const std::string& LastShownErrorText();
// Refuses what the user asked for with message msgId (its placeholders set):
// a running macro statement fails with it; otherwise it is shown.
void RefuseRequest(int msgId);
// Reports an I/O result code through Alert, kind kAlertError.
void ReportIOError(int code);
// Turns a set AbortFlag into error 58.
void CheckUserAbort();
// Appends one line to the macro log when logging is on.
void MacroLogLine(const std::string& text);
// Plays event sound n (0 none, 1 beep, 2..15 the numbered sound file).
void PlaySound(int n);
void ErrorBeep();

// The solution file of a batch solve (/SOLVEIW_ZOR), in the batch folder.
inline constexpr char kBatchSolutionFileName[] = "IW_ZOR_Solution.csv";

// Routes of Alert that bypass the screen.
struct AlertRoutes {
  int BatchMode = 0;                 // 11: batch solve, messages go to the solution file
  std::string BatchFolder;           // folder of the batch files ("" the current folder)
  bool BatchFileRefused = false;     // the solution file could not be written: messages are shown
  std::string ProgramDataFolder;     // folder of the shipped sounds and data
  std::string DiagramInputFileName;  // a Diagram input file named on the command line
  bool MacroRunning = false;
  bool DiagramMacroRunning = false;
  bool MacroLogOn = false;
  std::string MacroLogFile;
  int Sounds[6] = {0, 1, 1, 1, 0, 1};  // sound numbers of the events 1..5
};
AlertRoutes& Routes();

}  // namespace zor
