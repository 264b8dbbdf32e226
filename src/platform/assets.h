// Shared assets that scenes name: materials (and other kinds that services add), and prefab
// templates. Asset tables live in data/assets/<kind>.json as {"name": {definition}}; a scene may
// add its own under "assets": {"<kind>": {...}}. Prefabs live in data/prefabs/<Name>.json or
// in a scene's "prefabs" section.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/result.h"
#include "platform/vecmath.h"

namespace sg {

class GameObject;
class LoadContext;
class World;

using Json = nlohmann::json;

// The kind name under which an asset type's table is found. Specialise for each asset type:
//   template <> struct AssetKind<Material> { static constexpr const char* name = "materials"; };
template <typename A>
struct AssetKind;

// A surface: colour and texture; sky materials use color (top) and color2 (horizon).
struct Material {
  std::string name;
  Color color = Color::white();
  Color color2 = Color::white();
  Color emission = Color::clear();
  std::string texture;
  std::string shader = "lit";  // lit, unlit, sky, transparent
};
template <>
struct AssetKind<Material> {
  static constexpr const char* name = "materials";
};
// Reads a material definition; returns what is wrong, or an empty string.
std::string ParseMaterial(const Json& j, Material& m);
// Reads j[key] as "#rrggbb[aa]" or [r, g, b(, a)] when present; returns what is wrong or "".
std::string ReadAssetColor(const Json& j, const char* key, Color& c);

class AssetStore {
 public:
  explicit AssetStore(World& world);
  ~AssetStore();

  // Kinds that every store knows from the start. An engine file that defines an asset kind
  // adds it once at start-up, next to its component's registration, so that scene data can
  // name the kind before any service is installed. Returns true (for a static initialiser).
  static bool AddStandardKind(void (*install)(AssetStore& store));

  // Registers how definitions of an asset type are read. Returns what is wrong or "".
  template <typename A>
  void RegisterKind(std::function<std::string(const Json&, A&)> parse) {
    Kind& k = kinds_[AssetKind<A>::name];
    k.parse = [parse = std::move(parse)](const std::string& n, const Json& j, std::string& err) -> std::shared_ptr<void> {
      auto a = std::make_shared<A>();
      a->name = n;
      err = parse(j, *a);
      if (!err.empty()) return nullptr;
      return a;
    };
  }

  template <typename A>
  std::shared_ptr<A> Find(const std::string& name, std::string& err) {
    return std::static_pointer_cast<A>(FindRaw(AssetKind<A>::name, name, err));
  }
  template <typename A>
  std::shared_ptr<A> Find(const std::string& name) {
    std::string err;
    return Find<A>(name, err);
  }
  // Adds or replaces one asset from code (tests, generated assets).
  template <typename A>
  void Add(std::shared_ptr<A> a) {
    kinds_[AssetKind<A>::name].loaded[a->name] = a;
  }

  bool HasKind(const std::string& kind) const { return kinds_.count(kind) > 0; }
  // Whether an asset of the kind has that name; err says why not.
  bool Has(const std::string& kind, const std::string& name, std::string& err) {
    return FindRaw(kind, name, err) != nullptr;
  }
  // Reads the kind's table file (data/assets/<kind>.json) whole and every definition in it;
  // the first problem as "file:line: kind "name": what", or empty. No file is no problem.
  std::string CheckTable(const std::string& kind);

  // Definitions from a scene's "assets" section; they are dropped when the scene goes.
  Result<void> AddSceneDefinitions(const Json& assets, const std::string& file);
  void ClearSceneDefinitions();

  // Prefab templates. A scene's inline prefabs are dropped with the scene.
  void AddScenePrefab(const std::string& name, Json def, std::string file);
  // The template (loaded on first use); null with err set when it cannot be built.
  GameObject* FindPrefab(const std::string& name, std::string& err);
  void ClearScenePrefabs();

 private:
  struct Kind {
    std::function<std::shared_ptr<void>(const std::string&, const Json&, std::string&)> parse;
    std::unordered_map<std::string, std::shared_ptr<void>> loaded;
    std::unordered_map<std::string, Json> sceneDefs;
    std::unordered_set<std::string> sceneNames;
    bool fileRead = false;
    Json fileDefs;
  };
  struct PrefabDef {
    Json def;
    std::string file;
  };
  std::shared_ptr<void> FindRaw(const std::string& kind, const std::string& name, std::string& err);

  World& world_;
  std::unordered_map<std::string, Kind> kinds_;
  std::unordered_map<std::string, PrefabDef> scenePrefabs_;
  std::unordered_map<std::string, std::unique_ptr<GameObject>> prefabs_;
  std::unordered_set<std::string> scenePrefabNames_;
  std::vector<std::string> loadingPrefabs_;  // guards against a prefab that contains itself
};

}  // namespace sg
