/*
 * Turns the system clock into local-time ticks, unless the world has a WallClock installed to
 * answer instead.
 */
#include "platform/wall_clock.h"

#include <chrono>
#include <ctime>

#include "platform/world.h"

namespace sg {

namespace {
// Ticks from the start of year 1 to the start of 1970, proleptic Gregorian calendar.
constexpr std::uint64_t kUnixEpochTicks = 621'355'968'000'000'000ull;
}  // namespace

std::uint64_t DeviceLocalTicks() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  std::tm local{};
  long offset = 0;
  // If the conversion fails the offset stays 0 and the result is UTC.
  if (localtime_r(&secs, &local)) offset = local.tm_gmtoff;
  const auto ticks = duration_cast<duration<std::int64_t, std::ratio<1, 10'000'000>>>(now.time_since_epoch()).count();
  // The offset is in seconds: one hour east of UTC is 3600, which adds 36,000,000,000 ticks.
  return kUnixEpochTicks + static_cast<std::uint64_t>(ticks + static_cast<std::int64_t>(offset) * 10'000'000);
}

std::uint64_t WallTicks(const World& world) {
  if (const WallClock* clock = world.TryGet<WallClock>()) return clock->Ticks();
  return DeviceLocalTicks();
}

}  // namespace sg
