/*
 * Turns key presses into button clicks. PreUpdate reads the keys and looks for candidates afresh
 * through ButtonsInView, which lays out the canvases and then keeps the buttons that a raycast at
 * their centre reaches. MainButton and BackButton choose from that list, so its front-to-back
 * order settles their ties. The state kept between frames is the focus: Tab sets it, Enter and
 * Space read it, and a scene unload clears it.
 */
#include "platform/ui_keys.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/camera.h"
#include "platform/event_system.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/transform.h"
#include "platform/ui.h"
#include "platform/ui_widgets.h"

namespace sg {
namespace {

// Prefixes must be given in lower case, since only the object's name is lowered: "CloseShop"
// becomes "closeshop" and matches "close".
bool NameStartsWith(const GameObject& go, std::initializer_list<std::string_view> prefixes) {
  std::string name = go.name();
  // The cast matters for non-ASCII names: tolower is undefined for the negative values a plain
  // char can hold.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::string_view p : prefixes)
    if (name.rfind(p, 0) == 0) return true;
  return false;
}

// Walks parents before children; an inactive object ends the walk for its whole subtree.
void CollectButtons(GameObject& go, std::vector<Button*>& out) {
  if (!go.activeInHierarchy()) return;
  for (Button* b : go.GetComponents<Button>()) out.push_back(b);
  Transform& t = go.transform();
  for (int i = 0; i < t.childCount(); ++i) CollectButtons(t.GetChild(i)->gameObject(), out);
}

// A button without a RectTransform covers its parent's rectangle, so the nearest one at or above
// it is used.
Rect ScreenRectOf(const Button& b) {
  for (const Transform* t = &b.transform(); t; t = t->parent())
    if (auto* rt = t->gameObject().GetComponent<RectTransform>()) return rt->screenRect();
  return {};
}

// Whether a press at the middle of the button would reach it now.
bool InView(World& world, Button& b) {
  if (!b.isActiveAndEnabled() || !b.IsInteractable()) return false;
  Vector2 at = ScreenRectOf(b).center();
  // The raycast must return this very button, so one whose middle is covered does not count even
  // if its edges show.
  return Screen::Of(world).Contains(at) && EventSystem::Of(world).Raycast(at).button == &b;
}

// Draw order of root canvases: overlays over the rest, then sorting order, then age.
bool DrawnOver(const Canvas* a, const Canvas* b) {
  // Tuples compare from the left: an overlay with order 0 sorts ahead of a camera canvas with
  // order 50.
  auto key = [](const Canvas* c) {
    return std::tuple(c->renderMode == RenderMode::ScreenSpaceOverlay ? 1 : 0, c->sortingOrder, c->creationOrder());
  };
  return key(a) > key(b);
}

}  // namespace

ButtonKeys& ButtonKeys::Of(World& world) {
  // Comes before the lookup because the keys are installed with the event system.
  EventSystem::Of(world);
  if (auto* k = world.TryGet<ButtonKeys>()) return *k;
  return world.Install(std::make_unique<ButtonKeys>(world));
}

std::vector<Button*> ButtonKeys::ButtonsInView() const {
  EventSystem& es = EventSystem::Of(world_);
  std::vector<Canvas*> roots;
  for (Canvas* c : es.canvases())
    if (c->isActiveAndEnabled() && c->isRootCanvas() && c->isScreenSpace()) roots.push_back(c);
  std::stable_sort(roots.begin(), roots.end(), DrawnOver);
  // Has to precede InView, which would otherwise test rectangles from an older layout.
  RefreshAllCanvases(world_);
  std::vector<Button*> out, all;
  for (Canvas* c : roots) {
    all.clear();
    CollectButtons(c->gameObject(), all);
    for (Button* b : all)
      if (InView(world_, *b)) out.push_back(b);
  }
  return out;
}

// For areas 10000, 10050 and 10200 in view order, the second does not pass 10100 and is skipped;
// the third wins.
Button* ButtonKeys::MainButton() const {
  Button* best = nullptr;
  float bestArea = 0;
  for (Button* b : ButtonsInView()) {
    Rect r = ScreenRectOf(*b);
    float area = r.width * r.height;
    // Within a per cent counts as the same size: the first of them stays.
    if (!best || area > bestArea * 1.01f) {
      best = b;
      bestArea = area;
    }
  }
  return best;
}

// Two passes, so a back button anywhere in view beats a settings button that comes earlier in the
// list.
Button* ButtonKeys::BackButton() const {
  std::vector<Button*> view = ButtonsInView();
  for (Button* b : view)
    if (NameStartsWith(b->gameObject(), {"close", "back", "cancel", "nothanks"})) return b;
  for (Button* b : view)
    if (NameStartsWith(b->gameObject(), {"settings"})) return b;
  return nullptr;
}

void ButtonKeys::PreUpdate(World& world) {
  Input& in = Input::Of(world);
  // A finger or the mouse on the screen has the interface to itself.
  if (in.primaryPointerHeld() && !in.keyDragHeld()) return;
  // With no button to press, the key is left unclaimed.
  auto press = [&](Button* b, KeyCode key) {
    if (!b) return;
    in.ClaimKey(key);
    EventSystem::Of(world).ClickButton(*b);
  };
  for (KeyCode key : {KeyCode::Return, KeyCode::Space})
    if (in.GetKeyDown(key)) {
      Button* b = focused();
      press(b && InView(world, *b) ? b : MainButton(), key);
      return;
    }
  if (in.GetKeyDown(KeyCode::Escape)) return press(BackButton(), KeyCode::Escape);
  if (in.GetKeyDown(KeyCode::Tab)) {
    std::vector<Button*> view = ButtonsInView();
    if (view.empty()) return;
    // Reading order: top to bottom, then left to right.
    std::stable_sort(view.begin(), view.end(), [](Button* a, Button* b) {
      Vector2 pa = ScreenRectOf(*a).center(), pb = ScreenRectOf(*b).center();
      if (std::abs(pa.y - pb.y) > 1) return pa.y > pb.y;
      return pa.x < pb.x;
    });
    auto at = std::find(view.begin(), view.end(), focused());  // not found: from the first (or last)
    bool back = in.GetKey(KeyCode::LeftShift) || in.GetKey(KeyCode::RightShift);
    // Stepping back adds n - 1 instead of subtracting 1, which keeps the unsigned index from
    // wrapping below zero: with 4 buttons, back from 0 gives 3 % 4 = 3, and forward from 3 gives 4
    // % 4 = 0.
    std::size_t n = view.size(), i = at == view.end() ? (back ? n - 1 : 0)
                                     : (static_cast<std::size_t>(at - view.begin()) + (back ? n - 1 : 1)) % n;
    focus_ = Ref<Button>(view[i]);
  }
}

void ButtonKeys::OnSceneUnload(World&) { focus_.reset(); }

}  // namespace sg
