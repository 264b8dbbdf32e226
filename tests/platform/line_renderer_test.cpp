/*
 * Checks the points kept by line and trail renderers. Lines hold the points a caller sets, while
 * trails gather theirs as the object moves and drop them with age. The trail tests share a fixture
 * that moves an object and steps a frame in turn, so expected positions and ages follow from the
 * frame count.
 */
#include "platform/line_renderer.h"

#include <gtest/gtest.h>

#include "common/test_world.h"

namespace sg {
namespace {

using test::TestWorld;

TEST(LineRenderer, PositionsAreIndexChecked) {
  TestWorld w;
  auto* line = w->CreateGameObject("Arc")->AddComponent<LineRenderer>();
  line->SetPositionCount(21);
  EXPECT_EQ(line->positionCount(), 21);
  line->SetPosition(20, Vector3(1, 2, 3));
  EXPECT_EQ(line->GetPosition(20), Vector3(1, 2, 3));
  // 21 is the first index past the end. A bad write is ignored and a bad read gives zero, so the
  // 9s must not turn up.
  for (int bad : {-1, 21, 1000}) {
    line->SetPosition(bad, Vector3(9, 9, 9));
    EXPECT_EQ(line->GetPosition(bad), Vector3::zero()) << bad;
  }
  EXPECT_EQ(line->positionCount(), 21) << "a bad index neither grows nor breaks the line";
  line->SetPositionCount(2);
  EXPECT_EQ(line->positionCount(), 2);
  // A negative count is treated as 0.
  line->SetPositionCount(-3);
  EXPECT_EQ(line->positionCount(), 0);
}

TEST(LineRenderer, LocalPointsFollowTheTransform) {
  TestWorld w;
  GameObject* go = w->CreateGameObject("Arc");
  go->transform().SetPosition(Vector3(0, 5, 0));
  auto* line = go->AddComponent<LineRenderer>();
  line->SetPositions({Vector3(1, 0, 0), Vector3(2, 0, 0)});
  EXPECT_EQ(line->WorldPositions()[1], Vector3(2, 0, 0));
  // The flag is applied when the points are read: the same stored (2, 0, 0) now gains the object's
  // offset of 5 in y.
  line->useWorldSpace = false;
  EXPECT_EQ(line->WorldPositions()[1], Vector3(2, 5, 0));
  EXPECT_FLOAT_EQ(line->WidthAt(0.5f), 0.1f);
}

TEST(LineRenderer, SceneDataAndEnabledFlag) {
  TestWorld w;
  auto r = w.Load(R"({"objects": [{"name": "Arc", "components": [{"type": "LineRenderer", "enabled": false,
      "positions": [[0, 0, 0], [0, 1, 0]], "startWidth": 0.3, "endColor": [1, 0, 0, 1]}]}]})");
  ASSERT_TRUE(r.ok()) << r.error();
  auto* line = w.Find("Arc")->GetComponent<LineRenderer>();
  EXPECT_FALSE(line->enabled());
  EXPECT_EQ(line->positionCount(), 2);
  // 1 is the far end of the line, where the colour is endColor alone.
  EXPECT_EQ(line->ColorAt(1), Color::red());
}

struct TrailFixture : ::testing::Test {
  TestWorld w;
  // Members are initialised in the order they are declared, and each one here needs the one before
  // it, so the order must stay.
  GameObject* bullet = w->CreateGameObject("Bullet");
  TrailRenderer* trail = bullet->AddComponent<TrailRenderer>();
  void MoveFrames(int n, Vector3 step) {
    for (int i = 0; i < n; ++i) {
      // Moving comes before the frame, so the first recorded point is one step away from the
      // origin.
      bullet->transform().SetPosition(bullet->transform().position() + step);
      w.Frames(1);
    }
  }
};

TEST_F(TrailFixture, RecordsPositionsAsTheObjectMoves) {
  trail->minVertexDistance = 0.5f;
  // The steps of 0.25 are exact in floating point, so a gap of exactly 0.5 is reached and counts.
  // The last move, to 2.5, is just 0.25 past the latest point and adds none.
  MoveFrames(10, Vector3(0.25f, 0, 0));
  // A point every 0.5 units: at 0.25 (the first), 0.75, 1.25, ... 2.25.
  ASSERT_EQ(trail->positionCount(), 5);
  EXPECT_FLOAT_EQ(trail->points().front().position.x, 0.25f);
  EXPECT_FLOAT_EQ(trail->points().back().position.x, 2.25f);
}

TEST_F(TrailFixture, PointsAgeOutInScaledTime) {
  // Slightly above 0.5 so that the point checked below at age 0.5 is clearly inside the limit.
  trail->time = 0.51f;
  trail->minVertexDistance = 0;
  MoveFrames(12, Vector3(1, 0, 0));  // a point a frame, born at 1/60 ... 12/60 s
  EXPECT_EQ(trail->positionCount(), 12);
  w->time().timeScale = 0;
  w.Seconds(2.0f);
  EXPECT_EQ(trail->positionCount(), 12) << "a frozen game keeps its trails";
  w->time().timeScale = 1;
  w.Frames(24);  // now 0.6 s: the points born before 0.09 s are gone
  // Points born at 1/60 to 5/60 s are older than 0.51 s, which leaves 12 - 5 = 7. The oldest is
  // from frame 6, at x = 6, with an age of 0.6 - 0.1 = 0.5.
  EXPECT_EQ(trail->positionCount(), 7);
  EXPECT_FLOAT_EQ(trail->points().front().position.x, 6.0f);
  EXPECT_NEAR(trail->AgeOf(trail->points().front()), 0.5f, 1e-4f);
  w.Frames(60);  // all aged out; a still object keeps one point where it stands
  ASSERT_EQ(trail->positionCount(), 1);
  EXPECT_FLOAT_EQ(trail->points()[0].position.x, 12.0f);
}

TEST_F(TrailFixture, EmittingOffAndClear) {
  trail->minVertexDistance = 0;
  MoveFrames(3, Vector3(1, 0, 0));
  trail->emitting = false;
  MoveFrames(3, Vector3(1, 0, 0));
  // The points from before the switch stay, and the three later moves add none.
  EXPECT_EQ(trail->positionCount(), 3);
  trail->Clear();
  EXPECT_EQ(trail->positionCount(), 0);
  // A bullet's trail switched to a time of 0 records nothing.
  trail->emitting = true;
  trail->time = 0;
  MoveFrames(3, Vector3(1, 0, 0));
  EXPECT_EQ(trail->positionCount(), 0);
}

}  // namespace
}  // namespace sg
