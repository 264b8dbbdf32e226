// Engine costs: one saved-progress write, and a frame of many idle objects.
#include <benchmark/benchmark.h>

#include <filesystem>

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
  int v = 0;
  for (auto _ : state) prefs->SetInt("cashPref", ++v);
  prefs.reset();
  fs::remove_all(dir);
}
BENCHMARK(BM_PrefsWrite)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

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
