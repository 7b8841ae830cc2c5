// Test fixture: the whole windowed program started offscreen, its main frame
// shown at 1000 x 700, message boxes answered by `alerts`; torn down to a
// fresh program and Diagram after each test. SetText replaces the Equations
// window's text as the user's typing does. A test class that needs more
// calls this SetUp first (and returns when it failed), and TearDown last.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <memory>

#include "core/host.h"
#include "diagram/diagram_model.h"
#include "diagram/run_items.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/program_screen.h"
#include "windows/equations/ui/equations_window.h"

namespace zor::testing_support {

class WindowedProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = std::make_unique<WindowedScreen>("ZOR");
    ProgramSetup setup;
    setup.Screen = screen.get();
    StartProgram(setup);
    InstallAlertHost(&alerts);
    screen->Frame().resize(1000, 700);
    screen->Frame().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen->Frame()));
  }
  void TearDown() override {
    InstallAlertHost(nullptr);
    screen.reset();
    ResetDiagram(TheDiagram());
    DiagramEdit() = DiagramEditBox{};
    ResetProgramState();
  }
  void SetText(const char* text) {
    QPlainTextEdit* ed = screen->Equations().MainEditor();
    QTextCursor c(ed->document());
    c.select(QTextCursor::Document);
    c.insertText(text);
    QApplication::processEvents();
  }

  HeadlessAlertHost alerts;
  std::unique_ptr<WindowedScreen> screen;
};

}  // namespace zor::testing_support
