/*
 * Hands the kept command line to the console plot pictures' installer.
 */
#include "shell/ui/console_picture_screen.h"

#include "plots/output/ui/qt_plot_pictures.h"

namespace zor {

void ConsolePictureScreen::Start() { InstallConsolePlotPictures(argc_, argv_); }

}  // namespace zor
