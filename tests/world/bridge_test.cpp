/*
 * Checks that a bridge unlocked through its tile reaches the save and is back after a restart. Run
 * builds the same scene for both runs; the first unlocks and quits, the second only loads.
 */
#include <gtest/gtest.h>

#include <memory>

#include "persistence/SaveImplementation.h"
#include "persistence/SavedEntityImplementation.h"
#include "platform/scene.h"
#include "services/GameManager.h"
#include "support/SceneFixture.h"
#include "world/BridgeController.h"
#include "world/TileController.h"

using oreworks::BridgeController;
using oreworks::TileController;
using platform::Scene;

namespace {

// Both runs use this id, which ties the rebuilt bridge to the state saved under it.
constexpr const char* kGuidBridge = "3c5e7a9b-1d2f-4b6c-8e0a-9b7d5f3e1c2a";

// The bootstrap with the world save manager and a locked bridge tile whose
// controller sits on a child.
class BridgeTest : public testing_support::SceneFixture {
 protected:
  void Run() {
    // The old scene goes here, so the pointers are set anew and only saved state carries over.
    Restart();
    scene->Build([&](Scene& s) {
      auto* game = s.CreateGameObject("Game")->AddComponent<oreworks::GameManager>();
      save = s.CreateGameObject("Save")->AddComponent<oreworks::SaveImplementation>();
      game->saveImplementation = save;
      platform::GameObject* root = s.CreateGameObject("Bridge");
      root->AddComponent<oreworks::SavedEntityImplementation>(kGuidBridge);
      tile = root->AddComponent<TileController>();
      bridge = s.CreateGameObject("Persist", &root->transform())->AddComponent<BridgeController>();
    });
  }
  oreworks::SaveImplementation* save = nullptr;
  TileController* tile = nullptr;
  BridgeController* bridge = nullptr;
};

TEST_F(BridgeTest, AnUnlockFromOutsideMarksTheSaveDirtyAndSurvivesARestart) {
  Run();
  Frames(3);
  EXPECT_FALSE(save->IsDirty());

  tile->Unlocked(true);
  Frames(1);
  EXPECT_TRUE(bridge->unlocked);
  EXPECT_TRUE(save->IsDirty());
  // The save is still dirty and nobody asked for a write, so the unlock has to be stored on the
  // way out.
  scene->Quit();

  Run();
  EXPECT_TRUE(tile->Unlocked()) << "loaded before the first frame";
  EXPECT_TRUE(bridge->unlocked);
  Frames(3);
  EXPECT_FALSE(save->IsDirty()) << "a loaded state is no change";
}

}  // namespace
