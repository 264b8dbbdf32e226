// The sound player: a designer-set table of named sounds that the rest of the game plays,
// stops and mutes by name, with a little random spread of volume and pitch on every play so
// repeated sounds do not drone. One instance lives for the whole run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/component.h"
#include "platform/object.h"
#include "platform/random.h"

namespace game {

// One entry of the sound table.
struct Sound {
  static void Reflect(sg::TypeBuilder<Sound>& r);

  std::string name;
  std::shared_ptr<sg::AudioClip> clip;
  float volume = 0.75f;
  float volumeVariance = 0.1f;
  float pitch = 1;
  float pitchVariance = 0.1f;
  bool loop = false;
  // The entry's own player, made when the sound player is created.
  sg::Ref<sg::AudioSource> source;
};

class AudioManager : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<AudioManager>& r);
  static inline sg::Ref<AudioManager> instance;

  std::vector<Sound> sounds;
  std::vector<std::shared_ptr<sg::AudioClip>> dieClips;
  std::vector<std::shared_ptr<sg::AudioClip>> gunShotClips;
  std::vector<std::shared_ptr<sg::AudioClip>> explosionClips;
  sg::Ref<sg::AudioSource> dieSource;

  void Awake() override;

  void Play(const std::string& sound);
  void Pause(const std::string& sound);
  // Plays the named entry's player with the gun's shot clip, or its explosion clip. Gun 1's
  // shot is a long burst: it is not restarted while it still plays.
  void PlayGunClip(const std::string& sound, int gun, bool isExplosion);
  void PlayDie();
  // Stops "bombdrop" once per level session.
  void StopBombSound();
  void Mute(bool isMuted);

  // The table entry of that name, or null.
  Sound* Find(const std::string& sound);

 private:
  void Vary(Sound& s);

  bool isInstance_ = false;
  sg::Random random_;
};

}  // namespace game
