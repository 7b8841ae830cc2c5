#include "macros/command_server.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "app/commands.h"
#include "app/discard_guard.h"
#include "app/shell_state.h"
#include "core/abort.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/paths.h"
#include "core/text_query.h"
#include "core/textutil.h"
#include "core/unattended.h"
#include "macros/macro_engine.h"
#include "macros/macro_file_commands.h"
#include "macros/macro_print_commands.h"
#include "windows/solution/solution_window.h"

namespace zor {

namespace {

bool NoError() { return ErrorState == 0 && !AbortFlag; }

// The screen as a command sees it: nothing waits for a person, and what
// would have been shown is kept for the reply. Installed for the life of a
// command; the hosts in force before come back on every way out.
class AlertsForNobody : public AlertHost {
 public:
  int ShowMessage(const std::string& text, int kind, int) override {
    if (firstError.empty() && std::abs(kind) == kAlertError) firstError = Trim(text);
    if (lastText.empty() || std::abs(kind) == kAlertError) lastText = Trim(text);
    return IsQuestionKind(kind) ? UnattendedAnswer(kind) : kModalOk;
  }
  void Beep() override {}
  void PlaySoundFile(const std::string&) override {}
  int AskToSaveChanges(const std::string& question) override {
    saveQuestion = question;
    return kModalNone;
  }
  std::string firstError, lastText, saveQuestion;
};

class MacroScreenForNobody : public MacroHost {
 public:
  explicit MacroScreenForNobody(MacroHost& outer) : outer_(outer) {}
  int ShowMessageBox(const std::string&, const std::array<std::string, 3>&) override { return 1; }
  void PlayEventSound(int) override {}
  void ProcessEvents() override { outer_.ProcessEvents(); }
  void SelectMacroLine(int) override {}
  void Wait(int milliseconds) override { outer_.Wait(milliseconds); }

 private:
  MacroHost& outer_;
};

class TextQueriesForNobody : public TextQueryHost {
 public:
  bool AskText(const std::string&, const std::string&, std::string&) override { return false; }
};

class ScreenForNobody {
 public:
  ScreenForNobody()
      : alertsBefore_(Alerts()), dialogsBefore_(FileDialogs()), macroBefore_(MacroScreen()),
        queriesBefore_(TextQueries()), macro_(macroBefore_) {
    InstallAlertHost(&alerts);
    InstallFileDialogHost(&dialogs_);
    InstallMacroHost(&macro_);
    InstallTextQueryHost(&queries_);
  }
  ~ScreenForNobody() {
    InstallTextQueryHost(&queriesBefore_);
    InstallMacroHost(&macroBefore_);
    InstallFileDialogHost(&dialogsBefore_);
    InstallAlertHost(&alertsBefore_);
  }
  ScreenForNobody(const ScreenForNobody&) = delete;
  ScreenForNobody& operator=(const ScreenForNobody&) = delete;
  AlertsForNobody alerts;

 private:
  AlertHost& alertsBefore_;
  FileDialogHost& dialogsBefore_;
  MacroHost& macroBefore_;
  TextQueryHost& queriesBefore_;
  FileDialogHost dialogs_;  // every dialog answers Cancel
  MacroScreenForNobody macro_;
  TextQueriesForNobody queries_;
};

}  // namespace

std::string CommandServer::HandleCommand(const std::string& textIn) {
  // A command that arrives while a calculation, a macro or another command
  // runs (they let events through), or while a box waits for the user,
  // would run inside them: it is answered at once and touches nothing, not
  // even the error state, which is the running calculation's.
  if (busy_ || MacroRunActive() || CancellableRunActive() || CalculationUnderWay() || (PersonAsked && PersonAsked())) {
    problem_ = kCommandBusy;
    return kCommandError;
  }
  busy_ = true;
  problem_.clear();
  ClearError();
  AbortFlag = false;
  const std::string text = Trim(textIn);
  bool ok = false;
  ScreenForNobody screen;
  SentCommandScope sent;
  const UnattendedMacroScope unattended;
  if (!text.empty() && text.front() == '[') {
    std::string line = text.substr(1);
    if (!line.empty() && line.back() == ']') line.pop_back();
    ok = Statements(line);
  } else {
    const size_t blank = text.find(' ');
    const std::string word = UpperCase(text.substr(0, blank));
    const std::string argument = blank == std::string::npos ? std::string() : Trim(text.substr(blank + 1));
    if (word == "PLAY") ok = Play(argument);
    else if (word == "RUN") ok = RunDocument(argument);
    else if (word == "SOLVE") ok = Solve();
    else if (word == "QUIT") ok = quit_ = MayDiscardDocument();
  }
  // The save question nobody answered kept the document: the command did
  // not do what it was sent for.
  const bool documentKept = !screen.alerts.saveQuestion.empty() && !DocumentSaved();
  if (documentKept && ok) ok = false;
  // A command refused meanwhile may have said it was busy: that was its own.
  problem_.clear();
  if (!ok) {
    if (documentKept)
      problem_ = Trim(screen.alerts.saveQuestion) + " Nobody was there to answer: the document was kept as it is.";
    else if (!screen.alerts.firstError.empty()) problem_ = screen.alerts.firstError;
    else if (ErrorState > 0) problem_ = Trim(LoadMessage(ErrorState));
    else if (!screen.alerts.lastText.empty()) problem_ = screen.alerts.lastText;
  }
  for (char& c : problem_)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  busy_ = false;
  return ok ? kCommandDone : kCommandError;
}

std::string CommandServer::ReplyLine(const std::string& reply) const {
  if (reply == kCommandDone || problem_.empty()) return reply;
  return reply + ": " + problem_;
}

bool CommandServer::TakeQuitRequest() {
  const bool q = quit_;
  quit_ = false;
  return q;
}

bool CommandServer::Statements(const std::string& line) {
  if (Trim(line).empty()) return false;
  MacroCommandContext ctx;
  ctx.inRun = false;
  ExecuteMacroLine(line, ctx);
  // An IF's branch runs now, not at the start of some later macro.
  if (ErrorState == 0) RunQueuedMacroStatements(ctx);
  // The line is a run of its own: what it printed is in its file now.
  MacroPrinting().EndRun();
  return NoError();
}

namespace {

// The file a command names: a relative name is taken from the working folder
// only, never from a search folder (the folders of documents opened, which
// may have come from someone else).
std::optional<std::string> CommandFile(const std::string& name) {
  const std::string_view bare = UnquoteView(name);
  if (bare.empty()) return std::nullopt;
  const std::optional<std::string> path = ResolvePath(bare);
  if (!path || !IsRegularFile(*path)) return std::nullopt;
  return path;
}

}  // namespace

bool CommandServer::Play(const std::string& file) {
  const std::optional<std::string> path = CommandFile(file);
  if (!path) return false;
  const UnattendedMacroScope unattended;
  RunMacro(*path);
  return NoError();
}

bool CommandServer::RunDocument(const std::string& file) {
  const std::optional<std::string> path = CommandFile(file);
  if (!path) return false;
  const UnattendedMacroScope unattended;
  if (!OpenMacroDocument(*path) || !NoError()) return false;
  if (!Solve()) return false;
  return SaveSolution(SolutionListingName(*path), false) && NoError();
}

bool CommandServer::Solve() {
  if (!Commands().IsEnabled("Solve")) return false;
  const UnattendedMacroScope unattended;
  RunMacroCalculation([] { Commands().Run("Solve"); });
  return NoError();
}

std::string SolutionListingName(const std::string& document) {
  const size_t slash = document.find_last_of('/');
  const size_t from = slash == std::string::npos ? 0 : slash + 1;
  const size_t zor = UpperCase(document).find(".ZOR", from);
  return (zor == std::string::npos ? document : document.substr(0, zor)) + ".TXT";
}

std::string CommandSocketFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/zor";
  return "/tmp/zor-" + std::to_string(getuid());
}

std::string CommandSocketPath(int instance) {
  const std::string name = instance > 1 ? "zor-" + std::to_string(instance) + ".sock" : "zor.sock";
  return CommandSocketFolder() + "/" + name;
}

namespace {

// Why the socket at path may not be the user's own program's ("" when it
// is): its folder must be a real folder of the user's that nobody else may
// write in (so nobody else can put a socket there), the socket the user's.
// A missing folder or socket is no listener at all: missing is set.
std::string ForeignSocket(const std::string& path, bool& missing) {
  missing = false;
  const std::string folder = FolderPart(path);
  struct stat dir {}, sock {};
  if (lstat(folder.c_str(), &dir) != 0 || lstat(path.c_str(), &sock) != 0) {
    missing = true;
    return {};
  }
  if (!S_ISDIR(dir.st_mode)) return "the socket folder " + folder + " is not a folder";
  if (dir.st_uid != getuid()) return "the socket folder " + folder + " belongs to another user";
  if ((dir.st_mode & 022) != 0) return "others may write in the socket folder " + folder;
  if (!S_ISSOCK(sock.st_mode)) return path + " is not a socket";
  if (sock.st_uid != getuid()) return "the socket " + path + " belongs to another user";
  return {};
}

}  // namespace

std::string CommandWithFilesFromHere(const std::string& text) {
  const size_t blank = text.find(' ');
  if (blank == std::string::npos) return text;
  const std::string word = UpperCase(text.substr(0, blank));
  if (word != "PLAY" && word != "RUN") return text;
  const std::string name = Trim(text.substr(blank + 1));
  const std::string_view bare = UnquoteView(name);
  // A name in double quotes is no file name the program reads: it goes as it is.
  if (bare.empty() || bare.front() == '/' || bare.front() == '"') return text;
  const std::string quote = bare.size() == name.size() ? "" : name.substr(0, 1);
  return word + " " + quote + AbsolutePath(std::string(bare)) + quote;
}

int SendCommand(const std::string& text, int instance, std::string* problem) {
  const std::string path = CommandSocketPath(instance);
  bool missing = false;
  if (const std::string foreign = ForeignSocket(path, missing); !foreign.empty()) {
    if (problem != nullptr) *problem = foreign;
    return kSendRefused;
  }
  if (missing) return 2;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return 2;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 2;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return 2;
  }
  // The program on the other end must be the user's too.
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != getuid()) {
    close(fd);
    if (problem != nullptr) *problem = "the program listening on " + path + " belongs to another user";
    return kSendRefused;
  }
  std::string line = text;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  line += '\n';
  size_t sent = 0;
  while (sent < line.size()) {
    const ssize_t n = send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      return 1;
    }
    sent += static_cast<size_t>(n);
  }
  std::string reply;
  char c = 0;
  for (;;) {
    const ssize_t n = recv(fd, &c, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n' || reply.size() > 2 * kMaxCommandBytes) break;
    reply += c;
  }
  close(fd);
  if (!reply.empty() && reply.back() == '\r') reply.pop_back();
  if (reply == kCommandDone) return 0;
  const std::string why = std::string(kCommandError) + ": ";
  if (problem != nullptr && reply.compare(0, why.size(), why) == 0) *problem = reply.substr(why.size());
  return 1;
}

}  // namespace zor
