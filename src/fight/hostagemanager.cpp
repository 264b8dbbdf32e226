/*
 * Draws at start how many hostages call for help, then hands out emojies from two lists, removing
 * each one as it is used. StartHelp relies on that draw, so before Start it does nothing.
 */
#include "fight/hostagemanager.h"

#include <algorithm>

#include "fight/hostage_troops.h"
#include "platform/field_traits.h"
#include "platform/world.h"

namespace game {

namespace {
// Takes a uniformly random entry out of the list (null when it is empty).
sg::GameObject* TakeRandom(sg::World& world, std::vector<sg::Ref<sg::GameObject>>& list) {
  // Emojies destroyed elsewhere are dropped first, so the draw cannot land on an empty entry.
  std::erase_if(list, [](const sg::Ref<sg::GameObject>& g) { return !g; });
  if (list.empty()) return nullptr;
  const int i = world.random().Range(0, static_cast<int>(list.size()));
  sg::GameObject* g = list[static_cast<std::size_t>(i)].get();
  list.erase(list.begin() + i);
  return g;
}
}  // namespace

void hostagemanager::Reflect(sg::TypeBuilder<hostagemanager>& r) {
  r.Field("hostageCount", &hostagemanager::hostageCount).Min(2);
  r.Field("hostages", &hostagemanager::hostages);
  r.Field("helpPart", &hostagemanager::helpPart);
  r.Field("afraidEm", &hostagemanager::afraidEm);
  r.Method("StartHelp", &hostagemanager::StartHelp);
  r.Method("ActivateUI", &hostagemanager::ActivateUI);
  r.Method("CelebrateWin", &hostagemanager::CelebrateWin);
  r.Method("SaveHostageCount", &hostagemanager::SaveHostageCount);
}

// The upper bound is exclusive, hence the + 1: a hostageCount of 4 gives 2, 3 or 4.
void hostagemanager::Start() { currentHostageCount = world().random().Range(2, hostageCount + 1); }

void hostagemanager::StartHelp() {
  // Goes through the list from the front, and a short list lowers the number.
  const int n = std::min(currentHostageCount, static_cast<int>(hostages.size()));
  for (int i = 0; i < n; ++i)
    if (hostageTroops* h = hostages[static_cast<std::size_t>(i)].get()) SethelpEmojies(h);
}

void hostagemanager::SethelpEmojies(hostageTroops* hP) {
  if (!hP) return;
  sg::GameObject* e = TakeRandom(world(), helpPart);
  // Once the list is used up, the hostage keeps whatever emoji it has.
  if (!e) return;
  sg::Transform* head = hP->SetEmojies(e);
  e->transform().SetParent(head, false);
  // Zeroed after the parent is set, so that the offset is measured from the head.
  e->transform().SetLocalPosition(sg::Vector3::zero());
  e->SetActive(true);
}

void hostagemanager::AfraidEmojies(enemyscript*) {
  sg::GameObject* e = TakeRandom(world(), afraidEm);
  if (!e) return;
  e->transform().SetLocalPosition(sg::Vector3::zero());
  e->SetActive(true);
}

SG_REGISTER_COMPONENT(hostagemanager)

}  // namespace game
