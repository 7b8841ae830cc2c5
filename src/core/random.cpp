/*
 * Keeps one 32-bit state, seeded from the clock on first access, which seeding, drawing and
 * reading all share.
 */
#include "core/random.h"

#include <chrono>

namespace zor {

namespace {
uint32_t& State() {
  static uint32_t s = static_cast<uint32_t>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  return s;
}
}  // namespace

void SeedRandom(uint32_t seed) { State() = seed; }

uint32_t NextRandomState() {
  uint32_t& s = State();
  // Unsigned overflow wraps, which supplies the mod 2^32.
  s = s * 134775813u + 1u;
  return s;
}

double NextRandom() { return static_cast<double>(NextRandomState()) / 4294967296.0; }

uint32_t RandomState() { return State(); }

}  // namespace zor
