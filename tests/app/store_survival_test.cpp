// The game on a preference store it cannot trust: values that make no sense,
// power cuts in the middle of play, and the bot far off the map.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>

#include "app/Autoplay.h"
#include "app/AutoplayMap.h"
#include "app/Startup.h"
#include "mining/OreController.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "support/IntegrityCheck.h"
#include "support/TestVfs.h"

using testing_support::IntegrityCheck;

namespace {

namespace fs = std::filesystem;
constexpr float kFrame = 1.f / 60.f;

std::shared_ptr<const oreworks::WorldData> World() {
  static std::shared_ptr<const oreworks::WorldData> world = oreworks::app::LoadWorld();
  return world;
}

// The island on `prefs`, as the headless runner builds it.
std::unique_ptr<platform::Scene> Island(platform::Prefs& prefs) {
  auto scene = std::make_unique<platform::Scene>(&prefs);
  scene->SetRealtimeFollowsFrames(true);
  oreworks::app::BuildGame(*scene, World());
  const platform::Screen& screen = platform::Screen::Of(*scene);
  if (platform::Camera* camera = platform::Camera::main(*scene)) camera->SetPixelSize(screen.width, screen.height);
  return scene;
}

TEST(StoreSurvival, StoredValuesThatMakeNoSenseAreReplacedAndPlayGoesOn) {
  ASSERT_TRUE(World());
  auto prefs = platform::Prefs::InMemory();
  prefs->SetInt("onboarding", 0);
  prefs->SetFloat("money_ammount", std::numeric_limits<float>::quiet_NaN());
  prefs->SetFloat("coal_ammount", -1e30f);
  prefs->SetFloat("copper_ore_ammount", std::numeric_limits<float>::infinity());
  prefs->SetFloat("player_xp", std::numeric_limits<float>::quiet_NaN());
  prefs->SetInt("player_level", std::numeric_limits<int>::max());
  prefs->SetInt("mining_prowess_level", 1'000'000'000);  // ore pieces per hit beyond any count
  platform::LogCapture log;
  auto scene = Island(*prefs);
  oreworks::app::AutoplayBot bot(*scene, *World());
  size_t mostPieces = 0;
  for (int f = 0; f < 1800; ++f) {
    bot.BeforeFrame();
    scene->Step(kFrame);
    bot.AfterFrame();
    mostPieces = std::max(mostPieces, scene->FindObjectsOfType<oreworks::OreController>().size());
  }
  const oreworks::app::AutoplayState s = bot.State();
  for (const char* key : {"money_ammount", "coal_ammount", "copper_ore_ammount", "player_xp"}) {
    SCOPED_TRACE(key);
    const float v = prefs->GetFloat(key, -1);
    EXPECT_TRUE(std::isfinite(v) && v >= 0) << v;
    EXPECT_EQ(log.Count(platform::LogLevel::Warning, key), 1) << "named once";
  }
  EXPECT_GT(bot.Report().oreCollected, 0) << "ore can be collected again";
  float held = 0;
  for (const auto& h : s.held) held += h.amount;
  EXPECT_GT(held, 0.f);
  EXPECT_LE(prefs->GetInt("player_level"), 1'000'000);
  EXPECT_LE(prefs->GetInt("mining_prowess_level"), 1'000'000);
  EXPECT_LT(mostPieces, 200u) << "pieces per hit are capped";
}

TEST(StoreSurvival, TheBotsMapTakesPointsFarOffTheMap) {
  ASSERT_TRUE(World());
  auto prefs = platform::Prefs::InMemory();
  auto scene = Island(*prefs);
  scene->Step(kFrame);
  oreworks::app::AutoplayMap map(*scene, *World());
  const float far = 1e30f, nan = std::numeric_limits<float>::quiet_NaN();
  for (glm::vec2 p : {glm::vec2(far, -far), glm::vec2(-far, far), glm::vec2(nan, 0), glm::vec2(3e9f, 3e9f)}) {
    EXPECT_FALSE(map.Walkable(p));
    const glm::vec2 near = map.NearestWalkable(p);
    (void)near;
    EXPECT_FALSE(map.LineWalkable(glm::vec2(0, 0), p));
  }
}

// Power cuts at random moments of the bot's play, each followed by a start
// on what the cut left: the file passes the integrity check every time and
// at most 10 s of play are lost (the log is synced every 240 commits).
TEST(StoreSurvival, PowerCutsDuringPlayLoseAtMostTenSecondsAndTheFileStaysIntact) {
  ASSERT_TRUE(World());
  std::string tmpl = (fs::temp_directory_path() / "oreworks-power-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const fs::path dir = tmpl;
  const fs::path file = dir / "prefs.db";
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  constexpr int kFramesKey = 10 * 60;  // 10 s of play
  int cutAt = 0;
  for (int cut = 0; cut < 8; ++cut) {
    SCOPED_TRACE("cut " + std::to_string(cut) + " at frame " + std::to_string(cutAt));
    testing_support::TestVfs vfs;
    platform::Prefs::OpenResult opened = platform::Prefs::Open(file, {.vfs = vfs.Name()});
    ASSERT_EQ(opened.error, platform::Prefs::OpenError::None) << opened.message;
    platform::Prefs& prefs = *opened.prefs;
    const int resumed = prefs.GetInt("test_frame", 0);
    EXPECT_GE(resumed, cutAt - kFramesKey) << "at most 10 s of play lost";
    EXPECT_FALSE(prefs.HasKey("save_data_unreadable"));
    {
      auto scene = Island(prefs);
      oreworks::app::AutoplayBot bot(*scene, *World());
      const int frames = std::uniform_int_distribution<int>(60, 2400)(rng);
      for (int f = 1; f <= frames; ++f) {
        bot.BeforeFrame();
        prefs.SetInt("test_frame", resumed + f);  // written with the frame's own changes
        scene->Step(kFrame);
        bot.AfterFrame();
      }
      cutAt = resumed + frames;
      vfs.PowerCut();
    }
    opened.prefs.reset();
    vfs.Restore();
    EXPECT_EQ(IntegrityCheck(file), "ok");
  }
  fs::remove_all(dir);
}

}  // namespace
