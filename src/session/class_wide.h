// Class-wide values that outlive a scene (the open-shop flag, the rate-us prompt shown, the
// settings switches) are kept by the world rather than in statics, so every run of the game
// and every test starts from the values a fresh program has.
#pragma once

#include <memory>

#include "platform/world.h"

namespace game {

template <typename T>
T& ClassWide(sg::World& world) {
  if (T* t = world.TryGet<T>()) return *t;
  return world.Install(std::make_unique<T>());
}

}  // namespace game
