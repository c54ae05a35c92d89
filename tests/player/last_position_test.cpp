/*
 * Checks that the miner's place on the ground survives a restart through the prefs. Build makes a
 * new scene over the same prefs, and the stored place is taken up by the end of the first frame if
 * it passes the checks. Later writes come from a periodic check, from teardown, and from pause and
 * quit. Only x and z are stored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/camera.h"
#include "platform/prefs.h"
#include "player/LastPosition.h"
#include "support/SceneFixture.h"
#include "world/TileController.h"

using oreworks::LastPosition;
using oreworks::TileController;

namespace {

constexpr glm::vec3 kSpawn{1, 0.5f, -1};

// Two 6-unit tiles: an unlocked one at the origin and a locked one east of
// it. The miner spawns on the first.
class LastPositionTest : public testing_support::SceneFixture {
 protected:
  void Build() {
    // Assigning alone would construct the new scene before destroying the old one. Resetting first
    // lets the old scene's teardown write reach the prefs before the new scene is built.
    scene.reset();
    scene = std::make_unique<platform::Scene>(prefs.get());
    scene->SetRealtimeFollowsFrames(true);
    scene->Build([&](platform::Scene& s) {
      auto* home = s.CreateGameObject("Home")->AddComponent<TileController>();
      home->unlocked = true;
      platform::GameObject* east = s.CreateGameObject("East");
      east->transform().SetPosition({6, 0, 0});
      // Its unlocked flag keeps the default, which must mean locked for the case at (6, 0) to be
      // refused.
      auto* locked = east->AddComponent<TileController>();
      miner = s.CreateGameObject("Miner");
      miner->transform().SetPosition(kSpawn);
      saver = miner->AddComponent<LastPosition>();
      saver->tiles = {home, locked};
      saver->tileSize = 6;
      platform::GameObject* eye = s.CreateGameObject("Eye");
      camera = eye->AddComponent<platform::VirtualCamera>();
      camera->follow = miner;
      camera->followOffset = {0, 10, -8};
      // Damping makes a gliding camera differ from a snapping one, which the restart test needs.
      camera->followDamping = 0.5f;
    });
  }
  glm::vec3 At() const { return miner->transform().position(); }

  platform::GameObject* miner = nullptr;
  LastPosition* saver = nullptr;
  platform::VirtualCamera* camera = nullptr;
};

TEST_F(LastPositionTest, AStoredPlaceIsTakenOnlyWhenFiniteAndOnAnUnlockedTile) {
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::function<void(platform::Prefs&)> store;
    bool taken;
  };
  const auto both = [](float x, float z) {
    return [=](platform::Prefs& p) {
      p.SetFloat("player_position_x", x);
      p.SetFloat("player_position_z", z);
    };
  };
  // The home tile covers -3 to 3 on both axes, edges included. So (3, -3) is taken although it
  // also touches the locked tile, which starts at x = 3.
  const Case cases[] = {
      {"nothing stored (older saves)", [](platform::Prefs&) {}, false},
      {"on the unlocked tile", both(2.5f, 2), true},
      {"on its very edge", both(3, -3), true},
      {"on the locked tile", both(6, 0), false},
      {"on the water", both(40, 40), false},
      {"not a number", both(kNan, 0), false},
      {"infinite", both(0, kInf), false},
      {"only one key", [](platform::Prefs& p) { p.SetFloat("player_position_x", 2); }, false},
      {"a key of another type",
       [](platform::Prefs& p) {
         p.SetString("player_position_x", "2");
         p.SetFloat("player_position_z", 2);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prefs->DeleteAll();
    c.store(*prefs);
    Build();
    Frames(1);
    const glm::vec3 at = At();
    if (c.taken) {
      EXPECT_FLOAT_EQ(at.x, prefs->GetFloat("player_position_x"));
      EXPECT_FLOAT_EQ(at.z, prefs->GetFloat("player_position_z"));
      EXPECT_FLOAT_EQ(at.y, kSpawn.y) << "the height stays the spawn's";
    } else {
      EXPECT_EQ(at, kSpawn);
    }
  }
}

TEST_F(LastPositionTest, TheMinerComesBackWhereItStoodAfterARestart) {
  Build();
  Frames(1);
  miner->transform().SetPosition({-2, kSpawn.y, 2.5f});
  Frames(61);  // one check: it moved, so it is written
  EXPECT_FLOAT_EQ(prefs->GetFloat("player_position_x"), -2);
  // This is 0.1 away from the place last written, and 61 frames are again just over a second, so a
  // check does run.
  miner->transform().SetPosition({-2.1f, kSpawn.y, 2.5f});
  Frames(61);
  EXPECT_FLOAT_EQ(prefs->GetFloat("player_position_x"), -2) << "a smaller move than minDistance waits";
  miner->transform().SetPosition({0.5f, kSpawn.y, 0.5f});
  Build();  // the last place is written at teardown, between checks
  Frames(1);
  EXPECT_EQ(At(), glm::vec3(0.5f, kSpawn.y, 0.5f));
  // The follow offset has x = 0, so a snapped camera shares the miner's x of 0.5. A gliding one
  // would still be on its way from the spawn's x of 1.
  EXPECT_NEAR(camera->transform().position().x, 0.5f, 1e-3f) << "the camera snaps, it does not glide from the spawn";
}

TEST_F(LastPositionTest, QuitAndPauseWriteThePlaceAtOnce) {
  Build();
  Frames(1);
  miner->transform().SetPosition({2, kSpawn.y, 2});
  // No frame runs between the move and this call, so the periodic check cannot have written the
  // value.
  scene->Pause(true);
  EXPECT_FLOAT_EQ(prefs->GetFloat("player_position_z"), 2);
  miner->transform().SetPosition({-2, kSpawn.y, -2});
  // The scene is still paused here, so quitting has to write without a resume before it.
  scene->Quit();
  EXPECT_FLOAT_EQ(prefs->GetFloat("player_position_z"), -2);
}

}  // namespace
