/*
 * Turns playing sources into one mono block per frame. LateUpdate converts the frame's unscaled
 * time into a sample count and goes through Mix or Advance to Run, which moves main clips and
 * one-shots along with RunVoice; the backend then receives the block. Sources enter the mixer's
 * list of raw pointers with Join and leave it with Leave, and both sides clear the link, so either
 * may be destroyed first. AudioRing stands apart from this path and passes samples between two
 * threads with two atomic counters.
 */
#include "platform/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/field_traits.h"
#include "platform/game_object.h"
#include "platform/log.h"

namespace sg {
namespace {

// The longest block rendered in one frame; after a longer stall the rest is only advanced,
// since nobody can hear audio that is already late.
constexpr double kMaxBlockSeconds = 0.25;
// Pitch beyond this is a data mistake; keep the resampler sane.
constexpr float kMaxPitch = 8;

// Advances a voice by frames output samples of step clip samples each, rendering into out when
// given. Returns false when a non-looping voice ran past its end. Positions are computed as
// start + i × step in both modes so that rendering or not gives the very same positions.
bool RunVoice(AudioClip& clip, double& position, double step, bool loop, float gain, float* out, int frames) {
  const int count = clip.sampleCount();
  const double n = static_cast<double>(count);
  // An empty clip counts as finished even when it loops, which also keeps fmod below from dividing
  // by zero.
  if (n <= 0) return false;
  const double start = position;
  if (out && gain != 0.0f) {
    // Only a voice that is heard needs its samples: the first time synthesises them.
    const float* s = clip.Samples().data();
    for (int i = 0; i < frames; ++i) {
      double p = start + static_cast<double>(i) * step;
      if (p >= n) {
        if (!loop) break;
        // One block can cover a short loop several times, so a single subtraction would not do:
        // with n = 100, p = 250.5 becomes 50.5.
        p = std::fmod(p, n);
      }
      int k = static_cast<int>(p);
      float frac = static_cast<float>(p - k);
      float a = s[k];
      // Blends linearly towards the next sample: a = 0.8, b = 0.4 and frac = 0.25 give 0.7. After
      // the last sample a loop blends into its first one, and a voice that ends blends into
      // silence.
      float b = k + 1 < count ? s[k + 1] : (loop ? s[0] : 0.0f);
      out[i] += (a + (b - a) * frac) * gain;
    }
  }
  // Counts all frames even when the loop above broke off early, so the end test sees the same
  // position in both modes.
  position = start + static_cast<double>(frames) * step;
  if (position >= n) {
    if (!loop) return false;
    position = std::fmod(position, n);
  }
  return true;
}

// Clip samples per output sample: pitch 2 on a 44100 Hz clip at a 48000 Hz device gives 1.8375. A
// negative pitch becomes 0, which holds the position still.
double StepOf(const AudioClip& clip, float pitch, int sampleRate) {
  float p = std::clamp(pitch, 0.0f, kMaxPitch);
  return static_cast<double>(p) * clip.frequency / static_cast<double>(sampleRate);
}

}  // namespace

// AudioRing ---------------------------------------------------------------------------------------

AudioRing::AudioRing(std::size_t capacity) {
  // A power of two lets a mask replace the modulo: a request for 5 gives 8 slots and mask 7.
  std::size_t c = 1;
  while (c < capacity) c <<= 1;
  buffer_.assign(c, 0.0f);
  mask_ = c - 1;
}

std::size_t AudioRing::Write(const float* samples, std::size_t count) {
  const std::size_t head = head_.load(std::memory_order_relaxed);
  const std::size_t tail = tail_.load(std::memory_order_acquire);
  // The counters are never wrapped to the buffer, only masked on access, so full and empty stay
  // distinct. With 8 slots, head 10 and tail 6, four samples wait, four fit, and the next goes to
  // slot 2.
  const std::size_t space = buffer_.size() - (head - tail);
  const std::size_t n = std::min(count, space);
  for (std::size_t i = 0; i < n; ++i) buffer_[(head + i) & mask_] = samples[i];
  // Released only after the copy, so a reader that acquires this head also sees the samples before
  // it.
  head_.store(head + n, std::memory_order_release);
  return n;
}

std::size_t AudioRing::Read(float* out, std::size_t count) {
  const std::size_t tail = tail_.load(std::memory_order_relaxed);
  const std::size_t head = head_.load(std::memory_order_acquire);
  const std::size_t n = std::min(count, head - tail);
  for (std::size_t i = 0; i < n; ++i) out[i] = buffer_[(tail + i) & mask_];
  for (std::size_t i = n; i < count; ++i) out[i] = 0.0f;
  // Moves by the samples really read, not by the silence added, and hands their slots back to the
  // writer.
  tail_.store(tail + n, std::memory_order_release);
  return n;
}

std::size_t AudioRing::available() const {
  return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire);
}

// Audio -------------------------------------------------------------------------------------------

Audio::Audio(std::unique_ptr<AudioBackend> backend) { SetBackend(std::move(backend)); }

Audio::~Audio() {
  // Sources may outlive the service; without this their Leave would call into a destroyed object.
  for (AudioSource* s : sources_) s->joined_ = nullptr;
}

// A NaN would pass through clamp unchanged, so non-finite values become 0 first.
void Audio::SetVolume(float v) { volume_ = std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f); }

void Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
  backend_ = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
}

void Audio::Register(AudioSource& s) {
  // A source listed twice would be mixed and advanced twice per block.
  if (std::find(sources_.begin(), sources_.end(), &s) == sources_.end()) sources_.push_back(&s);
}

void Audio::Unregister(AudioSource& s) { std::erase(sources_, &s); }

int Audio::playingCount() const {
  return static_cast<int>(std::count_if(sources_.begin(), sources_.end(), [](AudioSource* s) { return s->isPlaying(); }));
}

void Audio::Mix(float* out, int frames, int sampleRate) {
  if (frames <= 0) return;
  // Must come before Run, which only adds to out and returns at once while paused; the caller then
  // gets silence.
  std::fill(out, out + frames, 0.0f);
  Run(out, frames, sampleRate);
}

void Audio::Advance(int frames, int sampleRate) {
  if (frames > 0) Run(nullptr, frames, sampleRate);
}

void Audio::Run(float* out, int frames, int sampleRate) {
  if (paused_ || sampleRate <= 0) return;
  for (AudioSource* src : sources_) {
    // A muted source gets gain 0 instead of being skipped, so its position still moves.
    const float gain = src->mute ? 0.0f : std::clamp(src->volume, 0.0f, 1.0f) * volume_;
    if (src->playing_ && !src->paused_) {
      if (!src->clip) {
        src->playing_ = false;
      } else if (!RunVoice(*src->clip, src->position_, StepOf(*src->clip, src->pitch, sampleRate), src->loop, gain, out,
                           frames)) {
        src->playing_ = false;
        src->position_ = 0;
      }
    }
    if (src->paused_) continue;
    // One-shots sound even when the main clip is stopped, and follow the source's current pitch,
    // volume and mute.
    for (auto& v : src->oneShots_)
      if (!RunVoice(*v.clip, v.position, StepOf(*v.clip, src->pitch, sampleRate), false, gain * v.gain, out, frames))
        v.clip.reset();
    // Ended voices were marked by an empty clip; removing them here leaves the loop above
    // undisturbed.
    std::erase_if(src->oneShots_, [](const AudioSource::Voice& v) { return !v.clip; });
  }
}

void Audio::LateUpdate(World& world) {
  const int rate = backend_->sampleRate();
  double exact = static_cast<double>(world.time().unscaledDeltaTime) * rate + frameCarry_;
  int frames = static_cast<int>(std::floor(exact));
  // Keeps the fraction so that rounding down does not drift: 484.8 samples give 484 now and carry
  // 0.8 into the next frame.
  frameCarry_ = exact - frames;
  if (frames <= 0) return;
  if (!backend_->wantsSamples()) {
    Advance(frames, rate);
    backend_->Submit(nullptr, frames);
    return;
  }
  const int maxBlock = static_cast<int>(kMaxBlockSeconds * rate);
  if (frames > maxBlock) {
    // Skips the oldest part and renders the newest: at 44100 Hz a one-second stall advances 33075
    // frames and renders 11025.
    Advance(frames - maxBlock, rate);
    frames = maxBlock;
  }
  block_.resize(static_cast<std::size_t>(frames));
  Mix(block_.data(), frames, rate);
  backend_->Submit(block_.data(), frames);
}

namespace {
// Registers the describing reader, not ParseAudioClip, so loading a sound table checks definitions
// without synthesising them.
void InstallClipKind(AssetStore& store) { store.RegisterKind<AudioClip>(&DescribeAudioClip); }
const bool kClipKindInstalled = AssetStore::AddStandardKind(&InstallClipKind);
}  // namespace

Audio& InstallAudio(World& world, std::unique_ptr<AudioBackend> backend) {
  (void)kClipKindInstalled;
  if (Audio* a = world.TryGet<Audio>()) {
    if (backend) a->SetBackend(std::move(backend));
    return *a;
  }
  Audio& a = world.Install(std::make_unique<Audio>(std::move(backend)));
  // Sources enabled before the service existed join it now.
  for (AudioSource* s : world.FindObjectsOfType<AudioSource>())
    if (s->isActiveAndEnabled()) s->Join();
  return a;
}

// AudioSource -------------------------------------------------------------------------------------

void AudioSource::Reflect(TypeBuilder<AudioSource>& r) {
  r.Field("clip", &AudioSource::clip);
  r.Field("volume", &AudioSource::volume).Range(0, 1);
  r.Field("pitch", &AudioSource::pitch).Range(0, 3);
  r.Field("loop", &AudioSource::loop);
  r.Field("mute", &AudioSource::mute);
  r.Field("playOnAwake", &AudioSource::playOnAwake);
  r.Method("Play", &AudioSource::Play);
  r.Method("Stop", &AudioSource::Stop);
  r.Method("Pause", &AudioSource::Pause);
  r.Method("UnPause", &AudioSource::UnPause);
}

void AudioSource::Join() {
  if (joined_) return;
  if (Audio* a = world().TryGet<Audio>()) {
    a->Register(*this);
    joined_ = a;
  }
}

void AudioSource::Leave() {
  if (joined_) joined_->Unregister(*this);
  joined_ = nullptr;
}

void AudioSource::OnEnable() {
  Join();
  // The playing_ test keeps a sound that is already running from being rewound.
  if (playOnAwake && clip && !playing_) Play();
}

void AudioSource::OnDisable() {
  Stop();
  Leave();
}

// Does nothing when OnDisable has already left, since joined_ is null by then.
void AudioSource::OnDestroy() { Leave(); }

void AudioSource::Play() {
  if (!clip || !isActiveAndEnabled()) return;
  // Joins here too, in case the service was not there when the source was enabled.
  Join();
  playing_ = true;
  paused_ = false;
  position_ = 0;
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  position_ = 0;
  oneShots_.clear();
}

void AudioSource::Pause() {
  if (playing_) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
  if (!oneShot || oneShot->sampleCount() == 0 || !isActiveAndEnabled()) return;
  Join();
  oneShots_.push_back({std::move(oneShot), 0.0, std::max(0.0f, volumeScale)});
}

float AudioSource::time() const {
  if (!clip || clip->frequency <= 0) return 0;
  return static_cast<float>(position_ / clip->frequency);
}

void AudioSource::SetTime(float seconds) {
  if (!clip) return;
  double p = std::max(0.0, static_cast<double>(seconds)) * clip->frequency;
  // The end itself is allowed: the next Run finishes a single play there and wraps a loop to the
  // start.
  position_ = std::min(p, static_cast<double>(clip->sampleCount()));
}

SG_REGISTER_COMPONENT(AudioSource)

TweenHandle DoFade(AudioSource& source, float to, float duration) {
  AudioSource* s = &source;
  return Tweens::Of(source.world())
      .To<float>(source, [s] { return s->volume; }, [s](float v) { s->volume = std::clamp(v, 0.0f, 1.0f); }, to,
                 duration);
}

}  // namespace sg
