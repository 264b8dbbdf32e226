/*
 * Exercises the audio module without a sound device: clips built from JSON descriptions, sources
 * that keep their position, and the mixer that turns both into samples. Some tests step a world,
 * which moves the sources by 1/60 s per frame through a silent or a recording backend. Others call
 * Mix directly, which moves the same positions by the samples asked for. Flat and ramp clips make
 * the expected output computable by hand. The last test covers the ring buffer, which needs no
 * world.
 */
#include "platform/audio.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "common/test_world.h"
#include "platform/assets.h"

namespace sg {
namespace {

using test::TestWorld;

// A clip of constant samples, so that mixed values can be checked exactly.
std::shared_ptr<AudioClip> FlatClip(const std::string& name, float seconds, float value = 0.5f) {
  // Length and sample count must agree: 0.5 s gives 22050 samples at 44.1 kHz.
  auto c = std::make_shared<AudioClip>();
  c->name = name;
  c->samples.assign(static_cast<std::size_t>(seconds * kClipSampleRate), value);
  c->length = seconds;
  return c;
}

// Collects what the mixer hands to a backend that listens.
class RecordingBackend : public AudioBackend {
 public:
  // Appends, so got[i] is the i-th sample since the backend was installed.
  void Submit(const float* samples, int frames) override { got.insert(got.end(), samples, samples + frames); }
  std::vector<float> got;
};

struct AudioFixture : ::testing::Test {
  TestWorld w;
  // Members are initialised in declaration order, so w has to stay above the two members that use
  // it.
  Audio& audio = InstallAudio(*w);
  AudioSource* source = w->CreateGameObject("Speaker")->AddComponent<AudioSource>();
};

TEST(AudioClip, SynthesisedFromItsDescription) {
  AudioClip clip;
  // An empty string means success; otherwise it holds the error.
  ASSERT_EQ(ParseAudioClip(Json::parse(R"({"wave": "square", "freq": 440, "duration": 0.5, "volume": 0.5,
      "layers": [{"wave": "noise", "duration": 0.2, "delay": 0.4}]})"),
                           clip),
            "");
  // The layer ends last: 0.4 + 0.2 s.
  EXPECT_NEAR(clip.length, 0.6f, 1e-3f);
  EXPECT_EQ(clip.sampleCount(), static_cast<int>(std::lround(0.6 * kClipSampleRate)));
  float peak = 0;
  for (float s : clip.samples) peak = std::max(peak, std::fabs(s));
  EXPECT_GT(peak, 0.3f);
  EXPECT_LE(peak, 1.0f);
  // The envelope fades in and out: the very first and last samples are (nearly) silent.
  EXPECT_NEAR(clip.samples.front(), 0.0f, 1e-3f);
  EXPECT_NEAR(clip.samples.back(), 0.0f, 0.02f);

  AudioClip again;
  ASSERT_EQ(ParseAudioClip(Json::parse(R"({"wave": "noise", "duration": 0.1})"), again), "");
  AudioClip twice;
  ASSERT_EQ(ParseAudioClip(Json::parse(R"({"wave": "noise", "duration": 0.1})"), twice), "");
  EXPECT_EQ(again.samples, twice.samples) << "noise must be the same on every run";
}

TEST(AudioClip, RejectsBadDescriptions) {
  struct Case {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({"freq": 440})", "duration: required"},
      {R"({"duration": 0.1, "wave": "organ"})", "wave: one of sine, square, triangle, saw, noise"},
      {R"({"duration": 0.1, "volume": 2})", "volume: expected a value from 0 to 1"},
      {R"({"duration": 0.1, "pitch": 2})", "unknown key \"pitch\""},
      {R"({"duration": 0.1, "partials": [[2]]})", "partials[0]: expected [ratio, gain]"},
      {R"({"duration": 0.1, "layers": [{"duration": 0.1, "wave": 3}]})", "layers[0].wave: one of sine, square, triangle, saw, noise"},
      {R"({"duration": 0.1, "layers": [{"duration": 0.1, "layers": []}]})", "layers[0].layers: a layer cannot have layers of its own"},
      {R"({"duration": 30})", "duration: expected a value from 0.001 to 10"},
  };
  for (const Case& c : cases) {
    AudioClip clip;
    // Compares the whole message, so the path to the bad key, such as layers[0].wave, is part of
    // what is checked.
    EXPECT_EQ(ParseAudioClip(Json::parse(c.json), clip), c.error) << c.json;
  }
}

TEST(AudioClip, ShippedSoundTableLoads) {
  TestWorld w;
  for (const char* name : {"tap", "cash", "upgrade", "blast", "slideup"}) {
    std::string err;
    auto clip = w->assets().Find<AudioClip>(name, err);
    ASSERT_TRUE(clip) << err;
    EXPECT_GT(clip->length, 0.0f) << name;
  }
}

TEST_F(AudioFixture, TableClipsAreSynthesisedOnlyWhenHeard) {
  const char* kBeep = R"({"wave": "triangle", "freq": 660, "duration": 0.2,
      "layers": [{"wave": "noise", "duration": 0.1, "delay": 0.15}]})";
  AudioClip eager;
  ASSERT_EQ(ParseAudioClip(Json::parse(kBeep), eager), "");
  // The same text goes through the eager parser above and into the sound table here, so a
  // difference must come from the table's delayed path.
  ASSERT_TRUE(w->assets().AddSceneDefinitions(Json::parse(std::string(R"({"sounds": {"beep": )") + kBeep + "}}"), "t"));
  auto clip = w->assets().Find<AudioClip>("beep");
  ASSERT_TRUE(clip);
  EXPECT_FALSE(clip->synthesised());
  // Length and sample count are known before the samples exist: 0.15 s of delay plus 0.1 s of
  // noise gives 0.25 s.
  EXPECT_EQ(clip->sampleCount(), eager.sampleCount());
  EXPECT_FLOAT_EQ(clip->length, eager.length);

  // The silent backend plays it through on the same timeline without rendering it.
  source->clip = clip;
  source->Play();
  w.Frames(20);  // 1/3 s, past the clip's 0.25 s
  EXPECT_FALSE(source->isPlaying());
  EXPECT_FALSE(clip->synthesised());

  // A listener renders it once, sample for sample as the eager path does.
  TestWorld heard;
  Audio& a = InstallAudio(*heard, std::make_unique<RecordingBackend>());
  auto* s = heard->CreateGameObject("Speaker")->AddComponent<AudioSource>();
  s->clip = clip;
  s->Play();
  heard.Frames(1);
  EXPECT_TRUE(clip->synthesised());
  EXPECT_EQ(clip->samples, eager.samples);
  auto& rec = static_cast<RecordingBackend&>(a.backend());
  // One frame is 735 samples at 44.1 kHz. The size is asserted first because index 500 is read
  // next.
  ASSERT_GE(rec.got.size(), 700u);
  EXPECT_FLOAT_EQ(rec.got[500], eager.samples[500]);
}

TEST_F(AudioFixture, NonLoopingSourceStopsAtClipEnd) {
  source->clip = FlatClip("one", 1.0f);
  source->Play();
  w.Seconds(0.5f);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.5f, 1e-3f);
  // Half a second was 30 frames, so the clip of 60 frames ends exactly on the one after these.
  w.Frames(29);  // 59/60 s
  EXPECT_TRUE(source->isPlaying());
  w.Frames(1);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(audio.playingCount(), 0);
}

TEST_F(AudioFixture, LoopingSourceWrapsAround) {
  source->clip = FlatClip("one", 1.0f);
  source->loop = true;
  source->Play();
  w.Seconds(2.5f);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.5f, 1e-3f);
}

TEST_F(AudioFixture, PitchTwoHalvesPlayingTime) {
  source->clip = FlatClip("one", 1.0f);
  source->pitch = 2;
  source->Play();
  // At pitch 2 a frame covers 1/30 s of the clip, so 29 frames stop just short of its end and the
  // 30th reaches it.
  w.Frames(29);
  EXPECT_TRUE(source->isPlaying());
  w.Frames(1);  // 0.5 s
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioFixture, PlaysInRealTimeWhateverTheTimeScale) {
  source->clip = FlatClip("one", 1.0f);
  source->Play();
  w->time().timeScale = 0;  // an ad freezes the game, not its sound
  w.Seconds(1.0f);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioFixture, PauseHoldsThePositionAndPlayRestarts) {
  source->clip = FlatClip("one", 1.0f);
  source->Play();
  w.Seconds(0.25f);
  source->Pause();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(source->isPaused());
  // Longer than the whole clip, so a pause that let time run would have ended it.
  w.Seconds(2.0f);
  source->UnPause();
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.25f, 1e-3f);
  source->Play();  // a second play starts again from the top
  EXPECT_FLOAT_EQ(source->time(), 0.0f);
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioFixture, ListenerVolumeZeroMixesSilenceButTimeRuns) {
  source->clip = FlatClip("one", 1.0f);
  source->Play();
  std::vector<float> out(441);
  // Mix moves the sources itself, with no world step: 441 samples are 0.01 s.
  audio.Mix(out.data(), 441, kClipSampleRate);
  EXPECT_FLOAT_EQ(out[100], 0.5f);

  audio.SetVolume(0);
  audio.Mix(out.data(), 441, kClipSampleRate);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.0f; }));
  EXPECT_NEAR(source->time(), 0.02f, 1e-4f);

  // Back to full volume, so that the silence below can come only from mute.
  audio.SetVolume(1);
  source->mute = true;
  audio.Mix(out.data(), 441, kClipSampleRate);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.0f; }));
}

TEST_F(AudioFixture, MixerSumsSourcesWithVolumesAndOneShots) {
  source->clip = FlatClip("a", 1.0f, 0.5f);
  source->volume = 0.5f;
  source->Play();
  auto* other = w->CreateGameObject("Other")->AddComponent<AudioSource>();
  other->clip = FlatClip("b", 1.0f, 0.25f);
  other->Play();
  other->PlayOneShot(FlatClip("c", 0.01f, 0.2f), 0.5f);  // 441 samples
  std::vector<float> out(882);
  audio.Mix(out.data(), 882, kClipSampleRate);
  // 0.25 from the first source, 0.25 from the second and 0.1 from the one-shot, whose volume
  // factor is 0.5: 0.6 in total.
  EXPECT_FLOAT_EQ(out[10], 0.5f * 0.5f + 0.25f + 0.2f * 0.5f);
  EXPECT_FLOAT_EQ(out[800], 0.5f * 0.5f + 0.25f) << "the one-shot has ended";
}

TEST_F(AudioFixture, MixerResamplesToTheDeviceRate) {
  // A ramp, so that positions show in the values.
  auto ramp = std::make_shared<AudioClip>();
  ramp->samples.resize(kClipSampleRate);
  // Sample i holds i / 44100, so an output value times the rate is the clip position it was read
  // from.
  for (int i = 0; i < kClipSampleRate; ++i) ramp->samples[i] = static_cast<float>(i) / kClipSampleRate;
  ramp->length = 1;
  source->clip = ramp;
  source->pitch = 0.5f;
  source->Play();
  std::vector<float> out(4);
  audio.Mix(out.data(), 4, kClipSampleRate);
  // Half speed: every output sample advances half a clip sample, interpolated.
  EXPECT_NEAR(out[1], 0.5f / kClipSampleRate, 1e-7f);
  EXPECT_NEAR(out[2], 1.0f / kClipSampleRate, 1e-7f);
  // A device at twice the rate advances half as far per sample, too.
  source->pitch = 1;
  // Play goes back to position 0. One clip sample is now two device samples, so out[3] is read at
  // 3 * 0.5 = 1.5.
  source->Play();
  audio.Mix(out.data(), 4, 2 * kClipSampleRate);
  EXPECT_NEAR(out[3], 1.5f / kClipSampleRate, 1e-7f);
}

TEST_F(AudioFixture, ListeningBackendGetsTheSameTimeline) {
  // The silent backend and a listening one end a clip on the very same frame.
  TestWorld heard;
  Audio& a = InstallAudio(*heard, std::make_unique<RecordingBackend>());
  auto* s = heard->CreateGameObject("Speaker")->AddComponent<AudioSource>();
  s->clip = source->clip = FlatClip("one", 0.5f);
  s->Play();
  source->Play();
  // The 0.5 s clip takes 30 frames; the other ten show that both sources stay stopped.
  for (int frame = 0; frame < 40; ++frame) {
    heard.Frames(1);
    w.Frames(1);
    ASSERT_EQ(s->isPlaying(), source->isPlaying()) << "frame " << frame;
  }
  auto& rec = static_cast<RecordingBackend&>(a.backend());
  // Frames after the clip's end are submitted as silence, so the total covers 40 frames and not
  // just the 30 with sound.
  EXPECT_EQ(rec.got.size(), 40u * 735u);  // 1/60 s at 44.1 kHz
  EXPECT_FLOAT_EQ(rec.got[100], 0.5f);
  EXPECT_FLOAT_EQ(rec.got.back(), 0.0f);
}

TEST_F(AudioFixture, PauseAllHoldsEverySource) {
  source->clip = FlatClip("one", 1.0f);
  source->Play();
  // Paused before the first frame, so the position should still be 0 after the two seconds.
  audio.SetPaused(true);
  w.Seconds(2.0f);
  audio.SetPaused(false);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.0f, 1e-4f);
}

TEST_F(AudioFixture, DeactivatedSourceStopsAndPlaysOnAwakeWhenBack) {
  GameObject* go = w->CreateGameObject("Jet");
  // Switched off before the source is added, so playOnAwake does not start it yet.
  go->SetActive(false);
  auto* jet = go->AddComponent<AudioSource>();
  jet->clip = FlatClip("jet", 1.0f);
  jet->loop = true;
  jet->Play();
  EXPECT_FALSE(jet->isPlaying()) << "an inactive source cannot play";
  go->SetActive(true);
  EXPECT_TRUE(jet->isPlaying()) << "playOnAwake";
  go->SetActive(false);
  EXPECT_FALSE(jet->isPlaying());
}

TEST_F(AudioFixture, DoFadeTweensTheVolume) {
  // Five seconds outlast the 1.1 s run here, so the clip's own end cannot stop the source.
  source->clip = FlatClip("one", 5.0f);
  source->Play();
  DoFade(*source, 0.0f, 1.0f).SetEase(Ease::Linear);
  w.Seconds(0.5f);
  EXPECT_NEAR(source->volume, 0.5f, 0.05f);
  w.Seconds(0.6f);
  EXPECT_FLOAT_EQ(source->volume, 0.0f);
  EXPECT_TRUE(source->isPlaying()) << "a fade only changes the volume";
}

TEST(AudioSourceScene, ClipComesFromTheSoundTableByName) {
  TestWorld w;
  InstallAudio(*w);
  auto r = w.Load(R"({"objects": [{"name": "Boss", "components": [
      {"type": "AudioSource", "clip": "roar", "volume": 0.8, "loop": true, "playOnAwake": false}]}],
    "assets": {"sounds": {"roar": {"wave": "saw", "freq": 90, "duration": 0.4}}}})");
  ASSERT_TRUE(r.ok()) << r.error();
  auto* s = w.Find("Boss")->GetComponent<AudioSource>();
  ASSERT_TRUE(s->clip);
  EXPECT_NEAR(s->clip->length, 0.4f, 1e-3f);
  EXPECT_FALSE(s->isPlaying());
  // With playOnAwake false, the source stays stopped until this call by name starts it.
  EXPECT_TRUE(s->CallMethod("Play"));
  EXPECT_TRUE(s->isPlaying());

  auto bad = w.Load(R"({"objects": [{"name": "X", "components": [{"type": "AudioSource", "clip": "nope"}]}]})");
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.error().find("unknown sounds asset \"nope\""), std::string::npos) << bad.error();
}

TEST(AudioRing, HandsSamplesOverAndPadsWithSilence) {
  AudioRing ring(5);  // rounded up to 8
  EXPECT_EQ(ring.capacity(), 8u);
  const float in[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(ring.Write(in, 6), 6u);
  float out[4];
  EXPECT_EQ(ring.Read(out, 4), 4u);
  EXPECT_EQ(out[3], 4.0f);
  // Two samples, 5 and 6, are still unread, so 8 - 2 = 6 slots are free and the last four inputs
  // are refused.
  EXPECT_EQ(ring.Write(in, 10), 6u) << "only the free space is taken";
  float rest[10];
  // Yields 5, 6 and then 1 to 6 from the second write. The return value counts those 8; the two
  // places left over are filled with 0.
  EXPECT_EQ(ring.Read(rest, 10), 8u);
  EXPECT_EQ(rest[0], 5.0f);
  EXPECT_EQ(rest[2], 1.0f);  // wrapped around the end of the buffer
  EXPECT_EQ(rest[7], 6.0f);
  EXPECT_EQ(rest[8], 0.0f);
  EXPECT_EQ(ring.available(), 0u);
}

}  // namespace
}  // namespace sg
