#include "shell/diagram_run_hosts.h"

#include "app/child_windows.h"
#include "diagram/controls.h"
#include "diagram/run_items.h"
#include "equations/compile_state.h"
#include "shell/solve_command.h"

namespace zor {
namespace {

class ShellDiagramRun : public CalcButtonHost, public DiagramControlHost {
 public:
  void CheckShowWindow() override { zor::CheckShowWindow(); }
  void CheckHideWindow() override { zor::CheckHideWindow(); }
  void DiagramUpdate() override { DoDiagramUpdate(); }
  void RedrawAll() override { ChildWindows().RedrawDiagram(); }
};

// Installed once for the process, as the other services of the start-up.
ShellDiagramRun g_hosts;

}  // namespace

void InstallDiagramRunHosts() {
  InstallCalcButtonHost(&g_hosts);
  InstallDiagramControlHost(&g_hosts);
}

}  // namespace zor
