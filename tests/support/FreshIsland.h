#pragma once
// The shipped game's fresh start outside a test fixture, as the bot's tests
// and the benchmarks play it: the game's random numbers seeded alike every
// time, a store in memory, and the island built on a scene whose clock
// follows its frames. The scene goes before the store it writes to.
#include <cstdint>
#include <memory>

#include "content/Island.h"
#include "content/WorldData.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "services/HapticsManager.h"

namespace testing_support {

struct FreshIsland {
  std::unique_ptr<platform::Prefs> prefs;
  std::unique_ptr<platform::Scene> scene;
};

inline FreshIsland BuildFreshIsland(const oreworks::WorldData& world, uint32_t seed = 1) {
  platform::Random::Seed(seed);
  FreshIsland island;
  island.prefs = platform::Prefs::InMemory();
  island.scene = std::make_unique<platform::Scene>(island.prefs.get());
  island.scene->SetRealtimeFollowsFrames(true);
  oreworks::HapticsManager::ResetApplicationState();
  oreworks::BuildIsland(*island.scene, world);
  return island;
}

}  // namespace testing_support
