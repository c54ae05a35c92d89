// The bot plays whatever currencies the world file defines: a fourth one is
// reported and traded with no code of its own; it rides the railway when
// that saves walking; a mine it cannot get to is given up and tried again
// later; once only the wonder is left it carries none of the wonder's ore to
// the market; its seed changes how it plays, the same seed plays the same game.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/Autoplay.h"
#include "content/Island.h"
#include "content/WorldData.h"
#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "mining/MineController.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/spline.h"
#include "player/PlayerController.h"
#include "services/HapticsManager.h"
#include "world/BuildableController.h"
#include "world/RailwayStationController.h"
#include "world/TileController.h"
#include "world/TileUnlockInteractionTrigger.h"
#include "world/WonderUnlockController.h"

#include "support/FreshIsland.h"

using platform::Json;

TEST(AutoplayBot, PlaysAWorldWithAFourthCurrency) {
  std::string error;
  std::optional<Json> json = platform::Resources::LoadJson("world", &error);
  ASSERT_TRUE(json) << error;
  (*json)["currencies"].push_back({{"id", "tin_ore"}, {"title", "Tin ore"}, {"icon", "coin"}, {"startingAmmount", 30}});
  Json recipe;
  recipe["from"] = Json::array({Json::array({"tin_ore", 1})});
  recipe["to"] = Json::array({"money", 4});
  (*json)["tradePosts"][0]["recipes"].push_back(recipe);
  std::optional<oreworks::WorldData> world = oreworks::ParseWorldData(*json, "world", &error);
  ASSERT_TRUE(world) << error;

  auto island = testing_support::BuildFreshIsland(*world);
  auto& scene = island.scene;
  {
    oreworks::app::AutoplayBot bot(*scene, *world);
    for (int frame = 0; frame < 60 * 90; ++frame) {
      bot.BeforeFrame();
      scene->Step(1.f / 60.f);
      bot.AfterFrame();
    }
    const Json report = Json::parse(bot.Report().ToJson());
    ASSERT_TRUE(report.contains("tin_ore")) << report.dump();
    EXPECT_EQ(report["start"]["tin_ore"].get<float>(), 30) << "the starting grant";
    EXPECT_LT(report["tin_ore"].get<float>(), 30) << "sold at the trade post like any ore";
    for (const char* id : {"money", "coal", "copper_ore", "iron_ore"}) EXPECT_TRUE(report.contains(id)) << id;
  }
  scene.reset();
  oreworks::HapticsManager::ResetApplicationState();
}

// With the line open and ore to sell at the market far to the west, the bot
// standing at the east station rides rather than walks, and counts the ride.
TEST(AutoplayBot, RidesTheOpenLineTowardsAFarGoalAndReportsIt) {
  std::string error;
  std::optional<oreworks::WorldData> world = oreworks::LoadWorldData("world", &error);
  ASSERT_TRUE(world) << error;
  auto island = testing_support::BuildFreshIsland(*world);
  auto& scene = island.scene;
  scene->Step(1.f / 60.f);
  for (auto* tile : scene->FindObjectsOfType<oreworks::TileController>(true)) tile->Unlocked(true);
  auto stations = scene->FindObjectsOfType<oreworks::RailwayStationController>(true);
  ASSERT_EQ(stations.size(), 2u);
  for (auto* station : stations)
    station->GetComponent<oreworks::BuildableController>()->CurrentState(oreworks::BuildableController::State::Ready);
  oreworks::RailwayStationController* east =
      stations[0]->transform().position().x > stations[1]->transform().position().x ? stations[0] : stations[1];
  auto* player = scene->FindObjectOfType<oreworks::PlayerController>();
  IdleFramework::IdleManager::Instance()->GetCurrency("coal")->SetAmmount(300);
  IdleFramework::IdleManager::Instance()->GetCurrency("money")->SetAmmount(0);
  for (int i = 0; i < 90; ++i) scene->Step(1.f / 60.f);  // the carts drop in
  player->transform().SetPosition(east->LeavePosition()->position());
  {
    oreworks::app::AutoplayBot bot(*scene, *world);
    for (int frame = 0; frame < 60 * 40 && bot.Report().rides == 0; ++frame) {
      bot.BeforeFrame();
      scene->Step(1.f / 60.f);
      bot.AfterFrame();
    }
    const Json report = Json::parse(bot.Report().ToJson());
    EXPECT_EQ(report["rides"].get<int>(), 1) << report.dump();
    EXPECT_GE(report["first_ride_seconds"].get<double>(), 0);
    EXPECT_FALSE(report["wonder_unlocked"].get<bool>());
    ASSERT_EQ(report["region_seconds"].size(), world->regions.size());
    EXPECT_EQ(report["region_seconds"][0].get<double>(), 0) << "the start island is open from the start";
    EXPECT_EQ(report["region_seconds"].back().get<double>(), 0) << "every tile was bought before the bot came";
  }
  scene.reset();
  oreworks::HapticsManager::ResetApplicationState();
}

namespace {

// The shipped island with its iron selling for a fortune, so the bot wants
// iron above all and money earned tells whether it got any; no bot yet.
struct IronRush {
  std::optional<oreworks::WorldData> world;
  std::unique_ptr<platform::Prefs> prefs = platform::Prefs::InMemory();
  std::unique_ptr<platform::Scene> scene;

  IronRush() {
    std::string error;
    std::optional<Json> json = platform::Resources::LoadJson("world", &error);
    EXPECT_TRUE(json) << error;
    for (Json& recipe : (*json)["tradePosts"][0]["recipes"])
      if (recipe["from"][0][0] == "iron_ore") recipe["to"][1] = 1000;
    world = oreworks::ParseWorldData(*json, "world", &error);
    EXPECT_TRUE(world) << error;
    platform::Random::Seed(1);
    scene = std::make_unique<platform::Scene>(prefs.get());
    scene->SetRealtimeFollowsFrames(true);
    oreworks::HapticsManager::ResetApplicationState();
    oreworks::BuildIsland(*scene, *world);
    scene->Step(1.f / 60.f);
  }
  ~IronRush() {
    scene.reset();
    oreworks::HapticsManager::ResetApplicationState();
  }
  void Play(oreworks::app::AutoplayBot& bot, double seconds) {
    for (int frame = 0; frame < int(seconds * 60); ++frame) {
      bot.BeforeFrame();
      scene->Step(1.f / 60.f);
      bot.AfterFrame();
    }
  }
  float Held(const char* id) const { return IdleFramework::IdleManager::Instance()->GetCurrency(id)->Ammount(); }
};

}  // namespace

// An iron mine on a tile bought out of reach, locked tiles all around it:
// there is no way there. The bot gives it up and mines the coal it can get
// to. Once the tiles between are bought it comes back to the iron, but only
// after the pause that follows giving up.
TEST(AutoplayBot, GivesUpAMineItCannotGetToAndTriesItAgainLater) {
  IronRush game;
  oreworks::app::AutoplayMap map(*game.scene, *game.world);
  map.TileAt({7, 1})->Unlocked(true);
  game.scene->Step(1.f / 60.f);
  oreworks::MineController* iron = nullptr;
  for (auto* mine : game.scene->FindObjectsOfType<oreworks::MineController>(true))
    if (mine->Unlocked() && mine->Currency() && mine->Currency()->Id() == "iron_ore") iron = mine;
  ASSERT_NE(iron, nullptr) << "the far tile holds an iron mine";
  {
    oreworks::app::AutoplayBot bot(*game.scene, *game.world, 1);
    game.Play(bot, 40);
    EXPECT_GE(bot.Report().firstMineSeconds, 0) << "it mined what it could get to instead of standing";
    EXPECT_LT(bot.Report().moneyEarned, 1000) << "no iron";

    for (const oreworks::TileCoord between : {oreworks::TileCoord{5, 2}, {5, 1}, {6, 1}})
      map.TileAt(between)->Unlocked(true);
    game.Play(bot, oreworks::app::AutoplayBot::kRetrySeconds - 40 - 5);
    EXPECT_LT(bot.Report().moneyEarned, 1000) << "left alone for a while after giving up";
    game.Play(bot, 60);
    EXPECT_GT(game.Held("iron_ore") + bot.Report().moneyEarned / 1000, 1) << "tried again, and now there is a way";
  }
}

// The map keeps its search's scratch from one path to the next: a search
// after others (one of them finding no way) finds what a fresh map finds.
TEST(AutoplayBot, APathSearchFindsTheSameWayAfterOtherSearches) {
  IronRush game;
  const oreworks::WorldData& world = *game.world;
  auto at = [&](oreworks::TileCoord c, glm::vec2 offset = {0, 0}) {
    const glm::vec3 p = world.TileCenter(c);
    return glm::vec2(p.x, p.z) + offset;
  };
  const glm::vec2 home = at(world.player.tile, {-1.3f, 0.6f});
  const glm::vec2 around = at(world.player.tile + oreworks::TileCoord{1, 0}, {1.1f, -1.7f});
  const glm::vec2 cutOff = at({7, 1});  // a locked tile with locked tiles between
  const std::pair<glm::vec2, glm::vec2> queries[] = {{home, around}, {home, cutOff},   {around, home},
                                                     {home, around}, {around, around}, {around, home}};
  oreworks::app::AutoplayMap kept(*game.scene, world);
  for (const auto& [from, to] : queries) {
    const oreworks::app::AutoplayMap fresh(*game.scene, world);
    EXPECT_EQ(kept.FindPath(from, to), fresh.FindPath(from, to));
  }
  EXPECT_GT(kept.FindPath(home, around).size(), 1u) << "a way round something, not a single step";
  EXPECT_TRUE(kept.FindPath(home, cutOff).empty());
}

// Every tile bought (the sites still to build), the wonder waiting for iron
// ore: the market would take the iron with the coal, so the bot sells nothing
// and mines on. With a tile still to buy it goes to sell as before.
TEST(AutoplayBot, CarriesNoOreToTheMarketOnceOnlyTheWonderIsLeft) {
  for (const bool tileLeft : {false, true}) {
    SCOPED_TRACE(tileLeft ? "a tile still to buy" : "only the wonder left");
    IronRush game;
    auto* player = game.scene->FindObjectOfType<oreworks::PlayerController>();
    oreworks::TileUnlockInteractionTrigger* keep = nullptr;
    for (auto* t : game.scene->FindObjectsOfType<oreworks::TileUnlockInteractionTrigger>(true))
      if (tileLeft && !keep && t->Currency() && t->Currency()->Id() == "money" &&
          glm::distance(t->transform().position(), player->transform().position()) > 20)
        keep = t;
    for (auto* tile : game.scene->FindObjectsOfType<oreworks::TileController>(true))
      if (!keep || tile != keep->tile.Get()) tile->Unlocked(true);
    IdleFramework::IdleManager::Instance()->GetCurrency("iron_ore")->SetAmmount(100);
    IdleFramework::IdleManager::Instance()->GetCurrency("coal")->SetAmmount(300);
    IdleFramework::IdleManager::Instance()->GetCurrency("money")->SetAmmount(0);
    game.scene->Step(1.f / 60.f);
    auto* wonder = game.scene->FindObjectOfType<oreworks::WonderUnlockController>(true);
    ASSERT_TRUE(wonder && wonder->gameObject().activeInHierarchy() && !wonder->unlocked);
    ASSERT_GT(wonder->initialAmmount, 100);
    ASSERT_EQ(wonder->ammount.currency->Id(), "iron_ore");
    oreworks::app::AutoplayBot bot(*game.scene, *game.world, 1);
    game.Play(bot, 40);
    EXPECT_GE(bot.Report().firstMineSeconds, 0);
    if (tileLeft) {
      EXPECT_LT(game.Held("coal"), 300) << "sold";
    } else {
      EXPECT_LT(bot.Report().moneyEarned, 1000) << "no iron sold";
      EXPECT_GE(game.Held("coal"), 300) << "no trip to the market, which would have taken the iron too";
    }
  }
}

namespace {

// Two minutes of a fresh island played by a bot of this seed (the game's own
// random numbers seeded alike every time): the report at the end.
std::string TwoMinutesOf(uint64_t seed) {
  std::string error;
  std::optional<oreworks::WorldData> world = oreworks::LoadWorldData("world", &error);
  EXPECT_TRUE(world) << error;
  if (!world) return "";
  auto island = testing_support::BuildFreshIsland(*world);
  auto& scene = island.scene;
  std::string report;
  {
    oreworks::app::AutoplayBot bot(*scene, *world, seed);
    for (int frame = 0; frame < 60 * 120; ++frame) {
      bot.BeforeFrame();
      scene->Step(1.f / 60.f);
      bot.AfterFrame();
    }
    report = bot.Report().ToJson();
  }
  scene.reset();
  oreworks::HapticsManager::ResetApplicationState();
  return report;
}

}  // namespace

TEST(AutoplayBot, TheSameSeedPlaysTheSameGameAnotherSeedAnotherOne) {
  const std::string first = TwoMinutesOf(5);
  EXPECT_EQ(TwoMinutesOf(5), first);
  EXPECT_NE(TwoMinutesOf(6), first);
}
