/*
 * Checks what a gate does to the swarm. The table calls the static arithmetic alone; the GateTest
 * fixture loads a course scene, sets a gate's operation with Dress, fires its trigger with Take,
 * and reads the swarm's counts and effects afterwards. The swarm starts with one rocket at level
 * 1, so a test adds what it needs first, for example 4 rockets to have 5.
 */
#include "rocketrun/rings.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/particles.h"
#include "rocket_fixture.h"
#include "rocketrun/rings_parent.h"

namespace game::test {
namespace {

using A = ringvalues::action;
using F = ringvalues::Func;

// Change is the amount a gate moves the base by, and for sub and divide a positive change is a
// loss; Result applies it and enforces the limits. Dividing -7 by 2 gives -3, so the change is -7
// - (-3) = -4. Taking 10 from 3 rockets changes by 10 but stops at 1, and multiplying 6 by 0
// changes by -6 yet leaves the count at 6.
TEST(RingGate, ArithmeticTable) {
  struct Case {
    const char* what;
    A a;
    F f;
    int base, value, change, result;
  } cases[] = {
      {"add", A::add, F::Count, 5, 4, 4, 9},
      {"sub", A::sub, F::Levels, 10, 4, 4, 6},
      {"X3 on 5 rockets gains 10", A::multiply, F::Count, 5, 3, 10, 15},
      {"level 7 through /2 loses 4", A::divide, F::Levels, 7, 2, 4, 3},
      {"level 2 through X1 gains 0", A::multiply, F::Levels, 2, 1, 0, 2},
      {"divide by 1 changes nothing", A::divide, F::Count, 9, 1, 0, 9},
      {"divide truncates towards zero", A::divide, F::Levels, -7, 2, -4, -3},
      {"a 0 divisor takes every rocket but one", A::divide, F::Count, 12, 0, 12, 1},
      {"a 0 divisor takes the level to 0", A::divide, F::Levels, 12, 0, 12, 0},
      {"subtracting more than the swarm has leaves one rocket", A::sub, F::Count, 3, 10, 10, 1},
      {"multiply by 0 adds no rockets", A::multiply, F::Count, 6, 0, -6, 6},
      {"multiply overflow saturates", A::multiply, F::Count, 100000, 100000, INT_MAX, INT_MAX},
      {"a huge level saturates too", A::multiply, F::Levels, INT_MAX, 2, INT_MAX, INT_MAX},
      {"dividing the lowest level", A::divide, F::Levels, INT_MIN, 1, 0, INT_MIN},
  };
  for (const Case& c : cases) {
    // Change takes no Func, so the minimum of one rocket shows only in Result.
    EXPECT_EQ(rings::Change(c.a, c.base, c.value), c.change) << c.what;
    EXPECT_EQ(rings::Result(c.a, c.f, c.base, c.value), c.result) << c.what;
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
  ringsParent& row() { return *w.Find("/Course/Row1")->GetComponent<ringsParent>(); }
  rings& gate(int i) { return *row().ringsC[i]; }
  // SetMethod takes the value between the two enums.
  void Dress(int i, A a, F f, int v) { gate(i).SetMethod(static_cast<int>(a), v, static_cast<int>(f), &Swarm(w)); }
  void Take(int i) { gate(i).OnTriggerEnter(PlayerVolume(w)); }
  bool Played(const char* effect) {
    return w.Find("/Swarm/Fx/" + std::string(effect))->GetComponent<sg::ParticleSystem>()->isPlaying();
  }
  // Called just before Take, so Played reports only effects started by the gate.
  void StopEffects() {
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
  } cases[] = {{A::add, F::Count, "+4", "ROCKET", rings::kCountLook},
               {A::add, F::Levels, "+4", "LEVEL", rings::kLevelLook},
               {A::sub, F::Count, "-4", "ROCKET", rings::kLossLook},
               {A::multiply, F::Count, "X4", "ROCKET", rings::kCountLook},
               {A::multiply, F::Levels, "X4", "LEVEL", rings::kLevelLook},
               {A::divide, F::Levels, "/4", "LEVEL", rings::kLossLook}};
  // The same gate is dressed again for each case, so the look of the case before has to go off as
  // the new one comes on.
  for (const Case& c : cases) {
    Dress(0, c.a, c.f, 4);
    EXPECT_EQ(gate(0).valueText->text, c.text);
    EXPECT_EQ(gate(0).VarText->text, c.caption);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(gate(0).Objs[k]->activeSelf(), k == c.look) << c.text << " look " << k;
  }
}

TEST_F(GateTest, FiveRocketsThroughX3Gain10) {
  Swarm(w).AddRocket(4, {}, false);
  Dress(0, A::multiply, F::Count, 3);
  StopEffects();
  Take(0);
  EXPECT_EQ(Swarm(w).spawnCount, 15);
  EXPECT_EQ(gate(0).value(), 10) << "the computed change replaces the operand";
  EXPECT_TRUE(Played("Rockets"));
}

TEST_F(GateTest, Level7ThroughDivide2Loses4) {
  Swarm(w).AddLevels(6, {}, false);
  Dress(1, A::divide, F::Levels, 2);
  StopEffects();
  Take(1);
  EXPECT_EQ(Swarm(w).currentLevel, 3);
  EXPECT_TRUE(Played("Loss"));
}

TEST_F(GateTest, MultiplyLevelByOneMakesNoFeedback) {
  Swarm(w).AddLevels(1, {}, false);
  Dress(0, A::multiply, F::Levels, 1);
  StopEffects();
  Take(0);
  EXPECT_EQ(Swarm(w).currentLevel, 2);
  EXPECT_FALSE(Played("Gain"));
  EXPECT_FALSE(Played("Loss"));
  // A count gate still plays its feedback.
  Dress(1, A::multiply, F::Count, 1);
  // The first gate marked the row as collected, which would make this one do nothing.
  row().isCollected = false;
  Take(1);
  EXPECT_TRUE(Played("Rockets"));
}

TEST_F(GateTest, TakingOneGateMakesTheOtherInert) {
  Dress(0, A::add, F::Count, 5);
  Dress(1, A::add, F::Levels, 5);
  Take(0);
  Take(1);
  EXPECT_EQ(Swarm(w).spawnCount, 6);
  EXPECT_EQ(Swarm(w).currentLevel, 1);
  EXPECT_TRUE(row().isCollected);
  // Clearing a gate (the row is reset) makes the row takeable again.
  gate(0).ResetRing();
  EXPECT_FALSE(row().isCollected);
  EXPECT_FALSE(gate(0).gameObject().activeSelf());
}

TEST_F(GateTest, MultiplyReadsTheCountWhenTaken) {
  Dress(0, A::multiply, F::Count, 2);
  Swarm(w).AddRocket(3, {}, false);  // 4 rockets after the gate was dressed
  // 1 rocket when dressed, 4 when taken: 4 x 2 = 8. A change worked out at dressing would be 1 and
  // give 5.
  Take(0);
  EXPECT_EQ(Swarm(w).spawnCount, 8);
}

TEST_F(GateTest, OnlyThePlayerTakesAGate) {
  Dress(0, A::add, F::Count, 5);
  // Rocket is the tag on the missile's body in the row prefab.
  gate(0).OnTriggerEnter(TaggedVolume(w, "Rocket"));
  EXPECT_EQ(Swarm(w).spawnCount, 1);
  EXPECT_FALSE(row().isCollected);
}

}  // namespace
}  // namespace game::test
