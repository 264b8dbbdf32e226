#include "render/layout_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/test_world.h"
#include "platform/camera.h"
#include "render/text.h"

namespace sg::test {
namespace {

// A canvas with one panel (the top bar's level text), and what each case adds to it.
std::string Scene(const std::string& extra, bool fitInside = false) {
  return std::string(R"({"objects": [{"name": "Ui", "components": [{"type": "Canvas", "fitInside": )") +
         (fitInside ? "true" : "false") + R"(}], "children": [
    {"name": "Hud", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
     "children": [{"name": "Label", "components": [
       {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "anchoredPosition": [0, -100], "sizeDelta": [600, 110]},
       {"type": "Text", "text": "Level 1", "fontSize": 72}]}]})" +
         extra + "]}]}";
}

struct Case {
  const char* name;
  std::string extra;
  const char* finding;  // a part of the one finding expected; "" for none
  int width = 540, height = 960;
  bool fitInside = false;
};

TEST(LayoutCheck, FindsEachKindOfFaultAndOnlyThat) {
  const std::string card = R"(, {"name": "Card", "components": [
       {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "anchoredPosition": [0, -100], "sizeDelta": [500, 200]},
       {"type": "Image"BACKDROP}]})";
  auto withCard = [&](const char* backdrop) {
    std::string s = card;
    s.replace(s.find("BACKDROP"), 8, backdrop);
    return s;
  };
  const std::string veiled = R"(, {"name": "Popup", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       {"type": "Image", "color": [0, 0, 0, 0.5], "backdrop": true}],
     "children": [{"name": "Card", "components": [
       {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "anchoredPosition": [0, -100], "sizeDelta": [500, 200]},
       {"type": "Image"}]}]})";
  auto text = [](const char* t, const char* size, const char* overflow) {
    return std::string(R"(, {"name": "Box", "components": [{"type": "RectTransform", "sizeDelta": )") + size +
           R"(}, {"type": "Text", "text": ")" + t + R"(", "fontSize": 60, "horizontalOverflow": ")" + overflow + R"("}]})";
  };
  const std::string coveredButton = R"(, {"name": "Go", "components": [
       {"type": "RectTransform", "sizeDelta": [300, 120]}, {"type": "Image"}, {"type": "Button"}]},
     {"name": "Sheet", "components": [{"type": "RectTransform", "sizeDelta": [200, 200]}, {"type": "Image", "backdrop": true}]})";
  // High on a portrait screen, as the upgrade panel's level tag is.
  const std::string tag = R"(, {"name": "Tag", "components": [
       {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "anchoredPosition": [0, 1090], "sizeDelta": [600, 110]},
       {"type": "Image"}]})";
  // A greyed cover over the top bar with a label of its own where the level text is, as an
  // empty slot's "EMPTY" over its name; a see-through cover lets the name show under the label.
  auto cover = [](const char* alpha) {
    return std::string(R"(, {"name": "Cover", "components": [
       {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "anchoredPosition": [0, -100], "sizeDelta": [640, 150]},
       {"type": "Image", "color": [0.35, 0.35, 0.38, )") + alpha + R"(], "backdrop": true}],
     "children": [{"name": "Label", "components": [
       {"type": "RectTransform", "sizeDelta": [600, 110]}, {"type": "Text", "text": "EMPTY", "fontSize": 60}]}]})";
  };
  const std::vector<Case> cases = {
      {"the bare top bar", "", ""},
      {"a card of another panel over the level text", withCard(""), "overlap: /Ui/Hud/Label and /Ui/Card"},
      {"the same card marked as a backdrop", withCard(R"(, "backdrop": true)"), ""},
      {"a card over a veil that covers the top bar", veiled, ""},
      {"a label on a see-through cover over the level text", cover("0.85"),
       "overlap: /Ui/Hud/Label and /Ui/Cover/Label (shows through /Ui/Cover)"},
      {"a label on an opaque cover over the level text", cover("1"), ""},
      {"a caption wider than its box", text("A VERY LONG CAPTION", "[200, 80]", "Overflow"), "fit: /Ui/Box"},
      {"a number wrapped inside itself", text("LV 1000", "[120, 400]", "Wrap"), "breaks inside a word"},
      {"a caption that fits", text("GO", "[300, 100]", "Wrap"), ""},
      {"a button under another panel's picture", coveredButton, "tap: /Ui/Go is taken by /Ui/Sheet"},
      // Landscape: a blended scale puts the top of the reference height above the screen;
      // fitting inside keeps the whole height on it.
      {"a landscape screen with the blended scale", tag, "offscreen: /Ui/Tag", 1280, 720, false},
      {"a landscape screen fitted inside", tag, "", 1280, 720, true},
  };
  render::TextCache texts;
  ASSERT_TRUE(texts.Init()) << "the DejaVu fonts are needed";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w;
    ASSERT_TRUE(w.Load(Scene(c.extra, c.fitInside)));
    w.Frames(1);
    std::vector<std::string> found = render::CheckLayoutAt(*w, texts, c.width, c.height);
    if (*c.finding == 0) {
      EXPECT_THAT(found, ::testing::IsEmpty());
    } else {
      ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(found);
      EXPECT_THAT(found[0], ::testing::HasSubstr(c.finding));
    }
  }
}

}  // namespace
}  // namespace sg::test
