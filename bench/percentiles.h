// Per-iteration times for the benchmarks whose goal is about the worst frames or the tail,
// not the mean: collected in the timed loop, reported as counters.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace sgbench {

class Samples {
 public:
  using Clock = std::chrono::steady_clock;
  void Start() { start_ = Clock::now(); }
  void Stop() { us_.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start_).count()); }
  // Adds "<prefix>p50", "<prefix>p99" and "<prefix>max" in the given unit (1 = µs, 1000 = ms).
  void Report(benchmark::State& state, const std::string& prefix, double perUnit = 1) {
    if (us_.empty()) return;
    std::sort(us_.begin(), us_.end());
    auto at = [&](double q) { return us_[static_cast<std::size_t>(q * static_cast<double>(us_.size() - 1))] / perUnit; };
    state.counters[prefix + "p50"] = at(0.5);
    state.counters[prefix + "p99"] = at(0.99);
    state.counters[prefix + "max"] = us_.back() / perUnit;
  }

 private:
  Clock::time_point start_;
  std::vector<double> us_;
};

}  // namespace sgbench
