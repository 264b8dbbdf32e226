#include "platform/ui_keys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/test_world.h"
#include "platform/event_system.h"
#include "platform/input.h"
#include "platform/scripted_input.h"
#include "platform/ui_widgets.h"

namespace sg::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A menu at 540 x 960 (canvas scale 0.5): a small settings button at the top left, a wide
// start button, a smaller modes button and a larger button that is locked; a small side
// button on a canvas drawn over the menu; a popup canvas over both with a backdrop, a claim
// button and a "no thanks" link.
constexpr const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "SettingsButton", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1],
      "anchoredPosition": [100, -100], "sizeDelta": [120, 120]}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "Start", "components": [{"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
      "anchoredPosition": [0, 500], "sizeDelta": [600, 200]}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "Modes", "components": [{"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
      "anchoredPosition": [0, 250], "sizeDelta": [400, 150]}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "Locked", "components": [{"type": "RectTransform", "anchoredPosition": [0, 300], "sizeDelta": [800, 300]},
      {"type": "Image"}, {"type": "Button", "interactable": false}]}
  ]},
  {"name": "Side", "components": [{"type": "Canvas", "sortingOrder": 3}], "children": [
    {"name": "Daily", "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1],
      "anchoredPosition": [-100, -300], "sizeDelta": [140, 140]}, {"type": "Image"}, {"type": "Button"}]}]},
  {"name": "Popup", "active": false, "components": [{"type": "Canvas", "sortingOrder": 5}], "children": [
    {"name": "Backdrop", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
      "sizeDelta": [0, 0]}, {"type": "Image", "color": [0, 0, 0, 0.5]}], "children": [
      {"name": "NoThanks", "components": [{"type": "RectTransform", "anchoredPosition": [0, -300], "sizeDelta": [300, 100]},
        {"type": "Image"}, {"type": "Button"}]},
      {"name": "Claim", "components": [{"type": "RectTransform", "anchoredPosition": [0, -100], "sizeDelta": [500, 180]},
        {"type": "Image"}, {"type": "Button"}]}]}]}
]})";

// The scene loaded, each button recording its clicks, and a hand-driven input source.
struct Menu {
  Menu() {
    auto r = w.Load(kScene, "keys.json");
    EXPECT_TRUE(r) << r.error();
    for (const char* path : {"/Canvas/SettingsButton", "/Canvas/Start", "/Canvas/Modes", "/Canvas/Locked", "/Side/Daily",
                             "/Popup/Backdrop/NoThanks", "/Popup/Backdrop/Claim"}) {
      GameObject* go = w.Find(path);
      if (go) go->GetComponent<Button>()->onClick.AddListener([this, go] { clicked.push_back(go->name()); });
    }
    bot = &Input::Of(*w).Add<ManualInput>();
    w.Frames(1);
  }
  // Presses and lets go of each chord of keys in turn; returns the buttons clicked.
  std::vector<std::string> Press(std::vector<std::vector<KeyCode>> keys) {
    clicked.clear();
    for (const auto& chord : keys) {
      for (KeyCode k : chord) bot->KeyDown(k);
      w.Frames(1);
      for (KeyCode k : chord) bot->KeyUp(k);
      w.Frames(1);
    }
    return clicked;
  }

  TestWorld w;
  ManualInput* bot = nullptr;
  std::vector<std::string> clicked;
};

TEST(ButtonKeys, EnterPressesTheMainButtonAndEscapeGoesBackOrToSettings) {
  using K = KeyCode;
  auto popup = [](Menu& m) { m.w.Find("/Popup")->SetActive(true); };
  auto none = [](Menu&) {};
  struct Case {
    const char* what;
    std::function<void(Menu&)> setUp;
    std::vector<std::vector<K>> keys;
    std::vector<std::string> clicked;
  } cases[] = {
      {"Enter on the menu: the largest button in reach (the locked one is larger, the side canvas is in front)",
       none, {{K::Return}}, {"Start"}},
      {"Space likewise", none, {{K::Space}}, {"Start"}},
      {"Escape with no back button opens the settings", none, {{K::Escape}}, {"SettingsButton"}},
      {"a popup covers the menu: its main button", popup, {{K::Return}}, {"Claim"}},
      {"and its back button", popup, {{K::Escape}}, {"NoThanks"}},
      {"Tab focuses in reading order, Enter presses the focus", none, {{K::Tab}, {K::Return}}, {"SettingsButton"}},
      {"Tab twice: the side button, across canvases", none, {{K::Tab}, {K::Tab}, {K::Return}}, {"Daily"}},
      {"Tab three times", none, {{K::Tab}, {K::Tab}, {K::Tab}, {K::Return}}, {"Start"}},
      {"Shift+Tab from no focus: the last", none, {{K::LeftShift, K::Tab}, {K::Return}}, {"Modes"}},
      {"Tab wraps round", none, {{K::Tab}, {K::Tab}, {K::Tab}, {K::Tab}, {K::Tab}, {K::Return}}, {"SettingsButton"}},
      {"a focus the popup covered is passed over", [&](Menu& m) {
         m.Press({{K::Tab}});
         popup(m);
       }, {{K::Return}}, {"Claim"}},
      {"nothing in reach: nothing pressed", [](Menu& m) {
         m.w.Find("/Canvas")->SetActive(false);
         m.w.Find("/Side")->SetActive(false);
       },
       {{K::Return}, {K::Escape}}, {}},
  };
  for (const Case& c : cases) {
    Menu m;
    c.setUp(m);
    m.w.Frames(1);
    EXPECT_EQ(m.Press(c.keys), c.clicked) << c.what;
  }
}

TEST(ButtonKeys, AKeyDragNeverPressesAButtonAndAPressedKeyHoldsNothing) {
  Menu m;
  // The pointer rests on START (250 px up, 100 px tall); an arrow key tapped presses and lets
  // go right there.
  m.bot->MouseMove({270, 250});
  m.w.Frames(1);
  ASSERT_EQ(EventSystem::Of(*m.w).Raycast({270, 250}).button, m.w.Find("/Canvas/Start")->GetComponent<Button>());
  EXPECT_THAT(m.Press({{KeyCode::RightArrow}}), IsEmpty());
  EXPECT_EQ(EventSystem::Of(*m.w).pressedButton(), nullptr);

  // Enter held after it pressed START does not hold the pointer down.
  m.clicked.clear();
  m.bot->KeyDown(KeyCode::Return);
  m.w.Frames(4);
  EXPECT_THAT(m.clicked, ElementsAre("Start"));
  EXPECT_FALSE(Input::Of(*m.w).primaryPointerHeld());
}

}  // namespace
}  // namespace sg::test
