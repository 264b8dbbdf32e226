/*
 * Checks easing curves as plain functions, then tweens as a world steps them. A tween takes its
 * first step on the update after it was made, and the tests step whole frames at 60 Hz, so
 * durations turn into exact frame counts: 0.5 s is 30. Callbacks count or sample into locals
 * captured by reference, while handles, kills by target and the active count show when a tween has
 * ended. The fixture shares one world, one game object and that world's Tweens.
 */
#include "platform/tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "common/test_components.h"
#include "common/test_world.h"

namespace sg::test {
namespace {

constexpr float kTol = 1e-4f;

void ExpectNear(Vector3 a, Vector3 b, float tol = kTol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

class TweenTest : public ::testing::Test {
 protected:
  // Members initialise in declaration order, so w has to stay first: go comes from it, t from go,
  // and tw from w again.
  TweenTest() : go(w->CreateGameObject("Box")), t(go->transform()), tw(Tweens::Of(*w)) {}

  // Frames stepped until done() holds (at most limit); -1 if it never does.
  template <typename F>
  int FramesUntil(F done, int limit = 600) {
    // Steps before it asks, so a condition met during the first frame gives 1, and a tween of 0.5
    // s gives 30.
    for (int i = 1; i <= limit; ++i) {
      w.Frames(1);
      if (done()) return i;
    }
    return -1;
  }

  TestWorld w;
  GameObject* go;
  Transform& t;
  Tweens& tw;
};

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (auto& [name, e] : EnumNames<Ease>::list()) {
    EXPECT_EQ(Evaluate(e, 0.0f), 0.0f) << name;
    EXPECT_EQ(Evaluate(e, 1.0f), 1.0f) << name;
    Ease parsed;
    ASSERT_TRUE(ParseEase(name, parsed)) << name;
    EXPECT_EQ(parsed, e);
  }
}

TEST(Easing, ShapesAndNames) {
  float maxBack = 0, minBounce = 1, maxBounce = 0, minInBack = 0;
  // 1001 samples catch the extremes between the two ends, where InBack dips below 0 and OutBack
  // rises above 1.
  for (int i = 0; i <= 1000; ++i) {
    float x = i / 1000.0f;
    maxBack = std::max(maxBack, Evaluate(Ease::OutBack, x));
    minInBack = std::min(minInBack, Evaluate(Ease::InBack, x));
    minBounce = std::min(minBounce, Evaluate(Ease::InOutBounce, x));
    maxBounce = std::max(maxBounce, Evaluate(Ease::InOutBounce, x));
  }
  EXPECT_GT(maxBack, 1.09f) << "out-back overshoots by about 10 %";
  EXPECT_LT(maxBack, 1.11f);
  EXPECT_LT(minInBack, -0.09f);
  EXPECT_GE(minBounce, 0.0f);
  EXPECT_LE(maxBounce, 1.0f);
  EXPECT_NEAR(Evaluate(Ease::OutQuad, 0.5f), 0.75f, 1e-6f);
  EXPECT_NEAR(Evaluate(Ease::Linear, 0.3f), 0.3f, 1e-6f);

  struct Case {
    const char* text;
    std::optional<Ease> want;
  } cases[] = {{"OutBack", Ease::OutBack}, {"out-back", Ease::OutBack}, {"in_out_bounce", Ease::InOutBounce},
               {"linear", Ease::Linear},   {"Outback!", std::nullopt}, {"", std::nullopt}};
  // Hyphens, underscores and a lower-case first letter are accepted, while the name with an
  // exclamation mark and the empty one are refused. The parsed value is compared only where
  // success is expected.
  for (const Case& c : cases) {
    Ease e = Ease::Linear;
    EXPECT_EQ(ParseEase(c.text, e), c.want.has_value()) << c.text;
    if (c.want) {
      EXPECT_EQ(e, *c.want) << c.text;
    }
  }
}

TEST_F(TweenTest, OutBackOvershootsThenLandsExactlyAndCompletesOnce) {
  t.SetLocalScale(Vector3::zero());
  int completes = 0;
  tw.Scale(t, 1.0f, 0.5f).SetEase("OutBack").OnComplete([&] { ++completes; });
  float peak = 0;
  int frames = FramesUntil([&] {
    peak = std::max(peak, t.localScale().x);
    return completes > 0;
  });
  EXPECT_EQ(frames, 30);
  EXPECT_GT(peak, 1.05f);
  EXPECT_EQ(t.localScale(), Vector3::one()) << "the end value is set exactly";
  w.Frames(30);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(tw.activeCount(), 0u);
}

TEST_F(TweenTest, StepsFromTheNextUpdateAndCallsBackAfterApplying) {
  std::vector<float> seen;
  int starts = 0;
  TweenHandle h = tw.MoveX(t, 3.0f, 0.3f)
                      .SetEase(Ease::Linear)
                      .OnStart([&] { ++starts; })
                      .OnUpdate([&] { seen.push_back(t.position().x); });
  EXPECT_EQ(t.position().x, 0.0f) << "nothing moves before the first update";
  EXPECT_TRUE(h.IsActive());
  w.Frames(1);
  EXPECT_EQ(starts, 1);
  ASSERT_EQ(seen.size(), 1u);
  // Linear motion over 18 frames covers 3 / 18 = 0.167 in the first.
  EXPECT_NEAR(seen[0], 3.0f / 18, kTol) << "OnUpdate sees the value of its own step";
  w.Frames(16);
  EXPECT_TRUE(h.IsActive()) << "0.3 s at 60 Hz is 18 frames";
  w.Frames(1);
  EXPECT_FALSE(h.IsActive());
  EXPECT_EQ(seen.back(), 3.0f);
  EXPECT_EQ(seen.size(), 18u);
  EXPECT_EQ(starts, 1);
}

TEST_F(TweenTest, LoopsRestartAndYoyo) {
  struct Case {
    int loops;
    LoopType type;
    float endZ;
  } cases[] = {{2, LoopType::Yoyo, 0.0f}, {3, LoopType::Yoyo, 50.0f}, {2, LoopType::Restart, 50.0f}};
  // A run takes 30 frames. After 15 and after 45 the angle is 25 degrees, whether the second run
  // restarts at 0 or swings back from 50. The rest is 30 x loops - 45: 15 frames for two runs, 45
  // for three. A yoyo with an even count ends where it began, with an odd count at the target.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.loops << (c.type == LoopType::Yoyo ? " yoyo" : " restart"));
    t.SetLocalRotation(Quaternion::identity());
    bool done = false;
    tw.LocalRotate(t, Vector3{0, 0, 50}, 0.5f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] {
      done = true;
    });
    w.Frames(15);
    // DeltaAngle gives a signed difference, so a rounding error just under 0 does not read as
    // almost 360.
    EXPECT_NEAR(Mathf::DeltaAngle(0, t.localEulerAngles().z), 25.0f, 1e-2f) << "halfway through the first run";
    w.Frames(30);
    EXPECT_NEAR(Mathf::DeltaAngle(0, t.localEulerAngles().z), 25.0f, 1e-2f)
        << "halfway through the second run, whichever way it goes";
    EXPECT_EQ(FramesUntil([&] { return done; }), 30 * c.loops - 45);
    EXPECT_NEAR(Mathf::DeltaAngle(0, t.localEulerAngles().z), c.endZ, 1e-3f);
  }
}

TEST_F(TweenTest, InfiniteLoopsRunUntilKilled) {
  TweenHandle h = tw.LocalMoveY(t, 1.0f, 0.25f).SetLoops(-1, LoopType::Yoyo);
  w.Frames(600);
  EXPECT_TRUE(h.IsActive());
  h.Kill();
  EXPECT_FALSE(h.IsActive());
  // The handle goes inactive at once; the active count is checked after one more update.
  w.Frames(1);
  EXPECT_EQ(tw.activeCount(), 0u);
}

TEST_F(TweenTest, PunchSwingsBothWaysAndReturnsToTheStartScale) {
  const Vector3 start{2, 2, 2};
  t.SetLocalScale(start);
  bool done = false;
  tw.PunchScale(t, Vector3{0.5f, 0.5f, 0.5f}, 0.5f, 6, 0.5f).SetEase(Ease::Linear).OnComplete([&] { done = true; });
  float hi = 2, lo = 2;
  FramesUntil([&] {
    hi = std::max(hi, t.localScale().x);
    lo = std::min(lo, t.localScale().x);
    return done;
  });
  EXPECT_GT(hi, 2.4f) << "the first swing goes near the full punch";
  EXPECT_LE(hi, 2.5f + kTol);
  EXPECT_LT(lo, 1.9f) << "elasticity swings past the start the other way";
  // The backward swing is bounded by punch x elasticity: 2 - 0.5 x 0.5 = 1.75.
  EXPECT_GT(lo, 2.0f - 0.5f * 0.5f - kTol);
  EXPECT_EQ(t.localScale(), start);
}

TEST_F(TweenTest, ShakeReturnsToStartAndIsReplayableWithoutTouchingTheGameGenerator) {
  auto run = [](std::uint64_t seed) {
    TestWorld world(seed);
    Transform& tr = world->CreateGameObject("S")->transform();
    Tweens::Of(*world).ShakeScale(tr, 0.5f, 0.8f, 7, 65, true);
    std::vector<Vector3> xs;
    // The shake lasts 30 frames, so the last samples come from after its end.
    for (int i = 0; i < 40; ++i) {
      world.Frames(1);
      xs.push_back(tr.localScale());
    }
    // A new generator with the same seed must give the same next number as the world's, which
    // fails if the shake drew from the world's generator.
    Random fresh(seed);
    EXPECT_EQ(world->random().NextU64(), fresh.NextU64()) << "the game's own draws are untouched";
    return xs;
  };
  std::vector<Vector3> a = run(7), b = run(7), c = run(8);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(a.back(), Vector3::one()) << "ends exactly on the start scale";
  float widest = 0;
  for (Vector3 v : a) widest = std::max(widest, (v - Vector3::one()).magnitude());
  EXPECT_GT(widest, 0.5f) << "it did shake";
  EXPECT_LE(widest, 0.8f + kTol) << "never beyond its strength";
}

TEST_F(TweenTest, KillByTargetStopsOrJumpsToTheEnd) {
  for (bool complete : {false, true}) {
    SCOPED_TRACE(complete ? "complete" : "stop");
    t.SetPosition(Vector3::zero());
    int completes = 0;
    tw.Move(t, Vector3{10, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completes; });
    // Half of a 60-frame linear move to 10, so a plain stop leaves x at 5.
    w.Frames(30);
    EXPECT_TRUE(tw.IsTweening(t));
    EXPECT_EQ(tw.KillTarget(*go, complete), 1) << "a game object covers its transform";
    EXPECT_FALSE(tw.IsTweening(t));
    EXPECT_FLOAT_EQ(t.position().x, complete ? 10.0f : 5.0f);
    w.Frames(60);
    EXPECT_FLOAT_EQ(t.position().x, complete ? 10.0f : 5.0f);
    EXPECT_EQ(completes, complete ? 1 : 0);
  }
}

TEST_F(TweenTest, KillTargetMatchesOnlyItsOwnTweens) {
  Probe* probe = go->AddComponent<Probe>();
  GameObject* other = w->CreateGameObject("Other");
  // Passing the probe ties this tween to a component rather than to the transform, so killing by
  // game object has to cover both.
  TweenHandle mine = tw.To<float>(*probe, [&] { return probe->speed; }, [&](float v) { probe->speed = v; }, 5, 1);
  TweenHandle moved = tw.LocalMove(t, Vector3{1, 1, 1}, 1);
  TweenHandle theirs = tw.Scale(other->transform(), 3.0f, 1);
  EXPECT_EQ(tw.KillTarget(other->transform()), 1);
  EXPECT_FALSE(theirs.IsActive());
  EXPECT_TRUE(mine.IsActive());
  EXPECT_EQ(tw.KillTarget(*go), 2) << "the object's transform and its components";
  EXPECT_FALSE(mine.IsActive());
  EXPECT_FALSE(moved.IsActive());
}

TEST_F(TweenTest, TweensOfDestroyedObjectsDieSilently) {
  Probe* probe = go->AddComponent<Probe>();
  int completes = 0, writes = 0;
  tw.Move(t, Vector3{5, 0, 0}, 0.5f).OnComplete([&] { ++completes; });
  tw.To<float>(*probe, [&] { return probe->speed; },
               [&](float v) {
                 ++writes;
                 probe->speed = v;
               },
               9.0f, 0.5f)
      .OnComplete([&] { ++completes; });
  w.Frames(5);
  EXPECT_GT(writes, 0);
  w->Destroy(go);
  w.Frames(1);  // the object goes at the end of this frame
  // Counted after the frame that removes the object, since the tween may still write during it.
  // The 60 frames that follow outlast its 30.
  const int writesBefore = writes;
  w.Frames(60);
  EXPECT_EQ(writes, writesBefore) << "no write after the object is gone";
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(tw.activeCount(), 0u);
}

TEST_F(TweenTest, DelayAndTimeScale) {
  // A one-second tween; frames at 60 Hz until it starts and until it completes (-1: never).
  struct Case {
    const char* name;
    float delay, timeScale;
    bool realtime;
    int startFrame, endFrame;
  } cases[] = {
      {"plain", 0, 1, false, 1, 60},
      {"delayed", 0.5f, 1, false, 30, 90},
      {"slow motion", 0, 0.5f, false, 1, 120},
      {"delayed in slow motion", 0.25f, 0.5f, false, 30, 150},
      {"paused", 0, 0, false, 1, -1},
      {"real time while paused", 0.5f, 0, true, 30, 90},
  };
  // A scaled clock stretches delay and run alike: 0.25 s of delay at scale 0.5 takes 30 frames and
  // the one-second run 120, so it ends on 150. At scale 0 the tween still starts on its first
  // update but gets no further.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w->time().timeScale = c.timeScale;
    bool done = false;
    int frame = 0, startedAt = -1;
    // The frame counter goes up after the step, so a callback inside step n still sees n - 1 and
    // adds one.
    TweenHandle h = tw.LocalMoveZ(t, 4.0f, 1.0f)
                        .SetDelay(c.delay)
                        .SetUpdate(c.realtime)
                        .OnStart([&] { startedAt = frame + 1; })
                        .OnComplete([&] { done = true; });
    EXPECT_EQ(FramesUntil([&] {
                ++frame;
                return done;
              }),
              c.endFrame);
    EXPECT_EQ(startedAt, c.startFrame);
    // The paused tween is still alive here and would go on in the next case.
    h.Kill();
    t.SetLocalPosition(Vector3::zero());
  }
  w->time().timeScale = 1;
}

TEST_F(TweenTest, ZeroDurationRelativeAndLookAt) {
  t.SetPosition(Vector3{1, 2, 3});
  bool done = false;
  tw.Move(t, Vector3{1, 1, 1}, 0.0f).SetRelative().OnComplete([&] { done = true; });
  EXPECT_FALSE(done);
  w.Frames(1);
  EXPECT_TRUE(done) << "a zero duration completes on its first step";
  ExpectNear(t.position(), Vector3{2, 3, 4});

  t.SetRotation(Quaternion::identity());
  // Seen from (2, 3, 4) the point lies straight along +x, so forward must turn to right.
  tw.LookAt(t, Vector3{12, 3, 4}, 0.1f);
  w.Frames(6);
  ExpectNear(t.forward(), Vector3::right());
}

TEST_F(TweenTest, GenericValuesAndSingleAxes) {
  Color c = Color::white();
  float f = 0;
  tw.To<Color>([&] { return c; }, [&](Color v) { c = v; }, Color{1, 0, 0, 1}, 0.5f);
  tw.To<float>([&] { return f; }, [&](float v) { f = v; }, 1.0f, 0.5f).SetEase(Ease::InOutBounce);
  // A single-axis tween leaves the other axes to whoever else moves them.
  t.SetPosition(Vector3{0, 0, 0});
  tw.MoveY(t, 2.0f, 0.5f);
  for (int i = 0; i < 30; ++i) {
    // Moves x by 0.1 in each of 30 frames, 3 in total; a MoveY that wrote back the whole start
    // position would undo this.
    t.SetPosition(t.position() + Vector3{0.1f, 0, 0});
    w.Frames(1);
  }
  EXPECT_EQ(c, (Color{1, 0, 0, 1}));
  EXPECT_EQ(f, 1.0f);
  ExpectNear(t.position(), Vector3{3, 2, 0});
}

TEST_F(TweenTest, CallbacksMayCreateAndKillTweens) {
  std::vector<int> order;
  // On frame 6 this callback ends the victim and starts a second scale. That one takes its first
  // step on frame 7 and finishes on frame 12, hence the checks after 6, 11 and 12 frames.
  tw.Scale(t, 2.0f, 0.1f).OnComplete([&] {
    order.push_back(1);
    tw.KillTarget(t);  // its own tween is done; kills the victim
    tw.Scale(t, 3.0f, 0.1f).OnComplete([&] { order.push_back(2); });
  });
  TweenHandle victim = tw.LocalMoveX(t, 9.0f, 2.0f);
  TweenHandle self;
  self = tw.LocalMoveZ(t, 1.0f, 1.0f).OnUpdate([&] {
    self.Kill();
    self.Complete();  // a killed tween stays stopped
  });
  w.Frames(6);
  EXPECT_EQ(order, std::vector<int>{1});
  EXPECT_FALSE(victim.IsActive());
  EXPECT_FALSE(self.IsActive());
  w.Frames(5);
  EXPECT_EQ(order, std::vector<int>{1}) << "a tween made in a callback starts on the next update";
  w.Frames(1);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(t.localScale(), (Vector3{3, 3, 3}));
}

TEST_F(TweenTest, TargetlessTweensEndWithTheirSceneAndHandlesOutliveTheWorld) {
  float f = 0;
  TweenHandle keep;
  {
    TestWorld other;
    keep = Tweens::Of(*other).To<float>([&] { return f; }, [&](float v) { f = v; }, 1.0f, 1.0f);
    other.Frames(1);
    // Loading the next scene has to end the tween, as it has no target whose removal could do so.
    ASSERT_TRUE(other->scenes().LoadText(R"({"objects": []})", "next.json", "next.json", -1).ok());
    other.Frames(2);
    EXPECT_FALSE(keep.IsActive());
  }
  const float before = f;
  // The handle has outlived its world, so Complete must do nothing. f lives outside the block, so
  // a stray write would show.
  keep.Complete();
  EXPECT_EQ(f, before) << "nothing runs after its world is gone";
}

}  // namespace
}  // namespace sg::test
