// Tweens of interface values, built on the generic tween: an image's fill, a slider's value,
// the tint of any graphic. Each is tied to its widget, so it dies with it and
// Tweens::KillTarget on the widget or its object stops it.
//
//   TweenFillAmount(*filler, 0.4f, 0.3f);
//   TweenSliderValue(*starSlider, power, 0.3f);
//   TweenColor(*countdownText, Color::red(), 4).SetEase(Ease::Linear);
#pragma once

#include "platform/tween.h"

namespace sg {

class Graphic;
class Image;
class Slider;

TweenHandle TweenFillAmount(Image& image, float to, float duration);
TweenHandle TweenSliderValue(Slider& slider, float to, float duration);
TweenHandle TweenColor(Graphic& graphic, Color to, float duration);
// Only the alpha of the tint.
TweenHandle TweenFade(Graphic& graphic, float alpha, float duration);

}  // namespace sg
