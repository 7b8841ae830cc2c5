// The Diagram window's part in the web-form description of a distributable
// program: the main window's client size, the face of its controls and each
// object's GIF picture (MakeObjectGif).
#pragma once

namespace zor {

// Installs the screen for the web-form writer (once the main Diagram window exists).
void InstallQtWebFormScreen();

}  // namespace zor
