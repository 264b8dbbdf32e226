/*
 * Builds a whole shop scene as JSON, loads it into a test world and hands back its live
 * components. Small helpers make nodes, and ShopScene joins them into root objects whose
 * components point at each other by path, so node names and the path strings in component fields
 * have to agree. A test loads the scene with LoadShop before it uses the lookups, and ShowWinPanel
 * then wakes the meter.
 */
#include "shop/shop_fixture.h"

#include <gtest/gtest.h>

#include "economy/unlock_meter.h"
#include "platform/world.h"
#include "shop/gun_shop.h"
#include "shop/shop_entry.h"
#include "shop/shop_stage.h"
#include "shop/plane_shop.h"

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
    // Each S node is active while its P parts are not, so one part shows by switching its own
    // node: for skin 2 on plane 1 that is S2/P1.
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

// Paths("Models/P", 3) gives Models/P0, Models/P1 and Models/P2; an n of zero gives an empty
// array, not null.
Json Paths(const std::string& prefix, int n) {
  Json out = Json::array();
  for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

// The relative paths in the component, such as Buttons/Coins/Price, name the children made below,
// so renaming a child means changing its path too.
Json Entry(const std::string& name, Json fields) {
  Json item = {{"type", "ShopEntry"}, {"planeShop", "/Shop"}, {"gunShop", "/GunShop"}, {"interface", "/UI"}, {"stage", "/Stage"},
               {"availableLook", "Active"}, {"lockedLook", "Lock"}, {"buyButtons", "Buttons"},
               {"coinButton", "Buttons/Coins"}, {"priceText", "Buttons/Coins/Price"},
               {"levelLock", "Level"}, {"levelLockText", "Level/Text"}, {"selectedMark", "Selected"},
               {"badge", "Badge"}, {"ownedLook", "Owned"}};
  // Keys in fields replace defaults of the same name and add the rest, so an entry can redirect a
  // path as well as set its number or price.
  item.update(fields);
  // Three brace pairs are needed: the inner two make the object with its type key, and the outer
  // one the array around it. With two, components would be an object.
  Json coins = Child("Coins", true, {{{"type", "Button"}}});
  coins["children"] = Json::array({Child("Price", true, {{{"type", "Text"}}})});
  // Buttons starts inactive but Coins and Price under it are active, so switching the one parent
  // shows the whole group. Level and its Text work the same way.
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

// ShopScene repeats these prefixes as literals in its Paths calls, as in /Panel/Epic/Items/Epic,
// so a change here has to be made there too.
std::string JetName(int i) { return "Jet" + std::to_string(i); }
std::string CommonName(int i) { return "Common" + std::to_string(i); }
std::string EpicName(int i) { return "Epic" + std::to_string(i); }
std::string GunName(int i) { return "Gun" + std::to_string(i); }

Json ShopScene(const ShopSceneOptions& options) {
  Json materials = Json::object();
  // Each skin has a colour of its own, so a test can tell from a body's colour which skin it
  // wears: SkinC0 is (0, 0.5, 0.5) and SkinE5 is (0.9, 0.5, 0.2).
  for (int i = 0; i < kCommonSkins; ++i) materials["SkinC" + std::to_string(i)] = {{"color", {0.1 * i, 0.5, 0.5, 1}}};
  for (int i = 0; i < kEpicSkins; ++i) materials["SkinE" + std::to_string(i)] = {{"color", {0.9, 0.1 * i, 0.2, 1}}};

  Json jets = Json::array(), commons = Json::array(), epics = Json::array(), guns = Json::array();
  // A plane's unlock level equals its number, so a saved level number of 3 puts Jet3 on offer and
  // leaves Jet4 and Jet5 locked. Jet0 alone is owned from the start.
  for (int i = 0; i < kPlanes; ++i)
    jets.push_back(Entry(JetName(i), {{"isPlane", true}, {"number", i}, {"ownedFromStart", i == 0}, {"unlockLevel", i},
                                      {"placementSuffix", "_Plane" + std::to_string(i)}, {"itemName", "Jet " + std::to_string(i)}}));
  // Prices run 100, 200, 300, so 250 coins afford Common1 and not Common2. A skinKind of 0 marks
  // the common skins and 1 the epic ones.
  for (int i = 0; i < kCommonSkins; ++i)
    commons.push_back(Entry(CommonName(i), {{"number", i}, {"skinKind", 0}, {"price", 100 * (i + 1)},
                                            {"ownedFromStart", i == 0}, {"placementSuffix", "_C" + std::to_string(i)}}));
  for (int i = 0; i < kEpicSkins; ++i)
    epics.push_back(Entry(EpicName(i), {{"number", i}, {"skinKind", 1}, {"price", 1000},
                                        {"placementSuffix", "_E" + std::to_string(i)}, {"itemName", "Epic " + std::to_string(i)}}));
  for (int i = 0; i < kGuns; ++i)
    guns.push_back(Entry(GunName(i), {{"isGun", true}, {"number", i}, {"ownedFromStart", i == 0},
                                      {"placementSuffix", "_G" + std::to_string(i)}}));

  Json commonMats = Json::array(), epicMats = Json::array();
  for (int i = 0; i < kCommonSkins; ++i) commonMats.push_back("SkinC" + std::to_string(i));
  for (int i = 0; i < kEpicSkins; ++i) epicMats.push_back("SkinE" + std::to_string(i));

  Json plane = Child("Plane", true, {{{"type", "PlayerPlane"}, {"models", "Models"}, {"isStopped", true},
                                      {"speed", 0}, {"bodyRenderers", Paths("Models/P", kPlanes)}, {"epicExtras", "Extras"},
                                      {"planeShop", "/Shop"}}});
  plane["children"] = PlaneParts("Models", "Extras");

  Json gunModels = Json::array();
  for (int i = 0; i < kGuns; ++i) gunModels.push_back(Child("G" + std::to_string(i), false));
  Json gunHolder = Child("Guns");
  gunHolder["children"] = gunModels;
  Json gunMount = Child("GunMount");
  gunMount["children"] = Json::array({gunHolder});
  Json rockets = Child("Rockets", false);
  rockets["children"] = Json::array({Child("R0"), Child("R1"), Child("R2")});
  Json stage = Child("Stage", true, {{{"type", "ShopStage"}, {"planeModels", "Planes"}, {"rocketModels", "Rockets"},
                                      {"gunModels", "GunMount/Guns"}, {"planeBodies", Paths("Planes/P", kPlanes)},
                                      {"epicExtras", "Extras"}, {"normalBlade", "Blade"}, {"base", "Base"},
                                      {"container", "."}, {"lockedLook", "Locked"}, {"unlockedLook", "Unlocked"},
                                      {"turntable", "Planes"}, {"planeShop", "/Shop"}}});
  // This assignment sets the whole children list, so the pushes below have to come after it or
  // they would be lost.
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

  // The unownedPlanes list names all six entries, Jet0 included, because the scene does not know
  // what is saved. Dropping owned entries is left to the shop.
  Json shop = Child("Shop", true, {{{"type", "PlaneShop"}, {"playerPlane", "/Plane"}, {"interface", "/UI"}, {"shopPanel", "/Panel"},
                                    {"tabs", {"/Panel/Planes", "/Panel/Common", "/Panel/Epic"}},
                                    {"tabHeaders", {"/Panel/HeadPlanes", "/Panel/HeadCommon", "/Panel/HeadEpic"}},
                                    {"tabColors", {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}}},
                                    {"tabBackground", "/Panel/Background"}, {"levelLock", "/Panel/LevelLock"},
                                    {"commonSkinMaterials", commonMats}, {"epicSkinMaterials", epicMats},
                                    {"epicExtras", "/Plane/Extras"}, {"normalBlade", "/Plane/Blade"},
                                    {"unownedPlanes", Paths("/Panel/Planes/Items/Jet", kPlanes)},
                                    {"epicSkinOffers", Paths("/Panel/Epic/Items/Epic", kEpicSkins)},
                                    {"stage", "/Stage"}, {"shopBadge", "/Badges/Main"}, {"planeBadge", "/Badges/Jet"},
                                    {"skinBadge", "/Badges/Skin"}, {"dailyButton", "/Badges/Daily"},
                                    {"celebration", "/Win/Offer"}}});
  Json gunShop = Child("GunShop", true, {{{"type", "GunShop"}, {"shopPanel", "/GunPanel"}, {"interface", "/UI"},
                                          {"gunButton", "/Badges/GunButton"}, {"gunBadge", "/Badges/Gun"},
                                          {"entries", Paths("/GunPanel/Tab/Items/Gun", kGuns)},
                                          {"unownedGuns", Paths("/GunPanel/Tab/Items/Gun", kGuns)},
                                          {"stage", "/Stage"}, {"celebration", "/Win/Offer"}}});

  // Offer serves both as the shops' celebration and as the meter's offerPanel. Its Badge starts as
  // gem, neither jet nor gun, so a test can see the sprite change.
  Json offer = Child("Offer", false, {{{"type", "RewardCelebration"}, {"offerButtons", "Buttons"}}});
  offer["children"] = Json::array({Child("Buttons"), Child("Title", true, {{{"type", "Text"}}}),
                                   Child("Badge", true, {{{"type", "Image"}, {"sprite", "gem"}}}),
                                   Child("ItemName", true, {{{"type", "Text"}}})});
  // Names and colours are listed by item number. Neighbouring colours differ by 0.1 in one
  // channel, red for planes and green for guns, so the wrong item's colour on a card is noticed.
  Json meter = Child("Meter", true, {{{"type", "UnlockMeter"}, {"sharePerLevel", options.meterShare}, {"fillImage", "Fill"},
                                      {"percentText", "Percent"}, {"planeShop", "/Shop"}, {"gunShop", "/GunShop"}, {"interface", "/UI"},
                                      {"planeEntries", Paths("/Panel/Planes/Items/Jet", kPlanes)},
                                      {"planeNames", {"Jet 0", "Jet 1", "Jet 2", "Jet 3", "Jet 4", "Jet 5"}},
                                      {"gunNames", {"Gun 0", "Gun 1", "Gun 2", "Gun 3"}},
                                      {"offerPanel", "/Win/Offer"}, {"rewardNameText", "Name"},
                                      {"newItemText", "/Win/Offer/Title"}, {"itemImage", "/Win/Offer/Badge"},
                                      {"itemNameText", "/Win/Offer/ItemName"},
                                      {"planeColors", {{0, 0.5, 1, 1}, {0.1, 0.5, 1, 1}, {0.2, 0.5, 1, 1},
                                                      {0.3, 0.5, 1, 1}, {0.4, 0.5, 1, 1}, {0.5, 0.5, 1, 1}}},
                                      {"gunColors", {{1, 0, 0.5, 1}, {1, 0.1, 0.5, 1}, {1, 0.2, 0.5, 1}, {1, 0.3, 0.5, 1}}}}});
  meter["children"] = Json::array({Child("Fill", true, {{{"type", "Image"}, {"imageType", "Filled"}}}),
                                   Child("Percent", true, {{{"type", "Text"}}}), Child("Name", true, {{{"type", "Text"}}})});
  // Win starts inactive, which keeps the meter under it idle while LoadShop runs its first frame.
  Json win = Child("Win", false);
  win["children"] = Json::array({meter, offer});

  Json objects = Json::array();
  if (options.withAds) objects.push_back({{"prefab", "Services"}});
  for (Json o : {Child("UI", true, {{{"type", "LevelInterface"}}}), plane, stage, panel, gunPanel, badges, shop, gunShop, win})
    objects.push_back(o);
  return {{"name", "ShopTest"}, {"assets", {{"materials", materials}}}, {"objects", objects}};
}

// Saved values that the shop reads at its start, such as ownership, have to be set before this
// call. ASSERT_TRUE leaves only this function, which is why it returns void; after a load error
// the calling test runs on.
void LoadShop(sg::test::TestWorld& w, const ShopSceneOptions& options) {
  auto r = w.Load(ShopScene(options).dump(), "shop_test.json");
  ASSERT_TRUE(r.ok()) << r.error();
  w.Frames(1);
}

PlaneShop& PlaneShopOf(sg::test::TestWorld& w) { return *w.Find("/Shop")->GetComponent<PlaneShop>(); }
GunShop& GunShopOf(sg::test::TestWorld& w) { return *w.Find("/GunShop")->GetComponent<GunShop>(); }
ShopStage& StageOf(sg::test::TestWorld& w) { return *w.Find("/Stage")->GetComponent<ShopStage>(); }

// Searches the whole scene by object name, so it works whatever tab the entry sits in and relies
// on entry names being unique.
ShopEntry& Item(sg::test::TestWorld& w, const std::string& name) {
  for (ShopEntry* item : w->FindObjectsOfType<ShopEntry>(true))
    if (item->gameObject().name() == name) return *item;
  ADD_FAILURE() << "no entry " << name;
  static ShopEntry* none = nullptr;
  return *none;
}

sg::Ref<UnlockMeter> ShowWinPanel(sg::test::TestWorld& w) {
  w.Find("/Win")->SetActive(true);
  // The Ref is taken before time runs, because the meter may remove itself within that second; the
  // Ref then tests false, and tests use this to see that it went. The path check covers a meter
  // already gone on activation.
  sg::Ref<UnlockMeter> meter(w.Find("/Win/Meter") ? w.Find("/Win/Meter")->GetComponent<UnlockMeter>() : nullptr);
  w.Seconds(1);
  return meter;
}

// Reads the node's own flag, not its parents', so a node under an inactive panel can still count
// as active. A path that finds nothing counts as inactive, so an EXPECT_FALSE also passes on a
// misspelt path.
bool Active(sg::test::TestWorld& w, const std::string& path) {
  sg::GameObject* go = w.Find(path);
  return go && go->activeSelf();
}

}  // namespace game::test
