// Base of everything a scene holds, and Ref<T>: a link to an object that knows whether the
// object still exists. Game code keeps links to objects that may have been destroyed and
// asks "is a live instance stored?", so a Ref that outlives its target reads as empty.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

#include "platform/assert.h"

namespace sg {

struct Lifetime {
  bool alive = true;
};

class Object {
 public:
  Object() : life_(std::make_shared<Lifetime>()) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { life_->alive = false; }

  bool alive() const { return life_->alive; }
  const std::shared_ptr<Lifetime>& lifetime() const { return life_; }

 protected:
  void MarkDestroyed() { life_->alive = false; }

 private:
  std::shared_ptr<Lifetime> life_;
};

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p) {
    if (p) life_ = p->lifetime();
  }
  template <typename U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
  Ref(const Ref<U>& o) : ptr_(o.get()) {
    if (ptr_) life_ = o.lifetime();
  }

  explicit operator bool() const { return ptr_ && life_->alive; }
  T* get() const { return (ptr_ && life_->alive) ? ptr_ : nullptr; }
  T* operator->() const {
    SG_ASSERT(ptr_ && life_->alive, "use of a destroyed or empty object link");
    return ptr_;
  }
  T& operator*() const { return *operator->(); }
  // The raw target even if it is gone; only for identity checks and dumps.
  T* raw() const { return ptr_; }
  const std::shared_ptr<Lifetime>& lifetime() const { return life_; }
  void reset() {
    ptr_ = nullptr;
    life_.reset();
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<Lifetime> life_;
};

}  // namespace sg
