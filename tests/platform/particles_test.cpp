/*
 * Checks how many particles a system holds, how they move and age, and which play state it
 * reports. MakeSystem builds a system that emits nothing by itself, and the fixture's Restart
 * gives it bursts or a rate and plays it from a cleared start. Tests about timing then step the
 * world in frames of 1/60 s and count, while tests about shape, space, colour and random draws
 * call Emit and read the particles without stepping. The systems read their fields while running,
 * so several tests change a field between steps.
 */
#include "platform/particles.h"

#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/test_world.h"

namespace sg {
namespace {

using test::kFrame;
using test::TestWorld;

// A system that emits only what a test asks for.
ParticleSystem* MakeSystem(TestWorld& w, const char* name = "Fx", Transform* parent = nullptr) {
  GameObject* go = w->CreateGameObject(name, parent);
  go->SetActive(false);  // set up before it plays on awake
  auto* ps = go->AddComponent<ParticleSystem>();
  // With no rate, particles come from bursts or Emit alone. The lifetime of 2 outlasts the
  // duration of 1, so the end of emission and the end of playing can be told apart.
  ps->emission.rateOverTime = 0;
  ps->looping = false;
  ps->duration = 1;
  ps->startLifetime = 2;
  ps->startSpeed = 0;
  go->SetActive(true);
  return ps;
}

// A fresh, stopped system per test; Restart sets what it emits and plays it from the top.
struct ParticleSystemTest : ::testing::Test {
  TestWorld w;
  // Built from w, which must therefore stay declared above it.
  ParticleSystem* ps = MakeSystem(w);
  void Restart(std::vector<ParticleBurst> bursts, float rate = 0, bool looping = false) {
    // The first flag takes the children along, the second clears live particles; without the
    // clearing, counts would include those of an earlier run.
    ps->Stop(true, true);
    ps->emission.bursts = std::move(bursts);
    ps->emission.rateOverTime = rate;
    ps->looping = looping;
    ps->Play();
  }
};

TEST_F(ParticleSystemTest, BurstsEmitTheirCountAtTheirTime) {
  Restart({{0.0f, 30}, {0.5f, 10}});
  w.Frames(1);  // Start, then the first step: the burst at time 0
  EXPECT_EQ(ps->particleCount(), 30);
  // 29 frames are 0.483 s, just short of the burst at 0.5; the two frames after that reach 0.517 s
  // and pass it.
  w.Frames(28);  // 29/60 s
  EXPECT_EQ(ps->particleCount(), 30);
  w.Frames(2);
  EXPECT_EQ(ps->particleCount(), 40);
  w.Seconds(1.0f);  // past the duration: no burst again, the system is not looping
  EXPECT_EQ(ps->particleCount(), 40);
  EXPECT_TRUE(ps->isPlaying()) << "still playing while particles live";
  EXPECT_FALSE(ps->isEmitting());
  // The clock is now near 2.6 s. The second burst, born at 0.5, died at 2.5, and with its last
  // particle the system stops by itself.
  w.Seconds(1.1f);  // lifetime 2 s
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleSystemTest, LoopingRepeatsBurstsEveryCycle) {
  // Long enough that no particle dies during the test, so the count shows the bursts so far: at
  // about 1.27 s the cycles begun at 0 and 1 give 10, at 2.27 s a third gives 15.
  ps->startLifetime = 10;
  Restart({{0.0f, 5}}, 0, true);
  w.Frames(1);
  EXPECT_EQ(ps->particleCount(), 5);
  w.Seconds(1.25f);
  EXPECT_EQ(ps->particleCount(), 10);
  w.Seconds(1.0f);
  EXPECT_EQ(ps->particleCount(), 15);
}

TEST_F(ParticleSystemTest, RateOverTimeAndTheCap) {
  Restart({}, 60, true);
  w.Frames(1);
  w.Seconds(0.5f);
  EXPECT_NEAR(ps->particleCount(), 30, 1);
  // Lowered while about 30 are alive. Without the cap the next second would bring the count to
  // about 90, as none reaches its lifetime of 2 s yet.
  ps->maxParticles = 40;
  w.Seconds(1.0f);
  EXPECT_EQ(ps->particleCount(), 40);
}

TEST_F(ParticleSystemTest, StopEndsEmissionAndLiveParticlesFlyOn) {
  Restart({}, 60, true);
  w.Seconds(0.5f);
  int before = ps->particleCount();
  // About 30 are expected; the check makes sure that the equal counts below aren't two zeros.
  ASSERT_GT(before, 20);
  ps->Stop();
  EXPECT_FALSE(ps->isEmitting());
  w.Seconds(0.5f);
  // One second has passed since the start, half the lifetime, so no particle may be missing
  // either.
  EXPECT_EQ(ps->particleCount(), before) << "no new particles, the old ones live on";
  EXPECT_TRUE(ps->isPlaying());
  ps->Stop(true, true);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleSystemTest, PauseFreezesAndPlayResumes) {
  ps->startSpeed = 1;
  ps->shape.enabled = false;  // straight up
  Restart({{0.0f, 1}});
  w.Frames(1);
  ps->Pause();
  EXPECT_TRUE(ps->isPaused());
  EXPECT_FALSE(ps->isPlaying());
  w.Seconds(1.0f);
  // Still exactly 0: a particle isn't moved in the step that emits it. The 60 frames after
  // resuming then carry it 1 unit at speed 1.
  EXPECT_FLOAT_EQ(ps->particles()[0].position.y, 0.0f);
  ps->Play();
  w.Frames(60);
  EXPECT_NEAR(ps->particles()[0].position.y, 1.0f, 1e-4f);
}

TEST_F(ParticleSystemTest, SetParticlesMovesLiveParticles) {
  Restart({{0.0f, 3}});
  w.Frames(1);
  std::vector<Particle> live;
  // Fills the caller's vector; edits to it reach the system through SetParticles below.
  ASSERT_EQ(ps->GetParticles(live), 3);
  // Steer every particle onto a point and fade one out, as the coin flight does.
  for (Particle& p : live) {
    p.position = Vector3(100, 200, 0);
    p.velocity = Vector3::zero();
  }
  live[1].color.a = 0;
  ps->SetParticles(live);
  w.Frames(1);
  ASSERT_EQ(ps->GetParticles(live), 3);
  EXPECT_EQ(live[0].position, Vector3(100, 200, 0));
  // The faded alpha survives a step, so stepping doesn't write the start colour back.
  EXPECT_EQ(live[1].color.a, 0.0f);
  // Fewer particles written back: the others are gone; no life left: gone on the next step.
  live.resize(2);
  live[0].remainingLifetime = 0;
  ps->SetParticles(live);
  // The count drops as soon as the shorter list is written, while the particle with no life left
  // is still counted until a step removes it.
  EXPECT_EQ(ps->particleCount(), 2);
  w.Frames(1);
  EXPECT_EQ(ps->particleCount(), 1);
}

TEST_F(ParticleSystemTest, SimulatesInScaledTime) {
  Restart({{0.0f, 4}});
  w.Frames(1);
  w->time().timeScale = 0;
  w.Seconds(5.0f);
  EXPECT_EQ(ps->particleCount(), 4) << "a frozen game freezes its effects";
  EXPECT_NEAR(ps->particles()[0].remainingLifetime, 2.0f, 1e-5f);
  w->time().timeScale = 0.5f;
  // Two seconds at half speed take 1 s off the remaining 2.
  w.Seconds(2.0f);
  EXPECT_NEAR(ps->particles()[0].remainingLifetime, 1.0f, 1e-3f);
}

TEST_F(ParticleSystemTest, StartDelayPostponesEmission) {
  ps->startDelay = 0.5f;
  Restart({{0.0f, 7}});
  // Burst times count from the end of the delay: at 0.45 s the burst at time 0 is still waiting,
  // at 0.55 s it has gone off.
  w.Seconds(0.45f);
  EXPECT_EQ(ps->particleCount(), 0);
  w.Seconds(0.1f);
  EXPECT_EQ(ps->particleCount(), 7);
}

TEST(ParticleSystem, ChildrenFollowPlayAndStop) {
  TestWorld w;
  ParticleSystem* parent = MakeSystem(w, "Blast");
  ParticleSystem* child = MakeSystem(w, "Sparks", &parent->transform());
  for (ParticleSystem* ps : {parent, child}) {
    ps->looping = true;
    ps->emission.rateOverTime = 30;
  }
  parent->Stop(true, true);
  EXPECT_TRUE(child->isStopped());
  // Without the flag the parent plays alone; the plain Play below takes the child along.
  // Stop(false) further down leaves the child emitting in the same way.
  parent->Play(false);
  EXPECT_FALSE(child->isPlaying());
  parent->Play();
  EXPECT_TRUE(child->isPlaying());
  w.Seconds(0.5f);
  parent->Stop(false);
  EXPECT_TRUE(child->isEmitting());
  parent->Stop(true, true);
  EXPECT_EQ(child->particleCount(), 0);
  EXPECT_TRUE(child->isStopped());
}

TEST_F(ParticleSystemTest, ReactivationRestartsAPlayOnAwakeEffect) {
  Restart({{0.0f, 12}});
  w.Seconds(0.5f);
  ASSERT_EQ(ps->particleCount(), 12);
  GameObject& go = ps->gameObject();
  go.SetActive(false);
  EXPECT_EQ(ps->particleCount(), 0) << "a hidden effect keeps nothing";
  // Moved while hidden, so the new particles must appear at the new place. The tolerance below
  // leaves room for the spread of the shape.
  go.transform().SetPosition(Vector3(5, 0, 0));
  go.SetActive(true);
  EXPECT_TRUE(ps->isPlaying());
  w.Frames(1);
  // 12 and not 24: the burst fires again, and nothing is left from before.
  EXPECT_EQ(ps->particleCount(), 12);
  EXPECT_NEAR(ps->WorldPosition(ps->particles()[0]).x, 5.0f, 1.01f);
}

TEST(ParticleSystem, ShapesEmitWhereTheySay) {
  struct Case {
    ParticleSystemShapeType type;
    float radius;
    float angle;
  } cases[] = {
      {ParticleSystemShapeType::Sphere, 2, 0},
      {ParticleSystemShapeType::Hemisphere, 2, 0},
      {ParticleSystemShapeType::Cone, 1, 30},
      {ParticleSystemShapeType::Box, 0, 0},
  };
  for (const Case& c : cases) {
    TestWorld w;
    ParticleSystem* ps = MakeSystem(w);
    ps->Stop(true, true);
    ps->shape.shapeType = c.type;
    ps->shape.radius = c.radius;
    ps->shape.angle = c.angle;
    // Meant for the box, which reaches half of it to each side, 1 along x, and is flat in y. The
    // sphere cases are still held to their radius of 2.
    ps->shape.scale = Vector3(2, 0, 2);
    ps->startSpeed = 1;
    ps->Emit(200);
    ASSERT_EQ(ps->particleCount(), 200);
    for (const Particle& p : ps->particles()) {
      EXPECT_NEAR(p.velocity.magnitude(), 1.0f, 1e-4f);
      switch (c.type) {
        case ParticleSystemShapeType::Sphere: EXPECT_LE(p.position.magnitude(), 2.0f + 1e-4f); break;
        case ParticleSystemShapeType::Hemisphere:
          EXPECT_LE(p.position.magnitude(), 2.0f + 1e-4f);
          EXPECT_GE(p.velocity.y, 0.0f);
          break;
        case ParticleSystemShapeType::Cone:
          // The angle is measured from straight up to the cone's side, so 30 allows a full opening
          // of 60 degrees. New particles lie on the flat base at y = 0.
          EXPECT_LE(Vector3::Angle(p.velocity, Vector3::up()), 30.0f + 1e-2f);
          EXPECT_FLOAT_EQ(p.position.y, 0.0f);
          break;
        case ParticleSystemShapeType::Box:
          EXPECT_LE(std::fabs(p.position.x), 1.0f);
          EXPECT_EQ(p.velocity, Vector3::up());
          break;
      }
    }
  }
}

TEST(ParticleSystem, WorldSpaceParticlesStayWhenTheEmitterMoves) {
  TestWorld w;
  ParticleSystem* local = MakeSystem(w, "Local");
  ParticleSystem* world = MakeSystem(w, "World");
  world->simulationSpace = ParticleSystemSimulationSpace::World;
  for (ParticleSystem* ps : {local, world}) {
    ps->shape.enabled = false;
    ps->Emit(1);
    // Moved after emitting at the origin: the local particle is carried along to x = 10, the world
    // one stays at 0.
    ps->transform().SetPosition(Vector3(10, 0, 0));
  }
  EXPECT_FLOAT_EQ(local->WorldPosition(local->particles()[0]).x, 10.0f);
  EXPECT_FLOAT_EQ(world->WorldPosition(world->particles()[0]).x, 0.0f);
}

TEST_F(ParticleSystemTest, ColourAndSizeOverLifetime) {
  ps->startColor = Color(1, 0.5f, 1, 1);
  ps->colorOverLifetime = {true, Color::white(), Color(1, 1, 1, 0)};
  ps->sizeOverLifetime = {true, 1, 0};
  ps->startSize = 2;
  ps->Emit(1);
  Particle p = ps->particles()[0];
  // Ages a copy to half its life; the system's own particle is untouched. Lifetime values multiply
  // the start values: alpha 1 × 0.5, green 0.5 × 1, size 2 × 0.5.
  p.remainingLifetime = p.startLifetime / 2;
  EXPECT_FLOAT_EQ(ps->CurrentColor(p).a, 0.5f);
  EXPECT_FLOAT_EQ(ps->CurrentColor(p).g, 0.5f);
  EXPECT_FLOAT_EQ(ps->CurrentSize(p), 1.0f);
}

TEST(ParticleSystem, OwnRandomLeavesGameplayDrawsAlone) {
  auto draws = [](bool withEffects) {
    TestWorld w(7);
    if (withEffects) {
      ParticleSystem* ps = MakeSystem(w);
      // A sphere needs random draws for place and direction. Were they taken from the world's
      // generator, the two numbers below would differ between the runs.
      ps->shape.shapeType = ParticleSystemShapeType::Sphere;
      ps->Emit(50);
    }
    // Braces evaluate from left to right, so the two draws keep their order.
    return std::vector<int>{w->random().Range(0, 1000), w->random().Range(0, 1000)};
  };
  EXPECT_EQ(draws(true), draws(false));
  // And effects replay the same way with the same seed.
  auto first = [] {
    TestWorld w(7);
    ParticleSystem* ps = MakeSystem(w);
    ps->shape.shapeType = ParticleSystemShapeType::Sphere;
    ps->Emit(1);
    return ps->particles()[0].position;
  };
  EXPECT_EQ(first(), first());
}

TEST(ParticleSystem, SceneDataSetsModules) {
  TestWorld w;
  auto r = w.Load(R"({"objects": [{"name": "Coins", "components": [{"type": "ParticleSystem",
      "duration": 2, "looping": false, "startLifetime": 1.5, "simulationSpace": "World", "playOnAwake": false,
      "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 30}]},
      "shape": {"shapeType": "sphere", "radius": 0.5},
      "colorOverLifetime": {"enabled": true, "endColor": [1, 1, 1, 0]}}]}]})");
  ASSERT_TRUE(r.ok()) << r.error();
  auto* ps = w.Find("Coins")->GetComponent<ParticleSystem>();
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->emission.bursts.size(), 1u);
  EXPECT_EQ(ps->shape.shapeType, ParticleSystemShapeType::Sphere);
  EXPECT_EQ(ps->simulationSpace, ParticleSystemSimulationSpace::World);
  ps->Play();
  w.Frames(2);
  EXPECT_EQ(ps->particleCount(), 30);

  auto bad = w.Load(R"({"objects": [{"name": "X", "components": [{"type": "ParticleSystem",
      "shape": {"shapeType": "torus"}}]}]})");
  // An unknown shape name fails the load; it doesn't fall back to a default shape.
  EXPECT_FALSE(bad.ok());
}

}  // namespace
}  // namespace sg
