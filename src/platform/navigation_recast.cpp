// The desktop's navigation backend: a Recast navmesh, Detour queries and a
// DetourCrowd (see platform/navigation_backend.h).
#include <DetourAlloc.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#include <RecastAlloc.h>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "platform/heap.h"
#include "platform/log.h"
#include "platform/navigation_backend.h"

namespace platform {

namespace {

// Polygon flags. Locked polygons stay on the mesh (so destinations on them
// can still be found) but the walking filter leaves them out.
constexpr unsigned short kWalkable = 1;
constexpr unsigned short kLocked = 2;

// Recast area ids have six bits. 0 is RC_NULL_AREA and 63 is RC_WALKABLE_AREA, the id the
// rasteriser puts down first, so 62 are left for colours.
constexpr int kMaxAreaColours = 62;    // Recast area ids 1..62 tell neighbouring rectangles apart
constexpr int kMaxPath = 1024;         // polygons in one planned path
constexpr int kMaxStraightPath = 256;  // corners in one straight path
// Size of the search node pool of `query`. A search that runs out of nodes ends with a partial
// path instead of the full one.
constexpr int kQueryNodes = 4096;

// Lets unique_ptr give Recast objects back through their own rcFree functions, so each early
// return in BuildNavBackend releases the stages built so far.
template <class T, void (*Free)(T*)>
struct RcDeleter {
  void operator()(T* p) const { Free(p); }
};
using HeightfieldPtr = std::unique_ptr<rcHeightfield, RcDeleter<rcHeightfield, rcFreeHeightField>>;
using CompactPtr = std::unique_ptr<rcCompactHeightfield, RcDeleter<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContoursPtr = std::unique_ptr<rcContourSet, RcDeleter<rcContourSet, rcFreeContourSet>>;
using PolyMeshPtr = std::unique_ptr<rcPolyMesh, RcDeleter<rcPolyMesh, rcFreePolyMesh>>;
using DetailPtr = std::unique_ptr<rcPolyMeshDetail, RcDeleter<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

glm::vec3 ToVec(const float* v) { return {v[0], v[1], v[2]}; }

// Corners of a walkable rectangle, ordered so Recast's point-in-polygon test accepts them.
void RectCorners(const NavWalkableRect& r, float out[12]) {
  // The rectangle's 2D `y` is world z. Sorting here means min and max may arrive swapped: min (4,
  // 1) with max (0, 3) gives x0 = 0, x1 = 4.
  const float x0 = std::min(r.min.x, r.max.x), x1 = std::max(r.min.x, r.max.x);
  const float z0 = std::min(r.min.y, r.max.y), z1 = std::max(r.min.y, r.max.y);
  const float pts[12] = {x0, r.y, z0, x0, r.y, z1, x1, r.y, z1, x1, r.y, z0};
  std::memcpy(out, pts, sizeof(pts));
}

// Inclusive on all four edges, so a point on a shared border lies in both rectangles. The caller
// also compares colours to tell them apart.
bool Contains(const NavWalkableRect& r, float x, float z) {
  return x >= std::min(r.min.x, r.max.x) && x <= std::max(r.min.x, r.max.x) && z >= std::min(r.min.y, r.max.y) &&
         z <= std::max(r.min.y, r.max.y);
}

// Tests the rectangles' bounds widened by `gap`, and their heights within climb plus gap. With gap
// 0.5, a rectangle ending at x = 4 touches one starting at x = 4.5 but not one starting at 4.6.
bool Touch(const NavWalkableRect& a, const NavWalkableRect& b, float gap, float climb) {
  if (std::abs(a.y - b.y) > climb + gap) return false;
  return std::min(a.min.x, a.max.x) - gap <= std::max(b.min.x, b.max.x) &&
         std::min(b.min.x, b.max.x) - gap <= std::max(a.min.x, a.max.x) &&
         std::min(a.min.y, a.max.y) - gap <= std::max(b.min.y, b.max.y) &&
         std::min(b.min.y, b.max.y) - gap <= std::max(a.min.y, a.max.y);
}

// Gives touching rectangles different area ids, so Recast never merges two
// rectangles into one polygon and every polygon has exactly one key.
std::vector<int> ColourRects(const std::vector<NavWalkableRect>& rects, float gap, float climb, bool& ok) {
  std::vector<int> colour(rects.size(), 0);
  ok = true;
  for (size_t i = 0; i < rects.size(); ++i) {
    // Greedy colouring: each rectangle takes the lowest colour that no earlier touching rectangle
    // holds. If A touches B and B touches C, but A and C are apart, they get 1, 2, 1. Each pair is
    // compared once, so the cost grows with the square of the rectangle count.
    bool used[kMaxAreaColours + 1] = {};
    for (size_t j = 0; j < i; ++j)
      if (Touch(rects[i], rects[j], gap, climb)) used[colour[j]] = true;
    int c = 1;
    while (c <= kMaxAreaColours && used[c]) ++c;
    // Earlier neighbours hold all 62 colours. A colour is reused so that the build can go on, and
    // `ok` tells the caller that neighbours may now share one.
    if (c > kMaxAreaColours) {
      ok = false;
      c = 1 + int(i % kMaxAreaColours);
    }
    colour[i] = c;
  }
  return colour;
}

// Holds the finished mesh with one query and one crowd over it. BuildNavBackend fills in the
// public members; the methods rely on nav, query and crowd all being set.
class RecastBackend final : public NavBackend {
 public:
  ~RecastBackend() override {
    // The crowd and the query both point into the mesh, so the mesh goes last. The dtFree
    // functions accept null, which lets BuildNavBackend drop a half-built backend.
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(nav);
  }

  dtNavMesh* nav = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  dtQueryFilter walkFilter;  // enabled ground only
  dtQueryFilter anyFilter;   // locked ground too (to find destinations)
  // Copy of the build input; Extents reads the agent height from it.
  NavBuildInput settings;
  // Rectangle key to the polygons that carry it, filled at the end of BuildNavBackend. Polygons
  // that matched no rectangle are absent.
  std::unordered_map<int, std::vector<dtPolyRef>> keyPolys;
  // Scratch buffers, mutable because const methods such as RemainingDistance write to them too.
  // Each path call overwrites the last result, so copy out what you need first, and don't run two
  // calls on one backend at the same time.
  mutable std::vector<dtPolyRef> path = std::vector<dtPolyRef>(kMaxPath);
  mutable std::vector<float> straight = std::vector<float>(kMaxStraightPath * 3);

  // Half extents for Detour's box search. An agent height of 1.8 makes the box reach 3.6 above and
  // 3.6 below the point.
  void Extents(float horizontal, float out[3]) const {
    out[0] = horizontal;
    out[1] = settings.agentHeight * 2;
    out[2] = horizontal;
  }
  // Nearest polygon within a box around `p`; 0 when none.
  dtPolyRef NearestRef(const glm::vec3& p, float horizontal, const dtQueryFilter& filter, glm::vec3& onMesh) const {
    float ext[3];
    Extents(horizontal, ext);
    dtPolyRef ref = 0;
    float nearest[3];
    // Detour reports success with a zero ref when the box holds no matching polygon, so both are
    // tested. `onMesh` is left untouched on failure.
    if (dtStatusFailed(query->findNearestPoly(&p.x, ext, &filter, &ref, nearest)) || !ref) return 0;
    onMesh = ToVec(nearest);
    return ref;
  }
  // A ref the mesh doesn't recognise counts as not walkable.
  bool Walkable(dtPolyRef ref) const {
    unsigned short flags = 0;
    return dtStatusSucceed(nav->getPolyFlags(ref, &flags)) && (flags & kWalkable);
  }
  // The point nearest `target` (on the locked polygon `targetRef`) that the
  // agent can reach, drawn back by `radius` along the last stretch of the
  // way: the locked edge is a wall to the crowd, and an agent aiming at the
  // wall itself jitters against it. 0 when nothing is reachable.
  dtPolyRef ClosestReachable(const dtCrowdAgent* ca, dtPolyRef targetRef, float radius, glm::vec3& target) {
    int count = 0;
    // The walking filter bars the locked polygon, so Detour returns a partial path ending at the
    // reachable polygon it found closest to the target. The search starts from the agent's current
    // corridor, not from a fresh nearest-polygon lookup.
    query->findPath(ca->corridor.getFirstPoly(), targetRef, ca->npos, &target.x, &walkFilter, path.data(), &count,
                    kMaxPath);
    if (count == 0) return 0;
    dtPolyRef last = path[size_t(count - 1)];
    glm::vec3 edge;
    // `target` is still the point on locked ground here; it is overwritten only after the closest
    // point on the last reachable polygon has been found.
    query->closestPointOnPoly(last, &target.x, &edge.x, nullptr);
    int corners = 0;
    query->findStraightPath(ca->npos, &edge.x, path.data(), count, straight.data(), nullptr, nullptr, &corners,
                            kMaxStraightPath);
    target = edge;
    // With fewer than two corners there is no last stretch to draw back along, so the edge point
    // stands.
    if (corners < 2) return last;
    // The corner before the end, at three floats per corner: with 3 corners it starts at float 3.
    const glm::vec3 before = ToVec(&straight[size_t(3 * (corners - 2))]);
    const float length = glm::distance(before, edge);
    // Guards the division by `length` below.
    if (length < 1e-4f) return last;
    // Moves back by radius plus 0.05, but no further than the previous corner. With radius 0.5 and
    // a last stretch of 4, the point moves 0.55 / 4 = 0.1375 of the way back; with a stretch of
    // 0.3 it lands on the corner itself.
    const glm::vec3 back = edge + (before - edge) * (std::min(length, radius + 0.05f) / length);
    glm::vec3 onMesh;
    // Drawing back along a straight line can leave the mesh surface, so the point is snapped to it
    // again. If nothing walkable is near, the edge point is kept.
    if (const dtPolyRef ref = NearestRef(back, 0.5f, walkFilter, onMesh)) {
      target = onMesh;
      return ref;
    }
    return last;
  }

  // Length of the straight path through `polys` from `from` to `to`.
  float PathLength(const glm::vec3& from, const glm::vec3& to, const dtPolyRef* polys, int count) const {
    // Falls back to the direct distance when there are no polygons or Detour can't string the
    // path, so callers still get a usable number.
    int corners = 0;
    if (count <= 0 || dtStatusFailed(query->findStraightPath(&from.x, &to.x, polys, count, straight.data(), nullptr,
                                                             nullptr, &corners, kMaxStraightPath)))
      return glm::distance(from, to);
    float length = 0;
    for (int i = 1; i < corners; ++i) length += glm::distance(ToVec(&straight[3 * (i - 1)]), ToVec(&straight[3 * i]));
    return length;
  }

  // ------------------------------------------------------------ backend --

  bool Nearest(const glm::vec3& p, float horizontal, bool lockedToo, glm::vec3& onMesh) const override {
    return NearestRef(p, horizontal, lockedToo ? anyFilter : walkFilter, onMesh) != 0;
  }

  // Swaps the flags in place without rebuilding the mesh; filters read them at query time.
  // setPolyFlags replaces the whole value, so a polygon is either walkable or locked. Unknown keys
  // are ignored.
  void SetAreaEnabled(int key, bool enabled) override {
    auto it = keyPolys.find(key);
    if (it == keyPolys.end()) return;
    for (dtPolyRef ref : it->second) nav->setPolyFlags(ref, enabled ? kWalkable : kLocked);
  }

  // True means the whole way was found. When the way stops short, the corners up to the closest
  // reachable point are still added and the result is false, so false with corners means a partial
  // path. Corners are appended; the vector is not cleared here.
  bool CalculatePath(const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec3>& corners) override {
    glm::vec3 start, end;
    const dtPolyRef startRef = NearestRef(from, 2, walkFilter, start);
    // The start must be on enabled ground, while the end may be locked. A locked end gives a
    // partial path instead of failing outright.
    const dtPolyRef endRef = NearestRef(to, 2, anyFilter, end);
    if (!startRef || !endRef) return false;
    int count = 0;
    if (dtStatusFailed(
            query->findPath(startRef, endRef, &start.x, &end.x, &walkFilter, path.data(), &count, kMaxPath)) ||
        count == 0)
      return false;
    // Detour reports a partial path as success, so completeness is judged by whether the last
    // polygon is the one asked for. If not, the end is pulled onto that last polygon before the
    // corners are computed.
    const bool complete = path[size_t(count - 1)] == endRef;
    if (!complete) query->closestPointOnPoly(path[size_t(count - 1)], &end.x, &end.x, nullptr);
    int n = 0;
    if (dtStatusFailed(query->findStraightPath(&start.x, &end.x, path.data(), count, straight.data(), nullptr, nullptr,
                                               &n, kMaxStraightPath)))
      return false;
    for (int i = 0; i < n; ++i) corners.push_back(ToVec(&straight[size_t(3 * i)]));
    return complete;
  }

  // Sets just the fields that come from the caller. Both ranges scale with the radius: 0.5 gives a
  // collision range of 6 and an optimisation range of 15.
  static void Fill(const NavAgentParams& in, dtCrowdAgentParams& p) {
    p.radius = in.radius;
    p.height = in.height;
    p.maxAcceleration = in.maxAcceleration;
    p.maxSpeed = in.maxSpeed;
    p.collisionQueryRange = in.radius * 12;
    p.pathOptimizationRange = in.radius * 30;
  }

  // Returns the crowd's slot for the new agent, which the other per-agent methods take, or -1 when
  // the crowd is full.
  int AddAgent(const glm::vec3& onMesh, const NavAgentParams& params) override {
    dtCrowdAgentParams p{};
    Fill(params, p);
    p.separationWeight = 2;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    // Avoidance set 0 and filter 0 are the ones BuildNavBackend configures; another index would
    // use Detour's defaults.
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    return crowd->addAgent(&onMesh.x, &p);
  }
  void RemoveAgent(int slot) override { crowd->removeAgent(slot); }
  void SetAgentParams(int slot, const NavAgentParams& params) override {
    // Starts from the current parameters so that the update flags, separation weight and types
    // chosen in AddAgent survive.
    dtCrowdAgentParams p = crowd->getAgent(slot)->params;
    Fill(params, p);
    crowd->updateAgentParameters(slot, &p);
  }

  // The crowd drops targets its filter rejects, so a destination on locked
  // ground is replaced by the closest point the agent can reach.
  bool RequestTarget(int slot, const glm::vec3& destination, float radius, glm::vec3& target, bool& partial) override {
    // On a miss nothing is sent to the crowd, so the agent's current target stays as it was, and
    // `partial` is not written.
    dtPolyRef targetRef = NearestRef(destination, 0.5f, anyFilter, target);
    if (!targetRef) return false;
    partial = false;
    if (!Walkable(targetRef)) {
      targetRef = ClosestReachable(crowd->getAgent(slot), targetRef, radius, target);
      if (!targetRef) return false;
      partial = true;
    }
    // Only queues the request; planning happens in later Update calls. Until then Planning is true
    // and HasValidTarget is false.
    crowd->requestMoveTarget(slot, targetRef, &target.x);
    return true;
  }
  void ResetTarget(int slot) override { crowd->resetMoveTarget(slot); }
  void Update(float dt) override { crowd->update(dt, nullptr); }
  glm::vec3 Position(int slot) const override { return ToVec(crowd->getAgent(slot)->npos); }
  glm::vec3 Velocity(int slot) const override { return ToVec(crowd->getAgent(slot)->vel); }
  bool HasValidTarget(int slot) const override {
    return crowd->getAgent(slot)->targetState == DT_CROWDAGENT_TARGET_VALID;
  }
  // The three states between a request and its finished path. An agent with no target or a failed
  // one is neither planning nor holding a valid target.
  bool Planning(int slot) const override {
    const unsigned char s = crowd->getAgent(slot)->targetState;
    return s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
  }
  // Measures along the corridor the crowd holds now, to that corridor's own end. While a path is
  // still being planned, this end can differ from the requested destination.
  float RemainingDistance(int slot) const override {
    const dtCrowdAgent* ca = crowd->getAgent(slot);
    const dtPathCorridor& c = ca->corridor;
    return PathLength(ToVec(ca->npos), ToVec(c.getTarget()), c.getPath(), c.getPathCount());
  }
};

}  // namespace

// Routes all Recast and Detour memory through counted malloc and free. Call it before either
// library allocates: `release` subtracts each block it frees, so a block obtained earlier would be
// subtracted without having been added.
bool InstallNavigationHeapCounter() {
  static void* (*const alloc)(size_t) = [](size_t size) {
    void* p = std::malloc(size);
    // Counts the usable size, not the requested one, because `release` gets only the pointer and
    // must subtract the same amount.
    if (p) heap::Add(heap::Owner::Navigation, heap::UsableSize(p));
    return p;
  };
  static void (*const release)(void*) = [](void* p) {
    if (!p) return;
    // The size has to be read before the block is freed.
    heap::Add(heap::Owner::Navigation, -heap::UsableSize(p));
    std::free(p);
  };
  rcAllocSetCustom([](size_t size, rcAllocHint) { return alloc(size); }, release);
  dtAllocSetCustom([](size_t size, dtAllocHint) { return alloc(size); }, release);
  return true;
}

// Builds the mesh in stages: rasterise the rectangles, cut out obstacles, shrink by the agent
// radius, colour, trace regions into polygons, key the polygons, then hand them to Detour. Returns
// null with the failed stage named in `error`. `areaEnabled` is asked during the build for the
// initial state of each keyed polygon.
std::unique_ptr<NavBackend> BuildNavBackend(const NavBuildInput& input, const std::function<bool(int)>& areaEnabled,
                                            std::string& error) {
  auto fail = [&error](const char* why) {
    error = why;
    return nullptr;
  };

  float bmin[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                   std::numeric_limits<float>::max()};
  float bmax[3] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
                   std::numeric_limits<float>::lowest()};
  for (const NavWalkableRect& r : input.walkable) {
    bmin[0] = std::min({bmin[0], r.min.x, r.max.x});
    bmax[0] = std::max({bmax[0], r.min.x, r.max.x});
    bmin[2] = std::min({bmin[2], r.min.y, r.max.y});
    bmax[2] = std::max({bmax[2], r.min.y, r.max.y});
    bmin[1] = std::min(bmin[1], r.y);
    bmax[1] = std::max(bmax[1], r.y);
  }
  // Recast lifts a surface lying exactly on a cell boundary by one cell; a
  // base just off the grid keeps ground at whole cells from the lowest
  // rectangle within a millimetre of its true height.
  bmin[1] -= 1 - 0.01f * input.cellHeight;
  // Leaves room for a standing agent above the highest rectangle.
  bmax[1] += input.agentHeight + 1;

  rcConfig cfg{};
  cfg.cs = input.cellSize;
  cfg.ch = input.cellHeight;
  std::copy(bmin, bmin + 3, cfg.bmin);
  std::copy(bmax, bmax + 3, cfg.bmax);
  cfg.walkableSlopeAngle = 45;
  // Rounded to the strict side: height and radius up, climb down. A radius of 0.4 on 0.25 cells
  // becomes 2 cells (0.5), and a climb of 0.5 on 0.2 cells becomes 2 cells (0.4).
  cfg.walkableHeight = int(std::ceil(input.agentHeight / cfg.ch));
  cfg.walkableClimb = int(std::floor(input.maxClimb / cfg.ch));
  cfg.walkableRadius = int(std::ceil(input.agentRadius / cfg.cs));
  // Given in cells: 12 world units are 48 cells at a cell size of 0.25.
  cfg.maxEdgeLen = int(12 / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Region sizes count cells: isolated regions under 64 are dropped, and those under 400 are
  // merged into a neighbour where possible.
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.detailSampleDist = 6 * cfg.cs;
  cfg.detailSampleMaxError = cfg.ch;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  rcContext ctx(false);
  HeightfieldPtr solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return fail("heightfield");
  for (const NavWalkableRect& r : input.walkable) {
    float c[12];
    RectCorners(r, c);
    // The two triangles share the diagonal from the first corner to the third and together cover
    // the rectangle.
    if (!rcRasterizeTriangle(&ctx, c, c + 3, c + 6, RC_WALKABLE_AREA, *solid, cfg.walkableClimb) ||
        !rcRasterizeTriangle(&ctx, c, c + 6, c + 9, RC_WALKABLE_AREA, *solid, cfg.walkableClimb))
      return fail("rasterise");
  }
  // This filter can turn spans walkable while the next two only clear them, so it runs first.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  CompactPtr chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return fail("compact heightfield");
  // The later stages work on the compact field, so the voxels can be released now.
  solid.reset();

  // Obstacles cut the ground under them (down to a head height below their
  // base) before erosion, so agents keep their radius from the obstacle too.
  for (const NavObstacleBox& o : input.obstacles) {
    const float yaw = glm::radians(o.yawDegrees);
    const float cs = std::cos(yaw), sn = std::sin(yaw);
    // The vec2 values hold world x and z. At yaw 90, local X points along -Z and local Z along +X,
    // so half extents of 2 by 0.5 cover 0.5 in x and 2 in z.
    const glm::vec2 ax{cs * o.halfExtents.x, -sn * o.halfExtents.x};  // local X, rotated about +Y (left-handed)
    const glm::vec2 az{sn * o.halfExtents.z, cs * o.halfExtents.z};   // local Z
    const glm::vec2 c{o.center.x, o.center.z};
    const glm::vec2 pts[4] = {c - ax - az, c - ax + az, c + ax + az, c + ax - az};
    float verts[12];
    for (int i = 0; i < 4; ++i) {
      verts[3 * i] = pts[i].x;
      verts[3 * i + 1] = o.center.y;
      verts[3 * i + 2] = pts[i].y;
    }
    const float bottom = o.center.y - std::abs(o.halfExtents.y);
    const float top = o.center.y + std::abs(o.halfExtents.y);
    // Lowering the bottom by the agent height also cuts ground that a low box leaves no headroom
    // over. For an agent of 1.8 and ground at 0, a box starting at 1.0 cuts the ground, and one
    // starting at 2.5 leaves it.
    rcMarkConvexPolyArea(&ctx, verts, 4, bottom - input.agentHeight, top, RC_NULL_AREA, *chf);
  }
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("erode");

  bool colouredApart = true;
  // The gap of two cells makes rectangles that nearly meet count as touching, since their cells
  // can end up side by side.
  const std::vector<int> colour = ColourRects(input.walkable, 2 * cfg.cs, input.maxClimb, colouredApart);
  if (!colouredApart)
    Log::Warning("[Navigation] too many touching walkable rectangles; some polygons may span two keys");
  for (size_t i = 0; i < input.walkable.size(); ++i) {
    float c[12];
    RectCorners(input.walkable[i], c);
    const float y = input.walkable[i].y;
    // The marking skips cells that are already null, so ground cut by obstacles or erosion stays
    // cut. Where rectangles overlap the later one overwrites the earlier. The extra cell of height
    // allows for voxel rounding.
    rcMarkConvexPolyArea(&ctx, c, 4, y - input.maxClimb - cfg.ch, y + input.maxClimb + cfg.ch, (unsigned char)colour[i],
                         *chf);
  }

  // Regions don't cross area ids, which is how the colours keep rectangles apart through contours
  // and polygons. The border size is 0 because the map is a single tile.
  if (!rcBuildDistanceField(&ctx, *chf) || !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
    return fail("regions");
  ContoursPtr contours(rcAllocContourSet());
  if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
    return fail("contours");
  PolyMeshPtr mesh(rcAllocPolyMesh());
  if (!mesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *mesh)) return fail("polygons");
  DetailPtr detail(rcAllocPolyMeshDetail());
  if (!detail || !rcBuildPolyMeshDetail(&ctx, *mesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail))
    return fail("detail mesh");
  if (mesh->npolys == 0) return fail("no walkable polygons (rectangles narrower than the agent?)");

  // Each polygon's key: the last rectangle of its colour under its centre.
  std::vector<int> polyKey(size_t(mesh->npolys), 0);
  // Kept apart from polyKey because 0 may be a real key.
  std::vector<bool> polyHasKey(size_t(mesh->npolys), false);
  for (int p = 0; p < mesh->npolys; ++p) {
    // Each polygon takes 2 * nvp entries, the vertex indices and then the neighbour data. Unused
    // vertex entries hold RC_MESH_NULL_IDX, which ends the loop below.
    const unsigned short* poly = &mesh->polys[p * 2 * mesh->nvp];
    float cx = 0, cz = 0;
    int n = 0;
    for (; n < mesh->nvp && poly[n] != RC_MESH_NULL_IDX; ++n) {
      cx += mesh->verts[poly[n] * 3 + 0];
      cz += mesh->verts[poly[n] * 3 + 2];
    }
    // Vertices are in cells, so the average is scaled and offset to world space. With x values 0,
    // 8, 8, 0, a cell size of 0.25 and a minimum of 10, the centre is at 11.
    cx = mesh->bmin[0] + cx / float(n) * mesh->cs;
    cz = mesh->bmin[2] + cz / float(n) * mesh->cs;
    // Runs from the last rectangle to the first to match the marking above, where later rectangles
    // overwrite earlier ones.
    for (size_t r = input.walkable.size(); r-- > 0;) {
      if (colour[r] != mesh->areas[p] || !Contains(input.walkable[r], cx, cz)) continue;
      polyKey[size_t(p)] = input.walkable[r].key;
      polyHasKey[size_t(p)] = true;
      break;
    }
    // A polygon without a key starts walkable and stays so, because SetAreaEnabled finds polygons
    // by key.
    mesh->flags[p] = polyHasKey[size_t(p)] && !areaEnabled(polyKey[size_t(p)]) ? kLocked : kWalkable;
  }

  dtNavMeshCreateParams params{};
  params.verts = mesh->verts;
  params.vertCount = mesh->nverts;
  params.polys = mesh->polys;
  params.polyAreas = mesh->areas;
  params.polyFlags = mesh->flags;
  params.polyCount = mesh->npolys;
  params.nvp = mesh->nvp;
  params.detailMeshes = detail->meshes;
  params.detailVerts = detail->verts;
  params.detailVertsCount = detail->nverts;
  params.detailTris = detail->tris;
  params.detailTriCount = detail->ntris;
  // These three are in world units, unlike the cell counts in cfg.
  params.walkableHeight = input.agentHeight;
  params.walkableRadius = input.agentRadius;
  params.walkableClimb = input.maxClimb;
  std::copy(mesh->bmin, mesh->bmin + 3, params.bmin);
  std::copy(mesh->bmax, mesh->bmax + 3, params.bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int dataSize = 0;
  // Copies the arrays into one block that the mesh takes over, so `mesh` and `detail` can be freed
  // on return.
  if (!dtCreateNavMeshData(&params, &data, &dataSize)) return fail("Detour data (map too large for one tile?)");

  // From here on the backend owns the Detour objects, and a failed step releases them through its
  // destructor.
  auto impl = std::make_unique<RecastBackend>();
  impl->settings = input;
  impl->nav = dtAllocNavMesh();
  // DT_TILE_FREE_DATA makes the mesh the owner of `data` once the tile is added, so it is freed
  // along with the mesh.
  if (!impl->nav || dtStatusFailed(impl->nav->init(data, dataSize, DT_TILE_FREE_DATA))) {
    if (!impl->nav) dtFree(data);
    return fail("Detour mesh");
  }
  impl->query = dtAllocNavMeshQuery();
  if (!impl->query || dtStatusFailed(impl->query->init(impl->nav, kQueryNodes))) return fail("Detour query");
  impl->crowd = dtAllocCrowd();
  // Upper bound for agent radii in the crowd: a build radius of 0.3 gives 1, and 0.8 gives 1.6.
  const float maxRadius = std::max(1.f, input.agentRadius * 2);
  if (!impl->crowd || !impl->crowd->init(std::max(1, input.maxAgents), maxRadius, impl->nav)) {
    dtFreeCrowd(impl->crowd);
    // Cleared so that the destructor doesn't free the crowd a second time.
    impl->crowd = nullptr;
    return fail("crowd");
  }
  dtObstacleAvoidanceParams avoidance;
  // Copied first so that the fields not set below keep Detour's defaults.
  std::memcpy(&avoidance, impl->crowd->getObstacleAvoidanceParams(0), sizeof(avoidance));
  avoidance.velBias = 0.5f;
  avoidance.adaptiveDivs = 5;
  avoidance.adaptiveRings = 2;
  avoidance.adaptiveDepth = 2;
  impl->crowd->setObstacleAvoidanceParams(0, &avoidance);

  // A polygon passes when it has at least one included flag and no excluded one. Detour's default
  // includes every flag, which would let locked ground through.
  impl->walkFilter.setIncludeFlags(kWalkable);
  impl->walkFilter.setExcludeFlags(0);
  impl->anyFilter.setIncludeFlags(kWalkable | kLocked);
  impl->anyFilter.setExcludeFlags(0);
  // The crowd has its own filters. This one must match walkFilter, or agents would be steered over
  // ground that path queries refuse.
  dtQueryFilter* crowdFilter = impl->crowd->getEditableFilter(0);
  crowdFilter->setIncludeFlags(kWalkable);
  crowdFilter->setExcludeFlags(0);

  // The cast selects the public const overload of getTile. The map is a single tile, so index 0 is
  // the whole mesh.
  const dtMeshTile* tile = static_cast<const dtNavMesh*>(impl->nav)->getTile(0);
  const dtPolyRef base = impl->nav->getPolyRefBase(tile);
  // Detour keeps the polygon order of the Recast mesh, so the tile's base ref combined with the
  // index names the same polygon. The base exists only after init has added the tile.
  for (int p = 0; p < mesh->npolys; ++p)
    if (polyHasKey[size_t(p)]) impl->keyPolys[polyKey[size_t(p)]].push_back(base | dtPolyRef(p));
  return impl;
}

}  // namespace platform
