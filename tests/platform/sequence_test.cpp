/*
 * Checks how sequences started on a component wait, stop and nest. The coroutines push the world's
 * frame count into a Steps log as they pass their waits, and the tests step the world by whole
 * frames, 60 to a second, and compare what was recorded. A sequence belongs to the Probe that
 * started it, so the tests stop it through its handle, the Probe or the Probe's game object.
 */
#include "platform/sequence.h"

#include <gtest/gtest.h>

#include "common/test_components.h"
#include "common/test_world.h"

namespace sg::test {
namespace {

// Records the frame at which each step of a sequence ran.
struct Steps {
  std::vector<std::int64_t> frames;
};

// Keeps references to the world and the log across its waits, so both must outlive the running
// sequence. One entry means it is still in the first wait, three that it ran to its end.
Sequence WaitTwice(World& w, Steps& s, float a, float b) {
  s.frames.push_back(w.time().frameCount);
  co_await Wait(a);
  s.frames.push_back(w.time().frameCount);
  co_await Wait(b);
  s.frames.push_back(w.time().frameCount);
}

Sequence RealWait(World& w, Steps& s) {
  co_await WaitReal(1.0f);
  s.frames.push_back(w.time().frameCount);
}

Sequence Child(World& w, Steps& s) {
  co_await Wait(0.5f);
  s.frames.push_back(w.time().frameCount);
}

Sequence Parent(World& w, Steps& s) {
  co_await Child(w, s);
  co_await NextFrame();
  s.frames.push_back(w.time().frameCount);
}

class SequenceTest : public ::testing::Test {
 protected:
  SequenceTest() { owner = w->CreateGameObject("Owner")->AddComponent<Probe>(); }
  TestWorld w;
  Probe* owner;
  Steps s;
};

TEST_F(SequenceTest, RunsAtOnceToItsFirstWaitThenCountsScaledTime) {
  owner->StartCoroutine(WaitTwice(*w, s, 0.5f, 1.0f));
  ASSERT_EQ(s.frames.size(), 1u);
  w.Frames(30);
  EXPECT_EQ(s.frames.size(), 2u);
  EXPECT_EQ(s.frames[1], 30);
  w.Frames(60);
  EXPECT_EQ(s.frames.size(), 3u);
}

TEST_F(SequenceTest, TimeScaleStretchesScaledWaitsOnly) {
  w->time().timeScale = 0.2f;
  owner->StartCoroutine(WaitTwice(*w, s, 0.2f, 0.0f));
  owner->StartCoroutine(RealWait(*w, s));
  // 0.2 s of game time at scale 0.2 is one real second: 60 frames.
  w.Frames(59);
  // After 59 frames 59 / 60 x 0.2 = 0.197 s of game time has passed, just short of 0.2.
  EXPECT_EQ(s.frames.size(), 1u);
  w.Frames(1);
  ASSERT_GE(s.frames.size(), 3u);
  EXPECT_EQ(s.frames[1], 60);
  EXPECT_EQ(s.frames[2], 60) << "the real-time wait ends on the same real second";
}

TEST_F(SequenceTest, ZeroWaitStillEndsOnALaterFrame) {
  owner->StartCoroutine(WaitTwice(*w, s, 0.0f, 0.0f));
  EXPECT_EQ(s.frames.size(), 1u);
  w.Frames(1);
  EXPECT_EQ(s.frames.size(), 2u);
  w.Frames(1);
  EXPECT_EQ(s.frames.size(), 3u);
}

TEST_F(SequenceTest, TimeScaleZeroFreezesScaledWaits) {
  owner->StartCoroutine(WaitTwice(*w, s, 0.1f, 0.1f));
  w->time().timeScale = 0;
  w.Frames(600);
  EXPECT_EQ(s.frames.size(), 1u);
  w->time().timeScale = 1;
  w.Frames(6);
  EXPECT_EQ(s.frames.size(), 2u);
}

TEST_F(SequenceTest, DeactivatingTheOwnerStopsItsSequences) {
  owner->StartCoroutine(WaitTwice(*w, s, 0.5f, 0.5f));
  owner->gameObject().SetActive(false);
  // 120 frames are two seconds, longer than both waits together, so a sequence still running would
  // add entries.
  w.Frames(120);
  EXPECT_EQ(s.frames.size(), 1u);
  owner->gameObject().SetActive(true);
  w.Frames(120);
  EXPECT_EQ(s.frames.size(), 1u) << "a stopped sequence does not come back";
}

TEST_F(SequenceTest, DestroyingTheOwnerStopsItsSequences) {
  owner->StartCoroutine(WaitTwice(*w, s, 0.5f, 0.5f));
  w->Destroy(&owner->gameObject());
  w.Frames(120);
  EXPECT_EQ(s.frames.size(), 1u);
  EXPECT_EQ(w->sequences().count(), 0u);
}

TEST_F(SequenceTest, AwaitedSequenceRunsAsAStep) {
  owner->StartCoroutine(Parent(*w, s));
  // The child's wait ends on frame 30 and the parent resumes in that same frame, so NextFrame ends
  // on 31; resuming a frame late would give 32.
  w.Frames(31);
  ASSERT_EQ(s.frames.size(), 2u);
  EXPECT_EQ(s.frames[0], 30);
  EXPECT_EQ(s.frames[1], 31);
}

TEST_F(SequenceTest, StopCoroutineStopsOnlyThatOne) {
  SequenceHandle a = owner->StartCoroutine(WaitTwice(*w, s, 0.5f, 0.5f));
  Steps other;
  owner->StartCoroutine(WaitTwice(*w, other, 0.5f, 0.5f));
  owner->StopCoroutine(a);
  w.Frames(61);
  EXPECT_EQ(s.frames.size(), 1u);
  EXPECT_EQ(other.frames.size(), 3u);
}

}  // namespace
}  // namespace sg::test
