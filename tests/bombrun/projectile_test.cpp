// The shared bomb in its defend role: a missile flies its path and blasts every ground enemy
// within its radius once; and the bomb run's blast of loose pieces.
#include <gtest/gtest.h>

#include "bombrun/projectile.h"
#include "common/test_world.h"
#include "defend/defend_level_manager.h"
#include "defend/ground_person.h"
#include "platform/collider.h"
#include "platform/prefs.h"
#include "platform/rigidbody.h"
#include "platform/world.h"
#include "session/level_session.h"

namespace game::test {
namespace {

// Three enemies: two near the end of the path (one with two "enemy" volumes), one far off.
constexpr const char* kField = R"({"assets": {"materials": {"SkyDay": {"shader": "sky"}}},
 "objects": [
  {"name": "GameManager", "components": [{"type": "LevelSession", "isDefendLevel": true}]},
  {"name": "DefendManager", "active": false, "components": [{"type": "DefendLevelManager", "enemyCounts": [10], "enemyVariants": [0],
     "gateHealths": [100], "backgrounds": ["/Lib"], "skies": ["SkyDay"], "fogColors": [[1, 1, 1, 1]], "startPoints": ["/Lib"]}]},
  {"name": "Lib", "active": false},
  {"name": "Near", "tag": "enemy", "position": [1, 0, 20], "components": [
     {"type": "GroundPerson", "isDefendEnemy": true, "reachPoint": "R", "defendLevel": "/DefendManager", "variantHealths": [2], "punchDamages": [1]},
     {"type": "Rigidbody", "isKinematic": true}, {"type": "CapsuleCollider", "isTrigger": true}],
   "children": [{"name": "R"}, {"name": "Arm", "tag": "enemy", "components": [{"type": "BoxCollider", "isTrigger": true}]}]},
  {"name": "Close", "tag": "enemy", "position": [-2, 0, 21], "components": [
     {"type": "GroundPerson", "isDefendEnemy": true, "reachPoint": "R", "defendLevel": "/DefendManager", "variantHealths": [2], "punchDamages": [1]},
     {"type": "Rigidbody", "isKinematic": true}, {"type": "CapsuleCollider", "isTrigger": true}], "children": [{"name": "R"}]},
  {"name": "Far", "tag": "enemy", "position": [12, 0, 20], "components": [
     {"type": "GroundPerson", "isDefendEnemy": true, "reachPoint": "R", "defendLevel": "/DefendManager", "variantHealths": [2], "punchDamages": [1]},
     {"type": "Rigidbody", "isKinematic": true}, {"type": "CapsuleCollider", "isTrigger": true}], "children": [{"name": "R"}]},
  {"name": "Missile", "active": false, "components": [{"type": "Projectile", "isDefendMissile": true, "rocketModels": "Models",
     "moveSpeed": 30, "blastRadiusByModel": [2, 4], "liftByModel": [1, 2], "forceByModel": [10, 20], "forceRadiusByModel": [5, 6]}],
   "children": [{"name": "Models", "children": [{"name": "M0", "active": false}, {"name": "M1", "active": false}]}]},
  {"name": "Pieces", "children": [
     {"name": "In", "tag": "pieces", "position": [0, 0, 1], "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider"}]},
     {"name": "Out", "tag": "pieces", "position": [0, 0, 9], "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider"}]}]},
  {"name": "CityBomb", "components": [{"type": "Projectile", "blastRadius": 3, "blastPower": 5, "blastRange": 5}]}
]})";

// Sets up a missile that is still inactive in a defend level, with three enemies of health 2 whose
// positions decide who is hit. Tests fill in the path, launch the missile and then activate it, in
// that order.
class DefendMissile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to be stored before the scene loads, because the session takes its rocketModel from it
    // while loading or in its first frame.
    tw->prefs().SetInt("rocketNoPref", 1);
    ASSERT_TRUE(tw.Load(kField));
    tw.Frames(1);
    missile = tw.Find("/Missile")->GetComponent<Projectile>();
  }
  // Takes the name of a root object without the slash; the name must be one of the three enemies
  // in the field, as the result is dereferenced unchecked.
  GroundPerson& enemy(const char* name) { return *tw.Find(std::string("/") + name)->GetComponent<GroundPerson>(); }

  sg::test::TestWorld tw;
  Projectile* missile = nullptr;
};

TEST_F(DefendMissile, FliesItsPathAndBlastsEveryEnemyInItsRadiusOnce) {
  // The path ends at (0, 0, 20). Near is 1 unit from there, Close about 2.2 (2 across and 1 along)
  // and Far 12, so the radius of 4 that belongs to model 1 takes in the first two only.
  missile->path = {{0, 5, 0}, {0, 8, 10}, {0, 0, 20}};
  ASSERT_NE(LevelSession::Instance.get(), nullptr);
  EXPECT_EQ(LevelSession::Instance->rocketModel, 1);
  // Launching picks the model while the missile is still inactive; activating it afterwards puts
  // it at the first path point and shows the model.
  missile->LaunchDefendMissile();
  EXPECT_EQ(missile->model, 1);
  missile->gameObject().SetActive(true);
  EXPECT_EQ(missile->transform().position(), sg::Vector3(0, 5, 0));
  EXPECT_EQ(missile->model, 1);
  EXPECT_FLOAT_EQ(missile->blastRadius, 4);
  EXPECT_TRUE(tw.Find("/Missile/Models/M1")->activeSelf());
  // The limit of 600 frames ends the wait if the missile never goes off, and the assertion below
  // then fails instead of the test hanging.
  for (int f = 0; f < 600 && missile->gameObject().activeSelf(); ++f) tw.Frames(1);
  ASSERT_FALSE(missile->gameObject().activeSelf());
  // The exploded state outlasts the deactivation, so it can still be read here.
  EXPECT_TRUE(missile->isExploded());
  EXPECT_FALSE(missile->flying);
  // Health 2 less one hit. Near also carries an "enemy" volume on its arm, and counting both
  // volumes would have left it at 0.
  EXPECT_FLOAT_EQ(enemy("Near").CurrentHealth(), 1);
  EXPECT_FLOAT_EQ(enemy("Close").CurrentHealth(), 1);
  EXPECT_FLOAT_EQ(enemy("Far").CurrentHealth(), 2);
  // Deactivated, the missile hides its model and forgets it.
  EXPECT_FALSE(tw.Find("/Missile/Models/M1")->activeSelf());
  EXPECT_EQ(missile->model, 0);
}

TEST_F(DefendMissile, ExplodesOnceUntilItIsLaunchedAgain) {
  // A single point on Near's own position, so the blast needs no flight to reach it.
  missile->path = {{1, 0, 20}};
  missile->LaunchDefendMissile();
  missile->gameObject().SetActive(true);
  missile->ExplodeDefendMissile();
  // Changes nothing: a second hit would have taken Near from 1 to 0.
  missile->ExplodeDefendMissile();
  EXPECT_FLOAT_EQ(enemy("Near").CurrentHealth(), 1);
  // A new launch arms the missile again. It needs activating as well, since exploding switches it
  // off. Near then goes from 1 to 0 and dies, which shows that the second blast counted.
  missile->LaunchDefendMissile();
  missile->gameObject().SetActive(true);
  missile->ExplodeDefendMissile();
  EXPECT_TRUE(enemy("Near").isDead);
}

TEST_F(DefendMissile, ABombRunBlastFreesThePiecesInItsRadius) {
  // This bomb has no carrier and no by-model lists, so it works with the strength written in the
  // field: a radius of 3 around the origin.
  Projectile* city = tw.Find("/CityBomb")->GetComponent<Projectile>();
  city->ExplodeBomb();
  EXPECT_FALSE(city->gameObject().activeSelf());
  sg::GameObject* in = tw.Find("/Pieces/In");
  sg::GameObject* out = tw.Find("/Pieces/Out");
  // In lies 1 unit away and is freed: it loses its tag, so it no longer counts as a loose piece,
  // and the physics may move it. Out lies 9 units away and keeps both its tag and its kinematic
  // state.
  EXPECT_TRUE(in->CompareTag("Untagged"));
  EXPECT_FALSE(in->GetComponent<sg::Rigidbody>()->isKinematic);
  EXPECT_TRUE(out->CompareTag("pieces"));
  EXPECT_TRUE(out->GetComponent<sg::Rigidbody>()->isKinematic);
}

}  // namespace
}  // namespace game::test
