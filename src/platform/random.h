// The game's one random generator, seeded so that a run can be replayed. Integer ranges
// exclude the upper bound; float ranges include both bounds.
#pragma once

#include <cstdint>

namespace sg {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { Seed(seed); }
  void Seed(std::uint64_t seed);

  // [min, max); returns min when max <= min.
  int Range(int min, int max);
  // [min, max], both included.
  float Range(float min, float max);
  // [0, 1], both included.
  float value();
  std::uint64_t NextU64();

 private:
  std::uint64_t s_[4];
};

}  // namespace sg
