// zor-cli's stand-ins for the Qt picture and print services: each loads the
// picture module (cli/picture_module.h) the first time it is asked for a
// picture or a print job, lets the module install the real service, and
// hands the request on. When the module can not be loaded, the request fails
// with a reason naming the module and why (the command reports it as it
// reports any picture that was not written).
//
// How to use it:
//   zor::LazyPictureScreen pictures(argc, argv);   // the screen for StartProgram
//   consoleScreen.Start(argv[0], &pictures);
//   zor::InstallLazyMacroPrinting("run.pdf", argc, argv);   // zor-cli macro
#pragma once
#include <string>

#include "shell/program.h"

namespace zor {

class LazyPictureScreen : public ProgramScreen {
 public:
  LazyPictureScreen(int& argc, char** argv) : argc_(argc), argv_(argv) {}
  // Installs the stand-in picture service and the $EXPORTPLOT work.
  void Start() override;

 private:
  int& argc_;
  char** argv_;
};

// PRINT writes the PDF file pdfPath (as InstallConsoleMacroPrinting).
void InstallLazyMacroPrinting(const std::string& pdfPath, int& argc, char** argv);

}  // namespace zor
