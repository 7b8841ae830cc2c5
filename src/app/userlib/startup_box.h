// What the start-up box shows and how it answers keys; the Qt box
// (shell/ui/startup_box.h) is a thin view over it.
#pragma once
#include <string>
#include <vector>

namespace zor {

struct StartupBoxInfo {
  std::string VersionLine;     // the program's version followed by "-3D"
  std::string UserLine;        // "User: <name>", "" without a name
  bool OfferPreferences = false;  // the data folder is not writable or holds no preferences file
  std::string NewerVersionNotice;  // message 806, "" none
  // A distributable program: the lines its maker wrote for this box (blank
  // ones left out).
  std::vector<std::string> SplashLines;
};
// dataFolder: where the preferences and the version file live (the user
// folder). A distributable program never offers Preferences.
StartupBoxInfo MakeStartupBoxInfo(const std::string& userName, const std::string& dataFolder,
                                  bool preferencesFileExists, bool distributable);

// Writes and removes dataFolder/ZOR.tmp; false when it cannot be written.
bool FolderWritable(const std::string& folder);

// The notice of a newer version from the version file: only when the file is
// less than 7 days old and its first line (a leading "V" dropped, cut to 10
// characters) names a version other than ownVersion.
std::string NewerVersionNotice(const std::string& versionFile, const std::string& ownVersion);

enum class StartupKey { None, Continue, Preferences };
// Enter, Escape and C continue, P opens Preferences; nothing while Ctrl is held.
StartupKey StartupBoxKey(int asciiKey, bool ctrlHeld);

}  // namespace zor
