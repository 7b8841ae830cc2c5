// The program's one pseudo-random generator, shared by the searches that
// draw random points: the 32-bit linear congruential generator
// s := s * 134775813 + 1 (mod 2^32), with deviate s / 2^32 in [0, 1).
// It is seeded once from the monotonic clock on first use; tests and
// `zor-cli --seed` set the seed so that a run can be repeated.
#pragma once
#include <cstdint>

namespace zor {

// Sets the state (the next draw is SeedRandom(s) then s * 134775813 + 1).
void SeedRandom(uint32_t seed);
// Advances the state and answers it.
uint32_t NextRandomState();
// Advances the state and answers state / 2^32.
double NextRandom();
uint32_t RandomState();

}  // namespace zor
