#include "platform/physics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "platform/assert.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/physics_shapes.h"
#include "platform/scene.h"
#include "platform/transform.h"

namespace sg {

using detail::AxisVector;
using detail::ClosestOnSegment;
using detail::ClosestPointOf;
using detail::WorldShape;

// Geometry of a collider in world space, with its world scale applied ---------------------------

namespace {

constexpr float kMinSize = 1e-4f;
// How far an "infinite" ray reaches.
constexpr float kFarRay = 1e6f;
// Static colliders whose fields are checked for changes per step, in turn.
constexpr std::size_t kFieldSweep = 32;
// A kinematic body that kept its pose this many steps rests in Bullet (see SyncBody). Two:
// the first still step has Bullet work out its velocity as zero, which then holds.
constexpr int kKinematicRestSteps = 2;

Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// A copy of the collider fields that decide its shape, kept in the record to notice later changes
// by comparison. Fields that a kind does not use stay at their defaults, so they never make two
// copies differ.
struct ShapeParams {
  ColliderShape kind;
  Vector3 center;
  Vector3 size;
  float radius = 0, height = 0;
  int direction = 1;
  bool operator==(const ShapeParams&) const = default;
};

ShapeParams ParamsOf(const Collider& c) {
  ShapeParams p{c.shape(), c.center, {}, 0, 0, 1};
  switch (p.kind) {
    case ColliderShape::Box: p.size = static_cast<const BoxCollider&>(c).size; break;
    case ColliderShape::Sphere: p.radius = static_cast<const SphereCollider&>(c).radius; break;
    case ColliderShape::Capsule: {
      auto& cap = static_cast<const CapsuleCollider&>(c);
      p.radius = cap.radius;
      p.height = cap.height;
      // The direction later indexes vector components, so a value out of range is pulled to the
      // nearest axis: 7 becomes 2, the z axis.
      p.direction = std::clamp(cap.direction, 0, 2);
      break;
    }
  }
  return p;
}

// Turns the fields into a world volume: the centre goes through the full transform, while the size
// takes only the absolute scale, so mirrored objects keep positive extents. A box of size (2, 1,
// -4) under scale (1, -3, 0.5) gets half extents (1, 1.5, 1).
WorldShape ShapeOf(const ShapeParams& p, const Transform& t) {
  WorldShape s;
  s.kind = p.kind;
  s.center = t.TransformPoint(p.center);
  s.rotation = t.rotation();
  Vector3 scale = Abs(t.lossyScale());
  switch (p.kind) {
    case ColliderShape::Box: {
      Vector3 h = Vector3::Scale(Abs(p.size), scale) * 0.5f;
      s.half = {std::max(h.x, kMinSize), std::max(h.y, kMinSize), std::max(h.z, kMinSize)};
      break;
    }
    case ColliderShape::Sphere:
      // A sphere stays round under uneven scale by taking the largest of the three factors.
      s.radius = std::max(std::fabs(p.radius) * std::max({scale.x, scale.y, scale.z}), kMinSize);
      break;
    case ColliderShape::Capsule: {
      s.axis = p.direction;
      // The two axes across the capsule, whose larger scale widens the radius; for direction 1
      // they are z and x.
      int a = (s.axis + 1) % 3, b = (s.axis + 2) % 3;
      s.radius = std::max(std::fabs(p.radius) * std::max(scale[a], scale[b]), kMinSize);
      float h = std::fabs(p.height) * scale[s.axis];
      // The field height includes both caps, but halfHeight reaches only to the cap centres.
      // Height 2 with radius 0.5 gives 0.5; height 0.8 with the same radius would give -0.1 and is
      // held at 0, which makes a sphere.
      s.halfHeight = std::max(0.0f, h * 0.5f - s.radius);
      break;
    }
  }
  return s;
}

Bounds BoundsOf(const WorldShape& s) {
  Vector3 ext;
  switch (s.kind) {
    case ColliderShape::Box: {
      // Each world axis gathers the rotated box axes' reach.
      Vector3 ax = s.rotation * Vector3(s.half.x, 0, 0), ay = s.rotation * Vector3(0, s.half.y, 0),
              az = s.rotation * Vector3(0, 0, s.half.z);
      // Adding absolute values gives the tightest world-aligned box. A unit half-extent box turned
      // by 45 degrees about z reaches 0.707 + 0.707 = 1.414 along x.
      ext = Abs(ax) + Abs(ay) + Abs(az);
      break;
    }
    case ColliderShape::Sphere: ext = Vector3(s.radius, s.radius, s.radius); break;
    case ColliderShape::Capsule: {
      Vector3 d = Abs(s.rotation * (AxisVector(s.axis) * s.halfHeight));
      ext = d + Vector3(s.radius, s.radius, s.radius);
      break;
    }
  }
  return {s.center, ext};
}

// Ray against a sphere from outside it: the entry distance.
bool RaySphere(Vector3 o, Vector3 d, Vector3 c, float r, float& t) {
  // Needs a unit direction, which lets the quadratic drop its leading factor. From (0, 0, -5)
  // along +z at a unit sphere in the origin: b is -5, cc is 24, disc is 1, and the entry is 5 - 1
  // = 4. A negative t means the entry lies behind the start.
  Vector3 oc = o - c;
  float b = Vector3::Dot(oc, d);
  float cc = oc.sqrMagnitude() - r * r;
  float disc = b * b - cc;
  if (disc < 0) return false;
  t = -b - std::sqrt(disc);
  return t >= 0;
}

// A ray (unit direction) that starts inside a volume does not hit it, like the runtime's.
bool RayShape(const WorldShape& s, Vector3 o, Vector3 d, float maxT, float& tOut, Vector3& normal) {
  // The outputs are written only when the result is true. All kinds treat a start exactly on the
  // surface as inside, because their tests use <=.
  switch (s.kind) {
    case ColliderShape::Sphere: {
      if ((o - s.center).sqrMagnitude() <= s.radius * s.radius) return false;
      float t;
      if (!RaySphere(o, d, s.center, s.radius, t) || t > maxT) return false;
      tOut = t;
      normal = ((o + d * t) - s.center).normalized();
      return true;
    }
    case ColliderShape::Box: {
      // In the box's own frame its faces are aligned to the axes. A rotation keeps lengths, so a
      // distance found here also holds in world space and only the normal has to be turned back.
      Quaternion inv = Quaternion::Inverse(s.rotation);
      Vector3 lo = inv * (o - s.center), ld = inv * d;
      if (std::fabs(lo.x) <= s.half.x && std::fabs(lo.y) <= s.half.y && std::fabs(lo.z) <= s.half.z) return false;
      float tmin = -std::numeric_limits<float>::infinity(), tmax = std::numeric_limits<float>::infinity();
      int hitAxis = -1;
      float sign = 1;
      for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces either misses the box or is never limited by them;
        // skipping the axis also avoids a division by almost zero.
        if (std::fabs(ld[i]) < 1e-12f) {
          if (std::fabs(lo[i]) > s.half[i]) return false;
          continue;
        }
        float t1 = (-s.half[i] - lo[i]) / ld[i], t2 = (s.half[i] - lo[i]) / ld[i];
        float tn = std::min(t1, t2), tf = std::max(t1, t2);
        // The ray is inside the box only after it has entered all three slabs, so the latest entry
        // counts and its axis names the face. From (-3, 0.5, 0) along +x with half extents of 1,
        // the x slab spans 2 to 4: the hit is at 2 with normal -x.
        if (tn > tmin) {
          tmin = tn;
          hitAxis = i;
          sign = ld[i] > 0 ? -1.0f : 1.0f;
        }
        tmax = std::min(tmax, tf);
        if (tmin > tmax) return false;
      }
      // A negative tmin here means the box is behind the start, since starts inside it were turned
      // away above.
      if (hitAxis < 0 || tmin < 0 || tmin > maxT) return false;
      Vector3 n;
      n[hitAxis] = sign;
      tOut = tmin;
      normal = s.rotation * n;
      return true;
    }
    case ColliderShape::Capsule: {
      Quaternion inv = Quaternion::Inverse(s.rotation);
      Vector3 lo = inv * (o - s.center), ld = inv * d;
      Vector3 axis = AxisVector(s.axis);
      Vector3 a = axis * -s.halfHeight, b = axis * s.halfHeight;
      // The capsule is all points within the radius of its inner segment, so one distance to that
      // segment settles whether the start is inside.
      if ((lo - ClosestOnSegment(a, b, lo)).sqrMagnitude() <= s.radius * s.radius) return false;
      float best = std::numeric_limits<float>::infinity();
      Vector3 bestN;
      // The side: an infinite cylinder cut at the cap centres.
      Vector3 lop = lo - axis * lo[s.axis], ldp = ld - axis * ld[s.axis];
      // With the part along the axis removed, this is zero for a ray that runs parallel to the
      // axis. Such a ray can enter only through a cap, so the side is skipped.
      float qa = ldp.sqrMagnitude();
      if (qa > 1e-12f) {
        float qb = Vector3::Dot(lop, ldp), qc = lop.sqrMagnitude() - s.radius * s.radius;
        float disc = qb * qb - qa * qc;
        if (disc >= 0) {
          float t = (-qb - std::sqrt(disc)) / qa;
          float along = lo[s.axis] + ld[s.axis] * t;
          // The cylinder is endless in the equation; a hit beyond the cap centres is left to the
          // spheres below.
          if (t >= 0 && std::fabs(along) <= s.halfHeight) {
            best = t;
            // The offset from the axis at the hit is as long as the radius, so dividing by it
            // gives a unit normal.
            bestN = (lop + ldp * t) / s.radius;
          }
        }
      }
      // Whole spheres are tested although only their outer halves are surface. A ray from outside
      // reaches an inner half only after crossing the side, and that smaller distance is already
      // in best.
      for (Vector3 cap : {a, b}) {
        float t;
        if (RaySphere(lo, ld, cap, s.radius, t) && t < best) {
          best = t;
          bestN = ((lo + ld * t) - cap).normalized();
        }
      }
      // With no hit best is still infinite, so this also covers a miss.
      if (best > maxT) return false;
      tOut = best;
      normal = s.rotation * bestN;
      return true;
    }
  }
  return false;
}

float Volume(const WorldShape& s) {
  switch (s.kind) {
    case ColliderShape::Box: return 8 * s.half.x * s.half.y * s.half.z;
    case ColliderShape::Sphere: return 4.0f / 3.0f * Mathf::PI * s.radius * s.radius * s.radius;
    case ColliderShape::Capsule:
      // The cylinder between the cap centres plus the two half spheres, which together make one
      // full sphere.
      return Mathf::PI * s.radius * s.radius * (2 * s.halfHeight) + 4.0f / 3.0f * Mathf::PI * s.radius * s.radius * s.radius;
  }
  return 0;
}

btVector3 Bt(Vector3 v) { return {v.x, v.y, v.z}; }
btQuaternion Bt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
Vector3 Sg(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
// Normalized on the way back, so that rounding in Bullet's rotation matrix is not carried into the
// transforms.
Quaternion Sg(const btQuaternion& q) { return Quaternion(q.x(), q.y(), q.z(), q.w()).normalized(); }

// The sizes in a WorldShape already include the world scale, so the Bullet shape needs no scaling
// of its own, and a change of scale calls for a new shape.
std::unique_ptr<btCollisionShape> MakeShape(const WorldShape& s, bool exact) {
  std::unique_ptr<btCollisionShape> out;
  switch (s.kind) {
    case ColliderShape::Box:
      out = std::make_unique<btBoxShape>(Bt(s.half));
      // Sensors test overlap only: no rounded corners.
      if (exact) out->setMargin(0);
      break;
    case ColliderShape::Sphere: out = std::make_unique<btSphereShape>(s.radius); break;
    case ColliderShape::Capsule:
      // Without a straight part the capsule is just a sphere, a simpler shape for Bullet.
      // Otherwise Bullet wants the distance between the cap centres, not the total height.
      if (s.halfHeight < 1e-6f) out = std::make_unique<btSphereShape>(s.radius);
      else if (s.axis == 0) out = std::make_unique<btCapsuleShapeX>(s.radius, 2 * s.halfHeight);
      else if (s.axis == 2) out = std::make_unique<btCapsuleShapeZ>(s.radius, 2 * s.halfHeight);
      else out = std::make_unique<btCapsuleShape>(s.radius, 2 * s.halfHeight);
      break;
  }
  return out;
}

// Compares bytes, so the slightest change counts as a move. A difference such as 0 against -0
// costs no more than a needless refresh.
bool SamePose(const Matrix4x4& a, const Matrix4x4& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

// Gives a box shape the size a new one of the volume would have (margin included, which
// Bullet shrinks for thin boxes), so that whatever holds it sees the new size. False when
// the shape is not a box or the volume no longer is one.
bool ResizeBox(btCollisionShape* shape, const WorldShape& s, bool exact) {
  if (!shape || s.kind != ColliderShape::Box || shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
  btBoxShape fresh(Bt(s.half));
  if (exact) fresh.setMargin(0);
  auto* box = static_cast<btBoxShape*>(shape);
  box->setMargin(fresh.getMargin());
  box->setImplicitShapeDimensions(fresh.getImplicitShapeDimensions());
  return true;
}

}  // namespace

// Records ------------------------------------------------------------------------------------

namespace detail {

struct BodyRec;

// One registered collider with its Bullet objects. Records are held by unique_ptr, so their
// addresses stay put while the body's list, the watches and Bullet's user pointers refer to them.
// The shapes are declared before the objects that use them and are therefore destroyed after them.
struct ColliderRec {
  Collider* c = nullptr;
  std::size_t slot = 0;
  // The creation number of the collider. It sorts bodies' lists and query ties, and two of them
  // form a contact's key.
  std::uint64_t order = 0;
  // Null for a collider with no registered body above it, which is then treated as static.
  BodyRec* body = nullptr;
  // The transforms from the collider up to its body's (or the root), to notice re-parenting.
  std::vector<const Transform*> chain;
  bool trigger = false;
  ShapeParams params{};
  Matrix4x4 matrix;
  WorldShape ws;
  std::unique_ptr<btCollisionShape> sensorShape, solidShape;
  std::unique_ptr<btCollisionObject> sensor, staticSolid;
  // True while the collider is in the Bullet worlds and in its body's list; Place and Unplace do
  // nothing when it already has the wanted value.
  bool placed = false;
  // Pose in the body's frame, as built into the body's compound.
  Vector3 relPos;
  // A later pose in the body's frame is compared with this to tell a part that shifted from one
  // merely carried along.
  Quaternion relRot;

  bool solid() const { return !trigger; }
};

struct BodyRec {
  Rigidbody* rb = nullptr;
  std::size_t slot = 0;
  std::vector<ColliderRec*> colliders;  // in order of creation
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  bool inWorld = false, rebuild = true;
  // The rebuild asked for is only of parts' sizes (boxes resized in place): the compound can
  // be kept and its parts re-placed.
  bool sizesOnly = false;
  bool kinematic = false, gravity = true;
  float mass = 1;
  int constraints = -1;
  float sleepThreshold = -1;
  Vector3 com;  // centre of mass in the body's frame
  Vector3 lastPos;
  Quaternion lastRot;
  // Steps a kinematic body has kept its pose (counted up to kKinematicRestSteps).
  int stillSteps = 0;
};

}  // namespace detail

using detail::BodyRec;
using detail::ColliderRec;

namespace {

// Trigger pairs: one trigger, one body, not both of the same body.
bool Eligible(const ColliderRec& a, const ColliderRec& b) {
  // Static colliders have a null body, so the last test also passes when just one side has a body.
  // Two static triggers fail the middle test and never report each other.
  return (a.trigger || b.trigger) && (a.body || b.body) && a.body != b.body;
}

// Keeps pairs that can never report out of the pair cache. The answer depends on the trigger flag
// and the body, so a change of either goes through Unplace and Place, which gives the volume a new
// proxy to be judged afresh.
struct SensorFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* a = static_cast<ColliderRec*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
    auto* b = static_cast<ColliderRec*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
    return a && b && Eligible(*a, *b);
  }
};

// Gathers every volume whose bounding box the ray may cross; returning true keeps the search
// going. The exact shape test follows in CastRay.
struct Collect : btBroadphaseRayCallback {
  std::vector<ColliderRec*>* out = nullptr;
  bool process(const btBroadphaseProxy* proxy) override {
    auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (auto* r = static_cast<ColliderRec*>(obj->getUserPointer())) out->push_back(r);
    return true;
  }
};

// An object that can be told of a contact: alive, not on its way out, active all the way up
// (checked by the parents' own flags, which are right even halfway through a deactivation).
bool Receivable(const GameObject& go) {
  if (go.destroyPending()) return false;
  for (const Transform* t = &go.transform(); t; t = t->parent())
    if (!t->gameObject().activeSelf()) return false;
  return true;
}

}  // namespace

using ContactKey = std::pair<std::uint64_t, std::uint64_t>;

struct Physics::Impl final : TransformWatcher {
  enum class Kind { Enter, Stay, Exit };
  // Who gets called for one half of a contact. Events wait in a list while handlers run, and a
  // handler may destroy objects, so both are held as Ref and checked before use.
  struct Side {
    Ref<Collider> collider;
    Ref<GameObject> bodyObject;  // the Rigidbody's object when it is not the collider's own
  };
  struct Contact {
    Ref<Collider> a, b;  // a is the older
    // Which sides have been told of the enter: only they hear the exit.
    bool enteredA = false, enteredB = false;
    bool seen = false;
  };
  // The tell flags matter only for exits; Dispatch does not read them for the other kinds.
  struct Event {
    Kind kind;
    ContactKey key;
    Side a, b;
    bool tellA = true, tellB = true;
  };

  // The world keeps pointers to the parts above it. Declared last, it is destroyed first, while
  // those parts still exist.
  btDefaultCollisionConfiguration dynConfig;
  btCollisionDispatcher dynDispatcher{&dynConfig};
  btDbvtBroadphase dynBroadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dyn{&dynDispatcher, &dynBroadphase, &solver, &dynConfig};

  // A second world that is never stepped. Only its broadphase does work here, finding candidates
  // by bounding box; the exact answers come from ShapesOverlap, RayShape and ClosestPointOf.
  btDefaultCollisionConfiguration senConfig;
  btCollisionDispatcher senDispatcher{&senConfig};
  btDbvtBroadphase senBroadphase;
  btCollisionWorld sensors{&senDispatcher, &senBroadphase, &senConfig};
  SensorFilter filter;

  struct Found {
    ContactKey key;
    ColliderRec *a, *b;
  };
  std::vector<Found> foundBuffer;
  std::vector<Event> eventBuffer;
  // Overlap queries' working lists, kept between queries (troops look around every frame).
  std::vector<ColliderRec*> queryCandidates;
  std::vector<ColliderRec*> queryHits;

  // A removed record leaves a null entry here, so the slots of the others stay valid until Compact
  // closes the gaps. Loops over these lists have to expect nulls.
  std::vector<std::unique_ptr<ColliderRec>> colliders;
  std::vector<std::unique_ptr<BodyRec>> bodies;
  bool colliderHoles = false, bodyHoles = false;
  std::map<ContactKey, Contact> contacts;
  // Transforms of colliders, and those that moved since their colliders were last placed.
  struct Watch {
    // Several colliders may share one transform. `queued` keeps that transform from entering
    // `moved` more than once per batch.
    std::vector<ColliderRec*> colliders;
    bool queued = false;
  };
  std::unordered_map<const Transform*, Watch> watches;
  std::vector<const Transform*> moved, movedBatch;
  // Added since the last look: their fields are often set right after AddComponent.
  std::vector<Ref<Collider>> fresh;
  std::size_t sweep = 0;
  std::uint64_t nextOrder = 1;
  bool quiet = false;  // the world is going: no more calls into game code

  Impl() {
    dyn.setForceUpdateAllAabbs(false);
    sensors.setForceUpdateAllAabbs(false);
    senBroadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    // Thousands of still volumes: re-balancing their tree every step costs more than it saves.
    senBroadphase.m_fupdates = 0;
    // The swarm's volumes move every step. Boxes stretched ahead of their motion (twice the
    // volume's half size) let the tree keep a moving volume for several steps instead of
    // moving it and looking for new pairs each time; every pair is tested exactly before it
    // counts, so the larger boxes only add candidates.
    senBroadphase.m_prediction = 2;
  }

  ~Impl() {
    // Everything leaves the worlds before the members are destroyed, because the records and their
    // shapes go before the worlds do. Unplace already takes out bodies with solid parts through
    // MarkRebuild; the last loop takes the rest.
    for (auto& [t, w] : watches)
      if (t->watcher() == this) const_cast<Transform*>(t)->SetWatcher(nullptr);
    for (auto& r : colliders)
      if (r) Unplace(*r);
    for (auto& b : bodies)
      if (b && b->inWorld) dyn.removeRigidBody(b->body.get());
  }

  static Side SideOf(ColliderRec& r) {
    Side s{Ref<Collider>(r.c), {}};
    // The body's object is named only when it differs from the collider's own, so that its
    // components are not called twice for one event.
    if (r.body && &r.body->rb->gameObject() != &r.c->gameObject()) s.bodyObject = Ref<GameObject>(&r.body->rb->gameObject());
    return s;
  }

  // Binding ------------------------------------------------------------------------------------

  BodyRec* FindBody(ColliderRec& r) {
    r.chain.clear();
    for (const Transform* t = &r.c->transform(); t; t = t->parent()) {
      r.chain.push_back(t);
      for (auto& comp : t->gameObject().components())
        if (auto* rb = ComponentCast<Rigidbody>(comp.get()); rb && rb->rec_) return rb->rec_;
    }
    return nullptr;
  }

  bool ChainIntact(const ColliderRec& r) const {
    const auto& ch = r.chain;
    if (ch.empty() || ch[0] != &r.c->transform()) return false;
    // Checking each link catches a change of parent anywhere between the collider and its body,
    // not just at the collider itself.
    for (std::size_t i = 0; i + 1 < ch.size(); ++i)
      if (ch[i]->parent() != ch[i + 1]) return false;
    if (r.body) return ch.back() == &r.body->rb->transform();
    return ch.back()->parent() == nullptr;
  }

  // Placement: the sensor for triggers and queries; a solid collider is also a static object
  // of the dynamics world, or a part of its body's compound.
  void Unplace(ColliderRec& r) {
    // Must run while r.body still names the old body, since the collider is taken out of that
    // body's list and compound. The sensor object is kept for the next Place, but a static solid
    // is dropped, as the collider may come back in another role.
    if (!r.placed) return;
    r.placed = false;
    if (r.sensor) sensors.removeCollisionObject(r.sensor.get());
    if (r.staticSolid) {
      dyn.removeCollisionObject(r.staticSolid.get());
      r.staticSolid.reset();
    }
    if (r.body) {
      BodyRec& b = *r.body;
      std::erase(b.colliders, &r);
      if (r.solidShape) {
        // The body leaves the simulation first and the compound loses its child next. The shape
        // itself lives until Place replaces it, so the compound is never left pointing at a freed
        // one.
        MarkRebuild(b);
        if (b.compound) b.compound->removeChildShape(r.solidShape.get());
      }
    }
  }

  // Expects params, trigger and body to be set already. The sensor is added at once, but a body's
  // solid part only marks the body; the compound is built when SyncBody next runs.
  void Place(ColliderRec& r) {
    if (r.placed) return;
    r.placed = true;
    r.ws = ShapeOf(r.params, r.c->transform());
    r.matrix = r.c->transform().localToWorldMatrix();
    r.sensorShape = MakeShape(r.ws, true);
    if (!r.sensor) {
      r.sensor = std::make_unique<btCollisionObject>();
      r.sensor->setUserPointer(&r);
      r.sensor->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
    r.sensor->setCollisionShape(r.sensorShape.get());
    r.sensor->setWorldTransform(btTransform(Bt(r.ws.rotation), Bt(r.ws.center)));
    sensors.addCollisionObject(r.sensor.get());
    r.solidShape.reset();
    if (r.solid()) r.solidShape = MakeShape(r.ws, false);
    if (r.body) {
      auto& list = r.body->colliders;
      // Inserting by order keeps the list in creation order even when a collider is placed again
      // later, so the compound's parts keep the same sequence.
      list.insert(std::upper_bound(list.begin(), list.end(), &r,
                                   [](const ColliderRec* x, const ColliderRec* y) { return x->order < y->order; }),
                  &r);
      if (r.solid()) MarkRebuild(*r.body);
    } else if (r.solid()) {
      r.staticSolid = std::make_unique<btCollisionObject>();
      r.staticSolid->setUserPointer(&r);
      r.staticSolid->setCollisionShape(r.solidShape.get());
      r.staticSolid->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
      r.staticSolid->setFriction(0.6f);
      r.staticSolid->setWorldTransform(btTransform(Bt(r.ws.rotation), Bt(r.ws.center)));
      // Asleep, as Bullet keeps its own static bodies: the step then skips it (its box is
      // updated by hand when it moves).
      r.staticSolid->setActivationState(ISLAND_SLEEPING);
      // The mask leaves out the static group, so walls form no pairs with each other.
      dyn.addCollisionObject(r.staticSolid.get(), btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    }
  }

  void MarkRebuild(BodyRec& b) {
    b.rebuild = true;
    b.sizesOnly = false;
    // The compound is about to change under it: take it out of the simulation until rebuilt.
    // A kinematic body that stays kinematic keeps its place (see Rebuild); every body is
    // rebuilt before the next step, so the dynamics world never steps a half-changed shape.
    if (b.inWorld && !StaysKinematic(b)) {
      dyn.removeRigidBody(b.body.get());
      b.inWorld = false;
    }
  }

  void Rebind(ColliderRec& r) {
    // Unplace needs the old body, so it comes before the new one is looked up.
    Unplace(r);
    r.body = FindBody(r);
    Place(r);
  }

  // The collider's pose and size: called when its matrix or fields may have changed.
  void Refresh(ColliderRec& r, bool force) {
    Collider& c = *r.c;
    ShapeParams p = ParamsOf(c);
    bool trig = c.isTrigger;
    if (!ChainIntact(r)) {
      Unplace(r);
      r.params = p;
      r.trigger = trig;
      r.body = FindBody(r);
      Place(r);
      return;
    }
    if (!(p == r.params) || trig != r.trigger) {
      Refit(r);
      return;
    }
    const Matrix4x4& m = c.transform().localToWorldMatrix();
    if (!force && SamePose(m, r.matrix)) return;
    r.matrix = m;
    WorldShape ws = ShapeOf(r.params, c.transform());
    if (!ws.SameSize(r.ws)) {
      Resize(r, ws);
      return;
    }
    r.ws = ws;
    btTransform pose(Bt(ws.rotation), Bt(ws.center));
    r.sensor->setWorldTransform(pose);
    sensors.updateSingleAabb(r.sensor.get());
    if (r.staticSolid) {
      r.staticSolid->setWorldTransform(pose);
      dyn.updateSingleAabb(r.staticSolid.get());
    } else if (r.body && r.solid() && !r.body->rebuild) {
      // A part that moved against its body: rebuild the body's shape.
      Transform& bt = r.body->rb->transform();
      Quaternion inv = Quaternion::Inverse(bt.rotation());
      Vector3 rp = inv * (ws.center - bt.position());
      Quaternion rq = inv * ws.rotation;
      if ((rp - r.relPos).sqrMagnitude() > 1e-8f || Quaternion::Angle(rq, r.relRot) > 0.01f) MarkRebuild(*r.body);
    }
  }

  // A volume whose world size changed (an animated scale: the city's people breathe). The
  // sensor keeps its place in the trigger broadphase and takes the new shape: contacts are
  // decided by the exact test on the volumes, so only its box has to follow. A static solid
  // is placed again and a dynamic body rebuilt, as before, so that Bullet sees the same
  // sequence of objects; a kinematic body keeps its place and, for boxes, its compound.
  void Resize(ColliderRec& r, const WorldShape& ws) {
    if (r.staticSolid) {
      Unplace(r);
      Place(r);
      return;
    }
    r.ws = ws;
    if (!ResizeBox(r.sensorShape.get(), ws, true)) {
      std::unique_ptr<btCollisionShape> oldSensor = std::move(r.sensorShape);
      r.sensorShape = MakeShape(ws, true);
      r.sensor->setCollisionShape(r.sensorShape.get());
    }
    r.sensor->setWorldTransform(btTransform(Bt(ws.rotation), Bt(ws.center)));
    sensors.updateSingleAabb(r.sensor.get());
    if (!r.solid()) return;
    if (r.body) {
      BodyRec& b = *r.body;
      // A body in the world keeps its compound: the box in it takes the new size, and the
      // rebuild only re-places the parts (and works out a dynamic body's inertia again). The
      // finale's pieces are punched in scale as they break, a resize every step.
      if (b.inWorld && (StaysKinematic(b) || StaysDynamic(b)) && ResizeBox(r.solidShape.get(), ws, false)) {
        if (!b.rebuild) b.rebuild = b.sizesOnly = true;
        return;
      }
      MarkRebuild(b);
      if (b.compound) b.compound->removeChildShape(r.solidShape.get());
    }
    r.solidShape = MakeShape(ws, false);
  }

  // Moves ---------------------------------------------------------------------------------------

  void TransformChanged(Transform& t) override {
    // Only queues the transform. The Bullet work waits for ProcessMoves, so many moves between two
    // steps cost one refresh.
    auto it = watches.find(&t);
    if (it == watches.end() || it->second.queued) return;
    it->second.queued = true;
    moved.push_back(&t);
  }

  void StartWatching(ColliderRec& r) {
    Transform& t = r.c->transform();
    watches[&t].colliders.push_back(&r);
    t.SetWatcher(this);
  }

  void StopWatching(ColliderRec& r) {
    Transform& t = r.c->transform();
    auto it = watches.find(&t);
    if (it == watches.end()) return;
    std::erase(it->second.colliders, &r);
    if (!it->second.colliders.empty()) return;
    // The watcher is cleared only if it is still this one, and only after the last collider on the
    // transform is gone.
    if (t.watcher() == this) t.SetWatcher(nullptr);
    watches.erase(it);
  }

  // Places again every collider whose transform moved (reading the poses re-arms the watch),
  // and looks again at the fields of new ones.
  void ProcessMoves() {
    // The list is swapped out before it is walked, so colliders added meanwhile go into a fresh
    // one.
    if (!fresh.empty()) {
      std::vector<Ref<Collider>> batch;
      batch.swap(fresh);
      for (auto& c : batch)
        if (c && c->rec_ && FieldsChanged(*c->rec_)) Refit(*c->rec_);
    }
    // The two lists trade places, so neither gives its memory back between frames.
    while (!moved.empty()) {
      movedBatch.clear();
      movedBatch.swap(moved);
      for (const Transform* t : movedBatch) {
        auto it = watches.find(t);
        // The queued pointer is used only as a key, so a transform that lost its colliders since
        // is skipped without being read.
        if (it == watches.end()) continue;
        // Cleared before the refresh, so that a move during it is queued again and handled by the
        // outer loop.
        it->second.queued = false;
        ForEachCollider(it->second.colliders, [&](ColliderRec& r) { Refresh(r, false); });
      }
    }
  }

  // Calls f on a copy of the list (f may change it); a single collider, the usual case,
  // needs no copy on the heap.
  template <class F>
  static void ForEachCollider(const std::vector<ColliderRec*>& list, F&& f) {
    if (list.size() == 1) {
      ColliderRec* only = list.front();
      f(*only);
      return;
    }
    std::vector<ColliderRec*> cols = list;
    for (ColliderRec* r : cols) f(*r);
  }

  // Later field changes (size, centre, trigger flag) have no hook: those of bodies' colliders
  // are checked every step, static ones kFieldSweep at a time.
  bool FieldsChanged(const ColliderRec& r) const { return r.c->isTrigger != r.trigger || !(ParamsOf(*r.c) == r.params); }

  void Refit(ColliderRec& r) {
    // A changed trigger flag alters which Bullet objects the collider needs, so it is taken out
    // whole and placed anew instead of being patched.
    Unplace(r);
    r.params = ParamsOf(*r.c);
    r.trigger = r.c->isTrigger;
    Place(r);
  }

  // Bodies' colliders are all checked; the rest of the list is walked from where the last call
  // stopped. With 100 colliders and 32 a step, a full round takes four steps. Empty slots and
  // colliders of bodies use up a turn too.
  void CheckFields(bool everything) {
    for (std::size_t i = 0; i < bodies.size(); ++i)
      if (BodyRec* b = bodies[i].get())
        ForEachCollider(b->colliders, [&](ColliderRec& r) {
          if (FieldsChanged(r)) Refit(r);
        });
    std::size_t n = colliders.size();
    std::size_t count = everything ? n : std::min(n, kFieldSweep);
    for (std::size_t k = 0; k < count; ++k) {
      if (sweep >= colliders.size()) sweep = 0;
      ColliderRec* r = colliders[sweep++].get();
      if (r && !r->body && FieldsChanged(*r)) Refit(*r);
    }
  }

  // Renumbers the slots to match the new positions, because Remove finds a record through its
  // slot. It runs at the start of a step, before any loop over the lists.
  void Compact() {
    if (colliderHoles) {
      std::erase_if(colliders, [](const auto& r) { return !r; });
      for (std::size_t i = 0; i < colliders.size(); ++i) colliders[i]->slot = i;
      colliderHoles = false;
    }
    if (bodyHoles) {
      std::erase_if(bodies, [](const auto& b) { return !b; });
      for (std::size_t i = 0; i < bodies.size(); ++i) bodies[i]->slot = i;
      bodyHoles = false;
    }
  }

  // Bodies -------------------------------------------------------------------------------------

  bool StaysKinematic(const BodyRec& b) const { return b.body && b.kinematic && b.rb->isKinematic; }
  bool StaysDynamic(const BodyRec& b) const { return b.body && !b.kinematic && !b.rb->isKinematic; }

  void Rebuild(BodyRec& b, float mass) {
    Rigidbody& rb = *b.rb;
    // A kinematic body whose parts changed (a breathing person's scale, every step) keeps its
    // broadphase entry and takes the new compound: leaving and re-entering the dynamics world
    // cost as much as the rest of its step. Its pairs drop their collision algorithms, which
    // were built for the old compound, and find their contacts again at the next step.
    // A dynamic body is only still in the world here when its boxes were resized in place.
    const bool keep = b.inWorld && (StaysKinematic(b) || (b.sizesOnly && StaysDynamic(b)));
    if (keep) dyn.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(b.body->getBroadphaseHandle(), dyn.getDispatcher());
    if (b.inWorld && !keep) {
      dyn.removeRigidBody(b.body.get());
      b.inWorld = false;
    }
    Transform& t = rb.transform();
    Vector3 pos = t.position();
    Quaternion rot = t.rotation();
    Quaternion inv = Quaternion::Inverse(rot);
    Vector3 com;
    float total = 0;
    for (ColliderRec* r : b.colliders) {
      if (!r->solidShape) continue;
      r->relPos = inv * (r->ws.center - pos);
      r->relRot = inv * r->ws.rotation;
      float v = std::max(Volume(r->ws), 1e-9f);
      com += r->relPos * v;
      total += v;
    }
    if (total > 0) com = com / total;
    std::unique_ptr<btCompoundShape> compound;
    if (keep && b.sizesOnly && b.compound) {
      // The same parts in the same order, some of them resized: placed again in the compound.
      int i = 0;
      for (ColliderRec* r : b.colliders)
        if (r->solidShape) {
          SG_ASSERT(i < b.compound->getNumChildShapes() && b.compound->getChildShape(i) == r->solidShape.get(),
                    "a kinematic body's compound lost track of its parts");
          b.compound->updateChildTransform(i++, btTransform(Bt(r->relRot), Bt(r->relPos - com)), false);
        }
      b.compound->recalculateLocalAabb();
    } else {
      compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.colliders.size()));
      for (ColliderRec* r : b.colliders)
        if (r->solidShape) compound->addChildShape(btTransform(Bt(r->relRot), Bt(r->relPos - com)), r->solidShape.get());
    }
    btCompoundShape& shape = compound ? *compound : *b.compound;
    btVector3 inertia(0, 0, 0);
    const bool kin = rb.isKinematic;
    if (!kin) {
      if (shape.getNumChildShapes() > 0) shape.calculateLocalInertia(mass, inertia);
      // A body with nothing solid still turns like a small ball.
      if (inertia.isZero()) inertia = btVector3(1, 1, 1) * (0.1f * mass);
    }
    bool wasDynamic = b.body && !b.kinematic;
    if (!b.body) {
      btRigidBody::btRigidBodyConstructionInfo info(kin ? 0 : mass, nullptr, &shape, inertia);
      info.m_friction = 0.6f;
      info.m_restitution = 0;
      b.body = std::make_unique<btRigidBody>(info);
      b.body->setUserPointer(&b);
    } else if (compound) {
      b.body->setCollisionShape(compound.get());
    }
    if (compound) b.compound = std::move(compound);
    b.sizesOnly = false;
    btRigidBody& body = *b.body;
    if (kin) {
      body.setMassProps(0, btVector3(0, 0, 0));
      body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      body.forceActivationState(DISABLE_DEACTIVATION);
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
      body.setMassProps(mass, inertia);
      body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      body.forceActivationState(ACTIVE_TAG);
      body.setDeactivationTime(0);
      if (!wasDynamic) {
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
      }
    }
    body.setSleepingThresholds(rb.sleepThreshold, rb.sleepThreshold);
    b.sleepThreshold = rb.sleepThreshold;
    body.setDamping(0, 0);
    b.com = com;
    btTransform pose(Bt(rot), Bt(pos + rot * com));
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    body.updateInertiaTensor();
    b.lastPos = pos;
    b.lastRot = rot;
    b.kinematic = kin;
    b.mass = mass;
    b.gravity = !rb.useGravity;  // forces the gravity update below
    b.constraints = -1;
    b.stillSteps = 0;
    if (keep) dyn.updateSingleAabb(&body);
    else dyn.addRigidBody(&body);
    b.inWorld = true;
    b.rebuild = false;
  }

  void SyncBody(BodyRec& b, Vector3 gravity, float dt) {
    Rigidbody& rb = *b.rb;
    float mass = std::max(rb.mass, 1e-6f);
    if (!b.body || b.rebuild || rb.isKinematic != b.kinematic || mass != b.mass) Rebuild(b, mass);
    btRigidBody& body = *b.body;
    if (rb.useGravity != b.gravity) {
      b.gravity = rb.useGravity;
      int f = body.getFlags();
      body.setFlags(b.gravity ? (f & ~BT_DISABLE_WORLD_GRAVITY) : (f | BT_DISABLE_WORLD_GRAVITY));
      body.setGravity(b.gravity ? Bt(gravity) : btVector3(0, 0, 0));
    }
    if (rb.sleepThreshold != b.sleepThreshold) {
      b.sleepThreshold = rb.sleepThreshold;
      body.setSleepingThresholds(rb.sleepThreshold, rb.sleepThreshold);
    }
    if (rb.constraints != b.constraints) {
      b.constraints = rb.constraints;
      using namespace RigidbodyConstraints;
      int c = rb.constraints;
      body.setLinearFactor(btVector3((c & FreezePositionX) ? 0 : 1, (c & FreezePositionY) ? 0 : 1, (c & FreezePositionZ) ? 0 : 1));
      body.setAngularFactor(btVector3((c & FreezeRotationX) ? 0 : 1, (c & FreezeRotationY) ? 0 : 1, (c & FreezeRotationZ) ? 0 : 1));
    }
    // Follow the transform: always for kinematic bodies, and when game code moved a dynamic one.
    Transform& t = rb.transform();
    Vector3 pos = t.position();
    Quaternion rot = t.rotation();
    const bool moved = !(pos == b.lastPos) || !(rot == b.lastRot);
    if (moved) {
      btTransform pose(Bt(rot), Bt(pos + rot * b.com));
      body.setWorldTransform(pose);
      if (!b.kinematic) {
        body.setInterpolationWorldTransform(pose);
        body.activate(true);
      }
      body.updateInertiaTensor();
      dyn.updateSingleAabb(&body);
      b.lastPos = pos;
      b.lastRot = rot;
    }
    if (b.kinematic) {
      // A kinematic body that stays put rests: Bullet then skips its box, keeps the velocity
      // it last worked out (zero, the same every still step) and no longer wakes the bodies
      // that touch it each step, so a pile resting on frozen debris can fall asleep. Awake
      // bodies still collide with it. It is awake again before the step it moves in.
      if (moved) {
        b.stillSteps = 0;
        if (body.getActivationState() == ISLAND_SLEEPING) body.forceActivationState(DISABLE_DEACTIVATION);
      } else if (b.stillSteps < kKinematicRestSteps && ++b.stillSteps == kKinematicRestSteps) {
        body.forceActivationState(ISLAND_SLEEPING);
      }
      rb.impulse_ = rb.velocityChange_ = rb.angularImpulse_ = rb.angularVelocityChange_ = Vector3::zero();
      rb.velocitySet_ = rb.angularVelocitySet_ = rb.sleepRequested_ = rb.wakeRequested_ = false;
      return;
    }
    bool push = rb.velocitySet_ || rb.angularVelocitySet_ || !(rb.impulse_ == Vector3::zero()) ||
                !(rb.velocityChange_ == Vector3::zero()) || !(rb.angularImpulse_ == Vector3::zero()) ||
                !(rb.angularVelocityChange_ == Vector3::zero());
    if (rb.wakeRequested_ || push) body.activate(true);
    if (body.getActivationState() != ISLAND_SLEEPING) {
      btVector3 v = rb.velocitySet_ ? Bt(rb.velocity_) : body.getLinearVelocity();
      btVector3 w = rb.angularVelocitySet_ ? Bt(rb.angularVelocity_) : body.getAngularVelocity();
      v += Bt(rb.impulse_) / mass + Bt(rb.velocityChange_);
      w += body.getInvInertiaTensorWorld() * Bt(rb.angularImpulse_) + Bt(rb.angularVelocityChange_);
      v *= body.getLinearFactor();
      w *= body.getAngularFactor();
      v /= 1 + std::max(rb.drag, 0.0f) * dt;
      w /= 1 + std::max(rb.angularDrag, 0.0f) * dt;
      body.setLinearVelocity(v);
      body.setAngularVelocity(w);
    }
    if (rb.sleepRequested_) {
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
      body.setActivationState(ISLAND_SLEEPING);
    }
    rb.impulse_ = rb.velocityChange_ = rb.angularImpulse_ = rb.angularVelocityChange_ = Vector3::zero();
    rb.velocitySet_ = rb.angularVelocitySet_ = rb.sleepRequested_ = rb.wakeRequested_ = false;
  }

  void WriteBack(BodyRec& b) {
    if (!b.inWorld) return;
    btRigidBody& body = *b.body;
    Rigidbody& rb = *b.rb;
    rb.velocity_ = Sg(body.getLinearVelocity());
    rb.angularVelocity_ = Sg(body.getAngularVelocity());
    if (b.kinematic || body.getActivationState() == ISLAND_SLEEPING) return;
    // Bullet's still time counts up while the body is slow; a shorter delay than Bullet's
    // own lets the next still step ask for sleep.
    if (rb.sleepDelay < gDeactivationTime && body.getDeactivationTime() >= rb.sleepDelay &&
        body.getDeactivationTime() < gDeactivationTime)
      body.setDeactivationTime(gDeactivationTime);
    const btTransform& wt = body.getWorldTransform();
    Quaternion rot = Sg(wt.getRotation());
    Vector3 pos = Sg(wt.getOrigin()) - rot * b.com;
    Transform& t = rb.transform();
    t.SetPositionAndRotation(pos, rot);
    b.lastPos = t.position();
    b.lastRot = t.rotation();
  }

  // Triggers -----------------------------------------------------------------------------------


  // Fills events with this step's calls, in order. The lists are kept between steps so that
  // a swarm in a gate (a stay per pair every step) allocates nothing.
  void Detect(std::vector<Event>& events) {
    senBroadphase.calculateOverlappingPairs(&senDispatcher);
    std::vector<Found>& found = foundBuffer;
    found.clear();
    btBroadphasePairArray& pairs = senBroadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
      btBroadphaseProxy* p0 = pairs[i].m_pProxy0;
      btBroadphaseProxy* p1 = pairs[i].m_pProxy1;
      if (!TestAabbAgainstAabb2(p0->m_aabbMin, p0->m_aabbMax, p1->m_aabbMin, p1->m_aabbMax)) continue;
      auto* a = static_cast<ColliderRec*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
      auto* b = static_cast<ColliderRec*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
      if (!a || !b || !Eligible(*a, *b) || !detail::ShapesOverlap(a->ws, b->ws)) continue;
      if (a->order > b->order) std::swap(a, b);
      found.push_back({{a->order, b->order}, a, b});
    }
    std::sort(found.begin(), found.end(), [](const Found& x, const Found& y) { return x.key < y.key; });
    found.erase(std::unique(found.begin(), found.end(), [](const Found& x, const Found& y) { return x.key == y.key; }),
                found.end());

    events.clear();
    for (auto& [k, c] : contacts) c.seen = false;
    for (const Found& f : found) {
      auto it = contacts.find(f.key);
      if (it == contacts.end()) {
        Contact& c = contacts[f.key];
        c.a = Ref<Collider>(f.a->c);
        c.b = Ref<Collider>(f.b->c);
        c.seen = true;
        events.push_back({Kind::Enter, f.key, SideOf(*f.a), SideOf(*f.b)});
      } else {
        it->second.seen = true;
        events.push_back({Kind::Stay, f.key, SideOf(*f.a), SideOf(*f.b)});
      }
    }
    const std::size_t stayed = events.size();
    for (auto it = contacts.begin(); it != contacts.end();) {
      if (it->second.seen) {
        ++it;
        continue;
      }
      const Contact& c = it->second;
      if (c.enteredA || c.enteredB) {
        Side a{c.a, {}}, b{c.b, {}};
        if (Collider* ca = c.a.get(); ca && ca->rec_) a = SideOf(*ca->rec_);
        if (Collider* cb = c.b.get(); cb && cb->rec_) b = SideOf(*cb->rec_);
        events.push_back({Kind::Exit, it->first, a, b, c.enteredA, c.enteredB});
      }
      it = contacts.erase(it);
    }
    // Enters and stays come in key order (found is sorted), and so do the exits (contacts is
    // ordered by key); no key is in both, so merging the two runs puts every call in key order.
    // The merge takes a buffer from the heap: skip it when the exits are already in place.
    auto byKey = [](const Event& x, const Event& y) { return x.key < y.key; };
    if (stayed < events.size() && !std::is_sorted(events.begin(), events.end(), byKey))
      std::inplace_merge(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(stayed), events.end(), byKey);
  }

  // Turns false in the middle of a dispatch when a handler removes one of the colliders, since
  // Remove erases its contacts.
  bool StillTouching(const ContactKey& k) const { return contacts.count(k) != 0; }

  // Whether any component of the object answers this call (every stay is a call per pair).
  static bool Listens(const GameObject& go, Kind kind) {
    for (auto& c : go.components()) {
      const TypeInfo& t = c->type();
      if (kind == Kind::Enter ? t.hasTriggerEnter : kind == Kind::Stay ? t.hasTriggerStay : t.hasTriggerExit) return true;
    }
    return false;
  }

  void Deliver(Kind kind, const ContactKey& key, const Side& self, const Ref<Collider>& other) {
    Collider* sc = self.collider.get();
    if (!sc || quiet) return;
    GameObject* targets[2] = {&sc->gameObject(), self.bodyObject.get()};
    for (GameObject* go : targets) {
      if (!go || !Listens(*go, kind) || !Receivable(*go)) continue;
      std::vector<Ref<Component>> comps;
      comps.reserve(go->components().size());
      for (auto& c : go->components()) comps.emplace_back(c.get());
      for (auto& ref : comps) {
        Component* c = ref.get();
        Collider* o = other.get();
        if (!c || !o || !Receivable(*go)) continue;
        if (kind != Kind::Exit && !StillTouching(key)) return;
        switch (kind) {
          case Kind::Enter: c->OnTriggerEnter(*o); break;
          case Kind::Stay: c->OnTriggerStay(*o); break;
          case Kind::Exit: c->OnTriggerExit(*o); break;
        }
      }
    }
  }

  void Dispatch(const std::vector<Event>& events) {
    for (const Event& e : events) {
      if (!e.a.collider || !e.b.collider) continue;
      if (e.kind == Kind::Exit) {
        if (e.tellA) Deliver(e.kind, e.key, e.a, e.b.collider);
        if (e.tellB) Deliver(e.kind, e.key, e.b, e.a.collider);
        continue;
      }
      if (e.kind == Kind::Enter) {
        // The flag is set before the call: if this handler removes a collider, side a still gets
        // its exit while side b, never told of the enter, gets none. The contact may be gone
        // afterwards, hence the second lookup.
        if (auto it = contacts.find(e.key); it != contacts.end()) it->second.enteredA = true;
        Deliver(e.kind, e.key, e.a, e.b.collider);
        if (auto it = contacts.find(e.key); it != contacts.end()) it->second.enteredB = true;
        Deliver(e.kind, e.key, e.b, e.a.collider);
      } else {
        Deliver(e.kind, e.key, e.a, e.b.collider);
        Deliver(e.kind, e.key, e.b, e.a.collider);
      }
    }
  }

  // Queries ------------------------------------------------------------------------------------

  static bool Accept(const ColliderRec& r, int layerMask, QueryTriggers triggers) {
    if (triggers == QueryTriggers::Ignore && r.trigger) return false;
    int layer = r.c->gameObject().layer;
    // The range is checked before the shift, which is undefined for negative or too large counts.
    // Layer 3 is accepted when the mask contains 8.
    return layer >= 0 && layer < 32 && (layerMask & (1 << layer)) != 0;
  }

  void CastRay(Vector3 origin, Vector3 dir, float maxDistance, int layerMask, QueryTriggers triggers,
               std::vector<RaycastHit>& hits) {
    hits.clear();
    float len = dir.magnitude();
    // A zero direction or a distance that is zero, negative or NaN hits nothing. The comparison is
    // negated so that NaN fails it.
    if (len < 1e-12f || !(maxDistance > 0)) return;
    dir = dir / len;
    // An infinite distance would make the end point infinite, so it is capped.
    float reach = std::min(maxDistance, kFarRay);
    btVector3 from = Bt(origin), to = Bt(origin + dir * reach);
    std::vector<ColliderRec*> cand;
    Collect cb;
    cb.out = &cand;
    btVector3 rd = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
      // Bullet's box test multiplies by inverse directions and picks box corners by sign; a
      // component of zero gets a huge inverse instead of a division by zero.
      cb.m_rayDirectionInverse[i] = rd[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / rd[i];
      cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0;
    }
    cb.m_lambda_max = rd.dot(to - from);
    senBroadphase.rayTest(from, to, cb);
    for (ColliderRec* r : cand) {
      if (!Accept(*r, layerMask, triggers)) continue;
      float t;
      Vector3 n;
      if (!RayShape(r->ws, origin, dir, reach, t, n)) continue;
      hits.push_back({origin + dir * t, n, t, r->c});
    }
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
      if (a.distance != b.distance) return a.distance < b.distance;
      // Hits at equal distance are ordered by creation, so the nearest hit does not depend on the
      // broadphase's order.
      return a.collider->creationOrder() < b.collider->creationOrder();
    });
  }
};

// Physics --------------------------------------------------------------------------------------

namespace {

// A scene's "physics" settings; an error names the file and key.
std::string ParsePhysicsSettings(const nlohmann::json& physics, const std::string& file, int& iterations) {
  const std::string where = file + ": settings.physics";
  if (!physics.is_object()) return where + ": expected an object";
  for (auto it = physics.begin(); it != physics.end(); ++it)
    if (it.key() != "solverIterations" && it.key() != "comment") return where + ": unknown key \"" + it.key() + "\"";
  iterations = Physics::kDefaultSolverIterations;
  if (physics.contains("solverIterations")) {
    const auto& v = physics["solverIterations"];
    if (!v.is_number_integer() || v.get<long long>() < 1 || v.get<long long>() > 100)
      return where + ".solverIterations: expected a whole number from 1 to 100";
    iterations = static_cast<int>(v.get<long long>());
  }
  return {};
}

}  // namespace

Physics::Physics(World& world) : world_(world), impl_(std::make_unique<Impl>()) {
  impl_->dyn.setGravity(Bt(gravity_));
  // A scene without the setting gets the default.
  world.scenes().AddSettingsSection<int>(
      "physics", ParsePhysicsSettings,
      [&world](const std::optional<int>& iterations) {
        if (auto* p = world.TryGet<Physics>()) p->SetSolverIterations(iterations.value_or(kDefaultSolverIterations));
      });
}

int Physics::solverIterations() const { return impl_->dyn.getSolverInfo().m_numIterations; }

void Physics::SetSolverIterations(int n) { impl_->dyn.getSolverInfo().m_numIterations = std::clamp(n, 1, 100); }

// Components may outlive this object, so their pointers back to it and to the records are cleared
// before the records are destroyed.
Physics::~Physics() {
  for (auto& r : impl_->colliders)
    if (r) {
      r->c->rec_ = nullptr;
      r->c->physics_ = nullptr;
    }
  for (auto& b : impl_->bodies)
    if (b) {
      b->rb->rec_ = nullptr;
      b->rb->physics_ = nullptr;
    }
}

// The world gets its Physics on first use, and later calls return the same one.
Physics& Physics::Of(World& world) {
  if (auto* p = world.TryGet<Physics>()) return *p;
  return world.Install(std::make_unique<Physics>(world));
}

void Physics::SetGravity(Vector3 g) {
  gravity_ = g;
  impl_->dyn.setGravity(Bt(g));
}

std::size_t Physics::colliderCount() const {
  return static_cast<std::size_t>(std::count_if(impl_->colliders.begin(), impl_->colliders.end(), [](auto& r) { return r != nullptr; }));
}
std::size_t Physics::bodyCount() const {
  return static_cast<std::size_t>(std::count_if(impl_->bodies.begin(), impl_->bodies.end(), [](auto& b) { return b != nullptr; }));
}
std::size_t Physics::contactCount() const { return impl_->contacts.size(); }

void Physics::Add(Collider& c) {
  if (c.rec_ || impl_->quiet) return;
  auto rec = std::make_unique<ColliderRec>();
  ColliderRec& r = *rec;
  r.c = &c;
  // The number is given once and kept by the collider, so one that is removed and added again
  // keeps its place in every ordering. Zero means none given yet.
  if (c.order_ == 0) c.order_ = impl_->nextOrder++;
  r.order = c.order_;
  r.slot = impl_->colliders.size();
  r.params = ParamsOf(c);
  r.trigger = c.isTrigger;
  c.rec_ = &r;
  c.physics_ = this;
  impl_->colliders.push_back(std::move(rec));
  r.body = impl_->FindBody(r);
  impl_->Place(r);
  impl_->StartWatching(r);
  impl_->fresh.emplace_back(&c);
}

// Game code is called last, when contacts, lists and pointers already agree that the collider is
// gone, because an exit handler may add or remove colliders itself.
void Physics::Remove(Collider& c) {
  ColliderRec* r = c.rec_;
  if (!r) return;
  Impl& im = *impl_;
  im.Unplace(*r);
  im.StopWatching(*r);
  // Taken while the record exists, since the body is known only through it.
  Impl::Side self = Impl::SideOf(*r);
  const std::uint64_t order = r->order;
  struct Ended {
    ContactKey key;
    Ref<Collider> other;
    bool tellSelf, tellOther;
  };
  std::vector<Ended> ended;
  for (auto it = im.contacts.begin(); it != im.contacts.end();) {
    if (it->first.first == order || it->first.second == order) {
      const Impl::Contact& c = it->second;
      // For key (3, 7), removing collider 7 makes it side b, so its enter flag is enteredB and the
      // other collider is a.
      bool selfIsA = it->first.first == order;
      bool tellSelf = selfIsA ? c.enteredA : c.enteredB, tellOther = selfIsA ? c.enteredB : c.enteredA;
      if (tellSelf || tellOther) ended.push_back({it->first, selfIsA ? c.b : c.a, tellSelf, tellOther});
      it = im.contacts.erase(it);
    } else {
      ++it;
    }
  }
  // The entry is emptied rather than erased, so the other records keep their slots.
  im.colliders[r->slot].reset();
  im.colliderHoles = true;
  c.rec_ = nullptr;
  c.physics_ = nullptr;
  if (im.quiet) return;
  for (const Ended& e : ended) {
    Collider* o = e.other.get();
    if (!o) continue;
    Impl::Side otherSide{e.other, {}};
    if (o->rec_) otherSide = Impl::SideOf(*o->rec_);
    if (e.tellSelf) im.Deliver(Impl::Kind::Exit, e.key, self, e.other);
    if (e.tellOther) im.Deliver(Impl::Kind::Exit, e.key, otherSide, self.collider);
  }
}

void Physics::Add(Rigidbody& rb) {
  if (rb.rec_ || impl_->quiet) return;
  auto rec = std::make_unique<BodyRec>();
  rec->rb = &rb;
  rec->slot = impl_->bodies.size();
  // Set before the rebinding below, because FindBody accepts only bodies that have a record.
  rb.rec_ = rec.get();
  rb.physics_ = this;
  impl_->bodies.push_back(std::move(rec));
  // Colliders below that belonged elsewhere (or nowhere) may now be this body's.
  for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>(true))
    if (c->rec_) impl_->Rebind(*c->rec_);
}

void Physics::Remove(Rigidbody& rb) {
  BodyRec* b = rb.rec_;
  if (!b) return;
  Impl& im = *impl_;
  if (b->inWorld) im.dyn.removeRigidBody(b->body.get());
  b->inWorld = false;
  // Cleared before the colliders are bound again, so FindBody passes over this body and finds one
  // further up, or none.
  rb.rec_ = nullptr;
  rb.physics_ = nullptr;
  // A copy, because Unplace erases from the body's own list. The colliders leave the compound
  // before it is freed, and the body goes before the compound it points to.
  std::vector<ColliderRec*> orphans = b->colliders;
  for (ColliderRec* r : orphans) {
    im.Unplace(*r);
    r->body = nullptr;
  }
  b->colliders.clear();
  b->body.reset();
  b->compound.reset();
  im.bodies[b->slot].reset();
  im.bodyHoles = true;
  for (ColliderRec* r : orphans) im.Rebind(*r);
}

// Applies pending moves and checks the fields of all colliders at once, where a fixed step checks
// static ones only in turn.
void Physics::SyncTransforms() {
  impl_->ProcessMoves();
  impl_->CheckFields(true);
}

void Physics::FixedStep(World& world) {
  Impl& im = *impl_;
  if (im.quiet) return;
  const float dt = world.time().fixedDeltaTime;
  im.Compact();
  // Before the step: the colliders that moved (static walls, parts that moved against their
  // body, re-parented ones) and those whose fields changed.
  im.ProcessMoves();
  im.CheckFields(false);
  for (std::size_t i = 0; i < im.bodies.size(); ++i)
    if (BodyRec* b = im.bodies[i].get()) im.SyncBody(*b, gravity_, dt);
  if (!im.bodies.empty()) im.dyn.stepSimulation(dt, 0, dt);
  for (std::size_t i = 0; i < im.bodies.size(); ++i)
    if (BodyRec* b = im.bodies[i].get()) im.WriteBack(*b);
  // After it: the volumes that the bodies carried along.
  im.ProcessMoves();
  // The calls may reach game code: they go from a list of their own, which returns its
  // memory to the buffer afterwards.
  std::vector<Impl::Event> events;
  events.swap(im.eventBuffer);
  im.Detect(events);
  im.Dispatch(events);
  events.clear();
  if (im.eventBuffer.capacity() < events.capacity()) im.eventBuffer.swap(events);
}

void Physics::OnSceneUnload(World&) {
  // The scene's objects go without telling each other.
  auto persistent = [](const Ref<Collider>& c) {
    return c && c->transform().root()->gameObject().dontDestroyOnLoad();
  };
  // A contact survives only when both colliders' root objects do. The others are erased without an
  // exit event.
  std::erase_if(impl_->contacts, [&](const auto& kv) { return !persistent(kv.second.a) || !persistent(kv.second.b); });
}

void Physics::OnWorldDestroy(World&) {
  // From here on Add, FixedStep and Deliver return at once, while Remove still tidies up but calls
  // no handlers.
  impl_->quiet = true;
  impl_->contacts.clear();
}

// Queries --------------------------------------------------------------------------------------

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit, int layerMask,
                      QueryTriggers triggers) {
  std::vector<RaycastHit> hits;
  // Makes moves since the last step count. Field changes on a collider that is neither new nor
  // moved wait for SyncTransforms or a step.
  impl_->ProcessMoves();
  impl_->CastRay(origin, direction, maxDistance, layerMask, triggers, hits);
  // The caller's hit is left untouched when nothing was struck.
  if (hits.empty()) return false;
  hit = hits.front();
  return true;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, QueryTriggers triggers) {
  RaycastHit hit;
  return Raycast(origin, direction, maxDistance, hit, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, QueryTriggers triggers) {
  return Raycast(ray.origin, ray.direction, maxDistance, hit, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                            QueryTriggers triggers) {
  std::vector<RaycastHit> hits;
  impl_->ProcessMoves();
  impl_->CastRay(origin, direction, maxDistance, layerMask, triggers, hits);
  return hits;
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, int layerMask, QueryTriggers triggers) {
  std::vector<Collider*> out;
  if (!(radius >= 0)) return out;
  impl_->ProcessMoves();
  struct Box : btBroadphaseAabbCallback {
    explicit Box(std::vector<ColliderRec*>& c) : cand(c) {}
    std::vector<ColliderRec*>& cand;
    bool process(const btBroadphaseProxy* proxy) override {
      auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (auto* r = static_cast<ColliderRec*>(obj->getUserPointer())) cand.push_back(r);
      return true;
    }
  } cb(impl_->queryCandidates);
  cb.cand.clear();
  Vector3 e(radius, radius, radius);
  impl_->senBroadphase.aabbTest(Bt(center - e), Bt(center + e), cb);
  std::vector<ColliderRec*>& hits = impl_->queryHits;
  hits.clear();
  for (ColliderRec* r : cb.cand) {
    if (!Impl::Accept(*r, layerMask, triggers)) continue;
    if ((ClosestPointOf(r->ws, center) - center).sqrMagnitude() <= radius * radius) hits.push_back(r);
  }
  std::sort(hits.begin(), hits.end(), [](auto* a, auto* b) { return a->order < b->order; });
  out.reserve(hits.size());
  for (ColliderRec* r : hits) out.push_back(r->c);
  return out;
}

// Collider methods that need the geometry ---------------------------------------------------------

Rigidbody* Collider::attachedRigidbody() const {
  // A registered collider answers from its last binding; an unregistered one has to search its
  // parents.
  if (rec_) return rec_->body ? rec_->body->rb : nullptr;
  for (const Transform* t = &transform(); t; t = t->parent())
    if (auto* rb = t->gameObject().GetComponent<Rigidbody>()) return rb;
  return nullptr;
}

// Computed from the current fields and transform, not the stored volume, so it is right even
// before pending moves are processed.
Bounds Collider::bounds() const { return BoundsOf(ShapeOf(ParamsOf(*this), transform())); }

Vector3 Collider::ClosestPoint(Vector3 p) const { return ClosestPointOf(ShapeOf(ParamsOf(*this), transform()), p); }

Vector3 Rigidbody::worldCenterOfMass() const {
  const Transform& t = transform();
  // Until the body has been built no centre is known, and the object's origin stands for it.
  Vector3 com = rec_ && rec_->body ? rec_->com : Vector3::zero();
  return t.position() + t.rotation() * com;
}

bool Rigidbody::IsSleeping() const {
  return rec_ && rec_->body && rec_->inWorld && !rec_->kinematic && rec_->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::AddExplosionForce(float force, Vector3 position, float radius, float upwardsModifier, ForceMode mode) {
  // Pushed at the point of its volume nearest the blast.
  Vector3 com = worldCenterOfMass();
  Vector3 at = com;
  float best = std::numeric_limits<float>::infinity();
  std::vector<Collider*> own;
  if (rec_) {
    // Solid parts are preferred, then triggers if there is nothing solid, then the colliders found
    // through the hierarchy when the record offers none. With no collider at all the centre of
    // mass is used.
    for (ColliderRec* r : rec_->colliders)
      if (r->solidShape) own.push_back(r->c);
    if (own.empty())
      for (ColliderRec* r : rec_->colliders) own.push_back(r->c);
  }
  if (own.empty())
    for (Collider* c : gameObject().GetComponentsInChildren<Collider>())
      if (c->attachedRigidbody() == this) own.push_back(c);
  for (Collider* c : own) {
    Vector3 q = c->ClosestPoint(position);
    float d = (q - position).sqrMagnitude();
    if (d < best) {
      best = d;
      at = q;
    }
  }
  float dist = (at - position).magnitude();
  // A radius of 0 or less means no limit and no weakening. Otherwise the force fades linearly to
  // nothing at the edge: force 100 with radius 10 at distance 4 gives 60.
  if (radius > 0 && dist >= radius) return;
  float falloff = radius > 0 ? 1 - dist / radius : 1;
  // Lowering the apparent source tilts the push upwards. With the blast at the origin, the centre
  // of mass at (2, 0, 0) and a modifier of 2, the push rises at 45 degrees.
  Vector3 from = position - Vector3::up() * upwardsModifier;
  Vector3 dir = (com - from).normalized();
  // A source exactly at the centre of mass gives no direction, so the push goes straight up.
  if (dir == Vector3::zero()) dir = Vector3::up();
  AddForceAtPosition(dir * (force * falloff), at, mode);
}

}  // namespace sg
