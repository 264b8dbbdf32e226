// Windowed frame cost on this machine's software GL: a swarm of rockets over the run's track
// under the sky, fog and a little interface, drawn into the 540x960 portrait picture. The draw
// calls must not grow with the number of rockets.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/render_data.h"
#include "platform/scene.h"
#include "platform/world.h"
#include "render/window_app.h"

namespace {

// Camera, sun, sky, fog, the track and one interface text; rockets are added in code.
constexpr const char* kScene = R"({
  "settings": {"render": {"skybox": "BenchSky", "fog": true, "fogColor": [0.8, 0.9, 1, 1],
                          "fogStartDistance": 40, "fogEndDistance": 160}},
  "assets": {"materials": {"BenchSky": {"shader": "sky", "color": "#4a90e2", "color2": "#cfe8ff"}}},
  "objects": [
    {"name": "Camera", "tag": "MainCamera", "position": [0, 9, -12], "rotation": [28, 0, 0],
     "components": [{"type": "Camera", "fieldOfView": 60}]},
    {"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "Light"}]},
    {"name": "Track0", "position": [0, 0, 0], "components": [{"type": "MeshRenderer", "mesh": "Track"}]},
    {"name": "Track1", "position": [0, 0, 20], "components": [{"type": "MeshRenderer", "mesh": "Track"}]},
    {"name": "Track2", "position": [0, 0, 40], "components": [{"type": "MeshRenderer", "mesh": "Track"}]},
    {"name": "Ground", "position": [0, -0.05, 40], "scale": [12, 1, 12], "components": [{"type": "MeshRenderer", "mesh": "GroundTile"}]},
    {"name": "Gate", "position": [-1.6, 0, 14], "components": [{"type": "MeshRenderer", "mesh": "GateGain"}]},
    {"name": "Gate2", "position": [1.6, 0, 14], "components": [{"type": "MeshRenderer", "mesh": "GateLoss"}]},
    {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1080, 1920]}],
     "children": [{"name": "Cash", "components": [
       {"type": "RectTransform", "anchorMin": [0.6, 0.92], "anchorMax": [0.98, 0.99], "sizeDelta": [0, 0]},
       {"type": "Image", "sprite": "rounded", "color": [0, 0, 0, 0.3]},
       {"type": "Text", "text": "1250", "fontSize": 60, "color": [1, 1, 1, 1]}]}]}
  ]})";

std::string DataDir() {
  const char* env = std::getenv("SG_DATA_DIR");
  if (env && *env) return env;
#ifdef SWARMGATE_BENCH_DATA_DIR
  return SWARMGATE_BENCH_DATA_DIR;
#else
  return "data";
#endif
}

// One window for every case of the run: some video drivers (x11 under Xvfb) refuse a second
// window once the first has closed, and a new GL context per case measured its start-up too.
sg::Result<std::unique_ptr<sg::render::Window>>& SharedWindow() {
  static sg::Result<std::unique_ptr<sg::render::Window>> win = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    sg::render::WindowOptions o;
    o.hidden = true;
    o.vsync = false;
    o.audio = false;
    if (const char* ms = std::getenv("SG_BENCH_MSAA")) o.msaa = std::atoi(ms);
    return sg::render::Window::Open(o);
  }();
  return win;
}

// CPU seconds of every thread of the process: the software rasteriser's threads included, so a
// figure that the machine's other load moves less than the wall time.
double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void BM_SwarmFrame(benchmark::State& state) {
  auto& win = SharedWindow();
  if (!win) {
    state.SkipWithError(win.error().c_str());
    return;
  }
  sg::World world(sg::WorldOptions{1, DataDir()});
  sg::InstallRenderData(world);
  if (auto r = world.scenes().LoadText(kScene, "bench.json", "bench.json", -1); !r) {
    state.SkipWithError(r.error().c_str());
    return;
  }
  // The swarm as the game lays it out: rings of rockets around a centre, a few models mixed.
  const int count = static_cast<int>(state.range(0));
  const char* only = std::getenv("SG_BENCH_MESH");  // one model for all, to compare models
  sg::GameObject* swarm = world.CreateGameObject("Swarm");
  swarm->transform().SetPosition({0, 1, 4});
  for (int i = 0; i < count; ++i) {
    sg::GameObject* go = world.CreateGameObject("Rocket", &swarm->transform());
    go->AddComponent<sg::MeshRenderer>()->mesh = only && *only ? std::string(only) : "Rocket" + std::to_string(1 + i % 3);
    float ring = std::floor(std::sqrt(static_cast<float>(i)));
    float angle = static_cast<float>(i) * 2.39996f;  // golden angle: an even disc
    float radius = 0.12f * std::sqrt(static_cast<float>(i)) + 0.02f * ring;
    go->transform().SetLocalPosition({radius * std::cos(angle), 0.3f * std::sin(angle * 0.5f), radius * std::sin(angle)});
    go->transform().SetLocalScale({0.6f, 0.6f, 0.6f});
  }
  // Warm-up frames: buffers reach their size and the driver compiles its shader variants.
  for (int i = 0; i < 30; ++i) {
    world.Step(1.0f / 60.0f);
    (*win)->Draw(world);
    glFinish();
  }
  const double cpu0 = ProcessCpuSeconds();
  for (auto _ : state) {
    world.Step(1.0f / 60.0f);
    swarm->transform().SetPosition({std::sin(static_cast<float>(world.time().time)) * 1.5f, 1, 4});
    (*win)->Draw(world);
    glFinish();  // the frame is done when the picture is, not when its calls are queued
  }
  const double cpuAll = ProcessCpuSeconds() - cpu0;
  // SG_BENCH_SHOT=DIR keeps the last picture of each case, to look at what was measured.
  if (const char* dir = std::getenv("SG_BENCH_SHOT"); dir && *dir)
    (void)(*win)->Screenshot(std::string(dir) + "/swarm_" + std::to_string(count) + ".png");
  const auto& f = (*win)->renderer().lastFrame();
  state.counters["cpu_all_ms"] = 1000.0 * cpuAll / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["draw_calls"] = f.drawCalls;
  state.counters["mesh_groups"] = f.meshGroups;
  state.counters["instances"] = f.meshInstances;
  state.counters["triangles"] = static_cast<double>(f.triangles);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SwarmFrame)->Arg(0)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  sg::log::Logger()->set_level(spdlog::level::warn);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The window (and its GL context) goes before SDL and the driver's own statics do.
  if (auto& win = SharedWindow(); win) win.value().reset();
  return 0;
}
