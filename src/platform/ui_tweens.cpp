/*
 * Builds each tween from a getter and a setter that work on the live widget. The lambdas hold a
 * raw pointer, which is valid only because the widget is also passed to To as the tween's owner.
 */
#include "platform/ui_tweens.h"

#include "platform/ui_widgets.h"

namespace sg {

// The setters go through the widgets' own clamping, so an overshooting ease stays in range.

TweenHandle TweenFillAmount(Image& image, float to, float duration) {
  Image* img = &image;
  return Tweens::Of(image.world())
      .To<float>(image, [img] { return img->fillAmount(); }, [img](float v) { img->SetFillAmount(v); }, to, duration);
}

// SetValue raises onValueChanged, so listeners hear each step that changes the value.
TweenHandle TweenSliderValue(Slider& slider, float to, float duration) {
  Slider* s = &slider;
  return Tweens::Of(slider.world())
      .To<float>(slider, [s] { return s->value(); }, [s](float v) { s->SetValue(v); }, to, duration);
}

TweenHandle TweenColor(Graphic& graphic, Color to, float duration) {
  Graphic* g = &graphic;
  return Tweens::Of(graphic.world())
      .To<Color>(graphic, [g] { return g->color; }, [g](Color c) { g->color = c; }, to, duration);
}

// Writes only alpha, leaving red, green and blue free to change meanwhile.
TweenHandle TweenFade(Graphic& graphic, float alpha, float duration) {
  Graphic* g = &graphic;
  return Tweens::Of(graphic.world())
      .To<float>(graphic, [g] { return g->color.a; }, [g](float a) { g->color.a = a; }, alpha, duration);
}

}  // namespace sg
