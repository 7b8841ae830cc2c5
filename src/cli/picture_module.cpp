// The entries of zor-cli-pictures.so (cli/picture_module.h).
#include "cli/picture_module.h"

#include <type_traits>

#include "plots/output/ui/qt_plot_pictures.h"
#include "reports/ui/macro_printing.h"

extern "C" {

__attribute__((visibility("default"))) void zor_cli_install_pictures(int* argc, char** argv) {
  zor::InstallConsolePlotPictures(*argc, argv);
}

__attribute__((visibility("default"))) void zor_cli_install_printing(const char* pdfPath, int* argc, char** argv) {
  zor::InstallConsoleMacroPrinting(pdfPath, *argc, argv);
}

}  // extern "C"

// The entries' types are the ones the program calls them by.
static_assert(std::is_same_v<decltype(&zor_cli_install_pictures), zor::InstallPicturesEntry>);
static_assert(std::is_same_v<decltype(&zor_cli_install_printing), zor::InstallPrintingEntry>);
