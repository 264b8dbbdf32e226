/*
 * Hands out emojis from two lists, drawing at random and removing what is drawn. Start rolls the
 * number of callers, which is zero until then, so CallForHelp must come after it. A list that has
 * run dry simply shows nothing more.
 */
#include "fight/hostage_scene.h"

#include <algorithm>

#include "fight/hostage.h"
#include "platform/field_traits.h"
#include "platform/world.h"

namespace game {

namespace {
// Takes a uniformly random entry out of the list (null when it is empty).
sg::GameObject* TakeRandom(sg::World& world, std::vector<sg::Ref<sg::GameObject>>& list) {
  // Entries whose object is gone are dropped first, so the draw cannot land on a null one.
  std::erase_if(list, [](const sg::Ref<sg::GameObject>& g) { return !g; });
  if (list.empty()) return nullptr;
  const int i = world.random().Range(0, static_cast<int>(list.size()));
  sg::GameObject* g = list[static_cast<std::size_t>(i)].get();
  list.erase(list.begin() + i);
  return g;
}
}  // namespace

void HostageScene::Reflect(sg::TypeBuilder<HostageScene>& r) {
  r.Field("maxCalling", &HostageScene::maxCalling).Min(2);
  r.Field("hostages", &HostageScene::hostages);
  r.Field("helpEmojis", &HostageScene::helpEmojis);
  r.Field("fearEmojis", &HostageScene::fearEmojis);
  r.Method("CallForHelp", &HostageScene::CallForHelp);
  r.Method("ShowInterface", &HostageScene::ShowInterface);
  r.Method("CelebrateWin", &HostageScene::CelebrateWin);
  r.Method("SaveHostageCount", &HostageScene::SaveHostageCount);
}

// The upper end of Range is excluded, hence the + 1: a maxCalling of 4 gives 2, 3 or 4.
void HostageScene::Start() { callingCount_ = world().random().Range(2, maxCalling + 1); }

void HostageScene::CallForHelp() {
  // The first n in list order call; a roll of 3 with 2 hostages lets both call.
  const int n = std::min(callingCount_, static_cast<int>(hostages.size()));
  for (int i = 0; i < n; ++i)
    if (Hostage* h = hostages[static_cast<std::size_t>(i)].get()) ShowHelpEmoji(h);
}

void HostageScene::ShowHelpEmoji(Hostage* hostage) {
  if (!hostage) return;
  sg::GameObject* e = TakeRandom(world(), helpEmojis);
  if (!e) return;
  sg::Transform* head = hostage->ShowOverHead(e);
  e->transform().SetParent(head, false);
  e->transform().SetLocalPosition(sg::Vector3::zero());
  e->SetActive(true);
}

void HostageScene::ShowFearEmoji(GroundPerson*) {
  sg::GameObject* e = TakeRandom(world(), fearEmojis);
  if (!e) return;
  e->transform().SetLocalPosition(sg::Vector3::zero());
  e->SetActive(true);
}

SG_REGISTER_COMPONENT(HostageScene)

}  // namespace game
