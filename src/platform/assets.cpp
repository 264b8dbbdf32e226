/*
 * Turns names into shared assets and prefab templates, building each on first request and caching
 * it for later ones. A lookup tries the cache, then definitions supplied by the current scene,
 * then the JSON under the world's data directory, so a scene can override a name from disk. Adding
 * a scene definition evicts the cached object of that name, and the clear calls evict what was
 * built from scene data, so the name then resolves to disk again. Problems travel back as text,
 * with an empty string meaning success in the parsing helpers.
 */
#include "platform/assets.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/field_traits.h"
#include "platform/game_object.h"
#include "platform/scene_loader.h"
#include "platform/world.h"

namespace sg {
namespace {

// Fails only when the file cannot be opened; an empty file counts as read and gives an empty
// string.
bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// A missing key is not an error and leaves c at its current value, which is how defaults survive.
// c is assigned only after every channel has passed, so a failed read never leaves a half-changed
// colour.
std::string ReadColor(const Json& j, const char* key, Color& c) {
  if (!j.contains(key)) return {};
  const Json& v = j.at(key);
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    auto hex = [](char ch) {
      if (ch >= '0' && ch <= '9') return ch - '0';
      if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
      if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
      return -1;
    };
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float ch[4] = {1, 1, 1, 1};
      // Takes two digits per channel, and i / 2 maps positions 1, 3, 5, 7 to channels 0 to 3. For
      // "#ff8000" that gives 255/255 = 1, 128/255 = about 0.502 and 0; alpha keeps its preset 1
      // because there is no fourth pair.
      for (std::size_t i = 1; i + 1 < s.size(); i += 2) {
        int hi = hex(s[i]), lo = hex(s[i + 1]);
        if (hi < 0 || lo < 0) return std::string(key) + ": expected \"#rrggbb\"";
        ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      c = {ch[0], ch[1], ch[2], ch[3]};
      return {};
    }
    return std::string(key) + ": expected \"#rrggbb\"";
  }
  if (!v.is_array() || v.size() < 3 || v.size() > 4) return std::string(key) + ": expected [r, g, b] or [r, g, b, a]";
  float ch[4] = {1, 1, 1, 1};
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) return std::string(key) + ": expected numbers";
    ch[i] = v[i].get<float>();
    // The test is negated so that NaN, which fails every comparison, is rejected too.
    if (!(ch[i] >= 0.0f && ch[i] <= 1.0f)) return std::string(key) + ": colour channels run from 0 to 1";
  }
  c = {ch[0], ch[1], ch[2], ch[3]};
  return {};
}

}  // namespace

std::string ReadAssetColor(const Json& j, const char* key, Color& c) { return ReadColor(j, key, c); }

// Rejects unknown keys first, so a misspelt one is reported instead of silently leaving a default.
// On an error m may already be partly filled; RegisterKind's wrapper discards the object in that
// case.
std::string ParseMaterial(const Json& j, Material& m) {
  if (!j.is_object()) return "expected an object";
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (k != "color" && k != "color2" && k != "emission" && k != "texture" && k != "shader" && k != "comment")
      return "unknown key \"" + k + "\"";
  }
  if (auto e = ReadColor(j, "color", m.color); !e.empty()) return e;
  if (auto e = ReadColor(j, "color2", m.color2); !e.empty()) return e;
  if (auto e = ReadColor(j, "emission", m.emission); !e.empty()) return e;
  if (j.contains("texture")) {
    if (!j["texture"].is_string()) return "texture: expected a name";
    m.texture = j["texture"].get<std::string>();
  }
  if (j.contains("shader")) {
    if (!j["shader"].is_string()) return "shader: expected a name";
    m.shader = j["shader"].get<std::string>();
    static const char* shaders[] = {"lit", "unlit", "sky", "transparent"};
    if (std::none_of(std::begin(shaders), std::end(shaders), [&](const char* s) { return m.shader == s; }))
      return "shader: one of lit, unlit, sky, transparent";
  }
  return {};
}

namespace {
// The list is a function-local static, so it is constructed on first use and AddStandardKind can
// run from static initialisers in other files whatever their order.
std::vector<void (*)(AssetStore&)>& StandardKinds() {
  static std::vector<void (*)(AssetStore&)> kinds;
  return kinds;
}
}  // namespace

bool AssetStore::AddStandardKind(void (*install)(AssetStore& store)) {
  StandardKinds().push_back(install);
  return true;
}

// Installs the kinds listed at this moment; one added afterwards reaches only stores constructed
// later.
AssetStore::AssetStore(World& world) : world_(world) {
  RegisterKind<Material>(&ParseMaterial);
  for (auto install : StandardKinds()) install(*this);
}

// Defined here, where game_object.h is included, because destroying the prefab map's unique_ptrs
// needs the complete GameObject type.
AssetStore::~AssetStore() = default;

// Type-erased lookup behind Find and Has. The pointer was made as the type registered for the
// kind, which is what makes the static cast in Find valid. Failed builds are not cached.
std::shared_ptr<void> AssetStore::FindRaw(const std::string& kind, const std::string& name, std::string& err) {
  auto kit = kinds_.find(kind);
  if (kit == kinds_.end()) {
    err = "no assets of kind " + kind;
    return nullptr;
  }
  Kind& k = kit->second;
  if (auto it = k.loaded.find(name); it != k.loaded.end()) return it->second;
  const Json* def = nullptr;
  std::string where;
  if (auto it = k.sceneDefs.find(name); it != k.sceneDefs.end()) {
    def = &it->second;
    where = "the scene";
  } else {
    if (!k.fileRead) {
      // Set before the read, so a missing table costs one attempt to open it, not one per lookup.
      k.fileRead = true;
      std::string path = world_.dataDir() + "/assets/" + kind + ".json";
      std::string text;
      if (ReadFile(path, text)) {
        ParsedJson pj;
        std::string perr;
        if (ParseJsonWithLines(text, path, pj, perr) && pj.doc.is_object()) k.fileDefs = std::move(pj.doc);
        else if (!perr.empty()) {
          err = perr;
          return nullptr;
        }
      }
    }
    if (k.fileDefs.is_object() && k.fileDefs.contains(name)) {
      def = &k.fileDefs[name];
      where = "assets/" + kind + ".json";
    }
  }
  // The parser can be empty: Add creates the kind's entry without one if the kind was never
  // registered.
  if (!def || !k.parse) {
    err = "unknown " + kind + " asset \"" + name + "\"";
    return nullptr;
  }
  std::string perr;
  std::shared_ptr<void> a = k.parse(name, *def, perr);
  if (!a) {
    err = kind + " asset \"" + name + "\" in " + where + ": " + perr;
    return nullptr;
  }
  // Records only names built from a scene definition, so ClearSceneDefinitions can evict those and
  // keep assets that came from the table file.
  if (k.sceneDefs.count(name)) k.sceneNames.insert(name);
  k.loaded[name] = a;
  return a;
}

// Parses every definition afresh and throws the results away, leaving the cache untouched. For a
// kind with no parser, only the JSON syntax and the top-level object are checked.
std::string AssetStore::CheckTable(const std::string& kind) {
  const std::string path = world_.dataDir() + "/assets/" + kind + ".json";
  std::string text, err;
  if (!ReadFile(path, text)) return {};
  ParsedJson pj;
  if (!ParseJsonWithLines(text, path, pj, err)) return err;
  if (!pj.doc.is_object()) return path + ":1: expected an object of names";
  auto kit = kinds_.find(kind);
  if (kit == kinds_.end() || !kit->second.parse) return {};
  for (auto it = pj.doc.begin(); it != pj.doc.end(); ++it) {
    if (it.key() == "comment" && it->is_string()) continue;  // the table's own note
    std::string perr;
    if (kit->second.parse(it.key(), it.value(), perr)) continue;
    std::string pointer = "/";
    // Builds a JSON Pointer, in which "~" is written "~0" and "/" is written "~1": the key "a/b"
    // becomes "/a~1b".
    for (char c : it.key()) pointer += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    return path + ":" + std::to_string(pj.lines.LineOf(pointer)) + ": " + kind + " \"" + it.key() + "\": " + perr;
  }
  return {};
}

// Stops at the first problem, and definitions stored before it stay until ClearSceneDefinitions.
Result<void> AssetStore::AddSceneDefinitions(const Json& assets, const std::string& file) {
  if (!assets.is_object()) return MakeError(file + ": \"assets\" must be an object of kinds");
  for (auto it = assets.begin(); it != assets.end(); ++it) {
    auto kit = kinds_.find(it.key());
    if (kit == kinds_.end()) return MakeError(file + ": assets: unknown kind \"" + it.key() + "\"");
    if (!it.value().is_object()) return MakeError(file + ": assets." + it.key() + ": expected an object of names");
    for (auto a = it.value().begin(); a != it.value().end(); ++a) {
      kit->second.sceneDefs[a.key()] = a.value();
      // Without this, an asset already cached under the name would hide the new definition.
      // Holders of the old shared_ptr keep the old object.
      kit->second.loaded.erase(a.key());
    }
  }
  return {};
}

void AssetStore::ClearSceneDefinitions() {
  for (auto& [n, k] : kinds_) {
    for (auto& name : k.sceneNames) k.loaded.erase(name);
    k.sceneNames.clear();
    k.sceneDefs.clear();
  }
}

void AssetStore::AddScenePrefab(const std::string& name, Json def, std::string file) {
  scenePrefabs_[name] = {std::move(def), std::move(file)};
  // Destroys any template already built under this name, so raw pointers FindPrefab returned for
  // it must no longer be used.
  prefabs_.erase(name);
  scenePrefabNames_.insert(name);
}

void AssetStore::ClearScenePrefabs() {
  for (auto& n : scenePrefabNames_) prefabs_.erase(n);
  scenePrefabNames_.clear();
  scenePrefabs_.clear();
}

// The store owns the returned template; the pointer lasts until the name is replaced or cleared,
// or the store is destroyed.
GameObject* AssetStore::FindPrefab(const std::string& name, std::string& err) {
  if (auto it = prefabs_.find(name); it != prefabs_.end()) return it->second.get();
  // Names on this stack are still being built, so meeting one again means a cycle. If A contains B
  // and B contains A, the message shows "A -> B -> A".
  if (std::find(loadingPrefabs_.begin(), loadingPrefabs_.end(), name) != loadingPrefabs_.end()) {
    std::string chain;
    for (auto& n : loadingPrefabs_) chain += n + " -> ";
    err = "prefab \"" + name + "\" contains itself (" + chain + name + ")";
    return nullptr;
  }
  Json def;
  std::string file;
  JsonLines lines;
  if (auto it = scenePrefabs_.find(name); it != scenePrefabs_.end()) {
    def = it->second.def;
    file = it->second.file;
  } else {
    // Names become file names: keep them to plain characters.
    bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
      // The cast matters because isalnum is undefined for negative char values. Dots and slashes
      // are refused, so the name cannot lead out of the prefabs directory.
      return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' ';
    });
    if (!plain) {
      err = "unknown prefab \"" + name + "\"";
      return nullptr;
    }
    file = world_.dataDir() + "/prefabs/" + name + ".json";
    std::string text;
    if (!ReadFile(file, text)) {
      err = "unknown prefab \"" + name + "\" (no " + file + ")";
      return nullptr;
    }
    ParsedJson pj;
    if (!ParseJsonWithLines(text, file, pj, err)) return nullptr;
    def = std::move(pj.doc);
    lines = std::move(pj.lines);
  }
  loadingPrefabs_.push_back(name);
  SceneLoader loader(world_, file, lines);
  auto built = loader.BuildTemplate(def);
  // Popped before the result is checked, so a failed build does not leave its name behind to be
  // mistaken for a cycle next time.
  loadingPrefabs_.pop_back();
  if (!built.ok()) {
    err = built.error();
    return nullptr;
  }
  std::unique_ptr<GameObject> tmpl = std::move(built).value();
  GameObject* raw = tmpl.get();
  prefabs_[name] = std::move(tmpl);
  return raw;
}

}  // namespace sg
