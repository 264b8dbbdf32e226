#include "app/data_check.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/assets.h"
#include "platform/load_context.h"
#include "platform/render_data.h"
#include "platform/scene.h"
#include "platform/world.h"

namespace sg::app {

namespace {

bool ReadJson(const std::string& path, ParsedJson& pj) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), err;
  return in && ParseJsonWithLines(text, path, pj, err) && pj.doc.is_object();
}

// The textures the shared materials name: an entry of the texture table (or, where the build
// draws textures, one the asset store can make).
Result<void> CheckMaterialTextures(World& world, const std::string& content) {
  const std::string path = content + "/assets/materials.json";
  ParsedJson materials, textures;
  if (!ReadJson(path, materials)) return {};
  ReadJson(content + "/assets/textures.json", textures);
  for (auto it = materials.doc.begin(); it != materials.doc.end(); ++it) {
    if (!it->is_object() || !it->contains("texture") || !(*it)["texture"].is_string()) continue;
    const std::string texture = (*it)["texture"];
    std::string err = "unknown texture \"" + texture + "\"";
    if (texture.empty() || textures.doc.contains(texture)) continue;
    if (world.assets().HasKind("textures") && world.assets().Has("textures", texture, err)) continue;
    return MakeError(path + ":" + std::to_string(materials.lines.LineOf("/" + it.key() + "/texture")) +
                     ": material \"" + it.key() + "\".texture: " + err);
  }
  return {};
}

}  // namespace

Result<DataCheckReport> CheckGameData(const std::string& content, const std::string& index) {
  namespace fs = std::filesystem;
  DataCheckReport report;
  // A scratch world: nothing is brought to life and the saved progress is never opened.
  World scratch(WorldOptions{1, content});
  InstallRenderData(scratch);
  // Every asset table whole, before the scenes that name its entries: a table cut short or an
  // entry that does not read would leave what it names out of the world without a word.
  std::vector<std::string> kinds;
  std::error_code ec;
  for (const auto& f : fs::directory_iterator(fs::path(content) / "assets", ec))
    if (f.path().extension() == ".json") kinds.push_back(f.path().stem().string());
  std::sort(kinds.begin(), kinds.end());
  for (const std::string& kind : kinds)
    if (std::string err = scratch.assets().CheckTable(kind); !err.empty()) return MakeError(err);
  if (auto r = CheckMaterialTextures(scratch, content); !r) return MakeError(r.error());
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
