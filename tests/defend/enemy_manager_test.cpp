// The scene helpers that place people and barrels, and the delayed switch.
#include <gtest/gtest.h>

#include "common/test_world.h"
#include "defend/enemy_manager.h"
#include "defend/enemy_spawner.h"
#include "defend/enemyscript.h"
#include "defend/enmeyspawngate.h"
#include "platform/render_data.h"
#include "platform/world.h"

namespace game::test {
namespace {

// The templates sit under the inactive Lib, while /Placed starts empty, so its child count is the
// number of objects placed. Two objects are called Keg: /Lib/Keg is the template for the barrel
// and /Keg is the spawner standing at (-4, 0, 2), and the full paths keep them apart. The walker's
// matno of 1 picks the second entry of enemyMat, Tinted.
constexpr const char* kPlacers = R"({"assets": {"materials": {"Plain": {"color": "#ffffff"}, "Tinted": {"color": "#802020"}}},
 "objects": [
  {"name": "Lib", "active": false, "children": [
     {"name": "Person", "components": [{"type": "enemyscript", "mesh": "Body"}],
      "children": [{"name": "Body", "components": [{"type": "MeshRenderer", "mesh": "Cube"}]}]},
     {"name": "Keg"}]},
  {"name": "Manager", "components": [{"type": "enemyManager", "barrels": "/Lib/Keg", "enemies": "/Lib/Person",
     "enemiesParent": "/Placed", "enemyMat": ["Plain", "Tinted"]}]},
  {"name": "Placed"},
  {"name": "P0", "position": [1, 0, 1]}, {"name": "P1", "position": [5, 0, 1]},
  {"name": "Walker", "position": [3, 0, 3], "components": [{"type": "enemySpawner", "isRaoming": true,
     "movePos": ["/P0", "/P1"], "matno": 1, "eM": "/Manager"}]},
  {"name": "Keg", "position": [-4, 0, 2], "components": [{"type": "enemySpawner", "spawn": 1, "eM": "/Manager"}]},
  {"name": "Later", "active": false},
  {"name": "Switch", "components": [{"type": "enmeyspawngate", "activeObject": "/Later"}]}
]})";

TEST(ScenePlacers, SpawnersAskForARoamingPersonAndABarrelWhenTheLevelBegins) {
  sg::test::TestWorld tw;
  ASSERT_TRUE(tw.Load(kPlacers));
  tw.Frames(2);
  sg::Transform& placed = tw.Find("/Placed")->transform();
  ASSERT_EQ(placed.childCount(), 2);
  // Child 0 is taken for the person and child 1 for the barrel, so the test depends on the
  // walker's request being served before the keg's, the order in which the scene lists them.
  sg::GameObject& person = placed.GetChild(0)->gameObject();
  sg::GameObject& keg = placed.GetChild(1)->gameObject();
  EXPECT_TRUE(person.activeSelf());
  EXPECT_EQ(person.transform().position(), sg::Vector3(3, 0, 3));
  enemyscript* e = person.GetComponent<enemyscript>();
  EXPECT_TRUE(e->isRoaming);
  EXPECT_EQ(e->movePos.size(), 2u);
  // rfind with start 0 can match only at the front of the name, so this is a starts-with test: a
  // material called "Tinted" plus some suffix passes too.
  EXPECT_EQ(e->mesh->sharedMaterial->name.rfind("Tinted", 0), 0u);
  EXPECT_TRUE(keg.activeSelf());
  EXPECT_EQ(keg.transform().position(), sg::Vector3(-4, 0, 2));
  // The roaming person walks towards one of its points.
  tw.Seconds(0.5f);
  EXPECT_NE(person.transform().position(), sg::Vector3(3, 0, 3));
}

TEST(ScenePlacers, TheGateSwitchesItsObjectOnAfterThreeTenths) {
  sg::test::TestWorld tw;
  ASSERT_TRUE(tw.Load(kPlacers));
  tw.Frames(1);
  // The two waits bracket the delay: the object must still be off after one frame plus 0.25 s and
  // on after 0.1 s more.
  tw.Seconds(0.25f);
  EXPECT_FALSE(tw.Find("/Later")->activeSelf());
  tw.Seconds(0.1f);
  EXPECT_TRUE(tw.Find("/Later")->activeSelf());
  EXPECT_FALSE(tw.Find("/Switch")->activeSelf());
}

}  // namespace
}  // namespace game::test
