/*
 * Drives the canvas UI end to end: layout, hit testing, clicks, bindings loaded from scene JSON,
 * widgets, tweens and components that show or hide objects. The tests load a scene into a
 * TestWorld, usually run a frame so that layout settles, change something and then read
 * rectangles, raycast hits or recorded calls. A click goes from a ManualInput or
 * EventSystem::Press to a Button, whose onClick calls the reflected methods of UiClickLog; the log
 * they fill is what the click tests compare. Screen points are in pixels, and at the default
 * screen one canvas unit is half a pixel.
 */
#include "platform/ui.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/test_world.h"
#include "platform/camera.h"
#include "platform/event_system.h"
#include "platform/field_traits.h"
#include "platform/input.h"
#include "platform/offscreen_indicator.h"
#include "platform/scripted_input.h"
#include "platform/ui_tweens.h"
#include "platform/ui_widgets.h"

namespace sg::test {

// Records the calls that buttons make on it.
class UiClickLog : public Component {
 public:
  // Makes the methods reachable by name, which is how the "method" field of an onClick entry finds
  // them. Between them they cover a call without an argument and one for each argument kind a
  // binding can carry: integer, number, string and true/false.
  static void Reflect(TypeBuilder<UiClickLog>& r) {
    r.Method("Hit", &UiClickLog::Hit);
    r.Method("Count", &UiClickLog::Count);
    r.Method("Scale", &UiClickLog::Scale);
    r.Method("Say", &UiClickLog::Say);
    r.Method("Flag", &UiClickLog::Flag);
  }
  void Hit() { log.push_back("Hit"); }
  void Count(int n) { log.push_back("Count " + std::to_string(n)); }
  // std::to_string prints six decimals, so 1.5 becomes "1.500000" and the first four characters
  // give "1.50".
  void Scale(float f) { log.push_back("Scale " + std::to_string(f).substr(0, 4)); }
  void Say(std::string s) { log.push_back("Say " + s); }
  void Flag(bool b) { log.push_back(b ? "Flag on" : "Flag off"); }
  std::vector<std::string> log;
};
SG_REGISTER_COMPONENT(UiClickLog)

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// At the default 540 x 960 screen a 1080 x 1920 canvas has scale 0.5: canvas units are half
// pixels. Left and Right are 150 px squares centred at (120, 480) and (420, 480).
constexpr const char* kMenu = R"({"objects": [
  {"name": "Game", "components": [{"type": "UiClickLog"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Start", "components": [
      {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "anchoredPosition": [0, 300],
       "sizeDelta": [400, 200]},
      {"type": "Image", "sprite": "button"},
      {"type": "Button", "onClick": [{"target": "/Game", "method": "Hit"},
                                     {"target": "/Game", "component": "UiClickLog", "method": "Count", "arg": 3}]}],
     "children": [{"name": "Label", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       {"type": "Text", "text": "START"}]}]},
    {"name": "Left", "components": [{"type": "RectTransform", "anchoredPosition": [-300, 0], "sizeDelta": [300, 300]},
      {"type": "Image"}, {"type": "Button", "onClick": [{"target": "/Game", "method": "Say", "arg": "left"}]}]},
    {"name": "Ghost", "components": [{"type": "RectTransform", "anchoredPosition": [-300, 0], "sizeDelta": [300, 300]},
      {"type": "Image", "raycastTarget": false}]},
    {"name": "Cover", "active": false, "components": [
      {"type": "RectTransform", "anchoredPosition": [-300, 0], "sizeDelta": [300, 300]}, {"type": "Image"}]},
    {"name": "Right", "components": [{"type": "RectTransform", "anchoredPosition": [300, 0], "sizeDelta": [300, 300]},
      {"type": "Image"}, {"type": "Button", "onClick": [{"target": "/Game", "method": "Scale", "arg": 1.5}]}],
     "children": [{"name": "Badge", "components": [
       {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "sizeDelta": [60, 60]},
       {"type": "Image"}]}]}
  ]},
  {"name": "Popup", "active": false, "components": [{"type": "Canvas", "sortingOrder": 5}], "children": [
    {"name": "Panel", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
       "sizeDelta": [0, 0]}, {"type": "Image", "color": [0, 0, 0, 0.5]}],
     "children": [{"name": "Ok", "components": [{"type": "RectTransform", "sizeDelta": [200, 200]},
       {"type": "Button", "onClick": [{"target": "/Game", "method": "Flag", "arg": true}]}]}]}]}
]})";

void ExpectRect(Rect r, Rect e, const char* what) {
  EXPECT_NEAR(r.x, e.x, 1e-3f) << what;
  EXPECT_NEAR(r.y, e.y, 1e-3f) << what;
  EXPECT_NEAR(r.width, e.width, 1e-3f) << what;
  EXPECT_NEAR(r.height, e.height, 1e-3f) << what;
}

// Each test gets a world of its own with kMenu loaded. log points into the component on /Game, so
// it is valid only while that object lives; the test that destroys /Game loads its own world
// instead.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto r = w.Load(kMenu, "menu.json");
    ASSERT_TRUE(r) << r.error();
    log = &w.Find("/Game")->GetComponent<UiClickLog>()->log;
    w.Frames(1);
  }
  EventSystem& es() { return EventSystem::Of(*w); }
  RectTransform* Rt(const char* path) { return w.Find(path)->GetComponent<RectTransform>(); }
  std::string HitButton(Vector2 p) {
    UiHit h = es().Raycast(p);
    return h.button ? h.button->gameObject().name() : (h ? "(" + h.object->name() + ")" : "-");
  }
  // Adds the input source on first use and hands back the same one afterwards, so that a sequence
  // such as Down, Move and Up comes from a single pointer.
  ManualInput& Bot() {
    if (!bot_) bot_ = &Input::Of(*w).Add<ManualInput>();
    return *bot_;
  }

  TestWorld w;
  std::vector<std::string>* log = nullptr;
  ManualInput* bot_ = nullptr;
};

TEST_F(UiTest, RectsFollowAnchorsPivotAndTheCanvasScale) {
  Canvas* canvas = w.Find("/Canvas")->GetComponent<Canvas>();
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
  ExpectRect(canvas->rect(), {-540, -960, 1080, 1920}, "canvas");
  // Anchored at bottom centre, canvas point (540, 0), and offset by 300: the 400 x 200 box is
  // centred at (540, 300) and starts at (340, 200). Scale 0.5 makes that (170, 100) and 200 x 100
  // pixels.
  ExpectRect(Rt("/Canvas/Start")->screenRect(), {170, 100, 200, 100}, "start in pixels");
  ExpectRect(Rt("/Canvas/Start")->canvasRect(), {340, 200, 400, 200}, "start in canvas units");
  ExpectRect(Rt("/Canvas/Start/Label")->screenRect(), {170, 100, 200, 100}, "stretched label");
  // Right's top right corner is at (420 + 75, 480 + 75) = (495, 555); the 30 px badge is centred
  // there, and so sticks out 15 px beyond the button.
  ExpectRect(Rt("/Canvas/Right/Badge")->screenRect(), {480, 540, 30, 30}, "corner badge");
  EXPECT_EQ(w.Find("/Canvas/Start")->transform().position(), Vector3(270, 150, 0));  // world = pixels

  // A scale punch grows the rectangle about the pivot.
  w.Find("/Canvas/Start")->transform().SetLocalScale({1.5f, 1.5f, 1});
  ExpectRect(Rt("/Canvas/Start")->screenRect(), {120, 75, 300, 150}, "punched");
  w.Find("/Canvas/Start")->transform().SetLocalScale({1, 1, 1});

  // A square screen: half the width ratio, half the height ratio, in log space.
  Screen::Of(*w).width = 1080;
  Screen::Of(*w).height = 1080;
  w.Frames(1);
  // Averaging the logs of two ratios equals the square root of their product: sqrt(1 * 0.5625) =
  // 0.75. The button then measures 300 x 150 and starts at (390, 150).
  float expected = std::sqrt(1.0f * (1080.0f / 1920.0f));
  EXPECT_NEAR(canvas->scaleFactor(), expected, 1e-5f);
  ExpectRect(Rt("/Canvas/Start")->screenRect(), {540 - 200 * expected, 200 * expected, 400 * expected, 200 * expected},
             "square screen");
}

TEST_F(UiTest, SettersAndTransformMovesKeepLayoutAndPositionInStep) {
  RectTransform* start = Rt("/Canvas/Start");
  // Takes effect at once, with no frame in between: (540 + 100, 400) in canvas units is (320, 200)
  // in pixels.
  start->SetAnchoredPosition({100, 400});
  EXPECT_EQ(w.Find("/Canvas/Start")->transform().position(), Vector3(320, 200, 0));
  // Put over a world point by its transform (how labels follow 3D objects): kept there.
  w.Find("/Canvas/Start")->transform().SetPosition({400, 700, 0});
  w.Frames(2);
  EXPECT_EQ(w.Find("/Canvas/Start")->transform().position(), Vector3(400, 700, 0));
  // The move has to be taken over into the anchored position, or the next layout would pull the
  // button back. In canvas units the point is (800, 1400), and less the anchor at (540, 0) that
  // leaves (260, 1400).
  EXPECT_NEAR(start->anchoredPosition.x, 260, 1e-3f);
  EXPECT_NEAR(start->anchoredPosition.y, 1400, 1e-3f);
  // A field written directly applies at the next layout, and the stretched child follows.
  start->sizeDelta = {200, 100};
  w.Frames(1);
  ExpectRect(Rt("/Canvas/Start/Label")->screenRect(), {350, 675, 100, 50}, "child follows");
}

// Describes what a ray at p meets as text for the table: the button's name, the object's name in
// brackets if something without a button took the ray, or "-" for nothing.
std::string HitIn(TestWorld& tw, Vector2 p) {
  UiHit h = EventSystem::Of(*tw).Raycast(p);
  return h.button ? h.button->gameObject().name() : (h ? "(" + h.object->name() + ")" : "-");
}

TEST(UiHitTest, TopmostTargetTakesThePointer) {
  using Setup = std::function<void(TestWorld&)>;
  // setup changes the loaded scene, at is a screen point in pixels. (120, 480) is the centre of
  // Left and (270, 150) that of Start; (505, 565) lies outside Right's square, which ends at (495,
  // 555), but inside its badge.
  struct Case {
    const char* name;
    Setup setup;
    Vector2 at;
    const char* expect;
  } cases[] = {
      {"plain button", [](TestWorld&) {}, {120, 480}, "Left"},
      {"caption text passes to its button", [](TestWorld&) {}, {270, 150}, "Start"},
      {"child image beyond the button's edge clicks it", [](TestWorld&) {}, {505, 565}, "Right"},
      {"nothing there", [](TestWorld&) {}, {270, 800}, "-"},
      {"later sibling image blocks", [](TestWorld& t) { t.Find("/Canvas/Cover")->SetActive(true); }, {120, 480},
       "(Cover)"},
      {"disabled image does not block",
       [](TestWorld& t) {
         t.Find("/Canvas/Cover")->SetActive(true);
         t.Find("/Canvas/Cover")->GetComponent<Image>()->SetEnabled(false);
       },
       {120, 480}, "Left"},
      {"higher sorting order covers the lower canvas", [](TestWorld& t) { t.Find("/Popup")->SetActive(true); },
       {120, 480}, "(Panel)"},
      {"button without a graphic is hit by its rect", [](TestWorld& t) { t.Find("/Popup")->SetActive(true); },
       {270, 480}, "Ok"},
      {"same order: the newer canvas is on top",
       [](TestWorld& t) {
         // The scene gives the popup order 5; with 0 it ties with the menu canvas, which names no
         // order, and its later place in the scene decides.
         t.Find("/Popup")->GetComponent<Canvas>()->sortingOrder = 0;
         t.Find("/Popup")->SetActive(true);
       },
       {120, 480}, "(Panel)"},
      {"lower sorting order lies beneath",
       [](TestWorld& t) {
         t.Find("/Popup")->GetComponent<Canvas>()->sortingOrder = -1;
         t.Find("/Popup")->SetActive(true);
       },
       {120, 480}, "Left"},
      {"group that lets rays through",
       [](TestWorld& t) {
         t.Find("/Popup")->SetActive(true);
         t.Find("/Popup")->AddComponent<CanvasGroup>()->blocksRaycasts = false;
       },
       {120, 480}, "Left"},
      {"inactive button", [](TestWorld& t) { t.Find("/Canvas/Left")->SetActive(false); }, {120, 480}, "-"},
      {"disabled button leaves a blocking image",
       [](TestWorld& t) { t.Find("/Canvas/Left")->GetComponent<Button>()->SetEnabled(false); }, {120, 480},
       "(Left)"},
      {"inactive parent", [](TestWorld& t) { t.Find("/Canvas")->SetActive(false); }, {270, 150}, "-"},
      {"moved by its transform", [](TestWorld& t) { t.Find("/Canvas/Start")->transform().SetPosition({270, 800, 0}); },
       {270, 800}, "Start"},
  };
  for (const Case& c : cases) {
    TestWorld t;
    ASSERT_TRUE(t.Load(kMenu));
    t.Frames(1);
    // Runs after the frame and just before the raycast, so the hit test has to see switched, moved
    // and re-ordered objects without waiting for another layout. Setups are not undone, hence the
    // new world for each case.
    c.setup(t);
    EXPECT_EQ(HitIn(t, c.at), c.expect) << c.name;
  }
}

TEST_F(UiTest, PointerClickCallsTheBoundMethodsWithTheirArguments) {
  Bot().Tap({270, 150});
  // A tap needs one frame for the press and one for the release; the two taps queued in a row
  // further down therefore take four frames.
  w.Frames(2);
  EXPECT_THAT(*log, ElementsAre("Hit", "Count 3"));
  log->clear();
  Bot().Tap({420, 480});
  Bot().Tap({120, 480});  // waits for the first tap to end
  w.Frames(4);
  EXPECT_THAT(*log, ElementsAre("Scale 1.50", "Say left"));
}

TEST_F(UiTest, ClickNeedsPressAndReleaseOnTheSameInteractableButton) {
  int code = 0;
  w.Find("/Canvas/Left")->GetComponent<Button>()->onClick.AddListener([&] { ++code; });
  Bot().Down({120, 480});
  w.Frames(1);
  EXPECT_TRUE(w.Find("/Canvas/Left")->GetComponent<Button>()->isPressed());
  Bot().Move({420, 480});
  Bot().Up({420, 480});
  w.Frames(2);
  EXPECT_TRUE(log->empty());  // released over another button
  Bot().Down({120, 480});
  w.Frames(1);
  // The pointer stays on the button, so this switch is the one thing that stops the click:
  // interactable has to be looked at on release.
  w.Find("/Canvas/Left")->GetComponent<Button>()->interactable = false;
  Bot().Up({120, 480});
  w.Frames(1);
  EXPECT_TRUE(log->empty());  // turned off while held
  EXPECT_EQ(code, 0);
  w.Find("/Canvas/Left")->GetComponent<Button>()->interactable = true;
  Bot().Tap({120, 480});
  w.Frames(2);
  EXPECT_THAT(*log, ElementsAre("Say left"));
  EXPECT_EQ(code, 1);  // code listeners run after the bound calls
}

TEST_F(UiTest, PressByPathActsAsAPlayerWould) {
  struct Case {
    const char* path;
    std::function<void()> setup;
    PressOutcome expect;
  } cases[] = {
      {"/Canvas/Start", [] {}, PressOutcome::Clicked},
      {"/Canvas/Nope", [] {}, PressOutcome::NotFound},
      {"/Canvas/Ghost", [] {}, PressOutcome::NoButton},
      {"/Canvas/Left", [&] { w.Find("/Canvas/Cover")->SetActive(true); }, PressOutcome::Blocked},
      {"/Canvas/Left", [&] { w.Find("/Canvas/Left")->GetComponent<Button>()->interactable = false; },
       PressOutcome::NotInteractable},
      {"/Popup/Panel/Ok", [] {}, PressOutcome::Inactive},
      {"/Canvas/Start", [&] { Rt("/Canvas/Start")->SetAnchoredPosition({0, -500}); }, PressOutcome::OffScreen},
      {"/Canvas/Right", [&] { w.Find("/Canvas")->AddComponent<CanvasGroup>()->interactable = false; },
       PressOutcome::NotInteractable},
  };
  for (const Case& c : cases) {
    // Unlike the hit-test table, these cases share one world and their setups pile up, so order
    // matters. Cover is still active when Left is made non-interactable, which shows that
    // NotInteractable is reported ahead of Blocked.
    c.setup();
    PressOutcome got = es().Press(c.path);
    EXPECT_EQ(got, c.expect) << c.path << ": " << PressOutcomeName(got);
  }
  // The first case alone reaches the methods; the other seven outcomes must leave the log as it
  // was.
  EXPECT_THAT(*log, ElementsAre("Hit", "Count 3"));
}

TEST_F(UiTest, PointerOverUi) {
  Bot().MouseMove({120, 480});
  w.Frames(1);
  EXPECT_TRUE(es().IsPointerOverUI());
  Bot().MouseMove({270, 800});
  w.Frames(1);
  EXPECT_FALSE(es().IsPointerOverUI());
  EXPECT_TRUE(es().IsPointerOverUI({505, 565}));
}

TEST(UiBindingTest, BadBindingsFailTheLoadAtTheirLine) {
  struct Case {
    const char* button;
    const char* expect;
  } cases[] = {
      {R"({"type": "Button", "onClick": [{"target": "/Game", "method": "Hti"}]})",
       "ui.json:3: /Canvas/B Button.onClick: call 0: no component of /Game has a method \"Hti\""},
      {R"({"type": "Button", "onClick": [{"target": "/Game", "component": "UiClickLogg", "method": "Hit"}]})",
       "call 0: unknown component type \"UiClickLogg\""},
      {R"({"type": "Button", "onClick": [{"target": "/Game", "component": "Image", "method": "Hit"}]})",
       "call 0: Image has no method \"Hit\""},
      {R"({"type": "Button", "onClick": [{"target": "/Game", "method": "Hit"}, {"target": "/Game", "method": "Say", "arg": 4}]})",
       "call 1: \"Say\" takes a string, not an integer"},
      {R"({"type": "Button", "onClick": [{"target": "/Game", "method": "Count", "arg": [1]}]})",
       "onClick[0].arg: expected an integer, a number, a string or true/false"},
      {R"({"type": "Button", "onClick": [{"method": "Hit"}]})", "onClick[0].target: required field is missing"},
      {R"({"type": "Button", "onClick": [{"target": "/Nowhere", "method": "Hit"}]})", "no object at \"/Nowhere\""},
  };
  for (const Case& c : cases) {
    // The button under test stands on the third line of the text, which is where the 3 in
    // "ui.json:3" comes from; moving the line breaks changes the expected message.
    std::string scene = std::string(R"({"objects": [{"name": "Game", "components": [{"type": "UiClickLog"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "B", "components": [)") + c.button + "]}]}]}";
    TestWorld t;
    auto r = t.Load(scene, "ui.json");
    ASSERT_FALSE(r) << c.button;
    EXPECT_THAT(r.error(), HasSubstr(c.expect)) << c.button;
  }
}

TEST(UiBindingTest, ACallWhoseTargetIsGoneWarnsAndSkips) {
  TestWorld t;
  ASSERT_TRUE(t.Load(kMenu));
  t.Frames(1);
  t->Destroy(t.Find("/Game"));
  // Lets the destruction go through before the press; the loaded bindings then refer to an object
  // that no longer exists.
  t.Frames(1);
  EXPECT_EQ(EventSystem::Of(*t).Press("/Canvas/Start"), PressOutcome::Clicked);  // the press itself happens
  PersistentCall call;
  EXPECT_FALSE(call.Invoke("test"));
  EXPECT_EQ(call.Problem(), "it has no target object");
}

TEST(UiWidgetTest, FillAndSliderValuesStayInRange) {
  TestWorld t;
  auto r = t.Load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Bar", "components": [{"type": "RectTransform", "sizeDelta": [400, 40]},
      {"type": "Slider", "maxValue": 10, "value": 50, "fillRect": "Fill", "handleRect": "Handle"}],
     "children": [{"name": "Fill", "components": [{"type": "RectTransform", "sizeDelta": [0, 0]}]},
                  {"name": "Handle", "components": [{"type": "RectTransform", "sizeDelta": [20, 0]}]}]},
    {"name": "Filler", "components": [{"type": "Image", "fillMethod": "Horizontal", "fillAmount": 0.25}]}]}]})");
  ASSERT_TRUE(r) << r.error();
  auto* slider = t.Find("/Canvas/Bar")->GetComponent<Slider>();
  EXPECT_FLOAT_EQ(slider->value(), 10);  // clamped on load
  std::vector<float> changes;
  slider->onValueChanged.AddListener([&](float v) { changes.push_back(v); });
  struct Case {
    float set;
    float value;
  } cases[] = {{12, 10}, {-3, 0}, {2.5f, 2.5f}, {NAN, 0}};
  // A NaN falls through ordinary comparisons, so it needs handling of its own; here it has to end
  // up at 0, the lower bound.
  for (const Case& c : cases) {
    slider->SetValue(c.set);
    EXPECT_FLOAT_EQ(slider->value(), c.value) << c.set;
  }
  slider->SetValue(4);
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.4f);
  // The bar is 200 px wide and centred on x = 270, so it starts at 170. At 0.4 the fill is 80 px
  // wide and the handle sits at its end, 170 + 80 = 250.
  ExpectRect(t.Find("/Canvas/Bar/Fill")->GetComponent<RectTransform>()->screenRect(), {170, 470, 80, 20}, "fill");
  EXPECT_NEAR(t.Find("/Canvas/Bar/Handle")->transform().position().x, 250, 1e-3f);
  slider->SetMaxValue(2);
  EXPECT_FLOAT_EQ(slider->value(), 2);
  slider->SetWholeNumbers(true);
  slider->SetValue(1.6f);
  EXPECT_FLOAT_EQ(slider->value(), 2);
  // Only real changes are reported: 12 clamps to the 10 already there, and 1.6 rounds to the 2
  // left by the new maximum, so neither appears. Lowering the maximum does appear, as it moved 4
  // down to 2.
  EXPECT_THAT(changes, ElementsAre(0, 2.5f, 0, 4, 2));

  auto* img = t.Find("/Canvas/Filler")->GetComponent<Image>();
  EXPECT_FLOAT_EQ(img->fillAmount(), 0.25f);
  img->SetFillAmount(1.5f);
  EXPECT_FLOAT_EQ(img->fillAmount(), 1);
  img->SetFillAmount(-0.5f);
  EXPECT_FLOAT_EQ(img->fillAmount(), 0);

  TestWorld bad;
  // The setter clamps an amount out of range, but the same 1.5 in scene data fails the load. A
  // slider's value differs: 50 with a maximum of 10 loads and is clamped.
  auto e = bad.Load(R"({"objects": [{"name": "F", "components": [{"type": "Image", "fillAmount": 1.5}]}]})", "f.json");
  ASSERT_FALSE(e);
  EXPECT_THAT(e.error(), HasSubstr("f.json:1: /F Image.fillAmount: value 1.5 is above the maximum 1"));
}

TEST(UiWorldSpaceTest, WorldCanvasIsHitThroughItsCamera) {
  TestWorld t;
  auto r = t.Load(R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
    {"name": "Sign", "position": [0, 0, 10], "scale": [0.01, 0.01, 0.01],
     "components": [{"type": "Canvas", "renderMode": "WorldSpace", "worldCamera": "/Main Camera"},
                    {"type": "RectTransform", "sizeDelta": [400, 200]}],
     "children": [{"name": "Go", "components": [{"type": "RectTransform", "sizeDelta": [100, 100]},
       {"type": "Image"}, {"type": "Button"}]}]}]})");
  ASSERT_TRUE(r) << r.error();
  t.Frames(1);
  EXPECT_EQ(t.Find("/Sign")->transform().position(), Vector3(0, 0, 10));  // world canvases stay put
  EXPECT_EQ(HitIn(t, {270, 480}), "Go");
  Rect px = t.Find("/Sign/Go")->GetComponent<RectTransform>()->screenRect();
  EXPECT_NEAR(px.center().x, 270, 1e-2f);
  // A loose lower limit, so the test does not depend on the exact projected size; the measured
  // width then picks a point clearly past the right edge, a full width from the centre.
  EXPECT_GT(px.width, 10);
  EXPECT_EQ(HitIn(t, {270 + px.width, 480}), "-");
}

TEST(OffscreenIndicatorTest, ArrowSitsAtTheEdgeTowardsTheTargetAndHidesWhenVisible) {
  TestWorld t;
  auto r = t.Load(R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
    {"name": "Plane", "position": [0, 0, 20],
     "components": [{"type": "OffscreenIndicator", "target": ".", "arrow": "/Canvas/Arrow", "edgePadding": 40}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Arrow", "components": [{"type": "RectTransform", "sizeDelta": [60, 60]}, {"type": "Image"}]}]}]})");
  ASSERT_TRUE(r) << r.error();
  GameObject* plane = t.Find("/Plane");
  GameObject* arrow = t.Find("/Canvas/Arrow");
  t.Frames(1);
  EXPECT_FALSE(arrow->activeSelf());  // in view

  plane->transform().SetPosition({100, 0, 20});  // far to the right
  t.Frames(1);
  ASSERT_TRUE(arrow->activeSelf());
  // The padding is in pixels: 540 - 40 = 500 at the right edge, and 960 - 40 = 920 at the top edge
  // later on.
  EXPECT_NEAR(arrow->transform().position().x, 500, 1e-2f);
  EXPECT_NEAR(arrow->transform().position().y, 480, 1e-2f);
  EXPECT_NEAR(arrow->transform().eulerAngles().z, 270, 1e-2f);  // art pointing up, turned to the right

  // Dividing by a negative depth would flip the direction and send the arrow to the bottom, so a
  // target behind the camera needs its own treatment.
  plane->transform().SetPosition({0, 3, -20});  // behind and a little up: arrow at the top
  t.Frames(1);
  EXPECT_NEAR(arrow->transform().position().y, 920, 1e-2f);
  EXPECT_NEAR(arrow->transform().position().x, 270, 1e-2f);

  // Switching the component off must also take away an arrow it had put up, and switching it on
  // again brings it back while the target is still out of view.
  plane->GetComponent<OffscreenIndicator>()->SetEnabled(false);
  t.Frames(1);
  EXPECT_FALSE(arrow->activeSelf());
  plane->GetComponent<OffscreenIndicator>()->SetEnabled(true);
  t.Frames(1);
  EXPECT_TRUE(arrow->activeSelf());
}

TEST(UiTweenTest, FillSliderAndColourTweensEndExactlyAndStayInRange) {
  TestWorld t;
  auto r = t.Load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Filler", "components": [{"type": "Image", "imageType": "Filled", "fillAmount": 0.5}]},
    {"name": "Star", "components": [{"type": "Slider", "maxValue": 100}]},
    {"name": "Timer", "components": [{"type": "Text", "text": "4"}]}]}]})");
  ASSERT_TRUE(r) << r.error();
  auto* fill = t.Find("/Canvas/Filler")->GetComponent<Image>();
  auto* slider = t.Find("/Canvas/Star")->GetComponent<Slider>();
  auto* text = t.Find("/Canvas/Timer")->GetComponent<Text>();
  TweenFillAmount(*fill, 1, 0.3f).SetEase(Ease::OutBack);  // overshoots past 1 on the way
  TweenSliderValue(*slider, 40, 0.3f);
  TweenColor(*text, Color::red(), 0.3f).SetEase(Ease::Linear);
  float maxFill = 0;
  // Sampled after every frame, so an overshoot would show in maxFill. Twenty frames have to cover
  // 0.3 s, which needs a frame step of at least 0.015 s.
  for (int i = 0; i < 20; ++i) {
    t.Frames(1);
    maxFill = std::max(maxFill, fill->fillAmount());
  }
  EXPECT_FLOAT_EQ(maxFill, 1);
  EXPECT_FLOAT_EQ(fill->fillAmount(), 1);
  EXPECT_FLOAT_EQ(slider->value(), 40);
  EXPECT_EQ(text->color, Color::red());

  TweenFade(*text, 0, 1);
  t.Frames(5);
  Tweens::Of(*t).KillTarget(text->gameObject());
  float a = text->color.a;
  t.Frames(10);
  EXPECT_EQ(text->color.a, a);
  // Shows that the fade had begun; without it a frozen alpha of 1 would pass too.
  EXPECT_LT(a, 1);
}

}  // namespace
// A start-menu button shows with the menu and gives way to a panel; the hiding leaves the
// object active (code that switches it keeps working) and takes its taps away.
TEST(ShowWhileTest, ShowsOnlyWhileItsScreenIsUpAndNoPanelCoversIt) {
  // unlessShown lists a path with no object behind it: the scene must load all the same, and the
  // missing panel counts as not shown. Shop keeps the default centre position, so a ray at the
  // screen's centre meets it.
  constexpr const char* kScene = R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Menu", "components": [{"type": "RectTransform"}]},
      {"name": "Panel", "active": false, "components": [{"type": "RectTransform"}]},
      {"name": "Shop", "components": [{"type": "RectTransform", "sizeDelta": [200, 200]}, {"type": "Image"},
        {"type": "Button"},
        {"type": "ShowWhile", "whileShown": ["/Canvas/Menu"], "unlessShown": ["/Canvas/Panel", "/Canvas/Missing"]}]}]}]})";
  struct Case {
    const char* name;
    bool menu, panel, shown;
  } cases[] = {{"menu up", true, false, true},
               {"in play", false, false, false},
               {"a panel over the menu", true, true, false},
               {"menu back after the panel", true, false, true}};
  TestWorld w;
  ASSERT_TRUE(w.Load(kScene));
  GameObject* shop = w.Find("/Canvas/Shop");
  Vector2 centre = Screen::Of(*w).center();
  // The cases run in order in one world, so the last one also checks the way back from covered to
  // shown.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.Find("/Canvas/Menu")->SetActive(c.menu);
    w.Find("/Canvas/Panel")->SetActive(c.panel);
    w.Frames(1);
    EXPECT_TRUE(shop->activeSelf());
    EXPECT_EQ(CanvasGroup::EffectiveAlpha(*shop) > 0.5f, c.shown);
    EXPECT_EQ(EventSystem::Of(*w).Raycast(centre).object == shop, c.shown);
    EXPECT_EQ(shop->GetComponent<Button>()->IsInteractable(), c.shown);
  }
  // Switched on by code while the menu is away, it stays hidden from its first frame.
  w.Find("/Canvas/Menu")->SetActive(false);
  shop->SetActive(false);
  w.Frames(1);
  shop->SetActive(true);
  // No frame has run since the object was switched on, so the component must hide it as it is
  // enabled; waiting for its next update would let the button flash up for a frame.
  EXPECT_EQ(CanvasGroup::EffectiveAlpha(*shop), 0.0f);
}

}  // namespace sg::test
