// Small components that record what the engine did to them.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/game_object.h"

namespace sg::test {

// Appends "<name>:<Hook>" to a shared log for every lifecycle call.
class Probe : public Component {
 public:
  static void Reflect(TypeBuilder<Probe>& r);
  static std::vector<std::string>& Log();

  std::string label = "probe";
  int count = 0;
  float speed = 1.0f;
  int updates = 0;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

  void Ping();
  void Add(int n) { count += n; }

 private:
  void Note(const char* hook);
};

// Links of every kind, for loader and clone tests.
class Linker : public Component {
 public:
  static void Reflect(TypeBuilder<Linker>& r);
  Ref<GameObject> target;
  Ref<Transform> node;
  Ref<Probe> probe;
  std::vector<Ref<GameObject>> many;
};

}  // namespace sg::test
