// Walking characters over the ground: a navigation mesh built with Recast from the scene's
// walkable surfaces minus its obstacles, and agents steered along it with Detour's crowd (which
// also keeps agents from walking through each other).
//
// The mesh is built on first need after a scene has loaded (the first agent placed or the first
// destination asked for), and again whenever a surface or an obstacle is switched on or off.
// Moving a surface or obstacle afterwards does not change the mesh until the next rebuild.
//
// Agents move in the frame's Update phase, by scaled time (slow motion slows them, a time
// scale of 0 stops them), in order of creation, so runs repeat exactly.
#pragma once

#include <memory>
#include <vector>

#include "platform/component.h"
#include "platform/vecmath.h"
#include "platform/world.h"

namespace sg {

class Navigation;

// Walkable ground: the top of a box. The box is the object's BoxCollider when it has one and
// useCollider is set, else center and size (local space). The first surface in the scene also
// sets how the mesh is built.
class NavMeshSurface : public Component {
 public:
  static void Reflect(TypeBuilder<NavMeshSurface>& r);

  bool useCollider = true;
  Vector3 center;
  Vector3 size{10, 1, 10};
  // The walker the mesh is cut for: it keeps agentRadius from edges and obstacles.
  float agentRadius = 0.5f;
  float agentHeight = 2;
  float agentMaxClimb = 0.4f;
  float agentMaxSlope = 45;
  // Voxel size across and up; 0 across picks agentRadius / 2. A very large ground coarsens it
  // so that the grid stays within 1024 cells a side.
  float cellSize = 0;
  float cellHeight = 0.1f;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Navigation;
  Navigation* nav_ = nullptr;
};

// A box cut out of the walkable ground (a wall, a building's footprint), in local space.
class NavMeshObstacle : public Component {
 public:
  static void Reflect(TypeBuilder<NavMeshObstacle>& r);

  Vector3 center;
  Vector3 size = Vector3::one();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Navigation;
  Navigation* nav_ = nullptr;
};

// Walks its object over the mesh towards a destination, turning to face where it goes, and
// stops within stoppingDistance. A destination off the mesh or out of reach leads to the
// nearest point it can reach. Disabling the component takes the agent off the mesh (its path is
// forgotten); enabling it places it at its transform's position. Moving the transform by hand
// while enabled puts the agent there (like Warp).
class NavMeshAgent : public Component {
 public:
  static void Reflect(TypeBuilder<NavMeshAgent>& r);

  float speed = 3.5f;
  float angularSpeed = 120;  // degrees per second
  float acceleration = 8;
  float radius = 0.5f;
  float height = 2;
  float stoppingDistance = 0;
  // How far the object's origin sits above the mesh.
  float baseOffset = 0;
  bool updateRotation = true;
  // Holds the agent where it is (braking) while set; clearing it walks on to the destination.
  bool isStopped = false;

  void OnEnable() override;
  void OnDisable() override;

  // False when no point of the mesh lies near the target.
  bool SetDestination(Vector3 target);
  // Where the agent is heading: the reachable point nearest the requested target.
  Vector3 destination() const;
  void ResetPath();
  // Puts the agent at pos (on the mesh) at once; the path is forgotten.
  bool Warp(Vector3 pos);

  bool hasPath() const { return hasDestination_; }
  bool pathPending() const { return false; }
  // Along the path to the destination; 0 without one.
  float remainingDistance() const;
  Vector3 velocity() const;
  bool isOnNavMesh() const;

 private:
  friend class Navigation;
  Navigation* nav_ = nullptr;
  int slot_ = -1;  // in the crowd
  bool hasDestination_ = false;
  bool arrived_ = false;
  bool wasStopped_ = false;
  bool warnedOffMesh_ = false;
  Vector3 requested_;
  Vector3 target_;  // the requested point on the mesh
  unsigned int targetRef_ = 0;
  Vector3 lastPosition_;
  float lastSpeed_ = -1, lastRadius_ = -1, lastAcceleration_ = -1, lastHeight_ = -1;
};

class Navigation : public System {
 public:
  explicit Navigation(World& world);
  ~Navigation() override;
  static Navigation& Of(World& world);

  // Builds the mesh now (normally done on first need). False when there is nothing walkable.
  bool Build();
  bool ready() const;
  // The nearest point of the mesh within maxDistance of p.
  bool SamplePosition(Vector3 p, float maxDistance, Vector3& hit);
  // The corners of the shortest path from one point to another (both taken to the mesh first);
  // a target out of reach gives the path to the nearest reachable point. False without a mesh.
  bool CalculatePath(Vector3 from, Vector3 to, std::vector<Vector3>& corners);
  std::size_t agentCount() const;

  void Update(World& world) override;
  void OnWorldDestroy(World& world) override;

 private:
  friend class NavMeshSurface;
  friend class NavMeshObstacle;
  friend class NavMeshAgent;
  struct Impl;

  void Add(NavMeshSurface& s);
  void Remove(NavMeshSurface& s);
  void Add(NavMeshObstacle& o);
  void Remove(NavMeshObstacle& o);
  void Add(NavMeshAgent& a);
  void Remove(NavMeshAgent& a);
  bool EnsureBuilt();
  bool Place(NavMeshAgent& a, Vector3 pos);
  void RequestMove(NavMeshAgent& a);
  float RemainingDistance(const NavMeshAgent& a) const;
  Vector3 Velocity(const NavMeshAgent& a) const;

  World& world_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sg
