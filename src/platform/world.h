// The running game: every object of the loaded scene, the clock, the random generator, the
// saved-progress store and the engine services, stepped one frame at a time. Tests make a
// fresh world each; nothing here is global.
//
// A frame, in order: scene switch requested last frame; systems' PreUpdate (input); Start of
// newly active components; fixed steps (FixedUpdate, then systems' FixedStep: physics and
// triggers); Update; systems' Update (animators, tweens, navigation); timed sequences;
// delayed calls; LateUpdate; systems' LateUpdate (camera); delayed and pending destroys.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/game_object.h"
#include "platform/random.h"
#include "platform/sequence.h"
#include "platform/time.h"

namespace sg {

class AssetStore;
class Prefs;
class SceneManager;
class World;

// An engine service with hooks into the frame (physics, tweens, input, ...).
class System {
 public:
  virtual ~System() = default;
  virtual void PreUpdate(World&) {}
  virtual void FixedStep(World&) {}
  virtual void Update(World&) {}
  virtual void LateUpdate(World&) {}
  virtual void EndFrame(World&) {}
  // Called before the objects of a scene that is being replaced are destroyed.
  virtual void OnSceneUnload(World&) {}
  // Called once when the world is torn down, before any of its objects are destroyed.
  virtual void OnWorldDestroy(World&) {}
};

namespace detail {
std::size_t NextServiceSlot();
template <typename S>
std::size_t ServiceSlot() {
  static const std::size_t slot = NextServiceSlot();
  return slot;
}
}  // namespace detail

struct WorldOptions {
  std::uint64_t seed = 1;
  // Folder of scenes, prefabs and tables; empty: the SG_DATA_DIR variable, else "data".
  std::string dataDir;
};

class World {
 public:
  explicit World(WorldOptions options = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Objects -------------------------------------------------------------------------------
  GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
  // Clones an object (a prefab template or a scene object) with its subtree and components;
  // links inside the clone point to the clone's own parts.
  GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
  GameObject* Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                          Transform* parent = nullptr);
  // A copy that is not yet in the world nor live (the scene loader builds prefab instances so).
  std::unique_ptr<GameObject> CloneDetached(const GameObject& original);
  // Recomputes activeInHierarchy over a subtree without running hooks.
  static void RefreshActiveFlags(GameObject& go, bool parentActive);
  template <typename T>
  T* Instantiate(const T& componentOf, Transform* parent = nullptr) {
    GameObject* go = Instantiate(componentOf.gameObject(), parent);
    return go ? go->template GetComponent<T>() : nullptr;
  }
  // Deferred to the end of the frame (or after delay seconds of scaled time).
  void Destroy(GameObject* go, float delay = 0);
  void Destroy(Component* c, float delay = 0);
  void DontDestroyOnLoad(GameObject* go);

  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  // "/A/B" or "A/B" from the roots, or a plain name searched everywhere (active objects first).
  GameObject* Find(std::string_view pathOrName) const;
  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (auto& r : roots_)
      if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& r : roots_) r->AppendComponentsInChildren(out, includeInactive);
    return out;
  }
  std::size_t objectCount() const;
  // How many components of exactly this type have woken (Awake) in this world: a cache of
  // such components learns from a changed count that it must look again.
  std::uint64_t awakenings(const TypeInfo& type) const;

  // Frame -----------------------------------------------------------------------------------
  // Runs one frame that lasted dt real seconds.
  void Step(float dt);
  // Runs frames of dt until the given real seconds have passed.
  void Advance(float seconds, float dt = 1.0f / 60.0f);
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Random& random() { return random_; }
  // The run's seed; services that need draws of their own derive generators from it.
  std::uint64_t seed() const { return options_.seed; }
  SequenceScheduler& sequences() { return sequences_; }
  const std::string& dataDir() const { return dataDir_; }

  // A fatal problem (a scene that cannot load) stops the game; the app reads it after Step.
  void Fail(std::string message);
  const std::string& failure() const { return failure_; }
  bool failed() const { return !failure_.empty(); }

  // Services ------------------------------------------------------------------------------
  template <typename S>
  S* TryGet() const {
    std::size_t slot = detail::ServiceSlot<S>();
    return slot < services_.size() ? static_cast<S*>(services_[slot].ptr) : nullptr;
  }
  template <typename S>
  S& Get() const {
    S* s = TryGet<S>();
    SG_ASSERT(s, "engine service not installed");
    return *s;
  }
  // Installs a service the world owns. Systems also get the frame hooks, in install order.
  template <typename S>
  S& Install(std::unique_ptr<S> service) {
    S& ref = *service;
    SetSlot(detail::ServiceSlot<S>(), service.get());
    if constexpr (std::is_base_of_v<System, S>) systems_.push_back(service.get());
    owned_.push_back(std::shared_ptr<void>(service.release(), [](void* p) { delete static_cast<S*>(p); }));
    return ref;
  }
  // Makes a service reachable without giving it to the world (it must outlive the world).
  template <typename S>
  void Provide(S* service) {
    SetSlot(detail::ServiceSlot<S>(), service);
  }
  template <typename S>
  void AddSystem(S& system) {
    systems_.push_back(&system);
  }

  Prefs& prefs() const;
  SceneManager& scenes() const { return *scenes_; }
  AssetStore& assets() const { return *assets_; }

  // Delayed calls ---------------------------------------------------------------------------
  void ScheduleInvoke(Component& owner, std::string method, float delay, float repeat);
  void CancelInvoke(const Component& owner, std::string_view method);  // empty: all of owner's
  bool IsInvoking(const Component& owner, std::string_view method) const;
  // Runs fn after delay seconds of scaled time (engine use; tied to owner's life if given).
  void After(float delay, std::function<void()> fn, const Object* owner = nullptr);

  // Frame-loop internals used by components and the loader.
  void RegisterComponent(Component& c);
  void MakeLive(GameObject& root);
  // Destroys every root not marked to survive loads (scene switch).
  void DestroySceneObjects();
  void AdoptRoot(std::unique_ptr<GameObject> go);
  std::unique_ptr<GameObject> ReleaseRoot(GameObject* go);
  void QueueStart(Component& c) { startQueue_.push_back(&c); }

 private:
  struct ServiceSlot {
    void* ptr = nullptr;
  };
  struct Invocation {
    Component* owner;
    std::shared_ptr<Lifetime> life;
    std::string method;
    double due;
    float repeat;  // < 0: once
    std::uint64_t order;
    bool cancelled = false;
  };
  struct Delayed {
    std::function<void()> fn;
    std::shared_ptr<Lifetime> life;  // empty: no owner
    bool hasOwner;
    double due;
  };
  struct DelayedDestroy {
    Ref<GameObject> go;
    Component* comp;
    std::shared_ptr<Lifetime> compLife;
    double due;
  };

  void SetSlot(std::size_t slot, void* p);
  GameObject* InstantiateImpl(const GameObject& original, Transform* parent, const Vector3* position,
                              const Quaternion* rotation);
  void RunStarts();
  void RunFixedSteps();
  void RunInvokes();
  void RunDelayed();
  void ProcessDestroys();
  void DestroyNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  void CompactLists();

  WorldOptions options_;
  std::string dataDir_;
  Time time_;
  Random random_;
  SequenceScheduler sequences_;
  std::string failure_;

  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<Component*> updaters_, lateUpdaters_, fixedUpdaters_;
  std::vector<Component*> startQueue_;
  std::vector<Ref<GameObject>> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<Invocation> invokes_;
  std::vector<Delayed> delayed_;
  std::uint64_t invokeOrder_ = 0;
  std::unordered_map<const TypeInfo*, std::uint64_t> awakenings_;
  bool listsDirty_ = false;
  double fixedAccumulator_ = 0;

  std::vector<ServiceSlot> services_;
  std::vector<System*> systems_;
  std::vector<std::shared_ptr<void>> owned_;
  std::unique_ptr<SceneManager> scenes_;
  std::unique_ptr<AssetStore> assets_;
  Prefs* prefs_ = nullptr;
  std::unique_ptr<Prefs> ownedPrefs_;

 public:
  // The saved-progress store; without one the world keeps an in-memory store.
  void SetPrefs(Prefs* prefs) { prefs_ = prefs; }
};

}  // namespace sg
