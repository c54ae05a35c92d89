/*
 * Watches a running game frame by frame and keeps two records: a row of totals per simulated
 * minute and the time each milestone was first reached. Refresh collects the components, Read
 * turns them into absolute counts, and AfterFrame subtracts the first frame's counts, marks
 * milestones and measures the longest stretch without progress. Mine hits arrive through events,
 * which merely set a flag for AfterFrame to read. The writers only format what is stored, and
 * their field order must be kept equal to the headers' by hand.
 */
#include "app/BalanceProbe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

#include "economy/CurrencyController.h"
#include "economy/EventLink.h"
#include "economy/IdleManager.h"
#include "economy/UpgradeController.h"
#include "mining/MineController.h"
#include "mining/StorageController.h"
#include "player/PlayerController.h"
#include "world/BuildableController.h"
#include "world/TileController.h"
#include "world/TileFeatureController.h"
#include "world/WonderUnlockController.h"

namespace oreworks::app {

using platform::Ref;
using platform::Scene;

namespace {

constexpr long kRefreshFrames = 60;  // the component lists are looked up again once a simulated second

// The milestones in table order; regions follow "ride", one per region.
enum Fixed : size_t { kMine, kLevelUp, kTile, kStorage, kWorker, kBuilding, kRide, kFixedCount };
// Indexed by Fixed, so both must be kept in the same order.
constexpr const char* kFixedNames[kFixedCount] = {"mine", "level_up", "tile", "storage", "worker", "building", "ride"};

// WriteTimeline prints its counts in this same order, and TimelineHeader's list of taken names has
// to hold them too.
const char* const kCountColumns[] = {"tiles",    "buildings",        "workers",   "rides",
                                     "upgrades", "storage_upgrades", "purchases", "longest_wait_s"};

// A missing upgrade and a negative level both count as 0, so the sums in Read need no tests of
// their own.
int LevelOf(const IdleFramework::UpgradeController* u) { return u ? std::max(0, u->CurrentLevel()) : 0; }

// A value for a CSV field: text with a comma, quote or line break is quoted.
std::string CsvField(const std::string& text) {
  // Quotes inside the text are doubled: Iron, "old" becomes "Iron, ""old""".
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// Six significant digits, so large amounts are rounded and take an exponent: 1234567 is written as
// 1.23457e+06.
std::string Number(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.6g", v);
  return buffer;
}

std::string Seconds(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f", v);
  return buffer;
}

}  // namespace

struct BalanceProbe::State {
  std::vector<Ref<TileController>> tiles;
  std::vector<Ref<TileController>> regionTiles;  // each region's tile, in the world's order
  TileCoord at{-1, -1};                          // where the player stands
  std::vector<Ref<BuildableController>> buildables;
  std::vector<Ref<StorageController>> storages;
  std::vector<Ref<WonderUnlockController>> wonders;
  std::vector<Ref<MineController>> mines;
  std::vector<IdleFramework::EventLink<>> mineLinks;
  std::set<std::pair<uint32_t, uint32_t>> minesLinked;  // ids (index, generation) of the mines listened to
  Ref<PlayerController> player;
  long frames = 0;
  bool mined = false;  // a mine was hit (set by the mines' events)
  bool riding = false;
  int rides = 0;
  int regionsEntered = 0;
  bool started = false;
  BalanceRow start;   // what the world gave before the run added anything
  int progress = -1;  // purchases + unlocks at the last frame
  double lastProgress = 0, longestWait = 0;
};

BalanceProbe::BalanceProbe(Scene& scene, const WorldData& world)
    : scene_(scene), world_(world), state_(std::make_unique<State>()) {
  // The order is relied on elsewhere: the fixed ones first, region i at kFixedCount + i, and the
  // wonder last, where AfterFrame finds it with back().
  for (size_t i = 0; i < kFixedCount; ++i) milestones_.push_back({kFixedNames[i], "", -1});
  for (const RegionData& region : world.regions) milestones_.push_back({"region", region.name, -1});
  milestones_.push_back({"wonder", "", -1});
  Refresh();
}

// Defined here, where State is a complete type, as destroying the pointer to it requires.
BalanceProbe::~BalanceProbe() = default;

// Rows count from the north. With 4 rows of 10 units, z = 15 lies in row 0 and z = -15 in row 3.
TileCoord BalanceProbe::CoordOf(glm::vec3 p) const {
  return {int(std::floor(p.x / world_.tileSize + float(world_.columns) * 0.5f)),
          int(std::floor(float(world_.rows) * 0.5f - p.z / world_.tileSize))};
}

void BalanceProbe::Refresh() {
  State& s = *state_;
  // The null pointer passed as the tag is not read; it only carries the component type.
  auto fill = [this](auto& list, auto* tag) {
    using T = std::remove_pointer_t<decltype(tag)>;
    list.clear();
    for (T* c : scene_.FindObjectsOfType<T>(true)) list.emplace_back(c);
  };
  fill(s.tiles, static_cast<TileController*>(nullptr));
  // Emptied first, so a region whose tile is not found this time holds no stale one.
  s.regionTiles.assign(world_.regions.size(), {});
  for (const auto& ref : s.tiles)
    if (TileController* t = ref.Get())
      for (size_t i = 0; i < world_.regions.size(); ++i)
        if (world_.regions[i].tile == CoordOf(t->transform().position())) s.regionTiles[i] = t;
  fill(s.buildables, static_cast<BuildableController*>(nullptr));
  fill(s.storages, static_cast<StorageController*>(nullptr));
  fill(s.wonders, static_cast<WonderUnlockController*>(nullptr));
  s.player = scene_.FindObjectOfType<PlayerController>();
  for (MineController* mine : scene_.FindObjectsOfType<MineController>(true)) {
    // Refresh runs again and again, but each mine is to be linked once. The generation is part of
    // the key, so a new mine under a reused index is linked as well.
    if (!s.minesLinked.insert({mine->Id().index, mine->Id().generation}).second) continue;
    s.mineLinks.emplace_back();
    // Capturing the state by reference holds because it sits on the heap, does not move with the
    // list's growth, and owns the links.
    s.mineLinks.back().Connect(*mine, mine->onMine, [&s] { s.mined = true; });
  }
}

void BalanceProbe::Reach(size_t milestone, double seconds) {
  // Negative means not reached yet, so the first time stands and later calls change nothing.
  if (milestones_[milestone].seconds < 0) milestones_[milestone].seconds = seconds;
}

BalanceRow BalanceProbe::Read(double seconds) {
  State& s = *state_;
  BalanceRow r;
  r.seconds = seconds;
  IdleFramework::IdleManager* levels = IdleFramework::IdleManager::Instance();
  if (levels) {
    // Levels count from 0 in the game and from 1 in the table. The sum is done in 64 bits and
    // capped, so the highest int does not overflow.
    r.level = int(std::min<int64_t>(int64_t(levels->CurrentLevel()) + 1, std::numeric_limits<int>::max()));
    r.xp = levels->CurrentXp();
  }
  for (const CurrencyData& c : world_.currencies) {
    IdleFramework::CurrencyController* currency = levels ? levels->GetCurrency(c.id) : nullptr;
    // A currency that is not found still adds a 0, which keeps the values under their columns.
    r.held.push_back(currency ? currency->Ammount() : 0);
  }
  for (const auto& t : s.tiles) r.tiles += t && t->Unlocked();
  for (const auto& b : s.buildables) r.buildings += b && b->IsReady();
  for (const auto& ref : s.storages) {
    const StorageController* st = ref.Get();
    if (!st) continue;
    for (const auto* u : {st->worker1Upgrade.Get(), st->worker2Upgrade.Get(), st->worker3Upgrade.Get()}) {
      r.workers += LevelOf(u) > 0;
      // A worker upgrade at level 3 gives one worker and two storage upgrades; at level 0 it gives
      // neither.
      r.storageUpgrades += std::max(0, LevelOf(u) - 1);  // the first level hires, the next ones speed up
    }
    // Unlike the workers' upgrades, each capacity level counts, the first included.
    r.storageUpgrades += LevelOf(st->capacityUpgrade.Get());
  }
  if (PlayerController* player = s.player.Get())
    for (const auto* u :
         {player->walkingSpeedUpgrade.Get(), player->miningSpeedUpgrade.Get(), player->miningProwessUpgrade.Get()})
      r.upgrades += LevelOf(u);
  r.rides = s.rides;
  return r;
}

void BalanceProbe::AfterFrame(double seconds) {
  State& s = *state_;
  // The constructor has already looked the components up once, so the first repeat comes with
  // frame 60.
  if (++s.frames % kRefreshFrames == 0) Refresh();

  // The player's state and place: rides and regions.
  if (PlayerController* player = s.player.Get()) {
    const bool riding = player->CurrentState() == PlayerController::State::RidingCart;
    // Only the change from not riding to riding counts, so a ride lasting 300 frames is one ride.
    if (riding && !s.riding) ++s.rides;
    s.riding = riding;
    s.at = CoordOf(player->transform().position());
  }
  for (size_t i = 0; i < world_.regions.size(); ++i) {
    if (milestones_[kFixedCount + i].seconds >= 0) continue;
    const TileController* tile = s.regionTiles.size() > i ? s.regionTiles[i].Get() : nullptr;
    // Either standing on the region's tile or having it unlocked will do, so a region open from
    // the start is reached on the first frame.
    if (world_.regions[i].tile == s.at || (tile && tile->Unlocked())) {
      milestones_[kFixedCount + i].seconds = seconds;
      ++s.regionsEntered;
    }
  }

  BalanceRow r = Read(seconds);
  if (!s.started) {
    s.started = true;
    // These totals become the zero point: with 2 tiles open at the start and 5 now, the row says
    // 3. Level, xp and currencies stay absolute in the rows, and rides already count from 0.
    s.start = r;
  }
  // What this run added.
  r.tiles -= s.start.tiles;
  r.buildings -= s.start.buildings;
  r.workers -= s.start.workers;
  r.upgrades -= s.start.upgrades;
  r.storageUpgrades -= s.start.storageUpgrades;
  // Has to follow the subtractions, or what the world gave at the start would count as bought.
  r.purchases = r.tiles + r.buildings + r.workers + r.upgrades + r.storageUpgrades;

  if (s.mined) Reach(kMine, seconds);
  if (r.level > s.start.level) Reach(kLevelUp, seconds);
  if (r.tiles > 0) Reach(kTile, seconds);
  if (r.workers > 0) Reach(kWorker, seconds);
  if (r.buildings > 0) Reach(kBuilding, seconds);
  if (r.rides > 0) Reach(kRide, seconds);
  if (milestones_[kStorage].seconds < 0)
    for (const auto& ref : s.storages) {
      // Standing: built (when put up at a site) and shown on its unlocked tile.
      const StorageController* st = ref.Get();
      const TileFeatureController* feature = st ? st->GetComponent<TileFeatureController>() : nullptr;
      // A storage without a feature component, or whose feature has no content object, has nothing
      // that could hide it and counts as shown.
      const bool shown = !feature || !feature->content || feature->content->activeInHierarchy();
      if (st && st->isActiveAndEnabled() && st->Built() && shown) Reach(kStorage, seconds);
    }
  bool wonder = milestones_.back().seconds >= 0;
  if (!wonder)
    for (const auto& w : s.wonders)
      if (w && w->unlocked) {
        milestones_.back().seconds = seconds;
        wonder = true;
      }

  // A purchase or a new unlock (a level, a region, the wonder) ends a stretch of waiting.
  const int progress = r.purchases + (r.level - s.start.level) + s.regionsEntered + (wonder ? 1 : 0);
  // On the first frame progress is still -1, so lastProgress stays 0 and waiting is measured from
  // time 0.
  if (s.progress >= 0 && progress > s.progress) s.lastProgress = seconds;
  s.progress = progress;
  // The stretch still open counts too. With progress at 30 and 100 seconds the longest wait is
  // about 70, and it grows again once 170 seconds pass without more.
  s.longestWait = std::max(s.longestWait, seconds - s.lastProgress);
  r.longestWait = s.longestWait;

  // A row after the first frame, then at each whole minute.
  const int minute = int(std::floor(seconds / 60 + 1e-9));
  // Comparing with the last row's minute gives one row per minute, taken from the first frame that
  // reaches it.
  if (rows_.empty() || minute > rows_.back().minute) {
    r.minute = rows_.empty() ? 0 : minute;
    rows_.push_back(std::move(r));
  }
}

std::string BalanceProbe::TimelineHeader(const WorldData& world) {
  std::string header = "run,seed,minute,seconds,level,xp";
  // A currency whose id equals a fixed column gets a prefix, so that no two columns share a name:
  // level becomes currency_level.
  const std::set<std::string> taken{"run",       "seed",          "minute",  "seconds", "level",    "xp",
                                    "tiles",     "buildings",     "workers", "rides",   "upgrades", "storage_upgrades",
                                    "purchases", "longest_wait_s"};
  for (const CurrencyData& c : world.currencies)
    header += "," + CsvField(taken.count(c.id) ? "currency_" + c.id : c.id);
  for (const char* column : kCountColumns) header += std::string(",") + column;
  return header;
}

std::string BalanceProbe::MilestonesHeader() { return "run,seed,milestone,detail,reached,seconds"; }

void BalanceProbe::WriteTimeline(std::ostream& out, int run, uint64_t seed) const {
  for (const BalanceRow& r : rows_) {
    out << run << ',' << seed << ',' << r.minute << ',' << Seconds(r.seconds) << ',' << r.level << ',' << Number(r.xp);
    // Filled in the order of the world's currencies, which is also the header's order.
    for (float h : r.held) out << ',' << Number(h);
    out << ',' << r.tiles << ',' << r.buildings << ',' << r.workers << ',' << r.rides << ',' << r.upgrades << ','
        << r.storageUpgrades << ',' << r.purchases << ',' << Seconds(r.longestWait) << '\n';
  }
}

void BalanceProbe::WriteMilestones(std::ostream& out, int run, uint64_t seed) const {
  for (const BalanceMilestone& m : milestones_) {
    const bool reached = m.seconds >= 0;
    // A milestone that was not reached still gets its row, with 0 and an empty time, so runs of
    // the same world have equal numbers of rows.
    out << run << ',' << seed << ',' << m.name << ',' << CsvField(m.detail) << ',' << (reached ? 1 : 0) << ','
        << (reached ? Seconds(m.seconds) : std::string()) << '\n';
  }
}

}  // namespace oreworks::app
