// The local command socket: another program of the same user drives the
// program through a Unix socket with the command texts of
// macros/command_server.h, one UTF-8 command per line (at most 4096 bytes),
// and reads one reply line, "CalcsDone" or "Error" (after an error with ": "
// and the message that says why).
//
// The socket lives in a folder only the user may enter (mode 0700) and is
// itself mode 0600; on top of that every accepted connection's peer is
// checked with SO_PEERCRED and a connection from another user is closed at
// once, without a reply. A line longer than the limit is answered "Error"
// and the connection closed.
//
// How to use it (the windowed program, after its windows exist):
//   static CommandSocket socket;
//   socket.Listen(CommandSocketPath(instance));   // false: see Problem()
#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <string>

#include "macros/command_server.h"

class QLocalServer;
class QLocalSocket;

namespace zor {

class CommandSocket : public QObject {
  Q_OBJECT
 public:
  explicit CommandSocket(QObject* parent = nullptr);
  ~CommandSocket() override;
  // Creates the folder (0700) when missing, refuses one that is not the
  // user's own or that others may enter, takes over a stale socket file and
  // listens. False when it cannot; Problem() says why.
  bool Listen(const std::string& path);
  void Close();
  std::string Problem() const { return problem_; }
  std::string Path() const { return path_; }
  // What QUIT does once its reply is out (default: the Exit command).
  std::function<void()> OnQuit;
  // Connections closed because their peer was another user.
  int Refused() const { return refused_; }

 private:
  void Accept();
  void ServeLater(QLocalSocket* s);
  void Serve(QLocalSocket* s);
  QLocalServer* server_ = nullptr;
  CommandServer commands_;
  std::string path_;
  std::string problem_;
  int refused_ = 0;
};

// Starts the program's socket for instance number n (1 the first copy);
// failures only go to standard error: the program runs without it.
void StartCommandSocket(int instance);

}  // namespace zor
