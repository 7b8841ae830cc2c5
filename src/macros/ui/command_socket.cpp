#include "macros/ui/command_socket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QApplication>
#include <QTimer>
#include <QVariant>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/commands.h"
#include "core/paths.h"

namespace zor {

namespace {

// The peer's user id (SO_PEERCRED); -1 when it cannot be read.
long PeerUid(qintptr fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return -1;
  return static_cast<long>(cred.uid);
}

// The socket's folder: made 0700 when missing; an existing one must be a
// real folder of this user that nobody else may enter.
bool PrepareFolder(const std::string& folder, std::string& problem) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    problem = "cannot create " + folder + ": " + std::strerror(errno);
    return false;
  }
  struct stat st{};
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    problem = folder + " is not a folder";
    return false;
  }
  if (st.st_uid != getuid()) {
    problem = folder + " belongs to another user";
    return false;
  }
  if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) {
    problem = "cannot restrict " + folder + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

CommandSocket::CommandSocket(QObject* parent) : QObject(parent) {
  OnQuit = [] { Commands().Run("Exit"); };
  // A modal box or an open menu runs an event loop of its own: a command
  // served there would run under the question the user has not answered.
  commands_.PersonAsked = [] {
    return QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr;
  };
}

CommandSocket::~CommandSocket() { Close(); }

bool CommandSocket::Listen(const std::string& path) {
  Close();
  problem_.clear();
  const std::string folder = FolderPart(path);
  if (!PrepareFolder(folder.empty() ? "." : folder, problem_)) return false;
  // A socket file that nobody answers on is left from a program that ended
  // without removing it; one that answers belongs to a running copy.
  QLocalSocket probe;
  probe.connectToServer(QString::fromStdString(path));
  if (probe.waitForConnected(200)) {
    problem_ = "another program listens on " + path;
    return false;
  }
  QLocalServer::removeServer(QString::fromStdString(path));
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(QString::fromStdString(path))) {
    problem_ = "cannot listen on " + path + ": " + server_->errorString().toStdString();
    delete server_;
    server_ = nullptr;
    return false;
  }
  chmod(path.c_str(), 0600);
  path_ = path;
  connect(server_, &QLocalServer::newConnection, this, [this] { Accept(); });
  return true;
}

void CommandSocket::Close() {
  if (server_ == nullptr) return;
  server_->close();
  delete server_;
  server_ = nullptr;
  path_.clear();
}

void CommandSocket::Accept() {
  while (server_ != nullptr && server_->hasPendingConnections()) {
    QLocalSocket* s = server_->nextPendingConnection();
    if (PeerUid(s->socketDescriptor()) != static_cast<long>(getuid())) {
      ++refused_;
      s->abort();
      s->deleteLater();
      continue;
    }
    // A connection whose client leaves while its command runs is deleted
    // once the command has ended (the command may let events through, and
    // the connection must not go from under it); its reply is dropped.
    connect(s, &QLocalSocket::disconnected, s, [s] {
      if (s->property("zorServing").toBool()) s->setProperty("zorGone", true);
      else s->deleteLater();
    });
    // A command runs from the event loop, never inside the connection's
    // own signal, so that nothing of the connection is on the stack while
    // it runs.
    connect(s, &QLocalSocket::readyRead, this, [this, s] { ServeLater(s); });
    if (s->bytesAvailable() > 0) ServeLater(s);
  }
}

void CommandSocket::ServeLater(QLocalSocket* s) {
  QPointer<QLocalSocket> alive(s);
  QTimer::singleShot(0, this, [this, alive] {
    if (alive) Serve(alive);
  });
}

void CommandSocket::Serve(QLocalSocket* s) {
  // The runner lets events through while a command runs: more data on this
  // connection waits until its command has been answered, so that replies
  // keep the order of the commands.
  if (s->property("zorServing").toBool()) return;
  s->setProperty("zorServing", true);
  QPointer<QLocalSocket> alive(s);
  while (alive && alive->state() == QLocalSocket::ConnectedState) {
    if (!alive->canReadLine()) {
      if (alive->bytesAvailable() > static_cast<qint64>(kMaxCommandBytes)) {
        alive->write("Error\n");
        alive->flush();
        alive->disconnectFromServer();
      }
      break;
    }
    QByteArray line = alive->readLine(static_cast<qint64>(kMaxCommandBytes) + 2);
    if (!line.endsWith('\n')) {
      alive->write("Error\n");
      alive->flush();
      alive->disconnectFromServer();
      break;
    }
    line.chop(1);
    if (line.endsWith('\r')) line.chop(1);
    const std::string reply = commands_.ReplyLine(commands_.HandleCommand(line.toStdString()));
    if (!alive || alive->property("zorGone").toBool() || alive->state() != QLocalSocket::ConnectedState) break;
    alive->write((reply + "\n").c_str());
    alive->flush();
    if (commands_.TakeQuitRequest()) {
      alive->waitForBytesWritten(1000);
      // The normal Exit, after the reply has gone out (it may ask about a
      // changed document).
      if (OnQuit) QTimer::singleShot(0, this, [this] { OnQuit(); });
    }
  }
  if (!alive) return;
  alive->setProperty("zorServing", false);
  if (alive->property("zorGone").toBool() || alive->state() == QLocalSocket::UnconnectedState) alive->deleteLater();
}

void StartCommandSocket(int instance) {
  static CommandSocket* socket = nullptr;  // the program's one socket, for its whole run
  if (socket == nullptr) socket = new CommandSocket(qApp);
  if (!socket->Listen(CommandSocketPath(instance)))
    std::fprintf(stderr, "zor: no command socket: %s\n", socket->Problem().c_str());
}

}  // namespace zor
