#pragma once
// The autoplay bot: plays the island through the same input a person uses
// (pointer press, drag and release queued on the scene's Input: joystick
// drags to walk, taps on buttons at their screen rectangles). It reads game
// state to decide where to go (mines, the trade post, tiles at the frontier,
// the popup's buttons) but never changes the game directly.
//
// Priorities, re-decided every frame:
// | situation                                   | the bot                                         |
// |---------------------------------------------|-------------------------------------------------|
// | the level-up popup is shown                 | taps the next upgrade it can afford, else close |
// | the HUD's level-up button is shown          | taps it                                         |
// | the storage popup is shown                  | taps the first worker slot it can hire          |
// | a worker can be hired, or a storage holds   | walks to that storage's zone and waits there    |
// | a load (or is full)                         | until paid out (and the popup opened to hire)   |
// | a construction site in reach is affordable  | walks to its zone and waits until it is paid    |
// | a tile at the frontier is affordable (money | walks to its unlock zone and waits there        |
// | tiles wait while a site only lacks money)   |                                                 |
// | enough ore to sell (and none saved for an   | walks to the trade post and waits until sold    |
// | ore-priced tile or site)                    |                                                 |
// | the wonder's tile is bought, its hint zone  | walks into the hint zone once                   |
// | not visited yet                             |                                                 |
// | otherwise                                   | walks to the best mine and mines it out, then   |
// |                                             | waits a moment for the ore pieces to fly in     |
// | (any goal) the railway is open and riding   | walks into the near station's boarding zone and |
// | gets there sooner than walking              | rides; walks on from the far station            |
// | the wonder is shown, locked and asks for    | spends no money on tiles, sites or upgrades     |
// | money                                       | until it holds the amount                       |
// | ... asks for an ore                         | keeps that much of the ore (sells none of it)   |
// | ... and every tile is bought                | goes to no trade post while it holds any of     |
// |                                             | that ore (the post takes every ore carried)     |
// Walking follows AutoplayMap paths; a bot that stops making progress
// re-plans and sidesteps. Off the cart it goes on to the goal it rode for. A
// goal it cannot get to (no step closer along the way, or as the crow flies
// where the map knows no way, for kGiveUpSeconds) is dropped, and that mine,
// tile or place is left out of its choices for kRetrySeconds; then it is
// tried again.
//
// No two players play alike: the seed gives the bot a temperament (see
// AutoplayTemperament) and drives its small moment-to-moment differences:
// | a new goal is set                | it pauses a moment first (its hesitation, varied each time) |
// | goals score nearly the same      | its liking of each mine, tile, site and storage tips the    |
// |                                  | choice (redrawn with every new goal)                        |
// | the level-up popup offers more   | its favourite upgrade half the time, else the next in turn  |
// | than one affordable upgrade      |                                                             |
// | walking                          | its thumb strays a little on the joystick                   |
// The same seed always plays the same game. Main thread only; one bot per scene.
#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/AutoplayMap.h"
#include "content/WorldData.h"
#include "platform/event.h"
#include "platform/scene.h"

namespace oreworks {
class BuildController;
class BuildableController;
class MineController;
class PlayerController;
class RailwayStationController;
class WonderUnlockController;
class StorageController;
class TileUnlockInteractionTrigger;
class TradeController;
}  // namespace oreworks

namespace oreworks::app {

// The state of a run. Currencies are the amounts held (as stored), which the
// HUD shows from the next validation on.
struct AutoplayState {
  double simulatedSeconds = 0;  // frames × 1/60, or the frame times the window really ran
  long frames = 0;
  int level = 0;  // shown level (internal level + 1)
  float xp = 0;
  float xpNeeded = 0;
  float money = 0;  // the main currency (also first in `held`)
  // Every currency of the world, in the world's order.
  struct Held {
    std::string id;
    std::string title;
    float amount = 0;
  };
  std::vector<Held> held;
  int tilesTotal = 0;          // unlocked tiles, starting tiles included
  int tilesUnlocked = 0;       // tiles bought (total minus the starting tiles)
  int buildingsCompleted = 0;  // construction sites whose building stands (Ready)
};

// How one player differs from another, drawn once from the bot's seed.
struct AutoplayTemperament {
  float sellValue = 24;       // money worth of ore that makes a trip to the trade post worth it
  float storageShare = 0.5f;  // share of a storage's capacity that makes emptying it worth a walk
  float hesitation = 0.15f;   // mean seconds of pause before setting off for a new goal
  float taste = 0.1f;         // how far its liking of a mine, tile, site or storage strays (share of the score)
  float wobbleDegrees = 3;    // how far its thumb strays from the way on the joystick
  int favouriteUpgrade = 0;   // 0 mining speed, 1 mining prowess, 2 walking speed
  static AutoplayTemperament FromSeed(uint64_t seed);
};

struct AutoplayReport {
  AutoplayState state;  // at the end
  AutoplayState start;  // after the first frame (what a resumed run found)
  double wallSeconds = 0;
  long oreCollected = 0;  // ore pieces paid out to the player
  float moneyEarned = 0;  // every gain of money added up (spending not subtracted)
  int upgradesBought = 0;
  int workersHired = 0;             // worker slots hired during the run
  float oreFromStorage = 0;         // ore paid out of storages during the run
  double firstMineSeconds = -1;     // simulated seconds until the first mining hit (-1: none)
  double firstLevelUpSeconds = -1;  // until the level first rose
  double firstTileSeconds = -1;     // until the first tile was bought
  int rides = 0;                    // rides taken on the railway during the run
  double firstRideSeconds = -1;     // until the first ride began
  bool wonderUnlocked = false;      // the wonder stands unlocked at the end
  double wonderSeconds = -1;        // until the wonder unlocked during the run
  // Per region of the world (in its order): simulated seconds until its first
  // tile stood unlocked (0 for a region open from the start, -1: not yet).
  std::vector<double> regionSeconds;
  // The longest stretch of simulated seconds without a purchase (a tile, a
  // finished building, an upgrade, a hired worker) or a new unlock (a level,
  // the wonder), the open stretch at the end included, and where it began.
  double longestStretchSeconds = 0;
  double longestStretchFrom = 0;
  std::string ToJson() const;  // one line
};

class AutoplayBot {
 public:
  // The seed sets the bot's temperament and its moment-to-moment choices;
  // the same seed on the same game plays the same way.
  AutoplayBot(platform::Scene& scene, const WorldData& world, uint64_t seed = 0);
  ~AutoplayBot();
  AutoplayBot(const AutoplayBot&) = delete;
  AutoplayBot& operator=(const AutoplayBot&) = delete;

  // Queues this frame's input; call before each Scene::Step.
  void BeforeFrame();
  // Takes in what the frame changed; call after each Scene::Step. Without a
  // frame time every frame counts 1/60 s (the headless run's fixed step);
  // with one (the window's real frame times) the bot's clock adds them up.
  void AfterFrame();
  void AfterFrame(double frameSeconds);

  AutoplayState State() const { return State(true); }
  AutoplayReport Report() const;  // wallSeconds left 0: the runner measures it

  static constexpr double kGiveUpSeconds = 12;  // walking this long without getting closer along the way drops the goal
  static constexpr double kRetrySeconds = 60;   // a dropped goal's mine, tile or place is left alone this long

 private:
  enum class Goal { None, Mine, Trade, Tile, Site, Storage, Wait, Ride, Visit };
  struct Plan {
    Goal goal = Goal::None;
    glm::vec2 target{0, 0};       // world x, z to stand at
    float arriveRadius = 0.4f;    // world units
    platform::ObjectId object{};  // the mine or tile trigger aimed at
  };

  // A goal the bot could not get to, left alone until `until`.
  struct GaveUp {
    platform::ObjectId object{};  // the mine, tile, site or storage; none: the place `target`
    glm::vec2 target{0, 0};
    double until = 0;
  };

  void Connect();
  bool GaveUpOn(platform::ObjectId object, glm::vec2 target) const;
  void GiveUp();
  double Roll();                               // uniform in [0, 1), from the bot's own generator
  float Liking(int kind, size_t index) const;  // in [1 - taste, 1 + taste], fixed until the next goal
  bool HandleUi();
  void Decide();
  bool ChooseSite(Plan& plan) const;
  bool ChooseStorage(Plan& plan) const;
  bool HandleStoragePopup();
  bool ChooseTile(Plan& plan) const;
  bool ChooseTrade(Plan& plan) const;
  bool ChooseMine(Plan& plan) const;
  bool ChooseVisit(Plan& plan) const;
  // Riding to the far station and walking on gets to `goal` sooner than walking there.
  bool ChooseRide(const Plan& goal, Plan& plan) const;
  bool Riding() const;
  bool SavingForWonder() const;   // the wonder is shown and locked and waits for money
  bool KeepingForWonder() const;  // every tile bought, it holds some of the ore the wonder waits for
  bool StillWorking() const;      // the current goal is still in progress where the bot stands
  // The aimed-at controller is running its interaction with the player (the
  // mine is in the tool's reach).
  bool Engaged() const;
  void Walk();
  void Steer(glm::vec2 direction, float strength);
  void StopSteering();
  void Tap(glm::vec2 screen);
  glm::vec2 PlayerXZ() const;
  int WorkersHired() const;                                        // worker slots at level 1 or more, all storages
  bool CanHire(const oreworks::StorageController& storage) const;  // a slot there is affordable and open
  glm::vec2 SteeringAnchor() const;                                // a press point clear of every UI element
  float Held(const std::string& currency) const;
  AutoplayState State(bool withHeld) const;           // withHeld false: `held` left empty (the frame's own bookkeeping)
  float OreValue(const std::string& currency) const;  // money one unit sells for, 0 when none
  float SavedFor(const std::string& currency) const;  // amount kept for an ore-priced tile, site or the wonder
  int OreIndex(const std::string& currency) const;    // its place in ores_, -1 when it is none
  void RefreshSaved();
  void LookForOre();

  platform::Scene& scene_;
  const WorldData& world_;
  AutoplayTemperament temperament_;
  uint64_t random_;          // the bot's own generator (splitmix64): the game's stays as it was
  uint64_t likingSalt_ = 0;  // redrawn with every new goal
  double hesitateUntil_ = -1;
  float wobblePhase_ = 0, wobbleRate_ = 1;
  std::vector<GaveUp> gaveUp_;
  double closerTime_ = 0;  // last time the bot got closer to its target than ever during this goal
  float closest_ = 1e9f;
  AutoplayMap map_;
  // Looked up once: the scene's set of these never changes during play.
  platform::Ref<oreworks::PlayerController> player_;
  std::vector<platform::Ref<oreworks::TileUnlockInteractionTrigger>> unlocks_;
  std::vector<platform::Ref<oreworks::MineController>> mines_;
  std::vector<platform::Ref<oreworks::TradeController>> trades_;
  std::vector<platform::Ref<oreworks::BuildController>> sites_;
  std::vector<platform::Ref<oreworks::BuildableController>> buildables_;
  std::vector<platform::Ref<oreworks::StorageController>> storages_;
  std::vector<platform::Ref<oreworks::RailwayStationController>> stations_;
  platform::Ref<oreworks::WonderUnlockController> wonder_;
  bool wonderVisited_ = false;
  bool rodeThisPlan_ = false;
  platform::Ref<platform::GameObject> levelUpButton_;
  platform::Ref<platform::GameObject> closeButton_;
  platform::Ref<platform::GameObject> upgradeButtons_[3];  // mining speed, prowess, walking speed: the order of turns
  std::vector<std::string> ores_;                          // every currency but money, in the world's order
  std::vector<float> saved_;                               // SavedFor of each of ores_, refreshed each frame
  float siteMoney_ = 0;        // money kept for an open site whose ore is already held (0: none)
  std::string wonderOre_;      // the wonder's ore once every tile is bought (empty: trade as usual)
  bool oreInFlight_ = false;   // an uncollected ore piece near the bot (looked up every few frames)
  double exhaustedTime_ = -1;  // simulated seconds when the aimed-at mine was seen exhausted
  Plan plan_;
  Plan rideFor_;  // while riding: the goal the ride is taken for
  std::vector<glm::vec2> path_;
  size_t pathIndex_ = 0;
  double planTime_ = 0;      // simulated seconds when the path was made
  double arrivedTime_ = -1;  // simulated seconds when the bot got to the goal (-1: walking)
  double progressTime_ = 0;  // last time the bot got closer to its target
  float bestDistance_ = 1e9f;
  double sidestepUntil_ = -1;
  glm::vec2 sidestep_{0, 0};
  int unlockedSeen_ = -1;
  int startTiles_ = 0;  // the world's tiles unlocked from the start

  // Pointer state of the bot's finger.
  bool steering_ = false;
  glm::vec2 anchor_{0, 0};
  bool tapPending_ = false;  // a press was queued; its release goes out next frame
  glm::vec2 tapAt_{0, 0};
  double uiCooldownUntil_ = 0;
  int upgradeTurn_ = 0;

  // Counters and milestones.
  struct Listeners;
  std::unique_ptr<Listeners> listeners_;
  long frames_ = 0;
  double clock_ = 0;        // seconds of the frames taken in with their times
  bool realClock_ = false;  // the frames came with their times: clock_ is the clock
  double Now() const;       // simulated seconds so far
  long oreCollected_ = 0;
  float moneyEarned_ = 0;
  float lastMoney_ = -1;
  int upgradesBought_ = 0;
  int hiredAtStart_ = -1;
  double firstMine_ = -1, firstLevelUp_ = -1, firstTile_ = -1, firstRide_ = -1, wonderTime_ = -1;
  int rides_ = 0;
  bool wasRiding_ = false;
  std::vector<double> regionSeconds_;
  double lastProgress_ = 0;  // simulated seconds of the last purchase or unlock
  double longestStretch_ = 0, longestStretchFrom_ = 0;
  int progressSeen_ = -1;  // tiles + buildings + upgrades + workers + level + wonder, as last seen
  bool wonderAtStart_ = false;
  int startLevel_ = -1;
  AutoplayState start_;
};

}  // namespace oreworks::app
