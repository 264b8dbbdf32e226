/*
 * Builds the bomb run's scene as JSON, loads it into the test world and hands out its objects by
 * path. Load puts the shared objects first, then the carrier with its bombs, then the buildings
 * with their people, and adds an air strike or an end rule when the spec asks for one. Components
 * refer to each other by path, so the names given by the small builders, the links in Load and the
 * paths in the accessors have to agree. The accessors dereference what they find, so they need a
 * Load that succeeded.
 */
#include "city_fixture.h"

#include <gtest/gtest.h>

#include "app/services.h"
#include "platform/audio.h"
#include "platform/game_object.h"
#include "services/audio_manager.h"

namespace game::test {

namespace {

// Paths starting with a slash run from the scene root, the others from the object itself. M0 and
// M1 stand for the two entries of the carrier's by-model lists, and both start hidden so a test
// can see which one the bomb shows.
Json BombObject(const std::string& name, bool active) {
  Json b = Json::parse(R"({"components": [
      {"type": "Projectile", "carrier": "/Carrier", "rocketModels": "Models", "blastPool": "/Blasts"},
      {"type": "SphereCollider", "isTrigger": true, "radius": 0.3}],
    "children": [{"name": "Models", "children": [{"name": "M0", "active": false}, {"name": "M1", "active": false}]}]})");
  b["name"] = name;
  b["active"] = active;
  return b;
}

// Stands at z 2, outside the building's touch volume, which reaches only from z -1 to 1. The
// ragdoll body starts kinematic, so it does not fall on its own.
Json Person(const std::string& name, float x) {
  Json p = Json::parse(R"({"rotation": [0, 90, 0], "components": [
      {"type": "GroundPerson", "inRocketLevel": true, "ragdollBodies": ["Body"]}],
    "children": [{"name": "Body", "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider"}]}]})");
  p["name"] = name;
  p["position"] = {x, 0, 2};
  return p;
}

// Building i stands at x 6 * i and its volume is 2 wide, which leaves a gap of 4 to the next one.
// For i = 1 that is x 6, with its people linked as /People1/A and /People1/B; Load must create
// them under exactly these names.
Json BuildingObject(int i, int starsToBreak) {
  const float x = static_cast<float>(i) * 6;
  Json pieces = Json::array();
  for (int g = 0; g < 2; ++g) {
    Json group{{"name", "G" + std::to_string(g)}, {"children", Json::array()}};
    // The four pieces sit at x -0.5 and 0.5 and at y 1 and 3, inside the 4-high intact volume.
    // They start inactive and kinematic.
    for (int k = 0; k < 2; ++k)
      group["children"].push_back(Json{{"name", "P" + std::to_string(k)},
                                       {"active", false},
                                       {"tag", "pieces"},
                                       {"position", {g - 0.5, 1 + 2 * k, 0}},
                                       {"components", Json::array({Json{{"type", "Rigidbody"}, {"isKinematic", true}},
                                                                   Json{{"type", "BoxCollider"}}})}});
    pieces.push_back(group);
  }
  Json b{{"name", "B" + std::to_string(i)}, {"position", {x, 0, 0}}};
  // Json::array states that this is a list. In a plain brace list, elements that are all pairs
  // starting with a string would turn into an object instead.
  b["components"] = Json::array({Json{{"type", "BreakableBuilding"},
                                      {"intact", "Whole"},
                                      {"pieces", "Pieces"},
                                      {"enemy", {"/People" + std::to_string(i) + "/A", "/People" + std::to_string(i) + "/B"}},
                                      {"starsToBreak", starsToBreak}}});
  // Whole carries both the trigger box and the "part" tag, so it is the object a bomb touches. The
  // box is centred at y 2 and 4 high, so it stands on y 0.
  b["children"] = Json::array(
      {Json{{"name", "Whole"},
            {"tag", "part"},
            {"components", Json::array({Json{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {2, 4, 2}}, {"center", {0, 2, 0}}}})}},
       Json{{"name", "Pieces"}, {"children", pieces}}});
  return b;
}

}  // namespace

void CityFixture::Load(const CitySpec& spec) {
  Json objects = Json::array();
  objects.push_back(Json{{"prefab", "Services"}});
  objects.push_back(Json::parse(R"({"name": "Haptics", "components": [{"type": "VibrationManager"}]})"));
  objects.push_back(Json::parse(R"({"prefab": "BlastPool", "name": "Blasts"})"));
  objects.push_back(Json::parse(R"({"name": "Impulse", "components": [{"type": "ImpulseSource"}]})"));
  // GameManager links to UI and UI links back, so no order of pushing could put both targets
  // first; the links rely on being resolved by path once the objects exist.
  objects.push_back(Json::parse(R"({"name": "GameManager", "components": [{"type": "LevelSession", "interface": "/UI", "shakeSource": "/Impulse", "winPower": 10}]})"));
  objects.push_back(Json::parse(R"({"name": "UI", "components": [{"type": "LevelInterface", "session": "/GameManager",
      "winPanel": "Win", "failPanel": "Fail", "missileWarning": "Warning", "airStrikePanel": "Strike", "airStrikeAnimator": "Strike"}],
    "children": [{"name": "Win", "active": false}, {"name": "Fail", "active": false}, {"name": "Warning"},
                 {"name": "Strike", "active": false, "components": [{"type": "Animator", "controller": "AirStrike"}],
                  "children": [{"name": "Call", "components": [{"type": "Button"}]}]}]})"));
  // Centred at y -0.5 and 1 high, so its top is at y 0, where the buildings stand.
  objects.push_back(Json::parse(R"({"name": "Ground", "tag": "Ground", "position": [0, -0.5, 0],
    "components": [{"type": "BoxCollider", "size": [100, 1, 100]}]})"));

  // Template repeats the components that BombObject gives the pooled bombs. A field added to one
  // is needed in the other too if bombPrefab is to match the pool.
  Json carrier = Json::parse(R"({"name": "Carrier", "position": [0, 30, 0], "components": [
      {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
      {"type": "SphereCollider", "isTrigger": true, "radius": 1}],
    "children": [{"name": "RocketFx", "components": [{"type": "ParticleSystem", "playOnAwake": false, "looping": false}]},
                 {"name": "Template", "active": false, "components": [
                    {"type": "Projectile", "carrier": "/Carrier", "rocketModels": "Models", "blastPool": "/Blasts"},
                    {"type": "SphereCollider", "isTrigger": true, "radius": 0.3}],
                  "children": [{"name": "Models", "children": [{"name": "M0", "active": false}, {"name": "M1", "active": false}]}]}]})");
  // The first spec.bombs bombs are active and form the cluster; the pool lists them all. With
  // bombs 3 and extraPool 2, the cluster is Bomb0 to Bomb2 and the pool Bomb0 to Bomb4. The names
  // have no slash because the bombs are children of the carrier.
  Json active = Json::array(), all = Json::array();
  for (int i = 0; i < spec.bombs + spec.extraPool; ++i) {
    const std::string name = "Bomb" + std::to_string(i);
    carrier["children"].push_back(BombObject(name, i < spec.bombs));
    all.push_back(name);
    if (i < spec.bombs) active.push_back(name);
  }
  // Stays empty for a strike, so the carrier has no buildings to break in sequence, although the
  // city itself is still built below.
  Json buildings = Json::array();
  if (!spec.strike)
    for (std::size_t i = 0; i < spec.starsToBreak.size(); ++i) buildings.push_back("/City/B" + std::to_string(i));
  if (spec.strike) carrier["active"] = false;
  // BombCarrier is appended to the Rigidbody and trigger sphere already in the list. The by-model
  // lists hold one entry per rocket model, so the index must stay within 0 and 1. Height 30
  // repeats the y of the carrier's position.
  carrier["components"].push_back(Json{{"type", "BombCarrier"},
                                       {"height", 30},
                                       {"moveSpeed", 5},
                                       {"xMin", -5},
                                       {"xMax", 5},
                                       {"bombsPerRing", 4},
                                       {"radiusX", 1},
                                       {"radiusZ", 1},
                                       {"squeezeFrom", 4},
                                       {"cluster", active},
                                       {"bombsInPlay", active},
                                       {"pool", all},
                                       {"bombCount", spec.bombs},
                                       {"bombPrefab", "Template"},
                                       {"blastPowerByModel", {2, 3}},
                                       {"blastRangeByModel", {3, 4}},
                                       {"blastRadiusByModel", {2, 5}},
                                       {"cityBuildings", buildings},
                                       {"airStrikeMode", spec.airstrike || spec.strike},
                                       {"rocketHitEffect", "RocketFx"},
                                       {"obstacleHitEffect", "/ObsFx"},
                                       {"shakeSource", "/Impulse"},
                                       {"blastPool", "/Blasts"},
                                       {"session", "/GameManager"},
                                       {"interface", "/UI"}});
  // push_back copies the carrier, so changes to it have to be made before this line.
  objects.push_back(carrier);
  objects.push_back(Json::parse(R"({"name": "ObsFx", "components": [{"type": "ParticleSystem", "playOnAwake": false, "looping": false}]})"));

  Json city{{"name", "City"}, {"children", Json::array()}};
  for (std::size_t i = 0; i < spec.starsToBreak.size(); ++i) {
    city["children"].push_back(BuildingObject(static_cast<int>(i), spec.starsToBreak[i]));
    // The same spacing of 6 as in BuildingObject; the two must change together, or the people no
    // longer stand 1 to each side of their building.
    const float x = static_cast<float>(i) * 6;
    objects.push_back(Json{{"name", "People" + std::to_string(i)},
                           {"children", Json::array({Person("A", x - 1), Person("B", x + 1)})}});
  }
  objects.push_back(city);
  if (spec.strike) {
    Json strike = Json::parse(R"({"name": "AirStrike", "components": [{"type": "AirStrike", "carrier": "/Carrier",
        "flightPath": ["/AirStrike/P0", "/AirStrike/P1"], "flySpeed": 20, "offerDelay": 0.5, "session": "/GameManager", "interface": "/UI"}],
      "children": [{"name": "P0", "position": [-4, 2, 0]}, {"name": "P1"}]})");
    // The flight stays at y 2, half the height of the intact volumes. With the default strikeTo of
    // 8 it runs from x -4 to 8 and crosses the buildings at x 0 and 6.
    strike["children"][1]["position"] = {spec.strikeTo, 2, 0};
    objects.push_back(strike);
  }
  if (spec.endRule)
    objects.push_back(Json::parse(R"({"name": "End", "components": [{"type": "BombRunEnd", "carrier": "/Carrier", "interface": "/UI",
        "session": "/GameManager", "endDelay": 1}]})"));

  auto loaded = tw.Load(Json{{"objects", objects}}.dump(), "city.json");
  // A failed assertion leaves only this function; the calling test carries on without the first
  // frame having run.
  ASSERT_TRUE(loaded) << loaded.error();
  tw.Frames(1);
}

BombCarrier& CityFixture::Carrier() { return *tw.Find("/Carrier")->GetComponent<BombCarrier>(); }
// Exists only after a Load with strike set.
AirStrike& CityFixture::Strike() { return *tw.Find("/AirStrike")->GetComponent<AirStrike>(); }
// Valid for i below bombs + extraPool, since pooled bombs outside the cluster are children of the
// carrier too.
Projectile& CityFixture::Bomb(int i) { return *tw.Find("/Carrier/Bomb" + std::to_string(i))->GetComponent<Projectile>(); }
BreakableBuilding& CityFixture::Building(int i) {
  return *tw.Find("/City/B" + std::to_string(i))->GetComponent<BreakableBuilding>();
}
LevelInterface& CityFixture::Interface() { return *tw.Find("/UI")->GetComponent<LevelInterface>(); }
void CityFixture::SetStars(int stars) { Interface().stars = stars; }

// A later call with the same name moves and retags the one object, so a reference kept from an
// earlier call sees the new tag and place. Use different names for volumes that must exist side by
// side.
sg::Collider& CityFixture::Volume(const std::string& name, const std::string& tag, sg::Vector3 p) {
  sg::GameObject* go = tw.Find("/" + name);
  if (!go) {
    go = tw->CreateGameObject(name);
    go->AddComponent<sg::BoxCollider>()->isTrigger = true;
  }
  go->SetTag(tag);
  go->transform().SetPosition(p);
  return *go->GetComponent<sg::Collider>();
}

sg::Collider& CityFixture::Part(int i) {
  return *tw.Find("/City/B" + std::to_string(i) + "/Whole")->GetComponent<sg::Collider>();
}

// False covers a missing audio manager, an unknown sound and a sound without a source as well as
// one that is silent, so a false result alone does not prove that the sound exists.
bool CityFixture::SoundPlaying(const std::string& name) {
  AudioManager* am = AudioManager::instance.get();
  Sound* s = am ? am->Find(name) : nullptr;
  return s && s->source && s->source->isPlaying();
}

// The build list is loaded before the services are installed, and a failure there skips the
// services.
void InstallGame(sg::World& world, const sg::app::Options& o) {
  auto build = world.scenes().LoadBuildList(sg::test::DataDir() + "/scenes/index.json");
  ASSERT_TRUE(build) << build.error();
  auto services = sg::app::InstallServices(world, o);
  ASSERT_TRUE(services) << services.error();
}

}  // namespace game::test
