// The engine start-up: one ordered table of steps that wires every subsystem
// of the engine (services, call compilers, evaluation hooks, property classes,
// documents) and reads the shipped data. zor-cli, the windowed program, the
// test fixtures and the benchmarks all start the engine here, so they all run
// the same wiring.
//
// How to use it:
//   EngineSetup setup;
//   setup.ProgramFolder = "/usr/share/zor";     // shipped data; "" = the build's data/
//   setup.Hosts.Alerts = &myAlerts;             // null hosts stay headless
//   StartEngine(setup);
//   ... compile and solve ...
//   ResetEngineState();                         // back to a fresh, empty document
//
// Each step runs at most once per process. Calling StartEngine again (one
// call per test) installs the hosts given, runs the steps not yet run and not
// left out, and resets the engine state. A step left out stays out only while
// no earlier call of the process ran it.
#pragma once
#include <string>
#include <vector>

namespace zor {

class AlertHost;
class WarningHost;
class ProgressHost;
class EditorHost;
class WindowHost;
class ClipboardHost;
class KeyStateHost;

// The screen of the program (core/host.h); a null member keeps the headless
// default of that host.
struct EngineHosts {
  AlertHost* Alerts = nullptr;
  WarningHost* Warnings = nullptr;
  ProgressHost* Progress = nullptr;
  EditorHost* Editor = nullptr;
  WindowHost* Windows = nullptr;
  ClipboardHost* Clipboard = nullptr;
  KeyStateHost* Keys = nullptr;
};

struct EngineSetup {
  // Folder of the shipped data (units file, constants, NASA data, USERLIB);
  // empty: the data folder of the source tree the program was built from.
  std::string ProgramFolder;
  // Read the user's preferences file before the start-up (the programs do;
  // tests keep the defaults).
  bool ReadPreferences = false;
  EngineHosts Hosts;
  // Names of steps to leave out (EngineStepNames), for tests that need less
  // of the engine.
  std::vector<std::string> LeaveOut;
};

void StartEngine(const EngineSetup& setup = {});

// Puts the engine back to the state of a fresh start with an empty document:
// error state, run context, compile state, document (equations, variables,
// routines, tables, options), solver flags, warnings and abort requests. The
// wiring and the data read at start-up stay.
void ResetEngineState();

// The names of the start-up steps in the order they run.
std::vector<std::string> EngineStepNames();

}  // namespace zor
