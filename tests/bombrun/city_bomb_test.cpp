// The bomb run's bombs: their strength by model from the carrier, the first bomb on the city
// starting its break, later bombs, air-strike mode and the ground.
#include <gtest/gtest.h>

#include "city_fixture.h"
#include "finale/blast_pool.h"
#include "platform/camera_rig.h"
#include "session/level_session.h"

namespace game::test {
namespace {

// Drops bombs on a small city and checks what the first touch changes for the carrier, the
// buildings and the session. Load builds the world and SetStars gives the value measured against
// each building's starsToBreak, so both come before a touch. Most tests call OnTriggerEnter by
// hand, which fixes the order of the touches; the falling test leaves them to the physics. The
// first bomb on a part sets cityBreaking on the shared carrier, and later bombs behave differently
// because of it.
class CityBomb : public ::testing::Test, public CityFixture {};

TEST_F(CityBomb, TakesTheCarriersStrengthForItsModel) {
  Load({});
  EXPECT_FLOAT_EQ(Bomb(0).blastRadius, 2);
  EXPECT_FLOAT_EQ(Bomb(0).blastPower, 2);
  EXPECT_FLOAT_EQ(Bomb(0).blastRange, 3);
  // Model 0 gave the first entry of each of the carrier's lists. Model 1 picks the second: radius
  // 5 from {2, 5}, power 3 from {2, 3} and range 4 from {3, 4}.
  LevelSession::Instance->rocketModel = 1;
  Bomb(0).usesPlayerModel = true;
  // The bomb takes up its model and strength on activation, so it is switched off and on after the
  // two fields change.
  Bomb(0).gameObject().SetActive(false);
  Bomb(0).gameObject().SetActive(true);
  EXPECT_EQ(Bomb(0).model, 1);
  EXPECT_TRUE(tw.Find("/Carrier/Bomb0/Models/M1")->activeSelf());
  EXPECT_FLOAT_EQ(Bomb(0).blastRadius, 5);
  EXPECT_FLOAT_EQ(Bomb(0).blastPower, 3);
  EXPECT_FLOAT_EQ(Bomb(0).blastRange, 4);
}

TEST_F(CityBomb, OnlyTheFirstBombStartsTheCitysBreak) {
  struct Case {
    bool airstrike;
    bool secondBreaksAtOnce;
  } cases[] = {{false, false}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.airstrike ? "air strike" : "bomb run");
    // A new world for each case, so the broken buildings and slow motion of the first case cannot
    // leak into the second.
    CityFixture f;
    f.Load({.airstrike = c.airstrike});
    // Two stars meet the threshold of 1 that both default buildings have.
    f.SetStars(2);
    f.Bomb(0).OnTriggerEnter(f.Part(0));
    EXPECT_TRUE(f.Carrier().cityBreaking);
    EXPECT_TRUE(f.Part(0).CompareTag("airstrike"));
    EXPECT_TRUE(f.Bomb(0).isExploded());
    EXPECT_FALSE(f.Bomb(0).gameObject().activeSelf());
    EXPECT_TRUE(f.Building(0).IsBroken()) << "the break sequence starts with the first building";
    EXPECT_EQ(f.tw.Find("/Blasts")->transform().localScale(), sg::Vector3::one() * 5);

    f.Bomb(1).OnTriggerEnter(f.Part(1));
    EXPECT_TRUE(f.Bomb(1).isExploded()) << "a later bomb still blasts the pieces around it";
    EXPECT_EQ(f.Building(1).IsBroken(), c.secondBreaksAtOnce);
    EXPECT_TRUE(f.Part(1).CompareTag("part")) << "only the first bomb retags its part";
    EXPECT_EQ(LevelSession::Instance->isSlowMotion, c.airstrike);
    if (c.airstrike) {
      EXPECT_FLOAT_EQ(f.Bomb(1).blastRadius, 4) << "an air-strike bomb blasts twice as wide";
    }
    EXPECT_FALSE(f.Carrier().cityReacted());
    if (!c.airstrike) {
      f.tw.Seconds(0.35f);
      EXPECT_TRUE(f.Building(1).IsBroken()) << "the sequence reaches the second building";
    }
    // (The air strike's slow motion stretches the sequence.)
    f.tw.Seconds(2.5f);
    EXPECT_TRUE(f.Carrier().cityReacted());
  }
}

TEST_F(CityBomb, AnAirStrikeSlowsTheGameOnceAndShakesTheCameraAtEveryBlast) {
  // Three buildings to match the three default bombs, one touch each.
  Load({.starsToBreak = {1, 1, 1}, .airstrike = true});
  SetStars(1);
  Bomb(0).OnTriggerEnter(Part(0));
  EXPECT_TRUE(Building(0).IsBroken()) << "the first bomb breaks the building it touched";
  EXPECT_FLOAT_EQ(tw->time().timeScale, 0.2f);
  tw.Seconds(1.1f);
  EXPECT_FLOAT_EQ(tw->time().timeScale, 1);
  sg::CameraRig& rig = sg::CameraRig::Of(*tw);
  // No frame runs between this count and the two touches, so an older impulse cannot fade out and
  // hide a new one.
  const std::size_t before = rig.activeImpulses();
  Bomb(1).OnTriggerEnter(Part(1));
  Bomb(2).OnTriggerEnter(Part(2));
  EXPECT_TRUE(Building(1).IsBroken());
  EXPECT_TRUE(Building(2).IsBroken());
  EXPECT_FLOAT_EQ(tw->time().timeScale, 1) << "the slow motion of the session has run";
  EXPECT_GE(rig.activeImpulses(), before + 2) << "a shake at each blast";
}

TEST_F(CityBomb, WithoutStarsTheFirstPartKeepsItsTag) {
  Load({});
  // Zero stars is below the threshold of 1, yet the city still counts as breaking; only the
  // retagging depends on the stars.
  SetStars(0);
  Bomb(0).OnTriggerEnter(Part(0));
  EXPECT_TRUE(Carrier().cityBreaking);
  EXPECT_TRUE(Part(0).CompareTag("part"));
}

TEST_F(CityBomb, TheFirstBombOnTheGroundSlowsTheCarrierToOne) {
  Load({});
  sg::Collider& ground = *tw.Find("/Ground")->GetComponent<sg::Collider>();
  Bomb(0).OnTriggerEnter(ground);
  EXPECT_FLOAT_EQ(Carrier().moveSpeed, 1);
  EXPECT_TRUE(Carrier().groundReached());
  // 7 is a marker value: if the same bomb or another one slowed the carrier again, it would be
  // back at 1.
  Carrier().moveSpeed = 7;
  Bomb(0).OnTriggerEnter(ground);
  Bomb(1).OnTriggerEnter(ground);
  EXPECT_FLOAT_EQ(Carrier().moveSpeed, 7);
  EXPECT_FALSE(Bomb(0).isExploded()) << "the ground does not set a bomb off";
}

TEST_F(CityBomb, FallingWithTheCarrierItMeetsTheCity) {
  // The carrier starts at y 30 and the building's volume tops out at y 4, so the touch comes after
  // a fall of roughly 26 units.
  Load({.bombs = 2});
  LevelSession::Instance->canStart = true;
  SetStars(1);
  // The carrier falls onto building 0 (x 0) and the physics reports the touch.
  tw.Seconds(7);
  EXPECT_TRUE(Carrier().cityBreaking);
  EXPECT_TRUE(Building(0).IsBroken());
}

}  // namespace
}  // namespace game::test
