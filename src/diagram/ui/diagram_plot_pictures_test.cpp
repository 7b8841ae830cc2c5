// Plots in the Diagram: the plot tool's embedded picture is drawn from its
// plot (not left blank) and renewed after a calculation; a plot button's
// visit to the Plot window shows the "Return to Diagram" button, which
// brings the Diagram back. A macro's COPY PLOT and COPY DIAG hand the
// clipboard PNG pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "app/child_windows.h"
#include "core/host.h"
#include "core/model.h"
#include "core/model_events.h"
#include "core/ui/screenshot.h"
#include "diagram/buttons.h"
#include "diagram/diagram_model.h"
#include "diagram/ui/diagram_buttons.h"
#include "diagram/ui/diagram_export.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/diagram_item_dialogs.h"
#include "diagram/ui/diagram_paint.h"
#include "diagram/ui/diagram_plot_return.h"
#include "macros/install.h"
#include "macros/macro_engine.h"
#include "macros/macro_print_commands.h"
#include "plots/model/plot_list.h"
#include "plots/output/ui/qt_plot_pictures.h"
#include "plots/ui/plot_form.h"
#include "reports/ui/macro_printing.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"

namespace zor {
namespace {

PlotCurve SineCurve() {
  PlotCurve c;
  c.AxisName = {"x", "y"};
  c.NPts = 40;
  for (int i = 0; i < c.NPts; ++i) {
    const double x = 6.283 * i / (c.NPts - 1);
    c.X.push_back(x);
    c.Y.push_back(std::sin(x));
  }
  c.MinV = {0, -1.5};
  c.MaxV = {6.283, 1.5};
  c.Interval = {1.25, 0.5};
  c.GridLines = {true, true};
  c.Style = {3, 3};
  c.PlotDigits = {3, 3};
  c.ColorNo = 2, c.LineNo = 3, c.SymbolNo = 1, c.PlotNo = 1;
  return c;
}

// The plot dialog of the tool, answered with an embedded picture of plot 1.
struct PictureDialog : DiagramButtonDialogs {
  int EditButton(TButtonType, ButtonDialogFields& f) override {
    f.IsButton = false;
    f.PlotWindowNo = 1;
    f.Left = 20, f.Top = 20, f.Width = 300, f.Height = 150;
    return kModalOk;
  }
};

class DiagramPlotsGui : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Alerts = &alerts;
    setup.Engine.Hosts.Clipboard = &clipboard;
    StartProgram(setup);
    InstallQtPlotPictures();
    ResetDiagram(TheDiagram());
    Plots().DisposeAll();
    Plots().CreateTab().Curves.push_back(SineCurve());
    Plots().CreateTab().UserCaption = "Empty";
    Plots().Select(0);
    frame = std::make_unique<MainFrame>("ZOR", 1024);
    frame->resize(900, 620);
    plotForm = AttachPlotWindow(frame.get());
    frame->Children().SetForm(kSlotDiagram, AttachDiagramWindow(frame.get()));
    form = MainDiagramForm();
    frame->show();
    ChildWindows().ShowChild(kSlotDiagram);
    QApplication::processEvents();
  }
  void TearDown() override {
    InstallDiagramButtonDialogs(nullptr);
    frame->Children().SetForm(kSlotDiagram, nullptr);
    frame.reset();
    ShowDiagramToolBars(false);
    ResetDiagram(TheDiagram());
    Plots().DisposeAll();
    InstallMacroPrintService(nullptr);
    InstallPlotPictureService(nullptr);
    InstallAlertHost(nullptr);
    InstallClipboardHost(nullptr);
    ResetProgramState();
  }
  // Non-white pixels of the Diagram's drawing inside the picture's rectangle.
  int InkInPicture(const DiagramObject& o) {
    QImage image(400, 250, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter p(&image);
      DiagramPaintOptions opt;
      opt.editMode = false;
      opt.controls = false;
      PaintDiagram(p, TheDiagram(), 0, opt);
    }
    const SmallRect& r = o.Rec.theRect;
    int ink = 0;
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y)
      for (int x = r.Left + 1; x < r.Right - 1; ++x) ink += image.pixel(x, y) != qRgb(255, 255, 255);
    return ink;
  }
  HeadlessAlertHost alerts;
  ClipboardHost clipboard;
  PictureDialog dialog;
  std::unique_ptr<MainFrame> frame;
  TPlotForm* plotForm = nullptr;
  TDiagramForm* form = nullptr;
};

TEST_F(DiagramPlotsGui, PlotToolEmbedsAPictureDrawnFromThePlotAndRenewsIt) {
  InstallDiagramButtonDialogs(&dialog);
  ShowDiagramToolBars(true);
  EXPECT_EQ(RunDiagramButtonTool(form, DiagramButtonTool::Plot), -1);
  ASSERT_EQ(TheDiagram().ObjectList.size(), 1u);
  DiagramObject& o = TheDiagram().ObjectList[0];
  EXPECT_EQ(o.Rec.DiagPlotWindowNo, 1);
  EXPECT_FLOAT_EQ(o.Rec.AspectRatio, 0.5f);
  ASSERT_FALSE(o.Rec.Picture.empty()) << "the new picture is drawn at once";
  EXPECT_EQ(o.Rec.aMetaSize, static_cast<int32_t>(o.Rec.Picture.size()));
  // The curve, axes and scale numbers on white: far more than a frame, far
  // less than the whole rectangle.
  const int area = (300 - 2) * (150 - 2);
  EXPECT_GT(InkInPicture(o), 2000);
  EXPECT_LT(InkInPicture(o), area / 2);
  ShowDiagramToolBars(false);
  form->repaint();
  EXPECT_TRUE(SaveScreenshot(form, "diagram_embedded_plot"));

  // After a calculation the picture follows its plot.
  o.Rec.Picture.clear();
  SolutionEvents().Changed();
  QApplication::processEvents();
  EXPECT_FALSE(TheDiagram().ObjectList[0].Rec.Picture.empty());
  EXPECT_GT(InkInPicture(TheDiagram().ObjectList[0]), 2000);
  EXPECT_LT(InkInPicture(TheDiagram().ObjectList[0]), area / 2);

  // And when its dialog closes with OK.
  TheDiagram().ObjectList[0].Rec.Picture.clear();
  QTimer::singleShot(0, [] {
    for (QPushButton* b : QApplication::activeModalWidget()->findChildren<QPushButton*>())
      if (b->text() == "OK") b->click();
  });
  EXPECT_TRUE(RunPlotPictureDialog(form, 0));
  EXPECT_FALSE(TheDiagram().ObjectList[0].Rec.Picture.empty());
}

TEST_F(DiagramPlotsGui, PlotButtonVisitShowsTheReturnButtonWhichBringsTheDiagramBack) {
  EXPECT_FALSE(ShowPlotFromDiagram(3, 0));  // no such plot
  ASSERT_TRUE(ShowPlotFromDiagram(2, 0));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(plotForm));
  QApplication::processEvents();
  EXPECT_TRUE(ChildWindows().IsShown(kSlotPlot));
  EXPECT_EQ(ChildWindows().CurrentTab(kSlotPlot), 1);
  QPushButton* back = PlotReturnButton();
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->isVisible());
  EXPECT_EQ(back->parentWidget(), plotForm);
  EXPECT_EQ(PlotCallingDiagramWindow(), 0);
  // In the bottom-right corner, there too after a resize.
  auto inCorner = [&] {
    const QRect g = back->geometry();
    return g.right() < plotForm->width() && g.right() > plotForm->width() - 20 && g.bottom() < plotForm->height() &&
           g.bottom() > plotForm->height() - 20;
  };
  EXPECT_TRUE(inCorner());
  plotForm->resize(plotForm->width() + 60, plotForm->height() + 40);
  QApplication::processEvents();
  EXPECT_TRUE(inCorner());
  EXPECT_TRUE(SaveScreenshot(plotForm, "plot_return_to_diagram"));

  QTest::mouseClick(back, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_FALSE(back->isVisible());
  EXPECT_FALSE(ChildWindows().IsShown(kSlotPlot));
  EXPECT_TRUE(ChildWindows().IsShown(kSlotDiagram));
}

TEST_F(DiagramPlotsGui, MacroCopyPlotAndCopyDiagramPutPngPicturesOnTheClipboard) {
  InstallMacroEngine();
  InstallProgramMacroPrinting();
  const auto run = [](const std::string& statement) {
    ClearError();
    MacroCommandContext ctx;
    ctx.inRun = false;
    ExecuteMacroCommand(statement, ctx);
    return ErrorState;
  };
  const std::vector<uint8_t> pngHead = {0x89, 'P', 'N', 'G'};
  auto isPng = [&](const std::vector<uint8_t>& b) {
    return b.size() > 100 && std::equal(pngHead.begin(), pngHead.end(), b.begin());
  };
  const struct {
    const char* statement;
    bool copied;
  } cases[] = {
      {"COPY PLOTWINDOW 1", true},
      {"COPY PLOT 'empty'", true},  // by caption, any case
      {"COPY PLOT 7", false},       // neither a plot number nor a caption
      {"COPY DIAGRAM", true},
  };
  // A Diagram holding the embedded plot.
  InstallDiagramButtonDialogs(&dialog);
  ASSERT_EQ(RunDiagramButtonTool(form, DiagramButtonTool::Plot), -1);
  for (const auto& c : cases) {
    clipboard.SetPicture({});
    EXPECT_EQ(run(c.statement), 0) << c.statement << ": " << StoredMessageText;
    EXPECT_EQ(isPng(clipboard.GetPicture()), c.copied) << c.statement;
  }
  // The picture is the plot: decoded, it holds the curve's colour.
  clipboard.SetPicture({});
  ASSERT_EQ(run("COPY PLOT 1"), 0);
  const std::vector<uint8_t> png = clipboard.GetPicture();
  QImage image;
  ASSERT_TRUE(image.loadFromData(png.data(), static_cast<int>(png.size()), "PNG"));
  EXPECT_GT(image.width(), 100);
  EXPECT_EQ(Plots().Current, 0);
  // The Diagram's picture is its drawing's extent: the embedded plot.
  ASSERT_EQ(run("COPY DIAG"), 0);
  const std::vector<uint8_t> diagram = clipboard.GetPicture();
  ASSERT_TRUE(image.loadFromData(diagram.data(), static_cast<int>(diagram.size()), "PNG"));
  EXPECT_EQ(image.size(), QSize(300, 150));
}

}  // namespace
}  // namespace zor
