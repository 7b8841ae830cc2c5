#include "core/command_runner.h"

#include <cstdio>

#include "core/errors.h"

namespace zor {

namespace {
// StoredMessageText holds at most this many characters.
constexpr size_t kMaxStoredText = 255;
}  // namespace

std::string InternalErrorText(std::string_view name, std::string_view what) {
  std::string text = "Internal error in the ";
  text += name;
  text += " command";
  if (!what.empty()) {
    text += ": ";
    text += what;
  }
  if (text.size() > kMaxStoredText) {
    size_t n = kMaxStoredText;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;  // whole characters
    text.resize(n);
  }
  return text;
}

void ReportCommandException(std::string_view name, std::string_view what) {
  // The fault replaces whatever the command left pending (a cancel included):
  // the user must see that the program failed, not that they stopped it.
  StoredMessageText = InternalErrorText(name, what);
  ErrorState = kMsgStoredText;
  try {
    Alert(LoadMessage(kMsgStoredText), kAlertError, true);
  } catch (...) {
    // The screen itself failed: the console is the last place left to say it.
    std::fprintf(stderr, "%s\n", StoredMessageText.c_str());
  }
  ErrorState = kMsgStoredText;
}

void BeginCommand() { ClearError(); }

bool CommandSucceeded() { return ErrorState <= 0; }

}  // namespace zor
