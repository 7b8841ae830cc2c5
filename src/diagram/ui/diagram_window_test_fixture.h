// Test fixture: the program started headless with a main frame of 900 x 620
// holding the main Diagram window, torn down to a fresh Diagram after each
// test. Show() shows the window and lays out its run-mode controls.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "app/child_windows.h"
#include "core/host.h"
#include "diagram/diagram_model.h"
#include "diagram/modes.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/diagram_run.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"

namespace zor::testing_support {

class DiagramWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Alerts = &alerts;
    StartProgram(setup);
    DiagramEdit() = DiagramEditBox{};
    frame = std::make_unique<MainFrame>("ZOR", 1024);
    frame->resize(900, 620);
    frame->Children().SetForm(kSlotDiagram, AttachDiagramWindow(frame.get()));
    main = MainDiagramForm();
  }
  void TearDown() override {
    frame->Children().SetForm(kSlotDiagram, nullptr);
    frame.reset();
    ResetDiagram(TheDiagram());
    DiagramEdit() = DiagramEditBox{};
    InstallAlertHost(nullptr);
    ResetProgramState();
  }
  void Show() {
    frame->show();
    ChildWindows().ShowChild(kSlotDiagram);
    QApplication::processEvents();
    AttachRunView(main)->Sync();
    QApplication::processEvents();
  }
  HeadlessAlertHost alerts;
  std::unique_ptr<MainFrame> frame;
  TDiagramForm* main = nullptr;
};

}  // namespace zor::testing_support
