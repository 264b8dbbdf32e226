/*
 * Works out UI rectangles from anchors, pivots and sizes, and writes the resulting positions into
 * the objects' transforms. A screen-space canvas with no canvas above it places and scales itself
 * from the screen, then layout runs down through its active children, each one fed its parent's
 * rectangle. Rectangles are not stored: asking for one climbs the parents and computes it from the
 * fields. Positions do live in the transforms, so point and corner queries first lay out the chain
 * of ancestors. CanvasGroup answers come from a similar climb, made afresh for each call.
 */
#include "platform/ui.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/camera.h"
#include "platform/event_system.h"
#include "platform/game_object.h"
#include "platform/transform.h"
#include "platform/world.h"

namespace sg {
namespace {

bool HasCanvasAbove(const GameObject& go) {
  // Starts at the parent, so a canvas on go itself does not count; isRootCanvas relies on this.
  for (const Transform* t = go.transform().parent(); t; t = t->parent())
    if (t->gameObject().GetComponent<Canvas>()) return true;
  return false;
}

// The rectangle is in the object's own space with the pivot at the origin: size 200 x 100 with
// pivot (0.5, 0) gives x from -100 to 100 and y from 0 to 100.
Rect PivotRect(Vector2 size, Vector2 pivot) { return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}; }

// Where the anchors fall in the parent's rectangle.
void AnchorBox(const RectTransform& rt, const Rect& parent, Vector2& aMin, Vector2& aMax) {
  aMin = {parent.x + rt.anchorMin.x * parent.width, parent.y + rt.anchorMin.y * parent.height};
  aMax = {parent.x + rt.anchorMax.x * parent.width, parent.y + rt.anchorMax.y * parent.height};
}

// The rectangle a RectTransform gets inside its parent's.
Rect RectInParent(const RectTransform& rt, const Rect& parent) {
  Vector2 aMin, aMax;
  AnchorBox(rt, parent, aMin, aMax);
  // sizeDelta is added to the span between the anchors. In a parent 800 wide, anchors 0 and 1 with
  // sizeDelta -20 give 780; with both anchors equal the span is 0 and sizeDelta is the size
  // itself.
  return PivotRect(aMax - aMin + rt.sizeDelta, rt.pivot);
}

// The point of the parent's rectangle that anchoredPosition counts from.
Vector2 AnchorReference(const RectTransform& rt, const Rect& parent) {
  Vector2 aMin, aMax;
  AnchorBox(rt, parent, aMin, aMax);
  // The pivot picks the point between the two anchors: for a parent from -400 to 400, anchors 0
  // and 1 and pivot 0.5 give 0. With equal anchors the pivot has no effect here.
  return {aMin.x + (aMax.x - aMin.x) * rt.pivot.x, aMin.y + (aMax.y - aMin.y) * rt.pivot.y};
}

// Calls UiRectOf, which may call back here for the next parent up; the climb ends at a root canvas
// or at an object without a parent, which gets an empty rectangle.
Rect ParentRectOf(const GameObject& go) {
  const Transform* p = go.transform().parent();
  return p ? UiRectOf(p->gameObject()) : Rect();
}

// Lays out one object given its parent's rectangle (c is its canvas, if any; underCanvas
// says whether one lies above it, so c is the root when it is false); returns its own
// rectangle.
Rect LayoutOne(GameObject& go, Canvas* c, const Rect& parentRect, bool underCanvas) {
  if (c && !underCanvas) {
    c->ApplyRoot();
    return c->rect();
  }
  if (auto* rt = go.GetComponent<RectTransform>()) {
    // The top of a UI tree outside any canvas keeps the position it was given.
    if (underCanvas) rt->ApplyLayout(parentRect);
    return RectInParent(*rt, parentRect);
  }
  // An object without a RectTransform hands its parent's rectangle on to its children, as UiRectOf
  // does; the two must agree.
  return parentRect;
}

Rect LayoutOne(GameObject& go, const Rect& parentRect, bool underCanvas) {
  return LayoutOne(go, go.GetComponent<Canvas>(), parentRect, underCanvas);
}

// underCanvas must be whether a canvas lies above go (the callers start at a root canvas, or
// work it out).
void LayoutTree(GameObject& go, const Rect& parentRect, bool underCanvas) {
  Canvas* c = go.GetComponent<Canvas>();
  Rect own = LayoutOne(go, c, parentRect, underCanvas);
  bool below = underCanvas || c != nullptr;
  Transform& t = go.transform();
  for (int i = 0; i < t.childCount(); ++i) {
    GameObject& child = t.GetChild(i)->gameObject();
    // An inactive child is skipped with everything below it, so its transforms keep their old
    // positions until a later layout reaches them.
    if (child.activeInHierarchy()) LayoutTree(child, own, below);
  }
}

// Lays out the chain from the outermost object down to go, so that geometry read right after
// a field was written is current.
void EnsureChain(const GameObject& go) {
  // Collected from go upwards, then walked in reverse, because each object needs its parent's
  // rectangle first. Siblings and children of go are not laid out. Transforms may be written here
  // even though go is const.
  std::vector<GameObject*> chain;
  for (const Transform* t = &go.transform(); t; t = t->parent()) chain.push_back(&t->gameObject());
  Rect parentRect;
  bool underCanvas = false;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    parentRect = LayoutOne(**it, parentRect, underCanvas);
    // Updated after the object's own layout, since a canvas does not lie above itself.
    underCanvas = underCanvas || (*it)->GetComponent<Canvas>() != nullptr;
  }
}

}  // namespace

// Free helpers -------------------------------------------------------------------------------

Canvas* RootCanvasOf(const GameObject& go) {
  Canvas* found = nullptr;
  // Does not stop at the first canvas: the last one found is the outermost. The walk includes go
  // itself.
  for (const Transform* t = &go.transform(); t; t = t->parent())
    if (Canvas* c = t->gameObject().GetComponent<Canvas>()) found = c;
  return found;
}

// Returns false and leaves local unchanged when the point has no place on the object's plane.
bool UiScreenPointToLocal(const GameObject& go, Vector2 screen, Vector2& local) {
  EnsureChain(go);
  const Transform& t = go.transform();
  Canvas* c = RootCanvasOf(go);
  // Under a screen-space root, ApplyRoot makes one world unit one pixel, so the screen point
  // serves directly as world x and y. Without a canvas the same reading is used.
  Vector3 world{screen.x, screen.y, t.position().z};
  if (c && !c->isScreenSpace()) {
    // World space: where the view ray through the pixel meets the object's plane.
    Camera* cam = c->eventCamera();
    if (!cam) return false;
    Ray ray = cam->ScreenPointToRay(screen);
    Vector3 n = t.forward();
    float denom = Vector3::Dot(ray.direction, n);
    // The ray runs almost parallel to the plane, and the division below would blow up.
    if (std::fabs(denom) < 1e-6f) return false;
    float d = Vector3::Dot(t.position() - ray.origin, n) / denom;
    // The plane lies behind the ray's origin.
    if (d < 0) return false;
    world = ray.GetPoint(d);
  }
  Vector3 l = t.InverseTransformPoint(world);
  local = {l.x, l.y};
  return true;
}

Rect UiRectOf(const GameObject& go) {
  if (auto* rt = go.GetComponent<RectTransform>()) return rt->rect();
  if (auto* c = go.GetComponent<Canvas>(); c && c->isRootCanvas()) return c->rect();
  return ParentRectOf(go);
}

void RefreshAllCanvases(World& world) {
  auto* es = world.TryGet<EventSystem>();
  if (!es) return;
  // A copy: layout does not change the list, but a canvas refresh must not be able to break it.
  std::vector<Canvas*> list = es->canvases();
  // Nested canvases are passed over because the layout of their root reaches them.
  for (Canvas* c : list)
    if (c->isRootCanvas()) c->Refresh();
}

// Canvas -------------------------------------------------------------------------------------

void Canvas::Reflect(TypeBuilder<Canvas>& r) {
  r.Field("renderMode", &Canvas::renderMode);
  r.Field("sortingOrder", &Canvas::sortingOrder);
  r.Field("overrideSorting", &Canvas::overrideSorting);
  r.Field("worldCamera", &Canvas::worldCamera);
  r.Field("planeDistance", &Canvas::planeDistance).Min(0);
  r.Field("referenceResolution", &Canvas::referenceResolution);
  r.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight).Range(0, 1);
  r.Field("fitInside", &Canvas::fitInside);
  // scaleFactor divides by both sides of this resolution, and falls back to 1 when either is not
  // above 0.
  r.Validate([](Canvas& c, Validator& v) {
    if (c.referenceResolution.x <= 0 || c.referenceResolution.y <= 0)
      v.Error("referenceResolution", "needs a width and height above 0");
  });
}

void Canvas::Awake() { order_ = EventSystem::Of(world()).NextCanvasOrder(); }

void Canvas::OnEnable() {
  EventSystem::Of(world()).AddCanvas(this);
  // Only a root lays out its tree here; a nested canvas is placed by its RectTransform or by the
  // root's layout.
  if (isRootCanvas()) Refresh();
}

void Canvas::OnDisable() {
  if (auto* es = world().TryGet<EventSystem>()) es->RemoveCanvas(this);
}

bool Canvas::isRootCanvas() const { return !HasCanvasAbove(gameObject()); }

Canvas* Canvas::rootCanvas() const { return RootCanvasOf(gameObject()); }

float Canvas::scaleFactor() const {
  // Not null, because the search starts at this canvas's own object. Nested canvases report the
  // root's factor.
  const Canvas* root = rootCanvas();
  if (root != this) return root->scaleFactor();
  if (!isScreenSpace() || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  const Screen& s = Screen::Of(world());
  // Blend the two ratios in log space, so that matching halfway treats a wider and a taller
  // screen alike.
  float logW = std::log2(std::max(1, s.width) / referenceResolution.x);
  // The floor of 1 pixel keeps the logarithm finite for a screen of size 0. For a 3840 x 1080
  // screen and a 1920 x 1080 reference, logW is 1 and logH is 0: a match of 0.5 gives 2^0.5, about
  // 1.41.
  float logH = std::log2(std::max(1, s.height) / referenceResolution.y);
  // The smaller ratio lets the whole reference area fit on the screen; matchWidthOrHeight is then
  // ignored. In the example above this gives 1.
  if (fitInside) return std::exp2(std::min(logW, logH));
  float m = Mathf::Clamp01(matchWidthOrHeight);
  return std::exp2(logW + (logH - logW) * m);
}

Rect Canvas::rect() const {
  if (!isRootCanvas()) {
    if (auto* rt = GetComponent<RectTransform>()) return rt->rect();
    return ParentRectOf(gameObject());
  }
  if (isScreenSpace()) {
    // Size in canvas units: a 3840 x 2160 screen at factor 2 gives 1920 x 1080. The centred pivot
    // matches ApplyRoot, which puts the canvas at the middle of the screen.
    Vector2 size = Screen::Of(world()).size() / scaleFactor();
    return PivotRect(size, {0.5f, 0.5f});
  }
  // A world-space root has no parent rectangle to stretch in, so sizeDelta alone is its size and
  // the anchors play no part.
  if (auto* rt = GetComponent<RectTransform>()) return PivotRect(rt->sizeDelta, rt->pivot);
  return PivotRect(referenceResolution, {0.5f, 0.5f});
}

// A nested canvas uses the root's camera, not its own worldCamera field. The result can be null,
// which callers check.
Camera* Canvas::eventCamera() const {
  const Canvas* root = rootCanvas();
  if (root->worldCamera) return root->worldCamera.get();
  return Camera::main(world());
}

void Canvas::ApplyRoot() {
  if (!isRootCanvas() || !isScreenSpace()) return;
  Transform& t = transform();
  const Screen& s = Screen::Of(world());
  Vector3 pos{s.width * 0.5f, s.height * 0.5f, 0};
  float f = scaleFactor();
  Vector3 scale{f, f, f};
  if (Transform* p = t.parent()) {
    // Dividing by the parent's world scale cancels it out: factor 2 under a parent scaled by 4
    // needs a local scale of 0.5. A parent scale near 0 is left out of the division.
    Vector3 ps = p->lossyScale();
    auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
    scale = {div(f, ps.x), div(f, ps.y), div(f, ps.z)};
    // Transforms are written only when a value differs, so repeating an unchanged layout leaves
    // them alone.
    if (!(t.position() == pos)) t.SetPosition(pos);
    if (!(t.rotation() == Quaternion::identity())) t.SetRotation(Quaternion::identity());
  } else {
    if (!(t.localPosition() == pos)) t.SetLocalPosition(pos);
    if (!(t.localRotation() == Quaternion::identity())) t.SetLocalRotation(Quaternion::identity());
  }
  if (!(t.localScale() == scale)) t.SetLocalScale(scale);
}

void Canvas::Refresh() {
  // The empty rectangle is never used, as LayoutOne takes a root's rectangle from the canvas
  // itself.
  if (isRootCanvas()) LayoutTree(gameObject(), Rect(), false);
  else if (auto* rt = GetComponent<RectTransform>()) rt->Refresh();
}

// RectTransform ------------------------------------------------------------------------------

void RectTransform::Reflect(TypeBuilder<RectTransform>& r) {
  r.Field("anchorMin", &RectTransform::anchorMin);
  r.Field("anchorMax", &RectTransform::anchorMax);
  r.Field("pivot", &RectTransform::pivot);
  r.Field("anchoredPosition", &RectTransform::anchoredPosition);
  r.Field("sizeDelta", &RectTransform::sizeDelta);
}

void RectTransform::OnEnable() { Refresh(); }

void RectTransform::Refresh() {
  GameObject& go = gameObject();
  // Canvas::Refresh calls back here only for a nested canvas, which fails this test, so the two
  // cannot loop.
  if (auto* c = GetComponent<Canvas>(); c && c->isRootCanvas()) return c->Refresh();
  LayoutTree(go, ParentRectOf(go), HasCanvasAbove(go));
}

// Two sources can move the object: the anchoredPosition field and the transform. A changed field
// wins; if only the transform's x or y moved since the last layout, the field is recomputed from
// it. With the reference at 100 and anchoredPosition 10, x was set to 110; a tween to 130 turns
// the field into 30. On the first layout the field wins. The local z is kept.
void RectTransform::ApplyLayout(const Rect& parentRect) {
  Transform& t = transform();
  Vector3 lp = t.localPosition();
  Vector2 ref = AnchorReference(*this, parentRect);
  // Moved through the transform since the last layout (a tween, a label put over a world
  // point): keep it where it was put.
  if (applied_ && anchoredPosition == appliedAnchored_ && (lp.x != appliedLocal_.x || lp.y != appliedLocal_.y))
    anchoredPosition = Vector2(lp.x, lp.y) - ref;
  Vector3 target{ref.x + anchoredPosition.x, ref.y + anchoredPosition.y, lp.z};
  if (!(target == lp)) t.SetLocalPosition(target);
  // The next layout compares against these values, so they must be what this one ended with;
  // otherwise its own result would look like an outside move.
  applied_ = true;
  appliedAnchored_ = anchoredPosition;
  appliedLocal_ = target;
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
  anchoredPosition = p;
  Refresh();
}
void RectTransform::SetSizeDelta(Vector2 s) {
  sizeDelta = s;
  Refresh();
}
// Both anchors are set before the single layout, so no layout sees one new and one old anchor.
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
  anchorMin = min;
  anchorMax = max;
  Refresh();
}
void RectTransform::SetPivot(Vector2 p) {
  pivot = p;
  Refresh();
}

// Solves RectInParent for sizeDelta; axis 0 is the width, any other value the height. In a parent
// 800 wide with anchors 0 and 0.5, a size of 300 needs sizeDelta -100, as 400 - 100 = 300.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  Rect parent = ParentRectOf(gameObject());
  if (axis == 0) sizeDelta.x = size - (anchorMax.x - anchorMin.x) * parent.width;
  else sizeDelta.y = size - (anchorMax.y - anchorMin.y) * parent.height;
  Refresh();
}

Rect RectTransform::rect() const {
  if (auto* c = GetComponent<Canvas>(); c && c->isRootCanvas()) return c->rect();
  return RectInParent(*this, ParentRectOf(gameObject()));
}

Canvas* RectTransform::canvas() const { return RootCanvasOf(gameObject()); }

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
  // The corners go through the transforms, which may lag behind fields written since the last
  // layout.
  EnsureChain(gameObject());
  Rect r = rect();
  const Transform& t = transform();
  // Starts at the low x, low y corner, then goes to high y, to high x and back to low y.
  return {t.TransformPoint({r.x, r.y, 0}), t.TransformPoint({r.x, r.y + r.height, 0}),
          t.TransformPoint({r.x + r.width, r.y + r.height, 0}), t.TransformPoint({r.x + r.width, r.y, 0})};
}

namespace {
Rect Bounds2(const std::array<Vector3, 4>& pts) {
  // Seeded from the first point rather than 0, so the box does not stretch to the origin. Rotated
  // corners give their enclosing upright box.
  Vector2 lo{pts[0].x, pts[0].y}, hi = lo;
  for (const Vector3& p : pts) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return Rect::MinMax(lo, hi);
}
}  // namespace

Rect RectTransform::canvasRect() const {
  auto corners = GetWorldCorners();
  Canvas* c = canvas();
  if (!c) return Bounds2(corners);
  // Subtracting the canvas rectangle's corner moves the origin there: on a canvas 800 wide with a
  // centred pivot, local x -400 becomes 0. Without a canvas the bounds stay in world units.
  Rect cr = c->rect();
  for (Vector3& p : corners) {
    p = c->transform().InverseTransformPoint(p);
    p.x -= cr.x;
    p.y -= cr.y;
  }
  return Bounds2(corners);
}

Rect RectTransform::screenRect() const {
  auto corners = GetWorldCorners();
  Canvas* c = canvas();
  // Corners under a screen-space root are already in pixels; only a world-space one needs the
  // camera.
  if (c && !c->isScreenSpace()) {
    if (Camera* cam = c->eventCamera())
      for (Vector3& p : corners) p = cam->WorldToScreenPoint(p);
  }
  return Bounds2(corners);
}

bool RectTransform::ScreenPointToLocal(Vector2 screen, Vector2& local) const {
  return UiScreenPointToLocal(gameObject(), screen, local);
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
  Vector2 local;
  // The conversion lays out the ancestors first, and its result shares the pivot-based space of
  // rect(), so the two compare directly.
  return ScreenPointToLocal(screen, local) && rect().Contains(local);
}

// CanvasGroup --------------------------------------------------------------------------------

void CanvasGroup::Reflect(TypeBuilder<CanvasGroup>& r) {
  r.Field("alpha", &CanvasGroup::alpha).Range(0, 1);
  r.Field("interactable", &CanvasGroup::interactable);
  r.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  r.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

namespace {
template <typename Fn>
void WalkGroups(const GameObject& go, Fn fn) {
  for (const Transform* t = &go.transform(); t; t = t->parent())
    for (CanvasGroup* g : t->gameObject().GetComponents<CanvasGroup>()) {
      // A disabled group is skipped entirely, so its ignoreParentGroups does not end the walk
      // either.
      if (!g->enabled()) continue;
      fn(*g);
      // Tested after fn, so the group that cuts off its parents still counts itself.
      if (g->ignoreParentGroups) return;
    }
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const GameObject& go) {
  float a = 1;
  // Alphas multiply: 0.5 inside 0.5 gives 0.25. With no enabled group the result is 1.
  WalkGroups(go, [&](const CanvasGroup& g) { a *= g.alpha; });
  return a;
}

bool CanvasGroup::IsInteractable(const GameObject& go) {
  bool on = true;
  // A single group that is off turns the answer off, whatever the groups above it say.
  WalkGroups(go, [&](const CanvasGroup& g) { on = on && g.interactable; });
  return on;
}

bool CanvasGroup::BlocksRaycasts(const GameObject& go) {
  bool on = true;
  WalkGroups(go, [&](const CanvasGroup& g) { on = on && g.blocksRaycasts; });
  return on;
}

SG_REGISTER_COMPONENT(Canvas)
SG_REGISTER_COMPONENT(RectTransform)
SG_REGISTER_COMPONENT(CanvasGroup)

}  // namespace sg
