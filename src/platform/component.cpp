/*
 * Turns changes of a component's enabled flag into paired OnEnable and OnDisable calls, and hands
 * coroutines and delayed calls to the world, which it reaches through the owning object. The owner
 * must therefore be set before these methods are used. Calls by name go through the type's
 * description.
 */
#include "platform/component.h"

#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/world.h"

namespace sg {

// Relaxed order is enough, since callers need only distinct numbers; from 2048 on, ComponentCast
// skips its cache and uses dynamic_cast.
int detail::NextCastIndex() {
  static std::atomic<int> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }
World& Component::world() const { return owner_->world(); }

bool Component::isActiveAndEnabled() const { return enabled_ && owner_->activeInHierarchy(); }
bool Component::CompareTag(std::string_view tag) const { return owner_->CompareTag(tag); }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // In these states only the flag changes and no hook runs.
  if (!owner_->live_ || owner_->isAsset_ || !awakened_ || destroyed_) return;
  if (on && owner_->activeInHierarchy() && !enableCalled_) {
    // Set before the hook, so an OnEnable that disables its own component still gets its
    // OnDisable.
    enableCalled_ = true;
    OnEnable();
    if (!started_) world().QueueStart(*this);
  } else if (!on && enableCalled_) {
    enableCalled_ = false;
    OnDisable();
  }
}

SequenceHandle Component::StartCoroutine(Sequence seq) {
  // Like the runtime it stands in for: an inactive object cannot start a sequence.
  if (!owner_->activeInHierarchy() || destroyed_) {
    log::Warn("{}: {} started a timed sequence while inactive; ignored", owner_->path(), type_ ? type_->name : "?");
    return {};
  }
  return world().sequences().Start(this, lifetime(), std::move(seq));
}

void Component::StopCoroutine(SequenceHandle h) { world().sequences().Stop(h); }
void Component::StopAllCoroutines() { world().sequences().StopAll(this); }

// The name is copied because the caller's view may not outlive the delay.
void Component::Invoke(std::string_view method, float delay) { world().ScheduleInvoke(*this, std::string(method), delay, -1.0f); }
void Component::InvokeRepeating(std::string_view method, float delay, float rate) {
  world().ScheduleInvoke(*this, std::string(method), delay, rate);
}
void Component::CancelInvoke(std::string_view method) { world().CancelInvoke(*this, method); }
void Component::CancelInvoke() { world().CancelInvoke(*this, {}); }
bool Component::IsInvoking(std::string_view method) const { return world().IsInvoking(*this, method); }

bool Component::CallMethod(std::string_view method, const MethodArg& arg) {
  const MethodInfo* m = type_ ? type_->FindMethod(method) : nullptr;
  if (!m) {
    log::Warn("{}: {} has no method \"{}\"", owner_->path(), type_ ? type_->name : "?", method);
    return false;
  }
  // fromComponent first casts to the concrete type, whose address can differ from the Component
  // base's.
  m->call(type_->fromComponent(this), arg);
  return true;
}

}  // namespace sg
