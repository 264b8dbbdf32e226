/*
 * Sets up a world's engine services from the command line, then does the program's own work before
 * each frame and at the end of a run. InstallServices has to come first: BeforeFrame and
 * FinishServices look up the layout run, the bot and the analytics sink in the world and pass over
 * one that is absent. The windowed loop is reached through a function pointer that stays null
 * until SetWindowedLoop is called.
 */
#include "app/services.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "app/autoplay.h"
#include "app/layout_moments.h"
#include "platform/ads_service.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/camera_rig.h"
#include "platform/event_system.h"
#include "platform/input.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/render_data.h"
#include "platform/scripted_input.h"
#include "platform/tween.h"
#include "platform/vibration.h"
#include "platform/world.h"

namespace sg::app {

Result<void> InstallServices(World& world, const Options& o) {
  Screen& screen = Screen::Of(world);
  screen.width = o.width;
  screen.height = o.height;
  InstallRenderData(world);
  // Silent until a window opens a sound device; headless runs stay silent.
  InstallAudio(world);
  // Input first: every later system reads this frame's pointer.
  Input& input = Input::Of(world);
  if (!o.input.empty()) {
    auto script = ScriptedInput::LoadFile(o.input);
    if (!script) return MakeError(script.error());
    input.AddSource(std::move(script.value()));
  }
  EventSystem::Of(world);

  auto mode = ParseAdsMode(o.ads);
  if (!mode) return MakeError("--ads must be ready, none or decline, not \"" + o.ads + "\"");
  LocalAdsOptions ads;
  ads.mode = *mode;
  ads.adSeconds = o.adSeconds;
  auto installed = InstallLocalAds(world, ads, o.events);
  if (!installed) return MakeError(installed.error());
  InstallNullVibration(world);

  Tweens::Of(world);
  AnimatorSystem::Of(world);
  Physics::Of(world);
  Navigation::Of(world);
  CameraRig::Of(world);

  // Either option installs the layout run, but only the check needs a checker that can measure
  // texts, so a tour alone passes the test below.
  if (o.checkLayout || !o.tour.empty()) {
    std::string file = world.dataDir() + "/layout_check.json";
    auto table = LoadLayoutCheckTable(file);
    if (!table) return MakeError(table.error());
    if (o.checkLayout && !GetLayoutChecker()) return MakeError("this build has no renderer to measure texts with; --check-layout needs one");
    LayoutRun& run = world.Install(std::make_unique<LayoutRun>(std::move(*table), o.checkLayout, o.tour));
    if (!o.layoutKnown.empty()) {
      std::ifstream in(o.layoutKnown);
      std::set<std::string> known;
      // One finding per line; blank lines and lines that begin with # are skipped, and the set
      // drops duplicates.
      for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') known.insert(line);
      run.SetKnown(std::move(known));
    }
  }
  if (o.autoplay) {
    BotOptions bot;
    bot.poor = o.autoplayStyle == "poor";
    bot.allKinds = o.allKinds;
    InstallBot(world, bot);
  }
  return {};
}

void BeforeFrame(World& world, const Options&) {
  bool botMoves = true;
  // The layout run goes first because its answer decides whether the bot may act in this frame.
  if (LayoutRun* run = world.TryGet<LayoutRun>()) botMoves = run->BeforeFrame(world);
  if (Bot* bot = world.TryGet<Bot>(); bot && botMoves) bot->Frame();
}

Result<void> FinishServices(World& world, const Options&) {
  auto* sink = world.TryGet<AnalyticsSink>();
  if (!sink) return {};
  // Closed before the error is read, so a failure while the last events are written out is
  // reported too.
  sink->Close();
  if (!sink->writeError().empty()) return MakeError(sink->writeError());
  return {};
}

namespace {
// The static inside the function is initialised on first use, so SetWindowedLoop works from
// another file's static initialiser, whichever file is initialised first.
WindowedLoop& Loop() {
  static WindowedLoop loop = nullptr;
  return loop;
}
}  // namespace

bool SetWindowedLoop(WindowedLoop loop) {
  Loop() = loop;
  return true;
}

int RunWindowed(World& world, const Options& o, const std::function<bool(long)>& stop) {
  if (Loop()) return Loop()(world, o, stop);
  std::fprintf(stderr, "swarmgate: this build has no window; use --headless\n");
  return 1;
}

}  // namespace sg::app
