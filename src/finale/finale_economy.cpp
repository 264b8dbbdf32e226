/*
 * Finds the first live component on the linked object that implements the economy interface, or
 * null.
 */
#include "finale/finale_economy.h"

namespace game {

FinaleEconomy* EconomyOf(const sg::Ref<sg::GameObject>& eM) {
  sg::GameObject* go = eM.get();
  if (!go) return nullptr;
  for (auto& c : go->components())
    if (c->alive())
      if (auto* e = dynamic_cast<FinaleEconomy*>(c.get())) return e;
  return nullptr;
}

}  // namespace game
