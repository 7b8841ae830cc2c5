// The command socket in the windowed program: a client that goes away while
// its command runs leaves nothing behind that refers to it, and the next
// client is served; a command over the user's unsaved work shows no box and
// answers why it failed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "core/document_state.h"
#include "core/host.h"
#include "macros/ui/command_socket.h"
#include "shell/ui/windowed_program_test_fixture.h"

namespace zor {
namespace {

// Between two statements of a running command: the client leaves (once),
// and the program's events run as they do between statements.
class LeavingClient : public MacroHost {
 public:
  void ProcessEvents() override {
    ++calls;
    if (client != nullptr && client->state() == QLocalSocket::ConnectedState) {
      client->abort();
      for (int i = 0; i < 20; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      }
    }
  }
  QLocalSocket* client = nullptr;
  int calls = 0;
};

class CommandSocketSession : public testing_support::WindowedProgramTest {
 protected:
  std::string Send(const std::string& command) {
    QLocalSocket c;
    c.connectToServer(QString::fromStdString(socket.Path()));
    if (!c.waitForConnected(2000)) return "no connection";
    c.write((command + "\n").c_str());
    c.flush();
    QElapsedTimer t;
    t.start();
    while (!c.canReadLine() && t.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return c.readLine().trimmed().toStdString();
  }
  QTemporaryDir dir;
  CommandSocket socket;
};

TEST_F(CommandSocketSession, AClientThatLeavesDuringItsCommandIsForgotten) {
  ASSERT_TRUE(socket.Listen(dir.filePath("zor.sock").toStdString())) << socket.Problem();
  const std::string macro = dir.filePath("slow.zmf").toStdString();
  std::ofstream(macro) << "a = 1\nb = 2\nc = 3\nd = 4\n";
  LeavingClient leaving;
  MacroHost& before = MacroScreen();
  InstallMacroHost(&leaving);
  {
    QLocalSocket c;
    leaving.client = &c;
    c.connectToServer(QString::fromStdString(socket.Path()));
    ASSERT_TRUE(c.waitForConnected(2000));
    c.write(("PLAY " + macro + "\n").c_str());
    c.flush();
    QElapsedTimer t;
    t.start();
    while (leaving.calls == 0 && t.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    leaving.client = nullptr;
  }
  for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 5);
  InstallMacroHost(&before);
  EXPECT_GT(leaving.calls, 0);
  // The program goes on serving.
  EXPECT_EQ(Send("[x = 3]"), "CalcsDone");

  // The user's unsaved work: NEW over it asks nobody and says why it failed.
  SetText("y = 2\n");
  MarkDocumentChanged();
  const int shown = alerts.count;
  const std::string reply = Send("[NEW]");
  EXPECT_EQ(reply.rfind("Error: ", 0), 0u) << reply;
  EXPECT_NE(reply.find("has changed"), std::string::npos) << reply;
  EXPECT_EQ(alerts.count, shown);
  EXPECT_FALSE(DocumentSaved());
}

}  // namespace
}  // namespace zor
