// The program start-up: the engine (app/engine.h), then one ordered table of
// the program's own steps (the plot model, the analyses, the shell's
// commands, ...), then the screen. zor, zor-cli, the batch runs, the smoke
// program, the test fixtures and the benchmarks all start here, so that a
// command finds the same wiring in each of them; only the screen differs.
//
// How to use it:
//   ProgramSetup setup;
//   setup.Engine.ProgramFolder = ProgramFolderOfExecutable(argv[0]);
//   setup.Engine.Hosts.Alerts = &consoleAlerts;   // null hosts stay headless
//   setup.Screen = &windows;                      // null: no screen at all
//   StartProgram(setup);
//
// Each program step runs at most once per process, as the engine's steps do;
// calling StartProgram again (one call per test) starts the engine again
// (which resets its state), resets the program's state, runs the steps not
// yet run and not left out, and starts the screen given.
#pragma once
#include <string>
#include <vector>

#include "app/engine.h"

namespace zor {

// What a program brings beyond the headless program: its windows and
// dialogs (the windowed program), or an offscreen picture service (the
// console programs).
class ProgramScreen {
 public:
  virtual ~ProgramScreen() = default;
  // Before the engine starts: the hosts the screen brings (a member left
  // null keeps what the setup holds).
  virtual void AddHosts(EngineHosts& /*hosts*/) {}
  // After the engine and the program steps: the screen's own wiring, in
  // its order.
  virtual void Start() = 0;
};

struct ProgramSetup {
  EngineSetup Engine;
  ProgramScreen* Screen = nullptr;
  // Names of program steps to leave out (ProgramStepNames), for tests that
  // need less of the program.
  std::vector<std::string> LeaveOut;
};

void StartProgram(const ProgramSetup& setup = {});

// Puts the program back to a fresh start: the engine's state
// (ResetEngineState), the choices the analyses' dialogs keep between uses,
// and the commands the start-up registered (a screen or a test may have
// registered others under their names).
void ResetProgramState();

// The names of the program steps in the order they run.
std::vector<std::string> ProgramStepNames();

}  // namespace zor
