// Scene data is untrusted: any bytes given to the scene loader end in a built scene or in
// messages, never in a crash, a hang or a sanitizer report.
#include "fuzz_common.h"

#include "platform/assets.h"
#include "platform/load_context.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sg::World& world = sg::fuzz::ScratchWorld();
  sg::ParsedJson parsed;
  std::string err;
  if (!sg::ParseJsonWithLines(sg::fuzz::Text(data, size), "fuzz.json", parsed, err)) return 0;
  {
    sg::SceneLoader loader(world, "fuzz.json", parsed.lines);
    auto built = loader.BuildScene(parsed.doc);
    if (built && parsed.doc.is_object() && parsed.doc.contains("settings"))
      for (auto& reader : world.scenes().settingsReaders) reader(parsed.doc["settings"], "fuzz.json");
  }
  world.assets().ClearScenePrefabs();
  world.assets().ClearSceneDefinitions();
  return 0;
}
