/*
 * Turns the tile grid into navigation input, then keeps the areas in step with tile unlocks. One
 * pass over the grid gives the walkable rectangles and later passes add the obstacles. The build
 * step sets the area switch of each existing tile and lists the closed ones, and the per-frame
 * update drains that list. The tile key ties these together: a tile's rectangle, its area switch
 * and its list entry must all use the same key.
 */
#include "content/NavMeshBuilder.h"

#include "content/MineBuilder.h"
#include "content/SiteBuilder.h"
#include "content/StorageBuilder.h"
#include "content/TradePostBuilder.h"
#include "platform/log.h"
#include "world/TileController.h"

namespace oreworks {

using namespace platform;

namespace {
constexpr float kDeckShare = 0.7f;  // a bridge's deck, as a share of the tile across it
// Row-major index: with 10 columns, tile (3, 2) gives 2 * 10 + 3 = 23. BuildIslandNavigation also
// uses it to index the tiles vector, which must therefore have the same layout.
int TileKey(const WorldData& world, TileCoord c) { return c.y * world.columns + c.x; }
}  // namespace

NavBuildInput IslandNavInput(const WorldData& world) {
  NavBuildInput in;
  in.agentRadius = kNavAgentRadius;
  in.agentHeight = 2;
  in.cellSize = 0.25f;
  in.cellHeight = 0.1f;
  in.maxAgents = 32;
  const float h = world.tileSize * 0.5f;
  for (int r = 0; r < world.rows; ++r)
    for (int c = 0; c < world.columns; ++c) {
      if (!world.HasTile({c, r})) continue;
      const glm::vec3 centre = world.TileCenter({c, r});
      glm::vec2 half{h, h};
      if (world.KindAt({c, r}).bridge) {
        // A neighbour to the left or right makes the bridge run along x, so its extent in z is
        // narrowed: with a tile size of 4, that half goes from 2 to 1.4. A bridge with neighbours
        // on both axes counts as running along x.
        const bool alongX = world.HasTile({c + 1, r}) || world.HasTile({c - 1, r});
        (alongX ? half.y : half.x) *= kDeckShare;
      }
      in.walkable.push_back(
          {{centre.x - half.x, centre.z - half.y}, {centre.x + half.x, centre.z + half.y}, 0, TileKey(world, {c, r})});
    }
  for (const MineData& m : world.mines) {
    const glm::vec3 at = world.TileCenter(m.tile) + glm::vec3(m.offset.x, 1, m.offset.y);
    in.obstacles.push_back({at, {kMineBlockRadius, 1, kMineBlockRadius}, 45});
  }
  for (const TradePostData& p : world.tradePosts) {
    const glm::vec3 at = world.TileCenter(p.tile) + glm::vec3(p.offset.x, 1, p.offset.y);
    in.obstacles.push_back({at, {kStallWidth * 0.5f, 1, kStallDepth * 0.5f}});
  }
  for (const SiteData& site : world.sites) {
    if (!SiteBlocks(site) || site.kind == SiteKind::Storage) continue;  // a storage's shed is added with it
    const glm::vec2 c = SiteCenter(world, site);
    const glm::vec2 half = SiteFootprint(site) * 0.5f;
    in.obstacles.push_back({{c.x, 1, c.y}, {half.x, 1, half.y}, site.yaw});
  }
  AddStorageObstacles(world, in.obstacles);
  return in;
}

void IslandNavigation::Update() {
  Component::Update();
  if (locked.empty() || tilesSeen == TileController::Version()) return;
  tilesSeen = TileController::Version();
  NavigationSystem& nav = scene().GetSystem<NavigationSystem>();
  // An entry whose tile is gone stays listed with its area off. Unlocked ones are switched on and
  // dropped, and once the list is empty Update returns before it even reads the version.
  std::erase_if(locked, [&nav](const Area& a) {
    const TileController* t = a.tile.Get();
    if (!t || !t->Unlocked()) return false;
    nav.SetAreaEnabled(a.key, true);
    return true;
  });
}

void BuildIslandNavigation(Scene& scene, const WorldData& world, const std::vector<TileController*>& tiles) {
  NavigationSystem& nav = scene.GetSystem<NavigationSystem>();
  auto* sync = scene.CreateGameObject("Navigation")->AddComponent<IslandNavigation>();
  for (int r = 0; r < world.rows; ++r)
    for (int c = 0; c < world.columns; ++c) {
      TileController* t = tiles[size_t(TileKey(world, {c, r}))];
      if (!t) continue;
      const bool open = world.KindAt({c, r}).unlocked;
      nav.SetAreaEnabled(TileKey(world, {c, r}), open);
      if (!open) sync->locked.push_back({t, TileKey(world, {c, r})});
    }
  if (!nav.Build(IslandNavInput(world))) Log::Error("[Island] the workers have no navigation mesh");
}

}  // namespace oreworks
