/*
 * Loads, checks and runs the data behind the interface widgets. The Reflect functions tie fields
 * to their scene names and limits, and the validators of sliders and buttons pass each bound call
 * through Problem. Problem and Invoke share Resolve, so a binding is checked with the same lookup
 * that later finds its component. Slider setters all end in Set, which clamps the value, places
 * the fill and handle, and only then notifies. Tints are worked out on request from canvas groups,
 * pointer and key focus, not stored.
 */
#include "platform/ui_widgets.h"

#include <cmath>
#include <limits>

#include "platform/event_system.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "platform/ui_keys.h"
#include "platform/ui_visibility.h"
#include "platform/world.h"

namespace sg {

// Bound calls ----------------------------------------------------------------------------------

void FieldTraits<CallArgument>::Load(CallArgument& v, const Json& j, LoadContext& ctx) {
  // The integer test must come before the general number test, which integers also pass: 2 loads
  // as an Int, 2.0 as a Float. After an error v keeps its earlier value.
  if (j.is_null()) v.value = {};
  else if (j.is_boolean()) v.value = MethodArg::Bool(j.get<bool>());
  else if (j.is_number_integer()) {
    auto raw = j.get<std::int64_t>();
    if (raw < std::numeric_limits<int>::min() || raw > std::numeric_limits<int>::max())
      return ctx.Error("integer out of range");
    v.value = MethodArg::Int(static_cast<int>(raw));
  } else if (j.is_number()) {
    double d = j.get<double>();
    // Checked while still a double, because converting a value beyond float's range is undefined;
    // 1e39 is reported here.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return ctx.Error("number out of range");
    v.value = MethodArg::Float(static_cast<float>(d));
  } else if (j.is_string()) {
    v.value = MethodArg::String(j.get<std::string>());
  } else {
    ctx.Error("expected an integer, a number, a string or true/false");
  }
}

// An absent argument is written as null, which Load reads back as absent.
Json FieldTraits<CallArgument>::Dump(const CallArgument& v) {
  switch (v.value.kind) {
    case MethodArg::Kind::None: return nullptr;
    case MethodArg::Kind::Int: return v.value.i;
    case MethodArg::Kind::Float: return v.value.f;
    case MethodArg::Kind::String: return v.value.s;
    case MethodArg::Kind::Bool: return v.value.b;
  }
  return nullptr;
}

void PersistentCall::Reflect(TypeBuilder<PersistentCall>& r) {
  r.Field("target", &PersistentCall::target).Required();
  r.Field("component", &PersistentCall::component);
  r.Field("method", &PersistentCall::method).Required();
  r.Field("arg", &PersistentCall::arg);
}

namespace {

// The component a call lands on, with its method; why says what is missing otherwise.
Component* Resolve(const PersistentCall& c, const MethodInfo*& method, std::string& why) {
  method = nullptr;
  GameObject* go = c.target.get();
  if (!go) {
    // A raw reference that no longer resolves means the target was set and has since gone; without
    // one, none was set.
    why = c.target.raw() ? "its target object is gone" : "it has no target object";
    return nullptr;
  }
  if (c.method.empty()) {
    why = "it names no method";
    return nullptr;
  }
  if (!c.component.empty()) {
    // Type, method and component are looked up in that order, so each failure gets its own
    // message.
    const TypeInfo* type = Registry::Get().Find(c.component);
    if (!type) {
      why = "unknown component type \"" + c.component + "\"";
      return nullptr;
    }
    method = type->FindMethod(c.method);
    if (!method) {
      why = c.component + " has no method \"" + c.method + "\"";
      return nullptr;
    }
    // By now method is set even if the object lacks the component, so callers must test the
    // returned component and not method.
    Component* comp = go->GetComponent(*type);
    if (!comp) why = "object " + go->path() + " has no " + c.component + " component";
    return comp;
  }
  // The first component with a method of that name wins. When two share the name, the later one is
  // reached only by naming its type in the binding.
  for (Component* comp : go->GetComponents<Component>())
    if (const MethodInfo* m = comp->type().FindMethod(c.method)) {
      method = m;
      return comp;
    }
  why = "no component of " + go->path() + " has a method \"" + c.method + "\"";
  return nullptr;
}

// Worded to fit the sentence Problem builds, such as: "Buy" takes an integer, not a string.
const char* KindName(MethodArg::Kind k) {
  switch (k) {
    case MethodArg::Kind::None: return "nothing";
    case MethodArg::Kind::Int: return "an integer";
    case MethodArg::Kind::Float: return "a number";
    case MethodArg::Kind::String: return "a string";
    case MethodArg::Kind::Bool: return "true or false";
  }
  return "?";
}

// Numbers and booleans pass for one another; a string only for a string. A missing argument
// passes the method's zero value.
bool ArgFits(MethodArg::Kind wanted, MethodArg::Kind given) {
  using K = MethodArg::Kind;
  // Tested before the string rule, so a string given to a method that takes nothing still fits.
  if (wanted == K::None || given == K::None) return true;
  if (wanted == K::String || given == K::String) return wanted == given;
  return true;
}

}  // namespace

// The argument is compared only after Resolve succeeds, since m is null until a method is found.
std::string PersistentCall::Problem() const {
  const MethodInfo* m = nullptr;
  std::string why;
  if (!Resolve(*this, m, why)) return why;
  if (!ArgFits(m->arg, arg.value.kind))
    return "\"" + method + "\" takes " + KindName(m->arg) + ", not " + KindName(arg.value.kind);
  return {};
}

// A binding that cannot be resolved costs a warning and no more: UiEvent::InvokeFrom ignores the
// result and goes on with the next call and the listeners.
bool PersistentCall::Invoke(const std::string& context) const {
  const MethodInfo* m = nullptr;
  std::string why;
  Component* comp = Resolve(*this, m, why);
  if (!comp) {
    log::Warn("{}: call of \"{}\" skipped: {}", context.empty() ? "interface" : context, method, why);
    return false;
  }
  return comp->CallMethod(method, arg.value);
}

namespace {
// Reports every bad call, not just the first, with indices from 0: "call 1" is the second in the
// list. Listeners added in code are not covered.
template <typename... A>
void ValidateCalls(const UiEvent<A...>& ev, const char* field, Validator& v) {
  for (std::size_t i = 0; i < ev.calls.size(); ++i)
    if (std::string p = ev.calls[i].Problem(); !p.empty()) v.Error(field, "call " + std::to_string(i) + ": " + p);
}
}  // namespace

// Graphics -------------------------------------------------------------------------------------

void Graphic::Reflect(TypeBuilder<Graphic>& r) {
  r.Field("color", &Graphic::color);
  r.Field("raycastTarget", &Graphic::raycastTarget);
  r.Field("backdrop", &Graphic::backdrop);
}

Color Graphic::DrawColor() const {
  Color c = color;
  c.a *= CanvasGroup::EffectiveAlpha(gameObject());
  return c;
}

void Image::Reflect(TypeBuilder<Image>& r) {
  r.Base<Graphic>();
  r.Field("sprite", &Image::sprite);
  // "type" names the component in scene data, so the image kind is "imageType" there; the
  // plain name still works in prefab overrides ("Image.type").
  r.Field("imageType", &Image::type);
  r.Field("type", &Image::type);
  r.Field("fillMethod", &Image::fillMethod);
  r.Field("fillOrigin", &Image::fillOrigin).Range(0, 3);
  r.Field("fillClockwise", &Image::fillClockwise);
  r.Field("fillAmount", &Image::fillAmount_).Range(0, 1);
  r.Field("preserveAspect", &Image::preserveAspect);
}

// Loading writes fillAmount_ directly, past the setter, so the loaded value goes through the same
// clamp here.
void Image::Awake() { SetFillAmount(fillAmount_); }

// NaN is handled apart because every ordered comparison with it is false, which can carry it
// through a clamp.
void Image::SetFillAmount(float v) { fillAmount_ = std::isnan(v) ? 0.0f : Mathf::Clamp01(v); }

void Text::Reflect(TypeBuilder<Text>& r) {
  r.Base<Graphic>();
  r.Field("text", &Text::text);
  r.Field("font", &Text::font);
  r.Field("fontSize", &Text::fontSize).Range(1, 1000);
  r.Field("bold", &Text::bold);
  r.Field("italic", &Text::italic);
  r.Field("alignment", &Text::alignment);
  r.Field("lineSpacing", &Text::lineSpacing);
  r.Field("outline", &Text::outline);
  r.Field("outlineColor", &Text::outlineColor);
  r.Field("bestFit", &Text::bestFit);
  r.Field("minSize", &Text::minSize).Range(1, 1000);
  r.Field("maxSize", &Text::maxSize).Range(1, 1000);
  r.Field("horizontalOverflow", &Text::horizontalOverflow);
  r.Field("verticalOverflow", &Text::verticalOverflow);
  // Equal sizes are allowed, and the check applies even when bestFit is off.
  r.Validate([](Text& t, Validator& v) {
    if (t.minSize > t.maxSize) v.Error("minSize", "is above maxSize");
  });
}

void TextMesh::Reflect(TypeBuilder<TextMesh>& r) {
  r.Field("text", &TextMesh::text);
  r.Field("font", &TextMesh::font);
  // The range starts at 0, unlike Text's, because 0 selects the font's own size.
  r.Field("fontSize", &TextMesh::fontSize).Range(0, 1000);
  r.Field("characterSize", &TextMesh::characterSize).Min(0);
  r.Field("lineSpacing", &TextMesh::lineSpacing);
  r.Field("color", &TextMesh::color);
  r.Field("anchor", &TextMesh::anchor);
  r.Field("alignment", &TextMesh::alignment);
  r.Field("bold", &TextMesh::bold);
}

void Outline::Reflect(TypeBuilder<Outline>& r) {
  r.Field("effectColor", &Outline::effectColor);
  r.Field("effectDistance", &Outline::effectDistance);
}

// Slider -------------------------------------------------------------------------------------

void Slider::Reflect(TypeBuilder<Slider>& r) {
  r.Field("fillRect", &Slider::fillRect);
  r.Field("handleRect", &Slider::handleRect);
  r.Field("direction", &Slider::direction);
  r.Field("minValue", &Slider::minValue_);
  r.Field("maxValue", &Slider::maxValue_);
  r.Field("wholeNumbers", &Slider::wholeNumbers_);
  r.Field("value", &Slider::value_);
  r.Field("interactable", &Slider::interactable);
  r.Field("onValueChanged", &Slider::onValueChanged);
  // Equal ends pass; normalizedValue handles that empty range.
  r.Validate([](Slider& s, Validator& v) {
    if (s.minValue_ > s.maxValue_) v.Error("minValue", "is above maxValue");
    ValidateCalls(s.onValueChanged, "onValueChanged", v);
  });
}

// Brings the loaded value into range and places the fill and handle without calling listeners.
void Slider::Awake() { Set(value_, false); }

// The ends are sorted first, so a reversed range still clamps, and NaN becomes the lower end.
// Rounding comes before clamping to keep the result in range; with a fractional end the result may
// therefore not be whole: in 0..2.5, 2.7 rounds to 3 and is clamped to 2.5.
float Slider::Clamp(float v) const {
  float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
  if (std::isnan(v)) v = lo;
  if (wholeNumbers_) v = std::round(v);
  return Mathf::Clamp(v, lo, hi);
}

void Slider::Set(float v, bool notify) {
  float nv = Clamp(v);
  bool changed = nv != value_;
  value_ = nv;
  // Runs even when the value is unchanged, because the range may have moved: at value 5, raising
  // the maximum from 10 to 20 drops the share from 0.5 to 0.25. It also precedes the event, so
  // listeners find the slider up to date.
  UpdateVisuals();
  if (changed && notify) onValueChanged.InvokeFrom(gameObject().path(), value_);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }
// Moving an end can move the value and notify. Taking 0..1 at 0.5 to 10..20, minimum first, passes
// through a reversed range: the value is clamped to 1, then SetMaxValue(20) lifts it to 10, so
// listeners are called twice.
void Slider::SetMinValue(float v) {
  minValue_ = v;
  Set(value_, true);
}
void Slider::SetMaxValue(float v) {
  maxValue_ = v;
  Set(value_, true);
}
// Switching on rounds the current value and notifies if that changes it (2.6 becomes 3); switching
// off does not bring the fraction back.
void Slider::SetWholeNumbers(bool on) {
  wholeNumbers_ = on;
  Set(value_, true);
}

float Slider::normalizedValue() const {
  if (minValue_ == maxValue_) return 0;
  return Mathf::InverseLerp(minValue_, maxValue_, value_);
}

// In a range of 10..20, 0.25 gives 12.5, which Set then rounds to 13 if wholeNumbers is on.
void Slider::SetNormalizedValue(float t) { SetValue(minValue_ + (maxValue_ - minValue_) * Mathf::Clamp01(t)); }

void Slider::UpdateVisuals() {
  const float t = normalizedValue();
  const int axis = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
  // Anchors count from the left and the bottom, so the two directions that start at the right or
  // top are the reversed ones.
  const bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  auto set = [axis](Vector2& v, float x) { (axis == 0 ? v.x : v.y) = x; };
  if (RectTransform* fill = fillRect.get()) {
    Image* img = fill->GetComponent<Image>();
    // A Filled image keeps its rectangle and shows the share by its fill amount. The slider's
    // direction plays no part here; the image's own fill method and origin decide which way it
    // grows.
    if (img && img->type == ImageType::Filled) {
      img->SetFillAmount(t);
    } else {
      // The fill spans the other axis fully. At a share of 0.3 it covers 0 to 0.3 along the
      // slider, or 0.7 to 1 when reversed.
      Vector2 lo{0, 0}, hi{1, 1};
      if (reverse) set(lo, 1 - t);
      else set(hi, t);
      fill->SetAnchors(lo, hi);
    }
  }
  // Both anchors meet at one point along the slider, so the handle's length there comes from its
  // sizeDelta while it stretches with the parent across it.
  if (RectTransform* handle = handleRect.get()) {
    Vector2 lo{0, 0}, hi{1, 1};
    set(lo, reverse ? 1 - t : t);
    set(hi, reverse ? 1 - t : t);
    handle->SetAnchors(lo, hi);
  }
}

// Button -------------------------------------------------------------------------------------

void Button::Reflect(TypeBuilder<Button>& r) {
  r.Field("interactable", &Button::interactable);
  r.Field("onClick", &Button::onClick);
  r.Field("targetGraphic", &Button::targetGraphic);
  r.Field("normalColor", &Button::normalColor);
  r.Field("pressedColor", &Button::pressedColor);
  r.Field("disabledColor", &Button::disabledColor);
  r.Validate([](Button& b, Validator& v) { ValidateCalls(b.onClick, "onClick", v); });
}

// TryGet keeps a mere query from creating an event system; without one, nothing is pressed.
bool Button::isPressed() const {
  auto* es = world().TryGet<EventSystem>();
  return es && es->pressedButton() == this;
}

bool Button::IsInteractable() const { return interactable && CanvasGroup::IsInteractable(gameObject()); }

Color Button::CurrentTint() const {
  // Tested first, so a locked button looks disabled even while held or focused.
  if (!IsInteractable()) return disabledColor;
  // The button Tab moved to shows as pressed, so a player on the keyboard sees it.
  auto* keys = world().TryGet<ButtonKeys>();
  return isPressed() || (keys && keys->focused() == this) ? pressedColor : normalColor;
}

// May be null when no target is set and the object has no graphic, so callers must check.
Graphic* Button::graphic() const {
  if (targetGraphic) return targetGraphic.get();
  return GetComponent<Graphic>();
}

// Graphic is the base of Image and Text, and PersistentCall an element of event lists, so both are
// registered as structs and not as components.
SG_REGISTER_STRUCT(PersistentCall)
SG_REGISTER_STRUCT(Graphic)
SG_REGISTER_COMPONENT(Image)
SG_REGISTER_COMPONENT(Text)
SG_REGISTER_COMPONENT(TextMesh)
SG_REGISTER_COMPONENT(Outline)
// Here rather than beside its class: the static library would leave that file out.
SG_REGISTER_COMPONENT(ShowWhile)
SG_REGISTER_COMPONENT(Slider)
SG_REGISTER_COMPONENT(Button)

}  // namespace sg
