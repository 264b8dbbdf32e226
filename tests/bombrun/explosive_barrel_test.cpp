// Barrels and breakable houses of the shooting levels.
#include <gtest/gtest.h>

#include "bombrun/breakable_house.h"
#include "bombrun/explosive_barrel.h"
#include "common/test_world.h"
#include "defend/ground_person.h"
#include "platform/collider.h"
#include "platform/rigidbody.h"
#include "platform/world.h"

namespace game::test {
namespace {

// Shoots a barrel and follows the blast through its pieces, the house beside it and the people. In
// this yard the barrel stands at x 0, the house at 4 and the bystander at -3, while the house's
// person is at 20, so that a fall there has to come through the house. The tests call
// OnTriggerEnter with the bullet-tagged Shot instead of flying it in, and read the result at once.
// The last test repeats the chain with the shipped prefabs.
constexpr const char* kYard = R"({"objects": [
  {"name": "Barrel", "components": [{"type": "ExplosiveBarrel", "intact": "Whole", "pieceBodies": ["Bits/B0", "Bits/B1"]},
     {"type": "Rigidbody", "isKinematic": true}, {"type": "CapsuleCollider", "isTrigger": true}],
   "children": [{"name": "Whole"}, {"name": "Bits", "children": [
     {"name": "B0", "active": false, "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider"}]},
     {"name": "B1", "active": false, "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider"}]}]}]},
  {"name": "House", "tag": "Buildings", "position": [4, 0, 0], "components": [
     {"type": "BreakableHouse", "pieces": "Pieces", "intact": "Whole", "people": ["/Person"]},
     {"type": "BoxCollider", "size": [3, 3, 3]}],
   "children": [{"name": "Whole"}, {"name": "Pieces", "children": [{"name": "W0", "active": false, "tag": "pieces"}]}]},
  {"name": "Person", "tag": "zoom", "position": [20, 0, 0], "components": [{"type": "GroundPerson", "ragdollBodies": ["Body"]},
     {"type": "CapsuleCollider", "isTrigger": true}],
   "children": [{"name": "Body", "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider"}]}]},
  {"name": "Bystander", "tag": "zoom", "position": [-3, 0, 0], "components": [{"type": "GroundPerson", "ragdollBodies": ["Body"]},
     {"type": "CapsuleCollider", "isTrigger": true}],
   "children": [{"name": "Body", "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider"}]}]},
  {"name": "Shot", "tag": "bullet", "components": [{"type": "SphereCollider", "isTrigger": true}]}
]})";

// The world owns the objects behind both pointers, so they are good only while the barrel and the
// shot exist in it.
class Barrel : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, so the tests can use the pointers
  // without checking the load again.
  void SetUp() override {
    ASSERT_TRUE(tw.Load(kYard));
    tw.Frames(1);
    b = tw.Find("/Barrel")->GetComponent<ExplosiveBarrel>();
    shot = tw.Find("/Shot")->GetComponent<sg::Collider>();
  }
  sg::test::TestWorld tw;
  ExplosiveBarrel* b = nullptr;
  sg::Collider* shot = nullptr;
};

TEST_F(Barrel, ShotTwiceItBlowsUpOnceTakingTheHouseAndItsPeopleWithIt) {
  b->OnTriggerEnter(*shot);
  EXPECT_TRUE(b->blownBefore);
  EXPECT_FALSE(tw.Find("/Barrel/Whole")->activeSelf());
  EXPECT_TRUE(tw.Find("/Barrel/Bits/B0")->activeSelf());
  // With kinematic off, the physics can move the piece.
  EXPECT_FALSE(tw.Find("/Barrel/Bits/B0")->GetComponent<sg::Rigidbody>()->isKinematic);
  auto* house = tw.Find("/House")->GetComponent<BreakableHouse>();
  EXPECT_TRUE(house->broken);
  EXPECT_TRUE(tw.Find("/House/Pieces/W0")->activeSelf());
  // The piece starts with the "pieces" tag and loses it when the house breaks.
  EXPECT_TRUE(tw.Find("/House/Pieces/W0")->CompareTag("Untagged"));
  EXPECT_FALSE(tw.Find("/House/Whole")->activeSelf());
  // The house's person falls wherever it stands; the bystander in range falls to the barrel.
  EXPECT_TRUE(tw.Find("/Person")->GetComponent<GroundPerson>()->isDead);
  EXPECT_TRUE(tw.Find("/Bystander")->GetComponent<GroundPerson>()->isDead);
  // Moves the piece to a marker position. A second blast would have to disturb the piece to be
  // noticed, and no frame runs before the check, so finding it still at x 3 shows that the second
  // shot was ignored.
  tw.Find("/Barrel/Bits/B0")->transform().SetLocalPosition({3, 0, 0});
  b->OnTriggerEnter(*shot);
  EXPECT_EQ(tw.Find("/Barrel/Bits/B0")->transform().localPosition(), sg::Vector3(3, 0, 0));
  // The broken house is destroyed within this time, not just hidden: Find also returns inactive
  // objects, as the checks on Whole show. The house pointer taken above must not be used after
  // this.
  tw.Seconds(4.1f);
  EXPECT_EQ(tw.Find("/House"), nullptr);
}

TEST_F(Barrel, DeactivatedAndBackItCanBlowUpAgainWithItsPiecesInPlace) {
  b->OnTriggerEnter(*shot);
  // Stands in for a piece thrown by the first blast.
  tw.Find("/Barrel/Bits/B1")->transform().SetLocalPosition({0, -2, 1});
  // Deactivation undoes the blast: the pieces are hidden and kinematic again and the intact barrel
  // is back, even before it is reactivated.
  b->gameObject().SetActive(false);
  EXPECT_FALSE(tw.Find("/Barrel/Bits/B1")->activeSelf());
  EXPECT_TRUE(tw.Find("/Barrel/Bits/B1")->GetComponent<sg::Rigidbody>()->isKinematic);
  EXPECT_TRUE(tw.Find("/Barrel/Whole")->activeSelf());
  b->gameObject().SetActive(true);
  EXPECT_FALSE(b->Exploded());
  b->OnTriggerEnter(*shot);
  EXPECT_TRUE(tw.Find("/Barrel/Bits/B1")->activeSelf());
  // B1 has no position in the yard, so its home is the local origin; it must start from there and
  // not from (0, -2, 1), where it was left.
  EXPECT_EQ(tw.Find("/Barrel/Bits/B1")->transform().localPosition(), sg::Vector3::zero());
}

// Ties the prefabs to the code: a renamed piece, or a link lost in either prefab, shows up here
// although the handmade yard still passes.
TEST(BarrelPrefabs, TheShippedBarrelBlowsUpTheShippedHouseNextToIt) {
  sg::test::TestWorld tw;
  ASSERT_TRUE(tw.Load(R"({"objects": [{"prefab": "Barrel"}, {"prefab": "AIHouse", "position": [3, 0, 0]},
    {"name": "Shot", "tag": "bullet", "components": [{"type": "SphereCollider", "isTrigger": true}]}]})"));
  tw.Frames(1);
  auto* b = tw.Find("/Barrel")->GetComponent<ExplosiveBarrel>();
  b->OnTriggerEnter(*tw.Find("/Shot")->GetComponent<sg::Collider>());
  EXPECT_TRUE(b->blownBefore);
  EXPECT_TRUE(tw.Find("/Barrel/Bits/Bit3")->activeSelf());
  EXPECT_TRUE(tw.Find("/AIHouse")->GetComponent<BreakableHouse>()->broken);
  EXPECT_TRUE(tw.Find("/AIHouse/Pieces/Piece5")->activeSelf());
}

}  // namespace
}  // namespace game::test
