// Base class of every property object (one class per substance family).
#pragma once
#include <string>

namespace zor {

class PropertyObject {
 public:
  virtual ~PropertyObject() = default;
};

}  // namespace zor
