#include "core/errors.h"

#include "core/error_place.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unordered_map>

#include "core/batch_solution_file.h"
#include "core/fp_status.h"
#include "core/host.h"
#include "core/log_file.h"
#include "core/work_clock.h"
#include "core/model.h"
#include "core/options.h"
#include "core/textutil.h"
#include "core/unattended.h"
#include "core/working_marks.h"
#include "core/write_access.h"
#include "core/paths.h"

namespace zor {

int ErrorState = 0;
std::string Placeholder[5];
int MessageHelpContext = 0;
bool AbortFlag = false;
std::string StoredMessageText;

namespace {

struct MessageEntry {
  int id;
  const char* text;
};

constexpr MessageEntry kMessages[] = {
#include "core/messages_table.inc"
};

const std::unordered_map<int, std::string_view>& MessageMap() {
  static const std::unordered_map<int, std::string_view> map = [] {
    std::unordered_map<int, std::string_view> m;
    m.reserve(std::size(kMessages));
    for (const auto& e : kMessages) m.emplace(e.id, e.text);
    return m;
  }();
  return map;
}

AlertRoutes g_routes;

// Creates or replaces a file whose only line is text.
// The message files sit in a folder the run was handed (beside an input file,
// in a batch folder); a link planted at their name is replaced by the file,
// never followed to what it names.
bool WriteOneLineFile(const std::string& path, const std::string& text, std::string* why = nullptr) {
  AtomicWriteOptions own;
  own.FollowLink = false;
  return WriteFileAtomic(ResolveForWrite(path), text + "\r\n", why, own);
}

}  // namespace

AlertRoutes& Routes() { return g_routes; }

void SetPlaceholder(int k, std::string_view text) {
  if (k < 1 || k > 4) return;
  Placeholder[k].assign(text.substr(0, kMaxPlaceholder));
  // A piece of an equation's working copy is shown as the user wrote it.
  RestoreWorkingMarks(Placeholder[k]);
}

ErrorPlaceRec ErrorPlace;

void SetError(int id) {
  if (ErrorState > 0) return;
  ErrorState = id;
  ErrorPlace = {};
}

void SetErrorAt(int id, const TextPlace& place) {
  if (ErrorState > 0) return;
  SetError(id);
  if (place.line > 0) ErrorPlace = {id, place};
}

const TextPlace* PlaceOfError(int id) {
  return id > 0 && ErrorPlace.id == id && ErrorPlace.place.line > 0 ? &ErrorPlace.place : nullptr;
}

std::string_view MessageText(int id) {
  const auto& m = MessageMap();
  auto it = m.find(id);
  return it == m.end() ? std::string_view{} : it->second;
}

bool HasMessageText(int id) { return MessageMap().count(id) != 0; }

std::string LoadMessage(int id) {
  if (id == kMsgStoredText || id == kMsgStoredWarning) return StoredMessageText;
  std::string_view src = MessageText(id);
  if (src.empty() && !HasMessageText(id)) {
    return "Error " + std::to_string(id) + ".";
  }
  std::string out;
  out.reserve(src.size() + 64);
  // The text between placeholders is copied a run at a time.
  size_t from = 0;
  for (size_t i = src.find('%'); i != std::string_view::npos; i = src.find('%', i + 1)) {
    if (i + 2 < src.size() && src[i + 1] == '%' && src[i + 2] >= '1' && src[i + 2] <= '4') {
      out.append(src.data() + from, i - from);
      out += Placeholder[src[i + 2] - '0'];
      i += 2;
      from = i + 1;
    }
  }
  out.append(src.data() + from, src.size() - from);
  return out;
}

std::string_view AlertLogPrefix(MsgType t) {
  switch (t) {
    case MsgType::Warning: return "Warning: ";
    case MsgType::Information: return "Information: ";
    default: return "Error: ";
  }
}

MsgType MessageTypeOfKind(int kind) {
  switch (kind < 0 ? -kind : kind) {
    case kAlertError: case kAlertErrorYesNo: return MsgType::Error;
    case kAlertWarningOkCancel: case kAlertWarning: case kAlertWarningYesNo: return MsgType::Warning;
    case kAlertConfirm: return MsgType::Confirmation;
    default: return MsgType::Information;
  }
}

void ErrorBeep() {
  using clock = std::chrono::steady_clock;
  static clock::time_point last{};
  static bool beeped = false;
  auto now = clock::now();
  if (!beeped || now - last > std::chrono::milliseconds(1000)) {
    beeped = true;
    last = now;
    FloatingPointStatusScope screen;
    Alerts().Beep();
  }
}

void PlaySound(int n) {
  if (n == 1) {
    ErrorBeep();
  } else if (n >= 2 && n <= 15) {
    FloatingPointStatusScope screen;
    Alerts().PlaySoundFile(JoinPath(JoinPath(g_routes.ProgramDataFolder, "Sounds"),
                                    std::to_string(n) + ".wav"));
  }
}

void MacroLogLine(const std::string& text) {
  if (!g_routes.MacroLogOn || g_routes.MacroLogFile.empty()) return;
  std::string why;
  if (WriteLogText(g_routes.MacroLogFile, text + "\r\n", false, &why)) return;
  // A log that cannot take a line (a full disk) is not cut without a word:
  // the run is told once and goes on without it.
  const std::string file = g_routes.MacroLogFile;
  g_routes.MacroLogOn = false;
  g_routes.MacroLogFile.clear();
  Alert("The macro log " + file + " could not be written (" + why + "): the lines after " +
            CutUtf8(Trim(text), 80) + " are not in it.",
        kAlertWarning, false);
}

namespace {
// Global because Alert, a free function reached from every layer, is where
// the messages are written.
int g_batchSolutionMessages = 0;
// The error messages Alert was given (shown or routed), and the last one.
int g_shownErrors = 0;
std::string g_lastShownError;
}  // namespace

int BatchSolutionMessagesWritten() { return g_batchSolutionMessages; }

int ShownErrorCount() { return g_shownErrors; }
const std::string& LastShownErrorText() { return g_lastShownError; }

int Alert(const std::string& message, int kind, bool sound) {
  std::string text = message;
  // Batch solve: the message is the only line of the solution file. When
  // that file cannot be written (a folder or a pipe at its name), the
  // message is shown as any other, saying why the file has not got it.
  if (ErrorState > 0 && g_routes.BatchMode == 11 && !g_routes.BatchFileRefused) {
    const std::string file = JoinPath(g_routes.BatchFolder, kBatchSolutionFileName);
    std::string why;
    if (WriteOneLineFile(file, text, &why)) {
      if (std::abs(kind) == kAlertError) {
        ++g_shownErrors;
        g_lastShownError = Trim(text);
      }
      ++g_batchSolutionMessages;
      return kModalNone;
    }
    g_routes.BatchFileRefused = true;
    // (Unless the message is that failure itself.)
    if (const std::string failure = WriteFailureText(ResolveForWrite(file), why); text.find(failure) == std::string::npos)
      text += "\r\n" + failure;
  }
  if (std::abs(kind) == kAlertError) {
    ++g_shownErrors;
    g_lastShownError = Trim(text);
  }
  // A Diagram input file run: errors go to INPUT.ERR beside the input file
  // (its name without the extension, whatever the extension's length).
  if (!g_routes.DiagramInputFileName.empty()) {
    if (kind == kAlertError) WriteOneLineFile(StripExtension(g_routes.DiagramInputFileName) + ".ERR", text);
    return kModalNone;
  }
  MsgType type = MessageTypeOfKind(kind);
  if (sound) {
    int entry = type == MsgType::Error ? 1 : type == MsgType::Warning ? 2 : 3;
    PlaySound(g_routes.Sounds[entry]);
  }
  int help = MessageHelpContext;
  if (MacroStatementRunning() && !g_routes.DiagramMacroRunning && IsQuestionKind(kind)) {
    // Nobody may be there to answer: the run goes on with the answer that
    // leaves things as they are, and its log says so. (A Diagram button's
    // macro shows nothing and answers nothing, below.)
    const int answer = UnattendedAnswer(kind);
    MacroLogLine("Question: " + Trim(text) + " - answered " + (answer == kModalNo ? "No" : "OK"));
    MessageHelpContext = 0;
    return answer;
  }
  if ((g_routes.DiagramMacroRunning || g_routes.MacroRunning) && g_routes.MacroLogOn) {
    MacroLogLine(std::string(AlertLogPrefix(type)) + text);
  }
  int result = kModalNone;
  if (!g_routes.DiagramMacroRunning) {
    UserWait wait;
    FloatingPointStatusScope screen;
    result = Alerts().ShowMessage(text, kind, help);
  }
  MessageHelpContext = 0;
  return result;
}

void RefuseRequest(int msgId) {
  if (MacroStatementRunning()) {
    SetError(msgId);
    return;
  }
  Alert(LoadMessage(msgId), kAlertError, true);
}

void ReportIOError(int code) {
  SetPlaceholder(1, std::to_string(code));
  std::string text;
  switch (code) {
    case 0: case 101: text = "I/O error " + std::to_string(code) + ":  Disk full"; break;
    case 5: text = LoadMessage(kMsgAccessDenied); break;
    case 32: text = LoadMessage(kMsgSharingViolation); break;
    case 103: case 105:
      SetPlaceholder(1, "this file");
      text = LoadMessage(kMsgCannotWrite);
      break;
    case 991:
      text = "An error occurred while writing the plot information to the file.  Please try "
             "again.  If the problem persists, delete the plot and save the file with a "
             "different name.";
      break;
    default: text = LoadMessage(kMsgUnexpectedIOError); break;
  }
  Alert(text, kAlertError, true);
}

void CheckUserAbort() {
  if (AbortFlag) {
    ErrorState = kMsgCancelled;
    // A cancel is not the fault of the equation evaluated last.
    CurrentBlock().LastEqnHndl = nullptr;
  }
}

void AddMessageWarning(int msgId, const std::array<std::string, 3>& texts, int help) {
  if (!FormatInfo().ShowWarnings) return;
  std::string keep[5];
  for (int k = 1; k <= 4; ++k) keep[k] = Placeholder[k];
  const int keepHelp = MessageHelpContext;
  for (int k = 1; k <= 3; ++k) SetPlaceholder(k, texts[static_cast<size_t>(k - 1)]);
  if (help > 0) MessageHelpContext = help;
  {
    FloatingPointStatusScope screen;
    Warnings().AddWarning(LoadMessage(msgId));
  }
  for (int k = 1; k <= 4; ++k) Placeholder[k] = keep[k];
  MessageHelpContext = keepHelp;
}

PriorError::PriorError() : id_(ErrorState) {
  if (id_ > 0) {
    for (int k = 1; k <= 4; ++k) ph_[k] = Placeholder[k];
    help_ = MessageHelpContext;
  }
  ErrorState = 0;
}

void PriorError::Restore() {
  if (id_ > 0) {
    ErrorState = id_;
    for (int k = 1; k <= 4; ++k) Placeholder[k] = ph_[k];
    MessageHelpContext = help_;
  }
}

SavedErrorState::SavedErrorState()
    : id_(ErrorState), text_(StoredMessageText), help_(MessageHelpContext) {
  for (int k = 0; k < 5; ++k) ph_[static_cast<size_t>(k)] = Placeholder[k];
}

void SavedErrorState::Restore() const {
  ErrorState = id_;
  StoredMessageText = text_;
  for (int k = 0; k < 5; ++k) Placeholder[k] = ph_[static_cast<size_t>(k)];
  MessageHelpContext = help_;
}

}  // namespace zor
