/*
 * Turns tiles and obstacles into a grid of walkable cells and searches it for paths. The
 * constructor files widened obstacle outlines under each tile they may reach, so testing a point
 * needs only the lists of its own tile. Rebuild samples cell centres into walkable_; the walking
 * queries and FindPath then read that grid and not the live tiles, so they are as fresh as the
 * last Rebuild. Tile rows count southward while cell rows count northward with +Z, so the two
 * kinds of coordinates must not be mixed. FindPath works in a shared mutable scratch, so one map
 * cannot run two searches at once.
 */
#include "app/AutoplayMap.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "content/MineBuilder.h"
#include "content/SiteBuilder.h"
#include "content/StorageBuilder.h"
#include "content/TradePostBuilder.h"
#include "content/WonderBuilder.h"
#include "world/TileController.h"

namespace oreworks::app {

AutoplayMap::AutoplayMap(platform::Scene& scene, const WorldData& world) : world_(world) {
  tiles_.resize(size_t(world.columns * world.rows));
  for (TileController* t : scene.FindObjectsOfType<TileController>(true)) {
    const glm::vec3 p = t->transform().position();
    const TileCoord c = CoordOf({p.x, p.z});
    // A tile placed outside the map is left out; a slot that gets no tile stays null and counts as
    // locked.
    if (world.HasTile(c)) tiles_[size_t(c.y * world.columns + c.x)] = t;
  }
  circles_.resize(tiles_.size());
  boxes_.resize(tiles_.size());
  // An obstacle stays within its tile (offsets are checked at load), but its
  // widened outline may reach a neighbour: list it on every tile it touches.
  auto touched = [&](TileCoord at, auto&& add) {
    // The tile and its eight neighbours are listed without an overlap test. A needless entry costs
    // one comparison, while a missing one would leave cells across the border walkable.
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (world.HasTile(at + TileCoord{dx, dy})) add(TileIndex(at + TileCoord{dx, dy}));
  };
  for (const MineData& m : world.mines) {
    const glm::vec3 p = world.TileCenter(m.tile);
    // Widening the obstacle here lets the later tests treat the walker as a point.
    const Circle circle{glm::vec2(p.x, p.z) + m.offset, kMineBlockRadius + kClearance};
    touched(m.tile, [&](size_t i) { circles_[i].push_back(circle); });
  }
  for (const TradePostData& t : world.tradePosts) {
    const glm::vec3 p = world.TileCenter(t.tile);
    const glm::vec2 c = glm::vec2(p.x, p.z) + t.offset;
    const glm::vec2 half = glm::vec2(kStallWidth, kStallDepth) * 0.5f + kClearance;
    touched(t.tile, [&](size_t i) { boxes_[i].push_back({c - half, c + half}); });
  }
  for (const SiteData& site : world.sites) {
    if (!SiteBlocks(site)) continue;
    const glm::vec2 c = SiteCenter(world, site);
    const glm::vec2 half = SiteHalfExtent(site) + kClearance;
    touched(site.tile, [&](size_t i) { boxes_[i].push_back({c - half, c + half}); });
  }
  auto box = [&](TileCoord tile, glm::vec2 c, glm::vec2 half) {
    // Takes the bare half size and adds the clearance itself, so callers must not add it as the
    // loops above do.
    touched(tile, [&](size_t i) { boxes_[i].push_back({c - half - kClearance, c + half + kClearance}); });
  };
  for (const StorageData& st : world.storages) {
    const glm::vec3 p = world.TileCenter(st.tile);
    if (st.site < 0) {                                                         // else its site's footprint above
      // Yaw 90 gives 135 and yaw -90 does too, so width and depth swap; yaw 0 and yaw 180 both
      // give 45 and keep them.
      const bool across = std::fmod(std::fabs(st.yaw) + 45.f, 180.f) >= 90.f;  // turned by about 90 degrees
      box(st.tile, glm::vec2(p.x, p.z) + st.offset, (across ? glm::vec2(kShedSize.y, kShedSize.x) : kShedSize) * 0.5f);
    }
    for (const HouseData& h : st.houses) {
      const glm::vec3 q = world.TileCenter(h.tile);
      box(h.tile, glm::vec2(q.x, q.z) + h.offset, kHouseSize * 0.5f);
    }
  }
  if (world.wonder.present) {  // the wonder's pedestal
    const glm::vec3 p = world.TileCenter(world.wonder.tile);
    box(world.wonder.tile, glm::vec2(p.x, p.z) + world.wonder.offset, kWonderSize * 0.5f);
  }
  const float halfTile = world.tileSize * 0.5f;
  const glm::vec3 first = world.TileCenter({0, world.rows - 1});  // the south-west tile
  // Half a tile west and south of that tile's centre lies the corner from which cells are counted.
  origin_ = glm::vec2(first.x, first.z) - halfTile;
  // Rounded up so that a last strip narrower than a cell is still covered: 30.6 units give 61.2,
  // hence 62 cells.
  width_ = int(std::ceil(float(world.columns) * world.tileSize / kCell));
  height_ = int(std::ceil(float(world.rows) * world.tileSize / kCell));
  Rebuild();
}

TileCoord AutoplayMap::CoordOf(glm::vec2 p) const {
  const float s = world_.tileSize;
  // The map is centred on the world's origin. With 4 columns of 10 units, x = -20 falls in column
  // 0 and x = 5 in column 2.
  const int column = int(std::floor(p.x / s + float(world_.columns) * 0.5f));
  const int row = int(std::floor(float(world_.rows) * 0.5f - p.y / s));
  return {column, row};
}

TileController* AutoplayMap::TileAt(TileCoord c) const {
  if (!world_.HasTile(c)) return nullptr;
  return tiles_[size_t(c.y * world_.columns + c.x)].Get();
}

bool AutoplayMap::TileUnlocked(TileCoord c) const {
  const TileController* t = TileAt(c);
  // An unlocked tile whose object is inactive is no ground to walk on; UnlockedTiles, in contrast,
  // counts it.
  return t && t->Unlocked() && t->gameObject().activeInHierarchy();
}

int AutoplayMap::UnlockedTiles() const {
  // Counted again only after some tile changed.
  if (countedAt_ == TileController::Version()) return unlocked_;
  int n = 0;
  for (const auto& t : tiles_) n += t && t->Unlocked();
  countedAt_ = TileController::Version();
  unlocked_ = n;
  return n;
}

bool AutoplayMap::ComputeWalkable(glm::vec2 p) const {
  const TileCoord c = CoordOf(p);
  if (!TileUnlocked(c)) return false;
  const glm::vec3 center3 = world_.TileCenter(c);
  const glm::vec2 local = p - glm::vec2(center3.x, center3.z);
  // With a tile of 10 units the edge is 4.25: a point 4.5 east of the centre needs the east
  // neighbour unlocked, one at 4 does not.
  const float edge = world_.tileSize * 0.5f - kClearance;
  // North is +Z and one row up.
  if (local.y > edge && !TileUnlocked(c + TileCoord{0, -1})) return false;
  if (local.y < -edge && !TileUnlocked(c + TileCoord{0, 1})) return false;
  if (local.x > edge && !TileUnlocked(c + TileCoord{1, 0})) return false;
  if (local.x < -edge && !TileUnlocked(c + TileCoord{-1, 0})) return false;
  for (const Circle& k : circles_[TileIndex(c)])
    if (glm::distance(p, k.center) < k.radius) return false;
  for (const Box& b : boxes_[TileIndex(c)])
    if (p.x > b.min.x && p.x < b.max.x && p.y > b.min.y && p.y < b.max.y) return false;
  return true;
}

void AutoplayMap::RebuildTile(TileCoord c) {
  const glm::vec3 center = world_.TileCenter(c);
  const float half = world_.tileSize * 0.5f;
  // The half cell inwards keeps both corners inside the tile. For a tile from -5 to 5, the bare
  // corner at 5 would already belong to the neighbour's first cell.
  const glm::ivec2 lo = CellOf(glm::vec2(center.x, center.z) - half + kCell * 0.5f);
  const glm::ivec2 hi = CellOf(glm::vec2(center.x, center.z) + half - kCell * 0.5f);
  // CellOf may answer -1 or the grid's size, so the range is cut to real cells before indexing.
  for (int y = std::max(0, lo.y); y <= std::min(height_ - 1, hi.y); ++y)
    for (int x = std::max(0, lo.x); x <= std::min(width_ - 1, hi.x); ++x)
      walkable_[size_t(y * width_ + x)] = ComputeWalkable(CenterOf({x, y}));
}

void AutoplayMap::Rebuild() {
  // On the first call every tile is computed, whatever its state: a locked tile would otherwise
  // equal the zero in seenUnlocked_ and be skipped.
  if (!built_) {
    walkable_.assign(size_t(width_ * height_), 0);
    seenUnlocked_.assign(tiles_.size(), 0);
  }
  for (int r = 0; r < world_.rows; ++r)
    for (int col = 0; col < world_.columns; ++col) {
      const TileCoord c{col, r};
      const uint8_t now = TileUnlocked(c);
      if (built_ && now == seenUnlocked_[TileIndex(c)]) continue;
      seenUnlocked_[TileIndex(c)] = now;
      // A tile's state moves its own cells and the edge cells of its neighbours.
      for (TileCoord d : {TileCoord{0, 0}, TileCoord{1, 0}, TileCoord{-1, 0}, TileCoord{0, 1}, TileCoord{0, -1}})
        if (world_.HasTile(c + d)) RebuildTile(c + d);
    }
  built_ = true;
}

glm::ivec2 AutoplayMap::CellOf(glm::vec2 p) const {
  // Clamped to one cell beyond each edge: a point far off the map (the
  // player fallen into the sea, or NaN) stays off it, and the float never
  // turns into an int it does not fit.
  const auto axis = [](float cells, int size) {
    // Written as a negated comparison because NaN fails every comparison and so takes this branch
    // too.
    if (!(cells >= -1.f)) return -1;
    if (cells >= float(size)) return size;
    return int(std::floor(cells));
  };
  return {axis((p.x - origin_.x) / kCell, width_), axis((p.y - origin_.y) / kCell, height_)};
}

glm::vec2 AutoplayMap::CenterOf(glm::ivec2 c) const { return origin_ + (glm::vec2(c) + 0.5f) * kCell; }

bool AutoplayMap::CellWalkable(glm::ivec2 c) const {
  // The -1 and size values from CellOf end here and read as blocked.
  if (c.x < 0 || c.y < 0 || c.x >= width_ || c.y >= height_) return false;
  return walkable_[size_t(c.y * width_ + c.x)] != 0;
}

bool AutoplayMap::Walkable(glm::vec2 p) const { return CellWalkable(CellOf(p)); }

glm::vec2 AutoplayMap::NearestWalkable(glm::vec2 p) const {
  const glm::ivec2 c = CellOf(p);
  // A point already on a walkable cell comes back as it is, not moved to the cell's centre.
  if (CellWalkable(c)) return p;
  // Searches square rings outwards, up to 15 cells (7.5 units) along each axis. The first ring
  // with a walkable cell decides, and distances are compared within that ring only.
  for (int r = 1; r < 16; ++r) {
    float best = 1e9f;
    glm::vec2 found{0, 0};
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        if (std::max(std::abs(dx), std::abs(dy)) != r || !CellWalkable(c + glm::ivec2(dx, dy))) continue;
        const glm::vec2 q = CenterOf(c + glm::ivec2(dx, dy));
        const float d = glm::distance(p, q);
        if (d < best) best = d, found = q;
      }
    if (best < 1e9f) return found;
  }
  return p;
}

bool AutoplayMap::LineWalkable(glm::vec2 from, glm::vec2 to) const {
  const float length = glm::distance(from, to);
  // Samples lie at most half a cell apart: 3 units make 12 steps and 13 samples. The minimum of
  // one step avoids dividing by zero when both ends coincide.
  const int steps = std::max(1, int(std::ceil(length / (kCell * 0.5f))));
  for (int i = 0; i <= steps; ++i)
    if (!Walkable(glm::mix(from, to, float(i) / float(steps)))) return false;
  return true;
}

std::vector<glm::vec2> AutoplayMap::FindPath(glm::vec2 from, glm::vec2 to) const {
  const glm::ivec2 start = CellOf(NearestWalkable(from));
  const glm::ivec2 goal = CellOf(NearestWalkable(to));
  // NearestWalkable hands back its input when it finds nothing, so both ends need this check.
  if (!CellWalkable(start) || !CellWalkable(goal)) return {};
  // The search's cost and parent per cell are kept between searches: only
  // the cells a search reached are put back (not the whole map's worth), and
  // the open list is a heap over a kept vector, in std::priority_queue's order.
  const size_t n = size_t(width_ * height_);
  if (search_.cost.size() != n) {
    search_.cost.assign(n, kUnreached);
    search_.parent.assign(n, -1);
    search_.reached.clear();
  }
  std::vector<float>& cost = search_.cost;
  std::vector<int>& parent = search_.parent;
  std::vector<int>& reached = search_.reached;
  std::vector<Search::Entry>& open = search_.open;
  open.clear();
  // Turns the heap functions' max-heap into a min-heap; equal estimates are settled by the lower
  // cell index, which keeps the order repeatable.
  const auto byCost = std::greater<>();
  auto index = [&](glm::ivec2 c) { return c.y * width_ + c.x; };
  auto heuristic = [&](glm::ivec2 c) { return glm::length(glm::vec2(c - goal)); };
  cost[size_t(index(start))] = 0;
  reached.push_back(index(start));
  open.push_back({heuristic(start), index(start)});
  const glm::ivec2 steps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  while (!open.empty()) {
    std::pop_heap(open.begin(), open.end(), byCost);
    const auto [f, i] = open.back();
    open.pop_back();
    const glm::ivec2 c{i % width_, i / width_};
    if (c == goal) break;
    // A cell is pushed again whenever it gets cheaper, and its old entry stays in the heap. Taking
    // the heuristic off gives the cost at the time of the push: after 5 was improved to 4.4, the
    // entry made with 5 is dropped. The tolerance absorbs float rounding.
    if (f - heuristic(c) > cost[size_t(i)] + 1e-3f) continue;  // a stale entry
    for (const glm::ivec2 s : steps) {
      const glm::ivec2 next = c + s;
      if (!CellWalkable(next)) continue;
      if (s.x != 0 && s.y != 0 && (!CellWalkable({c.x + s.x, c.y}) || !CellWalkable({c.x, c.y + s.y}))) continue;
      const float g = cost[size_t(i)] + (s.x != 0 && s.y != 0 ? 1.4142f : 1.f);
      const int j = index(next);
      if (g >= cost[size_t(j)]) continue;
      // Noted only on the first visit, so each cell is listed once for the clean-up.
      if (cost[size_t(j)] == kUnreached) reached.push_back(j);
      cost[size_t(j)] = g;
      parent[size_t(j)] = i;
      open.push_back({g + heuristic(next), j});
      std::push_heap(open.begin(), open.end(), byCost);
    }
  }
  std::vector<glm::vec2> path;
  // A goal that was not reached still has parent -1. The walk back stops before the start cell, so
  // the path leaves it out.
  if (parent[size_t(index(goal))] >= 0 || goal == start)
    for (int i = index(goal); i != index(start) && i >= 0; i = parent[size_t(i)])
      path.push_back(CenterOf({i % width_, i / width_}));
  // Must follow the walk over the parents and precede any return, or the next search would begin
  // with this one's costs.
  for (int i : reached) {
    cost[size_t(i)] = kUnreached;
    parent[size_t(i)] = -1;
  }
  reached.clear();
  if (path.empty() && goal != start) return {};  // no way
  std::reverse(path.begin(), path.end());
  // The path ends on the exact target if that is walkable, otherwise on the goal cell's centre.
  // The empty case left here is start and goal in one cell, which yields a single point.
  if (!path.empty())
    path.back() = Walkable(to) ? to : path.back();
  else
    path.push_back(Walkable(to) ? to : CenterOf(goal));
  return path;
}

}  // namespace oreworks::app
