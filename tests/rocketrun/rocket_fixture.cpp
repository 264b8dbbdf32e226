/*
 * Builds rocket-run test scenes as JSON values and loads them into a test world. The helpers in
 * the unnamed namespace make the nested pieces, the prefab and object functions join them, and
 * SwarmScene and CourseScene add the prefab table and the list of root objects. Components refer
 * to other objects by path strings such as "Sway/G0" or "/Swarm", so an object's name and the
 * paths that use it must change together. LoadScene has to run before Swarm or Course, which look
 * up components in the loaded world and assert that they exist.
 */
#include "rocket_fixture.h"

#include <gtest/gtest.h>

#include "platform/game_object.h"

namespace game::test {

namespace {

// The particle system neither plays on awake nor loops, so a test does not find it running just
// because the scene was loaded.
Json Effect(const char* name) {
  return Json{{"name", name},
              {"components", Json::array({Json{{"type", "ParticleSystem"}, {"playOnAwake", false}, {"looping", false}}})}};
}

// Parses the fixed part of the gate, then fills in name and position. The gate and its three looks
// start inactive. "Value" has no active flag of its own, while "Var" is switched off separately,
// so activating the gate does not by itself turn "Var" on.
Json Gate(const char* name, float x) {
  Json g = Json::parse(R"({"active": false, "components": [
      {"type": "RingGate", "looks": ["Level", "Loss", "Count"], "row": "/", "valueText": "Value", "kindText": "Var"},
      {"type": "BoxCollider", "isTrigger": true, "size": [1.5, 0.2, 1.5]}],
    "children": [{"name": "Level", "active": false}, {"name": "Loss", "active": false},
                 {"name": "Count", "active": false},
                 {"name": "Value", "components": [{"type": "TextMesh"}]},
                 {"name": "Var", "active": false, "components": [{"type": "TextMesh"}]}]})");
  g["name"] = name;
  g["position"] = {x, 0, 0};
  return g;
}

// The index goes into the name but not the position: the seven parts of a style all sit at x 0.5,
// with trigger spheres that coincide.
Json Part(int i) {
  return Json{{"name", "P" + std::to_string(i)},
              {"active", false},
              {"tag", "obs"},
              {"position", {0.5, 0, 0}},
              {"components", Json::array({Json{{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 0.4}}})}};
}

// Makes 3 small styles of 7 parts, 21 parts in all, plus one big style. The obstacle, its parts
// and B0 carry their own inactive flags, while the holders S0 to S2 and "Small" do not, so showing
// a part takes the obstacle and that part.
Json Obstacle(const char* name, float x) {
  Json styles = Json::array();
  for (int s = 0; s < 3; ++s) {
    Json parts = Json::array();
    for (int i = 0; i < 7; ++i) parts.push_back(Part(i));
    styles.push_back(Json{{"name", "S" + std::to_string(s)}, {"children", parts}});
  }
  // "Gap" sits one unit above B0 with the tag "disable" instead of "obs", so a contact can tell
  // the two triggers apart by tag. It has no inactive flag and appears along with B0.
  Json big = Json::parse(R"({"name": "Big", "children": [{"name": "B0", "active": false, "tag": "obs",
      "components": [{"type": "BigObstacle", "obstacleRoot": ".", "colliders": ["."], "hitPoint": "."},
                     {"type": "BoxCollider", "isTrigger": true}],
      "children": [{"name": "Gap", "tag": "disable", "position": [0, 1, 0],
                    "components": [{"type": "BoxCollider", "isTrigger": true}]}]}]})");
  Json o{{"name", name}, {"active", false}, {"position", {x, 0, 0}}};
  o["components"] = Json::array({Json{{"type", "ObstacleRing"},
                                      {"smallStyles", {"Small/S0", "Small/S1", "Small/S2"}},
                                      {"bigStyles", {"Big/B0"}},
                                      {"lonePartPlaces", {"Lone", "Lone", "Lone"}},
                                      {"defaultScale", {1, 1, 1}},
                                      {"row", "/"}}});
  // The three lonePartPlaces entries above all name this one "Lone" object, so a lone part gets
  // the same place whichever entry is used.
  o["children"] = Json::array({Json{{"name", "Small"}, {"children", styles}}, big,
                               Json{{"name", "Lone"}, {"position", {0, 0, 0.25}}}});
  return o;
}

// Makes four bombs, B0 to B3, and links them by name, which works as a path because they are
// direct children of the group. The "/Swarm" link needs a root object of that name in the scene.
Json BombGroup(const char* name, int models) {
  Json bombs = Json::array(), list = Json::array();
  for (int i = 0; i < 4; ++i) {
    Json m = Json::array();
    // The first model alone starts active: with models = 3, M0 is on and M1 and M2 are off.
    for (int k = 0; k < models; ++k) m.push_back(Json{{"name", "M" + std::to_string(k)}, {"active", k == 0}});
    std::string n = "B" + std::to_string(i);
    bombs.push_back(Json{{"name", n}, {"children", Json::array({Json{{"name", "Models"}, {"children", m}}})}});
    list.push_back(n);
  }
  Json g{{"name", name}, {"active", false}, {"children", bombs}};
  g["components"] = Json::array({Json{{"type", "NeutralBombGroup"}, {"bombs", list}, {"swarm", "/Swarm"}},
                                 Json{{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 1}}});
  return g;
}

}  // namespace

// Unlike the bombs' models, these all start inactive, so a new rocket shows none until code
// switches one on.
Json RocketPrefab(int models) {
  Json m = Json::array();
  for (int k = 0; k < models; ++k) m.push_back(Json{{"name", "M" + std::to_string(k)}, {"active", false}});
  return Json{{"name", "Rocket"}, {"children", Json::array({Json{{"name", "Models"}, {"children", m}}})}};
}

// The links "prefab:Rocket" and "/Extras" point outside this object, so a scene that holds it must
// also supply that prefab and a root object named "Extras". The four modelThresholds have three
// steps between them, matching the RocketPrefab(3) both scenes use.
Json SwarmObject() {
  Json s = Json::parse(R"({"name": "Swarm", "rotation": [45, 0, 0],
    "components": [
      {"type": "SwarmController", "rocketParent": "RocketParent", "rocketPrefab": "prefab:Rocket",
       "modelThresholds": [1, 10, 30, 100], "rocketsPerRing": 4, "radiusX": 1, "radiusZ": 1,
       "squeezeFrom": 2, "swipeSpeed": 18, "xMin": -3, "xMax": 3, "moveSpeed": 10,
       "collectParticles": ["Fx/Gain", "Fx/Loss", "Fx/Upgrade", "Fx/Rockets"],
       "flashColors": [[0, 1, 0, 1], [1, 0, 0, 1]], "extras": "/Extras",
       "boardNumber": "Board/Number", "levelSlider": "Board/Bar"},
      {"type": "Rigidbody", "isKinematic": true, "useGravity": false}],
    "children": [
      {"name": "RocketParent", "tag": "Player",
       "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 0.3}]}]})");
  s["children"].push_back(Json::parse(R"({"name": "Board", "children": [
      {"name": "Number", "components": [{"type": "Text"}]},
      {"name": "Bar", "components": [{"type": "Slider", "minValue": -1000000, "maxValue": 1000000}]}]})"));
  s["children"].push_back(Json{{"name", "Fx"},
                               {"children", Json::array({Effect("Gain"), Effect("Loss"), Effect("Upgrade"),
                                                         Effect("Rockets")})}});
  return s;
}

// Gates and obstacles share the same x by index, and index 2 is the middle one, not the right one.
// Neighbours are 1.75 apart and gate boxes 1.5 wide, which leaves 0.25 between them.
Json RowPrefab() {
  Json row{{"name", "Row"}};
  row["components"] = Json::array({Json{{"type", "CourseRow"},
                                        {"gates", {"Sway/G0", "Sway/G1", "Sway/G2"}},
                                        {"obstacles", {"Sway/O0", "Sway/O1", "Sway/O2"}},
                                        {"missile", "Missile"},
                                        {"neutralBombPoint", "BombPos"}},
                                   Json{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {20, 0.2, 20}}}});
  Json sway{{"name", "Sway"}};
  sway["children"] = Json::array({Gate("G0", -1.75f), Gate("G1", 1.75f), Gate("G2", 0), Obstacle("O0", -1.75f),
                                  Obstacle("O1", 1.75f), Obstacle("O2", 0)});
  Json missile = Json::parse(R"({"name": "Missile", "active": false,
      "components": [{"type": "EnemyMissile", "body": "Body", "launchPoint": "../Launch"}],
      "children": [{"name": "Body", "tag": "Rocket", "components": [{"type": "SphereCollider", "isTrigger": true}]}]})");
  // "Launch" must stay a sibling of "Missile", since the missile reaches it through "../Launch".
  // It lies 20 units below the row.
  row["children"] = Json::array({sway, missile, Json{{"name", "Launch"}, {"position", {0, -20, 0}}},
                                 Json{{"name", "BombPos"}}});
  return row;
}

// Returns a single course object. A count of zero gives an empty row list.
Json SimpleCourse(int rows, float spacing) {
  Json r = Json::array();
  for (int i = 0; i < rows; ++i)
    r.push_back(Json{{"slots", Json::array({Json{{"operation", "Add"}, {"target", "Levels"}, {"value", 1}}})}});
  return Json{{"rowSpacing", spacing}, {"minPower", 10}, {"maxPower", 100}, {"rows", r}};
}

// The bare "Extras" object is there because the swarm links to "/Extras".
Json SwarmScene() {
  Json extras{{"name", "Extras"}, {"components", Json::array({Json{{"type", "CourseExtras"}}})}};
  return Json{{"prefabs", {{"Rocket", RocketPrefab(3)}}}, {"objects", Json::array({SwarmObject(), extras})}};
}

// The number of row objects is independent of how many rows the designs in levels have, so a test
// can give the builder fewer objects than rows.
Json CourseScene(const Json& levels, int rowObjects) {
  Json rows = Json::array(), links = Json::array();
  for (int i = 0; i < rowObjects; ++i) {
    std::string n = "Row" + std::to_string(i);
    // Rows reach the extras through an override, as the shipped course does.
    rows.push_back(Json{{"prefab", "Row"}, {"name", n}, {"active", false},
                        {"set", {{".", {{"CourseRow.extras", "/Extras"}}}}}});
    links.push_back(n);
  }
  // Added after the loop, so "End" is a child of the course but not among the rowObjects links.
  rows.push_back(Json{{"name", "End"}, {"active", false}});
  Json course{{"name", "Course"}, {"children", rows}};
  course["components"] = Json::array(
      {Json{{"type", "CourseBuilder"}, {"courses", levels}, {"rowObjects", links}, {"endZone", "End"}, {"swarm", "/Swarm"}}});
  Json extras{{"name", "Extras"}};
  extras["components"] = Json::array(
      {Json{{"type", "CourseExtras"}, {"neutralBombGroups", {"G0", "G1", "G2"}}, {"fans", {"Fan0", "Fan1"}}}});
  extras["children"] = Json::array({BombGroup("G0", 3), BombGroup("G1", 3), BombGroup("G2", 3),
                                    Json{{"name", "Fan0"}, {"active", false}},
                                    Json{{"name", "Fan1"}, {"active", false}}});
  // The swarm waits well away from the course, so nothing on it touches the swarm unless a
  // test says so.
  Json swarm = SwarmObject();
  swarm["position"] = {20, 60, 0};
  return Json{{"prefabs", {{"Rocket", RocketPrefab(3)}, {"Row", RowPrefab()}}},
              {"objects", Json::array({course, swarm, extras})}};
}

// A failed ASSERT_TRUE returns from this function, not from the calling test. No frame runs then,
// and a test that carries on reaches the lookups below without its scene.
void LoadScene(sg::test::TestWorld& w, const Json& scene) {
  auto r = w.Load(scene.dump(2), "rocketrun.json");
  ASSERT_TRUE(r) << r.error();
  w.Frames(1);
}

SwarmController& Swarm(sg::test::TestWorld& w) {
  auto* s = w->FindObjectOfType<SwarmController>(true);
  SG_ASSERT(s, "the scene has no swarm");
  return *s;
}

// Needs a scene from CourseScene, as SwarmScene has no course builder and would trip the
// assertion.
CourseBuilder& Course(sg::test::TestWorld& w) {
  auto* c = w->FindObjectOfType<CourseBuilder>(true);
  SG_ASSERT(c, "the scene has no course");
  return *c;
}

// The object's name is the cache key: the tag "obs" gives "Volume-obs", and a second call finds
// that object and returns the same collider. Changes a test makes to the volume therefore carry
// over to later calls in the same world.
sg::Collider& TaggedVolume(sg::test::TestWorld& w, const std::string& tag) {
  std::string name = "Volume-" + tag;
  sg::GameObject* go = w->Find(name);
  if (!go) {
    go = w->CreateGameObject(name);
    go->SetTag(tag);
    go->AddComponent<sg::SphereCollider>()->isTrigger = true;
  }
  return *go->GetComponent<sg::Collider>();
}

sg::Collider& PlayerVolume(sg::test::TestWorld& w) { return TaggedVolume(w, "Player"); }

}  // namespace game::test
