/*
 * Checks the generator's first states from seed 0 and the range of its deviates.
 */
#include "core/random.h"

#include <gtest/gtest.h>

namespace zor {
namespace {

TEST(RandomGenerator, SequenceFromSeedZeroAndDeviates) {
  SeedRandom(0);
  EXPECT_EQ(NextRandomState(), 1u);
  // The previous state was 1, so this is 1 * 134775813 + 1.
  EXPECT_EQ(NextRandomState(), 134775814u);
  EXPECT_EQ(NextRandomState(), 3698175007u);
  EXPECT_EQ(NextRandomState(), 870078620u);
  SeedRandom(0);
  EXPECT_DOUBLE_EQ(NextRandom(), 1.0 / 4294967296.0);
  SeedRandom(0xFFFFFFFFu);
  for (int i = 0; i < 1000; ++i) {
    const double u = NextRandom();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
}

}  // namespace
}  // namespace zor
