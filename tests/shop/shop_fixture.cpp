#include "shop/shop_fixture.h"

#include <gtest/gtest.h>

#include "economy/reward_loader.h"
#include "platform/world.h"
#include "shop/gunshopmanager.h"
#include "shop/shop_items.h"
#include "shop/shop_obj.h"
#include "shop/shopmanager.h"

namespace game::test {
namespace {

Json Renderer() { return {{"type", "MeshRenderer"}, {"mesh", "Cube"}}; }

Json Child(const std::string& name, bool active = true, Json components = Json::array()) {
  return {{"name", name}, {"active", active}, {"components", std::move(components)}};
}

// Plane models P0..P5, extra parts S0..S5/P0..P5 and a blade, as the player plane and the
// showcase both carry them.
Json PlaneParts(const std::string& models, const std::string& extras) {
  Json planes = Json::array(), skins = Json::array();
  for (int p = 0; p < kPlanes; ++p) planes.push_back(Child("P" + std::to_string(p), p == 0, {Renderer()}));
  for (int s = 0; s < kEpicSkins; ++s) {
    Json parts = Json::array();
    for (int p = 0; p < kPlanes; ++p) parts.push_back(Child("P" + std::to_string(p), false, {Renderer()}));
    Json skin = Child("S" + std::to_string(s));
    skin["children"] = parts;
    skins.push_back(skin);
  }
  Json m = Child(models), e = Child(extras);
  m["children"] = planes;
  e["children"] = skins;
  return Json::array({m, e, Child("Blade", true, {Renderer()})});
}

Json Paths(const std::string& prefix, int n) {
  Json out = Json::array();
  for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

Json Entry(const std::string& name, Json fields) {
  Json item = {{"type", "shopItems"}, {"sM", "/Shop"}, {"gsM", "/GunShop"}, {"UI", "/UI"}, {"sO", "/Stage"},
               {"ActiveObj", "Active"}, {"lockObj", "Lock"}, {"ButtonObj", "Buttons"},
               {"MoneyBuyButton", "Buttons/Coins"}, {"BuyButtonPriceText", "Buttons/Coins/Price"},
               {"LockedLevelObj", "Level"}, {"LockedLevelText", "Level/Text"}, {"SelectedImg", "Selected"},
               {"Indicator", "Badge"}, {"BroughtObj", "Owned"}};
  item.update(fields);
  Json coins = Child("Coins", true, {{{"type", "Button"}}});
  coins["children"] = Json::array({Child("Price", true, {{{"type", "Text"}}})});
  Json buttons = Child("Buttons", false);
  buttons["children"] = Json::array({coins});
  Json level = Child("Level", false);
  level["children"] = Json::array({Child("Text", true, {{{"type", "Text"}}})});
  Json e = Child(name, true, Json::array({item}));
  e["children"] = Json::array({Child("Active", false), Child("Lock"), buttons, level, Child("Selected", false),
                               Child("Badge", false), Child("Owned", false)});
  return e;
}

Json Tab(const std::string& name, Json items) {
  Json holder = Child("Items");
  holder["children"] = std::move(items);
  Json tab = Child(name);
  tab["children"] = Json::array({holder});
  return tab;
}

Json Header(const std::string& name) {
  Json look = Child("Look");
  look["children"] = Json::array({Child("Selected"), Child("Unselected")});
  Json h = Child(name, true, {{{"type", "Animator"}, {"controller", "Toggle"}}});
  h["children"] = Json::array({look});
  return h;
}

}  // namespace

std::string JetName(int i) { return "Jet" + std::to_string(i); }
std::string CommonName(int i) { return "Common" + std::to_string(i); }
std::string EpicName(int i) { return "Epic" + std::to_string(i); }
std::string GunName(int i) { return "Gun" + std::to_string(i); }

Json ShopScene(const ShopSceneOptions& options) {
  Json materials = Json::object();
  for (int i = 0; i < kCommonSkins; ++i) materials["SkinC" + std::to_string(i)] = {{"color", {0.1 * i, 0.5, 0.5, 1}}};
  for (int i = 0; i < kEpicSkins; ++i) materials["SkinE" + std::to_string(i)] = {{"color", {0.9, 0.1 * i, 0.2, 1}}};

  Json jets = Json::array(), commons = Json::array(), epics = Json::array(), guns = Json::array();
  for (int i = 0; i < kPlanes; ++i)
    jets.push_back(Entry(JetName(i), {{"isJet", true}, {"sI", i}, {"isUnlocked", i == 0}, {"UnlocklevelNo", i},
                                      {"rvLoction", "_Plane" + std::to_string(i)}, {"itemName", "Jet " + std::to_string(i)}}));
  for (int i = 0; i < kCommonSkins; ++i)
    commons.push_back(Entry(CommonName(i), {{"sI", i}, {"skinSelectNo", 0}, {"Money", 100 * (i + 1)},
                                            {"isUnlocked", i == 0}, {"rvLoction", "_C" + std::to_string(i)}}));
  for (int i = 0; i < kEpicSkins; ++i)
    epics.push_back(Entry(EpicName(i), {{"sI", i}, {"skinSelectNo", 1}, {"Money", 1000},
                                        {"rvLoction", "_E" + std::to_string(i)}, {"itemName", "Epic " + std::to_string(i)}}));
  for (int i = 0; i < kGuns; ++i)
    guns.push_back(Entry(GunName(i), {{"isGun", true}, {"sI", i}, {"isUnlocked", i == 0},
                                      {"rvLoction", "_G" + std::to_string(i)}}));

  Json commonMats = Json::array(), epicMats = Json::array();
  for (int i = 0; i < kCommonSkins; ++i) commonMats.push_back("SkinC" + std::to_string(i));
  for (int i = 0; i < kEpicSkins; ++i) epicMats.push_back("SkinE" + std::to_string(i));

  Json plane = Child("Plane", true, {{{"type", "planeCntrlr"}, {"planeParent", "Models"}, {"stopPlane", true},
                                      {"speed", 0}, {"jetSkin", Paths("Models/P", kPlanes)}, {"epicExtras", "Extras"},
                                      {"sM", "/Shop"}}});
  plane["children"] = PlaneParts("Models", "Extras");

  Json gunModels = Json::array();
  for (int i = 0; i < kGuns; ++i) gunModels.push_back(Child("G" + std::to_string(i), false));
  Json gunHolder = Child("Guns");
  gunHolder["children"] = gunModels;
  Json gunMount = Child("GunMount");
  gunMount["children"] = Json::array({gunHolder});
  Json rockets = Child("Rockets", false);
  rockets["children"] = Json::array({Child("R0"), Child("R1"), Child("R2")});
  Json stage = Child("Stage", true, {{{"type", "shopObj"}, {"planeParent", "Planes"}, {"rocketParent", "Rockets"},
                                      {"gunParent", "GunMount/Guns"}, {"jetSkin", Paths("Planes/P", kPlanes)},
                                      {"epicJetObj", "Extras"}, {"normalBlade", "Blade"}, {"baseObj", "Base"},
                                      {"container", "."}, {"lockObj", "Locked"}, {"UnlockObj", "Unlocked"},
                                      {"rotParent", "Planes"}, {"sM", "/Shop"}}});
  stage["children"] = PlaneParts("Planes", "Extras");
  for (const char* n : {"Base", "Locked", "Unlocked"}) stage["children"].push_back(Child(n));
  stage["children"].push_back(rockets);
  stage["children"].push_back(gunMount);

  Json panel = Child("Panel");
  panel["children"] = Json::array({Tab("Planes", jets), Tab("Common", commons), Tab("Epic", epics),
                                   Header("HeadPlanes"), Header("HeadCommon"), Header("HeadEpic"),
                                   Child("Background", true, {{{"type", "Image"}}}), Child("LevelLock")});
  Json gunPanel = Child("GunPanel");
  gunPanel["children"] = Json::array({Tab("Tab", guns)});

  Json badges = Child("Badges");
  badges["children"] = Json::array({Child("Main", false), Child("Jet", false), Child("Skin", false),
                                    Child("Gun", false), Child("GunButton", false), Child("Daily")});

  Json shop = Child("Shop", true, {{{"type", "shopmanager"}, {"pC", "/Plane"}, {"UI", "/UI"}, {"shopPanel", "/Panel"},
                                    {"containerObj", {"/Panel/Planes", "/Panel/Common", "/Panel/Epic"}},
                                    {"headerObj", {"/Panel/HeadPlanes", "/Panel/HeadCommon", "/Panel/HeadEpic"}},
                                    {"containerColor", {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}}},
                                    {"containerImg", "/Panel/Background"}, {"levelLockObj", "/Panel/LevelLock"},
                                    {"jetCommonMat", commonMats}, {"jetEpicMat", epicMats},
                                    {"epicExtraObj", "/Plane/Extras"}, {"normalBlade", "/Plane/Blade"},
                                    {"availableJets", Paths("/Panel/Planes/Items/Jet", kPlanes)},
                                    {"baseRewardShop", Paths("/Panel/Epic/Items/Epic", kEpicSkins)},
                                    {"sO", "/Stage"}, {"MainshopIndi", "/Badges/Main"}, {"JetIndi", "/Badges/Jet"},
                                    {"SkinIndi", "/Badges/Skin"}, {"dailyRewardObj", "/Badges/Daily"},
                                    {"rS", "/Win/Offer"}}});
  Json gunShop = Child("GunShop", true, {{{"type", "gunshopmanager"}, {"gunShop", "/GunPanel"}, {"UI", "/UI"},
                                          {"gunButton", "/Badges/GunButton"}, {"gunIndi", "/Badges/Gun"},
                                          {"AllShopItem", Paths("/GunPanel/Tab/Items/Gun", kGuns)},
                                          {"AvailableShopItem", Paths("/GunPanel/Tab/Items/Gun", kGuns)},
                                          {"sO", "/Stage"}, {"rS", "/Win/Offer"}}});

  Json offer = Child("Offer", false, {{{"type", "RewardShower"}, {"ButtonObj", "Buttons"}}});
  offer["children"] = Json::array({Child("Buttons"), Child("Title", true, {{{"type", "Text"}}}),
                                   Child("Badge", true, {{{"type", "Image"}, {"sprite", "gem"}}}),
                                   Child("ItemName", true, {{{"type", "Text"}}})});
  Json meter = Child("Meter", true, {{{"type", "RewardLoader"}, {"loadVal", options.meterShare}, {"Filler", "Fill"},
                                      {"percentText", "Percent"}, {"sM", "/Shop"}, {"gsM", "/GunShop"}, {"UI", "/UI"},
                                      {"planeShopItems", Paths("/Panel/Planes/Items/Jet", kPlanes)},
                                      {"planeName", {"Jet 0", "Jet 1", "Jet 2", "Jet 3", "Jet 4", "Jet 5"}},
                                      {"gunName", {"Gun 0", "Gun 1", "Gun 2", "Gun 3"}},
                                      {"UnlockPanel", "/Win/Offer"}, {"UnlockRewardText", "Name"},
                                      {"newItemText", "/Win/Offer/Title"}, {"itemImg", "/Win/Offer/Badge"},
                                      {"itemNameText", "/Win/Offer/ItemName"},
                                      {"planeColor", {{0, 0.5, 1, 1}, {0.1, 0.5, 1, 1}, {0.2, 0.5, 1, 1},
                                                      {0.3, 0.5, 1, 1}, {0.4, 0.5, 1, 1}, {0.5, 0.5, 1, 1}}},
                                      {"gunColor", {{1, 0, 0.5, 1}, {1, 0.1, 0.5, 1}, {1, 0.2, 0.5, 1}, {1, 0.3, 0.5, 1}}}}});
  meter["children"] = Json::array({Child("Fill", true, {{{"type", "Image"}, {"imageType", "Filled"}}}),
                                   Child("Percent", true, {{{"type", "Text"}}}), Child("Name", true, {{{"type", "Text"}}})});
  Json win = Child("Win", false);
  win["children"] = Json::array({meter, offer});

  Json objects = Json::array();
  if (options.withAds) objects.push_back({{"prefab", "Services"}});
  for (Json o : {Child("UI", true, {{{"type", "IngameUI"}}}), plane, stage, panel, gunPanel, badges, shop, gunShop, win})
    objects.push_back(o);
  return {{"name", "ShopTest"}, {"assets", {{"materials", materials}}}, {"objects", objects}};
}

void LoadShop(sg::test::TestWorld& w, const ShopSceneOptions& options) {
  auto r = w.Load(ShopScene(options).dump(), "shop_test.json");
  ASSERT_TRUE(r.ok()) << r.error();
  w.Frames(1);
}

shopmanager& Shop(sg::test::TestWorld& w) { return *w.Find("/Shop")->GetComponent<shopmanager>(); }
gunshopmanager& GunShop(sg::test::TestWorld& w) { return *w.Find("/GunShop")->GetComponent<gunshopmanager>(); }
shopObj& Stage(sg::test::TestWorld& w) { return *w.Find("/Stage")->GetComponent<shopObj>(); }

shopItems& Item(sg::test::TestWorld& w, const std::string& name) {
  for (shopItems* item : w->FindObjectsOfType<shopItems>(true))
    if (item->gameObject().name() == name) return *item;
  ADD_FAILURE() << "no entry " << name;
  static shopItems* none = nullptr;
  return *none;
}

sg::Ref<RewardLoader> ShowWinPanel(sg::test::TestWorld& w) {
  w.Find("/Win")->SetActive(true);
  sg::Ref<RewardLoader> meter(w.Find("/Win/Meter") ? w.Find("/Win/Meter")->GetComponent<RewardLoader>() : nullptr);
  w.Seconds(1);
  return meter;
}

bool Active(sg::test::TestWorld& w, const std::string& path) {
  sg::GameObject* go = w.Find(path);
  return go && go->activeSelf();
}

}  // namespace game::test
