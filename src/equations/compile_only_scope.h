// A scope for the compile-only flag of the equations compile state.
#pragma once
#include "equations/compile_state.h"

namespace zor {

// Gives CompileOnly a value for as long as it lives and puts back the value it
// found on every way out (returns, errors, exceptions). Code that compiles or
// solves with the flag set one way holds one of these rather than setting and
// clearing the flag by hand.
class CompileOnlyScope {
 public:
  explicit CompileOnlyScope(bool value) : held_(CompileOnly) { CompileOnly = value; }
  ~CompileOnlyScope() { CompileOnly = held_; }
  CompileOnlyScope(const CompileOnlyScope&) = delete;
  CompileOnlyScope& operator=(const CompileOnlyScope&) = delete;

 private:
  bool held_;
};

}  // namespace zor
