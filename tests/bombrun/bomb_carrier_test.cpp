// The bomb carrier: its descent and steering, the ring formation and its squeeze, the cost of
// each contact, the pool of bombs, and the offered operations (speed burst, final dive).
#include <gtest/gtest.h>

#include <cmath>

#include "city_fixture.h"
#include "platform/input.h"
#include "platform/scripted_input.h"
#include "platform/world.h"
#include "session/level_session.h"

namespace game::test {
namespace {

class BombCarrierTest : public ::testing::Test, public CityFixture {
 protected:
  // Opens the session's gate for the fall. The tests here call it after Load, and those that leave
  // it out work on a waiting carrier.
  void Start() { LevelSession::Instance->canStart = true; }
  // Relative to the parent, so the fall and the steering of the carrier do not show in the
  // formation checks.
  sg::Vector3 Local(int bombIndex) { return Bomb(bombIndex).transform().localPosition(); }
};

TEST_F(BombCarrierTest, WaitsForTheSessionThenFallsAtItsSpeed) {
  Load({});
  tw.Frames(30);
  EXPECT_FLOAT_EQ(Carrier().transform().position().y, 30);
  Start();
  // From 30, one second at speed 5 gives 25. The tolerance of 0.1 is worth 0.02 s of fall.
  tw.Seconds(1);
  EXPECT_NEAR(Carrier().height, 25, 0.1f);
  EXPECT_FLOAT_EQ(Carrier().transform().position().y, Carrier().height);
  EXPECT_FLOAT_EQ(Carrier().swipeSpeed, 150) << "touch steering takes the mobile speed";
}

TEST_F(BombCarrierTest, TheWhistleOfFallingBombsStartsWithTheFallAndTheFirstBombOnTheCityStopsIt) {
  Load({});
  tw.Frames(5);
  EXPECT_FALSE(SoundPlaying("bombdrop")) << "a waiting carrier is silent";
  Start();
  tw.Frames(1);
  EXPECT_TRUE(SoundPlaying("bombdrop"));
  // The contact is made by calling the handler, so the test does not have to wait for a real fall
  // onto the city.
  Bomb(0).OnTriggerEnter(Part(0));
  EXPECT_FALSE(SoundPlaying("bombdrop"));
  EXPECT_TRUE(LevelSession::Instance->pauseBombSound);
  // The session is still started during these frames, so a whistle tied to falling rather than to
  // its beginning would sound again.
  tw.Frames(30);
  EXPECT_FALSE(SoundPlaying("bombdrop")) << "it plays once, when the fall begins";
}

TEST_F(BombCarrierTest, RingsFillInListOrderWithTheAngleOfTheWholeList) {
  Load({.bombs = 13});
  Carrier().UpdateFormation(false);
  // Ring r has 4r places and radius r: indices 0 to 3 fill ring 1, 4 to 11 ring 2, and 12 opens
  // ring 3. The cases stand on both sides of each change.
  struct Case {
    int index, ring;
  } cases[] = {{0, 1}, {3, 1}, {4, 2}, {5, 2}, {11, 2}, {12, 3}};
  for (const Case& c : cases) {
    // The index counts from the start of the list, not of the ring. Bomb 4 therefore stands at 2π
    // × 4 / 8 = π rather than at 0, and bomb 12 at a full turn, x 3 and z 0.
    const float a = 2 * sg::Mathf::PI * static_cast<float>(c.index) / static_cast<float>(4 * c.ring);
    EXPECT_NEAR(Local(c.index).x, c.ring * std::cos(a), 1e-4f) << "bomb " << c.index;
    EXPECT_NEAR(Local(c.index).z, c.ring * std::sin(a), 1e-4f) << "bomb " << c.index;
  }
  // Bomb 5 is the second bomb of ring 2, at 2π × 5 / 8.
  EXPECT_NEAR(Local(5).x, 2 * std::cos(2 * sg::Mathf::PI * 5 / 8), 1e-4f);
}

TEST_F(BombCarrierTest, DraggedToTheClampTheClusterNarrowsAndDeepens) {
  Load({.bombs = 5});
  auto& in = sg::Input::Of(*tw).Add<sg::ManualInput>();
  Start();
  // The values fit 1 - |x| / 10 with a floor of 0.6: x 2 gives 0.8, and -4.5 would give 0.55 but
  // stays at 0.6.
  struct Case {
    float x, squeeze;
  } cases[] = {{0, 1}, {2, 0.8f}, {4, 0.6f}, {-4.5f, 0.6f}};
  for (const Case& c : cases) {
    // Read again for each case because the carrier keeps falling; only x is replaced.
    sg::Vector3 p = Carrier().transform().position();
    Carrier().transform().SetPosition({c.x, p.y, p.z});
    // Pressed and released at one point, so no drag step shifts the x under test.
    in.Down({270, 480});
    tw.Frames(1);
    EXPECT_NEAR(Carrier().squeeze, c.squeeze, 1e-4f) << "x " << c.x;
    // Bomb 4, the first of ring 2, stands at 2π × 4 / 8: straight out along -x.
    EXPECT_NEAR(Local(4).x, -2 * c.squeeze, 1e-4f);
    // Bomb 1 stands at a quarter turn on ring 1, where the sine is 1, so its z is the depth factor
    // itself: 2 - 0.8 = 1.2 at x 2, and 1.4 at the floor.
    EXPECT_NEAR(Local(1).z, (2 - c.squeeze) * std::sin(2 * sg::Mathf::PI / 4), 1e-4f);
    in.Up({270, 480});
    tw.Frames(1);
  }
}

TEST_F(BombCarrierTest, DragStepsMoveItSidewaysWithinItsBounds) {
  Load({});
  auto& in = sg::Input::Of(*tw).Add<sg::ManualInput>();
  Start();
  // The press needs a frame of its own to set the point from which the next move is measured.
  in.Down({270, 480});
  tw.Frames(1);
  in.Move({280, 480});
  tw.Frames(1);
  // Ten pixels at swipeSpeed 150 give 10 × 150 / 18 ≈ 83.3, which times π / 180 is a step of about
  // 1.45.
  const float step = 10 * 150 / 18.0f * sg::Mathf::PI / 180;
  EXPECT_NEAR(Carrier().transform().position().x, step, 1e-4f);
  // By the same rule these 260 pixels would be worth about 37.8, far past the bound, so the
  // carrier must stop at exactly 5.
  in.Move({540, 480});
  tw.Frames(1);
  EXPECT_FLOAT_EQ(Carrier().transform().position().x, 5);
  in.Up({540, 480});
  tw.Frames(1);
  EXPECT_EQ(Carrier().LastSteer(), 0) << "lifting the finger clears the step";
}

TEST_F(BombCarrierTest, EachContactCostsOneBomb) {
  Load({.bombs = 5});
  // Bombs leave from the end of the list: the rocket takes bomb 4 and the obstacle then takes bomb
  // 3.
  Carrier().OnTriggerEnter(Volume("Missile", "Rocket"));
  EXPECT_EQ(Carrier().clusterSize(), 4);
  EXPECT_FALSE(Bomb(4).gameObject().activeSelf()) << "a rocket takes the bomb at once";
  EXPECT_FALSE(tw.Find("/Missile")->activeSelf());
  EXPECT_FALSE(tw.Find("/UI/Warning")->activeSelf()) << "the rocket panel is hidden";
  EXPECT_FALSE(SoundPlaying("wrong"));

  sg::Collider& block = Volume("Block", "obs", {3, 20, 1});
  Carrier().OnTriggerEnter(block);
  EXPECT_EQ(Carrier().clusterSize(), 3);
  EXPECT_TRUE(block.CompareTag("Untagged"));
  EXPECT_TRUE(Bomb(3).gameObject().activeSelf()) << "an obstacle shrinks the bomb away";
  // The bomb jumps to the obstacle first and shrinks there, already out of the cluster count while
  // still visible.
  EXPECT_EQ(Bomb(3).transform().position(), sg::Vector3(3, 20, 1));
  tw.Seconds(0.6f);
  EXPECT_FALSE(Bomb(3).gameObject().activeSelf());
  EXPECT_FALSE(block.gameObject().activeSelf());
  EXPECT_EQ(block.transform().localScale(), sg::Vector3::zero());

  Carrier().OnTriggerEnter(Volume("Keg", "barrel", {-2, 10, 0}));
  EXPECT_EQ(Carrier().clusterSize(), 2);
  EXPECT_FALSE(tw.Find("/Keg")->activeSelf());
  EXPECT_TRUE(SoundPlaying("blast"));
  EXPECT_EQ(tw.Find("/ObsFx")->transform().position(), sg::Vector3(-2, 10, 0));

  // A handled obstacle is untagged: touched again (by another bomb) it costs nothing.
  Carrier().OnTriggerEnter(block);
  // The handler is called directly, so the block being inactive does not stop the contact; the
  // lost tag has to.
  EXPECT_EQ(Carrier().clusterSize(), 2);
}

TEST_F(BombCarrierTest, ALoneBombSurvivesEveryContact) {
  Load({.bombs = 1});
  const sg::Vector3 home = Bomb(0).transform().position();
  // Each round makes new volumes, since one already handled has lost its tag and would prove
  // nothing. The two direct calls ask for more bombs than can be spared.
  for (int round = 0; round < 3; ++round) {
    Carrier().OnTriggerEnter(Volume("Missile" + std::to_string(round), "Rocket"));
    Carrier().OnTriggerEnter(Volume("Block" + std::to_string(round), "obs"));
    Carrier().OnTriggerEnter(Volume("Keg" + std::to_string(round), "barrel"));
    Carrier().LoseBombs(3, {}, false);
    Carrier().ShrinkAwayBombs(2);
  }
  // Longer than the 0.6 s in which a shrink finishes, so one wrongly started would show by now.
  tw.Seconds(1);
  EXPECT_EQ(Carrier().clusterSize(), 1);
  EXPECT_EQ(Carrier().bombsInPlay.size(), 1u);
  EXPECT_TRUE(Bomb(0).gameObject().activeSelf());
  EXPECT_EQ(Bomb(0).transform().localScale(), sg::Vector3::one());
  EXPECT_EQ(Bomb(0).transform().position(), home) << "a lone bomb is not sent to the obstacle";
}

TEST_F(BombCarrierTest, DetachingOutsideARocketHitSoundsWrong) {
  Load({.bombs = 3});
  // The third argument marks a rocket hit. The silent case comes first, as the sound of the other
  // would still be playing afterwards.
  Carrier().LoseBombs(1, {}, true);
  EXPECT_FALSE(SoundPlaying("wrong"));
  Carrier().LoseBombs(1, {}, false);
  EXPECT_TRUE(SoundPlaying("wrong"));
  EXPECT_EQ(Carrier().clusterSize(), 1);
  EXPECT_EQ(Carrier().bombCount, 1);
}

TEST_F(BombCarrierTest, AddedBombsComeFromThePoolFirstThenFromTheTemplate) {
  Load({.bombs = 2, .extraPool = 1});
  Carrier().ShrinkAwayBombs(1);  // bomb 1 starts shrinking away
  // One bomb is left in the cluster. Two come back from the pool to make 3, and the made one
  // brings it to 4, in a pool grown from 3 to 4.
  Carrier().GainBombs(3, false, {});
  // Pool entries 1 and 2 at once; the third is made and joins 0.01 s later.
  EXPECT_EQ(Carrier().clusterSize(), 3);
  EXPECT_EQ(Bomb(1).transform().localScale(), sg::Vector3::one()) << "a shrinking bomb comes back whole";
  tw.Frames(2);
  EXPECT_TRUE(SoundPlaying("correct"));
  ASSERT_EQ(Carrier().clusterSize(), 4);
  ASSERT_EQ(Carrier().pool.size(), 4u);
  sg::GameObject* made = Carrier().pool[3].get();
  EXPECT_TRUE(made->activeSelf());
  EXPECT_EQ(made->transform().parent(), &Carrier().transform());
  // The new bomb must point to this carrier and not just hang under it, as the pooled bombs do.
  EXPECT_EQ(made->GetComponent<Projectile>()->carrier.get(), &Carrier());
  EXPECT_EQ(Carrier().bombCount, 4);
  tw.Seconds(0.6f);
  EXPECT_TRUE(Bomb(1).gameObject().activeSelf()) << "its old shrink no longer takes it away";
}

TEST_F(BombCarrierTest, TheSpeedBurstEndsAtTheSpeedOfTheLevelBegin) {
  Load({});
  Carrier().moveSpeed = 8;  // changed after the level began
  Carrier().StartSpeedBurst();
  // The burst goes to 10 at once, 15 by 0.55 s, 25 by 0.75 s and back to 5 by 1.05 s.
  EXPECT_FLOAT_EQ(Carrier().moveSpeed, 10);
  tw.Seconds(0.55f);
  EXPECT_FLOAT_EQ(Carrier().moveSpeed, 15);
  tw.Seconds(0.2f);
  EXPECT_FLOAT_EQ(Carrier().moveSpeed, 25);
  tw.Seconds(0.3f);
  // A burst that restored the speed it found at its start would end at 8.
  EXPECT_FLOAT_EQ(Carrier().moveSpeed, 5);
}

TEST_F(BombCarrierTest, TheFinalDiveCentresItAndTurnsSteeringOff) {
  Load({.bombs = 3});
  auto& in = sg::Input::Of(*tw).Add<sg::ManualInput>();
  Start();
  // High above the city, so the dive meets nothing.
  Carrier().height = 200;
  // The carrier keeps height and the y of its position equal, so both are set. At speed 40 the 2.1
  // s below take about 84 off the 200.
  Carrier().transform().SetPosition({3, 200, 2});
  in.Down({270, 480});
  tw.Frames(1);
  in.Move({300, 480});
  tw.Frames(1);
  Carrier().StartFinalDive();
  EXPECT_FLOAT_EQ(Carrier().moveSpeed, 40);
  // The finger is still down when the dive begins. This move would push the carrier well sideways
  // if steering were still on.
  in.Move({400, 480});
  tw.Seconds(2.1f);
  EXPECT_TRUE(Carrier().steeringOff());
  EXPECT_NEAR(Carrier().transform().position().x, 0, 1e-4f);
  EXPECT_NEAR(Carrier().transform().position().z, 0, 1e-4f);
  EXPECT_NEAR(Bomb(0).transform().localScale().x, 6, 1e-4f);
}

}  // namespace
}  // namespace game::test
