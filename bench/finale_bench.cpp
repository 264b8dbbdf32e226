// The finale's cost per frame: a 5,000-rocket swarm fires one rocket a frame at the shipped
// row of fourteen targets (missiles in flight, blasts, buildings breaking into pieces). The
// swarm is inside every building's volume and keeps just short of its target, so firing never
// waits; the row is made tough enough to take every rocket. Run from the repository (or set SG_DATA_DIR).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "finale/end_sequence.h"
#include "percentiles.h"
#include "finale/target_building.h"
#include "platform/collider.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/world.h"
#include "rocketrun/swarm_controller.h"

namespace {

const char* kScene = R"({"objects": [
  {"prefab": "GameManager", "set": {".": {"LevelSession.isRocketRun": true}}},
  {"prefab": "Swarm", "set": {".": {"SwarmController.session": "/GameManager"}}},
  {"prefab": "EndZone", "set": {".": {"EndSequence.swarm": "/Swarm", "EndSequence.session": "/GameManager"}}}
]})";

std::string DataDir() {
  const char* env = std::getenv("SG_DATA_DIR");
  return env && *env ? env : "data";
}

struct Fixture {
  explicit Fixture(int rockets) : world(sg::WorldOptions{1, DataDir()}) {
    sg::log::Logger()->set_level(spdlog::level::err);
    auto r = world.scenes().LoadText(kScene, "finale_bench.json");
    if (!r) throw std::runtime_error(r.error());
    world.Step(1.0f / 60);
    swarm = world.FindObjectOfType<game::SwarmController>();
    end = world.FindObjectOfType<game::EndSequence>();
    swarm->AddRockets(rockets - swarm->rocketCount, swarm->transform().position(), true);
    const int share = 100;
    swarm->power = rockets * share;
    // Scale the row so that it takes every rocket: its healths sum to the swarm's power.
    long long sum = 0;
    for (auto& b : end->targets) sum += b->health;
    for (auto& b : end->targets)
      b->health = static_cast<int>(static_cast<long long>(b->health) * swarm->power / sum);
    end->TakeOverSwarm();
    sg::Transform& row = *end->targetRow;
    for (int i = 0; i < row.childCount(); ++i) row.GetChild(i)->gameObject().SetActive(true);
    world.Advance(1.0f);  // risen into place
    // The swarm is inside every building's volume already.
    sg::GameObject* volume = world.CreateGameObject("Volume");
    volume->SetTag("Player");
    volume->transform().SetPosition({0, 1000, 0});
    auto* c = volume->AddComponent<sg::SphereCollider>();
    for (auto& b : end->targets) b->OnTriggerEnter(*c);
  }
  bool firing() const { return !end->gameOver() && !swarm->activeRockets.empty(); }
  // The swarm flies along the row: it stays just short of the building it fires at.
  void Frame() {
    if (game::TargetBuilding* b = end->currentTarget.get())
      swarm->transform().SetPosition(b->transform().position() + sg::Vector3(0, 16, -14));
    world.Step(1.0f / 60);
  }

  sg::World world;
  game::SwarmController* swarm = nullptr;
  game::EndSequence* end = nullptr;
};

void BM_FinaleFrame(benchmark::State& state) {
  const int rockets = static_cast<int>(state.range(0));
  std::unique_ptr<Fixture> f;
  long frames = 0;
  sgbench::Samples times;  // the goal is about the worst frame: none over 1 ms
  sgbench::Samples cpuTimes(true);
  for (auto _ : state) {
    if (!f || !f->firing()) {
      state.PauseTiming();
      f.reset();
      f = std::make_unique<Fixture>(rockets);
      state.ResumeTiming();
    }
    times.Start();
    cpuTimes.Start();
    f->Frame();
    cpuTimes.Stop();
    times.Stop();
    ++frames;
  }
  times.Report(state, "frame_ms_", 1000);
  cpuTimes.Report(state, "frame_cpu_ms_", 1000);
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["missiles"] = f ? static_cast<double>(f->end->missiles.size()) : 0;
}
BENCHMARK(BM_FinaleFrame)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
