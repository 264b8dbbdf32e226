// A tiny shop scene for the tests: the player plane with six models, six epic extra parts per
// model and a normal blade; the showcase; the plane and skin shop with three tabs (six planes,
// three common skins, six epic skins); the gun shop with four guns; the interface; and the
// win panel's unlock meter with its offer, inactive until a test shows the win panel.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "common/test_world.h"
#include "platform/object.h"

namespace game {
class UnlockMeter;
class GunShop;
class ShopEntry;
class PlaneShop;
class ShopStage;
}  // namespace game

namespace game::test {

using Json = nlohmann::json;

inline constexpr int kPlanes = 6, kCommonSkins = 3, kEpicSkins = 6, kGuns = 4;

struct ShopSceneOptions {
  float meterShare = 0.5f;    // the designer's share per level
  bool withAds = true;        // the Services objects (ad component, sound, analytics)
};

Json ShopScene(const ShopSceneOptions& options = {});
// Loads the scene and runs its first frame; fails the test on a load error.
void LoadShop(sg::test::TestWorld& w, const ShopSceneOptions& options = {});

// Entry names (also their saved keys): "Jet0", "Common0", "Epic0", "Gun0".
std::string JetName(int i);
std::string CommonName(int i);
std::string EpicName(int i);
std::string GunName(int i);

PlaneShop& PlaneShopOf(sg::test::TestWorld& w);
GunShop& GunShopOf(sg::test::TestWorld& w);
ShopStage& StageOf(sg::test::TestWorld& w);
ShopEntry& Item(sg::test::TestWorld& w, const std::string& name);
// Shows the win panel so its meter begins, and lets its fill run.
sg::Ref<UnlockMeter> ShowWinPanel(sg::test::TestWorld& w);
bool Active(sg::test::TestWorld& w, const std::string& path);

}  // namespace game::test
