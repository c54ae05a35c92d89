#pragma once
// Builds the economy and the game services: the level manager with its
// currencies and XP curve, the player's three upgrades with their
// modifiers, the world save manager, the haptics manager and the game
// bootstrap (with the camera-shake source and the starting currencies).
//
//   Game            IdleManager (level, XP curve, currencies; money first)
//     Currencies    one CurrencyController per currency (prefix = its id)
//     Level XP      LevelModifierController: XP that level L needs
//     Upgrades      UpgradeController + UpgradeModifierController for walking
//                   speed, mining speed and mining prowess
//   Game Manager    GameManager, CameraImpulseSource
//   Save            SaveImplementation (its TaskController beside it)
//   Haptics         HapticsManager
//   Analytics       OrvaneEventCall (kept across scene loads; play time on)
//   Level Analytics LevelAnalytics (reports the level manager's progress)
// The bootstrap's player and HUD references are filled in by the island
// builder once those exist.
#include <string>
#include <vector>

#include "content/WorldData.h"
#include "platform/scene.h"

namespace IdleFramework {
class CurrencyController;
class IdleManager;
class UpgradeController;
class UpgradeModifierController;
}  // namespace IdleFramework

namespace oreworks {

class GameManager;

struct Economy {
  IdleFramework::IdleManager* levels = nullptr;
  std::vector<IdleFramework::CurrencyController*> currencies;  // in the world's order, money first
  IdleFramework::UpgradeController* walkingSpeed = nullptr;
  IdleFramework::UpgradeController* miningSpeed = nullptr;
  IdleFramework::UpgradeController* miningProwess = nullptr;
  IdleFramework::UpgradeModifierController* walkingSpeedModifier = nullptr;
  IdleFramework::UpgradeModifierController* miningSpeedModifier = nullptr;
  IdleFramework::UpgradeModifierController* miningProwessModifier = nullptr;
  GameManager* game = nullptr;

  // The currency of that id; null when the world has none (the data is validated, so never for its ids).
  IdleFramework::CurrencyController* Currency(const std::string& id) const;
};

Economy BuildEconomy(platform::Scene& scene, const WorldData& world);

// One upgrade with its modifier on an object named after it under `parent`;
// `prefix` is its save prefix (the modifier's is prefix + "_modifier"). The
// player's upgrades and the storages' worker and capacity upgrades are all made here.
struct BuiltUpgrade {
  IdleFramework::UpgradeController* upgrade;
  IdleFramework::UpgradeModifierController* modifier;
};
BuiltUpgrade BuildUpgrade(platform::Scene& scene, const UpgradeData& data, const std::string& prefix,
                          platform::Transform* parent);

}  // namespace oreworks
