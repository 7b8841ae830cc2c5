// Clearing the last solution when a change makes it stale. The clearing
// reaches into the compiled equations, the user routines and the Solution
// window, all of them later than some of the callers (the table model clears
// the solution when a Lookup file replaces a table of the same name), so it is
// reached through this interface, installed at start-up.
#pragma once

namespace zor {

class SolutionValuesService {
 public:
  virtual ~SolutionValuesService() = default;
  // mode 1: a change made the last solution stale (the user routines not
  // loaded from a library are dropped and the solution is hidden as well);
  // mode 2: between compile passes. Headless default: nothing is cleared; the
  // values stay until the next compile replaces them.
  virtual void Clear(int /*mode*/) {}
};

// The installed service; never null (the headless default until replaced).
SolutionValuesService& SolutionValues();
// nullptr restores the headless default.
void InstallSolutionValuesService(SolutionValuesService* s);

}  // namespace zor
