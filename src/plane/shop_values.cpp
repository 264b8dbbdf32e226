#include "plane/shop_values.h"

#include "platform/prefs.h"
#include "platform/world.h"
#include "session/prefs_keys.h"
#include "session/scene_calls.h"

namespace game {
namespace {

// The gun shop's own default gun when no shop is in the scene.
constexpr int kDefaultGun = 0;

// The shop's field when the scene has the shop, else the saved key it writes.
int Read(sg::GameObject* holder, const char* type, const char* field, const char* key, int def, sg::World& world) {
  sg::Json v = ReadField(ComponentNamed(holder, type), field);
  if (v.is_number_integer()) return v.get<int>();
  return world.prefs().GetInt(key, def);
}

}  // namespace

int SelectedPlane(sg::GameObject* shop, sg::World& world) {
  return Read(shop, "PlaneShop", "selectedPlane", keys::planeNoPref.name, keys::planeNoPref.def, world);
}
int SelectedSkinKind(sg::GameObject* shop, sg::World& world) {
  return Read(shop, "PlaneShop", "skinKind", keys::planeSkinSelectNoPref.name, keys::planeSkinSelectNoPref.def, world);
}
int SelectedEpicSkin(sg::GameObject* shop, sg::World& world) {
  return Read(shop, "PlaneShop", "epicSkin", keys::planeEpicSkinNoPref.name, keys::planeEpicSkinNoPref.def, world);
}
int SelectedGun(sg::GameObject* gunShop, sg::World& world) {
  return Read(gunShop, "GunShop", "selectedGun", keys::gunNoPref, kDefaultGun, world);
}

}  // namespace game
