// The "Web interface" box of the distributable program setup: it stays
// checked when the Diagram's writer is installed, a build then writes the
// description and its IMGS folder beside the program, a document that
// cannot be a web form closes the dialog unbuilt, and without a writer the
// box refuses. Screenshot of the dialog with the box checked.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "app/child_windows.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/ui/screenshot.h"
#include "core/window_slots.h"
#include "diagram/diagram_model.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/web_form.h"
#include "documents/distributable.h"
#include "documents/doc_io.h"
#include "documents/doc_reset.h"
#include "shell/program.h"
#include "shell/ui/distributable_dialogs.h"
#include "shell/ui/main_frame.h"
#include "windows/equations/ui/equations_window.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

class DistributableWebFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Alerts = &alerts;
    StartProgram(setup);
    frame = std::make_unique<MainFrame>("ZOR", 1024);
    frame->Children().SetForm(kSlotDiagram, AttachDiagramWindow(frame.get()));
    dir = fs::temp_directory_path() / ("zor_dist_web_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(Path("program"), std::ios::binary) << std::string(1000, 'P');
    ResetDocument();
    Editor().SetText("T = 300\r\nP = T * 2\r\n");
    ASSERT_TRUE(SaveDocument(Path("cycle.zor")));
  }
  void TearDown() override {
    frame->Children().SetForm(kSlotDiagram, nullptr);
    frame.reset();
    ResetDiagram(TheDiagram());
    InstallAlertHost(nullptr);
    ResetProgramState();
    fs::remove_all(dir);
  }
  std::string Path(const std::string& n) const { return (dir / n).string(); }
  // A label, a rule and a circle in the Diagram.
  static void FillDiagram() {
    DiagramModel& m = TheDiagram();
    DiagramTextRec label;
    label.theText = "Rankine cycle";
    label.theRect = {10, 10, 110, 26};
    m.TextList.push_back(label);
    DiagramObject rule;
    rule.Rec.ObjectType = static_cast<uint8_t>(PlotObjectKind::Line);
    rule.Rec.theRect = {10, 40, 200, 40};
    rule.Rec.LineNo = 1;
    m.ObjectList.push_back(rule);
    DiagramObject circle;
    circle.Rec.ObjectType = static_cast<uint8_t>(PlotObjectKind::Circle);
    circle.Rec.theRect = {20, 60, 60, 100};
    circle.Rec.LineNo = 1;
    m.ObjectList.push_back(circle);
  }
  void Prepare(TStandAloneDlg& dlg) {
    dlg.programFile = Path("program");
    dlg.runNotice = [](TStdAloneMsgDlg&) { return true; };
    dlg.ProgramName()->setText(QString::fromStdString(Path("Cycle.exe")));
  }
  static std::string ReadFile(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  HeadlessAlertHost alerts;
  std::unique_ptr<MainFrame> frame;
  fs::path dir;
};

TEST_F(DistributableWebFormTest, CheckedBoxStaysAndTheBuildWritesTheDescription) {
  FillDiagram();
  TStandAloneDlg dlg(Path("cycle.zor"));
  Prepare(dlg);
  dlg.WebInterface()->click();
  EXPECT_TRUE(dlg.WebInterface()->isChecked());
  EXPECT_EQ(alerts.count, 0);
  EXPECT_TRUE(ShowAndSaveScreenshot(&dlg, "distributable_setup_web_interface"));
  ASSERT_TRUE(dlg.Build());
  EXPECT_TRUE(fs::exists(Path("Cycle.exe")));
  const std::string text = ReadFile(Path("Cycle.DLY"));
  EXPECT_EQ(text.rfind("1.1\r\nVersion=9.457\r\nID=Cycle.exe\tcycle.zor\r\nReserved 1\r\nReserved 2\r\nSCREEN\t", 0), 0u);
  EXPECT_NE(text.find("\r\nLABEL\tRankine cycle\t10\t10\t100\t16\t"), std::string::npos);
  EXPECT_NE(text.find("\r\nRule\t10\t40\t190\t0\t1\t0\t\r\nJPG\tIMG2.gif\t20\t60\r\nCALCBUTTON\tSolve\t"),
            std::string::npos);
  const QImage gif(QString::fromStdString(Path("IMGS/IMG2.gif")));
  EXPECT_EQ(gif.size(), QSize(40, 40));
  EXPECT_FALSE(fs::exists(Path("IMGS/IMG1.gif")));  // a rule is no picture
  // The last message says the program was made (no failure was reported).
  EXPECT_EQ(alerts.last_kind, kAlertInformation);
}

TEST_F(DistributableWebFormTest, ADocumentThatCannotBeAWebFormClosesTheDialogUnbuilt) {
  FillDiagram();
  TheDiagram().HotAreaList.emplace_back();
  TStandAloneDlg dlg(Path("cycle.zor"));
  Prepare(dlg);
  int notices = 0;
  dlg.runNotice = [&notices](TStdAloneMsgDlg&) { return ++notices, true; };
  dlg.WebInterface()->click();
  EXPECT_TRUE(dlg.Build());  // the dialog closes
  EXPECT_EQ(alerts.last_text, "Child Diagram windows are not implemented in the web-based distributable. ");
  EXPECT_EQ(notices, 0);
  EXPECT_FALSE(fs::exists(Path("Cycle.exe")));
  EXPECT_FALSE(fs::exists(Path("Cycle.DLY")));
  EXPECT_FALSE(fs::exists(Path("IMGS")));
  // Unchecked, the same document builds and no description is written.
  TStandAloneDlg plain(Path("cycle.zor"));
  Prepare(plain);
  EXPECT_TRUE(plain.Build());
  EXPECT_TRUE(fs::exists(Path("Cycle.exe")));
  EXPECT_FALSE(fs::exists(Path("Cycle.DLY")));
}

TEST_F(DistributableWebFormTest, WithoutAWriterTheBoxRefuses) {
  InstallWebFormWriter(nullptr);
  TStandAloneDlg dlg(Path("cycle.zor"));
  dlg.WebInterface()->click();
  EXPECT_FALSE(dlg.WebInterface()->isChecked());
  EXPECT_EQ(alerts.count, 1);
  EXPECT_EQ(alerts.last_kind, kAlertError);
  InstallWebFormWriter(&DiagramWebFormWriter());
}

}  // namespace
}  // namespace zor
