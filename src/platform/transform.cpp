/*
 * Keeps each node's world pose as a lazily rebuilt cache over its local values. Local setters mark
 * the subtree dirty, and the first world read rebuilds the node after its ancestors. World setters
 * convert into the parent's frame and then go through the local setters, so they all share that
 * one marking path. Tree edits move the owning pointers between child lists or the world's root
 * list, and re-parenting also invalidates the pose.
 */
#include "platform/transform.h"

#include <algorithm>

#include "platform/game_object.h"
#include "platform/world.h"

namespace sg {

// Defined here because children_ owns GameObjects, which the header only forward-declares;
// deleting them needs the full type.
Transform::~Transform() = default;

const std::shared_ptr<Lifetime>& Transform::lifetime() const { return owner_.lifetime(); }

// A dirty node's subtree is dirty too, so marking stops at the first dirty node: moving one
// object per frame costs O(1) however many children it has, until someone reads a child.
// A node also remembers that it marked all its children and none has been read since, so a
// parent read every frame does not visit thousands of still-dirty children each time.
void Transform::MarkDirty() {
  if (dirty_) return;
  dirty_ = true;
  if (watcher_) watcher_->TransformChanged(*this);
  // Reached when this node was read but its children were not: they are still dirty from the last
  // move, so walking them again would change nothing.
  if (childrenDirty_) return;
  for (auto& c : children_) c->transform_.MarkDirty();
  childrenDirty_ = true;
}

void Transform::UpdateCache() const {
  if (!dirty_) return;
  // This child is about to become clean, so the parent's shortcut must end, or its next move would
  // skip this node and leave a stale matrix.
  if (parent_) parent_->childrenDirty_ = false;
  Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  if (parent_) {
    // This call also refreshes the parent's worldRotation_, which the next line reads directly, so
    // the order matters.
    world_ = parent_->localToWorldMatrix() * local;
    worldRotation_ = (parent_->worldRotation_ * localRotation_).normalized();
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
  }
  dirty_ = false;
  inverseValid_ = false;
}

// The reference points into the cache, so its contents change on a later rebuild; copy it to keep
// an old pose.
const Matrix4x4& Transform::localToWorldMatrix() const {
  UpdateCache();
  return world_;
}

void Transform::SetLocalPosition(Vector3 p) {
  localPosition_ = p;
  MarkDirty();
}
void Transform::SetLocalRotation(Quaternion q) {
  localRotation_ = q.normalized();
  MarkDirty();
}
void Transform::SetLocalScale(Vector3 s) {
  localScale_ = s;
  MarkDirty();
}

Vector3 Transform::position() const { return localToWorldMatrix().GetPosition(); }

Quaternion Transform::rotation() const {
  UpdateCache();
  return worldRotation_;
}

// Multiplies scales axis by axis and ignores rotations between levels: 2 under a parent of 3 gives
// 6.
Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  for (Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale_);
  return s;
}

void Transform::SetPosition(Vector3 p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quaternion q) {
  SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
  SetPosition(p);
  SetRotation(q);
}

const Matrix4x4& Transform::worldToLocalMatrix() const {
  UpdateCache();
  if (!inverseValid_) {
    worldInverse_ = world_.inverse();
    inverseValid_ = true;
  }
  return worldInverse_;
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }

void Transform::Translate(Vector3 v, Space space) {
  // Only rotation is applied, so a Self move of 1 covers one world unit even on a node scaled by
  // 2.
  if (space == Space::Self) v = rotation() * v;
  SetPosition(position() + v);
}

void Transform::Rotate(Vector3 eulerDeg, Space space) {
  Quaternion r = Quaternion::Euler(eulerDeg);
  // Multiplying on the right turns about the node's own axes; on the left, about world axes.
  if (space == Space::Self) SetLocalRotation(localRotation_ * r);
  else SetRotation(r * rotation());
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float deg) {
  Quaternion q = Quaternion::AngleAxis(deg, axis);
  Vector3 p = position();
  // The offset from the pivot is turned, then added back: pivot x=1, node x=3, 180 degrees about y
  // gives 1 - 2 = -1.
  SetPosition(point + q * (p - point));
  SetRotation(q * rotation());
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
  Vector3 d = target - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation stays.
  if (d.sqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(d, worldUp));
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return &children_[static_cast<std::size_t>(index)]->transform_;
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty parts are skipped, so "/A" and "A//B" act as "A" and "A/B", and an empty path returns
    // this node.
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      cur = cur->parent_;
      if (!cur) return nullptr;
      continue;
    }
    const Transform* next = nullptr;
    for (auto& c : cur->children_)
      if (c->name() == name) {
        next = &c->transform_;
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Transform*>(cur);
}

int Transform::GetSiblingIndex() const {
  if (!parent_) {
    const auto& roots = owner_.world().roots();
    for (std::size_t i = 0; i < roots.size(); ++i)
      if (roots[i].get() == &owner_) return static_cast<int>(i);
    return 0;
  }
  for (std::size_t i = 0; i < parent_->children_.size(); ++i)
    if (parent_->children_[i].get() == &owner_) return static_cast<int>(i);
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& v = parent_->children_;
  auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == &owner_; });
  if (it == v.end()) return;
  std::unique_ptr<GameObject> self = std::move(*it);
  v.erase(it);
  // Clamped after the removal, so the index counts the remaining siblings: moving A to 2 in
  // [A,B,C,D] gives [B,C,A,D].
  std::size_t at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(v.size())));
  v.insert(v.begin() + static_cast<std::ptrdiff_t>(at), std::move(self));
}

// Starts at the node itself, so a node counts as its own child; SetParent relies on this to refuse
// self-parenting.
bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

// Hands ownership to the caller and leaves the child's parent_ untouched, so the caller must
// update it.
std::unique_ptr<GameObject> Transform::DetachChild(GameObject* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](auto& p) { return p.get() == child; });
  if (it == children_.end()) return nullptr;
  std::unique_ptr<GameObject> out = std::move(*it);
  children_.erase(it);
  return out;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // A node cannot go under its own subtree.
  if (newParent && newParent->IsChildOf(*this)) return;
  // Read while the old parent is still linked; afterwards these would give the pose under the new
  // one.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();

  std::unique_ptr<GameObject> self =
      parent_ ? parent_->DetachChild(&owner_) : owner_.world().ReleaseRoot(&owner_);
  if (!self) return;
  parent_ = newParent;
  if (newParent) newParent->children_.push_back(std::move(self));
  else owner_.world().AdoptRoot(std::move(self));

  dirty_ = false;  // force MarkDirty to walk the subtree
  MarkDirty();
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vector3 ps = newParent ? newParent->lossyScale() : Vector3::one();
    // A parent scale near zero cannot be divided out, so that axis keeps the world value;
    // otherwise world 6 under parent 3 gives local 2.
    auto div = [](float a, float b) { return std::fabs(b) > 1e-8f ? a / b : a; };
    SetLocalScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
  }
  // A root has no parent to switch it off, hence true.
  owner_.RefreshHierarchyActive(newParent ? newParent->owner_.activeInHierarchy() : true);
}

}  // namespace sg
