// Copies of the program running side by side. Each copy holds a lock file for
// the whole of its life: the first copy "ZORApp", later copies "ZORApp(2)" to
// "ZORApp(10)", which also gives them their number and the title "ZOR(n)".
// The locks are flock locks, so a copy that crashes frees its number at once.
// A second copy asks the user first (kMsgAlreadyRunningQuestion) unless the first line of
// the answer file ZOR.NWM in the user folder says "N".
//
// How to use it:
//   static InstanceLocks locks;                     // lives as long as the process
//   MultipleCopyQuestion& ask = ...;                // the TWarnMultCopy dialog
//   auto title = ApplyStartupSwitches(switches.SkipInstanceCheck || altHeld,
//                                     InstanceLockFolder(), UserFolder(), locks, ask);
//   if (!title) return 0;                           // the user chose not to start
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace zor {

inline constexpr int kMaxInstanceNumber = 10;
inline constexpr char kProgramTitle[] = "ZOR";
inline constexpr char kNoMoreWarningFileName[] = "ZOR.NWM";

// The lock files held by this process; released when the object goes.
class InstanceLocks {
 public:
  InstanceLocks() = default;
  ~InstanceLocks();
  InstanceLocks(const InstanceLocks&) = delete;
  InstanceLocks& operator=(const InstanceLocks&) = delete;

  // Takes "ZORApp" in folder, or the first free "ZORApp(n)", n = 2..10.
  // Answers 1 for the first copy, n for a later one, 2 when all are taken
  // (as the numbering did before there were locks for more), and 0 when no
  // lock file can be made in folder (the copy then runs unnumbered).
  int Claim(const std::string& folder);
  void Release();

 private:
  std::vector<int> fds_;
};

// Folder of the lock files: $XDG_RUNTIME_DIR/zor, else the user folder.
std::string InstanceLockFolder();

// The answer of the multiple-copy warning.
struct MultipleCopyAnswer {
  bool Start = false;     // Yes
  bool NoMoreWarnings = false;  // "Do not show this dialog again" ticked
};
class MultipleCopyQuestion {
 public:
  virtual ~MultipleCopyQuestion() = default;
  virtual MultipleCopyAnswer Ask(int messageId) = 0;
};

// Whether the warning is due: the first line of ZOR.NWM in userFolder is not
// exactly "N" (a missing or unreadable file asks).
bool MultipleCopyWarningDue(const std::string& userFolder);
// Rewrites ZOR.NWM after a Yes: line 1 "N" or "Y", missing lines filled with
// "Y" up to three, other lines kept.
bool RecordMultipleCopyAnswer(const std::string& userFolder, bool noMoreWarnings);

// "ZOR" for the first or an unnumbered copy, else "ZOR(n)".
std::string InstanceTitle(int number);

// The single-instance check of the start-up: answers the program's title, or
// nullopt when the user chose not to start another copy. skipCheck (/MULT,
// /DIAGRAMINPUT, Alt held, batch runs) takes no lock and keeps "ZOR".
std::optional<std::string> ApplyStartupSwitches(bool skipCheck, const std::string& lockFolder,
                                                const std::string& userFolder, InstanceLocks& locks,
                                                MultipleCopyQuestion& question);

}  // namespace zor
