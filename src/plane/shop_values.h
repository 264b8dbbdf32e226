// The player's plane, skin and gun choice. The shops own these values; a scene without a shop
// reads the saved keys the shops write, with their defaults.
#pragma once

namespace sg {
class GameObject;
class World;
}  // namespace sg

namespace game {

// "planeNoPref": the plane model in use.
int SelectedPlane(sg::GameObject* shop, sg::World& world);
// "planeSkinSelectNoPref": 1 when an epic skin is worn, 0 for a common one.
int SelectedSkinKind(sg::GameObject* shop, sg::World& world);
// "planeEpicSkinNoPref": the epic skin worn.
int SelectedEpicSkin(sg::GameObject* shop, sg::World& world);
// "gunNoPref": the gun number in use.
int SelectedGun(sg::GameObject* gunShop, sg::World& world);

}  // namespace game
