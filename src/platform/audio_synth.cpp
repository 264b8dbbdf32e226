/*
 * Builds clips from JSON descriptions in two stages. DescribeAudioClip checks the definition with
 * ReadVoice, stores the voices as a recipe and works out the clip's length without making sound.
 * The first call to Samples renders the voices on top of each other into one buffer, clamps the
 * sum and drops the recipe, so later calls return the finished samples. Both stages take start and
 * length from VoiceStart and VoiceCount, which keeps the announced count equal to the rendered
 * one.
 */
#include "platform/audio_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "platform/vecmath.h"

namespace sg {

// The checked voices of a described clip, kept until its samples are first wanted.
struct ClipRecipe {
  enum class Wave { Sine, Square, Triangle, Saw, Noise };
  struct Voice;
  std::vector<Voice> voices;
};

struct ClipRecipe::Voice {
  Wave wave = Wave::Sine;
  float freq = 440;
  float freqEnd = 440;
  float duration = 0.2f;
  float attack = 0.005f;
  float decay = 0.05f;
  float volume = 1;
  float delay = 0;
  float lowpass = 0;  // 0: off
  std::vector<std::pair<float, float>> partials;  // ratio, gain
  std::vector<float> arpeggio;
};

namespace {

using Wave = ClipRecipe::Wave;
using Voice = ClipRecipe::Voice;

constexpr float kMaxDuration = 10;
constexpr float kMaxFrequency = 20000;

// Reads an optional number with inclusive bounds. A missing key is no error and leaves out at its
// default, and a failed check leaves it unchanged as well.
std::string ReadNumber(const Json& j, const char* key, float lo, float hi, float& out) {
  if (!j.contains(key)) return {};
  const Json& v = j.at(key);
  if (!v.is_number()) return std::string(key) + ": expected a number";
  float f = v.get<float>();
  // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
  if (!(f >= lo && f <= hi)) return fmt::format("{}: expected a value from {} to {}", key, lo, hi);
  out = f;
  return {};
}

// Fills v from one voice object and returns the first problem found. allowLayers is true for the
// main voice and false for a layer; v may be half filled on error, so callers must discard it.
std::string ReadVoice(const Json& j, bool allowLayers, Voice& v) {
  if (!j.is_object()) return "expected an object";
  static const char* keys[] = {"wave",     "freq",     "freqEnd", "duration", "attack", "decay",  "volume",
                               "partials", "arpeggio", "lowpass", "delay",    "layers", "comment"};
  // Unknown keys are errors, so a misspelt name cannot silently fall back to a default; "comment"
  // is accepted and ignored.
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (std::none_of(std::begin(keys), std::end(keys), [&](const char* s) { return k == s; }))
      return "unknown key \"" + k + "\"";
    if (k == "layers" && !allowLayers) return "layers: a layer cannot have layers of its own";
    if (k == "delay" && allowLayers) return "delay: only layers start late";
  }
  if (j.contains("wave")) {
    static const std::pair<const char*, Wave> waves[] = {
        {"sine", Wave::Sine}, {"square", Wave::Square}, {"triangle", Wave::Triangle}, {"saw", Wave::Saw}, {"noise", Wave::Noise}};
    const Json& w = j["wave"];
    auto found = std::find_if(std::begin(waves), std::end(waves),
                              [&](const auto& p) { return w.is_string() && w.get<std::string>() == p.first; });
    if (found == std::end(waves)) return "wave: one of sine, square, triangle, saw, noise";
    v.wave = found->second;
  }
  if (!j.contains("duration")) return "duration: required";
  if (auto e = ReadNumber(j, "duration", 0.001f, kMaxDuration, v.duration); !e.empty()) return e;
  if (auto e = ReadNumber(j, "freq", 1, kMaxFrequency, v.freq); !e.empty()) return e;
  // Has to stand between the two reads: without a freqEnd key the pitch then stays constant
  // instead of gliding to the default 440.
  v.freqEnd = v.freq;
  if (auto e = ReadNumber(j, "freqEnd", 1, kMaxFrequency, v.freqEnd); !e.empty()) return e;
  if (auto e = ReadNumber(j, "attack", 0, kMaxDuration, v.attack); !e.empty()) return e;
  if (auto e = ReadNumber(j, "decay", 0, kMaxDuration, v.decay); !e.empty()) return e;
  if (auto e = ReadNumber(j, "volume", 0, 1, v.volume); !e.empty()) return e;
  if (auto e = ReadNumber(j, "delay", 0, kMaxDuration, v.delay); !e.empty()) return e;
  if (auto e = ReadNumber(j, "lowpass", 1, kMaxFrequency, v.lowpass); !e.empty()) return e;
  if (j.contains("partials")) {
    const Json& p = j["partials"];
    if (!p.is_array()) return "partials: expected [[ratio, gain], ...]";
    for (std::size_t i = 0; i < p.size(); ++i) {
      const Json& e = p[i];
      if (!e.is_array() || e.size() != 2 || !e[0].is_number() || !e[1].is_number())
        return "partials[" + std::to_string(i) + "]: expected [ratio, gain]";
      float ratio = e[0].get<float>(), gain = e[1].get<float>();
      if (!(ratio > 0 && ratio <= 32) || !(gain >= 0 && gain <= 1))
        return "partials[" + std::to_string(i) + "]: ratio above 0 (up to 32), gain from 0 to 1";
      // These come on top of the fundamental, which Render adds itself.
      v.partials.emplace_back(ratio, gain);
    }
  }
  if (j.contains("arpeggio")) {
    const Json& a = j["arpeggio"];
    if (!a.is_array() || a.empty()) return "arpeggio: expected a list of frequency ratios";
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!a[i].is_number() || !(a[i].get<float>() > 0 && a[i].get<float>() <= 32))
        return "arpeggio[" + std::to_string(i) + "]: expected a ratio above 0 (up to 32)";
      v.arpeggio.push_back(a[i].get<float>());
    }
  }
  return {};
}

// One period of the wave at phase in [0, 1).
float WaveAt(Wave w, double phase, std::uint32_t& noise) {
  switch (w) {
    case Wave::Sine: return static_cast<float>(std::sin(phase * 2.0 * Mathf::PI));
    case Wave::Square: return phase < 0.5 ? 1.0f : -1.0f;
    // Rises from -1 at phase 0 to 1 at phase 0.5 and falls back, crossing 0 at 0.25 and 0.75.
    case Wave::Triangle: return static_cast<float>(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
    case Wave::Saw: return static_cast<float>(2.0 * phase - 1.0);
    case Wave::Noise:
      // xorshift32: the same clip sounds the same on every run.
      noise ^= noise << 13;
      noise ^= noise >> 17;
      noise ^= noise << 5;
      // Noise ignores the phase: each call steps the generator and scales its 32 bits to the range
      // -1 to 1.
      return static_cast<float>(noise) / 2147483648.0f - 1.0f;
  }
  return 0;
}

// Where a voice starts and how many samples it lasts; synthesis and the sample count that is
// known before it must agree.
int VoiceStart(const Voice& v) { return static_cast<int>(std::lround(v.delay * kClipSampleRate)); }
// At least one sample, so a voice is never empty; 0.2 seconds give 8820 samples.
int VoiceCount(const Voice& v) { return std::max(1, static_cast<int>(std::lround(v.duration * kClipSampleRate))); }

// Adds one voice to out, growing the buffer when needed but never shrinking or clearing it, so
// voices can be rendered in turn. The result is not clamped here.
void Render(const Voice& v, std::uint32_t noiseSeed, std::vector<float>& out) {
  const int rate = kClipSampleRate;
  const int start = VoiceStart(v);
  const int count = VoiceCount(v);
  if (static_cast<int>(out.size()) < start + count) out.resize(start + count, 0.0f);

  std::vector<std::pair<float, float>> harmonics{{1.0f, 1.0f}};
  harmonics.insert(harmonics.end(), v.partials.begin(), v.partials.end());
  float gainSum = 0;
  // Dividing by the sum of gains keeps the stacked waves within -1 to 1; one partial of gain 0.5
  // gives a divisor of 1.5.
  for (auto& h : harmonics) gainSum += h.second;
  std::vector<double> phases(harmonics.size(), 0.0);
  // Setting the lowest bit rules out a zero state, from which xorshift would produce nothing but
  // zeros.
  std::uint32_t noise = noiseSeed | 1u;
  // One-pole low-pass: y += a (x - y), a from the cut-off frequency.
  const float lpA = v.lowpass > 0 ? 1.0f - std::exp(-2.0f * Mathf::PI * v.lowpass / rate) : 1.0f;
  float lp = 0;
  const double ratio = v.freqEnd / v.freq;

  for (int i = 0; i < count; ++i) {
    double t = static_cast<double>(i) / rate;
    double u = static_cast<double>(i) / count;  // 0..1 through the voice
    // Glides by equal ratios, as pitch is heard: from 440 to 880 the midpoint is about 622, not
    // 660.
    double f = v.freq * std::pow(ratio, u);
    if (!v.arpeggio.empty()) {
      // Splits the voice into equal parts, one per ratio: with three ratios, u = 0.5 gives index
      // 1. The min keeps the index inside the list.
      std::size_t note = std::min(v.arpeggio.size() - 1, static_cast<std::size_t>(u * v.arpeggio.size()));
      f *= v.arpeggio[note];
    }
    float s = 0;
    for (std::size_t h = 0; h < harmonics.size(); ++h) {
      s += WaveAt(v.wave, phases[h], noise) * harmonics[h].second;
      // Phase is accumulated because f changes during the voice; computing it from t × f would
      // make the wave jump at each change. Dropping whole periods keeps it in WaveAt's range.
      phases[h] += f * harmonics[h].first / rate;
      phases[h] -= std::floor(phases[h]);
    }
    s /= gainSum > 0 ? gainSum : 1.0f;
    lp += lpA * (s - lp);
    s = lp;

    double left = v.duration - t;
    float env = 1;
    // Starts at 0 so the voice sets in without a click. Attack and decay multiply, so they may
    // overlap in a short voice.
    if (v.attack > 0) env *= static_cast<float>(std::min(1.0, t / v.attack));
    if (v.decay > 0) {
      // With a decay of 0.05 and 0.025 seconds left, d is 0.5 and the level a quarter.
      float d = static_cast<float>(std::clamp(left / v.decay, 0.0, 1.0));
      env *= d * d;  // a quadratic tail sounds less abrupt than a straight ramp
    }
    out[start + i] += s * env * v.volume;
  }
}

}  // namespace

// Touches clip only after every check has passed, so a bad definition leaves it as it was.
std::string DescribeAudioClip(const Json& j, AudioClip& clip) {
  auto recipe = std::make_shared<ClipRecipe>();
  std::vector<Voice>& voices = recipe->voices;
  voices.resize(1);
  if (auto e = ReadVoice(j, true, voices[0]); !e.empty()) return e;
  if (j.contains("layers")) {
    const Json& layers = j["layers"];
    if (!layers.is_array()) return "layers: expected a list of voices";
    for (std::size_t i = 0; i < layers.size(); ++i) {
      Voice v;
      if (auto e = ReadVoice(layers[i], false, v); !e.empty()) {
        // "layers[1].wave: ..." for a key, "layers[1]: ..." for the layer as a whole.
        bool aboutKey = e.find(':') < e.find(' ');
        return "layers[" + std::to_string(i) + "]" + (aboutKey ? "." : ": ") + e;
      }
      voices.push_back(std::move(v));
    }
  }
  int count = 0;
  // The clip lasts until its latest voice ends: a main voice of 0.5 seconds and a layer of 0.3
  // delayed by 0.4 give 30870 samples, or 0.7 seconds.
  for (const Voice& v : voices) count = std::max(count, VoiceStart(v) + VoiceCount(v));
  clip.frequency = kClipSampleRate;
  clip.samples.clear();
  clip.pendingCount_ = count;
  clip.length = static_cast<float>(count) / static_cast<float>(clip.frequency);
  clip.recipe_ = std::move(recipe);
  return {};
}

// For callers that want the samples at once: describes the clip, then forces synthesis.
std::string ParseAudioClip(const Json& j, AudioClip& clip) {
  if (auto e = DescribeAudioClip(j, clip); !e.empty()) return e;
  clip.Samples();
  return {};
}

const std::vector<float>& AudioClip::Samples() {
  if (!recipe_) return samples;
  // Moving the recipe out marks the clip as rendered and frees the voices when this function
  // returns.
  std::shared_ptr<const ClipRecipe> recipe = std::move(recipe_);
  samples.clear();
  std::uint32_t seed = 0x9E3779B9u;
  for (const Voice& v : recipe->voices) {
    Render(v, seed, samples);
    // Gives each voice its own noise; two noise layers with one seed would repeat the same
    // sequence. The fixed start keeps results repeatable.
    seed = seed * 1664525u + 1013904223u;
  }
  // Clamps only after all voices are added, since layers that fit alone can exceed the range
  // together.
  for (float& s : samples) s = std::clamp(s, -1.0f, 1.0f);
  return samples;
}

}  // namespace sg
