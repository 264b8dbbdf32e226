// 32-bit game numbers that saturate instead of wrapping: a multiply gate on a huge swarm or
// a long run of gains must not turn the player's count or power negative.
#pragma once

#include <cstdint>
#include <limits>

namespace game::sat {

inline int Clamp(std::int64_t v) {
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<int>(v < lo ? lo : (v > hi ? hi : v));
}
inline int Add(int a, int b) { return Clamp(static_cast<std::int64_t>(a) + b); }
inline int Sub(int a, int b) { return Clamp(static_cast<std::int64_t>(a) - b); }
inline int Mul(int a, int b) { return Clamp(static_cast<std::int64_t>(a) * b); }

}  // namespace game::sat
