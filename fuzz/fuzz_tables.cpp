// Asset tables are untrusted: a scene's "assets" section ({"<kind>": {"<name>": {...}}}, the
// format of data/assets/<kind>.json) is read and every asset it names is parsed on request.
#include "fuzz_common.h"

#include "plane/wave_plan.h"
#include "platform/animator.h"
#include "platform/assets.h"
#include "platform/audio_synth.h"
#include "platform/load_context.h"

namespace {

template <typename A>
void FindAll(sg::AssetStore& store, const sg::Json& doc) {
  auto it = doc.find(sg::AssetKind<A>::name);
  if (it == doc.end() || !it->is_object()) return;
  for (auto& [name, def] : it->items()) {
    std::string err;
    (void)def;
    store.Find<A>(name, err);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sg::World& world = sg::fuzz::ScratchWorld();
  sg::ParsedJson parsed;
  std::string err;
  if (!sg::ParseJsonWithLines(sg::fuzz::Text(data, size), "assets.json", parsed, err)) return 0;
  sg::AssetStore& store = world.assets();
  if (store.AddSceneDefinitions(parsed.doc, "assets.json")) {
    FindAll<sg::Material>(store, parsed.doc);
    FindAll<sg::Mesh>(store, parsed.doc);
    FindAll<sg::AudioClip>(store, parsed.doc);
    FindAll<sg::AnimatorController>(store, parsed.doc);
    FindAll<game::WavePlan>(store, parsed.doc);
  }
  store.ClearSceneDefinitions();
  return 0;
}
