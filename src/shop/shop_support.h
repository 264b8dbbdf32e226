// Small helpers the shop components share: showing objects that may be gone, the player's
// level number, sounds, haptics and rewarded-ad requests through the game's optional services.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/game_object.h"
#include "platform/object.h"

namespace game {

class LevelInterface;

namespace shop {

inline void Show(const sg::Ref<sg::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}
inline void Show(sg::GameObject* go, bool on) {
  if (go && go->alive()) go->SetActive(on);
}

// The interface linked, else the scene's.
LevelInterface* InterfaceOf(const sg::Ref<LevelInterface>& linked);
// The zero-based level number: the interface's, else the saved one.
int LevelNumber(sg::World& world, const sg::Ref<LevelInterface>& linked);
void PlaySound(const std::string& name);
void VibrateSuccess();
// A rewarded ad for the placement; grant(true) runs only when it was earned and the owner is
// still there. Nothing is requested without the ad component.
void RequestReward(const std::string& placement, const sg::Object& owner, std::function<void(bool)> grant);

// An open shop panel leaves a window onto the stage, and the start menu beneath would show
// through it: the menu is hidden while a shop is open (covered remembers it) and comes back.
void CoverMenu(LevelInterface* ui, sg::Ref<sg::GameObject>& covered, bool cover);

// Hides every child of holder and shows child index (none when it is out of range).
void ShowOnlyChild(sg::Transform* holder, int index);

// Drops links to objects that are gone.
template <typename T>
void Prune(std::vector<sg::Ref<T>>& list) {
  std::erase_if(list, [](const sg::Ref<T>& r) { return !r; });
}
template <typename T>
void Remove(std::vector<sg::Ref<T>>& list, const T* item) {
  std::erase_if(list, [item](const sg::Ref<T>& r) { return !r || r.get() == item; });
}
template <typename T>
T* At(const std::vector<sg::Ref<T>>& list, int i) {
  return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)].get() : nullptr;
}

}  // namespace shop
}  // namespace game
