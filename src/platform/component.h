// A behaviour attached to a game object. The world calls its lifecycle hooks in creation
// order: Awake when it first becomes active, OnEnable/OnDisable on activation changes, Start
// on the first frame it is active ("when the level begins"), Update every frame, FixedUpdate
// every physics step, the trigger hooks on contacts, OnDestroy at the end.
//
// Lifecycle overrides must be public: registration detects which hooks a type overrides so
// that the frame loop only visits components that do something per frame.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/object.h"
#include "platform/sequence.h"
#include "platform/type_registry.h"

namespace sg {

class Collider;
class GameObject;
class Transform;
class World;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  World& world() const;
  const TypeInfo& type() const { return *type_; }

  bool enabled() const { return enabled_; }
  // Destroy was called on it; it goes at the end of the frame.
  bool destroyed() const { return destroyed_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;
  bool CompareTag(std::string_view tag) const;

  // Lifecycle hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerStay(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}

  template <typename T>
  T* GetComponent() const;
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInParent() const;
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  // Timed sequences owned by this component; they stop when it is destroyed or its object
  // is deactivated. The sequence runs at once up to its first wait.
  SequenceHandle StartCoroutine(Sequence seq);
  void StopCoroutine(SequenceHandle h);
  void StopAllCoroutines();

  // Delayed calls of this component's methods by their registered name, in scaled time.
  void Invoke(std::string_view method, float delay);
  void InvokeRepeating(std::string_view method, float delay, float rate);
  void CancelInvoke(std::string_view method);
  void CancelInvoke();
  bool IsInvoking(std::string_view method) const;
  // Calls a registered method now (buttons and animation events use this). False if unknown.
  bool CallMethod(std::string_view method, const MethodArg& arg = {});

 private:
  friend class GameObject;
  friend class World;
  friend class SceneLoader;
  template <typename T>
  friend T* ComponentCast(Component* c);

  GameObject* owner_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool awakened_ = false;
  bool started_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not
  bool destroyed_ = false;
};

namespace detail {

// Component lookups ask "is this component a T?" many times a frame (the interface's layout
// alone asks each object for its canvas and rect every frame), and a failed dynamic_cast walks
// the whole class tree. The answer depends only on the component's own type, so it is asked
// once per pair of types and kept: for each T, one byte per component type (0 not yet asked,
// 1 not a T, 2 a T), indexed by TypeInfo::castIndex.
inline constexpr int kCastCacheTypes = 2048;
int NextCastIndex();

template <typename T>
struct CastCache {
  static inline std::atomic<unsigned char> known[kCastCacheTypes] = {};
};

template <typename T>
concept StaticDowncast = std::is_base_of_v<Component, T> && requires(Component* c) { static_cast<T*>(c); };

}  // namespace detail

// dynamic_cast<T*>(c), with the answer for c's type kept after the first time.
template <typename T>
T* ComponentCast(Component* c) {
  if constexpr (detail::StaticDowncast<T>) {
    const int i = c->type_ ? c->type_->castIndex : -1;
    if (i >= 0 && i < detail::kCastCacheTypes) {
      std::atomic<unsigned char>& slot = detail::CastCache<T>::known[i];
      const unsigned char k = slot.load(std::memory_order_relaxed);
      if (k == 2) return static_cast<T*>(c);
      if (k == 1) return nullptr;
      T* t = dynamic_cast<T*>(c);
      slot.store(t ? 2 : 1, std::memory_order_relaxed);
      return t;
    }
  }
  return dynamic_cast<T*>(c);
}

template <typename T>
const TypeInfo& TypeOf() {
  // Filled on first use. Two types that link each other (a manager and its interface) meet
  // their own description half filled while it is being filled, which is enough to name it.
  static TypeInfo* const storage = new TypeInfo();  // lives for the program, like the type itself
  static bool filling = false;
  if (filling) return *storage;
  static const TypeInfo* info = [] {
    filling = true;
    auto* ti = storage;
    TypeBuilder<T> b(*ti);
    if constexpr (Reflected<T>) T::Reflect(b);
    if constexpr (std::is_base_of_v<Component, T>) {
      if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        ti->create = [] { return std::unique_ptr<Component>(new T()); };
      ti->fromComponent = [](Component* c) -> void* { return static_cast<T*>(c); };
      ti->castIndex = detail::NextCastIndex();
      ti->isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
      ti->hasUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
      ti->hasLateUpdate = !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
      ti->hasFixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
      using TriggerCall = void (Component::*)(Collider&);
      ti->hasTriggerEnter = !std::is_same_v<decltype(&T::OnTriggerEnter), TriggerCall>;
      ti->hasTriggerStay = !std::is_same_v<decltype(&T::OnTriggerStay), TriggerCall>;
      ti->hasTriggerExit = !std::is_same_v<decltype(&T::OnTriggerExit), TriggerCall>;
    }
    filling = false;
    return ti;
  }();
  return *info;
}

// Sets the type name of a reflected type. Use once per type, in its .cpp, through the macros.
template <typename T>
struct TypeNamer {
  explicit TypeNamer(const char* name) { const_cast<TypeInfo&>(TypeOf<T>()).name = name; }
};

}  // namespace sg

// Registers a component type under its C++ name so scene files can add it.
#define SG_REGISTER_COMPONENT(T)                                              \
  namespace {                                                                 \
  const ::sg::TypeNamer<T> sg_namer_##T(#T);                                  \
  const bool sg_registered_##T = ::sg::Registry::Get().Register(&::sg::TypeOf<T>()); \
  }

// Names a plain data type (level data records) for errors and dumps.
#define SG_REGISTER_STRUCT(T) \
  namespace {                 \
  const ::sg::TypeNamer<T> sg_namer_##T(#T); \
  }
