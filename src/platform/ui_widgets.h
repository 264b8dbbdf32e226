// Interface widgets as data: images (with fill), texts on the screen and in the world,
// sliders and buttons. The renderer draws them; the event system clicks buttons.
//
// Buttons are bound in scene data to a component's method by name:
//   {"type": "Button", "onClick": [{"target": "/UI", "component": "Menu", "method": "Play"},
//                                  {"target": "/Shop", "method": "Buy", "arg": 2}]}
// "component" is optional (the first component of the target that has the method is called)
// and "arg" may be an integer, a number, a string or a boolean. Bindings are checked when the
// scene loads and again when called; code adds listeners with onClick.AddListener.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/field_traits.h"
#include "platform/vecmath.h"

namespace sg {

class RectTransform;

// The argument a bound call passes: absent, an integer, a number, a string or a boolean.
struct CallArgument {
  MethodArg value;
};

template <>
struct FieldTraits<CallArgument> {
  static std::string Name() { return "argument"; }
  static void Load(CallArgument& v, const Json& j, LoadContext& ctx);
  static Json Dump(const CallArgument& v);
  static void Copy(CallArgument& d, const CallArgument& s, const CloneMap&) { d = s; }
};

// One call bound in scene data.
struct PersistentCall {
  static void Reflect(TypeBuilder<PersistentCall>& r);
  Ref<GameObject> target;
  std::string component;  // type name; empty: the first component that has the method
  std::string method;
  CallArgument arg;

  // Calls it now; warns and returns false when the target, component or method is missing.
  bool Invoke(const std::string& context) const;
  // What is wrong with the binding, or "" (used by the scene checks).
  std::string Problem() const;
};

// Calls bound in scene data followed by listeners added in code.
template <typename... A>
class UiEvent {
 public:
  using Listener = std::function<void(A...)>;

  std::vector<PersistentCall> calls;

  // Returns an id for RemoveListener.
  int AddListener(Listener fn) {
    listeners_.push_back({++nextId_, std::move(fn)});
    return nextId_;
  }
  void RemoveListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }

  // Listeners added or removed during the call take effect from the next one.
  void Invoke(A... args) const { InvokeFrom(std::string(), args...); }
  // context names the sender (a button's path) in warnings.
  void InvokeFrom(const std::string& context, A... args) const {
    for (const PersistentCall& c : calls) c.Invoke(context);
    auto copy = listeners_;
    for (auto& l : copy) l.second(args...);
  }

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 0;
};

template <typename... A>
struct FieldTraits<UiEvent<A...>> {
  static std::string Name() { return "array of calls"; }
  static void Load(UiEvent<A...>& v, const Json& j, LoadContext& ctx) {
    FieldTraits<std::vector<PersistentCall>>::Load(v.calls, j, ctx);
  }
  static Json Dump(const UiEvent<A...>& v) { return FieldTraits<std::vector<PersistentCall>>::Dump(v.calls); }
  static void Copy(UiEvent<A...>& d, const UiEvent<A...>& s, const CloneMap& m) {
    FieldTraits<std::vector<PersistentCall>>::Copy(d.calls, s.calls, m);
  }
};

// Anything drawn on a canvas: a tint and whether it catches the pointer.
class Graphic : public Component {
 public:
  static void Reflect(TypeBuilder<Graphic>& r);
  Color color = Color::white();
  bool raycastTarget = true;
  // Meant to lie under or over other panels' elements (a veil, a shade, a full-screen tint):
  // the layout check lets it overlap them.
  bool backdrop = false;

  // The tint with the alpha of the canvas groups above.
  Color DrawColor() const;
};

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic {
 public:
  static void Reflect(TypeBuilder<Image>& r);

  std::string sprite;  // name of a picture; empty draws a plain rectangle
  ImageType type = ImageType::Simple;  // scene data: "imageType" (the key "type" names the component)
  FillMethod fillMethod = FillMethod::Radial360;
  // Where the fill starts: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; radial
  // fills 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  void Awake() override;

  // Share of a Filled image shown, 0..1.
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float v);
  void SetSprite(std::string name) { sprite = std::move(name); }

 private:
  float fillAmount_ = 1;
};

// Where text sits in its box (and, for world texts, around its anchor point).
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                        LowerLeft, LowerCenter, LowerRight };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

// Text on a canvas. Texts do not catch the pointer unless raycastTarget is set, so a caption
// never blocks the button it lies on.
class Text : public Graphic {
 public:
  static void Reflect(TypeBuilder<Text>& r);
  Text() { raycastTarget = false; }

  std::string text;
  std::string font;  // empty: the game's default font
  int fontSize = 36;
  bool bold = false;
  bool italic = false;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  float lineSpacing = 1;
  bool outline = false;
  Color outlineColor = Color(0, 0, 0, 1);
  // Best fit shrinks or grows the size between minSize and maxSize to fit the box.
  bool bestFit = false;
  int minSize = 10;
  int maxSize = 40;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;

  void SetText(std::string t) { text = std::move(t); }
};

// Text in the 3D world (gate values, floating labels), facing along its object's forward axis.
class TextMesh : public Component {
 public:
  static void Reflect(TypeBuilder<TextMesh>& r);
  std::string text;
  std::string font;
  int fontSize = 0;  // 0: the font's own size
  float characterSize = 1;  // world units per font unit
  float lineSpacing = 1;
  Color color = Color::white();
  TextAnchor anchor = TextAnchor::MiddleCenter;
  enum class Alignment { Left, Center, Right } alignment = Alignment::Center;
  bool bold = false;

  void SetText(std::string t) { text = std::move(t); }
};

// An outline around a graphic on the same object (switched on and off by the game).
class Outline : public Component {
 public:
  static void Reflect(TypeBuilder<Outline>& r);
  Color effectColor = Color(0, 0, 0, 0.5f);
  Vector2 effectDistance = Vector2(1, -1);
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value between minValue and maxValue shown by a fill rectangle and a handle. The game
// moves sliders from code; the pointer does not drag them.
class Slider : public Component {
 public:
  static void Reflect(TypeBuilder<Slider>& r);

  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  SliderDirection direction = SliderDirection::LeftToRight;
  bool interactable = true;
  // Called with the new value whenever it changes.
  UiEvent<float> onValueChanged;

  void Awake() override;

  float value() const { return value_; }
  // Clamped to the range (and rounded with wholeNumbers); updates the fill and handle.
  void SetValue(float v);
  // Sets without calling onValueChanged.
  void SetValueWithoutNotify(float v);
  float minValue() const { return minValue_; }
  float maxValue() const { return maxValue_; }
  void SetMinValue(float v);
  void SetMaxValue(float v);
  bool wholeNumbers() const { return wholeNumbers_; }
  void SetWholeNumbers(bool on);
  // Value as a share of the range, 0..1 (0 when the range is empty).
  float normalizedValue() const;
  void SetNormalizedValue(float t);

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
  float Clamp(float v) const;

  float minValue_ = 0, maxValue_ = 1, value_ = 0;
  bool wholeNumbers_ = false;
};

class Button : public Component {
 public:
  static void Reflect(TypeBuilder<Button>& r);

  bool interactable = true;
  UiEvent<> onClick;
  // Tints the renderer multiplies into the target graphic (the Image on this object by default).
  Ref<Graphic> targetGraphic;
  Color normalColor = Color::white();
  Color pressedColor = Color(0.78f, 0.78f, 0.78f, 1);
  Color disabledColor = Color(0.78f, 0.78f, 0.78f, 0.5f);

  // Held down by the pointer right now.
  bool isPressed() const;
  // interactable, and not locked by a canvas group above.
  bool IsInteractable() const;
  Color CurrentTint() const;
  Graphic* graphic() const;
};

}  // namespace sg

SG_ENUM_NAMES(sg::ImageType, {"Simple", sg::ImageType::Simple}, {"Sliced", sg::ImageType::Sliced},
              {"Tiled", sg::ImageType::Tiled}, {"Filled", sg::ImageType::Filled})
SG_ENUM_NAMES(sg::FillMethod, {"Horizontal", sg::FillMethod::Horizontal}, {"Vertical", sg::FillMethod::Vertical},
              {"Radial90", sg::FillMethod::Radial90}, {"Radial180", sg::FillMethod::Radial180},
              {"Radial360", sg::FillMethod::Radial360})
SG_ENUM_NAMES(sg::TextAnchor, {"UpperLeft", sg::TextAnchor::UpperLeft}, {"UpperCenter", sg::TextAnchor::UpperCenter},
              {"UpperRight", sg::TextAnchor::UpperRight}, {"MiddleLeft", sg::TextAnchor::MiddleLeft},
              {"MiddleCenter", sg::TextAnchor::MiddleCenter}, {"MiddleRight", sg::TextAnchor::MiddleRight},
              {"LowerLeft", sg::TextAnchor::LowerLeft}, {"LowerCenter", sg::TextAnchor::LowerCenter},
              {"LowerRight", sg::TextAnchor::LowerRight})
SG_ENUM_NAMES(sg::HorizontalWrapMode, {"Wrap", sg::HorizontalWrapMode::Wrap},
              {"Overflow", sg::HorizontalWrapMode::Overflow})
SG_ENUM_NAMES(sg::VerticalWrapMode, {"Truncate", sg::VerticalWrapMode::Truncate},
              {"Overflow", sg::VerticalWrapMode::Overflow})
SG_ENUM_NAMES(sg::TextMesh::Alignment, {"Left", sg::TextMesh::Alignment::Left},
              {"Center", sg::TextMesh::Alignment::Center}, {"Right", sg::TextMesh::Alignment::Right})
SG_ENUM_NAMES(sg::SliderDirection, {"LeftToRight", sg::SliderDirection::LeftToRight},
              {"RightToLeft", sg::SliderDirection::RightToLeft}, {"BottomToTop", sg::SliderDirection::BottomToTop},
              {"TopToBottom", sg::SliderDirection::TopToBottom})
