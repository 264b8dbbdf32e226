// Physics costs: one fixed step with thousands of small static triggers (target pieces, pooled
// bullets) and one moving kinematic volume (the swarm), and the queries gameplay makes.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/physics.h"
#include "platform/world.h"

namespace {

struct Field {
  sg::World world;
  sg::GameObject* swarm = nullptr;

  explicit Field(int triggers) {
    world.time().fixedDeltaTime = 0.02f;
    // A grid of small spheres two units apart, on the ground plane.
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(triggers))));
    // Pieces fill the square row by row along x. With 5000 triggers, side is 71, so piece 4999 is
    // column 29 of row 70 and the last row stays partly empty.
    for (int i = 0; i < triggers; ++i) {
      sg::GameObject* go = world.CreateGameObject("Piece");
      go->SetTag("pieces");
      // The integer division i / side must happen before the cast, or pieces would drift in z
      // within a row.
      go->transform().SetPosition({static_cast<float>(i % side) * 2, 0, static_cast<float>(i / side) * 2});
      auto* s = go->AddComponent<sg::SphereCollider>();
      s->radius = 0.3f;
      s->isTrigger = true;
    }
    swarm = world.CreateGameObject("Swarm");
    swarm->AddComponent<sg::BoxCollider>()->size = {3, 2, 3};
    swarm->AddComponent<sg::Rigidbody>()->isKinematic = true;
    // This step runs before any timed loop, so its first pass over the new colliders is not
    // measured.
    sg::Physics::Of(world).FixedStep(world);
  }
};

void BM_TriggerStep(benchmark::State& state) {
  Field f(static_cast<int>(state.range(0)));
  sg::Physics& physics = sg::Physics::Of(f.world);
  float z = 0;
  for (auto _ : state) {
    // Eight steps cross one grid row. z runs up to 100 and then restarts at 0, staying inside even
    // the 5000-piece grid, which reaches 140.
    z += 0.25f;
    if (z > 100) z = 0;
    f.swarm->transform().SetPosition({20, 0, z});
    physics.FixedStep(f.world);
  }
  // Read once after the loop, so it reflects the volume's final position, not an average.
  state.counters["contacts"] = static_cast<double>(physics.contactCount());
}
BENCHMARK(BM_TriggerStep)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_Raycast(benchmark::State& state) {
  Field f(5000);
  sg::Physics& physics = sg::Physics::Of(f.world);
  sg::RaycastHit hit;
  int hits = 0;
  // The ray falls about 0.14 from the centre of the piece at (20, 0, 40), inside its 0.3 radius.
  for (auto _ : state) hits += physics.Raycast({20.1f, 10, 40.1f}, {0, -1, 0}, 1000, hit);
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond);

void BM_OverlapSphere(benchmark::State& state) {
  Field f(5000);
  sg::Physics& physics = sg::Physics::Of(f.world);
  std::size_t found = 0;
  // The centre lies on a piece well inside the grid, and radius 8 spans four pieces each way.
  for (auto _ : state) found += physics.OverlapSphere({40, 0, 40}, 8).size();
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_OverlapSphere)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
