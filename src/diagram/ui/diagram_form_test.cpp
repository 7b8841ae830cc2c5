// The Diagram windows in the main window: the main one in its slot and the
// child window of a hot area open, draw the model's items, and hide when
// closed. Screenshots of both are saved.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <QPushButton>

#include "app/child_windows.h"
#include "core/host.h"
#include "core/ui/screenshot.h"
#include "diagram/diagram_codec.h"
#include "diagram/diagram_model.h"
#include "diagram/diagram_test_fixture.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/diagram_run.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"

namespace zor {
namespace {

using namespace diagramtest;

class DiagramFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Alerts = &alerts;
    StartProgram(setup);
    DiagramReadOptions opt;
    opt.Version = kV;
    std::string err;
    ASSERT_TRUE(DecodeDiagramSection(DiagramFixture(), opt, TheDiagram(), err)) << err;
    ASSERT_TRUE(DecodeDiagramObjects(ObjectsFixture(), opt, TheDiagram(), err)) << err;
  }
  void TearDown() override {
    ResetDiagram(TheDiagram());
    InstallAlertHost(nullptr);
    ResetProgramState();
  }
  HeadlessAlertHost alerts;
};

TEST_F(DiagramFormTest, MainAndChildWindowsOpenAndHide) {
  auto frame = std::make_unique<MainFrame>("ZOR", 1024);
  frame->resize(900, 620);
  frame->Children().SetForm(kSlotDiagram, AttachDiagramWindow(frame.get()));
  TDiagramForm* main = MainDiagramForm();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(ChildWindows().Exists(kSlotDiagram));
  EXPECT_FALSE(ChildWindows().IsShown(kSlotDiagram));
  EXPECT_FALSE(ChildWindows().DiagramHasInput());  // hidden: no input to take
  frame->show();
  ChildWindows().ShowChild(kSlotDiagram);
  QApplication::processEvents();
  EXPECT_TRUE(ChildWindows().DiagramHasInput());
  EXPECT_TRUE(ChildWindows().IsShown(kSlotDiagram));
  EXPECT_TRUE(TheDiagram().MainVisible);
  EXPECT_EQ(main->size(), QSize(600, 350));
  EXPECT_TRUE(SaveScreenshot(main, "diagram_main_window"));

  // The hot area named "pics" (any case) opens its child window.
  ChildWindows().ShowDiagramNamed("pics");
  QApplication::processEvents();
  THotAreaForm* child = HotAreaForm(1);
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(child->ShownByProgram());
  EXPECT_EQ(child->DiagramWindowNo(), 1);
  EXPECT_TRUE(SaveScreenshot(child, "diagram_child_window"));
  // Opened from the main window it offers the way home but no "Up"; opened
  // from another child window, "Up" too.
  auto* home = child->findChild<QPushButton*>("DiagramHomeButton");
  auto* up = child->findChild<QPushButton*>("DiagramUpButton");
  ASSERT_TRUE(home != nullptr && up != nullptr);
  EXPECT_TRUE(home->isVisible());
  EXPECT_FALSE(up->isVisible());
  TheDiagram().HotAreaWindows[0].InWindowNo = 2;
  AttachRunView(child)->Sync();
  EXPECT_TRUE(up->isVisible());
  TheDiagram().HotAreaWindows[0].InWindowNo = 0;

  // Closing hides; the windows stay for the next Show.
  ASSERT_NE(child->Frame(), nullptr);
  child->Frame()->close();
  main->Frame()->close();
  QApplication::processEvents();
  EXPECT_FALSE(child->ShownByProgram());
  EXPECT_FALSE(ChildWindows().IsShown(kSlotDiagram));
  EXPECT_FALSE(TheDiagram().MainVisible);
  EXPECT_EQ(HotAreaForm(1), child);
  ChildWindows().ShowChild(kSlotDiagram);
  QApplication::processEvents();
  EXPECT_TRUE(ChildWindows().IsShown(kSlotDiagram));
  frame->Children().SetForm(kSlotDiagram, nullptr);
}

// Objects paint through the shared drawing: a solid red box and a blue line
// show in their colours; a box hidden by its variable in run mode does not.
TEST_F(DiagramFormTest, PaintsObjectsWithTheirStylesAndVisibility) {
  auto frame = std::make_unique<MainFrame>("ZOR", 1024);
  frame->resize(900, 620);
  frame->Children().SetForm(kSlotDiagram, AttachDiagramWindow(frame.get()));
  TDiagramForm* main = MainDiagramForm();
  ASSERT_NE(main, nullptr);
  auto add = [](PlotObjectKind kind, int l, int t, int r, int b, uint32_t lineBgr, uint32_t fillBgr) {
    DiagramObject o;
    o.Rec.ObjectType = static_cast<uint8_t>(kind);
    o.Rec.theRect = {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b)};
    o.Rec.LineNo = 2;
    o.Rec.LineColor = lineBgr;
    o.Rec.FillColor = fillBgr;
    o.Rec.FillStyleNo = 1;
    TheDiagram().ObjectList.push_back(o);
    return TheDiagram().ObjectList.size() - 1;
  };
  add(PlotObjectKind::Box, 300, 150, 400, 220, 0, 0x0000FF);
  add(PlotObjectKind::Line, 300, 260, 500, 260, 0xFF0000, 0);
  const size_t hidden = add(PlotObjectKind::Box, 450, 150, 550, 220, 0, 0x00FF00);
  DiagramTextRec placeholder;  // a text item never typed into is not drawn
  placeholder.theText = "new text";
  placeholder.TextColor = 0x0000FF;
  placeholder.theRect = {300, 300, 400, 330};
  TheDiagram().TextList.push_back(placeholder);
  TheDiagram().ObjectList[hidden].Rec.Hide = true;
  frame->show();
  ChildWindows().ShowChild(kSlotDiagram);
  ShowDiagramToolBars(false);  // run mode
  QApplication::processEvents();
  const QImage shot = main->grab().toImage();
  EXPECT_EQ(shot.pixelColor(350, 185), QColor(255, 0, 0));
  EXPECT_EQ(shot.pixelColor(400, 260), QColor(0, 0, 255));
  EXPECT_EQ(shot.pixelColor(500, 185), QColor(255, 255, 255));
  for (int x = 300; x < 400; ++x)
    for (int y = 300; y < 330; ++y) ASSERT_NE(shot.pixelColor(x, y), QColor(255, 0, 0)) << x << "," << y;
  EXPECT_TRUE(SaveScreenshot(main, "diagram_objects_run_mode"));
  ShowDiagramToolBars(true);  // edit mode draws every object
  main->repaint();
  EXPECT_EQ(main->grab().toImage().pixelColor(500, 185), QColor(0, 255, 0));
  EXPECT_TRUE(SaveScreenshot(main, "diagram_objects_edit_mode"));
  frame->Children().SetForm(kSlotDiagram, nullptr);
}

}  // namespace
}  // namespace zor
