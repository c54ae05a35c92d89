#pragma once
// Builds the first-run guide from the world's onboarding steps: the manager
// with one step object per entry, the compass at the player's feet, and the
// link to the screen arrow of the HUD.
//
//   Onboarding        OnboardingManager
//     0. Mine ...     one OnboardingAction per step, in the world's order,
//     1. Check ...    named "{index}. {Name}" (OnboardingManager::UpdateActions)
//   Player
//     Compass         turns towards the target; shown while it is far away
//       Pointer       bobs along its local Z (compassArrow)
//         Shape       a flat yellow arrowhead ahead of the player
//
// Each step's target is the world object it is about (the mine, the trade
// post's zone, the construction site's zone, the tile's unlock zone), with an
// offset that lifts the screen arrow's tip just above it.
#include <vector>

#include "content/EconomyBuilder.h"
#include "content/WorldData.h"
#include "platform/scene.h"

namespace oreworks {

class BuildableController;
class MineController;
class OnboardingManager;
class PlayerController;
class TileController;
class TradeController;

// The built world objects a step can watch or point at, in the world's order.
struct GuideFeatures {
  std::vector<MineController*> mines;
  std::vector<TradeController*> tradePosts;
  std::vector<TileController*> tiles;       // row * columns + column, null for water
  std::vector<BuildableController*> sites;  // in the order of world.sites
};

// `arrow` is the HUD's guide arrow (Hud::guideArrow).
OnboardingManager* BuildOnboarding(platform::Scene& scene, const WorldData& world, const Economy& economy,
                                   const GuideFeatures& features, platform::GameObject* arrow,
                                   PlayerController* player);

}  // namespace oreworks
