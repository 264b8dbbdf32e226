// The device's local wall clock, for what runs on calendar time across runs of the game
// (the daily calendar). Read in 100 ns ticks counted from the start of year 1, local time.
// A world may install a WallClock of its own (tests move it by hand); without one the
// device's clock is read.
#pragma once

#include <cstdint>

namespace sg {

class World;

class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual std::uint64_t Ticks() const = 0;
};

// A clock set and moved by hand.
class ManualWallClock : public WallClock {
 public:
  explicit ManualWallClock(std::uint64_t ticks = 0) : ticks_(ticks) {}
  std::uint64_t Ticks() const override { return ticks_; }
  void Set(std::uint64_t ticks) { ticks_ = ticks; }
  // Forwards (or, negative, backwards) by whole milliseconds.
  void AddMilliseconds(std::int64_t ms) { ticks_ += static_cast<std::uint64_t>(ms * kTicksPerMillisecond); }

  static constexpr std::int64_t kTicksPerMillisecond = 10'000;

 private:
  std::uint64_t ticks_;
};

// The device's local time now, in ticks since the start of year 1.
std::uint64_t DeviceLocalTicks();
// The world's clock when it has one, else the device's.
std::uint64_t WallTicks(const World& world);

}  // namespace sg
