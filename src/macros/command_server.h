// The command server: what another program of the same user sends to drive
// the program, one command text at a time, and the one word it gets back:
// "CalcsDone" when the command ended without an error, "Error" otherwise.
//
//   [statements]   macro statements, run as one macro line (attended)
//   PLAY file      runs a macro file, unattended
//   RUN document   opens the document, solves it and writes its solution
//                  listing beside it (/w/pump.zor gives /w/pump.TXT)
//   SOLVE          the Solve command, unattended
//   QUIT           answers, then the program exits as the menu's Exit does;
//                  over unsaved work the save question is answered by
//                  nobody, as in an unattended macro: the work is kept,
//                  the reply is Error and the program goes on
//
// A command never waits for a person: while it runs, messages are not
// shown but kept (the first error is the text of the reply), questions get
// the unattended answer (No; the save question before the open document's
// unsaved work would go is answered by nobody, so the work is kept and the
// command fails saying why), file dialogs are cancelled and a macro's
// message box takes its first button. Bracketed statements too run so.
//
// Command words compare without letter case; file names keep theirs and are
// found with LocateFile. While a calculation, a macro or a command runs
// (they let events through, so a command can arrive in the middle of one),
// or while a box or a menu waits for the user, every command answers
// "Error: busy…" at once and changes nothing.
//
// How to use it (the transport, macros/ui/command_socket.h):
//   CommandServer server;
//   reply = server.HandleCommand(line);        // "CalcsDone" or "Error"
//   if (server.TakeQuitRequest()) ExitLater();  // after the reply is sent
#pragma once
#include <functional>
#include <string>

namespace zor {

inline constexpr char kCommandDone[] = "CalcsDone";
inline constexpr char kCommandError[] = "Error";
// Why a command that came while something else ran was not carried out.
inline constexpr char kCommandBusy[] =
    "busy: a calculation, a macro or a question for the user is under way; nothing was done";

class CommandServer {
 public:
  std::string HandleCommand(const std::string& text);
  // Why the last command failed ("" after CalcsDone, or when nothing said
  // why): the first error message it raised.
  const std::string& Problem() const { return problem_; }
  // The reply line the transport sends: the reply word, and after an error
  // ": " and the problem when there is one.
  std::string ReplyLine(const std::string& reply) const;
  // Whether a QUIT was answered since the last call; clears the request.
  bool TakeQuitRequest();
  bool Busy() const { return busy_; }
  // Whether a box or a menu waits for the user now (a command would run
  // inside its loop); the transport, which sees the screen, sets it.
  std::function<bool()> PersonAsked;

 private:
  bool Statements(const std::string& line);
  bool Play(const std::string& file);
  bool RunDocument(const std::string& file);
  bool Solve();
  bool busy_ = false;
  bool quit_ = false;
  std::string problem_;
};

// The solution listing of a document: the name cut before the first ".ZOR"
// of its file part (any letter case) with ".TXT" appended; a name without
// ".ZOR" keeps all of it ("pump.zoz" gives "pump.zoz.TXT").
std::string SolutionListingName(const std::string& document);

// Where the program of instance number n (1 the first copy) listens:
// $XDG_RUNTIME_DIR/zor/zor.sock, zor-n.sock for n > 1; without
// XDG_RUNTIME_DIR the folder is /tmp/zor-UID.
std::string CommandSocketFolder();
std::string CommandSocketPath(int instance);

// The longest command line the server reads (bytes, without the line end).
inline constexpr size_t kMaxCommandBytes = 4096;

// The client: sends one command to the program of instance n and waits for
// its reply. Answers 0 for CalcsDone, 1 for Error (or an unexpected reply),
// 2 when no program listens there (after Error, *problem holds the reason
// the program gave, if any), and kSendRefused, with the reason in
// *problem, when the socket is not surely the user's own program's: its
// folder is not the user's or others may write in it, the socket (or the
// program listening on it) belongs to another user. Nothing is sent then.
inline constexpr int kSendRefused = 3;
int SendCommand(const std::string& text, int instance = 1, std::string* problem = nullptr);

// A command as the client sends it: PLAY and RUN name a file as the user
// sees it from the client's working folder, so a relative name, quoted or
// not, is made absolute (in its quotes) before it goes, since the program
// would take it from its own folder. Other commands go as they are.
std::string CommandWithFilesFromHere(const std::string& text);

}  // namespace zor
