#include "platform/event_system.h"

#include <algorithm>
#include <memory>
#include <tuple>

#include "platform/camera.h"
#include "platform/camera_rig.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/offscreen_indicator.h"
#include "platform/transform.h"
#include "platform/ui.h"
#include "platform/ui_keys.h"
#include "platform/ui_widgets.h"

namespace sg {
namespace {

// Draw order of a raycast target: canvas tier (overlay above the rest), sorting order, the
// canvas's age, then place in the hierarchy walk.
struct Order {
  int tier = 0;
  int sorting = 0;
  std::uint64_t canvas = 0;
  std::uint64_t seq = 0;
  // Earlier members settle the result first: tier 1 with sorting 0 beats tier 0 with sorting 100.
  bool operator>(const Order& o) const {
    return std::tie(tier, sorting, canvas, seq) > std::tie(o.tier, o.sorting, o.canvas, o.seq);
  }
};

// If the object has graphics, they alone decide, even when disabled; its Button is consulted only
// when there are none.
bool IsRaycastTarget(const GameObject& go) {
  bool hasGraphic = false;
  for (Graphic* g : go.GetComponents<Graphic>()) {
    hasGraphic = true;
    if (g->enabled() && g->raycastTarget) return true;
  }
  if (hasGraphic) return false;
  Button* b = go.GetComponent<Button>();
  return b && b->enabled();
}

bool Contains(const GameObject& go, Vector2 screen) {
  if (auto* rt = go.GetComponent<RectTransform>()) return rt->ContainsScreenPoint(screen);
  // An object without its own rectangle covers its parent's, around its own origin.
  Vector2 local;
  return UiScreenPointToLocal(go, screen, local) && UiRectOf(go).Contains(local);
}

// The same Walker serves all canvases of a raycast, so seq keeps rising and best is compared
// across them.
struct Walker {
  Vector2 screen;
  std::uint64_t seq = 0;
  GameObject* best = nullptr;
  Order bestOrder;

  // order and blocks are passed by value, so what a nested canvas or group changes reaches its own
  // subtree but not its siblings.
  void Walk(GameObject& go, Order order, bool blocks) {
    if (!go.activeInHierarchy()) return;
    // A group that ignores its parents starts afresh: under a parent that blocks nothing, it can
    // turn blocking back on for its subtree.
    for (CanvasGroup* g : go.GetComponents<CanvasGroup>())
      if (g->enabled()) blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
    // Only sorting and canvas age are replaced. The tier stays that of the root, so no sorting
    // order lifts a nested canvas of a camera canvas above an overlay one.
    if (Canvas* c = go.GetComponent<Canvas>(); c && c->enabled() && c->overrideSorting && !c->isRootCanvas()) {
      order.sorting = c->sortingOrder;
      order.canvas = c->creationOrder();
    }
    // Numbered on the way down, so children beat their parent and later siblings beat earlier
    // ones.
    order.seq = ++seq;
    // Failing this test does not end the descent, since a child may reach outside its parent's
    // rectangle or regain blocking through its own group.
    if (blocks && IsRaycastTarget(go) && Contains(go, screen) && (!best || order > bestOrder)) {
      best = &go;
      bestOrder = order;
    }
    Transform& t = go.transform();
    for (int i = 0; i < t.childCount(); ++i) Walk(t.GetChild(i)->gameObject(), order, blocks);
  }
};

// Disabled buttons are passed over and the climb goes on. The root canvas's own object is still
// checked before the loop stops there. A null hit gives null.
Button* HandlerFor(GameObject* hit) {
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
    GameObject& g = t->gameObject();
    if (Button* b = g.GetComponent<Button>(); b && b->isActiveAndEnabled()) return b;
    if (Canvas* c = g.GetComponent<Canvas>(); c && c->isRootCanvas()) break;
  }
  return nullptr;
}

Rect ScreenRectOf(const GameObject& go) {
  if (auto* rt = go.GetComponent<RectTransform>()) return rt->screenRect();
  // Without its own rectangle: the nearest one above it.
  for (const Transform* t = go.transform().parent(); t; t = t->parent())
    if (auto* rt = t->gameObject().GetComponent<RectTransform>()) return rt->screenRect();
  return {};
}

}  // namespace

const char* PressOutcomeName(PressOutcome o) {
  switch (o) {
    case PressOutcome::Clicked: return "clicked";
    case PressOutcome::NotFound: return "no such object";
    case PressOutcome::NoButton: return "not a button";
    case PressOutcome::Inactive: return "inactive";
    case PressOutcome::NotInteractable: return "not interactable";
    case PressOutcome::NotOnCanvas: return "not on an active canvas";
    case PressOutcome::OffScreen: return "off screen";
    case PressOutcome::Blocked: return "covered by another widget";
  }
  return "?";
}

EventSystem& EventSystem::Of(World& world) {
  if (auto* es = world.TryGet<EventSystem>()) return *es;
  // Input first and the camera rig before us, so each frame sees this frame's pointer and
  // indicators see the camera where the rig put it.
  Input::Of(world);
  CameraRig::Of(world);
  EventSystem& es = world.Install(std::unique_ptr<EventSystem>(new EventSystem(world)));
  // After us, so that keys press buttons with this frame's layout and pointer.
  ButtonKeys::Of(world);
  return es;
}

UiHit EventSystem::Raycast(Vector2 screen) const {
  Walker w;
  w.screen = screen;
  for (Canvas* c : canvases_) {
    // Nested canvases are reached by the walk from their root; starting from them too would visit
    // their widgets twice.
    if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
    Order o;
    o.tier = c->renderMode == RenderMode::ScreenSpaceOverlay ? 1 : 0;
    o.sorting = c->sortingOrder;
    o.canvas = c->creationOrder();
    w.Walk(c->gameObject(), o, true);
  }
  return {w.best, HandlerFor(w.best)};
}

bool EventSystem::IsPointerOverUI() const {
  Input* in = world_.TryGet<Input>();
  return in && IsPointerOverUI(in->primaryPointerPosition());
}

PressOutcome EventSystem::ClickButton(Button& b) {
  GameObject& go = b.gameObject();
  if (!b.isActiveAndEnabled()) return PressOutcome::Inactive;
  if (!b.IsInteractable()) return PressOutcome::NotInteractable;
  Canvas* root = RootCanvasOf(go);
  if (!root || !root->isActiveAndEnabled()) return PressOutcome::NotOnCanvas;
  // The layout has to be brought up to date before the rectangle is read and the raycast made, or
  // the press could aim at an old position.
  RefreshAllCanvases(world_);
  Vector2 at = ScreenRectOf(go).center();
  if (!Screen::Of(world_).Contains(at)) return PressOutcome::OffScreen;
  // Compares the button that would take the click, not the topmost object, so a label inside the
  // button does not count as covering it, but another enabled button nested at its centre does.
  if (Raycast(at).button != &b) return PressOutcome::Blocked;
  b.onClick.InvokeFrom(go.path());
  return PressOutcome::Clicked;
}

PressOutcome EventSystem::Press(std::string_view path) {
  GameObject* go = world_.Find(path);
  if (!go) return PressOutcome::NotFound;
  Button* b = go->GetComponent<Button>();
  if (!b) return PressOutcome::NoButton;
  return ClickButton(*b);
}

void EventSystem::PreUpdate(World& world) {
  Input& in = Input::Of(world);
  in.Poll();
  RefreshAllCanvases(world);
  // A drag made by keys or a stick steers; it never presses what lies under the pointer.
  if (in.primaryPointerDown() && !in.keyDragHeld()) {
    Button* b = Raycast(in.primaryPointerPosition()).button;
    pressed_ = Ref<Button>(b && b->IsInteractable() ? b : nullptr);
  }
  if (in.primaryPointerUp()) {
    Button* b = pressed_.get();
    pressed_.reset();
    // A press counts when it is let go over the same button, still clickable.
    if (b && Raycast(in.primaryPointerPosition()).button == b && b->IsInteractable())
      b->onClick.InvokeFrom(b->gameObject().path());
  }
}

void EventSystem::LateUpdate(World& world) {
  // Iterates over a copy so that a Refresh that adds or removes indicators cannot upset the loop.
  // The lookup in the live list comes before the pointer is used, because a removed indicator may
  // already be gone.
  std::vector<OffscreenIndicator*> list = indicators_;
  for (OffscreenIndicator* i : list)
    if (std::find(indicators_.begin(), indicators_.end(), i) != indicators_.end() && i->isActiveAndEnabled())
      i->Refresh();
  RefreshAllCanvases(world);
}

// A press begun in the old scene must not turn into a click in the next.
void EventSystem::OnSceneUnload(World&) { pressed_.reset(); }

void EventSystem::AddCanvas(Canvas* c) {
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
  // Kept in creation order, which breaks ties between canvases of the same sorting order.
  std::stable_sort(canvases_.begin(), canvases_.end(),
                   [](const Canvas* a, const Canvas* b) { return a->creationOrder() < b->creationOrder(); });
}

void EventSystem::RemoveCanvas(Canvas* c) { canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), c), canvases_.end()); }

void EventSystem::AddIndicator(OffscreenIndicator* i) {
  if (std::find(indicators_.begin(), indicators_.end(), i) == indicators_.end()) indicators_.push_back(i);
}

void EventSystem::RemoveIndicator(OffscreenIndicator* i) {
  indicators_.erase(std::remove(indicators_.begin(), indicators_.end(), i), indicators_.end());
}

}  // namespace sg
