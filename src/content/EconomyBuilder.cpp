/*
 * Turns the world data into scene objects with live components and returns pointers to those that
 * later builders need. BuildEconomy creates the level manager first, since the currencies and the
 * XP curve are attached to it as they are made, then the player's upgrades through BuildUpgrade,
 * and last the services. The game manager comes after the currencies and the save component
 * because it is handed both. The Economy result holds plain pointers and owns none of the objects.
 */
#include "content/EconomyBuilder.h"

#include "content/LevelAnalytics.h"
#include "content/Shapes.h"
#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "economy/LevelModifierController.h"
#include "economy/UpgradeController.h"
#include "economy/UpgradeModifierController.h"
#include "persistence/SaveImplementation.h"
#include "platform/camera.h"
#include "platform/sprites.h"
#include "services/GameManager.h"
#include "services/HapticsManager.h"
#include "services/OrvaneEventCall.h"

namespace oreworks {

using namespace platform;
using namespace IdleFramework;

BuiltUpgrade BuildUpgrade(Scene& scene, const UpgradeData& data, const std::string& prefix, Transform* parent) {
  GameObject* go = Child(scene, data.title, parent);
  auto* upgrade = go->AddComponent<UpgradeController>();
  upgrade->id = prefix;
  upgrade->prefix = prefix;
  upgrade->title = data.title;
  // Without an icon name the lookup is skipped and the upgrade's icon stays as constructed; the
  // HUD's upgrade row draws "xp_star" in that case.
  if (!data.icon.empty()) upgrade->icon = Sprites::Get(data.icon);
  upgrade->basePrice = data.basePrice;
  upgrade->increaseMethod = data.priceMethod;
  upgrade->priceIncrease = data.priceIncrease;
  upgrade->maxLevel = data.maxLevel;
  auto* modifier = go->AddComponent<UpgradeModifierController>();
  modifier->id = prefix + "_modifier";
  modifier->prefix = prefix + "_modifier";
  modifier->upgrade = upgrade;
  modifier->baseModifier = data.modifierBase;
  modifier->increaseMethod = data.modifierMethod;
  modifier->modifierIncrease = data.modifierIncrease;
  // The pair is linked both ways: the modifier points at its upgrade and the upgrade lists the
  // modifier.
  upgrade->modifiers.push_back(modifier);
  return {upgrade, modifier};
}

// Searches in list order and returns the first match, so a duplicate id would hide the later
// currency.
CurrencyController* Economy::Currency(const std::string& id) const {
  for (CurrencyController* c : currencies)
    if (c->Id() == id) return c;
  return nullptr;
}

Economy BuildEconomy(Scene& scene, const WorldData& world) {
  Economy e;
  GameObject* root = scene.CreateGameObject("Game");
  e.levels = root->AddComponent<IdleManager>();
  e.levels->prefix = world.level.prefix;
  e.levels->maxLevel = world.level.maxLevel;

  GameObject* currencies = Child(scene, "Currencies", &root->transform());
  for (const CurrencyData& data : world.currencies) {
    auto* c = Child(scene, data.title, &currencies->transform())->AddComponent<CurrencyController>();
    c->id = data.id;
    c->prefix = data.id;
    c->title = data.title;
    c->icon = Sprites::Get(data.icon);
    e.currencies.push_back(c);
    // The same pointers go into both lists in the world's order, so index i means one currency in
    // all three; the loop that fills the starting currencies relies on this.
    e.levels->currencies.push_back(c);
  }

  auto* xp = Child(scene, "Level XP", &root->transform())->AddComponent<LevelModifierController>();
  xp->id = "level_xp";
  xp->prefix = "level_xp";
  xp->baseModifier = world.level.baseXp;
  xp->increaseMethod = world.level.increaseMethod;
  xp->modifierIncrease = world.level.increase;
  e.levels->levelModifier = xp;

  GameObject* upgrades = Child(scene, "Upgrades", &root->transform());
  const BuiltUpgrade walking = BuildUpgrade(scene, world.walkingSpeed, "walking_speed", &upgrades->transform());
  const BuiltUpgrade mining = BuildUpgrade(scene, world.miningSpeed, "mining_speed", &upgrades->transform());
  const BuiltUpgrade prowess = BuildUpgrade(scene, world.miningProwess, "mining_prowess", &upgrades->transform());
  e.walkingSpeed = walking.upgrade;
  e.walkingSpeedModifier = walking.modifier;
  e.miningSpeed = mining.upgrade;
  e.miningSpeedModifier = mining.modifier;
  e.miningProwess = prowess.upgrade;
  e.miningProwessModifier = prowess.modifier;

  auto* save = scene.CreateGameObject("Save")->AddComponent<SaveImplementation>();
  scene.CreateGameObject("Haptics")->AddComponent<HapticsManager>();

  GameObject* manager = scene.CreateGameObject("Game Manager");
  auto* shake = manager->AddComponent<CameraImpulseSource>();
  shake->amplitude = 0.06f;
  shake->duration = 0.25f;
  e.game = manager->AddComponent<GameManager>();
  scene.CreateGameObject("Analytics")->AddComponent<OrvaneEventCall>()->isArcadeIdle = true;
  scene.CreateGameObject("Level Analytics")->AddComponent<LevelAnalytics>();
  e.game->saveImplementation = save;
  // Pairs data and controller by index. A currency that starts at 0 or less gets no entry, so
  // amounts of 50, 0 and 5 add two entries.
  for (size_t i = 0; i < world.currencies.size(); ++i)
    if (world.currencies[i].startingAmmount > 0)
      e.game->startingCurrencies.push_back({e.currencies[i], world.currencies[i].startingAmmount});
  return e;
}

}  // namespace oreworks
