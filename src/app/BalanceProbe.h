#pragma once
// BalanceProbe: watches one autoplay run for the balance tables. After every
// frame it reads the game's own state (the level manager, the currencies,
// tiles, construction sites, storages and their upgrades, the player's
// upgrades and state, the wonder, the player's place against the world's
// regions) and keeps a timeline row at the start and at each whole
// simulated minute, and the moment of each milestone. It never asks the
// bot, so whatever rules the bot plays by, the tables mean the same.
//
// Counts are what the run added: a building standing at the start, a tile
// unlocked from the start or an upgrade level given by the world are not
// counted.
//
// | milestone  | reached in the first frame that ...                          |
// |------------|--------------------------------------------------------------|
// | mine       | a mine was hit (any mine's hit event)                        |
// | level_up   | the level is above the level at the start                    |
// | tile       | a tile was bought                                            |
// | storage    | a storage building stands: built (when put up at a site)     |
// |            | and shown on its unlocked tile                               |
// | worker     | a worker was hired                                           |
// | building   | a construction site's building was completed                 |
// | ride       | the player rides a cart                                      |
// | region     | the region's tile (its first tile) is bought or unlocked, or |
// |            | the player stands on it (one row per region of world.json    |
// |            | `regions`, its name as the detail)                           |
// | wonder     | the wonder is unlocked                                       |
// A milestone the run never reaches stays unreached (no time).
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "content/WorldData.h"
#include "platform/scene.h"

namespace oreworks::app {

struct BalanceRow {
  int minute = 0;
  double seconds = 0;  // simulated seconds
  int level = 0;       // shown level
  float xp = 0;
  std::vector<float> held;  // each currency of the world, in the world's order (money first)
  int tiles = 0, buildings = 0, workers = 0, rides = 0, upgrades = 0, storageUpgrades = 0;
  int purchases = 0;       // tiles + buildings + workers + upgrades + storage upgrades
  double longestWait = 0;  // longest stretch so far without a purchase or a new unlock, simulated seconds
};

struct BalanceMilestone {
  std::string name;     // "mine", "level_up", ... (the table above)
  std::string detail;   // the region's name for "region", else empty
  double seconds = -1;  // simulated seconds when first reached; negative: not reached
};

class BalanceProbe {
 public:
  BalanceProbe(platform::Scene& scene, const WorldData& world);
  ~BalanceProbe();
  BalanceProbe(const BalanceProbe&) = delete;
  BalanceProbe& operator=(const BalanceProbe&) = delete;

  // After each frame: `seconds` of simulated play so far.
  void AfterFrame(double seconds);

  const std::vector<BalanceRow>& Timeline() const { return rows_; }
  const std::vector<BalanceMilestone>& Milestones() const { return milestones_; }

  // The CSV tables (documented in README.md). Columns of the timeline:
  // run, seed, minute, seconds, level, xp, one per currency of the world
  // named by its id, tiles, buildings, workers, rides, upgrades,
  // storage_upgrades, purchases, longest_wait_s.
  static std::string TimelineHeader(const WorldData& world);
  static std::string MilestonesHeader();  // run, seed, milestone, detail, reached, seconds
  void WriteTimeline(std::ostream& out, int run, uint64_t seed) const;
  void WriteMilestones(std::ostream& out, int run, uint64_t seed) const;

 private:
  struct State;
  void Refresh();  // the component lists again (objects made during play join)
  BalanceRow Read(double seconds);
  void Reach(size_t milestone, double seconds);
  TileCoord CoordOf(glm::vec3 worldPosition) const;  // the tile under a point

  platform::Scene& scene_;
  const WorldData& world_;
  std::unique_ptr<State> state_;
  std::vector<BalanceRow> rows_;
  std::vector<BalanceMilestone> milestones_;
};

}  // namespace oreworks::app
