/*
 * Builds the bonus level as JSON and runs it in a test world with local ads and render data.
 * BonusScene assembles vehicles, rockets, display, managers and plane, and links them by path. A
 * test may change the result through At before BonusWorld loads it. After that Begin or
 * BeginAndRunClock starts the level, and Kills feeds the manager without a shot being fired. Names
 * and counts in the scene, the links and the accessors depend on each other.
 */
#include "bonus/bonus_fixture.h"

#include <gtest/gtest.h>

#include "bombrun/projectile.h"
#include "bonus/bonus_aim_trigger.h"
#include "bonus/bonus_plane.h"
#include "bonus/bonus_score_meter.h"
#include "bonus/bonus_level_manager.h"
#include "bonus/bonus_vehicle.h"
#include "platform/prefs.h"
#include "platform/render_data.h"
#include "platform/world.h"

namespace game::test {

namespace {

// Without gravity and kinematic, so the body moves only when code moves it.
Json Kinematic() { return {{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}}; }
// Boxes are triggers unless told otherwise; the ground surface is the one solid box in the scene.
Json Box(Json size, bool trigger = true) { return {{"type", "BoxCollider"}, {"isTrigger", trigger}, {"size", size}}; }

// Starts inactive, with three hidden models to choose from. Truck models also get a body and two
// wheels as children, which boats lack. At y -4.5 with a 2-high box, a vehicle takes up y -5.5 to
// -3.5, and the plane's body and the aim volume are sized to reach that band.
Json Vehicle(const std::string& name, bool truck) {
  Json models = Json::array();
  for (int m = 0; m < 3; ++m) {
    Json model = {{"name", "M" + std::to_string(m)}, {"active", false}};
    if (truck)
      model["children"] = {{{"name", "Body"}}, {{"name", "WheelR"}}, {{"name", "WheelL"}}};
    models.push_back(model);
  }
  return {{"name", name},
          {"tag", "enemy"},
          {"active", false},
          {"position", {0, -4.5, 0}},
          {"components",
           {{{"type", "BonusVehicle"}, {"models", "Models"}, {"isTruck", truck}, {"bonusLevel", "/Bonus"}},
            Kinematic(),
            Box({2, 2, 4})}},
          {"children", {{{"name", "Models"}, {"children", models}}}}};
}

// Starts inactive under the plane's muzzle, with one hidden model for each of the three rocket
// models. It shares layer 2 with the plane's body and the aim volume.
Json Rocket(int i) {
  Json models = Json::array();
  for (int m = 0; m < 3; ++m) models.push_back({{"name", "Rocket" + std::to_string(m)}, {"active", false}});
  Json bombFields = {{"type", "Projectile"}, {"isBonusRocket", true}, {"usesPlayerModel", true}, {"rocketModels", "Models"},
                     {"bonusLevel", "/Bonus"}};
  Json sphere = {{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 0.5}};
  Json o = {{"name", "R" + std::to_string(i)}, {"active", false}, {"layer", 2}};
  o["components"] = Json::array({bombFields, Kinematic(), sphere});
  o["children"] = Json::array({Json{{"name", "Models"}, {"children", models}}});
  return o;
}

// The innermost braces make a pair, the next an object and the outer ones a list with that one
// object. With one level less, components would be an object and not a list.
Json Text(const std::string& name) { return {{"name", name}, {"components", {{{"type", "Text"}}}}}; }
Json Img(const std::string& name) {
  return {{"name", name}, {"components", {{{"type", "Image"}, {"imageType", "Filled"}}}}};
}

}  // namespace

// Each object is built together with the path that will lead to it, so the link lists stay as long
// as the object lists. The prefixes written here have to match the parents the objects are given
// further down: Boats, Trucks, the plane's muzzle and the meter.
Json BonusScene(int killTarget) {
  Json boats = Json::array(), trucks = Json::array(), boatLinks = Json::array(), truckLinks = Json::array();
  for (int i = 0; i < 3; ++i) {
    boats.push_back(Vehicle("B" + std::to_string(i), false));
    trucks.push_back(Vehicle("T" + std::to_string(i), true));
    boatLinks.push_back("/Boats/B" + std::to_string(i));
    truckLinks.push_back("/Trucks/T" + std::to_string(i));
  }
  Json rockets = Json::array(), rocketLinks = Json::array();
  for (int i = 0; i < 4; ++i) {
    rockets.push_back(Rocket(i));
    rocketLinks.push_back("/Plane/Rot/Muzzle/R" + std::to_string(i));
  }
  // Both link lists hold the same paths because each marker carries an Image and an Animator. The
  // animators start disabled, so a test can tell when one is switched on.
  Json markers = Json::array(), markerLinks = Json::array(), animLinks = Json::array();
  for (int i = 0; i < 4; ++i) {
    markers.push_back({{"name", "Mark" + std::to_string(i)},
                       {"components", {{{"type", "Image"}}, {{"type", "Animator"}, {"enabled", false}}}}});
    markerLinks.push_back("/Hud/Meter/Mark" + std::to_string(i));
    animLinks.push_back("/Hud/Meter/Mark" + std::to_string(i));
  }
  // Links without a slash are looked up below the meter itself and have to match the children
  // added next; the gun image lies one level deeper, in GunHolder.
  Json meter = {{"type", "BonusScoreMeter"},
                {"bonusLevel", "/Bonus"},
                {"scoreFiller", "Fill"},
                {"markerImages", markerLinks},
                {"markerAnimators", animLinks},
                {"markerSprites", {"next", "done"}},
                {"rocketSprites", {"rocket0", "rocket1", "rocket2", "rocket3"}},
                {"gunSprites", {"gun0", "gun1", "gun2"}},
                {"rocketImage", "Bomb"},
                {"gunImage", "GunHolder/Gun"},
                {"popupText", "PopUp"},
                {"rewardPopup", "Reward"},
                {"rocketRewardPanel", "RewardBomb"},
                {"gunRewardPanel", "RewardGun"}};
  Json meterChildren = Json::array({Img("Fill")});
  for (auto& m : markers) meterChildren.push_back(m);
  meterChildren.push_back(Img("Bomb"));
  meterChildren.push_back({{"name", "GunHolder"}, {"children", Json::array({Img("Gun")})}});
  meterChildren.push_back(Text("PopUp"));
  for (const char* name : {"Reward", "RewardBomb", "RewardGun"})
    meterChildren.push_back({{"name", name}, {"active", false}});
  // The text and its animator share the child object, while the manager's comboLabel links to the
  // parent, so hiding the label hides both.
  Json combo = {{"name", "Combo"},
                {"children", Json::array({{{"name", "Text"},
                                           {"components", Json::array({{{"type", "Text"}}, {{"type", "Animator"}}})}}})}};
  Json hudChildren = Json::array();
  hudChildren.push_back({{"name", "Clock"},
                         {"components", Json::array({{{"type", "Animator"}, {"enabled", false}}})},
                         {"children", Json::array({Text("Text"), Img("Fill")})}});
  hudChildren.push_back({{"name", "Play"}, {"children", Json::array({Text("Left"), Text("Money")})}});
  hudChildren.push_back(Text("EndKills"));
  hudChildren.push_back(combo);
  // Starts hidden. The manager reaches the panel and the heart inside it by separate links.
  hudChildren.push_back({{"name", "TimeUp"}, {"active", false}, {"children", Json::array({Img("Heart")})}});
  hudChildren.push_back({{"name", "Cross"}, {"components", Json::array({{{"type", "Image"}}})}});
  hudChildren.push_back({{"name", "Meter"}, {"components", Json::array({meter})}, {"children", meterChildren}});
  Json hud = {{"name", "Hud"}, {"children", hudChildren}};

  Json objects = Json::array();
  // AdManager is the only service component the scene brings itself; the ads behind it are
  // installed by BonusWorld before the load.
  objects.push_back({{"name", "Services"}, {"components", {{{"type", "AdManager"}}}}});
  objects.push_back(
      {{"name", "GameManager"}, {"components", {{{"type", "LevelSession"}, {"interface", "/UI"}}}}});
  objects.push_back({{"name", "UI"},
                     {"components",
                      {{{"type", "LevelInterface"},
                        {"session", "/GameManager"},
                        {"winPanel", "/UI/Win"},
                        {"failPanel", "/UI/Fail"},
                        {"rocketModelNames", {"Spark", "Comet", "Nova"}}}}},
                     {"children", {{{"name", "Win"}, {"active", false}}, {{"name", "Fail"}, {"active", false}}}}});
  // Nearly all links are absolute, since the manager sits alone at the root and its targets are
  // spread over the scene. Two of them name the plane, once as planeTransform and once as plane.
  // RocketName and GunName are linked here, but are added to the display only after this block.
  objects.push_back({{"name", "Bonus"},
                     {"components",
                      {{{"type", "BonusLevelManager"},
                        {"killTarget", killTarget},
                        {"clockWarningColor", {1, 0.5, 0, 1}},
                        {"clockLabel", "/Hud/Clock/Text"},
                        {"clockFiller", "/Hud/Clock/Fill"},
                        {"clockAnimator", "/Hud/Clock"},
                        {"killText", "/Hud/Play/Left"},
                        {"moneyText", "/Hud/Play/Money"},
                        {"hudKillText", "/Hud/EndKills"},
                        {"comboColors", {{1, 1, 1, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 0, 1, 1}}},
                        {"comboText", "/Hud/Combo/Text"},
                        {"comboAnimator", "/Hud/Combo/Text"},
                        {"comboLabel", "/Hud/Combo"},
                        {"boats", boatLinks},
                        {"trucks", truckLinks},
                        {"planeTransform", "/Plane"},
                        {"planeFollower", "/Follower"},
                        {"plane", "/Plane"},
                        {"scenery", "/Mountain"},
                        {"timeUpPanel", "/Hud/TimeUp"},
                        {"timeUpHeartFiller", "/Hud/TimeUp/Heart"},
                        {"hiddenPanels", {"/Hud/Play"}},
                        {"chest", "/Chest"},
                        {"interface", "/UI"},
                        {"session", "/GameManager"},
                        {"scoreMeter", "/Hud/Meter"},
                        {"gunNames", {"Pistol", "Minigun", "Laser"}},
                        {"hudRocketNameText", "/Hud/RocketName"},
                        {"hudGunNameText", "/Hud/GunName"}}}}});
  // The two labels must be added before the display is pushed, because push_back stores a copy and
  // later changes to hud would not reach the scene.
  hud["children"].push_back(Text("RocketName"));
  hud["children"].push_back(Text("GunName"));
  objects.push_back(hud);
  // The body box is 12 high around y 0, so it reaches down to -6 and overlaps the vehicles at y
  // -4.5. The nesting of Rot and Muzzle gives the rockets the paths that the aim trigger and
  // BonusWorld::Rocket use. Ray lies 20 ahead, at the same z as the aim volume.
  objects.push_back({{"name", "Plane"},
                     {"components",
                      {{{"type", "BonusPlane"},
                        {"bonusLevel", "/Bonus"},
                        {"aimPivot", "Rot"},
                        {"rayPoint", "Rot/Ray"},
                        {"crosshairPoint", "/Aim"},
                        {"crosshair", "/Hud/Cross"},
                        {"aimSpeed", 100},
                        {"yawLimits", {-20, 20}},
                        {"rollLimits", {-30, 30}},
                        {"minPlaneX", -4},
                        {"maxPlaneX", 4}},
                       Kinematic()}},
                     {"children",
                      {{{"name", "Model"}},
                       {{"name", "Body"}, {"tag", "Player"}, {"layer", 2}, {"components", {Box({2, 12, 1})}}},
                       {{"name", "Rot"},
                        {"children",
                         {{{"name", "Ray"}, {"position", {0, 0, 20}}},
                          {{"name", "Muzzle"}, {"position", {0, -0.5, 1}}, {"children", rockets}}}}}}}});
  objects.push_back({{"name", "Follower"}});
  // The box is 8 high around y -4.28, so it covers the vehicles' band from -5.5 to -3.5, and it
  // reaches from z 17 to 23. The trigger holds the rockets in the order R0 to R3.
  objects.push_back({{"name", "Aim"},
                     {"layer", 2},
                     {"position", {0, -4.279031, 20}},
                     {"components",
                      {{{"type", "BonusAimTrigger"}, {"bonusLevel", "/Bonus"}, {"rockets", rocketLinks}},
                       Kinematic(),
                       Box({3, 8, 6})}}});
  objects.push_back({{"name", "Boats"}, {"children", boats}});
  objects.push_back({{"name", "Trucks"}, {"children", trucks}});
  // Both kinds of scenery start hidden, so whichever is active later was switched on by the level.
  objects.push_back({{"name", "Mountain"},
                     {"children", {{{"name", "Road"}, {"active", false}}, {{"name", "Water"}, {"active", false}}}}});
  objects.push_back({{"name", "Chest"}, {"active", false}});
  // Centred at z 500 and 2000 long, so the ground runs from z -500 to 1500. Its top is at y -5,
  // half a unit above the underside of the vehicles' boxes.
  objects.push_back({{"name", "Surface"},
                     {"tag", "Ground"},
                     {"position", {0, -5.5, 500}},
                     {"components", {Box({40, 1, 2000}, false)}}});
  return {{"objects", objects}};
}

// Finds an object in the scene by names joined with slashes, without a leading slash, unlike the
// links inside the scene. "Hud/Meter/Fill" looks for Hud among the root objects, then Meter among
// its children, then Fill. The result refers into the scene itself, so a test can edit it in
// place, but adding to a list on the way there can invalidate it.
Json& At(Json& scene, const std::string& path) {
  Json* list = &scene["objects"];
  Json* found = nullptr;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    std::string name = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    found = nullptr;
    // The search does not stop at the first match, so among siblings of the same name the last one
    // is returned.
    for (Json& o : *list)
      if (o.value("name", "") == name) found = &o;
    if (!found) {
      ADD_FAILURE() << "no object " << path;
      // Gives the caller something to refer to after the failure is recorded. It is shared by all
      // failed lookups, so what one caller writes to it is still there for the next.
      static Json none;
      return none;
    }
    if (end == std::string::npos) break;
    // An object without children gains an empty entry here; the next pass then finds nothing and
    // reports the path as missing.
    list = &(*found)["children"];
    start = end + 1;
  }
  return *found;
}

// Ads, render data and the stored number of played bonus levels are in place before the load, so
// components can use them from their first moment. The check on the load is an EXPECT because a
// fatal assertion cannot be used in a constructor.
BonusWorld::BonusWorld(const Json& scene, int bonusLevelsPlayed, std::uint64_t seed) : w(seed) {
  sg::LocalAdsOptions o;
  // Keeps an ad to a tenth of a second, so tests that show one stay quick.
  o.adSeconds = 0.1;
  ads = sg::InstallLocalAds(*w, o).value();
  sg::InstallRenderData(*w);
  w->prefs().SetInt("bonusLevelprefNo", bonusLevelsPlayed);
  auto loaded = w.Load(scene.dump(), "bonus_test.json");
  EXPECT_TRUE(loaded) << loaded.error();
  w.Frames(1);
}

// This and the next three look the component up by type, which is clear only because the scene
// holds one of each. The result is dereferenced unchecked.
BonusLevelManager& BonusWorld::Manager() { return *w->FindObjectOfType<BonusLevelManager>(true); }
BonusScoreMeter& BonusWorld::Meter() { return *w->FindObjectOfType<BonusScoreMeter>(true); }
BonusPlane& BonusWorld::Plane() { return *w->FindObjectOfType<BonusPlane>(true); }
BonusAimTrigger& BonusWorld::Aim() { return *w->FindObjectOfType<BonusAimTrigger>(true); }
// Takes the full path, such as /Boats/B0 or /Trucks/T2.
BonusVehicle& BonusWorld::Vehicle(const std::string& path) { return *w.Find(path)->GetComponent<BonusVehicle>(); }
// Valid for i from 0 to 3, the rockets BonusScene builds.
Projectile& BonusWorld::Rocket(int i) {
  return *w.Find("/Plane/Rot/Muzzle/R" + std::to_string(i))->GetComponent<Projectile>();
}

// The extra frame lets the components respond to the start before the test looks at them.
void BonusWorld::Begin() {
  Manager().BeginLevel();
  w.Frames(1);
}

// The clock does not run from the start of the level, so this waits just over a second. The check
// stops a test about the clock from passing while the clock stands still.
void BonusWorld::BeginAndRunClock() {
  Begin();
  w.Seconds(1.05f);
  EXPECT_TRUE(Manager().isClockRunning);
}

// Reports the kills straight to the manager, at a fixed place and with no vehicle involved. The
// gap follows each kill, including the last: Kills(3, 0.5f) moves time on by 1.5 seconds. With a
// gap of 0 no time passes between them, so they all fall within one frame.
void BonusWorld::Kills(int n, float gap) {
  for (int i = 0; i < n; ++i) {
    Manager().AddKill({0, 0, 10});
    if (gap > 0) w.Seconds(gap);
  }
}

// Counts by each rocket's own active flag, whatever the state of its parents. The 4 has to follow
// the number of rockets built in BonusScene.
int BonusWorld::ActiveRockets() {
  int n = 0;
  for (int i = 0; i < 4; ++i) n += Rocket(i).gameObject().activeSelf() ? 1 : 0;
  return n;
}

}  // namespace game::test
