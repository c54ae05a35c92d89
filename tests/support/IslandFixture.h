#pragma once
// The shipped island (assets/world.json) on a SceneFixture: the world is
// loaded once per test, Build() makes the island as a fresh start of the game
// does (the process-wide switches reset) and steps its first frame, and
// Restart() quits and rebuilds it on the same preferences, as a relaunch.
// A derived fixture calls Build() from its constructor; OnBuilt() runs after
// the island is made and before its first frame.
#include <string>

#include "content/Island.h"
#include "content/WorldData.h"
#include "player/PlayerController.h"
#include "services/GameManager.h"
#include "services/HapticsManager.h"
#include "services/SoundManager.h"
#include "support/SceneFixture.h"

namespace testing_support {

class IslandFixture : public SceneFixture {
 protected:
  IslandFixture() {
    std::string error;
    auto loaded = oreworks::LoadWorldData("world", &error);
    EXPECT_TRUE(loaded) << error;
    if (loaded) world = *loaded;
  }

  void Build() {
    oreworks::HapticsManager::ResetApplicationState();
    oreworks::SoundManager::ResetApplicationState();
    oreworks::BuildIsland(*scene, world);
    OnBuilt();
    Frames(1);
  }
  virtual void OnBuilt() {}

  // A fresh scene on the same preferences (a relaunch), then the island.
  void Restart() {
    scene->Quit();
    SceneFixture::Restart();
    Build();
  }

  oreworks::PlayerController* Player() const { return oreworks::GameManager::Instance()->Player().Get(); }

  oreworks::WorldData world;
};

}  // namespace testing_support
