/*
 * Decides what the start-up box shows and how it answers keys, without drawing anything.
 * MakeStartupBoxInfo gathers the texts, using FolderWritable to decide on the Preferences offer
 * and NewerVersionNotice to turn a recent version file into a message. StartupBoxKey stands apart
 * and maps a key code to an action.
 */
#include "app/userlib/startup_box.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/paths.h"
#include "core/textutil.h"
#include "documents/distributable.h"
#include "documents/doc_model.h"

namespace zor {

namespace {
constexpr time_t kNoticeDays = 7;
}  // namespace

bool FolderWritable(const std::string& folder) {
  if (folder.empty()) return false;
  // A name made new for the probe (never a file someone has there), removed
  // at once.
  std::string probe = JoinPath(folder, ".zor-probe-XXXXXX");
  // mkstemp replaces the X's in probe with the name it created, so the unlink below removes
  // exactly that file.
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return false;
  bool ok = ::write(fd, "test\r\n", 6) == 6;
  // close comes first in the condition so that the descriptor is closed even after a failed write;
  // an error reported only on closing also counts as not writable.
  ok = ::close(fd) == 0 && ok;
  ::unlink(probe.c_str());
  return ok;
}

std::string NewerVersionNotice(const std::string& versionFile, const std::string& ownVersion) {
  struct stat st{};
  if (versionFile.empty() || ::stat(versionFile.c_str(), &st) != 0) return {};
  // The limit is 604800 seconds: a file exactly seven days old gives no notice.
  if (std::time(nullptr) - st.st_mtime >= kNoticeDays * 24 * 3600) return {};
  std::string text;
  if (!ReadWholeFile(versionFile, text, 4096)) return {};
  text = text.substr(0, text.find_first_of("\r\n"));
  text = TrimBlanks(text);
  if (!text.empty() && (text[0] == 'V' || text[0] == 'v')) text.erase(0, 1);
  // "V99.1" is compared as "99.1". The test is for a different text, not a higher number.
  text = text.substr(0, 10);
  if (text.empty() || text == ownVersion) return {};
  // The message takes the version from placeholder 1, so this precedes LoadMessage.
  SetPlaceholder(1, text);
  std::string notice = LoadMessage(kMsgNewerVersionAvailable);
  ClearError();
  return notice;
}

StartupBoxInfo MakeStartupBoxInfo(const std::string& userName, const std::string& dataFolder,
                                  bool preferencesFileExists, bool distributable) {
  StartupBoxInfo info;
  info.VersionLine = std::string(kDocumentProgramVersion) + "-3D";
  const std::string name = userName.substr(0, 128);
  if (!name.empty()) info.UserLine = "User: " + name;
  // A distributable program skips the probe, so nothing is written to its data folder.
  const bool writable = !distributable && FolderWritable(dataFolder);
  info.OfferPreferences = !distributable && (!writable || !preferencesFileExists);
  info.NewerVersionNotice = NewerVersionNotice(JoinPath(dataFolder, "zor_version.txt"), kDocumentProgramVersion);
  if (distributable)
    for (const std::string& line : Distributable().Program.Settings.Splash)
      if (!Trim(line).empty()) info.SplashLines.push_back(line);
  return info;
}

StartupKey StartupBoxKey(int key, bool ctrlHeld) {
  if (ctrlHeld) return StartupKey::None;
  switch (key) {
    case 13:
    case 27:
    case 'C':
    case 'c':
      return StartupKey::Continue;
    case 'P':
    case 'p':
      return StartupKey::Preferences;
    default:
      return StartupKey::None;
  }
}

}  // namespace zor
