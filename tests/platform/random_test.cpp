/*
 * Checks the bounds Random draws within and that equal seeds give equal sequences.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <set>

namespace sg {
namespace {

TEST(Random, IntegerRangeExcludesUpperBound) {
  Random r(7);
  std::set<int> seen;
  // With 2000 draws over five values, a missing value is practically impossible, so the exact set
  // comparison is stable.
  for (int i = 0; i < 2000; ++i) seen.insert(r.Range(0, 5));
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4}));
  // Empty and reversed ranges return the first argument.
  EXPECT_EQ(r.Range(3, 3), 3);
  EXPECT_EQ(r.Range(3, 1), 3);
}

TEST(Random, FloatRangeIncludesBothBounds) {
  Random r(1);
  for (int i = 0; i < 10000; ++i) {
    float v = r.Range(-2.0f, 2.0f);
    ASSERT_GE(v, -2.0f);
    ASSERT_LE(v, 2.0f);
  }
}

TEST(Random, SameSeedSameSequence) {
  Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    int x = a.Range(0, 1000);
    EXPECT_EQ(x, b.Range(0, 1000));
    differs |= x != c.Range(0, 1000);
  }
  EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace sg
