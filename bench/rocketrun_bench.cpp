// The swarm's cost per frame while the finger is down: steering, travel and the ring
// formation recomputed over every rocket. Goal: under 0.05 ms for 1,000 rockets, growing
// linearly, and no allocation in a steady-state frame (the formation and the pools reuse
// their memory). Also the cost of a gate that adds rockets by the thousand.
//
// This program replaces the global operator new and delete with counting ones, so every
// benchmark reports the allocations made inside its timed loop.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include <nlohmann/json.hpp>

#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/scripted_input.h"
#include "platform/world.h"
#include "rocketrun/swarm_controller.h"

namespace {

std::atomic<long> g_allocations{0};
std::atomic<long> g_allocatedBytes{0};

void* CountedAlloc(std::size_t size, std::size_t align) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  g_allocatedBytes.fetch_add(static_cast<long>(size), std::memory_order_relaxed);
  if (size == 0) size = 1;
  void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (size + align - 1) / align * align)
                                              : std::malloc(size);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(std::size_t size) { return CountedAlloc(size, 0); }
void* operator new[](std::size_t size) { return CountedAlloc(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) { return CountedAlloc(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return CountedAlloc(size, static_cast<std::size_t>(a)); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using Json = nlohmann::json;

// Counts the allocations between its making and Report(), as per-iteration counters.
class AllocationCount {
 public:
  AllocationCount() : count_(g_allocations.load()), bytes_(g_allocatedBytes.load()) {}
  void Report(benchmark::State& state) const {
    double n = static_cast<double>(state.iterations());
    if (n == 0) return;
    state.counters["allocs/frame"] = static_cast<double>(g_allocations.load() - count_) / n;
    state.counters["bytes/frame"] = static_cast<double>(g_allocatedBytes.load() - bytes_) / n;
  }

 private:
  long count_;
  long bytes_;
};

// A swarm like the shipped one: seven model objects per rocket, a kinematic body and its
// "Player" volume, no course (the rows' cost is not the swarm's).
std::string SwarmScene() {
  Json models = Json::array();
  for (int k = 0; k < 7; ++k) models.push_back(Json{{"name", "Model" + std::to_string(k)}, {"active", false}});
  Json rocket{{"name", "Rocket"}, {"children", Json::array({Json{{"name", "Models"}, {"children", models}}})}};
  Json swarm = Json::parse(R"({"name": "Swarm", "rotation": [45, 0, 0],
    "components": [
      {"type": "SwarmController", "rocketParent": "RocketParent", "rocketPrefab": "prefab:Rocket",
       "modelThresholds": [1, 10, 25, 50, 100, 200, 400, 100000], "rocketsPerRing": 6,
       "radiusX": 0.42, "radiusZ": 0.42, "squeezeFrom": 3, "swipeSpeed": 18, "xMin": -3.4, "xMax": 3.4,
       "moveSpeed": 10},
      {"type": "Rigidbody", "isKinematic": true, "useGravity": false}],
    "children": [{"name": "RocketParent", "tag": "Player",
                  "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 0.35}]}]})");
  return Json{{"prefabs", {{"Rocket", rocket}}}, {"objects", Json::array({swarm})}}.dump();
}

struct Fixture {
  explicit Fixture(int rockets) : world(sg::WorldOptions{1, "."}) {
    sg::log::Logger()->set_level(spdlog::level::warn);
    input = &sg::Input::Of(world).Add<sg::ManualInput>();
    auto r = world.scenes().LoadText(SwarmScene(), "bench.json");
    if (!r) throw std::runtime_error(r.error());
    world.Step(1.0f / 60);
    swarm = world.FindObjectOfType<game::SwarmController>();
    swarm->AddRockets(rockets - swarm->rocketCount, {}, false);
    swarm->StartRun();
    input->Down({270, 480});
    world.Advance(1.0f);  // the rockets have grown in
  }
  // One frame with the finger moving a little left and right.
  void Frame() {
    x_ += step_;
    if (x_ > 300 || x_ < 240) step_ = -step_;
    input->Move({x_, 480});
    world.Step(1.0f / 60);
  }
  sg::World world;
  sg::ManualInput* input = nullptr;
  game::SwarmController* swarm = nullptr;
  float x_ = 270, step_ = 3;
};

// The swarm sizes of the goal, in milliseconds, with the growth fitted.
void SwarmSizes(benchmark::internal::Benchmark* b) {
  for (int n : {100, 1000, 5000, 20000}) b->Arg(n);
  b->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

void BM_SwarmFrameFingerDown(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  for (int i = 0; i < 120; ++i) f.Frame();  // past any first-frame growth of the buffers
  AllocationCount allocs;
  for (auto _ : state) f.Frame();
  allocs.Report(state);
  state.SetComplexityN(state.range(0));
  state.counters["rockets"] = static_cast<double>(f.swarm->rocketObjects());
}
BENCHMARK(BM_SwarmFrameFingerDown)->Apply(SwarmSizes);

// The formation alone, as a gate's squeeze change asks for it.
void BM_FormationPlacement(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  f.swarm->UpdateFormation();
  AllocationCount allocs;
  for (auto _ : state) f.swarm->UpdateFormation();
  allocs.Report(state);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FormationPlacement)->Apply(SwarmSizes);

// A multiply gate taking the swarm from 10 to 5,000 rockets (new objects, then pooled ones).
void BM_GateAddsThousands(benchmark::State& state) {
  Fixture f(10);
  for (auto _ : state) {
    f.swarm->AddRockets(4990, {}, false);
    state.PauseTiming();
    f.swarm->RemoveRockets(4990, {});
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GateAddsThousands)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
