/*
 * Computes tween curves and converts between curves and their names. Evaluate settles the two ends
 * first, then picks a formula; the power curves share In, Out and InOut, and the three bounce
 * curves are all built from OutBounce. ParseEase and EaseName both search the list in EnumNames,
 * so a new curve needs an entry there as well as a case in the switch.
 */
#include "platform/easing.h"

#include <cctype>
#include <cmath>
#include <string>

namespace sg {
namespace {

constexpr float kPi = Mathf::PI;

float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

float Pow(float t, int n) {
  float r = 1;
  for (int i = 0; i < n; ++i) r *= t;
  return r;
}

float In(int n, float t) { return Pow(t, n); }
float Out(int n, float t) { return 1 - Pow(1 - t, n); }
// The factor 2^(n-1) brings the first half to 0.5 at t = 0.5, where the mirrored half takes over.
// For n = 2, t = 0.25 gives 2 * 0.0625 = 0.125 and t = 0.75 gives 1 - 0.25 / 2 = 0.875.
float InOut(int n, float t) {
  return t < 0.5f ? Pow(2, n - 1) * Pow(t, n) : 1 - Pow(-2 * t + 2, n) / 2;
}

}  // namespace

// Written as !(t > 0), the first test also sends NaN to 0. Both tests must precede the switch:
// InExpo at 0 would give 2^-10, and InCirc beyond 1 would take the root of a negative number.
float Evaluate(Ease ease, float t) {
  // Ends are exact for every curve, so a tween that stops there sits on its values.
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  constexpr float c1 = kBackOvershoot, c2 = kBackOvershoot * 1.525f, c3 = kBackOvershoot + 1;
  constexpr float c4 = 2 * kPi / 3, c5 = 2 * kPi / 4.5f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad: return In(2, t);
    case Ease::OutQuad: return Out(2, t);
    case Ease::InOutQuad: return InOut(2, t);
    case Ease::InCubic: return In(3, t);
    case Ease::OutCubic: return Out(3, t);
    case Ease::InOutCubic: return InOut(3, t);
    case Ease::InQuart: return In(4, t);
    case Ease::OutQuart: return Out(4, t);
    case Ease::InOutQuart: return InOut(4, t);
    case Ease::InQuint: return In(5, t);
    case Ease::OutQuint: return Out(5, t);
    case Ease::InOutQuint: return InOut(5, t);
    case Ease::InExpo: return std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo: return 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - Pow(-2 * t + 2, 2)) + 1) / 2;
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1 + c3 * Pow(t - 1, 3) + c1 * Pow(t - 1, 2);
    case Ease::InOutBack:
      return t < 0.5f ? (Pow(2 * t, 2) * ((c2 + 1) * 2 * t - c2)) / 2
                      : (Pow(2 * t - 2, 2) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::InElastic: return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
    case Ease::OutElastic: return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
    case Ease::InOutElastic:
      return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                      : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    // Each half squeezes a whole bounce into half the time and height: t = 0.25 gives (1 -
    // OutBounce(0.5)) / 2 = 0.1171875.
    case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
  }
  // Reached only by a value that is no enumerator, such as a number cast from scene data; it then
  // acts as Linear.
  return t;
}

// Writes out only on a match, so the caller's default survives a false return.
bool ParseEase(std::string_view name, Ease& out) {
  auto fold = [](std::string_view s) {
    std::string r;
    for (char c : s)
      if (c != '-' && c != '_' && c != ' ') r.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return r;
  };
  const std::string want = fold(name);
  for (auto& [n, e] : EnumNames<Ease>::list())
    if (fold(n) == want) {
      out = e;
      return true;
    }
  return false;
}

const char* EaseName(Ease ease) {
  for (auto& [n, e] : EnumNames<Ease>::list())
    if (e == ease) return n;
  return "?";
}

}  // namespace sg
