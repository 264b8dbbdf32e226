/*
 * Plays named sounds, each through an audio source of its own that Awake creates on this object.
 * Play, Pause and PlayGunClip look the sound up by name, and an unknown name only logs a warning.
 * Die clips bypass the list and use a separately linked source, while Mute acts on the volume of
 * the whole audio system.
 */
#include "services/audio_manager.h"

#include "platform/field_traits.h"
#include "platform/log.h"
#include "platform/world.h"
#include "session/level_session.h"

namespace game {

void Sound::Reflect(sg::TypeBuilder<Sound>& r) {
  r.Field("name", &Sound::name);
  r.Field("clip", &Sound::clip);
  r.Field("volume", &Sound::volume).Range(0, 1);
  r.Field("volumeVariance", &Sound::volumeVariance).Range(0, 1);
  r.Field("pitch", &Sound::pitch).Range(0.1, 3);
  r.Field("pitchVariance", &Sound::pitchVariance).Range(0, 1);
  r.Field("loop", &Sound::loop);
}

void AudioManager::Reflect(sg::TypeBuilder<AudioManager>& r) {
  r.Field("sounds", &AudioManager::sounds);
  r.Field("dieClips", &AudioManager::dieClips);
  r.Field("gunShotClips", &AudioManager::gunShotClips);
  r.Field("explosionClips", &AudioManager::explosionClips);
  r.Field("dieSource", &AudioManager::dieSource);
  r.Method("Play", &AudioManager::Play);
  r.Method("Pause", &AudioManager::Pause);
  r.Method("PlayDie", &AudioManager::PlayDie);
  r.Method("StopBombSound", &AudioManager::StopBombSound);
  r.Method("Mute", &AudioManager::Mute);
}

void AudioManager::Awake() {
  if (instance && instance.get() != this) {
    world().Destroy(&gameObject());
    return;
  }
  instance = this;
  isInstance_ = true;
  world().DontDestroyOnLoad(&gameObject());
  // Its own generator, so that sound spread never shifts the draws of play.
  random_.Seed(world().seed() ^ 0x5eed50a7d1e5ull);
  // A duplicate has returned before this point, so only the surviving instance gets sources; the
  // play methods check source for null.
  for (Sound& s : sounds) {
    auto* src = gameObject().AddComponent<sg::AudioSource>();
    src->playOnAwake = false;
    src->clip = s.clip;
    src->loop = s.loop;
    s.source = src;
  }
}

Sound* AudioManager::Find(const std::string& sound) {
  // The first match wins, so a second entry with the same name is never reached.
  for (Sound& s : sounds)
    if (s.name == sound) return &s;
  return nullptr;
}

// The spread is a fraction of the configured value, half to each side: volume 0.8 with variance
// 0.2 gives 0.72 to 0.88. Starting from the Sound's values, not the source's, keeps repeated plays
// from drifting.
void AudioManager::Vary(Sound& s) {
  float v = random_.Range(-s.volumeVariance / 2, s.volumeVariance / 2);
  float p = random_.Range(-s.pitchVariance / 2, s.pitchVariance / 2);
  s.source->volume = s.volume * (1 + v);
  s.source->pitch = s.pitch * (1 + p);
}

void AudioManager::Play(const std::string& sound) {
  Sound* s = Find(sound);
  if (!s) {
    sg::log::Warn("Sound: {} not found!", sound);
    return;
  }
  if (!s->source) return;
  Vary(*s);
  s->source->Play();
}

void AudioManager::Pause(const std::string& sound) {
  Sound* s = Find(sound);
  if (!s) {
    sg::log::Warn("Sound: {} not found!", sound);
    return;
  }
  if (s->source) s->source->Stop();
}

void AudioManager::PlayGunClip(const std::string& sound, int gun, bool isExplosion) {
  Sound* s = Find(sound);
  if (!s) {
    sg::log::Warn("Sound: {} not found!", sound);
    return;
  }
  if (!s->source) return;
  const auto& clips = isExplosion ? explosionClips : gunShotClips;
  if (gun < 0 || gun >= static_cast<int>(clips.size())) {
    sg::log::Warn("Sound: no {} clip for gun {}", isExplosion ? "explosion" : "shot", gun);
    return;
  }
  // Gun 1 lets a clip already running on this sound's source finish; the other guns go on to swap
  // the clip and play.
  if (gun == 1 && s->source->isPlaying()) return;
  s->source->clip = clips[gun];
  Vary(*s);
  s->source->Play();
}

void AudioManager::PlayDie() {
  if (!dieSource || dieClips.empty()) return;
  dieSource->clip = dieClips[random_.Range(0, static_cast<int>(dieClips.size()))];
  dieSource->Play();
}

void AudioManager::StopBombSound() {
  LevelSession* session = LevelSession::Instance.get();
  if (session) {
    // The session flag makes this stop the sound once until the flag is cleared; without a session
    // every call stops it.
    if (session->pauseBombSound) return;
    session->pauseBombSound = true;
  }
  Pause("bombdrop");
}

void AudioManager::Mute(bool isMuted) {
  // Unmuting sets full volume, not the level from before the mute.
  if (auto* audio = world().TryGet<sg::Audio>()) audio->SetVolume(isMuted ? 0.0f : 1.0f);
}

SG_REGISTER_STRUCT(Sound)
SG_REGISTER_COMPONENT(AudioManager)

}  // namespace game
