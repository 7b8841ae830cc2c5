// Opens the windows of the screen layer offscreen (unless a platform is set)
// and saves a screenshot of each into the folder given as the argument.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <cstdio>

#include "core/errors.h"
#include "core/model.h"
#include "core/startup.h"
#include "core/warning_list.h"
#include "core/ui/alert_window.h"
#include "core/ui/compiling_window.h"
#include "core/ui/fonts.h"
#include "core/ui/gform.h"
#include "core/ui/message_box.h"
#include "core/ui/progress_window.h"
#include "core/ui/qt_hosts.h"
#include "core/ui/warnings_window.h"
#include "shell/program.h"
#include "shell/ui/program_screen.h"
#include "windows/equations/commands.h"
#include "windows/equations/ui/equations_window.h"

namespace {

// Calls the drawing helpers straight from a paint event, so that one picture shows line styles,
// arrow heads and coded names together.
class DrawingSample : public zor::TGForm {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // Nine rows, 18 pixels apart and 16 high, so they don't touch: style 0 starts at y 10, style 8
    // at 154.
    for (int s = 0; s <= 8; ++s) zor::DrawLineStyleSample(p, s, QRect(10, 10 + s * 18, 140, 16), true, s == 1);
    // The counter picks both the colour and the arrow head, on lines at y 50, 80, 110 and 140,
    // which leaves the names at 190 clear.
    for (int k = 1; k <= 4; ++k) {
      const QPoint a(180, 20 + k * 30), b(300, 20 + k * 30);
      p.drawLine(a, b);
      zor::DrawArrowHead(p, a, b, 2, zor::ColorByIndex(k), k, 1.5);
    }
    const QFont f = zor::SetupTextFont(1, 1.0, 18, 0);
    p.setFont(f);
    zor::DrawCodedName(p, "T_1", 180, 190, f, false);
    zor::DrawCodedName(p, "a_@", 230, 190, f, true);
    zor::DrawCodedName(p, "x\\_", 270, 190, f, false);
  }
};

// Pass fit as false for a widget whose size was set by hand, since adjustSize would replace that
// size. A failed file is printed and answered, and doesn't stop the run.
bool Save(QWidget* w, const QString& dir, const QString& name, bool fit = true) {
  if (fit) w->adjustSize();
  const bool ok = w->grab().save(dir + "/" + name + ".png");
  std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(name));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which chooses its platform when it is made. A platform already
  // set in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("screenshots");
  QDir().mkpath(dir);
  // Declared before the main window, so it is destroyed after it; the setup holds only a pointer
  // to it.
  zor::QtHostScreen screen;
  zor::ProgramSetup setup;
  setup.Screen = &screen;
  zor::StartProgram(setup);
  zor::ZorMainWindow main;
  main.resize(800, 600);
  main.show();
  bool ok = true;

  for (int kind = 0; kind <= 9; ++kind) {
    const zor::AlertKindInfo k = zor::InfoOfAlertKind(kind);
    zor::TextMessageBox box(static_cast<QMessageBox::Icon>(k.icon), k.caption,
                            "Alert of kind " + QString::number(kind),
                            static_cast<QMessageBox::StandardButtons>(k.buttons), &main);
    box.show();
    // Save stands left of && so that it still runs after an earlier failure; the other way round,
    // one bad picture would skip the rest.
    ok = Save(&box, dir, QString("alert_kind_%1").arg(kind)) && ok;
  }
  zor::TAlert2 tb(&main);
  tb.SetText("Error in routine f||called from g||called from Main");
  tb.HasWarnings = true;
  tb.show();
  ok = Save(&tb, dir, "alert_traceback") && ok;

  // A reference to the shared window, not a copy, so it shows the warnings added to the shared
  // model below.
  zor::TAddHelpDlg& warn = zor::WarningsWindow();
  warn.SetupForWarnings();
  for (int i = 1; i <= 3; ++i) zor::WarningsModel().Add("Warning number " + std::to_string(i));
  warn.show();
  ok = Save(&warn, dir, "warnings") && ok;

  zor::TProgressDlg progress(&main);
  progress.FormActivate();
  progress.show();
  progress.ForceDraw();
  ok = Save(&progress, dir, "progress") && ok;
  progress.WaitEvent(0);
  ok = Save(&progress, dir, "progress_done") && ok;

  zor::TCompiling& comp = zor::CompilingWindowView();
  comp.ShowCompiling();
  comp.ShowLine(42);
  ok = Save(&comp, dir, "compiling") && ok;
  comp.HideCompiling();

  auto* sample = new DrawingSample;
  main.AddChild(sample, 1);
  // The frame gets the size, not the form inside it, and so the frame is what is saved, unfitted.
  sample->Frame()->resize(360, 250);
  sample->ShowInMainWindow();
  ok = Save(sample->Frame(), dir, "drawing", false) && ok;
  // The Equations window with comments coloured by a compile and a highlight.
  zor::TEquationForm* eq = zor::CreateEquationsWindow(&main);
  eq->Frame()->resize(560, 300);
  eq->Frame()->move(380, 10);
  eq->ShowInMainWindow();
  eq->Model().Text().SetText(
      "{Pump work} W = m * dP / rho\n\"!check the density\" rho = 1000 [kg/m^3]\n"
      "m = 2 [kg/s]; dP = 300 [kPa]\n{\\\\ZOR_SOLVE}\n");
  // Run before the picture is taken, because the compile colours the comments.
  zor::EqCommands().Run("Solve");
  // Counted from 0, the W of "W = m" stands at 12 and the space after its m at 17.
  eq->Model().Text().AddHighlight(12, 17, 0xFFFF00);
  ok = Save(eq->Frame(), dir, "equations_window", false) && ok;
  // Taken last, when the sample and the Equations window are both open inside it.
  ok = Save(&main, dir, "main_window", false) && ok;
  // One failed picture is enough for exit code 1, so a calling script notices it.
  return ok ? 0 : 1;
}
