// What the Diagram's run mode needs of the shell: the Diagram update after a
// control changed, and the window steps after a calculate button's command.
// Installed by the program start-up (shell/program.cpp).
#pragma once

namespace zor {

void InstallDiagramRunHosts();

}  // namespace zor
