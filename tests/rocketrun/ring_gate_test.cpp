/*
 * Checks what a ring gate does to the swarm, first as plain arithmetic and then on gates in a
 * loaded scene. The arithmetic table calls Change and Result without a world. The other tests
 * share a fixture that loads simple courses, dresses the gates of one row and hands them a volume
 * directly, so nothing has to fly. Results are read from the swarm's count and level, the row's
 * gateTaken flag and the effects under the swarm. A gate is dressed before it is taken, and
 * effects are stopped just before the take when a test asks what played.
 */
#include "rocketrun/ring_gate.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/particles.h"
#include "rocket_fixture.h"
#include "rocketrun/course_row.h"

namespace game::test {
namespace {

using A = SlotDesign::Operation;
using F = SlotDesign::Target;

TEST(RingGate, ArithmeticTable) {
  // change is the size of the step, positive for a loss as well: 10 minus 4 has change 4 and
  // result 6. Only Result takes the target, because a rocket count stops at one while a level may
  // reach 0 or less.
  struct Case {
    const char* what;
    A a;
    F f;
    int base, value, change, result;
  } cases[] = {
      {"add", A::Add, F::Count, 5, 4, 4, 9},
      {"sub", A::Subtract, F::Levels, 10, 4, 4, 6},
      {"X3 on 5 rockets gains 10", A::Multiply, F::Count, 5, 3, 10, 15},
      {"level 7 through /2 loses 4", A::Divide, F::Levels, 7, 2, 4, 3},
      {"level 2 through X1 gains 0", A::Multiply, F::Levels, 2, 1, 0, 2},
      {"divide by 1 changes nothing", A::Divide, F::Count, 9, 1, 0, 9},
      {"divide truncates towards zero", A::Divide, F::Levels, -7, 2, -4, -3},
      {"a 0 divisor takes every rocket but one", A::Divide, F::Count, 12, 0, 12, 1},
      {"a 0 divisor takes the level to 0", A::Divide, F::Levels, 12, 0, 12, 0},
      {"subtracting more than the swarm has leaves one rocket", A::Subtract, F::Count, 3, 10, 10, 1},
      {"multiply by 0 adds no rockets", A::Multiply, F::Count, 6, 0, -6, 6},
      {"multiply overflow saturates", A::Multiply, F::Count, 100000, 100000, INT_MAX, INT_MAX},
      {"a huge level saturates too", A::Multiply, F::Levels, INT_MAX, 2, INT_MAX, INT_MAX},
      {"dividing the lowest level", A::Divide, F::Levels, INT_MIN, 1, 0, INT_MIN},
  };
  // In the overflow case 100000 times 100000 is ten billion, too large for an int, so both
  // functions must stop at INT_MAX instead of wrapping.
  for (const Case& c : cases) {
    EXPECT_EQ(RingGate::Change(c.a, c.base, c.value), c.change) << c.what;
    EXPECT_EQ(RingGate::Result(c.a, c.f, c.base, c.value), c.result) << c.what;
  }
}

class GateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Json levels = Json::array();
    for (int i = 0; i < 12; ++i) levels.push_back(SimpleCourse(3));
    LoadScene(w, CourseScene(levels, 3));
    w.Seconds(0.2f);  // the first batch is placed
  }
  CourseRow& row() { return *w.Find("/Course/Row1")->GetComponent<CourseRow>(); }
  RingGate& gate(int i) { return *row().gates[i]; }
  // Configure takes plain integers with the value between operation and target, so swapped
  // arguments would still compile. Keeping the casts here fixes the order in one place.
  void Dress(int i, A a, F f, int v) { gate(i).Configure(static_cast<int>(a), v, static_cast<int>(f), &Swarm(w)); }
  void Take(int i) { gate(i).OnTriggerEnter(PlayerVolume(w)); }
  bool Played(const char* effect) {
    return w.Find("/Swarm/Fx/" + std::string(effect))->GetComponent<sg::ParticleSystem>()->isPlaying();
  }
  void StopEffects() {
    // Adding rockets or levels while preparing a test may start effects too; stopping them lets
    // Played report only what the gate started.
    for (auto* p : w.Find("/Swarm/Fx")->GetComponentsInChildren<sg::ParticleSystem>(true)) p->Stop(true, true);
  }
  sg::test::TestWorld w;
};

TEST_F(GateTest, DressingShowsTheOperationCaptionAndLook) {
  struct Case {
    A a;
    F f;
    const char* text;
    const char* caption;
    int look;
  } cases[] = {{A::Add, F::Count, "+4", "ROCKET", RingGate::kCountLook},
               {A::Add, F::Levels, "+4", "LEVEL", RingGate::kLevelLook},
               {A::Subtract, F::Count, "-4", "ROCKET", RingGate::kLossLook},
               {A::Multiply, F::Count, "X4", "ROCKET", RingGate::kCountLook},
               {A::Multiply, F::Levels, "X4", "LEVEL", RingGate::kLevelLook},
               {A::Divide, F::Levels, "/4", "LEVEL", RingGate::kLossLook}};
  for (const Case& c : cases) {
    // The same gate is dressed again for each case, so a look left on from the previous case would
    // be caught.
    Dress(0, c.a, c.f, 4);
    EXPECT_EQ(gate(0).valueText->text, c.text);
    EXPECT_EQ(gate(0).kindText->text, c.caption);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(gate(0).looks[k]->activeSelf(), k == c.look) << c.text << " look " << k;
  }
}

TEST_F(GateTest, FiveRocketsThroughX3Gain10) {
  Swarm(w).AddRockets(4, {}, false);
  Dress(0, A::Multiply, F::Count, 3);
  StopEffects();
  Take(0);
  EXPECT_EQ(Swarm(w).rocketCount, 15);
  EXPECT_EQ(gate(0).value(), 10) << "the computed change replaces the operand";
  EXPECT_TRUE(Played("Rockets"));
}

TEST_F(GateTest, Level7ThroughDivide2Loses4) {
  // Level 1 plus 6 is 7, and 7 / 2 truncates to 3, a loss of 4.
  Swarm(w).AddLevels(6, {}, false);
  Dress(1, A::Divide, F::Levels, 2);
  StopEffects();
  Take(1);
  EXPECT_EQ(Swarm(w).rocketLevel, 3);
  EXPECT_TRUE(Played("Loss"));
}

TEST_F(GateTest, MultiplyLevelByOneMakesNoFeedback) {
  Swarm(w).AddLevels(1, {}, false);
  Dress(0, A::Multiply, F::Levels, 1);
  StopEffects();
  Take(0);
  EXPECT_EQ(Swarm(w).rocketLevel, 2);
  EXPECT_FALSE(Played("Gain"));
  EXPECT_FALSE(Played("Loss"));
  // A count gate still plays its feedback.
  Dress(1, A::Multiply, F::Count, 1);
  // Both gates belong to one row, so the first take would leave the second inert if the flag were
  // not cleared.
  row().gateTaken = false;
  Take(1);
  EXPECT_TRUE(Played("Rockets"));
}

TEST_F(GateTest, TakingOneGateMakesTheOtherInert) {
  Dress(0, A::Add, F::Count, 5);
  Dress(1, A::Add, F::Levels, 5);
  Take(0);
  Take(1);
  // Only the first gate counted: 1 + 5 rockets, and the level still at its starting 1.
  EXPECT_EQ(Swarm(w).rocketCount, 6);
  EXPECT_EQ(Swarm(w).rocketLevel, 1);
  EXPECT_TRUE(row().gateTaken);
  // Clearing a gate (the row is reset) makes the row takeable again.
  gate(0).ResetGate();
  EXPECT_FALSE(row().gateTaken);
  EXPECT_FALSE(gate(0).gameObject().activeSelf());
}

TEST_F(GateTest, MultiplyReadsTheCountWhenTaken) {
  Dress(0, A::Multiply, F::Count, 2);
  Swarm(w).AddRockets(3, {}, false);  // 4 rockets after the gate was dressed
  Take(0);
  // Doubling the four rockets present at the take gives 8. A gain worked out at dressing, when
  // there was one rocket, would have given 5.
  EXPECT_EQ(Swarm(w).rocketCount, 8);
}

TEST_F(GateTest, OnlyThePlayerTakesAGate) {
  Dress(0, A::Add, F::Count, 5);
  // The volume differs from the player's in its tag, and that alone must keep the gate from being
  // taken.
  gate(0).OnTriggerEnter(TaggedVolume(w, "Rocket"));
  EXPECT_EQ(Swarm(w).rocketCount, 1);
  EXPECT_FALSE(row().gateTaken);
}

}  // namespace
}  // namespace game::test
