#pragma once
// Level-driven looks of the world: props that appear by player level (built
// with the decorations) and the miner's pickaxe and backpack that change
// with their upgrades.
//
// The visual controllers re-evaluate on the level manager's onLevelUp and
// an upgrade's onUpgrade, which fire before the new level is counted (the
// bar fills before the level-up is taken; an upgrade validates its level in
// the next frame), so on their own they would show each look one level
// late. VisualCatchUp, one per scene, calls UpdateState on every visual
// controller of the scene (found at Start) in the frames in which the
// player level or the level of an upgrade they follow has changed, so the
// looks follow the value that now holds.
#include <vector>

#include "content/EconomyBuilder.h"
#include "content/WorldData.h"
#include "economy/VisualController.h"
#include "platform/scene.h"

namespace oreworks {

class VisualCatchUp : public platform::Component {
 public:
  void Start() override;
  void Update() override;

 private:
  void ReadLevels(std::vector<int>& levels) const;  // the player level, then each followed upgrade's level

  std::vector<platform::Ref<IdleFramework::VisualController>> visuals_;
  std::vector<platform::Ref<IdleFramework::UpgradeController>> upgrades_;
  std::vector<int> last_;
};

// The variants of the miner's pickaxe (by mining speed) and backpack (by
// mining prowess) on the player's model, each shown over its range of
// levels from world.gear; the model's own pickaxe and backpack give way.
void BuildMinerGear(platform::Scene& scene, const WorldData& world, const Economy& economy,
                    platform::GameObject& model);

}  // namespace oreworks
