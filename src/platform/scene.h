// The build list and scene switching. data/scenes/index.json maps build indices and names to
// scene files; loading a scene destroys every object except those marked to survive loads.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/result.h"

namespace sg {

class World;
struct PreparedScene;

struct BuildEntry {
  int index = 0;
  std::string name;
  std::string file;  // relative to the data folder
};

// Progress of a background load; done once the new scene is in place.
struct AsyncOperation {
  bool isDone = false;
  float progress = 0;
};

class SceneManager {
 public:
  explicit SceneManager(World& world);
  ~SceneManager();

  Result<void> LoadBuildList(const std::string& path);
  void SetBuildList(std::vector<BuildEntry> entries) { build_ = std::move(entries); }
  const std::vector<BuildEntry>& buildList() const { return build_; }
  const BuildEntry* FindEntry(std::string_view nameOrIndex) const;
  const BuildEntry* FindEntry(int index) const;

  // Switches at the end of this frame.
  void LoadScene(std::string_view name);
  void LoadScene(int buildIndex);
  // Switches at the end of the next frame; the old scene runs meanwhile.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);

  // Loads at once (start-up, tests). On error nothing changes.
  Result<void> LoadNow(const BuildEntry& entry);
  Result<void> LoadNow(std::string_view nameOrIndex);
  // A scene given as text (tests, tools); file names the text in messages.
  Result<void> LoadText(std::string_view text, const std::string& file, std::string name = "", int index = -1);
  // Reads, builds and checks a scene of the build list without bringing it to life; the next
  // LoadNow of that entry only makes it live. The program checks its first scene this way
  // before it opens the saved progress. On error nothing is kept.
  Result<void> Prepare(std::string_view nameOrIndex);
  bool prepared() const { return prepared_ != nullptr; }

  const std::string& activeName() const { return activeName_; }
  int activeIndex() const { return activeIndex_; }
  int loadsCompleted() const { return loads_; }
  bool loadPending() const { return pending_.has_value(); }

  // Read a scene's "settings" (render settings, ...); return what is wrong or "". Called once
  // the scene has built, before it replaces the old one.
  std::vector<std::function<std::string(const nlohmann::json& settings, const std::string& file)>> settingsReaders;
  // Called with each scene that has just become active.
  std::vector<std::function<void(const std::string& name, int index)>> onLoaded;

  // One section of a scene's settings ("render", "physics", ...). parse reads the section when
  // the scene has it and returns what is wrong or ""; apply gets the parsed value once the load
  // that read it has completed (the reader runs before the scene replaces the old one, and the
  // load may still fail), or nothing for a scene without the section.
  template <class T>
  void AddSettingsSection(std::string key,
                          std::function<std::string(const nlohmann::json& section, const std::string& file, T& out)> parse,
                          std::function<void(const std::optional<T>& value)> apply) {
    struct Pending {
      std::optional<T> value;
      int forLoad = -1;
    };
    auto pending = std::make_shared<Pending>();
    settingsReaders.push_back([this, pending, key, parse = std::move(parse)](const nlohmann::json& settings,
                                                                          const std::string& file) -> std::string {
      pending->value.reset();
      if (!settings.is_object() || !settings.contains(key)) return {};
      T next{};
      if (auto err = parse(settings[key], file, next); !err.empty()) return err;
      pending->value = std::move(next);
      pending->forLoad = loadsCompleted() + 1;
      return {};
    });
    onLoaded.push_back([this, pending, apply = std::move(apply)](const std::string&, int) {
      if (!(pending->value && pending->forLoad == loadsCompleted())) pending->value.reset();
      apply(pending->value);
      pending->value.reset();
    });
  }

  // Runs a requested switch whose time has come (the world calls this at the end of a frame).
  void ProcessPending();

 private:
  struct Pending {
    BuildEntry entry;
    int framesLeft;
    std::shared_ptr<AsyncOperation> op;
  };
  void Request(const BuildEntry* e, std::string_view what, int frames, std::shared_ptr<AsyncOperation> op);
  Result<std::unique_ptr<PreparedScene>> Build(std::string_view text, const std::string& file);
  void Activate(PreparedScene& scene, std::string name, int index);

  World& world_;
  std::unique_ptr<PreparedScene> prepared_;
  std::vector<BuildEntry> build_;
  std::optional<Pending> pending_;
  std::string activeName_;
  int activeIndex_ = -1;
  int loads_ = 0;
};

}  // namespace sg
