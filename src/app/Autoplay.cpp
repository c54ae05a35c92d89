/*
 * Plays the game by itself through the same pointer input a finger would give. Before each scene
 * step BeforeFrame queues at most a tap or some steering: open popups come first, then Decide
 * keeps or replaces the current plan and Walk steers towards it. After the step AfterFrame reads
 * the scene back into counters and first-time marks, which Report gathers and ToJson writes. The
 * plan, its timers and the amounts to be saved are shared state, so the two frame calls must
 * alternate around each step. Random choices come from the seed, so a run is steered by seed,
 * world and clock.
 */
#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "content/HudBuilder.h"
#include "content/MineBuilder.h"
#include "content/SiteBuilder.h"
#include "content/StorageBuilder.h"
#include "content/TileBuilder.h"
#include "content/TradePostBuilder.h"
#include "economy/CurrencyController.h"
#include "economy/EventLink.h"
#include "economy/IdleManager.h"
#include "economy/UpgradeController.h"
#include "mining/MineController.h"
#include "mining/MiningController.h"
#include "mining/OreController.h"
#include "mining/StorageController.h"
#include "platform/spline.h"
#include "platform/ui.h"
#include "player/GuiRaycast.h"
#include "player/PlayerController.h"
#include "player/TouchJoystick.h"
#include "ui/LevelUpPopup.h"
#include "ui/StoragePopup.h"
#include "ui/WorkerUpgradeButton.h"
#include "world/BuildController.h"
#include "world/BuildableController.h"
#include "world/RailwayStationController.h"
#include "world/TileController.h"
#include "world/TileUnlockInteractionTrigger.h"
#include "world/TradeController.h"
#include "world/WonderUnlockController.h"

namespace oreworks::app {

using namespace platform;
using IdleFramework::CurrencyController;
using IdleFramework::EventLink;
using IdleFramework::IdleManager;

namespace {

// The length of a frame for Now() when the caller passes no frame times; the scene has to be
// stepped by the same amount for simulated seconds to be right.
constexpr double kFrame = 1.0 / 60.0;
constexpr float kMineStandDistance = 2.0f;  // world units from a mine's centre to where the bot stands
constexpr float kTileStandInset = 0.8f;     // world units inside the neighbour tile from the shared edge
// LookForOre counts this from when it first sees the mine exhausted, not from the last piece
// thrown.
constexpr double kOreWaitSeconds = 2.5;     // after a mine is exhausted, at most this long for its ore
constexpr float kRideGain = 6;              // world units of walking a ride must save to be taken

// Kinds of things the bot likes more or less (the first key of Liking).
enum LikingOf { kLikeMine, kLikeTile, kLikeSite, kLikeStorage };

// splitmix64: small, fast and the same on every platform.
uint64_t SplitMix(uint64_t& state) {
  // The state is advanced in place, so each call on the same variable gives the next number of the
  // sequence. Pass a copy where the sequence must not move on, as Liking does.
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53. The largest
// result is therefore just below 1.
double Unit(uint64_t bits) { return double(bits >> 11) * 0x1.0p-53; }  // [0, 1)

// Drops the height: the bot plans on the ground plane, where the y of a vec2 is the world's z.
glm::vec2 XZ(const glm::vec3& p) { return {p.x, p.z}; }

// A site the player can pay at: shown (its tile bought), still owing and
// its zone in the world.
bool SiteOpen(const BuildController& site) {
  // Both tests are needed: the site must accept interaction, and its zone must exist and be
  // active. ChooseSite relies on this check when it dereferences the zone.
  if (!site.IsInteractable()) return false;
  const auto* trigger = site.transform().Find(kSiteZonePath);
  return trigger && trigger->gameObject().activeInHierarchy();
}

// Whether the player holds everything a site still owes.
bool SiteAffordable(const BuildController& site) {
  // Entries that owe nothing are skipped, so a site with nothing left to pay counts as affordable.
  // An owed entry without a currency can never be met and makes the site unaffordable.
  for (const auto& entry : site.Costs())
    if (entry.ammount > 0 && (!entry.currency || entry.currency->CurrentAmmount() < entry.ammount)) return false;
  return true;
}

Rect ScreenRectOf(GameObject* go) {
  if (!go) return {};
  return RectTransform::Of(*go).ScreenRect();
}

}  // namespace

// The draws are made in a fixed order from one state, so a seed gives the same temperament each
// time. Adding or moving a draw changes the traits drawn after it. The favourite is an index into
// upgradeButtons_.
AutoplayTemperament AutoplayTemperament::FromSeed(uint64_t seed) {
  uint64_t state = seed ^ 0x6f7265776f726b73ull;
  auto between = [&state](float low, float high) { return low + float(Unit(SplitMix(state))) * (high - low); };
  AutoplayTemperament t;
  t.sellValue = between(16, 40);
  t.storageShare = between(0.35f, 0.7f);
  t.hesitation = between(0.05f, 0.3f);
  t.taste = between(0.05f, 0.25f);
  t.wobbleDegrees = between(0, 8);
  t.favouriteUpgrade = int(SplitMix(state) % 3);
  return t;
}

// The links behind the bot's event counters. Their callbacks capture the bot, which owns this
// struct, so the links go when the bot does.
struct AutoplayBot::Listeners {
  EventLink<> collected;
  std::vector<EventLink<IdleFramework::UpgradeController&>> upgrades;
  std::vector<EventLink<>> mines;
};

// Looks up once what the bot will deal with and keeps references to it. The choosers test on each
// use whether an object still exists, is shown and is unlocked, so objects that start hidden need
// no second search.
AutoplayBot::AutoplayBot(Scene& scene, const WorldData& world, uint64_t seed)
    : scene_(scene),
      world_(world),
      temperament_(AutoplayTemperament::FromSeed(seed)),
      random_(seed * 0x2545F4914F6CDD1Dull + 1),
      map_(scene, world),
      listeners_(std::make_unique<Listeners>()) {
  // The phase lies anywhere in a full turn and the rate between 0.4 and 1.4 radians per second, so
  // bots with different seeds stray differently. Each Roll moves random_ on, so the order of these
  // lines is part of what a seed means.
  wobblePhase_ = float(Roll() * 6.283185307);
  wobbleRate_ = float(0.4 + Roll());
  likingSalt_ = SplitMix(random_);
  upgradeTurn_ = temperament_.favouriteUpgrade;
  player_ = scene.FindObjectOfType<PlayerController>();
  // Every currency but money is something to mine or trade, whatever the world defines.
  for (const CurrencyData& c : world.currencies)
    if (c.id != "money") ores_.push_back(c.id);
  // Runs parallel to ores_: OreIndex gives the position in both, so ores_ must not change after
  // this.
  saved_.assign(ores_.size(), 0);
  for (auto* t : scene.FindObjectsOfType<TileUnlockInteractionTrigger>(true)) unlocks_.push_back(t);
  for (auto* m : scene.FindObjectsOfType<MineController>(true)) mines_.push_back(m);
  for (auto* t : scene.FindObjectsOfType<TradeController>(true)) trades_.push_back(t);
  for (auto* b : scene.FindObjectsOfType<BuildController>(true)) sites_.push_back(b);
  for (auto* b : scene.FindObjectsOfType<BuildableController>(true)) buildables_.push_back(b);
  for (auto* st : scene.FindObjectsOfType<StorageController>(true)) storages_.push_back(st);
  for (auto* st : scene.FindObjectsOfType<RailwayStationController>(true)) stations_.push_back(st);
  wonder_ = scene.FindObjectOfType<WonderUnlockController>(true);
  // The buttons are told apart by object name. The slots 0, 1 and 2 of upgradeButtons_ are the
  // numbers that favouriteUpgrade and upgradeTurn_ count in.
  for (auto* b : scene.FindObjectsOfType<Button>(true)) {
    const std::string& name = b->gameObject().name();
    if (name == hud::kLevelUpButton) levelUpButton_ = &b->gameObject();
    if (name == hud::kLevelUpClose) closeButton_ = &b->gameObject();
    if (name == hud::kUpgradeMining) upgradeButtons_[0] = &b->gameObject();
    if (name == hud::kUpgradeProwess) upgradeButtons_[1] = &b->gameObject();
    if (name == hud::kUpgradeWalking) upgradeButtons_[2] = &b->gameObject();
  }
  // Has to come after player_ and mines_ are filled, since it subscribes to what they hold.
  Connect();
  // The starting count, so that BeforeFrame rebuilds the map only once a further tile has been
  // unlocked.
  unlockedSeen_ = map_.UnlockedTiles();
  startTiles_ = world_.StartTileCount();
}

// Defined here because Listeners is a complete type only in this file, and the unique_ptr needs
// that to delete it.
AutoplayBot::~AutoplayBot() = default;

// Subscribes to events for what cannot be read back from the scene later: pieces collected,
// upgrades bought and the moment of the first hit on a mine.
void AutoplayBot::Connect() {
  if (PlayerController* player = player_.Get()) {
    listeners_->collected.Connect(*player, player->onCollectCurrency, [this] { ++oreCollected_; });
    for (auto* upgrade :
         {player->walkingSpeedUpgrade.Get(), player->miningSpeedUpgrade.Get(), player->miningProwessUpgrade.Get()}) {
      // The player may lack one of the three upgrades; the others are still counted.
      if (!upgrade) continue;
      listeners_->upgrades.emplace_back();
      listeners_->upgrades.back().Connect(*upgrade, upgrade->onUpgrade,
                                          [this](IdleFramework::UpgradeController&) { ++upgradesBought_; });
    }
  }
  for (const auto& ref : mines_) {
    MineController* mine = ref.Get();
    listeners_->mines.emplace_back();
    listeners_->mines.back().Connect(*mine, mine->onMine, [this] {
      // A negative time means it has not happened yet, so only the first hit of any mine is
      // recorded.
      if (firstMine_ < 0) firstMine_ = Now();
    });
  }
}

// ---------------------------------------------------------------- state --

AutoplayState AutoplayBot::State(bool withHeld) const {
  // Takes a snapshot from the live scene. The amounts per currency are filled in on request only,
  // because AfterFrame calls this every frame and needs no more than the money.
  AutoplayState s;
  s.frames = frames_;
  s.simulatedSeconds = Now();
  // Without a manager the level and experience keep their default values.
  if (IdleManager* levels = IdleManager::Instance()) {
    // Shown level; a stored level at the int limit must not overflow.
    s.level = int(std::min<int64_t>(int64_t(levels->CurrentLevel()) + 1, std::numeric_limits<int>::max()));
    s.xp = levels->CurrentXp();
    s.xpNeeded = levels->CurrentLevelXp();
  }
  s.money = Held("money");
  if (withHeld)
    for (const CurrencyData& c : world_.currencies) s.held.push_back({c.id, c.title, Held(c.id)});
  s.tilesTotal = map_.UnlockedTiles();
  // Counts only what was gained in play: with 4 start tiles and 6 unlocked now, this is 2.
  s.tilesUnlocked = s.tilesTotal - startTiles_;
  for (const auto& b : buildables_) s.buildingsCompleted += b && b->IsReady();
  return s;
}

// Can be called at any moment of a run, since it changes nothing in the bot. The live scene
// supplies the state, the members supply the history.
AutoplayReport AutoplayBot::Report() const {
  AutoplayReport r;
  r.state = State();
  r.start = start_;
  r.oreCollected = oreCollected_;
  r.moneyEarned = moneyEarned_;
  r.upgradesBought = upgradesBought_;
  // Before the first AfterFrame there is no starting count to compare with, so the answer is 0
  // rather than every worker found.
  r.workersHired = hiredAtStart_ < 0 ? 0 : WorkersHired() - hiredAtStart_;
  for (const auto& ref : storages_)
    if (const StorageController* st = ref.Get()) r.oreFromStorage += st->ammountPassedOn;
  r.firstMineSeconds = firstMine_;
  r.firstLevelUpSeconds = firstLevelUp_;
  r.firstTileSeconds = firstTile_;
  r.rides = rides_;
  r.firstRideSeconds = firstRide_;
  r.wonderUnlocked = wonder_ && wonder_->unlocked;
  r.wonderSeconds = wonderTime_;
  r.regionSeconds = regionSeconds_;
  r.longestStretchSeconds = longestStretch_;
  r.longestStretchFrom = longestStretchFrom_;
  // The stretch still running has not been entered in longestStretch_, which is updated only when
  // progress ends one. With a longest of 300 s and the last progress at 1000 s, a report at 1400 s
  // gives 400 s from 1000 s.
  if (const double open = r.state.simulatedSeconds - lastProgress_; open > r.longestStretchSeconds) {
    r.longestStretchSeconds = open;
    r.longestStretchFrom = lastProgress_;
  }
  return r;
}

namespace {
// Currency ids become keys beside the fixed ones, so a currency must not be named like one of
// them, or its amount would replace that value.
Json StateJson(const AutoplayState& s) {
  Json j{{"simulated_seconds", s.simulatedSeconds},
         {"frames", s.frames},
         {"level", s.level},
         {"xp", s.xp},
         {"xp_needed", s.xpNeeded},
         {"tiles_unlocked", s.tilesUnlocked},
         {"tiles_total", s.tilesTotal},
         {"buildings_completed", s.buildingsCompleted}};
  for (const AutoplayState::Held& h : s.held) j[h.id] = h.amount;  // one key per currency id
  return j;
}
}  // namespace

// The final state's keys lie at the top level next to the totals, while the start is nested under
// its own key. Times that were never reached are written as the negative numbers they are.
std::string AutoplayReport::ToJson() const {
  Json j = StateJson(state);
  j["wall_seconds"] = wallSeconds;
  // Simulated seconds per real second: 3600 played in 60 gives 60. Without a measured wall time it
  // is 0, which avoids a division by zero.
  j["speed"] = wallSeconds > 0 ? state.simulatedSeconds / wallSeconds : 0.0;
  j["ore_collected"] = oreCollected;
  j["money_earned"] = moneyEarned;
  j["upgrades_bought"] = upgradesBought;
  j["workers_hired"] = workersHired;
  j["ore_from_storage"] = oreFromStorage;
  j["first_mine_seconds"] = firstMineSeconds;
  j["first_level_up_seconds"] = firstLevelUpSeconds;
  j["first_tile_seconds"] = firstTileSeconds;
  j["rides"] = rides;
  j["first_ride_seconds"] = firstRideSeconds;
  j["wonder_unlocked"] = wonderUnlocked;
  j["wonder_seconds"] = wonderSeconds;
  j["region_seconds"] = regionSeconds;
  j["longest_stretch_seconds"] = longestStretchSeconds;
  j["longest_stretch_from_seconds"] = longestStretchFrom;
  j["start"] = StateJson(start);
  return j.dump();
}

// Returns 0 for a currency that is not found as well as for one the player has none of; callers
// cannot tell the two apart.
float AutoplayBot::Held(const std::string& currency) const {
  IdleManager* levels = IdleManager::Instance();
  CurrencyController* c = levels ? levels->GetCurrency(currency) : nullptr;
  return c ? c->Ammount() : 0;
}

// The money one unit brings, from the first recipe that turns this ore alone into money: 2 units
// for 5 money give 2.5. Recipes with several ingredients are passed over, and an ore with no such
// recipe is worth 0, which keeps it from prompting a trade.
float AutoplayBot::OreValue(const std::string& currency) const {
  if (currency == "money") return 1;
  for (const TradePostData& post : world_.tradePosts)
    for (const RecipeData& r : post.recipes)
      if (r.from.size() == 1 && r.from[0].first == currency && r.to.first == "money")
        return r.to.second / r.from[0].second;
  return 0;
}

// Gives -1 for money and for unknown ids; RefreshSaved uses that to tell ores from money.
int AutoplayBot::OreIndex(const std::string& currency) const {
  for (size_t i = 0; i < ores_.size(); ++i)
    if (ores_[i] == currency) return int(i);
  return -1;
}

// Advances the bot's one random sequence, so an extra call anywhere changes the later choices of
// the run.
double AutoplayBot::Roll() { return Unit(SplitMix(random_)); }

// A factor around 1, fixed for a given salt, kind and list position, so it does not flicker while
// candidates are compared. With a taste of 0.2, a draw of 0.75 gives 1 + 0.2 * 0.5 = 1.1. Where
// the lowest score wins, as for tiles and sites, a factor above 1 makes the thing less likely to
// be taken.
float AutoplayBot::Liking(int kind, size_t index) const {
  uint64_t state = likingSalt_ ^ (uint64_t(kind) << 56) ^ (uint64_t(index) * 0x9E3779B97F4A7C15ull);
  return 1 + temperament_.taste * float(2 * Unit(SplitMix(state)) - 1);
}

// Goals with an object are matched by its id. Goals without one, such as the visit to the wonder,
// are matched by place, within one world unit.
bool AutoplayBot::GaveUpOn(ObjectId object, glm::vec2 target) const {
  const double now = Now();
  for (const GaveUp& g : gaveUp_)
    if (g.until > now &&
        (object.IsNull() ? g.object.IsNull() && glm::distance(g.target, target) < 1 : g.object == object))
      return true;
  return false;
}

// The goal cannot be got to from here: drop it and leave it alone for a while.
void AutoplayBot::GiveUp() {
  const double now = Now();
  // Dropping the expired entries here keeps the list short over a long run.
  std::erase_if(gaveUp_, [now](const GaveUp& g) { return g.until <= now; });
  // Must be recorded before plan_ is cleared, since the entry is made from it.
  gaveUp_.push_back({plan_.object, plan_.target, now + kRetrySeconds});
  plan_ = {};
  path_.clear();
  StopSteering();
}

// How much of an ore must not be counted as spare for trading. Money and unknown currencies give
// 0.
float AutoplayBot::SavedFor(const std::string& currency) const {
  const int i = OreIndex(currency);
  return i < 0 ? 0 : saved_[size_t(i)];
}

// Works out afresh what the open goals ask for. For each ore the largest single demand is kept,
// not the sum: tiles asking for 10 and 15 of it reserve 15. ChooseTrade sells only on what lies
// above that, and ChooseMine favours ores that fall short of it.
void AutoplayBot::RefreshSaved() {
  for (float& s : saved_) s = 0;
  siteMoney_ = 0;
  // A shown, locked wonder that asks for an ore: that much of it is kept.
  if (const WonderUnlockController* w = wonder_.Get();
      w && !w->unlocked && w->gameObject().activeInHierarchy() && w->ammount.currency)
    if (const int i = OreIndex(w->ammount.currency->Id()); i >= 0)
      saved_[size_t(i)] = std::max(saved_[size_t(i)], w->initialAmmount);
  for (const auto& ref : unlocks_) {
    TileUnlockInteractionTrigger* t = ref.Get();
    // Only tiles whose price is on show count, so ore is not held back for tiles that cannot be
    // bought yet.
    if (!t || t->Unlocked() || !t->costContainer || !t->costContainer->activeInHierarchy() || !t->Currency()) continue;
    const int i = OreIndex(t->Currency()->Id());
    if (i >= 0) saved_[size_t(i)] = std::max(saved_[size_t(i)], t->cost);
  }
  // Unlike the loop above, this counts hidden tiles too: one locked tile anywhere means the map is
  // not finished.
  bool everyTileBought = true;
  for (const auto& ref : unlocks_)
    if (const TileUnlockInteractionTrigger* t = ref.Get(); t && !t->Unlocked()) everyTileBought = false;
  for (const auto& ref : sites_) {
    BuildController* site = ref.Get();
    if (!site || !SiteOpen(*site)) continue;
    float money = 0;
    // Turns false once any owed ore is short. Such a site reserves its ore but no money, so that
    // it does not hold up tiles that could be bought meanwhile.
    bool oreHeld = true;
    for (const auto& entry : site->Costs()) {
      if (!entry.currency || entry.ammount <= 0) continue;
      if (const int i = OreIndex(entry.currency->Id()); i >= 0) {
        saved_[size_t(i)] = std::max(saved_[size_t(i)], entry.ammount);
        oreHeld = oreHeld && entry.currency->CurrentAmmount() >= entry.ammount;
      } else if (entry.currency->Id() == "money") {
        money = entry.ammount;
      }
    }
    // The smallest sum among the sites that lack only money, with 0 standing for no such site.
    // Sites asking 80 and 50 leave 50. While it is above 0, ChooseTile leaves tiles priced in
    // money alone.
    if (oreHeld && money > 0) siteMoney_ = siteMoney_ > 0 ? std::min(siteMoney_, money) : money;
  }
  // Every tile is bought and the wonder waits for an ore: the trade post
  // would take that ore with the rest, so the bot stops trading until it
  // holds enough (a site still open waits for the wonder too).
  wonderOre_.clear();
  if (const WonderUnlockController* w = wonder_.Get(); everyTileBought && w && !w->unlocked &&
                                                       w->gameObject().activeInHierarchy() && w->ammount.currency &&
                                                       OreIndex(w->ammount.currency->Id()) >= 0)
    wonderOre_ = w->ammount.currency->Id();
}

// Takes effect with the first piece held; with none in hand there is nothing a trade could take,
// so trading goes on.
bool AutoplayBot::KeepingForWonder() const { return !wonderOre_.empty() && Held(wonderOre_) > 0; }

// Counts slots above level 0, at most three per storage. AfterFrame also uses it to notice a hire
// as progress.
int AutoplayBot::WorkersHired() const {
  int n = 0;
  for (const auto& ref : storages_)
    if (const StorageController* st = ref.Get())
      for (const auto* u : {st->worker1Upgrade.Get(), st->worker2Upgrade.Get(), st->worker3Upgrade.Get()})
        n += u && u->CurrentLevel() > 0;
  return n;
}

// Level 0 means the slot is empty. Raising a worker already hired does not count, so the bot never
// goes to a storage for that alone.
bool AutoplayBot::CanHire(const StorageController& storage) const {
  for (const auto* u : {storage.worker1Upgrade.Get(), storage.worker2Upgrade.Get(), storage.worker3Upgrade.Get()})
    if (u && u->CurrentLevel() == 0 && u->CanUpgrade()) return true;
  return false;
}

// Where the thumb goes down. A press on the interface would not start the joystick, so covered
// spots are passed over. If all three are covered the second is returned anyway, and Steer notices
// when the press did not take and tries again.
glm::vec2 AutoplayBot::SteeringAnchor() const {
  const Screen& screen = Screen::Of(scene_);
  const glm::vec2 size = screen.size();
  // The open lower middle first; higher up while a panel (the storage popup) covers it.
  for (const glm::vec2 share : {glm::vec2(0.5f, 0.3f), glm::vec2(0.5f, 0.62f), glm::vec2(0.25f, 0.6f)}) {
    const glm::vec2 at = size * share;
    if (!GuiRaycast::PointOverGui(at, LayerMask::Of({"UI"}))) return at;
  }
  return size * glm::vec2(0.5f, 0.62f);
}

// Falls back to the world's origin when there is no player, so callers need no check of their own.
glm::vec2 AutoplayBot::PlayerXZ() const {
  PlayerController* player = player_.Get();
  return player ? XZ(player->transform().position()) : glm::vec2(0);
}

// -------------------------------------------------------------- pointer --

void AutoplayBot::Steer(glm::vec2 direction, float strength) {
  // The first call only presses; dragging begins with the next one, once the joystick has had a
  // frame to take the press as its centre.
  if (!steering_) {
    anchor_ = SteeringAnchor();
    scene_.input().QueuePointerPress(anchor_);
    steering_ = true;
    return;
  }
  const TouchJoystick* joystick = player_ ? player_->GetComponent<TouchJoystick>() : nullptr;
  if (joystick && !joystick->down) {  // the press did not take (it met the UI): lift and press again
    StopSteering();
    return;
  }
  // The direction is expected to have length 1. The drag goes 5 percent past the scaled distance,
  // so full strength reaches the joystick's rim: with a radius of 100, strength 1 drags 105 and
  // strength 0.5 drags 52.5.
  const float radius = world_.player.joystickRadius;
  scene_.input().QueuePointerMove(anchor_ + direction * std::clamp(strength, 0.f, 1.f) * radius * 1.05f);
}

// Does nothing when the finger is not down, so it can be called on every frame that needs no
// steering.
void AutoplayBot::StopSteering() {
  if (!steering_) return;
  scene_.input().QueuePointerRelease(scene_.input().PointerPosition());
  steering_ = false;
}

// Queues only the press; BeforeFrame lifts the finger on the next frame. Callers must have stopped
// steering first, because both use the same pointer.
void AutoplayBot::Tap(glm::vec2 screen) {
  scene_.input().QueuePointerPress(screen);
  tapPending_ = true;
  tapAt_ = screen;
}

// ------------------------------------------------------------------ ui --

// At a storage with its popup open: hire the first slot that can be hired.
bool AutoplayBot::HandleStoragePopup() {
  // Returns true when it has claimed the frame, in which case nothing else may use the pointer. It
  // acts only while the plan is a storage visit and the popup is fully faded in and taking input.
  StoragePopup* popup = StoragePopup::Instance();
  CanvasGroup* overlay = popup ? popup->overlay.Get() : nullptr;
  if (plan_.goal != Goal::Storage || !overlay || overlay->alpha < 0.99f || !overlay->blocksRaycasts) return false;
  WorkerUpgradeButton* slot = nullptr;
  for (WorkerUpgradeButton* b :
       {popup->worker1UpgradeButton.Get(), popup->worker2UpgradeButton.Get(), popup->worker3UpgradeButton.Get()}) {
    const auto* u = b ? b->upgrade.Get() : nullptr;
    if (u && u->CurrentLevel() == 0 && b->button && b->button->IsInteractable()) {
      slot = b;
      break;
    }
  }
  if (!slot) return false;
  // The finger is still on the joystick: it lifts now, and the tap follows on a later frame.
  if (steering_) {
    StopSteering();
    return true;
  }
  const double now = Now();
  // A quarter of a second between taps gives the interface time to answer before the same slot is
  // looked at again.
  if (now < uiCooldownUntil_) return true;
  uiCooldownUntil_ = now + 0.25;
  Tap(ScreenRectOf(&slot->button->gameObject()).center());
  return true;
}

// Deals with the storage popup first, then with levelling up. While it returns true BeforeFrame
// neither decides nor walks, so the bot stands still until the popup is gone.
bool AutoplayBot::HandleUi() {
  if (HandleStoragePopup()) return true;
  const double now = Now();
  LevelUpPopup* popup = LevelUpPopup::Instance();
  CanvasGroup* overlay = popup ? popup->overlay.Get() : nullptr;
  // A hiding popup blocks the pointer until its fade has ended.
  const bool popupVisible = overlay && (overlay->alpha > 0.01f || overlay->blocksRaycasts);
  GameObject* levelUp = levelUpButton_.Get();
  // A hidden button means there is no level-up to open.
  if (levelUp && !levelUp->activeInHierarchy()) levelUp = nullptr;
  if (!popupVisible && !levelUp) return false;
  if (steering_) {  // the finger lifts first; the tap comes next frame
    StopSteering();
    return true;
  }
  if (now < uiCooldownUntil_) return true;
  if (popupVisible && (overlay->alpha < 0.99f || !overlay->blocksRaycasts)) return true;  // fading: wait
  uiCooldownUntil_ = now + 0.25;
  // Only the button is showing: this tap opens the popup, and the choice inside is made on a later
  // frame.
  if (!popupVisible) {
    Tap(ScreenRectOf(levelUp).center());
    return true;
  }
  // Its favourite half the time, else the next in turn; the first of them it can afford.
  const int first = Roll() < 0.5 ? temperament_.favouriteUpgrade : upgradeTurn_;
  // Goes round the three slots from the first: starting at 2 it tries 2, 0, 1. While money is
  // saved for the wonder the loop is skipped, and the popup is simply closed below.
  for (int i = 0; i < 3 && !SavingForWonder(); ++i) {
    const int which = (first + i) % 3;
    GameObject* go = upgradeButtons_[which].Get();
    Button* button = go ? go->GetComponent<Button>() : nullptr;
    if (!button || !button->IsInteractable()) continue;
    // The turn moves on only if the upgrade tapped was the one due. With 1 due, buying favourite 0
    // leaves 1 due, and buying 1 makes it 2.
    if (which == upgradeTurn_) upgradeTurn_ = (which + 1) % 3;
    Tap(ScreenRectOf(go).center());
    return true;
  }
  // Reached when nothing can be bought or money is being saved; without this the popup would stay
  // open and hold the bot.
  Tap(ScreenRectOf(closeButton_.Get()).center());
  return true;
}

// ------------------------------------------------------------ decisions --

bool AutoplayBot::ChooseStorage(Plan& plan) const {
  // Looks for a storage worth the walk: one that can hire, has a full entry or holds enough ore.
  // The highest score wins and is written to plan; plan is left alone if none qualifies.
  const glm::vec2 me = PlayerXZ();
  float best = -1;
  for (size_t k = 0; k < storages_.size(); ++k) {
    StorageController* st = storages_[k].Get();
    Transform* zone = st ? st->transform().Find(kStorageZonePath) : nullptr;
    if (!zone || !zone->gameObject().activeInHierarchy() || GaveUpOn(st->Id(), {})) continue;
    float held = 0;
    bool full = false;
    for (const auto& entry : st->ammounts) {
      held += entry.ammount;
      // A capacity of 0 never counts as full.
      full = full || (st->Capacity() > 0 && entry.ammount >= st->Capacity());
    }
    const bool hire = CanHire(*st);
    // The share is taken of one capacity but compared with the sum of all entries, and never drops
    // below 6: capacity 50 and a share of 0.5 ask for 25 pieces.
    if (!hire && !full && held < std::max(6.f, st->Capacity() * temperament_.storageShare)) continue;
    const glm::vec2 stand = XZ(zone->position());
    // A possible hire outweighs ordinary amounts of ore, and ten units of walking cost as much as
    // one piece. As best starts at -1, a storage with 6 pieces 80 units away scores about -2 and
    // is not chosen.
    const float score = (hire ? 100.f : 0.f) + held * Liking(kLikeStorage, k) - glm::distance(me, stand) * 0.1f;
    if (score <= best || !map_.Walkable(stand)) continue;
    best = score;
    plan = {Goal::Storage, stand, 0.6f, st->Id()};
  }
  return best > -1;
}

// Picks the tile with the lowest mix of price and distance, among those whose whole price is in
// hand. Each unlocked neighbour offers a place to stand, so one tile can be scored up to four
// times.
bool AutoplayBot::ChooseTile(Plan& plan) const {
  const glm::vec2 me = PlayerXZ();
  float best = 1e30f;
  for (size_t k = 0; k < unlocks_.size(); ++k) {
    TileUnlockInteractionTrigger* t = unlocks_[k].Get();
    if (!t || t->Unlocked() || !t->costContainer || !t->costContainer->activeInHierarchy() || GaveUpOn(t->Id(), {}))
      continue;
    CurrencyController* c = t->Currency();
    if (!c || c->CurrentAmmount() < t->cost) continue;
    if (siteMoney_ > 0 && c->Id() == "money") continue;  // the site first
    if (c->Id() == "money" && SavingForWonder()) continue;
    // The price in money terms, so that tiles paid in different currencies compare. The floor of
    // 0.1 keeps an ore that cannot be sold from making its tile look free.
    const float worth = t->cost * std::max(0.1f, OreValue(c->Id()));
    const glm::vec2 center = XZ(t->transform().position());
    const TileCoord coord = map_.CoordOf(center);
    // Stand just inside the unlocked neighbour nearest to the bot.
    const TileCoord sides[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (const TileCoord side : sides) {
      const TileController* n = map_.TileAt(coord + side);
      if (!n || !n->Unlocked()) continue;
      // Rows count southwards while +Z is north, so the row's sign is flipped: side {0, -1}
      // becomes direction (0, 1).
      const glm::vec2 dir{float(side.x), -float(side.y)};  // a row up is north (+Z)
      // Half a tile from the centre is the shared edge, and the inset puts the bot beyond it: with
      // a tile size of 10 it stands 5.8 from the locked tile's centre, on ground it can already
      // walk on.
      const glm::vec2 stand = center + dir * (world_.tileSize * 0.5f + kTileStandInset);
      // Price weighs four times as much as a unit of walking, so cheap tiles usually come before
      // near ones.
      const float score = (worth * 4 + glm::distance(me, stand)) * Liking(kLikeTile, k);
      if (score >= best || !map_.Walkable(stand)) continue;
      best = score;
      plan = {Goal::Tile, stand, 0.35f, t->Id()};
    }
  }
  return best < 1e30f;
}

// The nearest site that can be paid in full, its distance bent a little by liking. Setting off
// with only part of the cost is left out on purpose by the affordability test.
bool AutoplayBot::ChooseSite(Plan& plan) const {
  const glm::vec2 me = PlayerXZ();
  float best = 1e30f;
  for (size_t k = 0; k < sites_.size(); ++k) {
    BuildController* site = sites_[k].Get();
    if (!site || !SiteOpen(*site) || !SiteAffordable(*site) || GaveUpOn(site->Id(), {})) continue;
    // While the wonder waits for money, sites that list money among their costs are skipped; those
    // paid in ore alone still go ahead.
    if (SavingForWonder()) {
      bool money = false;
      for (const auto& entry : site->Costs()) money = money || (entry.currency && entry.currency->Id() == "money");
      if (money) continue;
    }
    const glm::vec2 zone = XZ(site->transform().Find(kSiteZonePath)->position());
    const float distance = glm::distance(me, zone) * Liking(kLikeSite, k);
    if (distance >= best || !map_.Walkable(zone)) continue;
    best = distance;
    plan = {Goal::Site, zone, 0.5f, site->Id()};
  }
  return best < 1e30f;
}

// Goes to sell when the spare ore is worth the trip by itself, or when selling it would pay for
// something on show.
bool AutoplayBot::ChooseTrade(Plan& plan) const {
  if (world_.tradePosts.empty() || KeepingForWonder()) return false;
  float value = 0;
  for (const std::string& ore : ores_) {
    // Only what exceeds the reserve counts, so ore kept for a tile or site does not send the bot
    // to the post.
    const float spare = Held(ore) - SavedFor(ore);
    if (spare > 0) value += spare * OreValue(ore);
  }
  if (value <= 0) return false;
  float cheapest = 1e30f;
  for (const auto& ref : unlocks_)
    if (TileUnlockInteractionTrigger* t = ref.Get(); t && !t->Unlocked() && t->costContainer &&
                                                     t->costContainer->activeInHierarchy() && t->Currency() &&
                                                     t->Currency()->Id() == "money")
      cheapest = std::min(cheapest, t->cost);
  for (const auto& ref : sites_)
    if (BuildController* site = ref.Get(); site && SiteOpen(*site))
      for (const auto& entry : site->Costs())
        if (entry.currency && entry.currency->Id() == "money" && entry.ammount > 0)
          cheapest = std::min(cheapest, entry.ammount);
  // With 12 money held, 8 worth of spare ore and a cheapest price of 20, the bot goes even if its
  // sellValue is higher. If nothing on show costs money, cheapest stays at 1e30 and only sellValue
  // decides.
  if (value < temperament_.sellValue && Held("money") + value < cheapest) return false;
  const glm::vec2 me = PlayerXZ();
  float best = 1e30f;
  for (const TradePostData& post : world_.tradePosts) {
    const glm::vec3 c = world_.TileCenter(post.tile);
    const TileController* tile = map_.TileAt(post.tile);
    if (!tile || !tile->Unlocked()) continue;
    const glm::vec2 origin = XZ(c) + post.offset;
    const glm::vec2 zone = origin + glm::vec2(0, kTradeZoneForward);
    if (glm::distance(me, zone) >= best) continue;
    // World data carries no object id, so the controller is found by its position. If none
    // matches, the id stays null and giving up on the post works by place instead.
    platform::ObjectId id{};
    for (const auto& ref : trades_)
      if (ref && glm::distance(XZ(ref->transform().position()), origin) < 0.5f) id = ref->Id();
    if (GaveUpOn(id, zone)) continue;
    best = glm::distance(me, zone);
    plan = {Goal::Trade, zone, 0.8f, id};
  }
  return best < 1e30f;
}

// Picks the mine with the best yield for the walk. Exhausted, hidden and locked mines are left
// out, as are those without a currency.
bool AutoplayBot::ChooseMine(Plan& plan) const {
  const glm::vec2 me = PlayerXZ();
  float best = -1;
  for (size_t k = 0; k < mines_.size(); ++k) {
    MineController* mine = mines_[k].Get();
    if (!mine || !mine->gameObject().activeInHierarchy() || mine->CurrentHits() <= 0 || !mine->Unlocked() ||
        !mine->Currency() || GaveUpOn(mine->Id(), {}))
      continue;
    const glm::vec2 c = XZ(mine->transform().position());
    const std::string& id = mine->Currency()->Id();
    // An ore still short of its reserve counts triple, which steers the bot towards what the next
    // tile, site or wonder asks for.
    const float need = SavedFor(id) > Held(id) ? 3.f : 1.f;
    // The value of one hit: what its pieces sell for plus a fifth of its experience. The
    // experience keeps mines of unsaleable ore from being worth nothing.
    const float worth =
        (OreValue(id) * mine->ammountPerRock * float(mine->quantityPerHit) + mine->xpPerHit * 0.2f) * need;
    // Stand on the side facing the bot, or the nearest free side around the mine.
    glm::vec2 stand{0, 0};
    float standDistance = 1e9f;
    // Standing on the mine's centre gives no direction, and normalizing a zero vector would give
    // NaN, so a fixed side is used.
    const glm::vec2 toMe = glm::length(me - c) > 0.01f ? glm::normalize(me - c) : glm::vec2(0, -1);
    // Tries 16 points on a circle, 22.5 degrees apart, starting on the bot's side, and keeps the
    // nearest walkable one. This k hides the mine's index only inside the loop; the Liking call
    // below uses the outer one.
    for (int k = 0; k < 16; ++k) {
      const float a = float(k) * 0.3926991f;
      const glm::vec2 dir{toMe.x * std::cos(a) - toMe.y * std::sin(a), toMe.x * std::sin(a) + toMe.y * std::cos(a)};
      const glm::vec2 p = c + dir * kMineStandDistance;
      if (!map_.Walkable(p) || glm::distance(me, p) >= standDistance) continue;
      standDistance = glm::distance(me, p);
      stand = p;
    }
    if (standDistance >= 1e9f) continue;
    // The added 6 keeps the division finite and softens short distances: a worth of 12 scores 2 at
    // no distance and 1 at six units.
    const float score = worth / (standDistance + 6) * Liking(kLikeMine, k);
    if (score <= best) continue;
    best = score;
    plan = {Goal::Mine, stand, 0.45f, mine->Id()};
  }
  // A mine worth 0 may already have been written to plan, but it is refused here; Decide then
  // overwrites it with a wait.
  return best > 0;
}

bool AutoplayBot::Riding() const {
  const PlayerController* p = player_.Get();
  return p && p->CurrentState() == PlayerController::State::RidingCart;
}

// True while a shown, locked wonder is priced in money. Upgrades, money tiles and money sites then
// wait. KeepingForWonder is the counterpart for a wonder priced in ore.
bool AutoplayBot::SavingForWonder() const {
  const WonderUnlockController* w = wonder_.Get();
  if (!w || w->unlocked || !w->gameObject().activeInHierarchy() || !w->ammount.currency) return false;
  return w->ammount.currency->Id() == "money";
}

// Goes to the wonder's zone once; Walk sets wonderVisited_ on arrival. The plan has no object, so
// GiveUp and GaveUpOn know it by its place.
bool AutoplayBot::ChooseVisit(Plan& plan) const {
  const WonderUnlockController* w = wonder_.Get();
  if (wonderVisited_ || !w || !w->gameObject().activeInHierarchy()) return false;
  const Transform* zone = w->transform().Find("Hint Zone");
  if (!zone || !map_.Walkable(XZ(zone->position())) || GaveUpOn({}, XZ(zone->position()))) return false;
  plan = {Goal::Visit, XZ(zone->position()), 0.5f, {}};
  return true;
}

// Checks whether a cart shortens the way to a goal already chosen. It takes the first station that
// saves enough, not the best of them.
bool AutoplayBot::ChooseRide(const Plan& goal, Plan& plan) const {
  if (goal.goal == Goal::Wait || goal.goal == Goal::None) return false;
  const glm::vec2 me = PlayerXZ();
  const float direct = glm::distance(me, goal.target);
  for (const auto& ref : stations_) {
    RailwayStationController* st = ref.Get();
    if (!st || !st->unlocked || !st->IsInteractable() || !st->cartTrigger || GaveUpOn(st->Id(), {})) continue;
    const RailwayStationController* end = st->endStation.Get();
    const Transform* land = end ? end->LeavePosition() : nullptr;
    if (!land) continue;
    const glm::vec2 board = XZ(st->cartTrigger->transform().position());
    // The ride's time in walking distance, then the walk on from where it lands.
    const float via = glm::distance(me, board) + st->RideDuration() * world_.player.walkSpeed +
                      glm::distance(XZ(land->position()), goal.target);
    // Example: a direct walk of 60 against 5 to the cart, a ride worth 20 and 10 from the landing
    // gives 35 + 6 < 60, so the bot rides. The margin keeps it from boarding for a trifling gain.
    if (via + kRideGain >= direct || !map_.Walkable(board)) continue;
    plan = {Goal::Ride, board, 0.3f, st->Id()};
    return true;
  }
  return false;
}

// Tells Decide whether to leave the plan alone. The casts trust that plan_.goal matches the type
// of plan_.object, so the two must always be set together.
bool AutoplayBot::StillWorking() const {
  const double now = Now();
  switch (plan_.goal) {
    case Goal::None:
      return false;
    case Goal::Wait:
      // Looks for something to do again every half second.
      return now - planTime_ < 0.5;
    case Goal::Tile: {
      auto* t = static_cast<TileUnlockInteractionTrigger*>(ObjectRegistry::Find(plan_.object));
      // The whole price is needed only until arrival. Paying drains the currency bit by bit, so
      // from then on one unit in hand is enough to stay.
      return t && !t->Unlocked() && t->Currency() && t->Currency()->CurrentAmmount() >= 1 &&
             (arrivedTime_ >= 0 || t->Currency()->CurrentAmmount() >= t->cost);
    }
    case Goal::Site: {
      auto* site = static_cast<BuildController*>(ObjectRegistry::Find(plan_.object));
      if (!site || !site->IsInteractable()) return false;
      // On the way the full cost must still be held, or the walk would be for nothing.
      if (arrivedTime_ < 0) return SiteAffordable(*site);
      for (const auto& entry : site->Costs())  // paying: while something owed is still held
        if (entry.ammount > 0 && entry.currency && entry.currency->CurrentAmmount() >= 1)
          return now - arrivedTime_ < 30;
      return false;
    }
    case Goal::Trade: {
      // Leaves after 20 seconds at the post, or at once when the wonder's ore has to be kept from
      // the trade.
      if ((arrivedTime_ >= 0 && now - arrivedTime_ > 20) || KeepingForWonder()) return false;
      for (const std::string& ore : ores_)
        if (Held(ore) - SavedFor(ore) > 0 && OreValue(ore) > 0) return true;
      return false;
    }
    case Goal::Storage: {
      auto* st = static_cast<StorageController*>(ObjectRegistry::Find(plan_.object));
      if (!st) return false;
      if (arrivedTime_ < 0) return now - planTime_ < 60;
      // Paid out on arrival; stay while the popup comes up to hire from it.
      return CanHire(*st) && now - arrivedTime_ < 4;
    }
    case Goal::Ride:
      if (Riding()) return true;
      if (rodeThisPlan_) return false;  // arrived: the next goal from here
      return now - planTime_ < 45;
    case Goal::Visit:
      return arrivedTime_ < 0 ? now - planTime_ < 90 : now - arrivedTime_ < 2;
    case Goal::Mine: {
      auto* mine = static_cast<MineController*>(ObjectRegistry::Find(plan_.object));
      if (!mine) return false;
      // At most 30 seconds of mining from arrival, then the bot chooses afresh.
      if (mine->CurrentHits() > 0) return arrivedTime_ < 0 || now - arrivedTime_ < 30;
      // Exhausted: stay a moment while its ore pieces fly in.
      if (arrivedTime_ < 0) return false;
      // LookForOre clears the flag soon after exhaustion. The extra 30 seconds are there because
      // this time counts from arrival and so includes the mining itself.
      return oreInFlight_ && now - arrivedTime_ < kOreWaitSeconds + 30;
    }
  }
  return false;
}

// Chooses a new plan once the old one is done. The order is the priority: storage, site, tile,
// trade, the visit, a mine, and waiting if nothing fits. A ride may then be put in front, with the
// real goal kept in rideFor_.
void AutoplayBot::Decide() {
  if (StillWorking()) return;
  Plan next;
  if (plan_.goal == Goal::Ride && rodeThisPlan_ && rideFor_.goal != Goal::None) {
    // Taken over without a new check; StillWorking tests it on the next frame and drops it if it
    // no longer holds.
    next = rideFor_;  // off the cart: on to what it rode for
    rideFor_ = {};
  } else {
    if (!ChooseStorage(next) && !ChooseSite(next) && !ChooseTile(next) && !ChooseTrade(next) && !ChooseVisit(next) &&
        !ChooseMine(next))
      next = {Goal::Wait, PlayerXZ(), 1e9f, {}};
    rideFor_ = {};
    if (Plan ride; ChooseRide(next, ride)) {
      rideFor_ = next;
      next = ride;
    }
  }
  const bool same = next.goal == plan_.goal && next.object == plan_.object && plan_.goal != Goal::Wait &&
                    glm::distance(next.target, plan_.target) < 0.5f;
  const double now = Now();
  // The same goal again keeps its timers and path. A mine is the exception: mining it once more
  // starts a new visit with fresh time limits.
  if (same && plan_.goal != Goal::Mine) return;
  plan_ = next;
  // New likings for each new plan, so the bot's preferences vary over a run but stay put while one
  // choice is made.
  likingSalt_ = SplitMix(random_);
  // Twice the trait times a draw below 1 averages the trait itself: 0.2 gives pauses from 0 to 0.4
  // seconds.
  if (plan_.goal != Goal::Wait) hesitateUntil_ = now + temperament_.hesitation * 2 * Roll();
  closest_ = 1e9f;
  closerTime_ = now;
  rodeThisPlan_ = false;
  exhaustedTime_ = -1;
  oreInFlight_ = plan_.goal == Goal::Mine;
  path_.clear();
  planTime_ = now;
  arrivedTime_ = -1;
  bestDistance_ = 1e9f;
  progressTime_ = now;
}

// ------------------------------------------------------------- walking --

bool AutoplayBot::Engaged() const {
  Object* target = ObjectRegistry::Find(plan_.object);
  switch (plan_.goal) {
    case Goal::Mine: {
      PlayerController* player = player_.Get();
      if (!player || !player->MiningController()) return false;
      // The player's mining controller lists the mines in reach; the target has to be among them,
      // not just any mine.
      for (const auto& m : player->MiningController()->ores)
        if (m.Get() == target) return true;
      return false;
    }
    case Goal::Trade:
      return target && static_cast<TradeController*>(target)->IsInteracting();
    case Goal::Tile:
      return target && static_cast<TileUnlockInteractionTrigger*>(target)->IsInteracting();
    case Goal::Site:
      return target && static_cast<BuildController*>(target)->IsInteracting();
    case Goal::Storage:
      return target && static_cast<StorageController*>(target)->IsInteracting();
    case Goal::Ride:
      return Riding() || (target && static_cast<RailwayStationController*>(target)->IsInteracting());
    default:
      return false;
  }
}

// Brings the player to the plan's target: arrival, hesitation, giving up, freeing itself when
// stuck, path finding and at last the steering. Each early return leaves the pointer in a definite
// state.
void AutoplayBot::Walk() {
  const double now = Now();
  const glm::vec2 me = PlayerXZ();
  const float distance = glm::distance(me, plan_.target);
  const bool there = plan_.goal == Goal::Wait || distance <= plan_.arriveRadius;
  const bool engaged = Engaged();
  // Standing in the zone is enough, also at a mine that is still growing
  // back: it starts by itself once it can, so the bot just waits there.
  if (engaged || there || plan_.goal == Goal::Wait) {
    // Stamped once, since the time limits in StillWorking count from the first moment of arrival.
    if (arrivedTime_ < 0) arrivedTime_ = now;
    if (plan_.goal == Goal::Visit) wonderVisited_ = true;
    StopSteering();
    return;
  }
  if (now < hesitateUntil_) {  // a moment's thought before setting off
    // The pause must not count towards giving up.
    closerTime_ = now;
    StopSteering();
    return;
  }
  // Measured by the way left along the path, not in a straight line, so a detour that leads away
  // from the target at first is not mistaken for failure.
  if (now - closerTime_ > kGiveUpSeconds) return GiveUp();
  if (now < sidestepUntil_) return Steer(sidestep_, 1);
  // A quarter unit of real gain is required, so jitter on the spot does not pass for progress.
  if (distance < bestDistance_ - 0.25f) {
    bestDistance_ = distance;
    progressTime_ = now;
  }
  if (now - progressTime_ > 1.5) {  // stuck: sidestep, then plan afresh
    // Takes the direction to the next path point, or to the target if there is no path, and turns
    // it by 90 degrees.
    const glm::vec2 ahead = path_.empty() ? plan_.target - me : path_[std::min(pathIndex_, path_.size() - 1)] - me;
    const glm::vec2 side = glm::length(ahead) > 0.01f ? glm::normalize(glm::vec2(-ahead.y, ahead.x)) : glm::vec2(1, 0);
    // The side changes every 97 frames, so repeated attempts do not all push into the same
    // obstacle.
    sidestep_ = (frames_ / 97) % 2 ? side : -side;
    sidestepUntil_ = now + 0.5;
    progressTime_ = now;
    bestDistance_ = distance;
    // Forces a new path from wherever the sidestep ends.
    path_.clear();
  }
  if (now < sidestepUntil_) return Steer(sidestep_, 1);
  if (path_.empty() || now - planTime_ > 1.0) {
    // Searched again about once a second, so drifting off the way corrects itself.
    path_ = map_.FindPath(me, plan_.target);
    pathIndex_ = 0;
    planTime_ = now;
    // No way on the map (which keeps a margin from walls): straight at it, it may still get there.
    if (path_.empty()) path_.push_back(plan_.target);
    float left = 0;  // along the way, which may first lead away from the target
    for (size_t j = 0; j < path_.size(); ++j) left += glm::distance(j ? path_[j - 1] : me, path_[j]);
    if (left < closest_ - 0.25f) {
      closest_ = left;
      closerTime_ = now;
    }
  }
  while (pathIndex_ + 1 < path_.size() && glm::distance(me, path_[pathIndex_]) < 0.4f) ++pathIndex_;
  // The farthest of the next few points in a straight walkable line.
  size_t aim = pathIndex_;
  // Runs from far to near: with pathIndex_ 3 and 20 points it tests 12 down to 4. Aiming at the
  // farthest one in plain sight cuts the corners of the grid path; if none is, the current point
  // is used.
  for (size_t j = std::min(path_.size(), pathIndex_ + 10); j-- > pathIndex_ + 1;)
    if (map_.LineWalkable(me, path_[j])) {
      aim = j;
      break;
    }
  const glm::vec2 to = path_[aim] - me;
  // Already on the point: normalizing so short a vector would give no usable direction.
  if (glm::length(to) < 1e-4f) return;
  const bool last = aim + 1 == path_.size();
  // Eases off only towards the last point: 0.6 units away gives 0.7, and full strength applies
  // from 0.96 on. The lower bound keeps the bot moving.
  const float strength = last ? std::clamp(distance / 1.2f + 0.2f, 0.2f, 1.f) : 1.f;
  // The thumb strays a little to either side of the way, slowly.
  const float stray = glm::radians(temperament_.wobbleDegrees) * std::sin(wobblePhase_ + float(now) * wobbleRate_);
  const glm::vec2 way = glm::normalize(to);
  // Turns the way by the stray angle without changing its length, which Steer expects to be 1.
  Steer({way.x * std::cos(stray) - way.y * std::sin(stray), way.x * std::sin(stray) + way.y * std::cos(stray)},
        strength);
}

// --------------------------------------------------------------- frame --

void AutoplayBot::BeforeFrame() {
  if (tapPending_) {
    // Completes the tap of the frame before; press and release need a scene step between them to
    // count as a click.
    scene_.input().QueuePointerRelease(tapAt_);
    tapPending_ = false;
    return;
  }
  // The tiles are counted on every tenth frame only; in between, the last count stands in and
  // nothing is rebuilt.
  const int unlocked = frames_ % 10 == 0 ? map_.UnlockedTiles() : unlockedSeen_;
  if (unlocked != unlockedSeen_) {
    unlockedSeen_ = unlocked;
    map_.Rebuild();
    // The old path was found on the old map, and a shorter way may now be open.
    path_.clear();
  }
  if (HandleUi()) return;
  if (Riding()) {  // the cart carries the bot: hands off
    StopSteering();
    return;
  }
  // Runs before Decide, which reads the reserves, and also on frame 0, so the first decision does
  // not work with empty ones unless the interface claims that frame.
  if (frames_ % 30 == 0) RefreshSaved();
  if (frames_ % 6 == 0) LookForOre();
  Decide();
  Walk();
}

// Whether an ore piece is still on its way: thrown, not yet collected, near the bot.
void AutoplayBot::LookForOre() {
  oreInFlight_ = false;
  if (plan_.goal != Goal::Mine) return;
  auto* mine = static_cast<MineController*>(ObjectRegistry::Find(plan_.object));
  // While the mine still has hits left there is no need to wait for pieces.
  if (!mine || mine->CurrentHits() > 0) return;
  if (exhaustedTime_ < 0) exhaustedTime_ = Now();
  // After this long the pieces count as lost, or the bot could stand waiting for one it never
  // collects.
  if (Now() - exhaustedTime_ > kOreWaitSeconds) return;
  const glm::vec2 me = PlayerXZ();
  // Mines throw their pieces without a parent: they are roots of the scene.
  for (Transform* root : scene_.roots())
    if (auto* ore = root->gameObject().GetComponent<OreController>())
      if (!ore->Collected() && glm::distance(XZ(root->position()), me) < 6) oreInFlight_ = true;
}

// Either frames times a fixed length or the sum of the frame times passed in. All the bot's timers
// read this clock, never the system's.
double AutoplayBot::Now() const { return realClock_ ? clock_ : double(frames_) * kFrame; }

// For callers whose frames vary in length. The time is added first, so that the marks set below
// include this frame. Use one of the two overloads for a whole run, since switching makes the
// clock jump.
void AutoplayBot::AfterFrame(double frameSeconds) {
  realClock_ = true;
  clock_ += frameSeconds;
  AfterFrame();
}

// Call after the scene has stepped. It compares the new state with the last one to find what
// happened in between.
void AutoplayBot::AfterFrame() {
  ++frames_;
  const AutoplayState s = State(frames_ == 1);  // only the start is kept whole
  // The first frame's state is the baseline for everything the report counts as gained.
  if (frames_ == 1) {
    start_ = s;
    startLevel_ = s.level;
    hiredAtStart_ = WorkersHired();
  }
  // Adds up rises only, so spending does not reduce it: money going 10, 25, 5, 9 earns 15 + 4 =
  // 19. Income and spending within one frame are seen as their net change.
  if (lastMoney_ >= 0 && s.money > lastMoney_) moneyEarned_ += s.money - lastMoney_;
  lastMoney_ = s.money;
  const double now = s.simulatedSeconds;
  if (firstLevelUp_ < 0 && s.level > startLevel_) firstLevelUp_ = now;
  if (firstTile_ < 0 && s.tilesTotal > start_.tilesTotal) firstTile_ = now;
  const bool riding = Riding();
  // Counts the change from not riding to riding, so a ride of many frames is one ride. It also
  // tells StillWorking that the boarding has happened.
  if (riding && !wasRiding_) {
    ++rides_;
    rodeThisPlan_ = true;
    if (firstRide_ < 0) firstRide_ = now;
  }
  wasRiding_ = riding;
  const bool unlocked = wonder_ && wonder_->unlocked;
  // A wonder unlocked from the outset gets no time, because the run did not earn it.
  if (frames_ == 1) wonderAtStart_ = unlocked;
  if (unlocked && !wonderAtStart_ && wonderTime_ < 0) wonderTime_ = now;

  // Milestones of the map and the stretches between purchases.
  if (regionSeconds_.size() != world_.regions.size()) regionSeconds_.assign(world_.regions.size(), -1);
  // Each region is stamped once, when its tile is first seen unlocked; regions open on the first
  // frame get 0.
  for (size_t i = 0; i < world_.regions.size(); ++i)
    if (regionSeconds_[i] < 0)
      if (const TileController* t = map_.TileAt(world_.regions[i].tile); t && t->Unlocked())
        regionSeconds_[i] = frames_ == 1 ? 0 : now;
  // The sum is used only to notice change: a tile, building, upgrade, worker, level or the wonder
  // alters it and ends the current stretch.
  const int progress =
      s.tilesTotal + s.buildingsCompleted + upgradesBought_ + WorkersHired() + s.level + (unlocked ? 1 : 0);
  if (progress != progressSeen_) {
    // The first pass has nothing to compare with and only sets the baseline.
    if (progressSeen_ >= 0 && now - lastProgress_ > longestStretch_) {
      longestStretch_ = now - lastProgress_;
      longestStretchFrom_ = lastProgress_;
    }
    progressSeen_ = progress;
    lastProgress_ = now;
  }
}

}  // namespace oreworks::app
