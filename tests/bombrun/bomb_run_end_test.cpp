// The bomb run's end rule: stars by the share of the cluster kept, the outcome once every
// building has reacted, and a miss of the city.
#include <gtest/gtest.h>

#include "bombrun/bomb_run_end.h"
#include "city_fixture.h"
#include "session/level_session.h"

namespace game::test {
namespace {

class BombRunEndTest : public ::testing::Test, public CityFixture {
 protected:
  // Needs a Load with endRule, as in the tests that call it.
  BombRunEnd& end() { return *tw.Find("/End")->GetComponent<BombRunEnd>(); }
  bool Shown(const char* panel) { return tw.Find(std::string("/UI/") + panel)->activeSelf(); }
};

TEST(BombRunStars, AreTheShareOfTheClusterKept) {
  // The cases straddle the limits: 7 of 10 earns the second star and 6 does not, 3 earns the first
  // and 2 does not. More bombs than at the start still give 3, and an empty start gives 0.
  struct Case {
    int kept, start, stars;
  } cases[] = {{10, 10, 3}, {12, 10, 3}, {7, 10, 2}, {6, 10, 1}, {3, 10, 1}, {2, 10, 0}, {1, 1, 3}, {0, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(BombRunEnd::StarsFor(c.kept, c.start), c.stars) << c.kept << " of " << c.start;
}

TEST_F(BombRunEndTest, TheStarsFollowTheClusterThroughEveryContact) {
  Load({.bombs = 10, .endRule = true});
  EXPECT_EQ(end().startBombs(), 10);
  EXPECT_EQ(Interface().stars, 3);
  // Kept bombs go 10, 9, 6, 2 and 3, always measured against the 10 of the start, so a gained bomb
  // can win a star back.
  Carrier().OnTriggerEnter(Volume("Missile", "Rocket"));
  EXPECT_EQ(Interface().stars, 2) << "the interface's own count of a swarm's power is restated";
  Carrier().LoseBombs(3, {}, false);
  EXPECT_EQ(Interface().stars, 1);
  Carrier().ShrinkAwayBombs(4);
  EXPECT_EQ(Interface().stars, 0);
  Carrier().GainBombs(1, false, {});
  EXPECT_EQ(Interface().stars, 1);
}

TEST_F(BombRunEndTest, TheOutcomeFollowsOnceEveryBuildingHasReacted) {
  // Losing 0, 7 or 8 of ten keeps 10, 3 or 2 bombs, for 3, 1 and 0 stars. A single star is enough
  // to win.
  struct Case {
    int lost;
    bool win;
  } cases[] = {{0, true}, {7, true}, {8, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lost);
    CityFixture f;
    f.Load({.bombs = 10, .endRule = true});
    LevelSession::Instance->canStart = true;
    f.Carrier().LoseBombs(c.lost, {}, false);
    // One touch on building 0 is enough to set off the others in turn.
    f.Bomb(0).OnTriggerEnter(f.Part(0));
    f.tw.Seconds(0.4f);
    // The fixture's end() would search the test's own world, while this case plays in f.
    auto& end = *f.tw.Find("/End")->GetComponent<BombRunEnd>();
    EXPECT_FALSE(end.decided()) << "building 1 has not reacted yet";
    f.tw.Seconds(0.3f);
    EXPECT_TRUE(end.decided());
    EXPECT_FALSE(LevelSession::Instance->canStart) << "the carrier stops";
    f.tw.Seconds(1.1f);
    EXPECT_EQ(f.tw.Find("/UI/Win")->activeSelf(), c.win);
    EXPECT_EQ(f.tw.Find("/UI/Fail")->activeSelf(), !c.win);
  }
}

TEST_F(BombRunEndTest, BombsOnTheGroundBeforeAnyPartMissedTheCity) {
  Load({.bombs = 10, .endRule = true});
  Bomb(0).OnTriggerEnter(*tw.Find("/Ground")->GetComponent<sg::Collider>());
  // A miss is decided within a frame, with no wait for buildings to react.
  tw.Frames(1);
  EXPECT_TRUE(end().decided());
  tw.Seconds(1.1f);
  EXPECT_TRUE(Shown("Fail"));
  EXPECT_EQ(Interface().stars, 3) << "a miss fails whatever the stars";
}

}  // namespace
}  // namespace game::test
