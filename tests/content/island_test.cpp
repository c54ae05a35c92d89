// The island built from assets/world.json, in a scene with in-memory
// preferences: how it is put together, the first run, saving bought tiles,
// mining at a mine and the level-up popup.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <chrono>
#include <cmath>
#include <set>
#include <string>
#include <thread>

#include "content/HudBuilder.h"
#include "content/Island.h"
#include "content/MineBuilder.h"
#include "content/SiteBuilder.h"
#include "content/StorageBuilder.h"
#include "content/TileBuilder.h"
#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "economy/UpgradeController.h"
#include "interaction/InteractionTrigger.h"
#include "mining/MineController.h"
#include "mining/OreColliderController.h"
#include "mining/OreController.h"
#include "mining/StorageController.h"
#include "mining/WorkerController.h"
#include "persistence/SaveManager.h"
#include "platform/animator.h"
#include "platform/haptics.h"
#include "platform/log.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "player/PlayerController.h"
#include "services/GameManager.h"
#include "services/HapticsManager.h"
#include "services/SoundManager.h"
#include "support/IslandFixture.h"
#include "ui/InterfaceManager.h"
#include "ui/LevelUpPopup.h"
#include "ui/StoragePopup.h"
#include "ui/TradeSignRows.h"
#include "ui/WorkerUpgradeButton.h"
#include "world/BuildController.h"
#include "world/BuildableController.h"
#include "world/TileController.h"
#include "world/TileFeatureController.h"
#include "world/TileUnlockInteractionTrigger.h"
#include "world/TradeController.h"

namespace {

using IdleFramework::CurrencyController;
using IdleFramework::IdleManager;
using namespace oreworks;

// Plays the shipped island through its main loops: buying tiles, building sites, mining, trading,
// levelling up, hiring workers and reloading the saved state. A test usually sets the money or
// goods it needs, puts the player on a spot and steps frames until a condition holds or a time
// limit runs out, counting 60 frames to a second. Amounts are often set to exactly the price, so
// that a balance of zero shows the whole price was taken. State that has to survive a restart is
// given time to be saved first, and objects are looked up again afterwards because earlier
// pointers belong to the scene before it.
class Island : public testing_support::IslandFixture {
 protected:
  Island() { Build(); }

  // The name holds the column first, then the row: {3, 1} is "Tile 3,1". Null means the map has no
  // tile there, which the map test relies on for its gaps.
  TileController* TileAt(TileCoord c) const {
    const std::string name = "Tile " + std::to_string(c.x) + "," + std::to_string(c.y);
    platform::GameObject* go = scene->Find(name);
    return go ? go->GetComponent<TileController>() : nullptr;
  }
  // Null both when there is no tile and when the tile has no unlock zone, as with starting tiles
  // and bridges. The search includes inactive children, so a zone whose price is hidden is found
  // too.
  TileUnlockInteractionTrigger* UnlockOf(TileCoord c) const {
    TileController* t = TileAt(c);
    return t ? t->GetComponentInChildren<TileUnlockInteractionTrigger>(true) : nullptr;
  }
  CurrencyController* Currency(const char* id) const { return IdleManager::Instance()->GetCurrency(id); }
  // The first frontier tile (locked, next to the start) paid in money.
  TileCoord FrontierMoneyTile() const {
    // Scans row by row from the first row, so the same world gives the same tile in every run. A
    // visible price is what marks a tile as being at the frontier.
    for (int r = 0; r < world.rows; ++r)
      for (int c = 0; c < world.columns; ++c) {
        TileUnlockInteractionTrigger* u = world.HasTile({c, r}) ? UnlockOf({c, r}) : nullptr;
        if (u && u->costContainer->activeInHierarchy() && u->Currency()->Id() == "money") return {c, r};
      }
    // No such tile. Callers assert that x is not negative before they use the result.
    return {-1, -1};
  }

  // The start tile's centre moved by the player's offset. The offset is two-dimensional, so its y
  // goes into the world's z.
  glm::vec3 Spawn() const {
    return world.TileCenter(world.player.tile) + glm::vec3(world.player.offset.x, 0, world.player.offset.y);
  }
};

TEST_F(Island, TilesFollowTheMapWithWallsAndPricesAtTheFrontier) {
  int tiles = 0, frontier = 0;
  for (int r = 0; r < world.rows; ++r)
    for (int c = 0; c < world.columns; ++c) {
      // A gap in the map must have no tile object either.
      if (!world.HasTile({c, r})) {
        EXPECT_EQ(TileAt({c, r}), nullptr);
        continue;
      }
      ++tiles;
      TileController* t = TileAt({c, r});
      ASSERT_NE(t, nullptr) << c << "," << r;
      // Right after the first build, the lock state must match what the map says about this kind
      // of tile.
      EXPECT_EQ(t->Unlocked(), world.KindAt({c, r}).unlocked);
      // Neighbours point both ways: my east neighbour's west neighbour is me.
      if (TileController* east = t->neighbors[size_t(Direction::E)].Get()) {
        EXPECT_EQ(east->neighbors[size_t(Direction::W)].Get(), t);
      }
      TileUnlockInteractionTrigger* u = UnlockOf({c, r});
      if (t->Unlocked() || world.KindAt({c, r}).bridge) {
        EXPECT_EQ(u, nullptr) << "starting tiles and bridges have no unlock zone";
        continue;
      }
      ASSERT_NE(u, nullptr);
      bool nextToStart = false;
      // Slots without a neighbour are empty, so each one is tested before its lock state is read.
      for (const auto& n : t->neighbors) nextToStart = nextToStart || (n && n->Unlocked());
      EXPECT_EQ(u->costContainer->activeInHierarchy(), nextToStart) << "price shown exactly at the frontier";
      EXPECT_FALSE(u->tileContainer->activeInHierarchy()) << "a locked tile's ground is hidden";
      EXPECT_EQ(u->cost, world.KindAt({c, r}).price);
      // Adds 1 for a tile that touches unlocked land and 0 otherwise.
      frontier += nextToStart;
    }
  // Equal totals mean there are no tile objects beyond those the map asks for.
  EXPECT_EQ(tiles, int(scene->FindObjectsOfType<TileController>(true).size()));
  // Without at least one frontier tile, the price check above would have compared nothing but
  // hidden prices.
  EXPECT_GT(frontier, 0);

  // A wall stands between the start and a locked tile, none between two start tiles.
  const TileCoord start = world.player.tile;
  platform::GameObject* startTile = &TileAt(start)->gameObject();
  bool someWallUp = false;
  for (const char* side : {"Wall N", "Wall E", "Wall S", "Wall W"}) {
    platform::Transform* wall = startTile->transform().Find(std::string("Content/") + side);
    ASSERT_NE(wall, nullptr);
    // This holds as long as the player's start tile has unlocked land on all four sides. Moving
    // the start to the rim of the starting area would break it.
    EXPECT_FALSE(wall->gameObject().activeSelf()) << "the player's tile is surrounded by unlocked tiles";
  }
  for (int r = 0; r < world.rows; ++r)
    for (int c = 0; c < world.columns; ++c)
      if (world.HasTile({c, r}) && TileAt({c, r})->Unlocked())
        for (const char* side : {"Wall N", "Wall E", "Wall S", "Wall W"})
          someWallUp =
              someWallUp || TileAt({c, r})->transform().Find(std::string("Content/") + side)->gameObject().activeSelf();
  // One raised wall anywhere on unlocked land is enough here; the exact sides are not checked.
  EXPECT_TRUE(someWallUp) << "the start area is walled off from the locked tiles";
}

TEST_F(Island, MinesArePilesOfRockPiecesWithABlockerShownOnlyOnUnlockedTiles) {
  auto mines = scene->FindObjectsOfType<MineController>(true);
  ASSERT_EQ(mines.size(), world.mines.size());
  int visible = 0;
  for (MineController* mine : mines) {
    ASSERT_TRUE(mine->mine) << mine->gameObject().name();
    int rocks = 0;
    // The pile also has children that are not rocks, so only those on the rock layer are counted.
    // The comparison adds 0 or 1.
    for (platform::Transform* t : mine->mine->transform().children()) rocks += t->gameObject().layer() == RockLayer();
    EXPECT_EQ(rocks, world.Ore(mine->oreType).rockPieces);
    EXPECT_NE(mine->mine->GetComponentInChildren<OreColliderController>(true), nullptr);
    EXPECT_EQ(mine->Currency()->Id(), world.Ore(mine->oreType).currency);
    // Whether a mine is unlocked follows from the tile it stands on.
    const bool onUnlocked = mine->feature->tile->Unlocked();
    EXPECT_EQ(mine->Unlocked(), onUnlocked);
    // Being unlocked and being visible are separate: a mine on an unlocked tile stays hidden while
    // its own object is switched off.
    const bool gated = !mine->gameObject().activeSelf();  // behind a gate not yet built
    EXPECT_EQ(mine->mine->activeInHierarchy(), onUnlocked && !gated) << "hidden until its tile is bought";
    visible += onUnlocked;
  }
  EXPECT_GE(visible, 1) << "a coal mine at the start";
}

TEST_F(Island, FirstRunGrantsTheStartingMoneyOnlyOnce) {
  float granted = 0;
  for (const auto& c : world.currencies)
    if (c.id == "money") granted = c.startingAmmount;
  ASSERT_GT(granted, 0);
  EXPECT_EQ(Currency("money")->CurrentAmmount(), granted);
  // Any amount other than the starting grant works here. With a grant of 10, a second one would
  // show up as 10 or 13 instead of 3.
  Currency("money")->SetAmmount(3);
  Frames(1);
  Restart();
  EXPECT_EQ(Currency("money")->CurrentAmmount(), 3) << "the stored amount, no second grant";
  // The fallback is 1, so a flag that was not stored fails the check just as a wrong one does.
  EXPECT_EQ(prefs->GetInt("onboarding", 1), 0);
}

// The reset cheat reloads the island: the haptics manager placed in it lives
// on (one of it, no warning), and the reloaded island plays again.
TEST_F(Island, ReloadingTheIslandKeepsOneWorkingHapticsManager) {
  // Registers the island's builder as scene 0, which lets LoadScene(0) build the objects again
  // inside the same running scene.
  scene->RegisterScene(0, [this](platform::Scene& s) { BuildIslandObjects(s, world); });
  HapticsManager* haptics = HapticsManager::Instance();
  ASSERT_NE(haptics, nullptr);
  // Two rounds, so the manager also has to survive a reload that follows an earlier reload.
  for (int reload = 0; reload < 2; ++reload) {
    // Created inside the loop, so the warnings counted below belong to this reload alone.
    platform::LogCapture log;
    scene->LoadScene(0);
    Frames(2);
    ASSERT_EQ(HapticsManager::Instance(), haptics) << reload;
    EXPECT_EQ(scene->FindObjectsOfType<HapticsManager>(true).size(), 1u) << reload;
    EXPECT_EQ(log.Count(platform::LogLevel::Warning, "[Singleton]"), 0) << reload;
    ASSERT_NE(GameManager::Instance(), nullptr);
    ASSERT_NE(IdleManager::Instance(), nullptr);
  }
  // Clears the pulses counted so far; the single feedback call below must then give exactly one.
  platform::Haptics::ResetCount();
  GameManager::Instance()->ImpactFeedback(ImpactFeedbackType::Mining, Player()->transform());
  EXPECT_EQ(platform::Haptics::PulseCount(), 1);
}

TEST_F(Island, ABoughtTileIsSavedAtOnceAndComesBackUnlocked) {
  const TileCoord bought = FrontierMoneyTile();
  ASSERT_GE(bought.x, 0);
  TileUnlockInteractionTrigger* unlock = UnlockOf(bought);
  // Exactly the price, so the balance must end at zero.
  Currency("money")->SetAmmount(unlock->cost);
  // Stand in its zone until the price is paid.
  Player()->transform().SetPosition(unlock->transform().position());
  // The limit is 1200 frames, which is 20 s of play. The result is above zero when the condition
  // was met in time.
  const int frame = FramesUntil([&] { return TileAt(bought)->Unlocked(); }, 60 * 20);
  ASSERT_GT(frame, 0) << "paid within 20 s";
  EXPECT_EQ(Currency("money")->Ammount(), 0);
  // The save started on unlocking is serialised on a background thread and
  // stored at a later frame. Give the thread wall time between frames (tests
  // step far faster than the game), staying well inside one 2 s auto-save period.
  auto* save = GameManager::Instance()->SaveImplementation();
  // At most 90 frames, or 1.5 s of game time, which stays below the 2 s auto-save period. The
  // sleeps add up to 450 ms of real time for the background thread. The loop ends early once
  // saving is done.
  for (int i = 0; i < 90 && save->IsSaving(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Frames(1);
  }
  const auto saved = platform::Resources::ParseJson(prefs->GetString("save_data"), "save_data", nullptr);
  ASSERT_TRUE(saved);
  // The save keeps one record per entity id, with the tile's own fields under "data".
  EXPECT_EQ((*saved)["entities"][world.TileId(bought)]["data"]["unlocked"], true)
      << "stored within frames, not at the next 2-second auto-save";

  const glm::vec3 stood = Player()->transform().position();
  // The player must be clearly away from the spawn point, otherwise the position check after the
  // restart could not tell the two places apart.
  ASSERT_GT(glm::distance(stood, Spawn()), 1.f);
  Restart();
  EXPECT_TRUE(TileAt(bought)->Unlocked());
  EXPECT_TRUE(UnlockOf(bought)->tileContainer->activeInHierarchy()) << "shown at once, without the rise";
  EXPECT_FALSE(UnlockOf(bought)->costContainer->activeInHierarchy());
  // Height is left out of the comparison; the place on the ground is what counts.
  const glm::vec3 back = Player()->transform().position();
  EXPECT_LT(glm::distance(glm::vec2(back.x, back.z), glm::vec2(stood.x, stood.z)), 0.05f)
      << "the miner comes back on the tile it bought, not at the spawn point";
}

// Where to stand to buy land: on the grass just before the edge, inside the
// painted ring; a short stay (passing along the shore) pays nothing.
TEST_F(Island, ATileIsPaidFromTheGrassInsideItsRingButNotWhilePassingBy) {
  const TileCoord bought = FrontierMoneyTile();
  ASSERT_GE(bought.x, 0);
  TileUnlockInteractionTrigger* unlock = UnlockOf(bought);
  const float price = unlock->cost;
  Currency("money")->SetAmmount(price);
  // Stays zero if no unlocked neighbour is found. A normalised direction has length 1, so the
  // assertion on its length below catches that case.
  glm::vec3 toStart{0, 0, 0};
  for (const auto& slot : TileAt(bought)->neighbors)
    if (TileController* n = slot.Get(); n && n->Unlocked())
      toStart = glm::normalize(n->transform().position() - TileAt(bought)->transform().position());
  ASSERT_GT(glm::length(toStart), 0.5f);
  // Half a tile reaches the edge, and 0.35 more lies on the unlocked neighbour. With a tile size
  // of 10 this is 5.35 from the locked tile's centre.
  const float fromCentre = world.tileSize * 0.5f + 0.35f;  // on the grass, a step before the edge
  const glm::vec3 grass = TileAt(bought)->transform().position() + toStart * fromCentre;

  const platform::Transform* ring = unlock->costContainer->transform().Find("Ring");
  const platform::Transform* disc = ring ? ring->Find("Disc") : nullptr;
  ASSERT_TRUE(disc);
  // Half the disc's world scale is taken as its radius. It must lie between the standing spot and
  // the zone's radius, so that the painted ring covers the spot without promising more than the
  // zone.
  EXPECT_GT(disc->lossyScale().x * 0.5f, fromCentre) << "the ring reaches over the grass where paying starts";
  EXPECT_LE(disc->lossyScale().x * 0.5f, UnlockZoneRadius(world) + 0.01f) << "and no further than the zone";

  Player()->transform().SetPosition(grass);
  // Leaves six frames before the timeout. With a timeout of 1 s the player stays 54 frames, a
  // tenth of a second too short.
  Frames(int(world.tileTriggerTimeout * 60) - 6);
  Player()->transform().SetPosition(Spawn());
  // Gives a payment that had started by mistake time to show up in the balance.
  Frames(10);
  EXPECT_EQ(Currency("money")->Ammount(), price) << "passing by pays nothing";
  EXPECT_EQ(unlock->cost, price);

  // The same spot as before, so the length of the stay is the one thing that differs from passing
  // by.
  Player()->transform().SetPosition(grass);
  ASSERT_GT(FramesUntil([&] { return TileAt(bought)->Unlocked(); }, 60 * 20), 0) << "standing there pays it";
}

// A new player's market lists what they can sell now: an ore's row (and
// the board behind) appears once the player has held that ore.
TEST_F(Island, TheMarketSignListsAnOreOnceThePlayerHasHeldIt) {
  auto* rows = scene->FindObjectOfType<TradeSignRows>();
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->Shown(), 1) << "coal only";
  const platform::Transform& board = rows->board->transform();
  // Half the board's height down from its centre, along the board's own up axis so that a tilted
  // board is measured correctly. A centre at 3 and a height of 2 give a lower edge at 2. The board
  // is read afresh at each call.
  auto bottom = [&] {
    return board.localPosition() - board.localRotation() * glm::vec3(0, board.localScale().y * 0.5f, 0);
  };
  const glm::vec3 before = bottom();
  const float height = board.localScale().y;
  // A single piece held for a few frames has to be enough to list the ore.
  Currency("copper_ore")->SetAmmount(1);
  Frames(3);
  // Back to zero, so the row can stay only because the ore was once held, not because some is
  // left.
  Currency("copper_ore")->SetAmmount(0);
  Frames(3);
  EXPECT_EQ(rows->Shown(), 2) << "copper stays listed once held";
  EXPECT_GT(board.localScale().y, height) << "the board grew";
  EXPECT_LT(glm::distance(bottom(), before), 1e-4f) << "upwards, its lower edge where it was";
}

TEST_F(Island, TheBridgeIsBuiltAtItsSiteOnceItsOpenerIsBoughtAndTheSaveKeepsIt) {
  ASSERT_FALSE(world.bridges.empty());
  const BridgeData bridge = world.bridges.front();
  // The site is a separate record from the bridge tile: the player pays at the site, and
  // completing it unlocks the tile.
  const SiteData* siteData = world.SiteForBridge(bridge.tile);
  ASSERT_NE(siteData, nullptr);
  // The tile carries two looks, the deck and the stubs, and exactly one of them is shown depending
  // on whether the bridge stands.
  platform::Transform* deck = TileAt(bridge.tile)->transform().Find("Content");
  platform::Transform* stubs = TileAt(bridge.tile)->transform().Find("Hint");
  ASSERT_TRUE(deck && stubs);
  // A function instead of a stored pointer, because the site has to be found again after each
  // restart.
  auto siteObject = [&] {
    for (BuildController* b : scene->FindObjectsOfType<BuildController>(true))
      if (b->gameObject().CompareTag("Bridge")) return b;
    // The cast gives both return statements the same type, which a lambda without a declared
    // return type needs.
    return static_cast<BuildController*>(nullptr);
  };
  BuildController* site = siteObject();
  ASSERT_NE(site, nullptr);
  platform::Transform* zone = site->transform().Find("Content/Build/Zone");
  ASSERT_NE(zone, nullptr);
  EXPECT_FALSE(TileAt(bridge.tile)->Unlocked());
  EXPECT_FALSE(deck->gameObject().activeSelf());
  EXPECT_TRUE(stubs->gameObject().activeSelf());
  EXPECT_FALSE(zone->gameObject().activeInHierarchy()) << "no site before its opener is bought";

  // Unlocking the opener makes the site available without building the bridge, which is what the
  // next two checks separate.
  TileAt(bridge.openedBy)->Unlocked(true);  // as if bought
  Frames(2);
  EXPECT_FALSE(TileAt(bridge.tile)->Unlocked()) << "the bridge is built, not laid with the tile";
  EXPECT_TRUE(zone->gameObject().activeInHierarchy());
  // Gives exactly what the site costs in each currency, so each balance must be zero once the
  // bridge stands.
  for (const auto& [id, amount] : siteData->costs) Currency(id.c_str())->SetAmmount(amount);
  Player()->transform().SetPosition(zone->position());
  ASSERT_GT(FramesUntil([&] { return TileAt(bridge.tile)->Unlocked(); }, 60 * 40), 0) << "built within 40 s";
  for (const auto& [id, amount] : siteData->costs) EXPECT_EQ(Currency(id.c_str())->Ammount(), 0) << id;
  Frames(2);
  EXPECT_TRUE(deck->gameObject().activeSelf());
  EXPECT_FALSE(stubs->gameObject().activeSelf());
  EXPECT_FALSE(zone->gameObject().activeInHierarchy()) << "the site's zone goes with it";
  // The tile across the bridge is now at the frontier.
  int beyond = 0;
  for (const auto& n : TileAt(bridge.tile)->neighbors) {
    // Skips empty slots and the side the player came from; what remains lies across the bridge.
    if (!n || n.Get() == TileAt(bridge.openedBy)) continue;
    auto* unlock = n->GetComponentInChildren<TileUnlockInteractionTrigger>(true);
    ASSERT_NE(unlock, nullptr);
    EXPECT_TRUE(unlock->costContainer->activeInHierarchy());
    ++beyond;
  }
  // Makes sure the loop above found at least one tile to check.
  EXPECT_GT(beyond, 0);

  // Five seconds cover more than two auto-save periods, so the tile and its site are both in the
  // stored document.
  Frames(60 * 5);  // auto-saves
  Restart();
  EXPECT_TRUE(TileAt(bridge.tile)->Unlocked()) << "kept in the save document";
  const auto saved = platform::Resources::ParseJson(prefs->GetString("save_data"), "save_data", nullptr);
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["entities"][world.TileId(bridge.tile)]["data"]["unlocked"], true);
  EXPECT_EQ((*saved)["entities"][siteData->id]["data"]["current_state"], 1);

  // A run that ended after storing the site but before storing the bridge
  // still finds its bridge laid at the next start.
  platform::Json lost = *saved;
  // Clears only the bridge's flag and leaves the site's record as built. The next start has to
  // unlock the tile from the site.
  lost["entities"][world.TileId(bridge.tile)]["data"]["unlocked"] = false;
  prefs->SetString("save_data", lost.dump());
  Restart();
  EXPECT_TRUE(TileAt(bridge.tile)->Unlocked());

  // A save from before bridges had sites (laid with its opener): the site stands.
  platform::Json older = *saved;
  // Starts again from the good save, not from the changed copy. Here the tile is unlocked and the
  // site has no record, the reverse of the case above.
  older["entities"].erase(siteData->id);
  prefs->SetString("save_data", older.dump());
  Restart();
  EXPECT_TRUE(TileAt(bridge.tile)->Unlocked());
  ASSERT_NE(siteObject(), nullptr);
  // The site must count as finished and take no interaction, so the player is not asked to pay for
  // a bridge that already stands.
  EXPECT_TRUE(siteObject()->GetComponent<oreworks::BuildableController>()->IsReady());
  EXPECT_FALSE(siteObject()->IsInteractable());
}

TEST_F(Island, StandingAtACoalMineMinesItAndTheOreFliesIn) {
  MineController* coal = nullptr;
  // Without a break the last matching mine is kept. Any unlocked coal mine will do.
  for (MineController* m : scene->FindObjectsOfType<MineController>())
    if (m->oreType == OreType::Coal && m->Unlocked()) coal = m;
  ASSERT_NE(coal, nullptr);
  // Two units in front of the mine's centre: near enough to mine, without standing inside the
  // rocks.
  const glm::vec3 at = coal->transform().position() + glm::vec3(0, 0, -2.0f);
  Player()->transform().SetPosition(at);
  bool swung = false;
  const int frame = FramesUntil(
      [&] {
        // Remembered across frames, since the clip need not be playing in the frame in which the
        // second coal arrives.
        swung = swung || Player()->animator->IsInState("Mining");
        return Currency("coal")->CurrentAmmount() >= 2;
      },
      60 * 10);
  ASSERT_GT(frame, 0) << "two coal within 10 s of standing at the mine";
  EXPECT_TRUE(swung) << "the miner plays the mining clip";
  EXPECT_GT(IdleManager::Instance()->CurrentXp(), 0) << "each swing's hit grants XP";
  // The hits left must have gone down, so the coal came from this mine.
  EXPECT_LT(coal->CurrentHits(), coal->hits);
}

// Standing in reach is enough: a mine that grows back while the player stands
// at it is mined again without the player stepping out and back in.
TEST_F(Island, AMineThatGrowsBackUnderAStandingPlayerIsMinedAgain) {
  MineController* coal = nullptr;
  for (MineController* m : scene->FindObjectsOfType<MineController>())
    if (m->oreType == OreType::Coal && m->Unlocked()) coal = m;
  ASSERT_NE(coal, nullptr);
  Player()->transform().SetPosition(coal->transform().position() + glm::vec3(0, 0, -2.0f));
  // Zero hits left means the mine is used up.
  ASSERT_GT(FramesUntil([&] { return coal->CurrentHits() == 0; }, 60 * 30), 0) << "exhausted";
  // Waits for the respawn time plus 3 s of slack. A respawn time of 5 s gives 480 frames.
  const int regrown = FramesUntil([&] { return coal->CurrentHits() == coal->hits; }, 60 * int(coal->respawnTime + 3));
  ASSERT_GT(regrown, 0) << "grown back";
  // The player has not been moved since the start of the test, so new hits come from staying in
  // place.
  EXPECT_GT(FramesUntil([&] { return coal->CurrentHits() < coal->hits; }, 60 * 10), 0) << "mined again";
}

TEST_F(Island, AnOrePieceThrownIntoTheSeaIsRemovedAndOneOutOfReachFliesToTheMiner) {
  const glm::vec3 sea = world.TileCenter({-3, world.rows / 2});  // three tiles west of the map
  // On a starting tile out of the player's reach (the collector would take it),
  // dropped from high enough to be still in the air when its collect delay ends
  // (like the pieces a mine throws up).
  const glm::vec3 ground = world.TileCenter(world.player.tile + TileCoord{-1, 1}) + glm::vec3(1.5f, 8, -1.5f);
  // Held through Ref, which turns false once its object is destroyed. A plain pointer could not be
  // tested after that.
  platform::Ref<platform::GameObject> lost =
      scene->Instantiate(OrePiecePrefab(world), sea + glm::vec3(0, 1, 0), {1, 0, 0, 0});
  platform::Ref<platform::GameObject> kept = scene->Instantiate(OrePiecePrefab(world), ground, {1, 0, 0, 0});
  CurrencyController* coal = Currency("coal");
  // Only the piece on land gets a currency and an amount, so the coal total can rise by that one
  // piece alone.
  kept->GetComponent<OreController>()->currency = coal;
  kept->GetComponent<OreController>()->ammount = 1;
  const float before = coal->Ammount();
  // Three seconds cover the fall, the collect delay and the flight to the player.
  Frames(60 * 3);
  EXPECT_FALSE(lost) << "gone once it sank";
  EXPECT_FALSE(kept) << "a piece out of the miner's reach is not left lying";
  EXPECT_EQ(coal->Ammount(), before + 1) << "it flew to the miner, who has it";
}

TEST_F(Island, TradePostTurnsEachOreIntoMoneyWhileThePlayerStandsAtIt) {
  auto posts = scene->FindObjectsOfType<TradeController>();
  ASSERT_EQ(posts.size(), world.tradePosts.size());
  std::set<std::string> sold;
  // Each recipe must take a single ore and pay in money. The price calculation further down relies
  // on this when it reads the first input.
  for (const FromToAmmount& r : posts[0]->fromToAmmounts) {
    ASSERT_EQ(r.FromAmmounts().size(), 1u);
    sold.insert(r.FromAmmounts()[0].currency->Id());
    EXPECT_EQ(r.ToAmmount().currency->Id(), "money");
  }
  // A set ignores order and hides duplicates; the row count on the next line is compared with the
  // full list of recipes.
  EXPECT_EQ(sold, (std::set<std::string>{"coal", "copper_ore", "iron_ore"}));
  EXPECT_EQ(posts[0]->itemsContainer->transform().childCount(), posts[0]->fromToAmmounts.size()) << "one sign row each";

  // Standing at the post with coal sells it by the coal recipe.
  const FromToAmmount* coalRecipe = nullptr;
  for (const FromToAmmount& r : posts[0]->fromToAmmounts)
    if (r.FromAmmounts()[0].currency->Id() == "coal") coalRecipe = &r;
  ASSERT_NE(coalRecipe, nullptr);
  // Money received divided by coal given. A recipe of 2 coal for 3 money gives 1.5 per coal, so 20
  // coal must bring in 30.
  const float price = coalRecipe->ToAmmount().ammount / coalRecipe->FromAmmounts()[0].ammount;  // money per coal
  Currency("coal")->SetAmmount(20);
  Frames(1);  // validated: the post can trade when the player arrives
  // Only the difference is checked at the end, so the starting money does not matter.
  const float moneyBefore = Currency("money")->Ammount();
  auto* zone = posts[0]->GetComponentInChildren<InteractionTrigger>();
  ASSERT_NE(zone, nullptr);
  ASSERT_TRUE(zone->gameObject().activeInHierarchy()) << "a post on an open tile";
  Player()->transform().SetPosition(zone->transform().position());
  const int frame = FramesUntil([&] { return Currency("coal")->Ammount() <= 0; }, 60 * 20);
  ASSERT_GT(frame, 0) << "all coal sold within 20 s";
  EXPECT_FLOAT_EQ(Currency("money")->Ammount() - moneyBefore, 20 * price);
}

TEST_F(Island, LevelUpButtonOpensThePopupWhoseButtonsBuyAnUpgrade) {
  auto* hud = GameManager::Instance()->InterfaceManager().Get();
  ASSERT_NE(hud, nullptr);
  // Hidden while the player lacks the experience for the next level.
  EXPECT_FALSE(hud->levelUpButton->gameObject().activeSelf());
  // Adds the full amount the current level asks for, enough to level up from any starting value.
  IdleManager::Instance()->AddXp(IdleManager::Instance()->CurrentLevelXp());
  Frames(1);
  ASSERT_TRUE(hud->levelUpButton->gameObject().activeInHierarchy());
  hud->levelUpButton->Press();
  // The popup fades in, so its opacity is checked after 50 frames, a little under a second.
  Frames(50);
  ASSERT_GT(LevelUpPopup::Instance()->overlay->alpha, 0.99f);

  IdleFramework::UpgradeController* upgrade = Player()->miningSpeedUpgrade.Get();
  // Exactly the price, set before the button is looked at, so that the purchase can be paid for.
  Currency("money")->SetAmmount(upgrade->CurrentPrice());
  Frames(2);
  platform::GameObject* buy = nullptr;
  // The upgrade button is found by the name the HUD builder gives it. It is searched for after the
  // popup has opened.
  for (auto* b : scene->FindObjectsOfType<platform::Button>())
    if (b->gameObject().name() == hud::kUpgradeMining) buy = &b->gameObject();
  ASSERT_NE(buy, nullptr);
  ASSERT_TRUE(buy->GetComponent<platform::Button>()->IsInteractable());
  buy->GetComponent<platform::Button>()->Press();
  Frames(50);
  EXPECT_EQ(upgrade->CurrentLevel(), 1);
  EXPECT_EQ(IdleManager::Instance()->CurrentLevel(), 1) << "buying closed the popup, which levelled up";
  EXPECT_LT(LevelUpPopup::Instance()->overlay->alpha, 0.01f);
}

}  // namespace

// ----------------------------------------------------------------- storages --

namespace {
// Null when there is no such object or it carries no storage component.
StorageController* StorageNamed(platform::Scene& s, const std::string& id) {
  platform::GameObject* go = s.Find("Storage " + id);
  return go ? go->GetComponent<StorageController>() : nullptr;
}
// Visible means active together with all its parents. A null transform counts as not shown.
bool Shown(const platform::Transform* t) { return t && t->gameObject().activeInHierarchy(); }
}  // namespace

// The first storage is put up at a site the player pays for; until it stands
// there is no storage zone and no worker can be hired.
TEST_F(Island, TheFirstStorageIsBuiltAtACheapSiteBeforeAnyoneIsHired) {
  const StorageData& data = world.storages.front();
  // The site is an index into the world's list of sites; a negative value means the storage has
  // none.
  ASSERT_GE(data.site, 0) << "the first storage is built at a site";
  const SiteData& siteData = world.sites[size_t(data.site)];
  float price = 0;
  // Any currency other than money adds a billion, so the limit below fails if the site asks for
  // anything else. A cost of 10 money gives 10, while 10 money and 1 coal give about a billion.
  for (const auto& [id, amount] : siteData.costs) price += id == "money" ? amount : 1e9f;
  EXPECT_LE(price, 20) << "paid in money, cheap";
  StorageController* storage = StorageNamed(*scene, data.id);
  ASSERT_NE(storage, nullptr);
  auto* site = storage->GetComponent<BuildController>();
  ASSERT_NE(site, nullptr);
  EXPECT_TRUE(storage->gameObject().CompareTag("Building"));
  platform::Transform* siteZone = storage->transform().Find(kSiteZonePath);
  platform::Transform* storageZone = storage->transform().Find(kStorageZonePath);
  EXPECT_TRUE(Shown(siteZone));
  EXPECT_FALSE(Shown(storageZone));
  EXPECT_FALSE(storage->Built());
  // Far more money than the site costs, so a lack of money cannot be why hiring is still locked.
  Currency("money")->SetAmmount(1000);
  Frames(2);
  EXPECT_FALSE(storage->worker1Upgrade->Unlocked()) << "no hiring before it stands";

  // Paid in part: the floor and walls stand, the roof and sign wait.
  const float part = std::ceil(price * 0.6f);
  Currency("money")->SetAmmount(part);
  Player()->transform().SetPosition(siteZone->position());
  ASSERT_GT(FramesUntil([&] { return site->paid >= part; }, 60 * 20), 0);
  // The parts drop in one after another, so this waits well beyond the moment of payment for those
  // already paid for.
  Frames(60 * 8);
  // Reads a part's height scale: 1 when it stands, 0 while it waits. A missing part gives -1,
  // which fails either check.
  auto scaleOf = [&](const char* name) {
    const platform::Transform* t = storage->transform().Find(std::string("Content/Stages/") + name);
    return t ? t->localScale().y : -1.f;
  };
  EXPECT_NEAR(scaleOf("Floor"), 1, 1e-3f);
  EXPECT_NEAR(scaleOf("Walls"), 1, 1e-3f);
  EXPECT_EQ(scaleOf("Roof"), 0) << "the parts drop in in order";
  EXPECT_EQ(scaleOf("Sign"), 0);
  EXPECT_FALSE(storage->Built());

  // The first part has been used up, so this sets just the remainder. The player still stands in
  // the zone, and paying goes on without a new step in.
  Currency("money")->SetAmmount(price - part);
  ASSERT_GT(FramesUntil([&] { return storage->Built(); }, 60 * 30), 0) << "built within 30 s";
  EXPECT_EQ(Currency("money")->Ammount(), 0);
  Frames(2);
  // The two zones swap: the site's goes away and the storage's own takes its place.
  EXPECT_FALSE(Shown(siteZone));
  EXPECT_TRUE(Shown(storageZone));
  for (const char* name : {"Floor", "Walls", "Roof", "Sign"}) EXPECT_NEAR(scaleOf(name), 1, 1e-3f) << name;
  EXPECT_TRUE(storage->worker1Upgrade->Unlocked());
  // Taken after the building was finished, so a second grant on loading would make the amounts
  // differ.
  const float xp = IdleManager::Instance()->CurrentXp();

  Frames(60 * 3);  // auto-saves
  Restart();
  storage = StorageNamed(*scene, data.id);
  Frames(2);
  EXPECT_TRUE(storage->Built()) << "kept in the storage's record";
  EXPECT_TRUE(Shown(storage->transform().Find(kStorageZonePath)));
  EXPECT_EQ(IdleManager::Instance()->CurrentXp(), xp) << "its experience is granted once";
}

// A save made before the first storage had a site, with a worker hired
// there: the storage still stands at the next start (its site completes).
TEST_F(Island, AStorageInUseFromBeforeItHadASiteStandsAtOnce) {
  const StorageData& data = world.storages.front();
  StorageController* storage = StorageNamed(*scene, data.id);
  ASSERT_FALSE(storage->Built());
  // The worker's level is kept under its own preference key, apart from the save document. This
  // imitates a hired worker without any record of a built site.
  prefs->SetInt(data.id + "_worker1_level", 1);
  Restart();
  storage = StorageNamed(*scene, data.id);
  Frames(2);
  EXPECT_TRUE(storage->Built());
  EXPECT_TRUE(Shown(storage->transform().Find(kStorageZonePath)));
  // The hired worker must be there as well, not just the building.
  EXPECT_TRUE(storage->worker1->gameObject().activeSelf());
}

// A house built at a site counts into the houses once it stands, once for good.
TEST_F(Island, AHouseBuiltAtASiteCountsOnceItStands) {
  BuildController* house = nullptr;
  // Both conditions are needed: the tag picks out houses, and the visible site zone leaves out
  // those already standing or on locked land.
  for (auto* b : scene->FindObjectsOfType<BuildController>(true))
    if (b->gameObject().CompareTag("House") && Shown(b->transform().Find(kSiteZonePath))) house = b;
  ASSERT_NE(house, nullptr) << "a house site on the starting land";
  const float before = Currency("houses")->Ammount();
  Frames(10);
  // The house object exists from the start, so this makes sure that being placed in the world is
  // not enough to be counted.
  EXPECT_EQ(Currency("houses")->Ammount(), before) << "not while it is a site";
  // Finishes the site directly, without payment.
  house->BuildComplete(false);
  Frames(2);
  EXPECT_EQ(Currency("houses")->Ammount(), before + 1);
  // Time for an auto-save, so the restart loads a world in which the house is already built and
  // counted.
  Frames(60 * 3);
  Restart();
  Frames(3);
  EXPECT_EQ(Currency("houses")->Ammount(), before + 1) << "counted once, not at every start";
}

TEST_F(Island, StoragesHaveThreeWorkersOverSeveralOresDropOffsClearOfEveryZoneAndAHouse) {
  ASSERT_GE(world.storages.size(), 2u);
  EXPECT_TRUE(world.KindAt(world.storages.front().tile).unlocked) << "the first stands on the starting land";
  size_t houses = 0;
  std::vector<std::pair<glm::vec3, float>> zones;
  // Collects the centre and radius of the zones. Triggers without a sphere are left out, as there
  // is no radius to compare with.
  for (auto* trigger : scene->FindObjectsOfType<InteractionTrigger>(true))
    if (auto* sphere = trigger->GetComponent<platform::SphereCollider>())
      zones.emplace_back(trigger->transform().position(), sphere->radius());
  for (const StorageData& data : world.storages) {
    StorageController* storage = StorageNamed(*scene, data.id);
    ASSERT_NE(storage, nullptr) << data.id;
    EXPECT_TRUE(storage->gameObject().activeInHierarchy()) << "built active, so it gets its saved record";
    std::set<std::string> ores;
    for (WorkerController* w : {storage->worker1.Get(), storage->worker2.Get(), storage->worker3.Get()}) {
      ASSERT_NE(w, nullptr);
      // The workers exist from the start but stay switched off until they are hired.
      EXPECT_FALSE(w->gameObject().activeSelf()) << "not hired at first";
      EXPECT_FALSE(w->mines.empty());
      // Gathered over all three workers, so the storage as a whole has to reach several ores, not
      // each worker.
      for (const auto& m : w->mines) ores.insert(m->Currency()->Id());
      const glm::vec3 drop = w->transform().position();
      for (const auto& [at, radius] : zones) {
        // The unlock zone of the tile under the drop-off is gone once a worker can stand there.
        const bool ownTile = std::abs(at.x - drop.x) < world.tileSize * 0.5f &&
                             std::abs(at.z - drop.z) < world.tileSize * 0.5f && radius == UnlockZoneRadius(world);
        // Two things must hold to skip a zone: its centre is within half a tile of the drop-off on
        // both axes, and its radius is that of an unlock zone. Other zones on the same tile are
        // still checked.
        if (ownTile) continue;
        EXPECT_GT(glm::distance(glm::vec2(drop.x, drop.z), glm::vec2(at.x, at.z)), radius)
            << data.id << ": a drop-off point inside a zone at " << at.x << "," << at.z;
      }
      glm::vec3 onMesh;
      // Looks for walkable ground within 0.3 units of the drop-off. A storage on a locked tile is
      // excused, because navigation is switched off there until the tile is bought.
      EXPECT_TRUE(scene->GetSystem<platform::NavigationSystem>().SamplePosition(drop, 0.3f, onMesh) ||
                  !TileAt(data.tile)->Unlocked())
          << "drop-off on walkable ground";
    }
    EXPECT_GT(ores.size(), 1u) << data.id << ": its workers reach more than one ore";
    houses += data.houses.size();
  }
  EXPECT_GE(houses, 2u);
}

TEST_F(Island, AWorkerHiredAtTheFirstStorageMinesCoalAndBringsItBack) {
  StorageController* storage = StorageNamed(*scene, world.storages.front().id);
  ASSERT_NE(storage, nullptr);
  // Finishes the building directly, since hiring stays locked until the storage stands.
  storage->site->buildController->BuildComplete(false);
  auto* hire = storage->worker1Upgrade.Get();
  Frames(2);
  EXPECT_FALSE(storage->worker2Upgrade->Unlocked()) << "the second slot waits for the first";
  // Enough for the first worker at the current price.
  Currency("money")->SetAmmount(hire->CurrentPrice());
  Frames(1);
  // The player at the storage: the popup opens a second later with the slots.
  Player()->transform().SetPosition(storage->transform().Find(kStorageZonePath)->position());
  // Up to 200 frames, a little over 3 s, for the opening delay and the fade.
  ASSERT_GT(FramesUntil([&] { return StoragePopup::Instance()->overlay->alpha > 0.99f; }, 200), 0);
  EXPECT_EQ(StoragePopup::Instance()->Storage(), storage);
  auto* slot = StoragePopup::Instance()->worker1UpgradeButton.Get();
  EXPECT_TRUE(slot->Locked());
  ASSERT_TRUE(slot->button->IsInteractable());
  // Runs the slot's purchase directly. The assertion before it has already shown that the button
  // could be pressed.
  slot->Execute();
  Frames(2);
  EXPECT_EQ(hire->CurrentLevel(), 1);
  EXPECT_TRUE(storage->worker1->gameObject().activeSelf());
  EXPECT_FALSE(slot->Locked());
  EXPECT_GT(StoragePopup::Instance()->overlay->alpha, 0.99f) << "a purchase leaves the popup open";

  // Walk away so the storage fills; the worker mines and comes back.
  Player()->transform().SetPosition(world.TileCenter(world.player.tile));
  WorkerController* worker = storage->worker1.Get();
  bool walked = false, swung = false;
  const int frame = FramesUntil(
      [&] {
        // Both flags collect what was seen in any frame, as the worker is neither walking nor
        // swinging when the load arrives. A sideways speed is enough to count as walking.
        walked = walked || worker->agent->velocity().x != 0;
        swung = swung || worker->animator->IsInState("Mining");
        // A full load for this worker, so a few pieces are not enough.
        return storage->Held("coal") >= worker->maxAmmount;
      },
      60 * 90);
  ASSERT_GT(frame, 0) << "a load of coal within 90 s";
  EXPECT_TRUE(walked);
  EXPECT_TRUE(swung);
}

TEST_F(Island, EmptyingAStorageIsSavedAtOnceAndAHouseCountsOnlyOnce) {
  StorageController* storage = StorageNamed(*scene, world.storages.front().id);
  const float houses = Currency("houses")->Ammount();
  EXPECT_GE(houses, 1) << "the first storage's house stands on the starting land";
  Frames(60 * 3);  // auto-saves
  // Added after the first auto-saves and followed by 3 s more, so the stored document holds 7
  // before the storage is emptied. A zero found later can then only come from a save made after
  // emptying.
  storage->AddAvailableAmmount(Currency("coal"), 7);
  Frames(60 * 3);
  // Empties the storage into the player's account, without walking the player there.
  storage->Interact();
  Frames(3);
  EXPECT_EQ(Currency("coal")->Ammount(), 7);
  int flying = 0;  // gain icons of coal on their way to the HUD
  // Icons are told apart by their sprite, so gains of other currencies in flight are not counted.
  for (auto* r : scene->FindObjectsOfType<platform::RectTransform>())
    if (r->gameObject().name() == "CurrencyParticle")
      if (auto* image = r->GetComponentInChildren<platform::Image>(true))
        flying += image->sprite == Currency("coal")->Icon();
  EXPECT_EQ(flying, 1) << "the emptied coal flies to the HUD";
  auto* save = GameManager::Instance()->SaveImplementation();
  // At most 30 frames, half a second of play. The sleeps give the background save real time to
  // finish.
  for (int i = 0; i < 30 && save->IsSaving(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Frames(1);
  }
  const auto saved = platform::Resources::ParseJson(prefs->GetString("save_data"), "save_data", nullptr);
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["entities"][world.storages.front().savedEntityId]["data"]["storage_coal"], 0)
      << "the emptied storage is stored with the payment, not at the next auto-save";

  Restart();
  Frames(2);
  EXPECT_EQ(Currency("houses")->Ammount(), houses) << "a house is counted once, not at every start";
  // The emptied storage must also load as empty, or the same coal could be collected again.
  EXPECT_EQ(StorageNamed(*scene, world.storages.front().id)->Held("coal"), 0);
}

TEST_F(Island, BuyingATileSwitchesItsNavigationAreaOn) {
  const TileCoord bought = FrontierMoneyTile();
  // Navigation areas are numbered row by row: with 5 columns, the tile {3, 2} has key 2 * 5 + 3 =
  // 13.
  const int key = bought.y * world.columns + bought.x;
  auto& nav = scene->GetSystem<platform::NavigationSystem>();
  // If the mesh were not built, the check that no path exists would mean nothing.
  ASSERT_TRUE(nav.IsBuilt());
  EXPECT_FALSE(nav.IsAreaEnabled(key));
  std::vector<glm::vec3> corners;
  const glm::vec3 start = world.TileCenter(world.player.tile), there = world.TileCenter(bought);
  EXPECT_FALSE(nav.CalculatePath(start, there, corners)) << "locked ground is not walked";
  // Changes the tile's state alone; switching the area on has to follow from that.
  TileAt(bought)->Unlocked(true);
  Frames(1);
  EXPECT_TRUE(nav.IsAreaEnabled(key));
  // The same two points as before, so the opened tile is what makes the path possible.
  EXPECT_TRUE(nav.CalculatePath(start, there, corners));
}

// The UI is laid out only where something changed: an idle island (HUD,
// price labels, signs) costs the layout pass nothing, and a changed money
// label lays out again only what holds it.
TEST_F(Island, AnIdleIslandLaysNothingOutAndAChangedLabelOnlyWhatHoldsIt) {
  platform::UISystem& ui = scene->GetSystem<platform::UISystem>();
  // One second for the first layouts and start-up changes to finish before the counters are read.
  Frames(60);
  // A copy of running totals. If the totals are equal later, no layout work was done in between.
  const platform::UISystem::LayoutWork settled = ui.layoutWork();
  Frames(30);
  EXPECT_EQ(ui.layoutWork().rebuilds, settled.rebuilds);
  EXPECT_EQ(ui.layoutWork().rects, settled.rects) << "no rect computed by the layout in an idle frame";

  // Large enough to change the text of the label, which a tiny change might not do.
  Currency("money")->SetAmmount(Currency("money")->Ammount() + 12345);
  Frames(1);
  EXPECT_GT(ui.layoutWork().rebuilds, settled.rebuilds) << "the new label is laid out";
  // A new baseline after the label's own layout, so the last check sees only work that would go on
  // afterwards.
  const platform::UISystem::LayoutWork changed = ui.layoutWork();
  Frames(10);
  EXPECT_EQ(ui.layoutWork().rects, changed.rects) << "and settles at once";
}
