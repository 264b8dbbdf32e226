// The player's plane: its flight, the fly-off of a rocket run, the stop of plane levels, the
// boss approach at the end marker, base markers and the skins.
#include "plane/player_plane.h"

#include <gtest/gtest.h>

#include <cmath>

#include "plane/plane_fixture.h"
#include "plane/scroller.h"
#include "platform/prefs.h"
#include "platform/render_data.h"
#include "platform/world.h"

namespace game::test {
namespace {

// Builds the player as scene data with two body models and two skins. The names Plane0 and Plane1
// occur under Models and again under both skins, so tests look parts up by full path. Fields of
// the component link to other objects by path; "/Missiles" starts at the scene root, so the scene
// must hold that object beside the player.
Json PlayerPlaneObject() {
  Json models = Json::array(), extras = Json::array();
  for (int i = 0; i < 2; ++i)
    models.push_back({{"name", "Plane" + std::to_string(i)},
                      {"components", {{{"type", "MeshRenderer"}, {"mesh", "Cube"}, {"material", "Body"}}}}});
  // These parts get no material, unlike the models with "Body", so a test can tell a dressed part
  // from an untouched one.
  for (int s = 0; s < 2; ++s) {
    Json parts = Json::array();
    for (int j = 0; j < 2; ++j)
      parts.push_back({{"name", "Plane" + std::to_string(j)}, {"components", {{{"type", "MeshRenderer"}, {"mesh", "Cube"}}}}});
    extras.push_back({{"name", "Skin" + std::to_string(s)}, {"children", parts}});
  }
  return {{"name", "Player"},
          {"position", {3, 4, 5}},
          {"components",
           {{{"type", "PlayerPlane"},
             {"models", "Models"},
             {"bodyRenderers", {"Models/Plane0", "Models/Plane1"}},
             {"wings", {"Wing"}},
             {"epicExtras", "Extras"},
             {"missiles", "/Missiles"}}}},
          {"children",
           {{{"name", "Models"}, {"children", models}},
            {{"name", "Extras"}, {"children", extras}},
            {{"name", "Wing"}, {"components", {{{"type", "MeshRenderer"}, {"mesh", "Cube"}}}}}}}};
}

class PlayerPlaneTest : public ::testing::Test {
 protected:
  // Loads the scene and fetches the component. Tests that choose a plane or a skin write their
  // prefs before this call. The missiles start inactive, so a marker that shows them makes a
  // visible difference.
  void Build() {
    Json scene = Scene(Json::array({PlayerPlaneObject(), {{"name", "Missiles"}, {"active", false}}}));
    scene["assets"]["materials"]["Body"] = {{"texture", "camo"}};
    LoadScene(w, scene);
    plane_ = w.Find("Player")->GetComponent<PlayerPlane>();
  }
  sg::Vector3 At() { return plane_->transform().position(); }
  // The path must name an existing object with a MeshRenderer; neither lookup is checked for null.
  std::string TextureOf(const std::string& path) {
    return w.Find(path)->GetComponent<sg::MeshRenderer>()->material().texture;
  }

  sg::test::TestWorld w;
  // Null until Build has run; the world owns the component.
  PlayerPlane* plane_ = nullptr;
};

TEST_F(PlayerPlaneTest, FliesAlongItsHeadingAtItsSpeed) {
  Build();
  sg::Vector3 start = At();
  w.Seconds(1);
  // The default speed of -10 takes an unrotated plane backwards along z.
  EXPECT_NEAR(At().z, start.z - 10, 0.05f);
  EXPECT_NEAR(At().x, start.x, 1e-4);
}

TEST_F(PlayerPlaneTest, TheFlyOffStartsAtTheOriginAndEndsHidden) {
  Build();
  // Hiding first gives the later check on Models its meaning: the fly-off itself has to show the
  // plane again.
  plane_->HidePlane();
  plane_->FlyOff();
  EXPECT_EQ(At(), sg::Vector3::zero());
  EXPECT_TRUE(plane_->isStopped);
  EXPECT_TRUE(w.Find("Player/Models")->activeSelf());
  // The extra 0.05 s carries the run a few frames past the delay and the flight, so the step that
  // hides the plane has surely run.
  w.Seconds(PlayerPlane::kFlyOffDelay + PlayerPlane::kFlyOffSeconds + 0.05f);
  EXPECT_NEAR(At().z, PlayerPlane::kFlyOffZ, 1e-3);
  EXPECT_FALSE(plane_->gameObject().activeSelf());
}

TEST_F(PlayerPlaneTest, APlaneStoppedByFadeVolStaysPutWhenShownAgain) {
  Build();
  plane_->StopAndQuietJet();
  EXPECT_EQ(At(), sg::Vector3::zero());
  plane_->HidePlane();
  EXPECT_FALSE(w.Find("Player/Models")->activeSelf());
  // Showing the plane clears isStopped but does not give it its speed back, which is why it stays
  // at the origin.
  plane_->ShowPlane();
  EXPECT_TRUE(w.Find("Player/Models")->activeSelf());
  EXPECT_FALSE(plane_->isStopped);
  w.Seconds(1);
  EXPECT_EQ(At(), sg::Vector3::zero());  // its speed is 0 after StopAndQuietJet
}

TEST_F(PlayerPlaneTest, TheEndMarkerStartsTheBossApproachOnce) {
  Build();
  sg::Collider& end = TaggedVolume(w, "End");
  plane_->OnTriggerEnter(end);
  EXPECT_TRUE(plane_->BossApproachStarted());
  EXPECT_FLOAT_EQ(plane_->speed, PlayerPlane::kBossApproachSpeed);
  // A little over one second of approach brings the plane to a stop; the climb goes on after that
  // and is checked at 2.55 s in all.
  w.Seconds(1.05f);
  EXPECT_TRUE(plane_->isStopped);
  EXPECT_FLOAT_EQ(plane_->speed, 0);
  // If the approach began anew here, speed would go back to kBossApproachSpeed.
  plane_->OnTriggerEnter(end);  // a second marker changes nothing
  EXPECT_FLOAT_EQ(plane_->speed, 0);
  w.Seconds(1.5f);
  EXPECT_NEAR(At().y, PlayerPlane::kBossHeight, 1e-3);
}

TEST_F(PlayerPlaneTest, EveryBaseMarkerShowsTheMissiles) {
  Build();
  sg::GameObject* missiles = w.Find("/Missiles");
  // The first pass sends "base" twice, the second "End" and then "base". Hiding the missiles
  // between the two calls means that the later marker has to show them itself, whatever came
  // before it.
  for (const char* first : {"base", "End"}) {
    plane_->OnTriggerEnter(TaggedVolume(w, first));
    missiles->SetActive(false);
    plane_->OnTriggerEnter(TaggedVolume(w, "base"));
    EXPECT_TRUE(missiles->activeSelf()) << "after " << first;
  }
}

TEST_F(PlayerPlaneTest, ShowsTheChosenPlaneWithItsSkin) {
  w->prefs().SetInt("planeNoPref", 1);
  Build();
  EXPECT_FALSE(w.Find("Player/Models/Plane0")->activeSelf());
  EXPECT_TRUE(w.Find("Player/Models/Plane1")->activeSelf());
  // The wing has no material in the scene data, so this texture was put there by the plane, from
  // the body's material.
  EXPECT_EQ(TextureOf("Player/Wing"), "camo");
  // A common skin leaves the extra parts to the shop.
  EXPECT_EQ(TextureOf("Player/Extras/Skin1/Plane1"), "");
}

TEST_F(PlayerPlaneTest, AnEpicSkinDressesItsExtraPartOnTheChosenPlane) {
  w->prefs().SetInt("planeNoPref", 1);
  w->prefs().SetInt("planeSkinSelectNoPref", 1);
  // All three prefs are 1, which picks Skin1 and, within it, Plane1. The two neighbours checked
  // below share one index each with that part and must stay bare.
  w->prefs().SetInt("planeEpicSkinNoPref", 1);
  Build();
  EXPECT_EQ(TextureOf("Player/Extras/Skin1/Plane1"), "camo");
  EXPECT_EQ(TextureOf("Player/Extras/Skin1/Plane0"), "");
  EXPECT_EQ(TextureOf("Player/Extras/Skin0/Plane1"), "");
  plane_->DressEpicExtra(1, 5);  // no such skin: nothing happens
}

TEST(Scroller, MovesAlongItsHeadingOrAWorldDirection) {
  sg::test::TestWorld w;
  LoadScene(w, Scene(Json::array({{{"name", "Bg"}, {"rotation", {0, 90, 0}}, {"components", {{{"type", "Scroller"}, {"speed", -15}}}}},
                                  {{"name", "Cam"}, {"components", {{{"type", "Scroller"}, {"alongWorldDirection", true}, {"direction", {0, 1, 0}}, {"speed", 2}}}}}})));
  sg::Vector3 bg0 = w.Find("Bg")->transform().position();
  float cam0 = w.Find("Cam")->transform().position().y;
  // Sixty frames make one second, so the distances equal the speeds: -15 along world -z is +15 in
  // z, and 2 along +y is a rise of 2.
  w.Frames(60);
  sg::Vector3 bg = w.Find("Bg")->transform().position();
  // Its world heading (+x) applied in its own axes, where x points along world -z.
  EXPECT_NEAR(bg.x - bg0.x, 0, 1e-3);
  EXPECT_NEAR(bg.z - bg0.z, 15, 0.01f);
  EXPECT_NEAR(w.Find("Cam")->transform().position().y - cam0, 2, 0.01f);
}

}  // namespace
}  // namespace game::test
