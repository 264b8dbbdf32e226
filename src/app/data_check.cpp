#include "app/data_check.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/assets.h"
#include "platform/render_data.h"
#include "platform/scene.h"
#include "platform/world.h"

namespace sg::app {

Result<DataCheckReport> CheckGameData(const std::string& content, const std::string& index) {
  namespace fs = std::filesystem;
  DataCheckReport report;
  // A scratch world: nothing is brought to life and the saved progress is never opened.
  World scratch(WorldOptions{1, content});
  InstallRenderData(scratch);
  SceneManager& scenes = scratch.scenes();
  if (auto r = scenes.LoadBuildList(index); !r) return MakeError(r.error());
  if (scenes.buildList().empty()) return MakeError(index + ": the scene list is empty");
  for (const BuildEntry& e : scenes.buildList()) {
    if (auto r = scenes.Prepare(e.name); !r) return MakeError(r.error());
    ++report.scenes;
  }
  // Prefabs no scene uses yet are checked too; the ones scenes use are already built.
  scratch.assets().ClearScenePrefabs();
  scratch.assets().ClearSceneDefinitions();
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& f : fs::directory_iterator(fs::path(content) / "prefabs", ec))
    if (f.path().extension() == ".json") names.push_back(f.path().stem().string());
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string err;
    if (!scratch.assets().FindPrefab(name, err)) return MakeError(err);
    ++report.prefabs;
  }
  return report;
}

}  // namespace sg::app
