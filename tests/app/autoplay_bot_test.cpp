// The bot plays whatever currencies the world file defines: a fourth one is
// reported and traded with no code of its own; it rides the railway when
// that saves walking.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/Autoplay.h"
#include "content/Island.h"
#include "content/WorldData.h"
#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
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

  platform::Random::Seed(1);
  auto prefs = platform::Prefs::InMemory();
  auto scene = std::make_unique<platform::Scene>(prefs.get());
  scene->SetRealtimeFollowsFrames(true);
  oreworks::HapticsManager::ResetApplicationState();
  oreworks::BuildIsland(*scene, *world);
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
  platform::Random::Seed(1);
  auto prefs = platform::Prefs::InMemory();
  auto scene = std::make_unique<platform::Scene>(prefs.get());
  scene->SetRealtimeFollowsFrames(true);
  oreworks::HapticsManager::ResetApplicationState();
  oreworks::BuildIsland(*scene, *world);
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
