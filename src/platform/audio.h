// Sound: audio sources on game objects, the listener's global volume, and the mixer that
// turns the playing sources into samples for a backend.
//
// Sounds play in real time: slow motion does not stretch them and the time scale 0 of an ad
// does not stop them (the ad wrapper mutes the listener instead). A source's playback
// position advances by the frame's unscaled time × its pitch.
//
// Threads. Everything here runs on the main thread. Once per frame (LateUpdate) the Audio
// service renders exactly the frame's real duration of samples and hands the block to its
// backend with Submit. A backend that plays on its own audio thread (the windowed build's)
// copies the block into an AudioRing, and its device callback reads from that ring; the ring
// is the only thing the two threads share, and it needs no lock. Never call Mix from an audio
// thread: it reads and changes the sources.
//
// The silent backend of headless runs takes no samples: the mixer then only advances the play
// positions, with the same arithmetic, so isPlaying and time behave exactly as with sound.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio_synth.h"
#include "platform/component.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace sg {

class AudioSource;

// Where mixed samples go. The device rate may differ from the clips' 44.1 kHz; the mixer
// resamples.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual int sampleRate() const { return kClipSampleRate; }
  // False: the mixer skips rendering and only advances positions (no one listens).
  virtual bool wantsSamples() const { return true; }
  // Main thread, once per frame: the mono block for the frame just run.
  virtual void Submit(const float* samples, int frames) = 0;
};

// Headless runs: nothing is heard, time still passes.
class SilentAudioBackend : public AudioBackend {
 public:
  bool wantsSamples() const override { return false; }
  void Submit(const float*, int frames) override { framesSubmitted_ += frames; }
  std::int64_t framesSubmitted() const { return framesSubmitted_; }

 private:
  std::int64_t framesSubmitted_ = 0;
};

// A single-producer, single-consumer ring of samples: the main thread writes the blocks the
// mixer renders, the device's audio thread reads them. Capacity is rounded up to a power of two.
class AudioRing {
 public:
  explicit AudioRing(std::size_t capacity);
  // Main thread. Returns how many samples fitted; the rest are dropped (the device fell behind).
  std::size_t Write(const float* samples, std::size_t count);
  // Audio thread. Fills out with what is there and silence after it (the game fell behind);
  // returns how many real samples were read.
  std::size_t Read(float* out, std::size_t count);
  // Samples waiting to be read (either thread; a snapshot).
  std::size_t available() const;
  std::size_t capacity() const { return buffer_.size(); }

 private:
  std::vector<float> buffer_;
  std::size_t mask_;
  std::atomic<std::size_t> head_{0};  // next write, only the writer moves it
  std::atomic<std::size_t> tail_{0};  // next read, only the reader moves it
};

// The listener and mixer, a world service. Install with InstallAudio.
class Audio : public System {
 public:
  explicit Audio(std::unique_ptr<AudioBackend> backend = nullptr);  // null: silent
  ~Audio() override;

  // The listener's global volume, 0..1; 0 mutes everything (positions still advance).
  float volume() const { return volume_; }
  void SetVolume(float v);
  // Pauses every source where it is (they neither sound nor advance) until unpaused.
  bool paused() const { return paused_; }
  void SetPaused(bool p) { paused_ = p; }

  AudioBackend& backend() { return *backend_; }
  void SetBackend(std::unique_ptr<AudioBackend> backend);

  // Adds frames of every playing source into out (which it clears first), at sampleRate, and
  // advances them: volume, mute, pitch by resampling, loops; non-looping sources stop at the
  // end of their clip.
  void Mix(float* out, int frames, int sampleRate);
  // The same advance without producing samples.
  void Advance(int frames, int sampleRate);

  // Sources playing their main clip now (one-shots not counted).
  int playingCount() const;

  // Renders this frame's block (its unscaled duration) and submits it to the backend.
  void LateUpdate(World& world) override;

  // Sources join while enabled; called by AudioSource.
  void Register(AudioSource& s);
  void Unregister(AudioSource& s);

 private:
  void Run(float* out, int frames, int sampleRate);

  std::unique_ptr<AudioBackend> backend_;
  std::vector<AudioSource*> sources_;
  std::vector<float> block_;
  double frameCarry_ = 0;  // fraction of a sample left over from earlier frames
  float volume_ = 1;
  bool paused_ = false;
};

// Installs the Audio service with the given backend (silent when null). Safe to call more
// than once: a second call only swaps the backend when one is given. (The "sounds" asset kind
// is known to every world, with or without the service.)
Audio& InstallAudio(World& world, std::unique_ptr<AudioBackend> backend = nullptr);

// A sound player on a game object: one clip at a time with its volume, pitch and loop flag,
// plus fire-and-forget one-shots. Without the Audio service a source keeps its state but its
// position never advances.
class AudioSource : public Component {
 public:
  static void Reflect(TypeBuilder<AudioSource>& r);

  std::shared_ptr<AudioClip> clip;  // scene data: the clip's name in the sound table
  float volume = 1;                 // 0..1
  float pitch = 1;                  // playback speed; 2 plays an octave up in half the time
  bool loop = false;
  bool mute = false;                // silences this source; it keeps playing
  bool playOnAwake = true;          // starts the clip each time the object is activated

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Plays clip from its start (restarting it when already playing). Ignored while the
  // object is inactive or the component disabled, or when there is no clip.
  void Play();
  void Stop();   // also ends this source's one-shots
  void Pause();
  void UnPause();
  // Plays another clip once over whatever is playing, at volume × volumeScale.
  void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1);

  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return paused_; }
  // Seconds into the clip.
  float time() const;
  void SetTime(float seconds);

 private:
  friend class Audio;
  friend Audio& InstallAudio(World&, std::unique_ptr<AudioBackend>);
  struct Voice {
    std::shared_ptr<AudioClip> clip;
    double position = 0;  // in clip samples
    float gain = 1;
  };
  void Join();
  void Leave();

  bool playing_ = false;
  bool paused_ = false;
  double position_ = 0;  // in clip samples
  std::vector<Voice> oneShots_;
  Audio* joined_ = nullptr;
};

// Tweens the source's volume to `to` over duration seconds (scaled time, like every tween;
// SetUpdate(true) for real time). Tied to the source: it dies with it and KillTarget stops it.
TweenHandle DoFade(AudioSource& source, float to, float duration);

}  // namespace sg
