// The gun turret: angle clamping, aiming by drag within the limits, firing only on targets,
// the bullet pools, the shot sound of gun 1, the player's health and the boss-fight health.
#include "plane/gun_turret.h"

#include <gtest/gtest.h>

#include "plane/gun_bullet.h"
#include "plane/plane_fixture.h"
#include "platform/input.h"
#include "platform/scripted_input.h"
#include "platform/world.h"
#include "services/audio_manager.h"
#include "session/level_interface.h"

namespace game::test {
namespace {

using sg::Vector2;

struct ClampCase {
  float angle, min, max, expected;
};

TEST(GunTurret, ClampAngleReadsTheRuntimeAngles) {
  const ClampCase cases[] = {
      {350, -30, 20, -10},  // a pitch range straddling 0 reads 350 as -10
      {10, -30, 20, 10},     // inside
      {300, -30, 20, -30},   // -60: nearer the lower bound
      {100, -30, 20, 20},    // -260: nearer the upper bound the short way round
      {30, 10, 50, 30},      // a range above 0, inside
      {5, 10, 50, 10},       // just below it
      {200, 10, 50, 50},     // far outside: the nearer bound
      {-50, -40, -10, -40},  // a range below 0 clamps plainly
  };
  for (const ClampCase& c : cases)
    EXPECT_FLOAT_EQ(GunTurret::ClampAngle(c.angle, c.min, c.max), c.expected)
        << c.angle << " in [" << c.min << ", " << c.max << "]";
}

TEST(GunTurret, ReduceBossPlaneFailsOnTheThirdHit) {
  GunTurret gun;
  EXPECT_FALSE(gun.HurtInBossFight());
  EXPECT_FALSE(gun.HurtInBossFight());
  EXPECT_TRUE(gun.HurtInBossFight());
  EXPECT_EQ(gun.bossFightHealth, -5);
}

// A gun at the origin looking along +z with three bullets, a finger and the objects given.
class GunTest : public ::testing::Test {
 protected:
  void Build(Json extra = Json::array(), int bullets = 3) {
    Json objects = GunObjects(bullets);
    for (auto& o : extra) objects.push_back(o);
    input_ = &sg::Input::Of(*w).Add<sg::ManualInput>();
    LoadScene(w, Scene(objects));
    turret_ = w.Find("Gun")->GetComponent<GunTurret>();
  }
  static Json Box(const std::string& name, const std::string& tag, sg::Vector3 at) {
    return {{"name", name}, {"tag", tag}, {"position", {at.x, at.y, at.z}},
            {"components", {{{"type", "BoxCollider"}, {"size", {3, 3, 1}}}}}};
  }
  float Yaw() const { return turret_->transform().localEulerAngles().y; }
  bool Active(const std::string& path) { return w.Find(path)->activeSelf(); }

  sg::test::TestWorld w;
  sg::ManualInput* input_ = nullptr;
  GunTurret* turret_ = nullptr;
};

TEST_F(GunTest, ARestingFingerNeitherTurnsNorSmooths) {
  Build();
  input_->Down({270, 480});
  w.Frames(2);
  EXPECT_FLOAT_EQ(Yaw(), 0);
  input_->Move({280, 480});
  w.Frames(1);
  EXPECT_NEAR(turret_->targetRotation.y, 10, 1e-3);
  float after = Yaw();
  EXPECT_GT(after, 0.5f);
  EXPECT_LT(after, 10);
  w.Frames(10);  // the finger rests: no further smoothing towards the target rotation
  EXPECT_FLOAT_EQ(Yaw(), after);
}

TEST_F(GunTest, DraggingPastALimitStaysThereUntilTakenBack) {
  Build();
  input_->Down({100, 480});
  w.Frames(1);
  for (int i = 0; i < 3; ++i) {
    input_->Move({160.0f + 60 * i, 480});
    w.Frames(1);
  }
  for (int i = 0; i < 30; ++i) {  // keep moving by a pixel up and down so the gun smooths on
    input_->Move({280, 480.0f + (i % 2)});
    w.Frames(1);
  }
  EXPECT_GT(turret_->targetRotation.y, 170);
  EXPECT_NEAR(Yaw(), 40, 1e-3);
  input_->Move({150, 480});  // back to 50° from the start: still past the limit
  w.Frames(1);
  EXPECT_NEAR(Yaw(), 40, 1e-3);
  input_->Move({100, 480});  // 20° from the start: the gun leaves the limit
  for (int i = 0; i < 30; ++i) {
    input_->Move({100, 480.0f + (i % 2)});
    w.Frames(1);
  }
  EXPECT_LT(Yaw(), 39);
}

TEST_F(GunTest, DraggingUpPitchesUpWithinARangeStraddlingZero) {
  Build();
  input_->Down({270, 400});
  w.Frames(1);
  input_->Move({270, 410});  // up by 10 pixels, then a pixel to and fro so the gun smooths on
  w.Frames(1);
  for (int i = 0; i < 40; ++i) {
    input_->Move({271.0f - (i % 2), 410});
    w.Frames(1);
  }
  // Pitching up is negative, read back by the runtime as 350.
  EXPECT_NEAR(GunTurret::ClampAngle(turret_->transform().localEulerAngles().x, -30, 20), -10, 0.2f);
}

TEST_F(GunTest, NoBulletWhileTheCentreRestsOnANonTarget) {
  Build(Json::array({Box("Wall", "Untagged", {0, 0, 10}), Box("Enemy", "enemy", {0, 0, 30})}));
  input_->Down({270, 480});
  w.Frames(30);
  // Each frame the timer is filled again, and the shot step only counts it down.
  EXPECT_NEAR(turret_->ShotTimer(), turret_->rateOfFire - sg::test::kFrame, 1e-5);
  EXPECT_FALSE(turret_->isZoomed());
  EXPECT_FALSE(Active("Pool/B0"));

  w.Find("Wall")->SetActive(false);  // the centre now rests on the enemy
  w.Frames(1);
  EXPECT_TRUE(turret_->isZoomed());
  int frames = 0;
  while (!Active("Pool/B0") && frames < 60) {
    w.Frames(1);
    ++frames;
  }
  EXPECT_TRUE(Active("Pool/B0"));
  EXPECT_NEAR((frames + 1) * sg::test::kFrame, turret_->rateOfFire, 2 * sg::test::kFrame);
}

TEST_F(GunTest, PoolsAreRecycledOldestFirst) {
  Build(Json::array({Box("Enemy", "enemy", {0, 0, 400})}));
  turret_->rateOfFire = 0;
  input_->Down({270, 480});
  w.Frames(1);
  // Shots leave every frame once the first timer has run down.
  auto firstOf = [&] { return turret_->bullets.front()->gameObject().name(); };
  while (!Active("Pool/B0")) w.Frames(1);
  EXPECT_EQ(firstOf(), "B1");
  w.Frames(2);
  EXPECT_TRUE(Active("Pool/B2"));
  EXPECT_EQ(firstOf(), "B0");
  sg::Vector3 flown = w.Find("Pool/B0")->transform().position();
  EXPECT_GT(flown.z, 2);  // still flying...
  w.Frames(1);            // ...and recycled: back at the muzzle
  EXPECT_NEAR(w.Find("Pool/B0")->transform().position().z, 1 + 90 * sg::test::kFrame, 0.01f);
  EXPECT_EQ(firstOf(), "B1");
}

TEST_F(GunTest, HurtToZeroFailsOnceAndStopsTheGun) {
  Build(Json::array({UiObject()}));
  turret_->Hurt(1);
  EXPECT_TRUE(turret_->isDead());
  EXPECT_TRUE(LevelInterface::Instance->isEnd());
  turret_->Hurt(1);
  EXPECT_FLOAT_EQ(turret_->health, -1);
  input_->Down({270, 480});
  w.Frames(1);
  input_->Move({300, 480});
  w.Frames(1);
  EXPECT_FLOAT_EQ(turret_->targetRotation.y, 0);
}

// Gun 1's shot is one long sound: a release pauses (stops) it, also in a boss fight; losing every
// object under the centre pauses it only outside boss fights.
class GunSoundTest : public GunTest {
 protected:
  void BuildWithSound() {
    Json sounds = {{"name", "Sounds"},
                   {"components",
                    {{{"type", "AudioManager"},
                      {"sounds", {{{"name", "bulletshoot"}, {"clip", "bulletshoot"}, {"loop", true}}}},
                      {"gunShotClips", {"gunshot0", "gunshot1"}}}}}};
    Build(Json::array({sounds, Box("Enemy", "enemy", {0, 0, 30})}));
    turret_->gunNumber = 1;
    turret_->rateOfFire = 0;
  }
  sg::AudioSource& Shot() { return *AudioManager::instance->Find("bulletshoot")->source; }
  void FireAWhile() {
    input_->Down({270, 480});
    w.Frames(40);
    ASSERT_TRUE(Shot().isPlaying());
  }
};

TEST_F(GunSoundTest, ReleasePausesTheShotAlsoInABossFight) {
  BuildWithSound();
  turret_->inBossFight = true;
  FireAWhile();
  input_->Up({270, 480});
  w.Frames(2);
  EXPECT_FALSE(Shot().isPlaying());
}

TEST_F(GunSoundTest, LosingTheTargetPausesTheShotOutsideBossFights) {
  BuildWithSound();
  FireAWhile();
  w.Find("Enemy")->SetActive(false);
  w.Frames(1);
  EXPECT_FALSE(turret_->isZoomed());
  EXPECT_FALSE(Shot().isPlaying());
}

TEST_F(GunSoundTest, LosingTheTargetInABossFightLetsTheShotPlayOn) {
  BuildWithSound();
  turret_->inBossFight = true;
  FireAWhile();
  w.Find("Enemy")->SetActive(false);
  w.Frames(1);
  EXPECT_FALSE(turret_->isZoomed());
  EXPECT_TRUE(Shot().isPlaying());
}

}  // namespace
}  // namespace game::test
