/*
 * Puts a rocket swarm through gains, losses, model changes, formation and steering, and reads the
 * results back from its public fields and the rocket objects. The fixture holds one world without
 * a scene; saved values and input sources go in before the scene is loaded, since the swarm takes
 * its starting count and level from the prefs. Tables whose rows need different starts build a
 * fresh world for each row. Counts, score and models are checked straight after a call, while
 * scale, travel and the board number need frames to pass first.
 */
#include "rocketrun/swarm_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/input.h"
#include "platform/particles.h"
#include "platform/prefs.h"
#include "platform/scripted_input.h"
#include "platform/tween.h"
#include "rocket_fixture.h"

namespace game::test {
namespace {

using sg::Vector3;

class SwarmTest : public ::testing::Test {
 protected:
  void Load() { LoadScene(w, SwarmScene()); }
  SwarmController& swarm() { return Swarm(w); }
  // Tells whether the effect is playing at this moment, not whether it ever did, so ask right
  // after the change, before stepping frames.
  bool Played(const char* effect) {
    return w.Find("/Swarm/Fx/" + std::string(effect))->GetComponent<sg::ParticleSystem>()->isPlaying();
  }
  // The rocket's first child holds one child per model, so the child's index is the model's index.
  // Gives -1 when no model is active.
  int ShownModel(int rocket) {
    auto& models = *swarm().activeRockets[rocket]->transform().GetChild(0);
    int shown = -1;
    for (int k = 0; k < models.childCount(); ++k)
      if (models.GetChild(k)->gameObject().activeSelf()) {
        EXPECT_EQ(shown, -1) << "more than one model shown";
        shown = k;
      }
    return shown;
  }
  sg::test::TestWorld w;
};

// The bought values are the baseline, not gains: power is 10 × 3 = 30 while the score stays 0.
TEST_F(SwarmTest, StartsFromTheBoughtCountAndLevelWithoutScoring) {
  w->prefs().SetInt("currentCountPref", 3);
  w->prefs().SetInt("currentLevelPref", 10);
  Load();
  EXPECT_EQ(swarm().rocketCount, 3);
  EXPECT_EQ(swarm().rocketObjects(), 3);
  EXPECT_EQ(swarm().rocketLevel, 10);
  // Level 10 reaches the second threshold: model 1, shown on every rocket, without effects.
  EXPECT_EQ(swarm().modelIndex(), 1);
  EXPECT_EQ(ShownModel(0), 1);
  EXPECT_EQ(ShownModel(2), 1);
  EXPECT_FALSE(Played("Upgrade"));
  EXPECT_EQ(swarm().rocketsGained, 0);
  EXPECT_EQ(swarm().levelsGained, 0);
  EXPECT_EQ(swarm().power, 30);
  EXPECT_EQ(swarm().gainedPower, 0);
}

// A loss larger than the swarm stops at one rocket. Power stays at level 5 × 1 rocket = 5, and the
// loss effect still plays.
TEST_F(SwarmTest, OneRocketHitByAnObstacleWorthThreeKeepsItsRocket) {
  Load();
  ASSERT_EQ(swarm().rocketCount, 1);
  swarm().AddLevels(4, {}, false);
  int power = swarm().power, score = swarm().gainedPower;
  swarm().RemoveRockets(3, {});
  EXPECT_EQ(swarm().rocketCount, 1);
  EXPECT_EQ(swarm().rocketObjects(), 1);
  EXPECT_TRUE(Played("Loss"));
  EXPECT_EQ(swarm().power, power);
  EXPECT_EQ(swarm().gainedPower, score);
}

TEST_F(SwarmTest, PowerIsLevelsGainedTimesRocketsGained) {
  Load();
  swarm().AddLevels(5, {}, false);
  EXPECT_EQ(swarm().gainedPower, 0) << "levels alone score nothing";
  swarm().AddRockets(2, {}, false);
  EXPECT_EQ(swarm().gainedPower, 10);
  // One rocket and level 1 at the start make 3 rockets at level 6, so 18; the score counts the
  // gains alone, 5 × 2 = 10.
  EXPECT_EQ(swarm().power, 6 * 3);
  // Losses take levels off the score but never rockets.
  swarm().RemoveRockets(2, {});
  swarm().RemoveLevels(1, {});
  EXPECT_EQ(swarm().rocketsGained, 2);
  // Net levels gained are 5 - 1 = 4, while the 2 rockets gained stay counted though both are gone;
  // power uses what is left, level 5 × 1 rocket.
  EXPECT_EQ(swarm().gainedPower, 4 * 2);
  EXPECT_EQ(swarm().power, 5 * 1);
}

// A gain picks a model only below the last threshold: 1 + 50 = 51 lies between 30 and 100 and
// gives model 2, but 1 + 200 = 201 leaves model 0. On the way down, a level of 0 or less selects
// no model, so 12 - 12 = 0 keeps model 1.
TEST_F(SwarmTest, ModelsFollowTheThresholds) {
  // Thresholds 1, 10, 30, 100: models 0, 1 and 2.
  struct Case {
    const char* what;
    int startLevel;
    int change;  // > 0 gain, < 0 loss
    int model;
  } cases[] = {
      {"exactly a threshold belongs to the higher model", 1, 9, 1},
      {"just below stays", 1, 8, 0},
      {"two thresholds at once", 1, 50, 2},
      {"at or above the last threshold changes nothing", 1, 200, 0},
      {"falling back to exactly the model's threshold keeps it", 12, -2, 1},
      {"falling below it downgrades", 12, -3, 0},
      {"falling two models", 40, -35, 0},
      {"falling to zero or below keeps the model", 12, -12, 1},
  };
  for (const Case& c : cases) {
    sg::test::TestWorld fresh;
    fresh->prefs().SetInt("currentLevelPref", c.startLevel);
    LoadScene(fresh, SwarmScene());
    SwarmController& s = Swarm(fresh);
    if (c.change > 0) s.AddLevels(c.change, {}, false);
    else s.RemoveLevels(-c.change, {});
    EXPECT_EQ(s.modelIndex(), c.model) << c.what;
    EXPECT_EQ(s.rocketLevel, c.startLevel + c.change) << c.what;
  }
}

TEST_F(SwarmTest, UpgradeShowsOnlyTheNewModelOnEveryRocketAndPlaysItsEffect) {
  Load();
  swarm().AddRockets(4, {}, false);
  swarm().AddLevels(9, {}, false);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ShownModel(i), 1);
  EXPECT_TRUE(Played("Upgrade"));
  EXPECT_TRUE(Played("Gain"));
  EXPECT_EQ(swarm().modelThreshold, 10);
  EXPECT_EQ(swarm().nextModelThreshold, 30);
  // Pooled rockets come back with the model in use.
  swarm().RemoveRockets(3, {});
  // Level 10 - 5 = 5 drops to model 0 while three of the five rockets are in the pool, so the
  // check below also covers rockets that were not active when the model changed.
  swarm().RemoveLevels(5, {});
  swarm().AddRockets(3, {}, false);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ShownModel(i), 0);
  EXPECT_EQ(swarm().spareRockets.size(), 0u) << "pooled rockets are reused before new ones are made";
}

TEST_F(SwarmTest, LevelAtZeroOrBelowMakesPowerZeroOrNegative) {
  Load();
  swarm().AddRockets(1, {}, false);
  // Levels have no floor as the rocket count does: 1 - 4 = -3, times 2 rockets is -6.
  swarm().RemoveLevels(4, {});
  EXPECT_EQ(swarm().rocketLevel, -3);
  EXPECT_EQ(swarm().power, -6);
}

TEST_F(SwarmTest, SwarmScaleShrinksFromTwentyOneRocketsAndKeepsItsLastScale) {
  EXPECT_NEAR(SwarmController::SwarmScale(21), 1.4875f, 1e-6f);
  EXPECT_FLOAT_EQ(SwarmController::SwarmScale(60), 1.0f);
  EXPECT_FLOAT_EQ(SwarmController::SwarmScale(500), 1.0f);
  Load();
  sg::Transform& parent = *swarm().rocketParent;
  swarm().AddRockets(19, {}, false);
  w.Seconds(0.5f);
  EXPECT_EQ(parent.localScale(), Vector3::one()) << "20 rockets keep the scale";
  swarm().AddRockets(1, {}, false);
  w.Seconds(0.5f);
  EXPECT_NEAR(parent.localScale().x, 1.4875f, 1e-5f);
  swarm().RemoveRockets(5, {});
  w.Seconds(0.5f);
  EXPECT_NEAR(parent.localScale().x, 1.4875f, 1e-5f) << "dropping back to 20 or fewer keeps the last scale";
}

// The result runs from 1 in the middle to 0.6 at the clamp and beyond: at x = 1 with a clamp of 2
// it is halfway, 0.8. The sign of x does not matter.
TEST_F(SwarmTest, SqueezeNarrowsTheFormationAwayFromTheMiddle) {
  EXPECT_FLOAT_EQ(SwarmController::Squeeze(0, 2), 1.0f);
  EXPECT_FLOAT_EQ(SwarmController::Squeeze(1, 2), 0.8f);
  EXPECT_FLOAT_EQ(SwarmController::Squeeze(-1, 2), 0.8f);
  EXPECT_FLOAT_EQ(SwarmController::Squeeze(2, 2), 0.6f);
  EXPECT_FLOAT_EQ(SwarmController::Squeeze(5, 2), 0.6f);
  EXPECT_FLOAT_EQ(SwarmController::Squeeze(0, 0), 0.6f) << "a clamp of 0 gives t = 0";
}

TEST_F(SwarmTest, RingFormationOfFourPerRing) {
  Load();
  swarm().AddRockets(9, {}, false);  // 10 rockets
  swarm().UpdateFormation();
  ASSERT_FLOAT_EQ(swarm().squeeze, 1.0f);
  const float pi = sg::Mathf::PI;
  for (int i = 0; i < 10; ++i) {
    // Ring 1 holds indices 0-3; ring 2 indices 4-9 (room for 8), at angles 2π·i/8.
    int ring = i < 4 ? 1 : 2;
    // The angle uses the index in the whole list, not the place within the ring, so ring 2 begins
    // at index 4 with 2π·4/8 = π, on the far side.
    float a = 2 * pi * static_cast<float>(i) / static_cast<float>(4 * ring);
    Vector3 p = swarm().activeRockets[i]->transform().localPosition();
    EXPECT_NEAR(p.x, ring * std::cos(a), 1e-5f) << i;
    EXPECT_NEAR(p.z, ring * std::sin(a), 1e-5f) << i;
    EXPECT_FLOAT_EQ(p.y, 0) << i;
  }
  // Squeezed at x = 1: x narrows to 0.8, z widens to 1.2.
  swarm().rocketParent->SetPosition({1, swarm().rocketParent->position().y, swarm().rocketParent->position().z});
  swarm().UpdateFormation();
  // Index 4 sits at angle π, purely on x, and index 6 at 3π/2, purely on z, so each shows one
  // factor alone: x = -2 × 0.8 = -1.6 and z = -2 × 1.2 = -2.4.
  Vector3 p = swarm().activeRockets[4]->transform().localPosition();
  EXPECT_NEAR(p.x, 0.8f * 2 * std::cos(pi), 1e-5f);
  Vector3 q = swarm().activeRockets[6]->transform().localPosition();
  EXPECT_NEAR(q.z, 1.2f * 2 * std::sin(2 * pi * 6 / 8), 1e-5f);
}

TEST_F(SwarmTest, AGrowingFormationStaysWithinItsHalfWidthAndPacksCloser) {
  Json scene = SwarmScene();
  scene["objects"][0]["components"][0]["formationHalfWidth"] = 2.5;
  LoadScene(w, scene);
  const float scale = swarm().rocketParent->localScale().x;
  float lastSpacing = 2;
  for (int count : {2, 10, 100, 1000, 20000}) {
    SCOPED_TRACE(count);
    swarm().AddRockets(count - swarm().rocketCount, {}, true);
    ASSERT_EQ(swarm().rocketCount, count);
    // Scale the swarm settles to: shrinking from 21 rockets, kept below.
    const float s = count > SwarmController::kScaleFromCount ? SwarmController::SwarmScale(count) : scale;
    float reach = 0;
    for (auto& r : swarm().activeRockets)
      reach = std::max({reach, std::fabs(r->transform().localPosition().x), std::fabs(r->transform().localPosition().z)});
    // Positions are local to the scaled parent, so the half width is compared after scaling. No
    // frames run in this loop, so the settled scale is computed instead of read.
    EXPECT_LE(reach * s, 2.5f + 1e-3f);
    EXPECT_LE(swarm().formationSpacing(), lastSpacing);
    EXPECT_NEAR(swarm().formationExtent().x, reach, 1e-3f) << "the hull and the board follow the outer ring";
    lastSpacing = swarm().formationSpacing();
  }
  EXPECT_LT(lastSpacing, 0.1f) << "twenty thousand rockets pack far closer than ten";
}

// Ring r holds M·r rockets: with M = 4 the first three rings end at indices 3, 11 and 23; with M =
// 1 they begin at 0, 1 and 3.
TEST_F(SwarmTest, RingOfIndexFillsRingsInListOrder) {
  int ring;
  float a;
  struct Case {
    int i, M, ring;
  } cases[] = {{0, 4, 1}, {3, 4, 1}, {4, 4, 2}, {11, 4, 2}, {12, 4, 3}, {23, 4, 3}, {24, 4, 4}, {0, 1, 1}, {1, 1, 2},
               {2, 1, 2}, {3, 1, 3}};
  for (const Case& c : cases) {
    SwarmController::RingAndAngle(c.i, c.M, ring, a);
    EXPECT_EQ(ring, c.ring) << c.i << " of " << c.M;
  }
}

// A tilt decides the direction whatever the flag says: 45 goes down with isForward set, -45 goes
// ahead without it. isForward counts when the pitch is 0.
TEST_F(SwarmTest, TravelFollowsTheControllersPitch) {
  struct Case {
    float pitch;
    bool forward;
    Vector3 dir;
  } cases[] = {{45, true, {0, -1, 0}}, {-45, false, {0, 0, 1}}, {0, true, {0, 0, 1}}, {0, false, {0, -1, 0}}};
  for (const Case& c : cases) {
    sg::test::TestWorld fresh;
    LoadScene(fresh, SwarmScene());
    SwarmController& s = Swarm(fresh);
    s.transform().SetEulerAngles({c.pitch, 0, 0});
    s.isForward = c.forward;
    s.StartRun();
    Vector3 from = s.transform().position();
    fresh.Frames(60);
    Vector3 moved = s.transform().position() - from;
    EXPECT_NEAR(moved.x, c.dir.x * 10, 0.05f) << c.pitch << " " << c.forward;
    EXPECT_NEAR(moved.y, c.dir.y * 10, 0.05f) << c.pitch << " " << c.forward;
    EXPECT_NEAR(moved.z, c.dir.z * 10, 0.05f) << c.pitch << " " << c.forward;
  }
}

TEST_F(SwarmTest, DraggingSteersWithinTheBoundsInAScriptedRun) {
  auto script = sg::ScriptedInput::Parse(R"({"events": [
      {"t": 0.1, "down": [270, 480]},
      {"t": 0.2, "move": [280, 480]},
      {"t": 0.3, "move": [1000, 480]},
      {"t": 0.6, "move": [-1500, 480]},
      {"t": 0.9, "move": [-1450, 480]},
      {"t": 1.0, "up": [-1450, 480]}]})",
                                         "drag.json");
  ASSERT_TRUE(script) << script.error();
  sg::Input::Of(*w).AddSource(std::move(script.value()));
  Load();
  swarm().StartRun();
  sg::Transform& p = *swarm().rocketParent;
  float minX = 0, maxX = 0, firstStep = 0;
  for (int f = 0; f < 70; ++f) {
    w.Frames(1);
    minX = std::min(minX, p.position().x);
    maxX = std::max(maxX, p.position().x);
    if (firstStep == 0 && swarm().lastSteer() != 0) firstStep = swarm().lastSteer();
    // The swarm keeps the controller's height and depth while it steers.
    EXPECT_NEAR(p.position().y, swarm().transform().position().y, 1e-4f);
  }
  // 10 pixels × swipeSpeed 18 / 18 × π/180.
  EXPECT_NEAR(firstStep, 10 * sg::Mathf::PI / 180, 1e-5f);
  EXPECT_FLOAT_EQ(maxX, 3);
  EXPECT_FLOAT_EQ(minX, -3);
  // Travel beyond a bound is not stored: the next 50 pixels count from -3 itself and bring the
  // swarm to about -2.13.
  EXPECT_NEAR(p.position().x, -3 + 50 * sg::Mathf::PI / 180, 1e-4f);
  EXPECT_EQ(swarm().lastSteer(), 0) << "lifting the finger clears the step";
}

TEST_F(SwarmTest, SteeringIsIgnoredAfterTheEndHandOver) {
  auto& in = sg::Input::Of(*w).Add<sg::ManualInput>();
  Load();
  swarm().StartRun();
  // From here the formation takes its own radii and squeeze, and drags are ignored. The 330 pixel
  // drag below would otherwise steer 330 × π/180 = 5.76 units and push the swarm to its bound.
  swarm().TurnForEnd();
  in.Down({270, 480});
  w.Frames(1);
  in.Move({600, 480});
  w.Frames(1);
  EXPECT_TRUE(swarm().steeringBlocked());
  EXPECT_EQ(swarm().lastSteer(), 0);
  EXPECT_FLOAT_EQ(swarm().radiusX, 0.8f);
  EXPECT_FLOAT_EQ(swarm().radiusZ, 0.25f);
  EXPECT_FLOAT_EQ(swarm().squeeze, 0.96f);
}

// Sums and products stop at INT_MAX instead of wrapping: level 1 + INT_MAX would overflow a signed
// int. The count keeps the full number while the objects made for it stop at kMaxRocketObjects.
TEST_F(SwarmTest, HugeGainsSaturateTheNumbersAndCapTheObjects) {
  Load();
  swarm().AddLevels(INT_MAX, {}, false);
  EXPECT_EQ(swarm().rocketLevel, INT_MAX);
  swarm().AddRockets(INT_MAX, {}, false);
  EXPECT_EQ(swarm().rocketCount, INT_MAX);
  EXPECT_EQ(swarm().rocketsGained, INT_MAX);
  EXPECT_EQ(swarm().rocketObjects(), SwarmController::kMaxRocketObjects);
  EXPECT_EQ(swarm().power, INT_MAX);
  EXPECT_EQ(swarm().gainedPower, INT_MAX - 1 > 0 ? INT_MAX : 0);
  // Losses take the exact count down; objects follow once the count is below the cap.
  swarm().RemoveRockets(INT_MAX - 5, {});
  EXPECT_EQ(swarm().rocketCount, 5);
  EXPECT_EQ(swarm().rocketObjects(), 5);
  EXPECT_EQ(swarm().spareRockets.size(), static_cast<std::size_t>(SwarmController::kMaxRocketObjects - 5));
}

TEST_F(SwarmTest, BoardFlashMovesTheSliderToTheLevelAndTheNumberFollows) {
  Load();
  auto& number = *swarm().boardNumber;
  EXPECT_EQ(number.text, "1");
  swarm().StartRun();  // the number follows the slider in the frame step of a running swarm
  swarm().AddLevels(6, {}, false);
  EXPECT_TRUE(swarm().countingUp);
  w.Seconds(0.15f);
  int shown = std::stoi(number.text);
  EXPECT_GT(shown, 1);
  EXPECT_LT(shown, 7);
  EXPECT_NE(number.color, sg::Color::white()) << "the number flashes in the gain colour";
  w.Seconds(0.6f);
  EXPECT_FALSE(swarm().countingUp);
  EXPECT_EQ(number.text, "7");
  EXPECT_FLOAT_EQ(swarm().levelSlider->value(), 7);
  EXPECT_EQ(number.color, sg::Color::white());
  EXPECT_EQ(number.transform().localScale(), Vector3::one());
  swarm().inEndSequence = true;
  // Power is level 7 × 1 rocket = 7, so taking 3 off gives the 4 on the board.
  swarm().ReducePower(3);
  w.Seconds(0.6f);
  EXPECT_EQ(number.text, "4") << "at the end the board shows the power";
}

}  // namespace
}  // namespace game::test
