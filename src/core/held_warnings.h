// Warnings held back from the installed warning host for a stretch of work
// whose warnings are not the user's to see: a search solves the equations
// at many trial points, and what those solutions warn of is not said of the
// point it ends at. Not for silencing warnings of a result.
//
// How to use it:
//   std::optional<HeldWarnings> held(std::in_place);
//   ... trial solutions: their warnings reach no host ...
//   held.reset();   // the host installed before is back
//   ... the solution shown: its warnings reach the host ...
#pragma once
#include <string>

#include "core/host.h"

namespace zor {

// While it lives, the warnings raised reach no host; Held() counts them.
// The host installed before is back on every way out (a scope inside
// another holds as well).
class HeldWarnings {
 public:
  HeldWarnings();
  ~HeldWarnings();
  HeldWarnings(const HeldWarnings&) = delete;
  HeldWarnings& operator=(const HeldWarnings&) = delete;
  int Held() const { return sink_.count; }

 private:
  struct Sink : WarningHost {
    void AddWarning(const std::string&) override { ++count; }
    int count = 0;
  };
  Sink sink_;
  WarningHost* outer_;
};

// While it lives, the warnings raised pass on to the host installed before,
// and Count() counts them, whichever host that is (the Warnings window's
// list, which replaces a line raised again and stops at its last line, or
// a log) and whatever it keeps. That host is back on every way out.
class CountedWarnings : public WarningHost {
 public:
  CountedWarnings();
  ~CountedWarnings() override;
  CountedWarnings(const CountedWarnings&) = delete;
  CountedWarnings& operator=(const CountedWarnings&) = delete;
  void AddWarning(const std::string& text) override;
  int Count() const { return count_; }

 private:
  int count_ = 0;
  WarningHost* outer_;
};

}  // namespace zor
