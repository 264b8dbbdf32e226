// A scene node: local position, rotation and scale under a parent, ordered children, and a
// cached world matrix. The transform owns its children's game objects, so destroying a node
// destroys its subtree.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/object.h"
#include "platform/vecmath.h"

namespace sg {

class GameObject;

enum class Space { Self, World };

class Transform;

// Told when a watched transform's world pose may have changed: it, an ancestor, or a parent
// link moved. It is told once until the pose is read again (the cached matrix is rebuilt), so
// a watcher reads the pose when it handles the call's consequences. One watcher per transform
// (physics watches the transforms of its colliders).
class TransformWatcher {
 public:
  virtual void TransformChanged(Transform& t) = 0;

 protected:
  ~TransformWatcher() = default;
};

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;
  ~Transform();

  GameObject& gameObject() const { return owner_; }
  // A transform lives and dies with its game object.
  const std::shared_ptr<Lifetime>& lifetime() const;

  Vector3 localPosition() const { return localPosition_; }
  Quaternion localRotation() const { return localRotation_; }
  Vector3 localScale() const { return localScale_; }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalPosition(Vector3 p);
  void SetLocalRotation(Quaternion q);
  void SetLocalScale(Vector3 s);
  void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  Vector3 lossyScale() const;
  void SetPosition(Vector3 p);
  void SetRotation(Quaternion q);
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  void SetPositionAndRotation(Vector3 p, Quaternion q);

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  Vector3 right() const { return rotation() * Vector3::right(); }

  const Matrix4x4& localToWorldMatrix() const;
  const Matrix4x4& worldToLocalMatrix() const;
  Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
  Vector3 InverseTransformPoint(Vector3 p) const;
  Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
  Vector3 TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }

  // Moves by v, in the node's own axes (Self) or in world axes.
  void Translate(Vector3 v, Space space = Space::Self);
  void Rotate(Vector3 eulerDeg, Space space = Space::Self);
  void RotateAround(Vector3 point, Vector3 axis, float deg);
  void LookAt(Vector3 target, Vector3 worldUp = Vector3::up());

  Transform* parent() const { return parent_; }
  Transform* root();
  // Re-parents, keeping the world pose (worldPositionStays) or the local values.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  // Index-checked: an index outside [0, childCount) returns null.
  Transform* GetChild(int index) const;
  // Finds a descendant by a '/'-separated path of child names.
  Transform* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  bool IsChildOf(const Transform& other) const;

  void SetWatcher(TransformWatcher* w) { watcher_ = w; }
  TransformWatcher* watcher() const { return watcher_; }

 private:
  friend class GameObject;
  friend class World;
  friend class SceneLoader;

  void MarkDirty();
  void UpdateCache() const;
  std::unique_ptr<GameObject> DetachChild(GameObject* child);

  GameObject& owner_;
  Transform* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;

  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::one();

  TransformWatcher* watcher_ = nullptr;
  mutable bool dirty_ = true;
  // Every child is dirty (none has been read since this node last marked them).
  mutable bool childrenDirty_ = false;
  mutable Matrix4x4 world_;
  mutable Quaternion worldRotation_;
  // world_'s inverse, worked out when first asked for after world_ changed (a body's pose
  // written back every step asks its parent for it).
  mutable Matrix4x4 worldInverse_;
  mutable bool inverseValid_ = false;
};

}  // namespace sg
