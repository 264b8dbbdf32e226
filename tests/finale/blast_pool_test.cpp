/*
 * Checks the pool that plays rocket blasts: which entry, effect, sound and ground decal each blast
 * uses. PlayBlast takes the next entry in turn, plays the effect of the given rocket model, and
 * plays a sound only while the sound gate is open. Decals rotate on their own counter, which moves
 * only for blasts that leave a decal.
 */
#include "finale/blast_pool.h"

#include <gtest/gtest.h>

#include "finale/blast_entry.h"
#include "finale_fixture.h"

namespace game::test {
namespace {

using sg::test::TestWorld;

// An entry holds one effect per rocket model, while its sound source sits on the entry itself and
// is shared by the models.
sg::ParticleSystem& Fx(TestWorld& w, int entry, int model) {
  return *w.Find("/Blasts/E" + std::to_string(entry) + "/F" + std::to_string(model))->GetComponent<sg::ParticleSystem>();
}
sg::AudioSource& Sound(TestWorld& w, int entry) {
  return *w.Find("/Blasts/E" + std::to_string(entry))->GetComponent<sg::AudioSource>();
}

TEST(BlastPool, BlastsWithinTheSoundGatePlayNoSound) {
  TestWorld w;
  // Only this test asks sound sources whether they play, so only this one installs audio.
  sg::InstallAudio(*w);
  LoadFinale(w, {});
  BlastPool& p = Blasts(w);
  p.PlayBlast({1, 2, 3}, 1, true);
  EXPECT_TRUE(Fx(w, 0, 1).isPlaying());
  EXPECT_EQ(Fx(w, 0, 1).transform().position(), sg::Vector3(1, 2, 3));
  EXPECT_TRUE(Sound(w, 0).isPlaying());
  EXPECT_TRUE(p.SoundGateClosed());

  w.Frames(1, 0.02f);
  p.PlayBlast({4, 5, 6}, 1, true);
  EXPECT_TRUE(Fx(w, 1, 1).isPlaying()) << "the effect still plays";
  EXPECT_FALSE(Sound(w, 1).isPlaying()) << "0.02 s after a sound: silent";

  // 0.04 s have passed since the first sound, more than 0.035. The silent blast at 0.02 s did not
  // restart the gate, or it would stay closed until 0.055 s.
  w.Frames(1, 0.02f);
  EXPECT_FALSE(p.SoundGateClosed()) << "the gate opens 0.035 s after the sound";
  p.PlayBlast({7, 8, 9}, 0, true);
  EXPECT_TRUE(Sound(w, 0).isPlaying());
  EXPECT_EQ(Sound(w, 0).clip->name, "pop");
}

TEST(BlastPool, EntriesAndDecalsAreUsedInTurn) {
  TestWorld w;
  LoadFinale(w, {});
  BlastPool& p = Blasts(w);
  const char* decals[] = {"/Blasts/Decals/D0", "/Blasts/Decals/D1", "/Blasts/Decals/D2", "/Blasts/Decals/D0"};
  // The index expected after each blast: with two entries it alternates, while the three decals
  // come round on the fourth blast.
  int entries[] = {1, 0, 1, 0};
  for (int i = 0; i < 4; ++i) {
    p.PlayBlast({static_cast<float>(i), 5, 0}, 0, false);
    EXPECT_EQ(p.NextEntryIndex(), entries[i]) << "blast " << i;
    sg::GameObject* d = w.Find(decals[i]);
    EXPECT_TRUE(d->activeSelf());
    EXPECT_EQ(d->transform().position(), sg::Vector3(static_cast<float>(i), -1, 0)) << "decals lie on the ground";
  }
  // The last argument, true, means no decal. Four decals were used before, and 4 modulo 3 leaves
  // index 1.
  p.PlayBlast({0, 0, 0}, 0, true);
  EXPECT_EQ(p.NextDecalIndex(), 1) << "a blast without decal leaves the decals alone";
  p.PlayBlast({0, 0, 0}, 9, false);  // no such rocket model: only the decal and the turn
  // Six blasts on two entries end at 0, so the unknown model still used up its turn.
  EXPECT_EQ(p.NextEntryIndex(), 0);
  EXPECT_EQ(p.NextDecalIndex(), 2);
}

TEST(BlastPool, SmokeAndBonusBlast) {
  TestWorld w;
  LoadFinale(w, {});
  BlastPool& p = Blasts(w);
  p.PlayBlast({0, 0, 0}, 0, true);
  EXPECT_FALSE(w.Find("/Blasts/Smoke")->activeSelf());
  // The flag has no effect by itself; the smoke appears with the next blast.
  p.addSmoke = true;
  p.PlayBlast({0, 0, 0}, 0, true);
  EXPECT_TRUE(w.Find("/Blasts/Smoke")->activeSelf());
  p.PlayBonusBlast({3, 0, 3});
  EXPECT_EQ(p.bonusEffect->transform().position(), sg::Vector3(3, 0, 3));
  EXPECT_TRUE(p.bonusEffect->isPlaying());
}

}  // namespace
}  // namespace game::test
