#include "app/web.h"

#include <emscripten.h>

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "rocketrun/swarm_controller.h"
#include "session/prefs_keys.h"
#include "session/run_stats.h"

namespace sg::app {
namespace {

World* g_world = nullptr;
std::uint64_t g_syncedWrites = 0;

}  // namespace

void WebFrame(World& world) {
  g_world = &world;
  // Every write is its own committed transaction, so a change of the count means the file
  // holds new committed data; the page's storage copy is asynchronous and does not block.
  std::uint64_t writes = world.prefs().writes();
  if (writes != g_syncedWrites) {
    g_syncedWrites = writes;
    EM_ASM({ if (Module.sgSaveProgress) Module.sgSaveProgress(); });
  }
}

}  // namespace sg::app

// A few fields of the running game as JSON, for the page's tests; the text lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* sg_web_state() {
  static std::string text;
  nlohmann::json j;
  if (sg::World* w = sg::app::g_world) {
    const game::RunStats& s = game::Stats(*w);
    j["scene"] = w->scenes().activeName();
    j["frame"] = w->time().frameCount;
    j["levelNo"] = w->prefs().GetInt(game::keys::levelNoPref.name, game::keys::levelNoPref.def);
    j["levelsWon"] = s.levelsWon;
    j["levelsFailed"] = s.levelsFailed;
    j["levelsMovedOn"] = s.levelsMovedOn;
    j["storage"] = w->prefs().state() == sg::Prefs::State::MemoryOnly ? "memory" : "file";
    if (auto* swarm = w->FindObjectOfType<game::SwarmController>(); swarm && swarm->rocketParent) {
      sg::Vector3 p = swarm->rocketParent->position();
      j["swarm"] = {{"x", p.x}, {"y", p.y}, {"z", p.z}, {"count", swarm->rocketCount}};
    }
    // The buttons a finger can press now, by the method they call, in screen pixels
    // (origin bottom-left, as scripted input takes them).
    nlohmann::json buttons = nlohmann::json::array();
    for (sg::Button* b : w->FindObjectsOfType<sg::Button>()) {
      auto* rt = b->gameObject().GetComponent<sg::RectTransform>();
      if (!rt || !b->isActiveAndEnabled() || !b->IsInteractable() || b->onClick.calls.empty()) continue;
      sg::Rect r = rt->screenRect();
      buttons.push_back({{"method", b->onClick.calls.front().method}, {"x", r.x}, {"y", r.y}, {"w", r.width}, {"h", r.height}});
    }
    j["buttons"] = buttons;
  }
  text = j.dump();
  return text.c_str();
}
