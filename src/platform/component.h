// A behaviour attached to a game object. The world calls its lifecycle hooks in creation
// order: Awake when it first becomes active, OnEnable/OnDisable on activation changes, Start
// on the first frame it is active ("when the level begins"), Update every frame, FixedUpdate
// every physics step, the trigger hooks on contacts, OnDestroy at the end.
//
// Lifecycle overrides must be public: registration detects which hooks a type overrides so
// that the frame loop only visits components that do something per frame.
#pragma once

#include <string>
#include <string_view>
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

  GameObject* owner_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool awakened_ = false;
  bool started_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not
  bool destroyed_ = false;
};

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
