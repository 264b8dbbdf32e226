// Sound clips of the game. There are no sound files: every clip is synthesised from a short
// description in data/assets/sounds.json (or a scene's "assets": {"sounds": {...}}) into mono
// float samples at 44.1 kHz. A clip from the table is checked and measured when a scene names
// it, but its samples are only rendered the first time a listening backend mixes it, so a
// start-up or a silent headless run never pays for synthesis.
//
// A description is one voice, optionally with more voices layered on top:
//   "cash": {
//     "wave": "square",          sine | square | triangle | saw | noise (default sine)
//     "freq": 880,               Hz at the start
//     "freqEnd": 1320,           Hz at the end (default: freq); the glide is exponential
//     "duration": 0.25,          seconds, up to 10
//     "attack": 0.005,           seconds of fade-in (default 0.005)
//     "decay": 0.2,              seconds of fade-out at the end (default 0.05)
//     "volume": 0.6,             0..1 (default 1)
//     "partials": [[2, 0.3]],    extra harmonics of the same wave: [frequency ratio, gain]
//     "arpeggio": [1, 1.5, 2],   the duration split into equal notes, each a frequency ratio
//     "lowpass": 3000,           Hz, a gentle one-pole filter (softens noise bursts)
//     "layers": [{..., "delay": 0.05}]   more voices (same keys but "layers"), each starting
//                                         "delay" seconds into the clip
//   }
// The clip's length is the end of its longest voice; the mix is clamped to [-1, 1].
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/assets.h"

namespace sg {

inline constexpr int kClipSampleRate = 44100;

struct ClipRecipe;

struct AudioClip {
  std::string name;
  int frequency = kClipSampleRate;  // samples per second
  // Mono, -1..1. Empty until Samples() for a clip read with DescribeAudioClip; clips made in
  // code fill it directly.
  std::vector<float> samples;
  float length = 0;                 // seconds

  // Known before synthesis, so positions and ends work the same with or without samples.
  int sampleCount() const { return recipe_ ? pendingCount_ : static_cast<int>(samples.size()); }
  // The samples, rendered once on first use for a described clip.
  const std::vector<float>& Samples();
  bool synthesised() const { return !recipe_; }

 private:
  friend std::string DescribeAudioClip(const Json& j, AudioClip& clip);
  std::shared_ptr<const ClipRecipe> recipe_;
  int pendingCount_ = 0;
};
template <>
struct AssetKind<AudioClip> {
  static constexpr const char* name = "sounds";
};

// Reads a clip description and synthesises its samples; returns what is wrong
// ("layers[1].wave: ..."), or an empty string.
std::string ParseAudioClip(const Json& j, AudioClip& clip);
// Reads and checks a description as ParseAudioClip does and sets the clip's length and sample
// count, leaving the samples to Samples(). The sound table reads its clips this way.
std::string DescribeAudioClip(const Json& j, AudioClip& clip);

}  // namespace sg
