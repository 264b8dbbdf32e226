// The shared bomb in its defend role: a missile flies its path and blasts every ground enemy
// within its radius once; and the bomb run's blast of loose pieces.
#include <gtest/gtest.h>

#include "bombrun/bomb.h"
#include "common/test_world.h"
#include "defend/defendmanager.h"
#include "defend/enemyscript.h"
#include "platform/collider.h"
#include "platform/prefs.h"
#include "platform/rigidbody.h"
#include "platform/world.h"
#include "session/gamemanager.h"

namespace game::test {
namespace {

// Three enemies: two near the end of the path (one with two "enemy" volumes), one far off.
constexpr const char* kField = R"({"assets": {"materials": {"SkyDay": {"shader": "sky"}}},
 "objects": [
  {"name": "GameManager", "components": [{"type": "gamemanager", "isDefendgame": true}]},
  {"name": "DefendManager", "active": false, "components": [{"type": "defendmanager", "spawns": [10], "enemyVar": [0],
     "health": [100], "Bgs": ["/Lib"], "skies": ["SkyDay"], "fogColor": [[1, 1, 1, 1]], "startPos": ["/Lib"]}]},
  {"name": "Lib", "active": false},
  {"name": "Near", "tag": "enemy", "position": [1, 0, 20], "components": [
     {"type": "enemyscript", "isDefend": true, "reachpos": "R", "dF": "/DefendManager", "health": [2], "damages": [1]},
     {"type": "Rigidbody", "isKinematic": true}, {"type": "CapsuleCollider", "isTrigger": true}],
   "children": [{"name": "R"}, {"name": "Arm", "tag": "enemy", "components": [{"type": "BoxCollider", "isTrigger": true}]}]},
  {"name": "Close", "tag": "enemy", "position": [-2, 0, 21], "components": [
     {"type": "enemyscript", "isDefend": true, "reachpos": "R", "dF": "/DefendManager", "health": [2], "damages": [1]},
     {"type": "Rigidbody", "isKinematic": true}, {"type": "CapsuleCollider", "isTrigger": true}], "children": [{"name": "R"}]},
  {"name": "Far", "tag": "enemy", "position": [12, 0, 20], "components": [
     {"type": "enemyscript", "isDefend": true, "reachpos": "R", "dF": "/DefendManager", "health": [2], "damages": [1]},
     {"type": "Rigidbody", "isKinematic": true}, {"type": "CapsuleCollider", "isTrigger": true}], "children": [{"name": "R"}]},
  {"name": "Missile", "active": false, "components": [{"type": "bomb", "isDefendLevel": true, "rocketParent": "Models",
     "moveSpeed": 30, "BombRadius": [2, 4], "BombUpPower": [1, 2], "BombPower": [10, 20], "BombHitRadius": [5, 6]}],
   "children": [{"name": "Models", "children": [{"name": "M0", "active": false}, {"name": "M1", "active": false}]}]},
  {"name": "Pieces", "children": [
     {"name": "In", "tag": "pieces", "position": [0, 0, 1], "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider"}]},
     {"name": "Out", "tag": "pieces", "position": [0, 0, 9], "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider"}]}]},
  {"name": "CityBomb", "components": [{"type": "bomb", "rocketRadius": 3, "rocketPower": 5, "rocketRange": 5}]}
]})";

// Every test gets its own world loaded from kField with the missile still inactive, so a test sets
// movePoints and calls StartdefendRocket before it activates the object.
class DefendMissile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The preference has to be stored before Load, since the game manager picks it up as the scene
    // comes up. The value 1 selects the second entry of the missile's lists and the model M1.
    tw->prefs().SetInt("rocketNoPref", 1);
    // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on to use a
    // null missile.
    ASSERT_TRUE(tw.Load(kField));
    tw.Frames(1);
    missile = tw.Find("/Missile")->GetComponent<bomb>();
  }
  // The lookup is dereferenced without a check, so name has to be a root object with an
  // enemyscript: Near, Close or Far.
  enemyscript& enemy(const char* name) { return *tw.Find(std::string("/") + name)->GetComponent<enemyscript>(); }

  sg::test::TestWorld tw;
  bomb* missile = nullptr;
};

TEST_F(DefendMissile, FliesItsPathAndBlastsEveryEnemyInItsRadiusOnce) {
  // The path ends at (0, 0, 20). Near is 1 away from there, Close about 2.2 (2 across and 1 along)
  // and Far 12, so Far lies beyond both the BombRadius of 4 and the BombHitRadius of 6 that model
  // 1 has.
  missile->movePoints = {{0, 5, 0}, {0, 8, 10}, {0, 0, 20}};
  ASSERT_NE(gamemanager::Instance.get(), nullptr);
  EXPECT_EQ(gamemanager::Instance->rocketNoPref, 1);
  missile->StartdefendRocket();
  EXPECT_EQ(missile->rocketNo, 1);
  missile->gameObject().SetActive(true);
  EXPECT_EQ(missile->transform().position(), sg::Vector3(0, 5, 0));
  // StartdefendRocket chose the number while the object was inactive; activating it must not
  // change the choice.
  EXPECT_EQ(missile->rocketNo, 1);
  EXPECT_FLOAT_EQ(missile->rocketRadius, 4);
  EXPECT_TRUE(tw.Find("/Missile/Models/M1")->activeSelf());
  // The limit of 600 frames turns a missile that never lands into a failed assertion below instead
  // of an endless loop.
  for (int f = 0; f < 600 && missile->gameObject().activeSelf(); ++f) tw.Frames(1);
  ASSERT_FALSE(missile->gameObject().activeSelf());
  EXPECT_TRUE(missile->isExploded());
  EXPECT_FALSE(missile->canMove);
  // Near carries two volumes tagged "enemy", its own capsule and the box on Arm. Its health goes
  // from 2 to 1 and not to 0, which shows that one blast counts an enemy once however many volumes
  // it touches.
  EXPECT_FLOAT_EQ(enemy("Near").currentHealth(), 1);
  EXPECT_FLOAT_EQ(enemy("Close").currentHealth(), 1);
  EXPECT_FLOAT_EQ(enemy("Far").currentHealth(), 2);
  // Deactivated, the missile hides its model and forgets it.
  EXPECT_FALSE(tw.Find("/Missile/Models/M1")->activeSelf());
  EXPECT_EQ(missile->rocketNo, 0);
}

TEST_F(DefendMissile, ExplodesOnceUntilItIsLaunchedAgain) {
  // A path of one point, at Near's own position, puts the missile on its target at activation, so
  // DefendExplode can be called without a flight.
  missile->movePoints = {{1, 0, 20}};
  missile->StartdefendRocket();
  missile->gameObject().SetActive(true);
  missile->DefendExplode();
  // The second call has to do nothing: if it hit again, Near's health would be 0 and not 1.
  missile->DefendExplode();
  EXPECT_FLOAT_EQ(enemy("Near").currentHealth(), 1);
  // A new launch arms the same object again. Its blast takes Near from 1 to 0, which is what
  // isDead confirms.
  missile->StartdefendRocket();
  missile->gameObject().SetActive(true);
  missile->DefendExplode();
  EXPECT_TRUE(enemy("Near").isDead);
}

TEST_F(DefendMissile, ABombRunBlastFreesThePiecesInItsRadius) {
  // This bomb has no carrier, so it blasts with the rocketRadius of 3 from its own fields. It sits
  // at the origin, with In 1 away and Out 9 away.
  bomb* city = tw.Find("/CityBomb")->GetComponent<bomb>();
  city->Explode();
  EXPECT_FALSE(city->gameObject().activeSelf());
  sg::GameObject* in = tw.Find("/Pieces/In");
  sg::GameObject* out = tw.Find("/Pieces/Out");
  // A freed piece shows in two ways: it loses the "pieces" tag and its body stops being kinematic.
  EXPECT_TRUE(in->CompareTag("Untagged"));
  EXPECT_FALSE(in->GetComponent<sg::Rigidbody>()->isKinematic);
  EXPECT_TRUE(out->CompareTag("pieces"));
  EXPECT_TRUE(out->GetComponent<sg::Rigidbody>()->isKinematic);
}

}  // namespace
}  // namespace game::test
