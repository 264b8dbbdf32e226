/*
 * Loads scenes from JSON and swaps them in for the active one. LoadScene and LoadSceneAsync only
 * record a request; ProcessPending carries it out later through LoadNow, which reads the file, or
 * takes the scene that Prepare built earlier. Build turns text into detached objects and Activate
 * replaces the live ones with them, so a scene whose objects or settings fail to build leaves the
 * current objects in place.
 */
#include "platform/scene.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/assets.h"
#include "platform/game_object.h"
#include "platform/load_context.h"
#include "platform/log.h"
#include "platform/scene_loader.h"
#include "platform/world.h"

namespace sg {
namespace {

// Binary mode keeps the bytes as they are on disk. An empty file counts as read, with out empty,
// and is left to the JSON parser to judge.
bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// The whole text must be a number: "12" passes, while "12a" and "" don't. out may be written even
// when the result is false, so use it only on true.
bool ParseIndex(std::string_view s, int& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

// A scene built from its file and checked, waiting to become the active one.
struct PreparedScene {
  BuiltObjects built;
  std::string entryName;  // of the build list; empty for a scene given as text
  std::string docName;    // the file's own "name", if any
};

SceneManager::SceneManager(World& world) : world_(world) {}
// Defaulted here because PreparedScene is a complete type at this point, which the unique_ptr in
// prepared_ needs to delete it.
SceneManager::~SceneManager() = default;

Result<void> SceneManager::LoadBuildList(const std::string& path) {
  std::string text;
  if (!ReadFile(path, text)) return MakeError(path + ": cannot read the scene list");
  ParsedJson pj;
  std::string err;
  if (!ParseJsonWithLines(text, path, pj, err)) return MakeError(err);
  const Json& doc = pj.doc;
  if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
    return MakeError(path + ":1: expected {\"scenes\": [{\"index\", \"name\", \"file\"}, ...]}");
  // Entries are gathered locally and replace build_ only once all have passed, so a bad list
  // leaves the former one in use.
  std::vector<BuildEntry> entries;
  for (std::size_t i = 0; i < doc["scenes"].size(); ++i) {
    const Json& e = doc["scenes"][i];
    int line = pj.lines.LineOf("/scenes/" + std::to_string(i));
    if (!e.is_object() || !e.contains("index") || !e["index"].is_number_integer() || !e.contains("name") ||
        !e["name"].is_string() || !e.contains("file") || !e["file"].is_string())
      return MakeError(path + ":" + std::to_string(line) + ": a scene entry needs index, name and file");
    BuildEntry be{e["index"].get<int>(), e["name"].get<std::string>(), e["file"].get<std::string>()};
    // Scene files stay inside the data folder.
    if (be.file.find("..") != std::string::npos || (!be.file.empty() && be.file[0] == '/'))
      return MakeError(path + ":" + std::to_string(line) + ": scene file must be a path inside the data folder");
    for (auto& other : entries)
      if (other.index == be.index || other.name == be.name)
        return MakeError(path + ":" + std::to_string(line) + ": scene index or name used twice");
    entries.push_back(std::move(be));
  }
  build_ = std::move(entries);
  return {};
}

const BuildEntry* SceneManager::FindEntry(int index) const {
  for (auto& e : build_)
    if (e.index == index) return &e;
  return nullptr;
}

// Names are tried before numbers, so a scene named "2" is found ahead of the one with index 2.
const BuildEntry* SceneManager::FindEntry(std::string_view nameOrIndex) const {
  for (auto& e : build_)
    if (e.name == nameOrIndex) return &e;
  int idx;
  if (ParseIndex(nameOrIndex, idx)) return FindEntry(idx);
  return nullptr;
}

// frames is how many ProcessPending calls to let pass before the load. The entry is copied, so the
// request outlives a change of build_. An unknown scene leaves an earlier request standing.
void SceneManager::Request(const BuildEntry* e, std::string_view what, int frames, std::shared_ptr<AsyncOperation> op) {
  if (!e) {
    world_.Fail("unknown scene \"" + std::string(what) + "\" (not in the scene list)");
    return;
  }
  // A newer request replaces an older one that has not happened yet.
  pending_ = Pending{*e, frames, std::move(op)};
}

void SceneManager::LoadScene(std::string_view name) { Request(FindEntry(name), name, 0, nullptr); }
void SceneManager::LoadScene(int buildIndex) { Request(FindEntry(buildIndex), std::to_string(buildIndex), 0, nullptr); }

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  auto op = std::make_shared<AsyncOperation>();
  Request(FindEntry(name), name, 1, op);
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  auto op = std::make_shared<AsyncOperation>();
  Request(FindEntry(buildIndex), std::to_string(buildIndex), 1, op);
  return op;
}

void SceneManager::ProcessPending() {
  if (!pending_) return;
  // An async request starts with 1: the first call lowers it to 0 and shows progress 0.9, and the
  // second call loads.
  if (pending_->framesLeft > 0) {
    --pending_->framesLeft;
    if (pending_->op) pending_->op->progress = 0.9f;
    return;
  }
  // Taken out and cleared before loading, so that a request made by an onLoaded callback during
  // the load stays for the next call.
  Pending p = std::move(*pending_);
  pending_.reset();
  auto r = LoadNow(p.entry);
  if (!r) {
    world_.Fail(r.error());
    return;
  }
  if (p.op) {
    p.op->progress = 1;
    p.op->isDone = true;
  }
}

Result<void> SceneManager::LoadNow(std::string_view nameOrIndex) {
  const BuildEntry* e = FindEntry(nameOrIndex);
  if (!e) return MakeError("unknown scene \"" + std::string(nameOrIndex) + "\" (not in the scene list)");
  return LoadNow(*e);
}

Result<void> SceneManager::LoadNow(const BuildEntry& entry) {
  // A prepared scene is used only for the entry it was built for, and only once; a load of any
  // other entry drops it.
  if (prepared_ && prepared_->entryName == entry.name) {
    std::unique_ptr<PreparedScene> ready = std::move(prepared_);
    Activate(*ready, entry.name, entry.index);
    return {};
  }
  prepared_.reset();
  std::string path = world_.dataDir() + "/" + entry.file;
  std::string text;
  if (!ReadFile(path, text)) return MakeError(path + ": cannot read scene \"" + entry.name + "\"");
  return LoadText(text, path, entry.name, entry.index);
}

// Does the reading and building ahead, so that LoadNow only has to activate. The live objects
// stay, but the store's scene prefabs and definitions are replaced and the settings readers run
// here already.
Result<void> SceneManager::Prepare(std::string_view nameOrIndex) {
  prepared_.reset();
  const BuildEntry* e = FindEntry(nameOrIndex);
  if (!e) return MakeError("unknown scene \"" + std::string(nameOrIndex) + "\" (not in the scene list)");
  std::string path = world_.dataDir() + "/" + e->file;
  std::string text;
  if (!ReadFile(path, text)) return MakeError(path + ": cannot read scene \"" + e->name + "\"");
  auto built = Build(text, path);
  if (!built) return MakeError(built.error());
  prepared_ = std::move(built).value();
  prepared_->entryName = e->name;
  return {};
}

Result<void> SceneManager::LoadText(std::string_view text, const std::string& file, std::string name, int index) {
  // Build clears the store's scene prefabs and definitions, which a prepared scene was built with,
  // so that scene can't be kept.
  prepared_.reset();
  auto built = Build(text, file);
  if (!built) return MakeError(built.error());
  // Without a given name, the document's own name is used, then the file path.
  if (name.empty()) name = built.value()->docName.empty() ? file : built.value()->docName;
  Activate(*built.value(), std::move(name), index);
  return {};
}

Result<std::unique_ptr<PreparedScene>> SceneManager::Build(std::string_view text, const std::string& file) {
  ParsedJson pj;
  std::string err;
  if (!ParseJsonWithLines(text, file, pj, err)) return MakeError(err);

  AssetStore& assets = world_.assets();
  // Cleared before the loader runs so that nothing of the former scene is found, and again if
  // building fails, so that no half-read set remains.
  assets.ClearScenePrefabs();
  assets.ClearSceneDefinitions();
  SceneLoader loader(world_, file, pj.lines);
  auto built = loader.BuildScene(pj.doc);
  if (!built) {
    assets.ClearScenePrefabs();
    assets.ClearSceneDefinitions();
    return MakeError(built.error());
  }
  if (pj.doc.contains("settings")) {
    // Readers run in order and the first problem ends the build; the objects built so far are then
    // destroyed with the local result. Without a settings section none is called.
    for (auto& reader : settingsReaders) {
      std::string problem = reader(pj.doc["settings"], file);
      if (!problem.empty()) return MakeError(problem);
    }
  }
  auto scene = std::make_unique<PreparedScene>();
  scene->built = std::move(built).value();
  if (pj.doc.contains("name") && pj.doc["name"].is_string()) scene->docName = pj.doc["name"].get<std::string>();
  return scene;
}

void SceneManager::Activate(PreparedScene& scene, std::string name, int index) {
  world_.DestroySceneObjects();
  std::vector<GameObject*> fresh;
  for (auto& r : scene.built.roots) {
    // The raw pointer is kept because ownership moves to the world on the next line.
    fresh.push_back(r.get());
    world_.AdoptRoot(std::move(r));
  }
  scene.built.roots.clear();
  activeName_ = std::move(name);
  activeIndex_ = index;
  ++loads_;
  // Comes after every root is adopted and the name and index are set, so code run as objects go
  // live finds the whole new scene. The callbacks follow once all are live.
  for (GameObject* g : fresh) world_.MakeLive(*g);
  for (auto& cb : onLoaded) cb(activeName_, activeIndex_);
}

}  // namespace sg
