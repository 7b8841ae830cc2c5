// The clock calculations are timed with: the program's milliseconds with the
// time a message box waited for the user left out, so that the time someone
// takes to read a box is not counted as calculation.
//
// How to use it:
//   const uint64_t start = WorkTickCount();
//   { UserWait wait; Alerts().ShowMessage(...); }   // not counted
//   const uint64_t spent = WorkTickCount() - start;
#pragma once
#include <cstdint>

namespace zor {

uint64_t WorkTickCount();

// The time from its making to its end counts as waiting for the user.
class UserWait {
 public:
  UserWait();
  ~UserWait();
  UserWait(const UserWait&) = delete;
  UserWait& operator=(const UserWait&) = delete;
};

}  // namespace zor
