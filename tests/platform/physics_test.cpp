/*
 * Checks the physics of a world: trigger calls, rigid bodies, forces, sleep, scene settings and
 * spatial queries. The tests build objects from colliders and bodies, advance by fixed steps of
 * one per frame, and compare positions or the lines that TriggerLog adds to one shared log. A
 * contact gives an enter, then a stay per further step, and an exit that may also come between
 * steps when a collider is switched off. The order of log lines matters in several tests, so they
 * clear the log after setting up and before the act they look at.
 */
#include "platform/physics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/test_world.h"
#include "platform/field_traits.h"

namespace sg::test {
namespace {

// Fifty steps a second. Frames are given this same length, so one frame runs one step and times
// can be read off step counts: 25 steps are half a second.
constexpr float kStep = 0.02f;

// One log for all worlds and objects. It lives outside any world, so a test can still read it
// after the world that wrote to it is gone.
std::vector<std::string>& Events() {
  static std::vector<std::string> log;
  return log;
}

// Writes "<object> enter|stay|exit <other object>" for every trigger call it gets.
class TriggerLog : public Component {
 public:
  // It has no fields to read from scene data, but registering the type needs the function.
  static void Reflect(TypeBuilder<TriggerLog>&) {}
  void OnTriggerEnter(Collider& o) override { Note("enter", o); }
  void OnTriggerStay(Collider& o) override { Note("stay", o); }
  void OnTriggerExit(Collider& o) override { Note("exit", o); }

 private:
  // The listener's own name comes first, so "A enter B" means that A was told about B. The second
  // name is that of the object carrying the collider, which need not be the one with the body.
  void Note(const char* what, Collider& o) { Events().push_back(gameObject().name() + " " + what + " " + o.gameObject().name()); }
};

// Switches the other collider off when it comes in.
class DisableOnEnter : public Component {
 public:
  static void Reflect(TypeBuilder<DisableOnEnter>&) {}
  // This happens while the step is still handing out its calls, so the contact ends in the middle
  // of that work.
  void OnTriggerEnter(Collider& o) override { o.SetEnabled(false); }
};

// Lets scene data name the type, as the scene switch test does. DisableOnEnter is added from code
// only and needs no entry.
SG_REGISTER_COMPONENT(TriggerLog)

int Count(const std::string& what) {
  // Whole lines are compared, so the count is for one listener, one kind of call and one partner.
  int n = 0;
  for (auto& e : Events()) n += e == what;
  return n;
}

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Events().clear();
    // Must equal the frame length that Step passes, or a frame would run no step or several.
    w->time().fixedDeltaTime = kStep;
  }
  // One fixed step per call.
  void Step(int n = 1) { w.Frames(n, kStep); }

  // The position is in world space even under a parent. Objects made here carry a TriggerLog and
  // so write to the log; tests that want a silent object create it directly.
  GameObject* Make(const char* name, Vector3 pos, Transform* parent = nullptr) {
    GameObject* go = w->CreateGameObject(name, parent);
    go->transform().SetPosition(pos);
    go->AddComponent<TriggerLog>();
    return go;
  }
  // Returns the collider so that a caller can set its size in the same statement, before the next
  // step takes the fields in.
  template <typename C>
  C* Add(GameObject* go, bool trigger) {
    C* c = go->AddComponent<C>();
    c->isTrigger = trigger;
    return c;
  }
  // Gravity is off unless asked for, so a dynamic body moves only by what the test does to it.
  Rigidbody* Body(GameObject* go, bool kinematic, bool gravity = false) {
    auto* rb = go->AddComponent<Rigidbody>();
    rb->isKinematic = kinematic;
    rb->useGravity = gravity;
    return rb;
  }
  Physics& physics() { return Physics::Of(*w); }

  TestWorld w;
};

TEST_F(PhysicsTest, TriggerEntersOnceStaysEachStepAndExitsWhenItLeaves) {
  GameObject* gate = Make("Gate", {0, 0, 0});
  Add<BoxCollider>(gate, true)->size = {2, 2, 2};
  GameObject* swarm = Make("Swarm", {-5, 0, 0});
  Add<SphereCollider>(swarm, false)->radius = 0.5f;
  Body(swarm, true);

  // A step while they are apart shows that nothing is reported without an overlap.
  Step();
  EXPECT_TRUE(Events().empty());
  // Through the gate one unit per step: it overlaps at x = -1, 0, 1 (edges touch at ±1.5).
  for (float x = -4; x <= 4; x += 1) {
    swarm->transform().SetPosition({x, 0, 0});
    Step();
  }
  EXPECT_EQ(Count("Gate enter Swarm"), 1);
  EXPECT_EQ(Count("Swarm enter Gate"), 1);
  // Of the three overlapping steps the first, at x = -1, is the enter; those at 0 and 1 are stays,
  // and the exit comes at x = 2.
  EXPECT_EQ(Count("Gate stay Swarm"), 2);
  EXPECT_EQ(Count("Gate exit Swarm"), 1);
  EXPECT_EQ(Count("Swarm exit Gate"), 1);
  ASSERT_GE(Events().size(), 2u);
  EXPECT_EQ(Events().front(), "Gate enter Swarm") << "the older collider is told first";
  EXPECT_EQ(physics().contactCount(), 0u);
}

TEST_F(PhysicsTest, WhichPairsReport) {
  // The rows add up to one rule: a pair reports when at least one side is a trigger and at least
  // one has a body, kinematic or not. The kinematic flag is read only when the body flag is set.
  struct Case {
    const char* what;
    bool aTrigger, aBody, aKinematic;
    bool bTrigger, bBody, bKinematic;
    bool reports;
  };
  const Case cases[] = {
      {"static trigger, static solid", true, false, false, false, false, false, false},
      {"two static triggers", true, false, false, true, false, false, false},
      {"static trigger, kinematic solid", true, false, false, false, true, true, true},
      {"static trigger, dynamic solid", true, false, false, false, true, false, true},
      {"kinematic trigger, static solid", true, true, true, false, false, false, true},
      {"kinematic trigger, kinematic trigger", true, true, true, true, true, true, true},
      {"two bodies, no trigger", false, true, true, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases reuse the names A and B, so lines of the last case would be counted again.
    Events().clear();
    GameObject* a = Make("A", {0, 0, 0});
    Add<SphereCollider>(a, c.aTrigger);
    if (c.aBody) Body(a, c.aKinematic);
    // Half a unit apart, two spheres of the default radius 0.5 overlap.
    GameObject* b = Make("B", {0.5f, 0, 0});
    Add<SphereCollider>(b, c.bTrigger);
    if (c.bBody) Body(b, c.bKinematic);
    Step();
    EXPECT_EQ(Count("A enter B"), c.reports ? 1 : 0);
    EXPECT_EQ(Count("B enter A"), c.reports ? 1 : 0);
    w->Destroy(a);
    w->Destroy(b);
    // Lets the destruction take effect, so the next case's spheres do not meet the old ones at the
    // same place.
    Step();
  }
}

TEST_F(PhysicsTest, CollidersOfOneBodyIgnoreEachOtherAndCallsReachTheBodysObject) {
  GameObject* plane = Make("Plane", {0, 0, 0});
  Body(plane, true);
  GameObject* wing = Make("Wing", {0, 0, 0}, &plane->transform());
  // The wing has no body of its own, so its collider belongs to the plane's body, as the plane's
  // sphere does. That is why the two never report each other.
  Add<BoxCollider>(wing, true);
  Add<SphereCollider>(plane, false);
  GameObject* bullet = Make("Bullet", {0.3f, 0, 0});
  Add<SphereCollider>(bullet, true)->radius = 0.2f;
  Step();
  EXPECT_EQ(Count("Wing enter Plane"), 0);
  EXPECT_EQ(Count("Plane enter Wing"), 0);
  EXPECT_EQ(Count("Wing enter Bullet"), 1);
  EXPECT_EQ(Count("Plane enter Bullet"), 2) << "once for the wing, once for the plane's own sphere";
  // The bullet is told about the object that carries the collider, so it hears of wing and plane
  // once each. The plane's side differs: calls for the wing are passed on to the body's object as
  // well.
  EXPECT_EQ(Count("Bullet enter Wing"), 1);
  EXPECT_EQ(Count("Bullet enter Plane"), 1);
}

TEST_F(PhysicsTest, DisablingOrDeactivatingEndsContactsAtOnce) {
  GameObject* wall = Make("Wall", {0, 0, 0});
  auto* box = Add<BoxCollider>(wall, true);
  GameObject* enemy = Make("Enemy", {0, 0, 0});
  Add<CapsuleCollider>(enemy, false);
  Body(enemy, true);
  // Two steps, so the contact is past its enter and settled when it is cut.
  Step(2);
  ASSERT_EQ(Count("Wall enter Enemy"), 1);
  Events().clear();

  // The exit calls are made inside SetEnabled; the log is read without a step in between.
  box->SetEnabled(false);
  EXPECT_EQ(Events(), (std::vector<std::string>{"Wall exit Enemy", "Enemy exit Wall"})) << "object still active";
  Step(3);
  EXPECT_EQ(Events().size(), 2u) << "a disabled collider takes part in nothing";
  // Switching it on again makes a new contact, so an enter follows although neither object has
  // moved.
  box->SetEnabled(true);
  Step();
  EXPECT_EQ(Count("Enemy enter Wall"), 1);

  Events().clear();
  // Unlike disabling the collider, this silences the object itself: the enemy alone gets its exit,
  // and no further line follows.
  wall->SetActive(false);
  EXPECT_EQ(Events(), (std::vector<std::string>{"Enemy exit Wall"})) << "an inactive object hears nothing";
  Step(2);
  EXPECT_EQ(Events().size(), 1u);
  // The query also passes over the inactive wall and finds the enemy's capsule alone.
  EXPECT_TRUE(physics().OverlapSphere({0, 0, 0}, 5).size() == 1u);
}

TEST_F(PhysicsTest, DisablingTheOtherInsideEnterGivesOneExitAndNoStay) {
  GameObject* trap = Make("Trap", {0, 0, 0});
  Add<SphereCollider>(trap, true);
  trap->AddComponent<DisableOnEnter>();
  GameObject* a = Make("A", {0.1f, 0, 0});
  Add<SphereCollider>(a, false);
  Body(a, true);
  // Two partners enter in the same step, so ending the first contact inside its own enter must not
  // disturb the call for the second.
  GameObject* b = Make("B", {-0.1f, 0, 0});
  Add<SphereCollider>(b, false);
  Body(b, true);
  // The first step brings enter and exit. The others would bring a stay or a second enter if the
  // disabled colliders still took part.
  Step(3);
  for (const char* o : {"A", "B"}) {
    SCOPED_TRACE(o);
    EXPECT_EQ(Count(std::string("Trap enter ") + o), 1);
    EXPECT_EQ(Count(std::string("Trap exit ") + o), 1);
    EXPECT_EQ(Count(std::string("Trap stay ") + o), 0);
  }
}

TEST_F(PhysicsTest, DestroyingMidContactCallsOnlyTheSurvivor) {
  GameObject* target = Make("Target", {0, 0, 0});
  Add<BoxCollider>(target, true);
  GameObject* missile = Make("Missile", {0, 0, 0});
  Add<SphereCollider>(missile, true);
  Body(missile, true);
  Step();
  Events().clear();
  // The missile is still there during the next step, which gives the target its stay, and goes at
  // the end of that frame. A destroyed object is told nothing, not even during that last step.
  w->Destroy(missile);
  Step();  // its last step still counts for the target; the exit comes with the destroy
  EXPECT_EQ(Events(), (std::vector<std::string>{"Target stay Missile", "Target exit Missile"}));
  Step(2);
  EXPECT_EQ(Events().size(), 2u);
  EXPECT_EQ(physics().colliderCount(), 1u);
  EXPECT_EQ(physics().bodyCount(), 0u);

  // Removing only the volume (a booked-out building's trigger box) ends its contacts the same way.
  GameObject* swarm = Make("Swarm", {0, 0, 0});
  Add<SphereCollider>(swarm, false);
  Body(swarm, true);
  Step();
  Events().clear();
  // Here the object lives on without its collider, so both sides hear the exit, unlike above where
  // one of them was destroyed.
  w->Destroy(target->GetComponent<BoxCollider>());
  Step();
  EXPECT_EQ(Count("Target exit Swarm"), 1);
  EXPECT_EQ(Count("Swarm exit Target"), 1);
  Step();
  EXPECT_EQ(Count("Target stay Swarm"), 1) << "only the step before the removal";
}

TEST_F(PhysicsTest, ASceneSwitchEndsContactsWithoutCalls) {
  const char* scene = R"({"objects": [
    {"name": "A", "components": [{"type": "SphereCollider", "isTrigger": true}, {"type": "TriggerLog"}]},
    {"name": "B", "components": [{"type": "SphereCollider"}, {"type": "Rigidbody", "isKinematic": true},
                                 {"type": "TriggerLog"}]}]})";
  // The types are named in scene data, so the contact is built by the loader instead of by the
  // fixture's helpers.
  ASSERT_TRUE(w.Load(scene));
  Step();
  ASSERT_EQ(Count("A enter B"), 1);
  Events().clear();
  // The old scene goes away as a whole. Exit calls here would reach objects whose neighbours are
  // being torn down, so contacts are dropped silently and the counts start again at zero.
  ASSERT_TRUE(w.Load(R"({"objects": []})"));
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(physics().colliderCount(), 0u);
  EXPECT_EQ(physics().contactCount(), 0u);
}

TEST_F(PhysicsTest, TearingDownTheWorldMidContactCallsNobody) {
  // A world of its own on the heap, so the test can end it while a contact is open; the fixture's
  // world stays unused.
  auto world = std::make_unique<TestWorld>();
  (*world)->time().fixedDeltaTime = kStep;
  for (const char* n : {"A", "B"}) {
    GameObject* go = (*world)->CreateGameObject(n);
    go->AddComponent<TriggerLog>();
    go->AddComponent<SphereCollider>()->isTrigger = true;
    go->AddComponent<Rigidbody>()->isKinematic = true;
  }
  world->Frames(1, kStep);
  ASSERT_EQ(Count("A enter B"), 1);
  Events().clear();
  // Both sides are triggers with a body, so an exit would show up twice if the teardown reported
  // contacts.
  world.reset();
  EXPECT_TRUE(Events().empty());
}

TEST_F(PhysicsTest, ReparentingUnderABodyMakesAStaticColliderReport) {
  GameObject* zone = Make("Zone", {0, 0, 0});
  Add<BoxCollider>(zone, true);
  GameObject* rock = Make("Rock", {0, 0, 0});
  Add<SphereCollider>(rock, false);
  GameObject* hand = Make("Hand", {0, 0, 0});
  Body(hand, true);
  // Zone and rock overlap but neither has a body, so nothing is reported yet.
  Step();
  EXPECT_EQ(Count("Zone enter Rock"), 0);
  // The rock's collider now belongs to the hand's body, with no change to the collider itself. The
  // standing overlap begins to count, and the hand hears it too, as the object with the body.
  rock->transform().SetParent(&hand->transform());
  Step();
  EXPECT_EQ(Count("Zone enter Rock"), 1);
  EXPECT_EQ(Count("Hand enter Zone"), 1);
  EXPECT_EQ(rock->GetComponent<SphereCollider>()->attachedRigidbody(), hand->GetComponent<Rigidbody>());
}

TEST_F(PhysicsTest, ExplosionPushesAwayWithFalloffAndNothingBeyondTheRadius) {
  struct Case {
    float distance;
    float upwards;
  };
  // With a force of 500, a radius of 10 and mass 1, distance 2 gives 500 * 0.8 = 400, 5 gives 250,
  // 9 gives 50, and 11 lies outside and gives 0. The last row repeats distance 5 with an upwards
  // shift of 3.
  const Case cases[] = {{2, 0}, {5, 0}, {9, 0}, {11, 0}, {5, 3}};
  std::vector<Rigidbody*> bodies;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Each body far from the others, each with its own blast at its side.
    GameObject* go = w->CreateGameObject("Piece");
    go->transform().SetPosition({cases[i].distance, 0, 100.0f * static_cast<float>(i)});
    // The tiny radius makes it matter little whether distance is taken to the centre or to the
    // surface: 1.99 instead of 2 changes the speed by 0.5, within the tolerance of 1.
    go->AddComponent<SphereCollider>()->radius = 0.01f;
    bodies.push_back(Body(go, false));
  }
  Step();
  for (std::size_t i = 0; i < std::size(cases); ++i)
    bodies[i]->AddExplosionForce(500, {0, 0, 100.0f * static_cast<float>(i)}, 10, cases[i].upwards, ForceMode::Impulse);
  Step();
  Vector3 v2 = bodies[0]->velocity(), v5 = bodies[1]->velocity(), v9 = bodies[2]->velocity();
  EXPECT_GT(v2.x, 0);
  EXPECT_NEAR(v2.y, 0, 1e-3f);
  EXPECT_NEAR(v2.x, 500 * (1 - 2.0f / 10), 1.0f) << "linear falloff, mass 1";
  EXPECT_GT(v2.x, v5.x);
  EXPECT_GT(v5.x, v9.x);
  EXPECT_GT(v9.x, 0);
  EXPECT_EQ(bodies[3]->velocity(), Vector3::zero()) << "beyond the radius";
  Vector3 lifted = bodies[4]->velocity();
  EXPECT_GT(lifted.y, 0) << "the upwards modifier lifts";
  EXPECT_GT(lifted.x, 0);
  // The upwards shift changes the direction alone. The strength still comes from the true distance
  // of 5, so both speeds are about 250.
  EXPECT_NEAR(lifted.magnitude(), v5.magnitude(), 1.0f) << "same push, only turned";
}

// Animated scales change a volume's size every step (the city's people breathe): the sensor
// takes its new shape where it is, a kinematic body its new compound in place. Touching and
// being touched must follow the size as it is now, on the way up and on the way down.
TEST_F(PhysicsTest, VolumesThatChangeSizeEveryStepStillTouchAndReport) {
  // A kinematic lift whose slab widens and thickens, a crate resting on it, a static trigger
  // beside it that the widening slab reaches.
  GameObject* lift = Make("Lift", {0, 0, 0});
  Body(lift, true);
  GameObject* slab = Make("Slab", {0, 0, 0}, &lift->transform());
  // The box sits on a child, so scaling the child reshapes the lift's body without scaling the
  // lift itself.
  Add<BoxCollider>(slab, false)->size = {4, 1, 4};
  GameObject* mark = Make("Mark", {3.5f, 0, 0});
  Add<BoxCollider>(mark, true)->size = {1, 1, 1};
  GameObject* crate = Make("Crate", {0, 1.0f, 0});
  Add<BoxCollider>(crate, false);
  Body(crate, false, true);
  // A static trigger zone that swells until it reaches a still kinematic probe.
  GameObject* zone = Make("Zone", {0, 0, 20});
  Add<SphereCollider>(zone, true)->radius = 1;
  GameObject* probe = Make("Probe", {3, 0, 20});
  Add<SphereCollider>(probe, false)->radius = 0.5f;
  Body(probe, true);

  // Gives the crate 0.6 s to settle: half a slab (0.5) plus half a crate (0.5) puts its centre at
  // 1.
  Step(30);
  EXPECT_NEAR(crate->transform().position().y, 1.0f, 0.05f) << "rests on the slab";
  // Both stay at -1 until the first enter is seen, so they keep the step in which it came.
  int enteredAt = -1, zoneAt = -1;
  for (int i = 1; i <= 40; ++i) {
    float s = 1 + i * 0.025f;  // up to twice the size
    slab->transform().SetLocalScale({s, s, 1});
    zone->transform().SetLocalScale({s, s, s});
    Step();
    if (enteredAt < 0 && Count("Mark enter Slab") > 0) enteredAt = i;
    if (zoneAt < 0 && Count("Zone enter Probe") > 0) zoneAt = i;
  }
  // The slab's edge is at 2s and meets the mark's at 3 when s = 1.5; the zone's rim (s) meets
  // the probe's (2.5) when s = 2.5, which it never reaches.
  EXPECT_EQ(enteredAt, 20);
  EXPECT_EQ(zoneAt, -1);
  EXPECT_EQ(Count("Lift enter Mark"), 1) << "the body's object hears it too";
  Step(30);
  // At twice the size the slab is 2 thick and its top is at 1, so the crate's centre is at 1.5.
  EXPECT_NEAR(crate->transform().position().y, 1.5f, 0.1f) << "lifted by the thicker slab";
  EXPECT_EQ(Count("Mark exit Slab"), 0);
  // Goes on from the scales the first loop ended with. The zone grows from 2 to 3.5 and reaches
  // the probe's edge at 2.5, while the slab shrinks from 2 to 0.5 and lets go of the mark when it
  // falls below 1.5.
  for (int i = 1; i <= 60; ++i) {
    zone->transform().SetLocalScale(Vector3::one() * (2 + i * 0.025f));
    slab->transform().SetLocalScale({2 - i * 0.025f, 2 - i * 0.025f, 1});
    Step();
  }
  EXPECT_EQ(Count("Mark enter Slab"), 1);
  EXPECT_EQ(Count("Mark exit Slab"), 1) << "shrunk away again";
  EXPECT_EQ(Count("Zone enter Probe"), 1) << "the zone reached the probe";
  EXPECT_EQ(Count("Zone exit Probe"), 0);
  Step(30);
  // The slab is now 0.5 thick: 0.25 + 0.5 = 0.75.
  EXPECT_NEAR(crate->transform().position().y, 0.75f, 0.1f) << "settled on the thinner slab";
}

TEST_F(PhysicsTest, KinematicSwitchHoldsThenDropsThenHoldsAgain) {
  GameObject* piece = Make("Piece", {0, 10, 0});
  Add<BoxCollider>(piece, false);
  Rigidbody* rb = Body(piece, true, true);
  // Gravity is switched on for this body, yet while it is kinematic it does not act, and the
  // position stays exactly as set.
  Step(25);
  EXPECT_EQ(piece->transform().position(), Vector3(0, 10, 0));
  rb->isKinematic = false;
  Step(25);
  float fallen = piece->transform().position().y;
  // Half a second of free fall at a gravity near 9.8 gives a speed of about 4.9 and a drop of
  // about 1.2, so both bounds leave some room.
  EXPECT_LT(fallen, 9.0f);
  EXPECT_LT(rb->velocity().y, -4.0f);
  rb->isKinematic = true;
  // The body stops where it is at the switch and does not use up the speed it had.
  Step(5);
  EXPECT_FLOAT_EQ(piece->transform().position().y, fallen);
  piece->transform().SetPosition({3, 3, 3});
  Step();
  EXPECT_EQ(piece->transform().position(), Vector3(3, 3, 3)) << "a kinematic body follows its transform";
  EXPECT_EQ(physics().OverlapSphere({3, 3, 3}, 0.1f).size(), 1u);
}

TEST_F(PhysicsTest, DynamicBodyFallsAndRestsOnTheGround) {
  GameObject* ground = Make("Ground", {0, -0.5f, 0});
  Add<BoxCollider>(ground, false)->size = {20, 1, 20};
  GameObject* crate = Make("Crate", {0, 3, 0});
  Add<BoxCollider>(crate, false);
  Rigidbody* rb = Body(crate, false, true);
  // Three seconds are enough to fall 2.5 units and come to rest; the ground's top is at 0, so the
  // crate's centre ends at 0.5.
  Step(150);
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(rb->velocity().magnitude(), 0, 0.05f);
}

TEST_F(PhysicsTest, SleepDelayAndThresholdComeFromTheBody) {
  GameObject* ground = Make("Ground", {0, -0.5f, 0});
  Add<BoxCollider>(ground, false)->size = {40, 1, 40};
  GameObject* quick = Make("Quick", {-5, 0.5f, 0});
  Add<BoxCollider>(quick, false);
  Rigidbody* q = Body(quick, false, true);
  // The values are set on this one body, so the second crate shows what the defaults do under the
  // same conditions.
  q->sleepDelay = 0.3f;
  q->sleepThreshold = 0.5f;
  GameObject* slow = Make("Slow", {5, 0.5f, 0});
  Add<BoxCollider>(slow, false);
  Rigidbody* s = Body(slow, false, true);
  Step(40);  // 0.8 s at rest: past the short delay, short of the default two seconds
  EXPECT_TRUE(q->IsSleeping());
  EXPECT_FALSE(s->IsSleeping());
  // Together with the 40 steps before, this makes 2.8 s of rest, past the default delay.
  Step(100);
  EXPECT_TRUE(s->IsSleeping()) << "the default delay still ends in sleep";
  // Slower than its threshold, but pushed: the push wakes it and it moves.
  q->AddForce({1, 0, 0}, ForceMode::VelocityChange);
  Step();
  EXPECT_FALSE(q->IsSleeping());
  EXPECT_GT(quick->transform().position().x, -5.0f);
  // A body sliding faster than its threshold stays awake.
  q->sleepThreshold = 0.05f;
  q->SetVelocity({2, 0, 0});
  Step(10);
  EXPECT_FALSE(q->IsSleeping());
}

TEST_F(PhysicsTest, BodiesOnAStillKinematicSlabSleepAndWakeWhenItMoves) {
  // A kinematic slab that stays put no longer keeps what rests on it awake; once it moves it
  // lifts them again, and a growing dynamic box keeps resting on it at its new size.
  GameObject* slab = Make("Slab", {0, -0.5f, 0});
  Add<BoxCollider>(slab, false)->size = {20, 1, 20};
  // The slab has a body, unlike the static ground in the test above, so this checks that a
  // kinematic support does not count as moving by itself.
  Body(slab, true);
  GameObject* crate = Make("Crate", {0, 0.5f, 0});
  Add<BoxCollider>(crate, false);
  Rigidbody* c = Body(crate, false, true);
  c->sleepDelay = 0.3f;
  c->sleepThreshold = 0.5f;
  GameObject* grower = Make("Grower", {5, 0.5f, 0});
  Add<BoxCollider>(grower, false);
  Rigidbody* g = Body(grower, false, true);
  // One second, well past the crate's sleep delay of 0.3 s.
  Step(50);
  EXPECT_TRUE(c->IsSleeping()) << "a still kinematic slab lets the crate on it sleep";
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
  for (int i = 1; i <= 20; ++i) {
    // Raises the slab by 0.05 a step to y = 0.5, which puts its top at 1. The sleeping crate is
    // not touched by the test, so the slab has to wake it.
    slab->transform().SetPosition({0, -0.5f + i * 0.05f, 0});
    grower->transform().SetLocalScale(Vector3::one() * (1 + i * 0.05f));
    Step();
  }
  Step(60);  // the slab stops at 2.5 per second: what it carried flies on a little and lands
  EXPECT_NEAR(crate->transform().position().y, 1.5f, 0.1f) << "the moving slab lifted the crate";
  // Scaled by 2, the box is 2 high and rests with its centre at 1 + 1 = 2.
  EXPECT_NEAR(grower->transform().position().y, 1.0f + 0.5f * (1 + 20 * 0.05f), 0.1f)
      << "the box grown in place rests on the raised slab at its new size";
  // The point 0.9 above the centre lies inside the grown box, whose half height is 1, but outside
  // one of the old size, whose half height is 0.5.
  EXPECT_EQ(physics().OverlapSphere({5, grower->transform().position().y + 0.9f, 0}, 0.05f).size(), 1u);
  EXPECT_FALSE(g->isKinematic);
}

TEST_F(PhysicsTest, SolverPassesComeFromTheSceneSettings) {
  Physics& p = physics();  // installed before the loads, as the game does
  // Holds before any scene is loaded, so the default does not depend on a settings block.
  EXPECT_EQ(p.solverIterations(), Physics::kDefaultSolverIterations);
  // The "comment" key is accepted beside the setting, while the table below shows that other
  // unknown keys are refused.
  ASSERT_TRUE(w.Load(R"({"settings": {"physics": {"comment": "few", "solverIterations": 4}}, "objects": []})"));
  EXPECT_EQ(p.solverIterations(), 4);
  ASSERT_TRUE(w.Load(R"({"objects": []})"));
  EXPECT_EQ(p.solverIterations(), Physics::kDefaultSolverIterations) << "the next scene starts from the default";
  struct Bad {
    const char* physics;
    const char* message;
  };
  // Values outside the range, a fraction, a number in quotes, an unknown key and a settings value
  // that is no object must each fail the load, with a message that names the setting or the key.
  for (const Bad& b : {Bad{R"({"solverIterations": 0})", "settings.physics.solverIterations"},
                       Bad{R"({"solverIterations": 101})", "settings.physics.solverIterations"},
                       Bad{R"({"solverIterations": 2.5})", "settings.physics.solverIterations"},
                       Bad{R"({"solverIterations": "4"})", "settings.physics.solverIterations"},
                       Bad{R"({"iterations": 4})", "unknown key \"iterations\""},
                       Bad{R"(4)", "settings.physics: expected an object"}}) {
    auto r = w.Load(std::string(R"({"settings": {"physics": )") + b.physics + R"(}, "objects": []})", "bad.json");
    ASSERT_FALSE(r) << b.physics;
    EXPECT_NE(r.error().find("bad.json"), std::string::npos) << r.error();
    EXPECT_NE(r.error().find(b.message), std::string::npos) << r.error();
    // The valid default must survive: a value may not be stored before the whole block has been
    // accepted.
    EXPECT_EQ(p.solverIterations(), Physics::kDefaultSolverIterations) << "a failed load changes nothing";
  }
}

TEST_F(PhysicsTest, ForceModes) {
  struct Case {
    ForceMode mode;
    float mass;
    float expected;  // speed after one step, from a push of 10
  };
  // For a push of 10 on mass 2: Force acts over the step and is divided by mass, 10 * 0.02 / 2 =
  // 0.1; Impulse is divided by mass, 5; VelocityChange is taken as it is, 10; Acceleration acts
  // over the step without the mass, 0.2.
  const Case cases[] = {{ForceMode::Force, 2, 10 * kStep / 2},
                        {ForceMode::Impulse, 2, 5},
                        {ForceMode::VelocityChange, 2, 10},
                        {ForceMode::Acceleration, 2, 10 * kStep}};
  for (const Case& c : cases) {
    // The body has no collider, so nothing but the push can affect it.
    GameObject* go = w->CreateGameObject("Body");
    Rigidbody* rb = Body(go, false);
    rb->mass = c.mass;
    rb->AddForce({10, 0, 0}, c.mode);
    Step();
    EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f) << static_cast<int>(c.mode);
    // The new speed already moves the body in the same step: an impulse gives 5 and a shift of 5 *
    // 0.02 = 0.1.
    EXPECT_NEAR(go->transform().position().x, c.expected * kStep, 1e-4f);
    w->Destroy(go);
  }
}

TEST_F(PhysicsTest, RaycastHitsTheNearestVolumeWithPointNormalAndDistance) {
  GameObject* box = Make("Box", {10, 0, 0});
  Add<BoxCollider>(box, false)->size = {2, 2, 2};
  GameObject* ball = Make("Ball", {20, 0, 0});
  Add<SphereCollider>(ball, true)->radius = 1;
  GameObject* pill = Make("Pill", {30, 0, 0});
  auto* cap = Add<CapsuleCollider>(pill, false);
  cap->direction = 0;  // along x: its near cap's tip at x = 29
  GameObject* turned = Make("Turned", {0, 10, 0});
  // Turned about y, the box keeps a flat top at 10.5, so a ray from above at y = 20 travels 9.5.
  turned->transform().SetEulerAngles({0, 45, 0});
  Add<BoxCollider>(turned, false);
  Step();  // queries see the volumes as of the last step

  RaycastHit hit;
  ASSERT_TRUE(physics().Raycast({0, 0, 0}, {1, 0, 0}, 100, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Box");
  EXPECT_NEAR(hit.distance, 9, 1e-4f);
  EXPECT_NEAR(hit.point.x, 9, 1e-4f);
  EXPECT_NEAR(hit.normal.x, -1, 1e-4f);

  // The direction has length 2, yet the distances come out as 9, 19 and 29, so it is normalised
  // and distances are in world units. Hits are ordered from near to far.
  auto all = physics().RaycastAll({0, 0, 0}, {2, 0, 0}, 100);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_NEAR(all[1].distance, 19, 1e-4f);
  EXPECT_NEAR(all[2].distance, 29, 1e-4f);
  EXPECT_EQ(all[2].collider->gameObject().name(), "Pill");
  // The ball is a trigger, so leaving triggers out drops it and keeps the box and the pill.
  EXPECT_EQ(physics().RaycastAll({0, 0, 0}, {1, 0, 0}, 100, kAllLayers, QueryTriggers::Ignore).size(), 2u);
  EXPECT_EQ(physics().RaycastAll({0, 0, 0}, {1, 0, 0}, 15).size(), 1u) << "max distance";

  ASSERT_TRUE(physics().Raycast({0, 20, 0}, {0, -1, 0}, std::numeric_limits<float>::infinity(), hit));
  EXPECT_NEAR(hit.distance, 9.5f, 1e-4f) << "the turned box's top face";

  ASSERT_TRUE(physics().Raycast({10, 0, 0}, {1, 0, 0}, 100, hit)) << "starting inside the box";
  // A volume that holds the ray's start is not hit, so the next one along the ray is returned.
  EXPECT_EQ(hit.collider->gameObject().name(), "Ball");

  // The layer is looked up at the time of the query; no step is needed. The mask has one bit per
  // layer, so 1 << 3 picks the box alone.
  box->layer = 3;
  EXPECT_EQ(physics().RaycastAll({0, 0, 0}, {1, 0, 0}, 100, 1 << 3).size(), 1u);
  EXPECT_FALSE(physics().Raycast({0, 0, 0}, {-1, 0, 0}));
  // A zero direction is no ray and gives no hit instead of an invalid one.
  EXPECT_FALSE(physics().Raycast({0, 0, 0}, {0, 0, 0}));
}

TEST_F(PhysicsTest, OverlapSphereFindsVolumesInRangeInCreationOrder) {
  std::vector<Collider*> made;
  for (int i = 0; i < 6; ++i) {
    // The pieces are made from the far end inwards, so creation order is the reverse of the order
    // by distance and the two cannot be confused in the result.
    GameObject* go = Make("Piece", {static_cast<float>(5 - i) * 2, 0, 0});
    made.push_back(Add<SphereCollider>(go, i % 2 == 0));
  }
  GameObject* big = Make("Big", {0, 0, 30});
  big->transform().SetLocalScale({1, 1, 20});
  Add<BoxCollider>(big, false);  // reaches from z = 20 to z = 40
  Step();

  auto found = physics().OverlapSphere({0, 0, 0}, 4);
  // Centres at 10, 8, 6, 4, 2, 0, radius 0.5: those within 4.5 of the origin.
  EXPECT_EQ(found, (std::vector<Collider*>{made[3], made[4], made[5]}));
  // Even indices are triggers, so made[4] drops out.
  EXPECT_EQ(physics().OverlapSphere({0, 0, 0}, 4, kAllLayers, QueryTriggers::Ignore),
            (std::vector<Collider*>{made[3], made[5]}));
  // The scaled box begins at z = 20: a radius of 0.6 reaches 20.1 and touches it, while 0.4 ends
  // at 19.9.
  EXPECT_EQ(physics().OverlapSphere({0, 0, 19.5f}, 0.6f).size(), 1u) << "scaled box";
  EXPECT_TRUE(physics().OverlapSphere({0, 0, 19.5f}, 0.4f).empty());

  // Moving a volume shows in queries at once, while a changed size does not; the lines below set
  // the two against each other.
  big->transform().SetPosition({0, 0, 0});
  EXPECT_EQ(physics().OverlapSphere({0, 0, -9.5f}, 0.6f).size(), 1u) << "queries see where a volume is now";
  big->GetComponent<BoxCollider>()->size = {1, 1, 2};  // now from z = -20 to 20
  EXPECT_TRUE(physics().OverlapSphere({0, 0, -19.5f}, 0.6f).empty()) << "a field change waits for the step";
  // Takes in pending field changes without running a step, for callers that must query right after
  // resizing a volume.
  physics().SyncTransforms();
  EXPECT_EQ(physics().OverlapSphere({0, 0, -19.5f}, 0.6f).size(), 1u);
}

TEST_F(PhysicsTest, CollidersComeFromSceneData) {
  ASSERT_TRUE(w.Load(R"({"objects": [
    {"name": "Gate", "tag": "wall", "components": [
      {"type": "BoxCollider", "isTrigger": true, "size": [4, 2, 1], "center": [0, 1, 0]}]},
    {"name": "Walker", "position": [0, 1, 0], "components": [
      {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8},
      {"type": "Rigidbody", "isKinematic": true, "mass": 3}]},
    {"name": "Off", "components": [{"type": "SphereCollider", "enabled": false}]}
  ]})"));
  // The disabled collider of "Off" is not counted, and the other two are known right after the
  // load, before any step.
  EXPECT_EQ(physics().colliderCount(), 2u);
  // The gate is 4 wide and centred on x = 0, so x = 1.9 is just inside its edge at 2 and far
  // outside the walker's radius of 0.3.
  auto hits = physics().OverlapSphere({1.9f, 1, 0}, 0.05f);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0]->gameObject().tag(), "wall");
  Step();
  EXPECT_EQ(physics().contactCount(), 1u);
  // A radius below zero is refused when the scene loads, so it never reaches the simulation.
  EXPECT_FALSE(w.Load(R"({"objects": [{"name": "X", "components": [{"type": "SphereCollider", "radius": -1}]}]})"));
}

TEST_F(PhysicsTest, RunsRepeatExactly) {
  // Builds, blasts and records a whole scene in a world of its own, so the second run cannot
  // inherit anything from the first.
  auto run = [](std::vector<Vector3>& out) {
    TestWorld tw;
    tw->time().fixedDeltaTime = kStep;
    GameObject* ground = tw->CreateGameObject("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {30, 1, 30};
    std::vector<GameObject*> pieces;
    for (int i = 0; i < 12; ++i) {
      GameObject* p = tw->CreateGameObject("Piece");
      // Twelve boxes in three columns and four rows, with gaps of 0.01 so that they start close
      // together without overlapping.
      p->transform().SetPosition({static_cast<float>(i % 3) * 1.01f, 0.5f + static_cast<float>(i / 3) * 1.01f, 0});
      p->AddComponent<BoxCollider>();
      p->AddComponent<Rigidbody>();
      pieces.push_back(p);
    }
    tw.Frames(2, kStep);
    for (GameObject* p : pieces) p->GetComponent<Rigidbody>()->AddExplosionForce(300, {1, 0, -1}, 20, 2);
    tw.Frames(60, kStep);
    for (GameObject* p : pieces) out.push_back(p->transform().position());
  };
  std::vector<Vector3> a, b;
  run(a);
  run(b);
  // The positions are compared exactly, not within a tolerance: the same start and the same steps
  // have to give the same bits.
  EXPECT_EQ(a, b);
  // Two runs in which nothing moved would be equal too, so one piece is checked against its
  // starting place.
  EXPECT_NE(a[0], Vector3(0, 0.5f, 0)) << "the blast moved something";
}

}  // namespace
}  // namespace sg::test
