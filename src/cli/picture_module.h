// The picture module of zor-cli: the plot pictures ($EXPORTPLOT, zor-cli
// plot) and the PDF printing of zor-cli macro, which draw with Qt, live in a
// shared module beside the program (zor-cli-pictures.so). zor-cli loads it
// the first time a picture or a print job is asked for, so that a command
// that draws nothing never loads Qt. The module takes the engine from the
// program that loads it (the program exports its symbols); each entry
// installs the module's service in the engine, in place of the program's
// stand-in.
#pragma once

namespace zor {

inline constexpr const char* kPictureModuleFile = "zor-cli-pictures.so";
inline constexpr const char* kInstallPicturesEntry = "zor_cli_install_pictures";
inline constexpr const char* kInstallPrintingEntry = "zor_cli_install_printing";

// InstallConsolePlotPictures(*argc, argv).
using InstallPicturesEntry = void (*)(int* argc, char** argv);
// InstallConsoleMacroPrinting(pdfPath, *argc, argv).
using InstallPrintingEntry = void (*)(const char* pdfPath, int* argc, char** argv);

}  // namespace zor
