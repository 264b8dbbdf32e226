/*
 * Builds scene documents as nested JSON, loads them into a test world and supplies tagged volumes
 * for contact tests. The object builders return plain values, so nothing exists in a world until
 * Scene wraps them and LoadScene hands over the text. Objects refer to one another by path
 * strings, so renaming or moving a child means changing the paths that lead to it. Wave plans are
 * passed twice: WavesObject takes their names and Scene stores their contents.
 */
#include "plane/plane_fixture.h"

#include <gtest/gtest.h>

#include "platform/collider.h"
#include "platform/world.h"

namespace game::test {

namespace {
Json Kinematic() { return {{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}}; }
Json Trigger(float s) { return {{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {s, s, s}}}; }
}  // namespace

// Bullets start inactive, so a test can tell that one was fired by its becoming active. The trail
// path "." is the bullet itself, which carries the TrailRenderer.
Json BulletObject(const std::string& name) {
  Json looks = Json::array();
  for (int g = 0; g < 3; ++g) looks.push_back({{"name", "Look" + std::to_string(g)}, {"active", false}});
  return {{"name", name},
          {"tag", "bullet"},
          {"layer", 2},
          {"active", false},
          {"components",
           {{{"type", "GunBullet"}, {"trail", "."}}, {{"type", "TrailRenderer"}, {"time", 0.1}}, Kinematic(), Trigger(0.4f)}},
          {"children", looks}};
}

Json GunObjects(int bullets) {
  // Starting from Json::array() makes zero bullets give empty lists; a default Json would stay
  // null.
  Json pool = Json::array(), paths = Json::array();
  for (int i = 0; i < bullets; ++i) {
    pool.push_back(BulletObject("B" + std::to_string(i)));
    // The leading slash starts at the scene root, because Pool stands beside Gun and not under it.
    // Turning the gun therefore does not carry flying bullets along.
    paths.push_back("/Pool/B" + std::to_string(i));
  }
  Json gun = {{"name", "Gun"},
              {"components",
               {{{"type", "GunTurret"},
                 {"isLive", true},
                 {"rotationSpeed", kOneDegreePerPixel},
                 {"pitchLimits", {-30, 20}},
                 {"yawLimits", {-40, 40}},
                 {"mainCamera", "Cam"},
                 {"muzzlePoint", "Muzzle"},
                 {"bullets", paths}}}},
              {"children",
               {{{"name", "Cam"}, {"tag", "MainCamera"}, {"components", {{{"type", "Camera"}}}}},
                {{"name", "Muzzle"}, {"position", {0, -0.5, 1}}}}}};
  return Json::array({gun, {{"name", "Pool"}, {"children", pool}}});
}

Json PlaneObject(const std::string& name) {
  Json types = Json::array();
  for (int t = 0; t < 4; ++t) {
    Json pieces = Json::array();
    for (int i = 0; i < 2; ++i)
      pieces.push_back({{"name", "Piece" + std::to_string(i)},
                        {"active", false},
                        {"tag", "pieces"},
                        {"components",
                         {{{"type", "MeshRenderer"}, {"mesh", "Cube"}},
                          {{"type", "Rigidbody"}, {"isKinematic", true}},
                          {{"type", "BoxCollider"}}}}});
    // Child order matters: Model is child 0 and Debris child 1, and debris is looked up by that
    // index. Each type needs at least as many pieces as the plane has debrisEffects, here two
    // against one.
    types.push_back({{"name", "Type" + std::to_string(t)},
                     {"active", false},
                     {"children",
                      {{{"name", "Model"}, {"active", false}, {"components", {{{"type", "MeshRenderer"}, {"mesh", "Cube"}}}}},
                       {{"name", "Debris"}, {"children", pieces}}}}});
  }
  // From a rocket, "../.." climbs past its list object to the plane, so these lists must stay
  // direct children of the plane.
  auto rockets = [](const std::string& parent) {
    Json list = Json::array();
    for (int i = 0; i < 4; ++i)
      list.push_back({{"name", "R" + std::to_string(i)},
                      {"active", false},
                      {"components",
                       {{{"type", "EnemyMissile"}, {"body", "Body"}, {"firedByPlane", true}, {"enemyPlane", "../.."}}, Kinematic()}},
                      {"children", {{{"name", "Body"}, {"tag", "Rocket"}, {"components", {Trigger(0.5f)}}}}}});
    // Json is spelled out because a lambda cannot deduce its return type from a bare braced list.
    return Json{{"name", parent}, {"children", list}};
  };
  Json jets = Json::array(), small = Json::array(), big = Json::array();
  // Entry t must be the model of type t, so index 2 gives Rot/Curve/Types/Type2/Model.
  for (int t = 0; t < 4; ++t) jets.push_back("Rot/Curve/Types/Type" + std::to_string(t) + "/Model");
  for (int i = 0; i < 4; ++i) {
    small.push_back("Rockets/R" + std::to_string(i));
    big.push_back("BigRockets/R" + std::to_string(i));
  }
  // Curve hangs under Rot, so the models take both the facing and the roll, while the rockets and
  // Fx0 sit beside Rot and take neither.
  return {{"name", name},
          {"tag", "enemy"},
          {"active", false},
          {"components",
           {{{"type", "EnemyPlane"},
             {"facingPivot", "Rot"},
             {"rollPivot", "Rot/Curve"},
             {"typeModels", "Rot/Curve/Types"},
             {"bodyMeshes", jets},
             {"skins", {"SkinA", "SkinB"}},
             {"health", {2, 2, 2, 2}},
             {"speed", {3, 4, 5, 6}},
             {"debrisEffects", {"Fx0"}},
             {"missiles", small},
             {"bigMissiles", big},
             {"healthBarPoint", "Rot/Curve/HealthPos"}},
            Kinematic(),
            Trigger(2)}},
          {"children",
           {{{"name", "Rot"},
             {"children",
              {{{"name", "Curve"},
                {"children", {{{"name", "Types"}, {"children", types}}, {{"name", "HealthPos"}, {"position", {0, 2, 0}}}}}}}}},
            {{"name", "Fx0"}, {"active", false}},
            rockets("Rockets"),
            rockets("BigRockets")}}};
}

Json WavesObject(int planes, const Json& plans) {
  Json list = Json::array(), paths = Json::array();
  for (int i = 0; i < planes; ++i) {
    list.push_back(PlaneObject("P" + std::to_string(i)));
    paths.push_back("Planes/P" + std::to_string(i));
  }
  Json names = Json::array();
  // Json objects iterate in key order, not insertion order, so the waves list plans
  // alphabetically: "Plan10" comes before "Plan2".
  for (auto it = plans.begin(); it != plans.end(); ++it) names.push_back(it.key());
  return {{"name", "Waves"},
          {"components",
           {{{"type", "AirWaveManager"},
             {"planes", paths},
             {"spawnPoints", {"Spawn/S0", "Spawn/S1"}},
             {"holdPoints", {"HoldA/H0", "HoldA/H1"}},
             {"otherHoldPoints", {"HoldB/H0", "HoldB/H1"}},
             {"demoHoldPoint", "Demo"},
             {"wavePlans", names},
             {"comboColors", {{1, 1, 1, 1}, {1, 1, 0, 1}, {1, 0.5, 0, 1}, {1, 0, 0, 1}}}}}},
          {"children",
           {{{"name", "Planes"}, {"children", list}},
            {{"name", "Spawn"},
             {"children", {{{"name", "S0"}, {"position", {-40, 10, 100}}}, {{"name", "S1"}, {"position", {40, 10, 100}}}}}},
            {{"name", "HoldA"},
             {"children", {{{"name", "H0"}, {"position", {-8, 5, 40}}}, {{"name", "H1"}, {"position", {-12, 8, 44}}}}}},
            {{"name", "HoldB"},
             {"children", {{{"name", "H0"}, {"position", {8, 5, 40}}}, {{"name", "H1"}, {"position", {12, 8, 44}}}}}},
            {{"name", "Demo"}, {"position", {0, 6, 30}}}}}};
}

Json UiObject() { return {{"name", "UI"}, {"components", {{{"type", "LevelInterface"}}}}}; }

Json Scene(const Json& objects, const Json& plans) {
  Json assets = {{"materials", {{"SkinA", {{"color", "#ff0000"}}}, {"SkinB", {{"color", "#00ff00"}}}}}};
  // Without plans the waveSpawners key is left out altogether. The two skins are present
  // regardless, since PlaneObject names them.
  if (!plans.empty()) assets["waveSpawners"] = plans;
  return {{"name", "PlaneTest"}, {"assets", assets}, {"objects", objects}};
}

void LoadScene(sg::test::TestWorld& w, const Json& scene) {
  auto r = w.Load(scene.dump());
  // A failed assertion returns from this function only; the calling test carries on after it.
  ASSERT_TRUE(r) << r.error();
  w.Frames(1);
}

// Looks the volume up by name first, so repeated calls share one object: tag "enemy" with no name
// gives "Volume_enemy" each time. If the object already exists its tag is left as it is, and it
// must already have a collider.
sg::Collider& TaggedVolume(sg::test::TestWorld& w, const std::string& tag, const std::string& name) {
  std::string n = name.empty() ? "Volume_" + tag : name;
  sg::GameObject* go = w.Find(n);
  if (!go) {
    go = w->CreateGameObject(n);
    go->SetTag(tag);
    go->AddComponent<sg::BoxCollider>();
  }
  return *go->GetComponent<sg::Collider>();
}

}  // namespace game::test
