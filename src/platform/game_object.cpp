/*
 * Runs component lifecycles and spreads activation through the object tree. SetActive recomputes
 * the hierarchy flag, RefreshHierarchyActive hands a change on to the children, and RunActivation
 * calls the component hooks. AddComponent gives a late arrival the same Awake, OnEnable and queued
 * start. Hooks can re-enter this code, so flags are set before each call and read again
 * afterwards.
 */
#include "platform/game_object.h"

#include "platform/world.h"

namespace sg {

GameObject::GameObject(World& world, std::string name) : world_(world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() {
  // Children go first so that their links to us are dead before we are.
  transform_.children_.clear();
  components_.clear();
}

Component* GameObject::AddComponent(const TypeInfo& type) {
  SG_ASSERT(type.create, "component type cannot be created");
  std::unique_ptr<Component> c = type.create();
  c->owner_ = this;
  c->type_ = &type;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  // On an inactive object the component stays asleep until RunActivation finds awakened_ still
  // false.
  if (live_ && !isAsset_ && activeInHierarchy_) {
    raw->awakened_ = true;
    world_.RegisterComponent(*raw);
    raw->Awake();
    // Awake may have switched the object off, or disabled, destroyed or already enabled the
    // component.
    if (activeInHierarchy_ && raw->enabled_ && !raw->destroyed_ && !raw->enableCalled_) {
      raw->enableCalled_ = true;
      raw->OnEnable();
      if (!raw->started_) world_.QueueStart(*raw);
    }
  }
  return raw;
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
  for (auto& c : components_)
    if (!c->destroyed_ && type.isInstance && type.isInstance(c.get())) return c.get();
  return nullptr;
}

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  const Transform* p = transform_.parent();
  // A root has no parent to hold it back, so it counts as being under an active one.
  RefreshHierarchyActive(p ? p->gameObject().activeInHierarchy_ : true);
}

void GameObject::RefreshHierarchyActive(bool parentActive) {
  bool now = parentActive && activeSelf_;
  // Under an inactive parent, SetActive(true) changes activeSelf_ alone: the result stays false
  // and no hook runs.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  if (live_ && !isAsset_) RunActivation(now);
  // Callbacks may add or remove children; walk by index.
  for (std::size_t i = 0; i < transform_.children_.size(); ++i)
    transform_.children_[i]->RefreshHierarchyActive(activeInHierarchy_);
}

void GameObject::RunActivation(bool nowActive) {
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroyed_) continue;
    if (nowActive) {
      // An earlier hook in this loop may have deactivated the object again, so the remaining
      // components must not wake.
      if (!activeInHierarchy_) return;
      if (!c->awakened_) {
        c->awakened_ = true;
        world_.RegisterComponent(*c);
        c->Awake();
      }
      if (activeInHierarchy_ && c->enabled_ && !c->enableCalled_ && !c->destroyed_) {
        c->enableCalled_ = true;
        c->OnEnable();
        if (!c->started_) world_.QueueStart(*c);
      }
    } else {
      if (c->enableCalled_) {
        c->enableCalled_ = false;
        c->OnDisable();
      }
      world_.sequences().StopAll(c);
    }
  }
}

std::string GameObject::path() const {
  std::string p = "/" + name_;
  for (const Transform* t = transform_.parent(); t; t = t->parent()) p = "/" + t->gameObject().name() + p;
  return p;
}

}  // namespace sg
