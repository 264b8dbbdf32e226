// Per-iteration times for the benchmarks whose goal is about the worst frames or the tail,
// not the mean: collected in the timed loop, reported as counters.
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace sgbench {

// Wall time by default; with threadCpu, the CPU time of the calling thread, which a loaded
// machine's other work does not lengthen (a frame preempted for a time slice reads as long in
// wall time only).
class Samples {
 public:
  explicit Samples(bool threadCpu = false) : cpu_(threadCpu) {}
  void Start() { start_ = Now(); }
  void Stop() { us_.push_back(Now() - start_); }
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
  double Now() const {
    if (cpu_) {
      timespec t{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
      return 1e6 * static_cast<double>(t.tv_sec) + 1e-3 * static_cast<double>(t.tv_nsec);
    }
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  bool cpu_ = false;
  double start_ = 0;
  std::vector<double> us_;
};

}  // namespace sgbench
