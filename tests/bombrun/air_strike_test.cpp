// The air strike: the offer on the interface, the carrier flown along its path over a tiny
// city, the buildings its bombs touch, and the end of the level by the stars once it is over.
#include <gtest/gtest.h>

#include "city_fixture.h"
#include "platform/ui_widgets.h"
#include "session/level_session.h"

namespace game::test {
namespace {

struct StrikeCity : CityFixture {
  bool Shown(const std::string& path) { return tw.Find("/UI/" + path)->activeSelf(); }
  sg::Button& Call() { return *tw.Find("/UI/Strike/Call")->GetComponent<sg::Button>(); }
  int Exploded(int bombs) {
    int n = 0;
    for (int i = 0; i < bombs; ++i) n += Bomb(i).isExploded() ? 1 : 0;
    return n;
  }
};

class AirStrikeTest : public ::testing::Test, public StrikeCity {};

TEST_F(AirStrikeTest, BreaksOnlyTheBuildingsItsBombsTouchOneBombEach) {
  // The path runs through buildings 0 and 1 (x 0 and 6) and stops short of building 2 (x 12).
  Load({.bombs = 4, .starsToBreak = {1, 1, 1}, .strike = true, .strikeTo = 8});
  SetStars(2);
  EXPECT_FALSE(Carrier().gameObject().activeSelf()) << "the carrier waits for the strike";
  Strike().StartAirStrike();
  EXPECT_TRUE(Carrier().gameObject().activeSelf());
  EXPECT_EQ(Carrier().transform().position(), sg::Vector3(-4, 2, 0));
  tw.Seconds(0.1f);
  EXPECT_LT(Carrier().transform().position().x, -1) << "it flies at its own speed";
  EXPECT_FLOAT_EQ(Carrier().transform().position().y, 2) << "and neither falls nor steers by itself";
  tw.Seconds(2.5f);
  ASSERT_TRUE(Strike().over());
  EXPECT_TRUE(Building(0).IsBroken());
  EXPECT_TRUE(Building(1).IsBroken());
  EXPECT_FALSE(Building(2).IsBroken());
  EXPECT_TRUE(tw.Find("/City/B2/Whole")->activeSelf());
  EXPECT_EQ(Exploded(4), 2) << "the first bomb into a building breaks it; the others fly on";
  EXPECT_FALSE(Carrier().gameObject().activeSelf()) << "at the end of its path the carrier has flown off";
}

TEST_F(AirStrikeTest, OnceFlownItEndsTheLevelByTheStars) {
  for (int stars : {0, 2}) {
    SCOPED_TRACE(stars);
    StrikeCity f;
    f.Load({.starsToBreak = {1}, .strike = true});
    f.SetStars(stars);
    f.Strike().Offer();
    EXPECT_FALSE(f.Shown("Strike"));
    f.tw.Seconds(0.55f);
    EXPECT_TRUE(f.Shown("Strike")) << "the panel shows offerDelay after the offer";
    f.Strike().StartAirStrike();
    EXPECT_FALSE(f.Call().interactable) << "a strike is sent once";
    f.tw.Seconds(0.2f);
    f.Strike().StartAirStrike();
    EXPECT_GT(f.Carrier().transform().position().x, -4) << "a second press does not start it over";
    f.tw.Seconds(3);
    ASSERT_TRUE(f.Strike().over());
    EXPECT_FALSE(f.Shown("Strike"));
    f.tw.Seconds(1.1f);
    EXPECT_EQ(f.Shown("Win"), stars > 0);
    EXPECT_EQ(f.Shown("Fail"), stars == 0);
  }
}

TEST_F(AirStrikeTest, AfterTheFinalesWinItsLateEndIsIgnored) {
  Load({.starsToBreak = {1}, .strike = true});
  SetStars(2);
  Strike().Offer();
  tw.Seconds(0.55f);
  Strike().StartAirStrike();
  Interface().Win(0);
  // Were the late end not ignored, no stars would turn it into a fail.
  SetStars(0);
  tw.Seconds(4);
  ASSERT_TRUE(Strike().over());
  EXPECT_TRUE(Shown("Win"));
  EXPECT_FALSE(Shown("Fail"));
  EXPECT_FALSE(Shown("Strike"));
}

TEST_F(AirStrikeTest, AnOfferNotTakenIsWithdrawnOnceTheLevelIsDecided) {
  Load({.starsToBreak = {1}, .strike = true});
  SetStars(1);
  Strike().Offer();
  tw.Seconds(0.55f);
  ASSERT_TRUE(Shown("Strike"));
  Interface().Win(2);
  tw.Frames(1);
  EXPECT_FALSE(Shown("Strike"));
  EXPECT_FALSE(Strike().sent());
  // Offered after the decision, it does not show at all.
  StrikeCity late;
  late.Load({.starsToBreak = {1}, .strike = true});
  late.Interface().Fail(0);
  late.Strike().Offer();
  late.tw.Seconds(0.6f);
  EXPECT_FALSE(late.Shown("Strike"));
}

}  // namespace
}  // namespace game::test
