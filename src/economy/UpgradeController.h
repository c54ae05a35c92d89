#pragma once
// UpgradeController: a levelled purchase paid in money. It keeps the level
// (stored under prefix + "_level", int), the maximum level and the price
// curve; it can hang below a base upgrade, inherit its level and price, and
// stay locked until the base upgrade reaches a level.
//
// Validation, in order:
// 1. t = level (+ the base upgrade's CurrentLevel when InheritLevel).
// 2. maxLevel above 0: CurrentLevel = min(t, maxLevel), CurrentRelativeLevel =
//    min(level, maxLevel); otherwise t and level.
// 3. Unlocked = unlocked and, with a base upgrade, its CurrentLevel ≥ the
//    threshold (its maxLevel for UnlockMethod::MaxLevel,
//    unlocksAtBaseUpgradeLevel for Level; the defaults never lock).
// 4. CurrentBasePrice = basePrice; with a base upgrade b = its CurrentPrice
//    (InheritPrice) or CurrentBasePrice, then b × increase (Percent) or
//    b + increase (Value).
// 5. CurrentPrice = GetPriceAtLevel(CurrentLevel); fire onInvalidate.
//
// maxLevel: negative means no limit anywhere; 0 does not limit validation
// but makes CanUpgrade always false.
//
// Links, made at creation: SetDirty on the base upgrade's onInvalidate and
// Validate on every modifier's onInvalidate (a modifier change re-prices at once).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "economy/AbstractUpgradeModel.h"
#include "economy/EventLink.h"
#include "economy/IdleEntityController.h"
#include "economy/IncreaseMethod.h"
#include "economy/PowCache.h"
#include "economy/PrefKey.h"
#include "platform/sprites.h"

namespace IdleFramework {

class UpgradeModifierController;

enum class UnlockMethod {
  Level = 0,     // the base upgrade reaches unlocksAtBaseUpgradeLevel
  MaxLevel = 1,  // the base upgrade reaches its configured maxLevel
};

class UpgradeController;
using UpgradeEvent = platform::Event<UpgradeController&>;  // the upgrade just bought

class UpgradeController : public IdleEntityController {
 public:
  // --- configuration (scene) ---
  std::string title;                                                 // display title
  platform::Sprite icon;                                             // display icon
  platform::Ref<UpgradeController> baseUpgrade;                      // optional upgrade this one is relative to
  IncreaseMethod baseUpgradeIncreaseMethod = IncreaseMethod::Value;  // how the increase applies to its price
  float baseUpgradeIncrease = 1;                                     // step or factor on the base upgrade's price
  float basePrice = 0;                                               // own base price, used without a base upgrade
  bool inheritLevel = false;                                         // add the base upgrade's level to this one's
  bool inheritPrice = false;  // derive from its CurrentPrice instead of its CurrentBasePrice
  std::shared_ptr<const AbstractUpgradeModel> upgradeModel;  // optional price curve replacing the built-in one
  IncreaseMethod increaseMethod = IncreaseMethod::Value;     // built-in price curve
  float priceIncrease = 0;  // per level: step (Value) or fraction (Percent: 0.15 is +15 %)
  int level = -1;           // levels bought; -1 at creation means "take the stored level"
  int maxLevel = -1;        // see the note above
  bool unlocked = true;     // the upgrade's own unlock flag (UnlockedSelf)
  UnlockMethod unlocksAtBaseUpgradeLevelMethod = UnlockMethod::Level;
  int unlocksAtBaseUpgradeLevel = -1;                               // threshold of UnlockMethod::Level
  std::vector<platform::Ref<UpgradeModifierController>> modifiers;  // driven by this upgrade; the first is the main one
  UpgradeEvent onUpgrade;                                           // after a purchase, once the new level is stored

  std::string_view EntityType() const override { return "Upgrade"; }

  // --- properties (writes go through SetProperty) ---
  const std::string& Title() const { return title; }
  const platform::Sprite& Icon() const { return icon; }
  UpgradeController* BaseUpgrade() const { return baseUpgrade.Get(); }
  float CurrentBasePrice() const { return currentBasePrice_; }
  float BasePrice() const { return basePrice; }
  void BasePrice(float value) { SetProperty(basePrice, value); }
  float PriceIncrease() const { return priceIncrease; }
  void PriceIncrease(float value) { SetProperty(priceIncrease, value); }
  int Level() const { return level; }
  void Level(int value) { SetProperty(level, value); }
  int MaxLevel() const { return maxLevel; }
  void MaxLevel(int value) { SetProperty(maxLevel, value); }
  bool InheritLevel() const { return inheritLevel && baseUpgrade; }
  bool InheritPrice() const { return inheritPrice && baseUpgrade; }
  int CurrentLevel() const { return currentLevel_; }                  // validated effective level
  int CurrentRelativeLevel() const { return currentRelativeLevel_; }  // validated own level
  float CurrentPrice() const { return currentPrice_; }                // validated price of the next level
  bool UnlockedSelf() const { return unlocked; }
  void UnlockedSelf(bool value) { SetProperty(unlocked, value); }
  bool Unlocked() const { return unlockedInHierarchy_; }  // validated unlock state
  const std::vector<platform::Ref<UpgradeModifierController>>& Modifiers() const { return modifiers; }
  UpgradeModifierController* MainModifier() const;  // the first modifier, or null

  // --- operations ---
  // The money covers CurrentPrice (validated amount), the maximum level is not
  // reached (maxLevel negative, or CurrentLevel below it) and Unlocked.
  bool CanUpgrade() const;
  // Pays CurrentPrice; on success level + 1, stored, then onUpgrade. Tests
  // neither the maximum nor the lock: callers test CanUpgrade first.
  void Upgrade();
  float GetPriceAtLevel(int level) const;  // the model's price, or the built-in curve on CurrentBasePrice
  void LoadState();                        // when level is -1: the stored level (0 when absent), without marking dirty
  void SaveState();                        // stores level under prefix + "_level"

  void Awake() override;     // LoadState, then the links
  void Validate() override;  // the steps above

 private:
  float currentBasePrice_ = 0;
  float currentPrice_ = 0;
  int currentLevel_ = 0;
  int currentRelativeLevel_ = 0;
  bool unlockedInHierarchy_ = false;
  mutable PowCache pow_;  // GetPriceAtLevel runs on every validation
  PrefKey key_;
  EventLink<> baseLink_;
  std::vector<EventLink<>> modifierLinks_;
};

}  // namespace IdleFramework
