/*
 * Builds a walkable mesh from box-shaped surfaces with Recast and moves agents over it with a
 * Detour crowd. Components register when enabled; a change of surfaces or obstacles only marks the
 * mesh dirty, and the next use that goes through EnsureBuilt rebuilds it. An agent's slot_ is its
 * index in the crowd, or -1 while it has none, and a rebuild takes every slot away. Update gives
 * slotless agents a place, passes on changed settings, steps the crowd and copies the results back
 * to the transforms. The registered pointers are not owned, so a component must unregister before
 * it dies.
 */
#include "platform/navigation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "DetourCrowd.h"
#include "DetourNavMesh.h"
#include "DetourNavMeshBuilder.h"
#include "DetourNavMeshQuery.h"
#include "Recast.h"
#include "platform/collider.h"
#include "platform/field_traits.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/transform.h"

namespace sg {
namespace {

// Most cells along the longer horizontal side of the grid. BuildNow coarsens the cells to keep to
// it, which bounds memory and build time for large scenes.
constexpr int kMaxGridCells = 1024;
// Bounds both the polygons and the corners of a path in CalculatePath, whose arrays are on the
// stack.
constexpr int kMaxPath = 256;
// BuildNow sets this flag on walkable polygons and the filters include nothing else, so a polygon
// without it is invisible to searches and agents.
constexpr unsigned short kWalkFlag = 1;
// Within this of its destination an agent with no stopping distance has arrived.
constexpr float kArrived = 0.05f;
// How far from a point the mesh is searched for it, growing until something is found.
constexpr float kSearch[] = {2, 10, 50};
// The flags of an agent with no neighbours; Update adds obstacle avoidance to them when others are
// near.
constexpr unsigned char kWalkFlags =
    DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;

// Holds world-space points. The center tells AddBox which side of a face is outside.
struct Box {
  Vector3 corners[8];  // bit 0: +x, bit 1: +y, bit 2: +z
  Vector3 center;
};

// Each corner is transformed on its own, so rotation and scale carry through. For size (2, 4, 6)
// around the origin, corner 5 has bits 0 and 2 set and is (1, -2, 3) in local space.
Box WorldBox(const Transform& t, Vector3 center, Vector3 size) {
  Box b;
  Vector3 h = size * 0.5f;
  for (int i = 0; i < 8; ++i) {
    Vector3 local{center.x + ((i & 1) ? h.x : -h.x), center.y + ((i & 2) ? h.y : -h.y), center.z + ((i & 4) ? h.z : -h.z)};
    b.corners[i] = t.TransformPoint(local);
  }
  b.center = t.TransformPoint(center);
  return b;
}

// Two triangles per face, wound so that their normals point out of the box (Recast takes an
// upward normal as walkable ground).
void AddBox(const Box& b, std::vector<float>& verts, std::vector<int>& tris) {
  // Indices count from the vertices already there: the second box starts at 8.
  int base = static_cast<int>(verts.size() / 3);
  for (const Vector3& c : b.corners) verts.insert(verts.end(), {c.x, c.y, c.z});
  // Each row lists a face's corners in order round its edge, so the fan from the first corner, (0,
  // 1, 2) and (0, 2, 3), covers it. The winding of the rows does not matter, as it is settled
  // below.
  static const int faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  for (const auto& f : faces) {
    Vector3 faceCenter = (b.corners[f[0]] + b.corners[f[1]] + b.corners[f[2]] + b.corners[f[3]]) * 0.25f;
    Vector3 out = faceCenter - b.center;
    for (int k = 0; k < 2; ++k) {
      int i0 = f[0], i1 = f[k + 1], i2 = f[k + 2];
      Vector3 n = Vector3::Cross(b.corners[i1] - b.corners[i0], b.corners[i2] - b.corners[i0]);
      // A normal pointing towards the center means the triangle is wound inwards; swapping two
      // corners turns it. Testing the transformed corners keeps this right under a mirroring scale
      // too.
      if (Vector3::Dot(n, out) < 0) std::swap(i1, i2);
      tris.insert(tris.end(), {base + i0, base + i1, base + i2});
    }
  }
}

// Convex hull of the box's footprint on the ground plane (x, z), counter-clockwise.
std::vector<float> Footprint(const Box& b) {
  std::vector<Vector3> p(std::begin(b.corners), std::end(b.corners));
  // The hull is built as a monotone chain, which needs the points sorted by x and then z.
  std::sort(p.begin(), p.end(), [](Vector3 a, Vector3 c) { return a.x < c.x || (a.x == c.x && a.z < c.z); });
  // Positive for a left turn from o over a to c. Popping on zero as well removes points in line
  // and duplicates: an upright box projects its 8 corners onto 4 places, and the hull keeps those
  // 4.
  auto cross = [](Vector3 o, Vector3 a, Vector3 c) { return (a.x - o.x) * (c.z - o.z) - (a.z - o.z) * (c.x - o.x); };
  std::vector<Vector3> hull(2 * p.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
    hull[k++] = p[i];
  }
  // The way back along the other side. t keeps this pass from popping points of the first chain.
  for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(hull[k - 2], hull[k - 1], p[i - 1]) <= 0) --k;
    hull[k++] = p[i - 1];
  }
  // The second chain ends on the starting point, which must not appear twice.
  hull.resize(k > 0 ? k - 1 : 0);
  std::vector<float> out;
  for (const Vector3& v : hull) out.insert(out.end(), {v.x, 0, v.z});
  return out;
}

}  // namespace

// Holds the registered components and the Detour objects. The query and the crowd both refer to
// the mesh, so the three are built and freed together.
struct Navigation::Impl {
  std::vector<NavMeshSurface*> surfaces;
  std::vector<NavMeshObstacle*> obstacles;
  std::vector<NavMeshAgent*> agents;
  // Starts true so that the first use builds the mesh.
  bool dirty = true;
  // Set when the world is being destroyed; from then on EnsureBuilt and Update do nothing.
  bool quiet = false;
  bool warnedNothing = false;
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  int capacity = 0;
  float maxAgentRadius = 1;
  dtQueryFilter filter;

  Impl() { filter.setIncludeFlags(kWalkFlag); }
  ~Impl() { Free(); }

  // The crowd and the query go before the mesh they refer to. Slots die with the crowd, so every
  // agent is set to -1 and Update places it again. The destructor runs this too, so registered
  // agents must still exist then.
  void Free() {
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    crowd = nullptr;
    query = nullptr;
    mesh = nullptr;
    for (NavMeshAgent* a : agents) a->slot_ = -1;
  }

  // Finds the mesh point nearest p, trying a small box first because it is cheaper: a point 7
  // units off the mesh is missed at 2 and found at 10. A search that finds nothing still reports
  // success, so ref is tested as well. Nothing within the last box gives false.
  bool Nearest(Vector3 p, Vector3& out, dtPolyRef& ref) const {
    if (!query) return false;
    for (float e : kSearch) {
      float ext[3] = {e, e, e}, pos[3] = {p.x, p.y, p.z}, nearest[3];
      ref = 0;
      if (dtStatusSucceed(query->findNearestPoly(pos, ext, &filter, &ref, nearest)) && ref) {
        out = {nearest[0], nearest[1], nearest[2]};
        return true;
      }
    }
    return false;
  }

  // Also stores the agent's raw settings as last seen, which is how Update notices a change. Raw
  // rather than clamped, or a negative speed would look changed every frame.
  static dtCrowdAgentParams ParamsOf(NavMeshAgent& a) {
    dtCrowdAgentParams p{};
    p.radius = std::max(a.radius, 0.01f);
    p.height = std::max(a.height, 0.01f);
    p.maxAcceleration = std::max(a.acceleration, 0.0f);
    p.maxSpeed = std::max(a.speed, 0.0f);
    // Both ranges grow with the agent: a radius of 0.5 gives 6 here and 15 below.
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 2;
    p.updateFlags = kWalkFlags;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    p.userData = &a;
    a.lastSpeed_ = a.speed;
    a.lastRadius_ = a.radius;
    a.lastAcceleration_ = a.acceleration;
    a.lastHeight_ = a.height;
    return p;
  }

  // Replaces the crowd with an empty one, so callers must add their agents again; old slot numbers
  // mean nothing afterwards. Needs a built mesh.
  bool MakeCrowd(int cap) {
    dtFreeCrowd(crowd);
    crowd = dtAllocCrowd();
    capacity = cap;
    if (!crowd || !crowd->init(cap, maxAgentRadius, mesh)) {
      dtFreeCrowd(crowd);
      crowd = nullptr;
      return false;
    }
    // Searches use a copy of the crowd's own filter with the same flag, so a point they find is
    // one that agents can walk to by the same rules.
    filter = *crowd->getFilter(0);
    crowd->getEditableFilter(0)->setIncludeFlags(kWalkFlag);
    filter.setIncludeFlags(kWalkFlag);
    // Set 0 is the one ParamsOf selects through obstacleAvoidanceType.
    dtObstacleAvoidanceParams oa = *crowd->getObstacleAvoidanceParams(0);
    oa.velBias = 0.5f;
    oa.adaptiveDivs = 5;
    oa.adaptiveRings = 2;
    oa.adaptiveDepth = 2;
    crowd->setObstacleAvoidanceParams(0, &oa);
    return true;
  }

  // Runs the Recast steps in order and then makes mesh, query and crowd. The old ones are freed
  // first, so a failure at any step leaves no mesh at all. The dirty flag is the caller's
  // business.
  bool BuildNow() {
    Free();
    std::vector<NavMeshSurface*> live;
    for (NavMeshSurface* s : surfaces)
      if (s->isActiveAndEnabled()) live.push_back(s);
    if (live.empty()) {
      if (!warnedNothing && !agents.empty()) log::Warn("navigation: no walkable surface in the scene; agents stay put");
      warnedNothing = true;
      return false;
    }
    // The first live surface sets the agent size, slope, climb and cell sizes for the whole mesh;
    // the others add just their boxes.
    const NavMeshSurface& s0 = *live.front();
    std::vector<float> verts;
    std::vector<int> tris;
    for (NavMeshSurface* s : live) {
      Vector3 c = s->center, size = s->size;
      // A BoxCollider on the object overrides center and size; without one the surface's own
      // values stand.
      if (s->useCollider)
        if (auto* box = s->gameObject().GetComponent<BoxCollider>()) {
          c = box->center;
          size = box->size;
        }
      AddBox(WorldBox(s->transform(), c, size), verts, tris);
    }
    float bmin[3] = {verts[0], verts[1], verts[2]}, bmax[3] = {verts[0], verts[1], verts[2]};
    for (std::size_t i = 0; i < verts.size(); i += 3)
      for (int k = 0; k < 3; ++k) {
        bmin[k] = std::min(bmin[k], verts[i + static_cast<std::size_t>(k)]);
        bmax[k] = std::max(bmax[k], verts[i + static_cast<std::size_t>(k)]);
      }
    // Vertical margin: with an agent height of 2, bounds of 0 to 3 become -1 to 6.
    bmin[1] -= 1;
    bmax[1] += s0.agentHeight + 1;

    rcConfig cfg{};
    // A cell size of 0 means half the agent radius, at least 0.05: radius 0.5 gives 0.25. The grid
    // limit below may raise it, as a scene 512 units long needs cells of 0.5.
    cfg.cs = s0.cellSize > 0 ? s0.cellSize : std::max(s0.agentRadius * 0.5f, 0.05f);
    float extent = std::max(bmax[0] - bmin[0], bmax[2] - bmin[2]);
    cfg.cs = std::max(cfg.cs, extent / kMaxGridCells);
    cfg.ch = std::max(s0.cellHeight, 0.01f);
    cfg.walkableSlopeAngle = s0.agentMaxSlope;
    // Recast wants these in cells. Height and radius round up so that an agent never gets less
    // room than it needs; climb rounds down so that it never steps higher than allowed. With cells
    // 0.2 high, a height of 1.9 becomes 10 and a climb of 0.5 becomes 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s0.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s0.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s0.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12 / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Counted in cells: at a cell size of 0.25, 64 cells cover 4 square units. Smaller islands are
    // dropped, and regions below the merge size are joined to neighbours where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // The most vertices Detour accepts in a polygon.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    std::copy(bmin, bmin + 3, cfg.bmin);
    std::copy(bmax, bmax + 3, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    rcContext ctx(false);
    const int nverts = static_cast<int>(verts.size() / 3), ntris = static_cast<int>(tris.size() / 3);
    // Frees the intermediate data on every way out, including the many early failures below.
    struct Owned {
      rcHeightfield* hf = rcAllocHeightfield();
      rcCompactHeightfield* chf = rcAllocCompactHeightfield();
      rcContourSet* cset = rcAllocContourSet();
      rcPolyMesh* pmesh = rcAllocPolyMesh();
      rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
      ~Owned() {
        rcFreeHeightField(hf);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
      }
    } o;
    // Area 0 is not walkable; the marking step raises the triangles whose slope is within the
    // limit.
    std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), 0);
    auto fail = [](const char* step) {
      log::Warn("navigation: building the mesh failed at {}", step);
      return false;
    };
    if (!rcCreateHeightfield(&ctx, *o.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) return fail("heightfield");
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, tris.data(), ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), nverts, tris.data(), areas.data(), ntris, *o.hf, cfg.walkableClimb))
      return fail("rasterizing");
    // The filters work on the solid spans, so they must run before compacting, which keeps
    // walkable spans only. This first one lets agents step onto low obstacles; the next two remove
    // ledges and places without headroom.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *o.hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *o.hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *o.hf);
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *o.hf, *o.chf)) return fail("compacting");
    // Obstacles are cut before eroding, so that agents keep their radius from them too.
    for (NavMeshObstacle* ob : obstacles) {
      if (!ob->isActiveAndEnabled()) continue;
      Box b = WorldBox(ob->transform(), ob->center, ob->size);
      float lo = b.corners[0].y, hi = lo;
      for (const Vector3& c : b.corners) {
        lo = std::min(lo, c.y);
        hi = std::max(hi, c.y);
      }
      std::vector<float> poly = Footprint(b);
      // Fewer than three corners, at three floats each, enclose no area, as when the box is flat
      // and seen edge-on from above.
      if (poly.size() < 9) continue;
      // The cut reaches below the box by the climb height and one cell, so an obstacle slightly
      // above the floor still blocks it: bottom at 0.3, climb 0.4 and cell height 0.2 cut from
      // -0.3 up.
      rcMarkConvexPolyArea(&ctx, poly.data(), static_cast<int>(poly.size() / 3), lo - s0.agentMaxClimb - cfg.ch, hi,
                           RC_NULL_AREA, *o.chf);
    }
    // Draws the mesh in from walls and edges by the agent radius, so that an agent's center may
    // stand anywhere on it.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *o.chf)) return fail("eroding");
    // The region step below grows its regions from this distance field.
    if (!rcBuildDistanceField(&ctx, *o.chf)) return fail("distance field");
    if (!rcBuildRegions(&ctx, *o.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions");
    if (!rcBuildContours(&ctx, *o.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *o.cset)) return fail("contours");
    if (!rcBuildPolyMesh(&ctx, *o.cset, cfg.maxVertsPerPoly, *o.pmesh)) return fail("polygons");
    if (!rcBuildPolyMeshDetail(&ctx, *o.pmesh, *o.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *o.dmesh))
      return fail("detail");
    if (o.pmesh->npolys == 0) return fail("polygons (nothing walkable)");
    // Detour filters by flags, which Recast leaves at zero; without this no search would find a
    // polygon.
    for (int i = 0; i < o.pmesh->npolys; ++i) o.pmesh->flags[i] = o.pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams p{};
    p.verts = o.pmesh->verts;
    p.vertCount = o.pmesh->nverts;
    p.polys = o.pmesh->polys;
    p.polyAreas = o.pmesh->areas;
    p.polyFlags = o.pmesh->flags;
    p.polyCount = o.pmesh->npolys;
    p.nvp = o.pmesh->nvp;
    p.detailMeshes = o.dmesh->meshes;
    p.detailVerts = o.dmesh->verts;
    p.detailVertsCount = o.dmesh->nverts;
    p.detailTris = o.dmesh->tris;
    p.detailTriCount = o.dmesh->ntris;
    // World units here, unlike the cell counts in cfg.
    p.walkableHeight = s0.agentHeight;
    p.walkableRadius = s0.agentRadius;
    p.walkableClimb = s0.agentMaxClimb;
    std::copy(o.pmesh->bmin, o.pmesh->bmin + 3, p.bmin);
    std::copy(o.pmesh->bmax, o.pmesh->bmax + 3, p.bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&p, &data, &dataSize)) return fail("mesh data");
    mesh = dtAllocNavMesh();
    // DT_TILE_FREE_DATA makes the mesh the owner of data once init succeeds; until then it has to
    // be freed here.
    if (!mesh || dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
      dtFree(data);  // not taken by a mesh that failed
      Free();
      return fail("mesh");
    }
    query = dtAllocNavMeshQuery();
    if (!query || dtStatusFailed(query->init(mesh, 2048))) {
      Free();
      return fail("query");
    }
    // The crowd takes its largest radius once, at init. The floor of 2 leaves room for bigger
    // agents enabled later.
    maxAgentRadius = std::max(2.0f, s0.agentRadius);
    for (NavMeshAgent* a : agents) maxAgentRadius = std::max(maxAgentRadius, a->radius);
    // Twice the present agents, at least 64, so that growing is rare: 10 agents get 64 slots, 40
    // get 80.
    if (!MakeCrowd(std::max(64, static_cast<int>(agents.size()) * 2))) {
      Free();
      return fail("crowd");
    }
    return true;
  }

  // Hands the agent's destination (or its stop) to the crowd.
  void Request(NavMeshAgent& a) {
    // Without a crowd or a slot the destination stays on the agent, and is sent when it is placed.
    if (!crowd || a.slot_ < 0 || !a.hasDestination_) return;
    // A zero ref means the requested point has not been matched to the mesh yet.
    if (!a.targetRef_) {
      Vector3 at;
      dtPolyRef ref;
      if (!Nearest(a.requested_, at, ref)) {
        // No mesh near the point: the destination is given up, which SetDestination reports by
        // returning false.
        a.hasDestination_ = false;
        crowd->resetMoveTarget(a.slot_);
        return;
      }
      a.target_ = at;
      a.targetRef_ = ref;
    }
    // Stopping asks for zero velocity and keeps the destination, so the agent can go on when
    // isStopped is cleared.
    if (a.isStopped) {
      const float zero[3] = {0, 0, 0};
      crowd->requestMoveVelocity(a.slot_, zero);
    } else if (!a.arrived_) {
      const float t[3] = {a.target_.x, a.target_.y, a.target_.z};
      crowd->requestMoveTarget(a.slot_, a.targetRef_, t);
    }
    // Update compares against this to notice that isStopped was switched.
    a.wasStopped_ = a.isStopped;
  }

  // Puts the agent into the crowd at the mesh point nearest pos (growing the crowd if full).
  bool Place(NavMeshAgent& a, Vector3 pos) {
    if (!crowd) return false;
    Vector3 at;
    dtPolyRef ref;
    if (!Nearest(pos, at, ref)) {
      // Update tries again every frame while the agent has no slot, so the warning is given once
      // per agent.
      if (!a.warnedOffMesh_) log::Warn("{}: navigation agent is not near the walkable mesh", a.gameObject().path());
      a.warnedOffMesh_ = true;
      return false;
    }
    // Gives up the old slot first, so that an agent never holds two.
    if (a.slot_ >= 0) crowd->removeAgent(a.slot_);
    a.slot_ = -1;
    dtCrowdAgentParams params = ParamsOf(a);
    const float p[3] = {at.x, at.y, at.z};
    int slot = crowd->addAgent(p, &params);
    // A negative slot means the crowd is full: with 64 slots the 65th agent makes Grow double it
    // to 128, and is then added again.
    if (slot < 0) {
      Grow();
      slot = crowd->addAgent(p, &params);
      if (slot < 0) return false;
    }
    a.slot_ = slot;
    a.transform().SetPosition(at + Vector3::up() * a.baseOffset);
    // Recorded after the move, or Update would take this placement for one made by hand.
    a.lastPosition_ = a.transform().position();
    return true;
  }

  // A bigger crowd with every agent where it stands and heading where it was.
  void Grow() {
    // Positions are copied out first, because MakeCrowd frees the crowd that holds them.
    std::vector<std::pair<NavMeshAgent*, Vector3>> placed;
    for (NavMeshAgent* a : agents)
      if (a->slot_ >= 0) {
        const float* p = crowd->getAgent(a->slot_)->npos;
        placed.push_back({a, {p[0], p[1], p[2]}});
        a->slot_ = -1;
      }
    if (!MakeCrowd(capacity * 2)) return;
    for (auto& [a, p] : placed) {
      dtCrowdAgentParams params = ParamsOf(*a);
      const float pos[3] = {p.x, p.y, p.z};
      a->slot_ = crowd->addAgent(pos, &params);
      // The new crowd knows no targets, so each agent's destination is sent again.
      Request(*a);
    }
  }

  // Once the crowd has a valid target it is preferred, since the crowd may have replaced an
  // unreachable point with the nearest one it can get to.
  Vector3 Target(const NavMeshAgent& a) const {
    if (crowd && a.slot_ >= 0) {
      const dtCrowdAgent* ag = crowd->getAgent(a.slot_);
      if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) return {ag->targetPos[0], ag->targetPos[1], ag->targetPos[2]};
    }
    return a.target_;
  }

  // Sums the way along the corners the crowd has planned, which are just the next few. If the last
  // is not the end of the path, the rest counts as a straight line: corners after 3 and 4 units
  // with 10 left to the target give 17, which may be less than the real way. Without a finished
  // path it is the straight distance, and without a destination 0.
  float Remaining(const NavMeshAgent& a) const {
    if (!crowd || a.slot_ < 0 || !a.hasDestination_) return 0;
    const dtCrowdAgent* ag = crowd->getAgent(a.slot_);
    Vector3 pos{ag->npos[0], ag->npos[1], ag->npos[2]};
    Vector3 target = Target(a);
    if (a.arrived_ || ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->ncorners == 0) return Vector3::Distance(pos, target);
    float d = 0;
    Vector3 prev = pos;
    for (int i = 0; i < ag->ncorners; ++i) {
      Vector3 c{ag->cornerVerts[i * 3], ag->cornerVerts[i * 3 + 1], ag->cornerVerts[i * 3 + 2]};
      d += Vector3::Distance(prev, c);
      prev = c;
    }
    if (!(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) d += Vector3::Distance(prev, target);
    return d;
  }
};

// Components -------------------------------------------------------------------------------------

void NavMeshSurface::Reflect(TypeBuilder<NavMeshSurface>& r) {
  r.Field("useCollider", &NavMeshSurface::useCollider);
  r.Field("center", &NavMeshSurface::center);
  r.Field("size", &NavMeshSurface::size);
  r.Field("agentRadius", &NavMeshSurface::agentRadius).Min(0);
  r.Field("agentHeight", &NavMeshSurface::agentHeight).Min(0.01);
  r.Field("agentMaxClimb", &NavMeshSurface::agentMaxClimb).Min(0);
  r.Field("agentMaxSlope", &NavMeshSurface::agentMaxSlope).Range(0, 89);
  // Zero is allowed: it lets BuildNow derive the size from the agent radius.
  r.Field("cellSize", &NavMeshSurface::cellSize).Min(0);
  r.Field("cellHeight", &NavMeshSurface::cellHeight).Min(0.01);
}
void NavMeshSurface::OnEnable() { Navigation::Of(world()).Add(*this); }
void NavMeshSurface::OnDisable() {
  // nav_ is null if the Navigation was destroyed first, as its destructor clears it.
  if (nav_) nav_->Remove(*this);
}

void NavMeshObstacle::Reflect(TypeBuilder<NavMeshObstacle>& r) {
  r.Field("center", &NavMeshObstacle::center);
  r.Field("size", &NavMeshObstacle::size);
}
void NavMeshObstacle::OnEnable() { Navigation::Of(world()).Add(*this); }
void NavMeshObstacle::OnDisable() {
  if (nav_) nav_->Remove(*this);
}

void NavMeshAgent::Reflect(TypeBuilder<NavMeshAgent>& r) {
  r.Field("speed", &NavMeshAgent::speed).Min(0);
  r.Field("angularSpeed", &NavMeshAgent::angularSpeed).Min(0);
  r.Field("acceleration", &NavMeshAgent::acceleration).Min(0);
  r.Field("radius", &NavMeshAgent::radius).Min(0);
  r.Field("height", &NavMeshAgent::height).Min(0);
  r.Field("stoppingDistance", &NavMeshAgent::stoppingDistance).Min(0);
  r.Field("baseOffset", &NavMeshAgent::baseOffset);
  r.Field("updateRotation", &NavMeshAgent::updateRotation);
  r.Field("isStopped", &NavMeshAgent::isStopped);
  r.Method("ResetPath", &NavMeshAgent::ResetPath);
}

void NavMeshAgent::OnEnable() { Navigation::Of(world()).Add(*this); }
void NavMeshAgent::OnDisable() {
  if (nav_) nav_->Remove(*this);
}

// Gives true while the destination is held, even if there is no mesh yet to walk on, and false
// when the mesh has no point near the target. Repeating the target after arrival also gives true
// and starts no new walk.
bool NavMeshAgent::SetDestination(Vector3 target) {
  // The same target again (game code often sets it every frame) keeps the path it has.
  if (hasDestination_ && (target - requested_).sqrMagnitude() < 1e-6f && (slot_ >= 0 || !nav_)) return true;
  requested_ = target;
  target_ = target;
  targetRef_ = 0;
  hasDestination_ = true;
  arrived_ = false;
  if (!nav_) return true;
  nav_->RequestMove(*this);
  return hasDestination_;
}

Vector3 NavMeshAgent::destination() const {
  // Without a destination the agent's own position stands in, so the distance to it is zero.
  if (!hasDestination_) return transform().position();
  return nav_ ? nav_->impl_->Target(*this) : target_;
}

void NavMeshAgent::ResetPath() {
  hasDestination_ = false;
  arrived_ = false;
  if (nav_ && nav_->impl_->crowd && slot_ >= 0) nav_->impl_->crowd->resetMoveTarget(slot_);
}

// pos is meant as a point on the ground: Place snaps it to the mesh and adds baseOffset. If that
// fails the transform stays put, while an agent without navigation is moved and still gets false.
bool NavMeshAgent::Warp(Vector3 pos) {
  ResetPath();
  if (!nav_) {
    transform().SetPosition(pos);
    return false;
  }
  return nav_->Place(*this, pos);
}

float NavMeshAgent::remainingDistance() const { return nav_ ? nav_->RemainingDistance(*this) : 0; }
Vector3 NavMeshAgent::velocity() const { return nav_ ? nav_->Velocity(*this) : Vector3::zero(); }
bool NavMeshAgent::isOnNavMesh() const {
  // Having a slot is not enough: the crowd can mark an agent as no longer on a valid polygon.
  return nav_ && nav_->impl_->crowd && slot_ >= 0 &&
         nav_->impl_->crowd->getAgent(slot_)->state == DT_CROWDAGENT_STATE_WALKING;
}

// Navigation -------------------------------------------------------------------------------------

Navigation::Navigation(World& world) : world_(world), impl_(std::make_unique<Impl>()) {}

// Components may outlive this object; cleared pointers keep their OnDisable from calling into it.
Navigation::~Navigation() {
  for (auto* s : impl_->surfaces) s->nav_ = nullptr;
  for (auto* o : impl_->obstacles) o->nav_ = nullptr;
  for (auto* a : impl_->agents) {
    a->nav_ = nullptr;
    a->slot_ = -1;
  }
}

// One Navigation per world, made by whoever asks first.
Navigation& Navigation::Of(World& world) {
  if (auto* n = world.TryGet<Navigation>()) return *n;
  return world.Install(std::make_unique<Navigation>(world));
}

// Builds even when nothing changed. Agents lose their slots and get new ones in the next Update.
bool Navigation::Build() {
  impl_->dirty = false;
  return impl_->BuildNow();
}

// A dirty mesh does not count, though the old one still exists until the rebuild.
bool Navigation::ready() const { return impl_->mesh != nullptr && !impl_->dirty; }

bool Navigation::EnsureBuilt() {
  if (impl_->quiet) return false;
  if (impl_->dirty) {
    // Cleared before building, so a failed build is not repeated every frame but waits for the
    // next change of surfaces or obstacles.
    impl_->dirty = false;
    impl_->BuildNow();
  }
  // The crowd is made last, so having it means the mesh and the query are there too.
  return impl_->crowd != nullptr;
}

std::size_t Navigation::agentCount() const { return impl_->agents.size(); }

void Navigation::Add(NavMeshSurface& s) {
  s.nav_ = this;
  impl_->surfaces.push_back(&s);
  // Just marked: enabling 20 surfaces in a row costs one build, at the next use.
  impl_->dirty = true;
}
void Navigation::Remove(NavMeshSurface& s) {
  std::erase(impl_->surfaces, &s);
  s.nav_ = nullptr;
  impl_->dirty = true;
}
void Navigation::Add(NavMeshObstacle& o) {
  o.nav_ = this;
  impl_->obstacles.push_back(&o);
  impl_->dirty = true;
}
void Navigation::Remove(NavMeshObstacle& o) {
  std::erase(impl_->obstacles, &o);
  o.nav_ = nullptr;
  impl_->dirty = true;
}

// Agents are not part of the mesh, so adding one does not make it dirty. Any earlier slot or
// destination is forgotten.
void Navigation::Add(NavMeshAgent& a) {
  a.nav_ = this;
  a.slot_ = -1;
  a.hasDestination_ = false;
  a.arrived_ = false;
  impl_->agents.push_back(&a);
  // Placed now when the mesh is there (an agent enabled mid-level stands on it at once).
  if (!impl_->dirty && impl_->crowd) Place(a, a.transform().position() - Vector3::up() * a.baseOffset);
}

void Navigation::Remove(NavMeshAgent& a) {
  if (impl_->crowd && a.slot_ >= 0) impl_->crowd->removeAgent(a.slot_);
  a.slot_ = -1;
  a.hasDestination_ = false;
  a.nav_ = nullptr;
  std::erase(impl_->agents, &a);
}

// Unlike Impl::Place, this builds the mesh if needed and sends the destination again, since a
// fresh slot has no target.
bool Navigation::Place(NavMeshAgent& a, Vector3 pos) {
  if (!EnsureBuilt()) return false;
  bool ok = impl_->Place(a, pos);
  if (ok) impl_->Request(a);
  return ok;
}

void Navigation::RequestMove(NavMeshAgent& a) {
  if (!EnsureBuilt()) return;  // kept: asked again once there is a mesh
  // The transform rides baseOffset above the mesh, so the search starts from the ground point: at
  // y 3 with an offset of 1 it looks around y 2.
  if (a.slot_ < 0 && !impl_->Place(a, a.transform().position() - Vector3::up() * a.baseOffset)) return;
  // Forces Request to match the destination against the current mesh.
  a.targetRef_ = 0;
  impl_->Request(a);
}

float Navigation::RemainingDistance(const NavMeshAgent& a) const { return impl_->Remaining(a); }

Vector3 Navigation::Velocity(const NavMeshAgent& a) const {
  if (!impl_->crowd || a.slot_ < 0) return Vector3::zero();
  const float* v = impl_->crowd->getAgent(a.slot_)->vel;
  return {v[0], v[1], v[2]};
}

bool Navigation::SamplePosition(Vector3 p, float maxDistance, Vector3& hit) {
  if (!EnsureBuilt() || !impl_->query) return false;
  float ext[3] = {maxDistance, maxDistance, maxDistance}, pos[3] = {p.x, p.y, p.z}, nearest[3];
  dtPolyRef ref = 0;
  if (dtStatusFailed(impl_->query->findNearestPoly(pos, ext, &impl_->filter, &ref, nearest)) || !ref) return false;
  Vector3 n{nearest[0], nearest[1], nearest[2]};
  // The search covers a box, whose corners lie beyond maxDistance: for 1, a point off by (0.9, 0,
  // 0.9) is about 1.27 away and refused. hit is written on success alone.
  if (Vector3::Distance(n, p) > maxDistance) return false;
  hit = n;
  return true;
}

bool Navigation::CalculatePath(Vector3 from, Vector3 to, std::vector<Vector3>& corners) {
  // Cleared first, so that a false result leaves no corners of an earlier path.
  corners.clear();
  if (!EnsureBuilt() || !impl_->query) return false;
  Vector3 a, b;
  dtPolyRef ra, rb;
  if (!impl_->Nearest(from, a, ra) || !impl_->Nearest(to, b, rb)) return false;
  dtPolyRef path[kMaxPath];
  int n = 0;
  float start[3] = {a.x, a.y, a.z}, end[3] = {b.x, b.y, b.z};
  dtStatus st = impl_->query->findPath(ra, rb, start, end, &impl_->filter, path, &n, kMaxPath);
  if (dtStatusFailed(st) || n == 0) return false;
  // A path that ends in another polygon did not reach the goal. The end moves to the closest point
  // of that last polygon, so the corners lead as far as one can get, and the result is still true.
  if (path[n - 1] != rb) impl_->query->closestPointOnPoly(path[n - 1], end, end, nullptr);
  float straight[kMaxPath * 3];
  int ns = 0;
  // Pulls the chain of polygons tight into corner points, three floats each.
  impl_->query->findStraightPath(start, end, path, n, straight, nullptr, nullptr, &ns, kMaxPath);
  for (int i = 0; i < ns; ++i) corners.push_back({straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]});
  return !corners.empty();
}

void Navigation::Update(World& world) {
  Impl& im = *impl_;
  // EnsureBuilt may rebuild here and take all slots away; the first loop then places everyone
  // again.
  if (im.quiet || im.agents.empty() || !EnsureBuilt()) return;
  const float dt = world.time().deltaTime;
  for (NavMeshAgent* a : im.agents) {
    if (a->slot_ < 0) {
      Place(*a, a->transform().position() - Vector3::up() * a->baseOffset);
      continue;
    }
    // Moved by hand: stand where it was put.
    if ((a->transform().position() - a->lastPosition_).sqrMagnitude() > 1e-6f) {
      if (impl_->Place(*a, a->transform().position() - Vector3::up() * a->baseOffset)) im.Request(*a);
      continue;
    }
    if (a->speed != a->lastSpeed_ || a->radius != a->lastRadius_ || a->acceleration != a->lastAcceleration_ ||
        a->height != a->lastHeight_) {
      // ParamsOf sets the plain walking flags, so avoidance is lost here and restored by the next
      // loop if others are near.
      dtCrowdAgentParams p = Impl::ParamsOf(*a);
      im.crowd->updateAgentParameters(a->slot_, &p);
    }
    if (a->isStopped != a->wasStopped_) im.Request(*a);
  }
  // With time standing still, agents are placed and settings passed on, but nobody moves.
  if (dt <= 0) return;
  // Steering round other agents only while some are near: alone, the avoidance would also shy
  // away from the mesh's edges and crawl along them.
  for (NavMeshAgent* a : im.agents) {
    if (a->slot_ < 0) continue;
    const dtCrowdAgent* ag = im.crowd->getAgent(a->slot_);
    // The neighbour count dates from the last crowd update, so avoidance switches on one step
    // after agents meet.
    unsigned char want = ag->nneis > 0 ? kWalkFlags | DT_CROWD_OBSTACLE_AVOIDANCE : kWalkFlags;
    if (ag->params.updateFlags != want) {
      // Starts from the crowd's own parameters so that nothing but the flags changes.
      dtCrowdAgentParams p = ag->params;
      p.updateFlags = want;
      im.crowd->updateAgentParameters(a->slot_, &p);
    }
  }
  im.crowd->update(dt, nullptr);
  for (NavMeshAgent* a : im.agents) {
    if (a->slot_ < 0) continue;
    const dtCrowdAgent* ag = im.crowd->getAgent(a->slot_);
    Transform& t = a->transform();
    t.SetPosition(Vector3(ag->npos[0], ag->npos[1], ag->npos[2]) + Vector3::up() * a->baseOffset);
    // Height is left out so that agents stay upright on slopes. Below a speed of 0.01 the
    // direction means little, so the agent keeps its facing.
    Vector3 flat{ag->vel[0], 0, ag->vel[2]};
    if (a->updateRotation && flat.sqrMagnitude() > 1e-4f) {
      Quaternion face = Quaternion::LookRotation(flat);
      // Limits the turn per step: an angularSpeed of 120 over 0.05 seconds allows 6.
      t.SetRotation(Quaternion::RotateTowards(t.rotation(), face, a->angularSpeed * dt));
    }
    // Read back from the transform, so next frame's test for movement by hand compares like with
    // like.
    a->lastPosition_ = t.position();
    // Waits for a valid target, because until then the remaining distance is a straight line that
    // ignores walls and could end the walk too soon.
    if (a->hasDestination_ && !a->arrived_ && !a->isStopped && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
        im.Remaining(*a) <= std::max(a->stoppingDistance, kArrived)) {
      // hasDestination_ stays set, so destination() still answers, while arrived_ keeps Request
      // from sending the agent off again.
      a->arrived_ = true;
      im.crowd->resetMoveTarget(a->slot_);
    }
  }
}

// As the world's surfaces and obstacles go they mark the mesh dirty; this keeps later calls from
// rebuilding it for a dying world.
void Navigation::OnWorldDestroy(World&) { impl_->quiet = true; }

SG_REGISTER_COMPONENT(NavMeshSurface)
SG_REGISTER_COMPONENT(NavMeshObstacle)
SG_REGISTER_COMPONENT(NavMeshAgent)

}  // namespace sg
