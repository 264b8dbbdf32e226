// A fresh world per test, with an in-memory store, a hand-driven clock and helpers to load a
// tiny scene from text.
#pragma once

#include <string>
#include <string_view>

#include "platform/game_object.h"
#include "platform/prefs.h"
#include "platform/result.h"
#include "platform/scene.h"
#include "platform/world.h"

namespace sg::test {

inline constexpr float kFrame = 1.0f / 60.0f;

class TestWorld {
 public:
  explicit TestWorld(std::uint64_t seed = 1);

  World& operator*() { return world; }
  World* operator->() { return &world; }

  // Loads a scene given as JSON text; file names it in messages.
  Result<void> Load(std::string_view json, const std::string& file = "test.json");
  void Frames(int n, float dt = kFrame);
  // Steps frames of dt until the given real seconds have passed.
  void Seconds(float s, float dt = kFrame);
  GameObject* Find(std::string_view path) { return world.Find(path); }

  World world;
};

// The data folder of the repository (for tests that read shipped data).
std::string DataDir();

}  // namespace sg::test
