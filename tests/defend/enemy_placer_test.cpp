// The scene helpers that place people and barrels, and the delayed switch.
#include <gtest/gtest.h>

#include "common/test_world.h"
#include "defend/enemy_placer.h"
#include "defend/enemy_spawn_point.h"
#include "defend/ground_person.h"
#include "defend/delayed_activator.h"
#include "platform/render_data.h"
#include "platform/world.h"

namespace game::test {
namespace {

// The stander names a roam point but leaves isRoaming and material out, so it shows what a spawn
// point does by default. The walker at (3, 0, 3) is equally far from P0 and P1, the square root of
// 8 or about 2.83 units, so the distance checks hold whichever point it makes for first.
constexpr const char* kPlacers = R"({"assets": {"materials": {"Plain": {"color": "#ffffff"}, "Tinted": {"color": "#802020"}}},
 "objects": [
  {"name": "Lib", "active": false, "children": [
     {"name": "Person", "components": [{"type": "GroundPerson", "mesh": "Body"}],
      "children": [{"name": "Body", "components": [{"type": "MeshRenderer", "mesh": "Cube"}]}]},
     {"name": "Keg"}]},
  {"name": "Manager", "components": [{"type": "EnemyPlacer", "barrelTemplate": "/Lib/Keg", "personTemplate": "/Lib/Person",
     "peopleParent": "/Placed", "personMaterials": ["Plain", "Tinted"]}]},
  {"name": "Placed"},
  {"name": "P0", "position": [1, 0, 1]}, {"name": "P1", "position": [5, 0, 1]},
  {"name": "Walker", "position": [3, 0, 3], "components": [{"type": "EnemySpawnPoint", "isRoaming": true,
     "roamPoints": ["/P0", "/P1"], "material": 1, "placer": "/Manager"}]},
  {"name": "Keg", "position": [-4, 0, 2], "components": [{"type": "EnemySpawnPoint", "isBarrel": 1, "placer": "/Manager"}]},
  {"name": "Stander", "position": [7, 0, -2], "components": [{"type": "EnemySpawnPoint", "roamPoints": ["/P0"], "placer": "/Manager"}]},
  {"name": "Later", "active": false},
  {"name": "Switch", "components": [{"type": "DelayedActivator", "target": "/Later"}]}
]})";

TEST(ScenePlacers, SpawnersAskForPeopleAndABarrelWhenTheLevelBegins) {
  sg::test::TestWorld tw;
  ASSERT_TRUE(tw.Load(kPlacers));
  tw.Frames(1);
  sg::Transform& placed = tw.Find("/Placed")->transform();
  ASSERT_EQ(placed.childCount(), 3);
  // The placed objects are told apart by what they carry and not by child index, so the test does
  // not depend on the order in which the spawn points ask.
  sg::GameObject *walker = nullptr, *stander = nullptr, *keg = nullptr;
  for (int i = 0; i < placed.childCount(); ++i) {
    sg::GameObject& go = placed.GetChild(i)->gameObject();
    EXPECT_TRUE(go.activeSelf()) << go.name();
    // Null for the barrel, whose template has no GroundPerson. That is how the line below sorts it
    // from the two people.
    GroundPerson* e = go.GetComponent<GroundPerson>();
    (e ? (e->isRoaming ? walker : stander) : keg) = &go;
  }
  // There are three children and each fills one pointer, so all three being set also proves that
  // there is one of each kind.
  ASSERT_TRUE(walker && stander && keg);
  EXPECT_EQ(keg->transform().position(), sg::Vector3(-4, 0, 2));
  EXPECT_EQ(stander->transform().position(), sg::Vector3(7, 0, -2));
  // A standing person keeps the template's empty roaming points.
  EXPECT_TRUE(stander->GetComponent<GroundPerson>()->roamPoints.empty());
  // The stander's spawn point gives no material and gets the first of personMaterials. Matching
  // only the front of the name allows for a suffix after it.
  EXPECT_EQ(stander->GetComponent<GroundPerson>()->mesh->sharedMaterial->name.rfind("Plain", 0), 0u);
  GroundPerson* e = walker->GetComponent<GroundPerson>();
  EXPECT_EQ(e->roamPoints.size(), 2u);
  EXPECT_EQ(e->mesh->sharedMaterial->name.rfind("Tinted", 0), 0u);
  // A roaming person sets off on its first frame, from where it was placed.
  sg::Vector3 from(3, 0, 3);
  // One frame's walk is the most it may have covered by now. The 1e-4 is slack for float rounding.
  EXPECT_LE(sg::Vector3::Distance(walker->transform().position(), from), e->moveSpeed * sg::test::kFrame + 1e-4f);
  tw.Seconds(0.5f);
  EXPECT_GT(sg::Vector3::Distance(walker->transform().position(), from), 1.0f);
  EXPECT_EQ(stander->transform().position(), sg::Vector3(7, 0, -2));
}

TEST(ScenePlacers, TheGateSwitchesItsObjectOnAfterThreeTenths) {
  sg::test::TestWorld tw;
  ASSERT_TRUE(tw.Load(kPlacers));
  tw.Frames(1);
  // One frame plus 0.25 s falls short of the delay, and the 0.1 s that follows carries it past 0.3
  // s.
  tw.Seconds(0.25f);
  EXPECT_FALSE(tw.Find("/Later")->activeSelf());
  tw.Seconds(0.1f);
  EXPECT_TRUE(tw.Find("/Later")->activeSelf());
  EXPECT_FALSE(tw.Find("/Switch")->activeSelf());
}

}  // namespace
}  // namespace game::test
