// Engine costs: one saved-progress write, and a frame of many idle objects.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "percentiles.h"

#include "platform/component.h"
#include "platform/field_traits.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/world.h"

namespace {

class IdleUpdater : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<IdleUpdater>&) {}
  void Update() override { ++ticks; }
  int ticks = 0;
};
class IdleStill : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<IdleStill>&) {}
};

void BM_PrefsWrite(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / "sg_bench_prefs";
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto prefs = sg::Prefs::Open((dir / "prefs.db").string());
  // One write, or a flight of coins (each coin that lands writes the cash): the goal is a
  // median under 100 µs per write, with the tail shown too.
  const int writes = static_cast<int>(state.range(0));
  sgbench::Samples times;
  int v = 0;
  for (auto _ : state) {
    times.Start();
    for (int k = 0; k < writes; ++k) prefs->SetInt("cashPref", ++v);
    times.Stop();
  }
  times.Report(state, "us_");
  state.counters["writes"] = writes;
  prefs.reset();
  fs::remove_all(dir);
}
BENCHMARK(BM_PrefsWrite)->Arg(1)->Arg(40)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

template <typename C>
void BM_IdleFrame(benchmark::State& state) {
  sg::World world;
  for (int i = 0; i < state.range(0); ++i) world.CreateGameObject("Idle")->AddComponent<C>();
  world.Step(1.0f / 60.0f);
  for (auto _ : state) world.Step(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IdleFrame<IdleUpdater>)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleFrame<IdleStill>)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  sg::log::Logger()->set_level(spdlog::level::warn);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
