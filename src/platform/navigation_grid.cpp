// The engine's own navigation backend, for builds without Recast/Detour (the
// browser). See platform/navigation_backend.h for the contract.
//
// The ground is a grid of square cells of NavBuildInput::cellSize. A cell is
// ground when its centre lies on a walkable rectangle (the last one wins: its
// height and key); it is walkable when its centre keeps agentRadius from every
// obstacle's footprint and from the edge of the ground (no ground, or a step
// higher than maxClimb). The walkable region is
// the union of the walkable cells' squares; locked cells stay in it (so
// destinations on them are found) but paths and agents keep off them.
//
// Paths: A* over the 8-connected cells (a diagonal only where both sides are
// open, so no corner is cut), then pulled straight: a corner is kept only
// where the next cell can no longer be seen along open cells. An unreachable
// target gives the path to the reachable cell nearest it.
//
// Agents steer toward their next corner at up to `maxSpeed`, changing velocity
// by at most `maxAcceleration` per second, slowing inside two radii of the
// end like a crowd agent; they skip corners they can see past, re-plan when
// they lose sight of the next one, slide along walls instead of crossing
// them, and push apart where two overlap (sideways, so two walking into each
// other pass).
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

#include "platform/log.h"
#include "platform/navigation_backend.h"

namespace platform {

namespace {

constexpr size_t kMaxCells = size_t(1) << 20;  // a finer grid is coarsened to this many cells
constexpr float kCornerReached = 0.05f;        // world units: a corner this close counts as passed
constexpr float kReplanInterval = 0.5f;        // seconds between re-plans of an agent that lost its way
constexpr float kInset = 1e-3f;                // share of a cell that points stay inside its square

float Flat(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

struct Cell {
  float y = 0;
  int key = 0;
  bool ground = false;    // on a rectangle
  bool walkable = false;  // ground with room for an agent
  bool enabled = true;    // its key's area is on
};

struct Agent {
  bool used = false;
  NavAgentParams params;
  glm::vec3 pos{0}, vel{0};
  bool hasTarget = false;
  glm::vec3 target{0};
  std::vector<glm::vec3> corners;  // from where it was planned to the target (or the reachable end)
  size_t next = 0;                 // corner walked to
  float replanIn = 0;              // seconds until it may plan again
};

// Distance in the XZ plane from `p` to an obstacle's footprint (0 inside).
float FootprintDistance(const NavObstacleBox& o, glm::vec2 p) {
  const float yaw = glm::radians(o.yawDegrees);
  const float cs = std::cos(yaw), sn = std::sin(yaw);
  const glm::vec2 d = p - glm::vec2(o.center.x, o.center.z);
  const glm::vec2 local{d.x * cs - d.y * sn, d.x * sn + d.y * cs};  // along the box's rotated X and Z
  const glm::vec2 outside = glm::max(glm::abs(local) - glm::vec2(o.halfExtents.x, o.halfExtents.z), glm::vec2(0));
  return glm::length(outside);
}

class GridBackend final : public NavBackend {
 public:
  GridBackend(const NavBuildInput& input, float cellSize, glm::vec2 origin, int width, int height)
      : settings_(input), cs_(cellSize), origin_(origin), w_(width), h_(height), cells_(size_t(width) * height) {
    const size_t n = cells_.size();
    g_.resize(n);
    parent_.resize(n);
    seen_.resize(n, 0);
    closed_.resize(n, 0);
    heap_.reserve(n);
    agents_.resize(size_t(std::max(1, input.maxAgents)));
  }

  // Paints the rectangles and obstacles, then keeps the cells with room for an agent.
  bool Rasterise(const std::function<bool(int)>& areaEnabled) {
    for (const NavWalkableRect& r : settings_.walkable) {
      const float x0 = std::min(r.min.x, r.max.x), x1 = std::max(r.min.x, r.max.x);
      const float z0 = std::min(r.min.y, r.max.y), z1 = std::max(r.min.y, r.max.y);
      for (int j = std::max(0, CellZ(z0)); j <= std::min(h_ - 1, CellZ(z1)); ++j)
        for (int i = std::max(0, CellX(x0)); i <= std::min(w_ - 1, CellX(x1)); ++i) {
          const glm::vec2 c = Centre(i, j);
          if (c.x < x0 || c.x > x1 || c.y < z0 || c.y > z1) continue;
          Cell& cell = cells_[Index(i, j)];
          cell.ground = true;
          cell.y = r.y;
          cell.key = r.key;
        }
    }
    const float radius = std::max(0.f, settings_.agentRadius);
    std::vector<float> clearance(cells_.size(), std::numeric_limits<float>::max());
    for (const NavObstacleBox& o : settings_.obstacles) {
      const float bottom = o.center.y - std::abs(o.halfExtents.y), top = o.center.y + std::abs(o.halfExtents.y);
      const float reach = glm::length(glm::vec2(o.halfExtents.x, o.halfExtents.z)) + radius + cs_;
      for (int j = std::max(0, CellZ(o.center.z - reach)); j <= std::min(h_ - 1, CellZ(o.center.z + reach)); ++j)
        for (int i = std::max(0, CellX(o.center.x - reach)); i <= std::min(w_ - 1, CellX(o.center.x + reach)); ++i) {
          Cell& cell = cells_[Index(i, j)];
          // Ground from a head height below the box's base to its top is under it.
          if (!cell.ground || cell.y < bottom - settings_.agentHeight || cell.y > top) continue;
          const float d = FootprintDistance(o, Centre(i, j));
          clearance[Index(i, j)] = std::min(clearance[Index(i, j)], d);
        }
    }
    // Room from the obstacles (measured from their true outline) and from the
    // edge of the ground: no cell square nearer than the radius may be
    // missing or a step too high.
    const int reachCells = int(std::ceil(radius / cs_)) + 1;
    bool any = false;
    for (int j = 0; j < h_; ++j)
      for (int i = 0; i < w_; ++i) {
        Cell& cell = cells_[Index(i, j)];
        if (!cell.ground || clearance[Index(i, j)] < radius - 1e-4f) continue;
        bool room = true;
        for (int dj = -reachCells; dj <= reachCells && room; ++dj)
          for (int di = -reachCells; di <= reachCells && room; ++di) {
            const int ni = i + di, nj = j + dj;
            const bool blocked = !In(ni, nj) || !cells_[Index(ni, nj)].ground ||
                                 std::abs(cells_[Index(ni, nj)].y - cell.y) > settings_.maxClimb;
            if (!blocked) continue;
            const glm::vec2 gap = glm::max(glm::abs(glm::vec2(di, dj)) * cs_ - glm::vec2(cs_ * 0.5f), glm::vec2(0));
            room = glm::length(gap) >= radius - 1e-4f;
          }
        if (!room) continue;
        cell.walkable = any = true;
        cell.enabled = areaEnabled(cell.key);
        keyCells_[cell.key].push_back(int(Index(i, j)));
      }
    return any;
  }

  // ------------------------------------------------------------ backend --

  bool Nearest(const glm::vec3& p, float horizontal, bool lockedToo, glm::vec3& onMesh) const override {
    const float maxDy = settings_.agentHeight * 2;
    float best = std::numeric_limits<float>::max();
    const int i0 = std::max(0, CellX(p.x - horizontal)), i1 = std::min(w_ - 1, CellX(p.x + horizontal));
    const int j0 = std::max(0, CellZ(p.z - horizontal)), j1 = std::min(h_ - 1, CellZ(p.z + horizontal));
    auto consider = [&](int i, int j) {
      if (i < i0 || i > i1 || j < j0 || j > j1) return;
      const Cell& cell = cells_[Index(i, j)];
      if (!cell.walkable || (!lockedToo && !cell.enabled) || std::abs(cell.y - p.y) > maxDy) return;
      const glm::vec3 q = ClampInto(int(Index(i, j)), p);
      const float d = glm::distance(q, p);
      if (d < best) {
        best = d;
        onMesh = q;
      }
    };
    // Rings of cells outward from the point's own: a cell of ring r lies at
    // least (r - 1) cells away, so the search ends once that passes the best.
    const int ci = CellX(p.x), cj = CellZ(p.z);
    const int rings = std::max({ci - i0, i1 - ci, cj - j0, j1 - cj});
    for (int r = 0; r <= rings && float(r - 1) * cs_ <= best; ++r)
      for (int j = cj - r; j <= cj + r; ++j) {
        if (j < j0 || j > j1) continue;
        if (j == cj - r || j == cj + r) {
          for (int i = std::max(i0, ci - r); i <= std::min(i1, ci + r); ++i) consider(i, j);
        } else {
          consider(ci - r, j);
          consider(ci + r, j);
        }
      }
    return best != std::numeric_limits<float>::max();
  }

  void SetAreaEnabled(int key, bool enabled) override {
    auto it = keyCells_.find(key);
    if (it == keyCells_.end()) return;
    for (int c : it->second) cells_[size_t(c)].enabled = enabled;
  }

  bool CalculatePath(const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec3>& corners) override {
    glm::vec3 start, end;
    if (!Nearest(from, 2, false, start) || !Nearest(to, 2, true, end)) return false;
    return Plan(start, end, corners);
  }

  int AddAgent(const glm::vec3& onMesh, const NavAgentParams& params) override {
    for (size_t s = 0; s < agents_.size(); ++s) {
      Agent& a = agents_[s];
      if (a.used) continue;
      a.used = true;
      a.params = params;
      a.pos = onMesh;
      a.vel = glm::vec3(0);
      a.hasTarget = false;
      a.corners.clear();
      return int(s);
    }
    return -1;
  }
  void RemoveAgent(int slot) override { agents_[size_t(slot)].used = false; }
  void SetAgentParams(int slot, const NavAgentParams& params) override { agents_[size_t(slot)].params = params; }

  bool RequestTarget(int slot, const glm::vec3& destination, float radius, glm::vec3& target, bool& partial) override {
    Agent& a = agents_[size_t(slot)];
    if (!Nearest(destination, 0.5f, true, target)) return false;
    partial = false;
    if (!cells_[CellOf(target)].enabled) {
      // Locked: the reachable point nearest it, drawn back from the locked edge.
      if (!Plan(a.pos, target, scratch_) && scratch_.empty()) return false;
      const glm::vec3 edge = scratch_.back();
      target = edge;
      if (scratch_.size() >= 2) {
        const glm::vec3 before = scratch_[scratch_.size() - 2];
        const float length = glm::distance(before, edge);
        glm::vec3 onMesh;
        if (length > 1e-4f &&
            Nearest(edge + (before - edge) * (std::min(length, radius + 0.05f) / length), 0.5f, false, onMesh))
          target = onMesh;
      }
      partial = true;
    }
    a.target = target;
    a.hasTarget = true;
    PlanAgent(a);
    return true;
  }

  void ResetTarget(int slot) override {
    Agent& a = agents_[size_t(slot)];
    a.hasTarget = false;
    a.corners.clear();
  }

  void Update(float dt) override {
    if (dt <= 0) return;
    for (Agent& a : agents_)
      if (a.used) Steer(a, dt);
    Separate();
    for (Agent& a : agents_)
      if (a.used) a.pos.y = cells_[CellOf(a.pos)].y;
  }

  glm::vec3 Position(int slot) const override { return agents_[size_t(slot)].pos; }
  glm::vec3 Velocity(int slot) const override { return agents_[size_t(slot)].vel; }
  bool HasValidTarget(int slot) const override { return agents_[size_t(slot)].hasTarget; }
  bool Planning(int) const override { return false; }  // plans are made at once
  float RemainingDistance(int slot) const override {
    const Agent& a = agents_[size_t(slot)];
    if (a.corners.empty()) return glm::distance(a.pos, a.target);
    float length = glm::distance(a.pos, a.corners[a.next]);
    for (size_t k = a.next + 1; k < a.corners.size(); ++k) length += glm::distance(a.corners[k - 1], a.corners[k]);
    return length;
  }

 private:
  // Cell columns and rows of a coordinate, held just outside the grid for
  // points far off it (so no conversion overflows).
  int CellX(float x) const { return ToCell((x - origin_.x) / cs_, w_); }
  int CellZ(float z) const { return ToCell((z - origin_.y) / cs_, h_); }
  static int ToCell(float at, int count) {
    if (!(at >= -1.f)) return -1;  // NaN too
    if (at >= float(count)) return count;
    return int(std::floor(at));
  }
  bool In(int i, int j) const { return i >= 0 && j >= 0 && i < w_ && j < h_; }
  size_t Index(int i, int j) const { return size_t(j) * size_t(w_) + size_t(i); }
  glm::vec2 Centre(int i, int j) const { return origin_ + (glm::vec2(i, j) + 0.5f) * cs_; }
  glm::vec3 Centre3(int c) const {
    const glm::vec2 xz = Centre(c % w_, c / w_);
    return {xz.x, cells_[size_t(c)].y, xz.y};
  }
  size_t CellOf(const glm::vec3& p) const {
    return Index(std::clamp(CellX(p.x), 0, w_ - 1), std::clamp(CellZ(p.z), 0, h_ - 1));
  }
  // `p` moved into the square of cell `c`, on its ground.
  glm::vec3 ClampInto(int c, const glm::vec3& p) const {
    const glm::vec2 centre = Centre(c % w_, c / w_);
    const float half = cs_ * (0.5f - kInset);
    return {std::clamp(p.x, centre.x - half, centre.x + half), cells_[size_t(c)].y,
            std::clamp(p.z, centre.y - half, centre.y + half)};
  }
  bool Open(int i, int j) const { return In(i, j) && cells_[Index(i, j)].walkable && cells_[Index(i, j)].enabled; }
  bool Step(size_t from, size_t to) const { return std::abs(cells_[from].y - cells_[to].y) <= settings_.maxClimb; }

  // Whether the straight line from `a` to `b` crosses only open cells, each a
  // climbable step from the one before (every cell it touches, corners included).
  bool Visible(const glm::vec3& a, const glm::vec3& b) const {
    const glm::vec2 p0 = (glm::vec2(a.x, a.z) - origin_) / cs_, p1 = (glm::vec2(b.x, b.z) - origin_) / cs_;
    int i = ToCell(p0.x, w_), j = ToCell(p0.y, h_);
    const int iEnd = ToCell(p1.x, w_), jEnd = ToCell(p1.y, h_);
    if (!Open(i, j) || !Open(iEnd, jEnd)) return false;
    const glm::vec2 d = p1 - p0;
    const int si = d.x > 0 ? 1 : -1, sj = d.y > 0 ? 1 : -1;
    const float inf = std::numeric_limits<float>::infinity();
    const float dx = d.x != 0 ? std::abs(1 / d.x) : inf, dz = d.y != 0 ? std::abs(1 / d.y) : inf;
    float tx = d.x != 0 ? (d.x > 0 ? float(i + 1) - p0.x : p0.x - float(i)) * dx : inf;
    float tz = d.y != 0 ? (d.y > 0 ? float(j + 1) - p0.y : p0.y - float(j)) * dz : inf;
    size_t prev = Index(i, j);
    for (int guard = w_ + h_ + 2; (i != iEnd || j != jEnd) && guard > 0; --guard) {
      if (std::abs(tx - tz) < 1e-6f) {  // through a corner: both sides must be open
        if (!Open(i + si, j) || !Open(i, j + sj)) return false;
        i += si;
        j += sj;
        tx += dx;
        tz += dz;
      } else if (tx < tz) {
        i += si;
        tx += dx;
      } else {
        j += sj;
        tz += dz;
      }
      if (!Open(i, j) || !Step(prev, Index(i, j))) return false;
      prev = Index(i, j);
    }
    return i == iEnd && j == jEnd;
  }

  // A* from `start` to `goal` (cell indices). Fills cellPath_ with the cells
  // to the goal, or to the reachable cell nearest it; true when it got there.
  bool Search(int start, int goal) {
    if (++stamp_ == 0) {  // wrapped: forget every earlier search
      std::fill(seen_.begin(), seen_.end(), 0);
      std::fill(closed_.begin(), closed_.end(), 0);
      stamp_ = 1;
    }
    const glm::vec2 goalXZ = Centre(goal % w_, goal / w_);
    auto estimate = [&](int c) {  // octile distance: never more than the way there
      const glm::vec2 d = glm::abs(Centre(c % w_, c / w_) - goalXZ);
      return std::max(d.x, d.y) + (std::sqrt(2.f) - 1) * std::min(d.x, d.y);
    };
    auto later = [](const std::pair<float, int>& x, const std::pair<float, int>& y) { return x.first > y.first; };
    heap_.clear();
    g_[size_t(start)] = 0;
    parent_[size_t(start)] = -1;
    seen_[size_t(start)] = stamp_;
    heap_.push_back({estimate(start), start});
    int best = start;
    float bestLeft = glm::distance(Centre(start % w_, start / w_), goalXZ);
    bool reached = false;
    while (!heap_.empty()) {
      std::pop_heap(heap_.begin(), heap_.end(), later);
      const int c = heap_.back().second;
      heap_.pop_back();
      if (closed_[size_t(c)] == stamp_) continue;
      closed_[size_t(c)] = stamp_;
      const float left = glm::distance(Centre(c % w_, c / w_), goalXZ);
      if (left < bestLeft) {
        bestLeft = left;
        best = c;
      }
      if (c == goal) {
        reached = true;
        break;
      }
      const int ci = c % w_, cj = c / w_;
      for (int dj = -1; dj <= 1; ++dj)
        for (int di = -1; di <= 1; ++di) {
          if (di == 0 && dj == 0) continue;
          const int ni = ci + di, nj = cj + dj;
          if (!Open(ni, nj) || !Step(size_t(c), Index(ni, nj))) continue;
          if (di != 0 && dj != 0 &&
              (!Open(ci + di, cj) || !Open(ci, cj + dj) || !Step(size_t(c), Index(ci + di, cj)) ||
               !Step(size_t(c), Index(ci, cj + dj))))
            continue;
          const int n = int(Index(ni, nj));
          const float cost = g_[size_t(c)] + cs_ * (di != 0 && dj != 0 ? std::sqrt(2.f) : 1.f);
          if (seen_[size_t(n)] == stamp_ && cost >= g_[size_t(n)]) continue;
          seen_[size_t(n)] = stamp_;
          g_[size_t(n)] = cost;
          parent_[size_t(n)] = c;
          heap_.push_back({cost + estimate(n), n});
          std::push_heap(heap_.begin(), heap_.end(), later);
        }
    }
    cellPath_.clear();
    for (int c = reached ? goal : best; c >= 0; c = parent_[size_t(c)]) cellPath_.push_back(c);
    std::reverse(cellPath_.begin(), cellPath_.end());
    return reached;
  }

  // Corners of the walk from `from` (on open ground) to `to` (on the mesh):
  // true when it reaches `to`, else the corners end where it comes closest.
  bool Plan(const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec3>& corners) {
    corners.clear();
    const size_t startCell = CellOf(from);
    if (!cells_[startCell].walkable) return false;
    const bool reached = Search(int(startCell), int(CellOf(to)));
    const glm::vec3 end = reached ? to : ClampInto(cellPath_.back(), to);
    corners.push_back(from);
    glm::vec3 anchor = from;
    for (size_t k = 1; k < cellPath_.size(); ++k) {
      const glm::vec3 p = k + 1 == cellPath_.size() ? end : Centre3(cellPath_[k]);
      if (Visible(anchor, p)) continue;
      anchor = Centre3(cellPath_[k - 1]);
      corners.push_back(anchor);
    }
    if (Flat(corners.back(), end) > 1e-4f || corners.size() == 1) corners.push_back(end);
    return reached;
  }

  void PlanAgent(Agent& a) {
    Plan(a.pos, a.target, a.corners);
    a.next = a.corners.size() > 1 ? 1 : 0;
    a.replanIn = kReplanInterval;
  }

  void Steer(Agent& a, float dt) {
    glm::vec3 desired(0);
    a.replanIn -= dt;
    if (a.hasTarget && !a.corners.empty()) {
      const size_t last = a.corners.size() - 1;
      while (a.next < last &&
             (Flat(a.pos, a.corners[a.next]) < kCornerReached || Visible(a.pos, a.corners[a.next + 1])))
        ++a.next;
      if (a.replanIn <= 0 && Flat(a.pos, a.corners[a.next]) > kCornerReached && !Visible(a.pos, a.corners[a.next]))
        PlanAgent(a);
      const glm::vec3 to = a.corners[a.next] - a.pos;
      const float distance = glm::length(glm::vec2(to.x, to.z));
      const float slowDown = std::max(1e-3f, a.params.radius * 2);
      const float speed = a.params.maxSpeed * std::min(1.f, RemainingDistance(a) / slowDown);
      if (distance > 1e-5f) desired = glm::vec3(to.x, 0, to.z) * (speed / distance);
    }
    glm::vec3 change = desired - a.vel;
    const float most = a.params.maxAcceleration * dt;
    if (glm::length(change) > most) change *= most / glm::length(change);
    a.vel += change;
    a.vel.y = 0;
    Move(a, a.vel * dt, true);
  }

  float RemainingDistance(const Agent& a) const {
    float length = Flat(a.pos, a.corners[a.next]);
    for (size_t k = a.next + 1; k < a.corners.size(); ++k) length += Flat(a.corners[k - 1], a.corners[k]);
    return length;
  }

  // Moves the agent by `step` over open ground in short pieces, sliding
  // along an edge it meets (and losing the velocity into it when `brake`).
  void Move(Agent& a, glm::vec3 step, bool brake) {
    const int pieces = std::max(1, int(std::ceil(glm::length(step) / (cs_ * 0.5f))));
    const glm::vec3 piece = step / float(pieces);
    for (int k = 0; k < pieces; ++k) {
      const size_t here = CellOf(a.pos);
      auto free = [&](const glm::vec3& p) {
        const size_t c = CellOf(p);
        // An agent standing where it may not (its area locked under it) may walk off.
        return (cells_[c].walkable && cells_[c].enabled && Step(here, c)) ||
               (c == here && !(cells_[here].walkable && cells_[here].enabled));
      };
      const glm::vec3 along = a.pos + piece;
      if (free(along)) {
        a.pos = along;
        continue;
      }
      const glm::vec3 alongX = a.pos + glm::vec3(piece.x, 0, 0), alongZ = a.pos + glm::vec3(0, 0, piece.z);
      if (piece.x != 0 && free(alongX)) {
        a.pos = alongX;
        if (brake) a.vel.z = 0;
      } else if (piece.z != 0 && free(alongZ)) {
        a.pos = alongZ;
        if (brake) a.vel.x = 0;
      } else {
        if (brake) a.vel = glm::vec3(0);
        return;
      }
    }
  }

  // Agents overlapping each other step apart, turned a little to each one's
  // right so that two meeting head-on pass instead of pushing forever.
  void Separate() {
    for (size_t i = 0; i < agents_.size(); ++i) {
      if (!agents_[i].used) continue;
      for (size_t j = i + 1; j < agents_.size(); ++j) {
        Agent &a = agents_[i], &b = agents_[j];
        if (!b.used) continue;
        const glm::vec2 d{b.pos.x - a.pos.x, b.pos.z - a.pos.z};
        const float gap = glm::length(d), room = a.params.radius + b.params.radius;
        if (gap >= room || std::abs(a.pos.y - b.pos.y) > std::max(a.params.height, b.params.height)) continue;
        const glm::vec2 n = gap > 1e-4f ? d / gap : glm::vec2(1, 0);
        const glm::vec2 push = glm::normalize(n + 0.5f * glm::vec2(-n.y, n.x)) * ((room - gap) * 0.5f);
        Move(a, {-push.x, 0, -push.y}, false);
        Move(b, {push.x, 0, push.y}, false);
      }
    }
  }

  NavBuildInput settings_;
  float cs_;
  glm::vec2 origin_;  // world X, Z of the grid's first corner
  int w_, h_;
  std::vector<Cell> cells_;
  std::unordered_map<int, std::vector<int>> keyCells_;  // walkable cells of each key
  std::vector<Agent> agents_;
  // The search's working memory, kept between searches (stamped, not cleared).
  std::vector<float> g_;
  std::vector<int> parent_;
  std::vector<uint32_t> seen_, closed_;
  uint32_t stamp_ = 0;
  std::vector<std::pair<float, int>> heap_;
  std::vector<int> cellPath_;
  std::vector<glm::vec3> scratch_;
};

}  // namespace

bool InstallNavigationHeapCounter() { return false; }  // the grid allocates through operator new only

std::unique_ptr<NavBackend> BuildNavBackend(const NavBuildInput& input, const std::function<bool(int)>& areaEnabled,
                                            std::string& error) {
  glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const NavWalkableRect& r : input.walkable) {
    lo = glm::min(lo, glm::min(r.min, r.max));
    hi = glm::max(hi, glm::max(r.min, r.max));
  }
  if (!std::isfinite(lo.x) || !std::isfinite(lo.y) || !std::isfinite(hi.x) || !std::isfinite(hi.y)) {
    error = "walkable ground out of range";
    return nullptr;
  }
  float cs = input.cellSize;
  auto cells = [&](float size) { return (double(hi.x - lo.x) / size + 3) * (double(hi.y - lo.y) / size + 3); };
  while (cells(cs) > double(kMaxCells)) cs *= 1.25f;
  if (cs != input.cellSize)
    Log::Warning("[Navigation] ground too large for cells of " + std::to_string(input.cellSize) + ", using " +
                 std::to_string(cs));
  // One empty cell of margin all round, the grid lined up with the lowest corner.
  const glm::vec2 origin = lo - glm::vec2(cs);
  const int width = int(std::ceil((hi.x - lo.x) / cs)) + 2, height = int(std::ceil((hi.y - lo.y) / cs)) + 2;
  auto backend = std::make_unique<GridBackend>(input, cs, origin, width, height);
  if (!backend->Rasterise(areaEnabled)) {
    error = "no walkable cells (rectangles narrower than the agent?)";
    return nullptr;
  }
  return backend;
}

}  // namespace platform
