// The console programs' screen for StartProgram (shell/program.h): zor-cli
// and the batch runs draw plot pictures ($EXPORTPLOT, zor-cli plot) with Qt
// offscreen, which starts only when a picture is first made.
//
// How to use it:
//   ConsolePictureScreen pictures(argc, argv);
//   consoleScreen.Start(argv[0], &pictures);
#pragma once
#include "shell/program.h"

namespace zor {

class ConsolePictureScreen : public ProgramScreen {
 public:
  ConsolePictureScreen(int& argc, char** argv) : argc_(argc), argv_(argv) {}
  void Start() override;

 private:
  int& argc_;
  char** argv_;
};

}  // namespace zor
