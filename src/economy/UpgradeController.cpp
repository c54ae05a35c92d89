/*
 * Sells levels for money and derives what a level costs. Upgrade changes and stores the raw level,
 * while the effective level, price and lock state that CanUpgrade reads are cached results of
 * Validate. Validate in turn reads the base upgrade's cached results, so changes travel down a
 * chain of upgrades through the onInvalidate links made in Awake.
 */
#include "economy/UpgradeController.h"

#include <algorithm>

#include "economy/IdleManager.h"
#include "economy/StoredValues.h"
#include "economy/UpgradeModifierController.h"
#include "platform/prefs.h"

namespace IdleFramework {

namespace {
constexpr std::string_view kLevelSuffix = "_level";
}

// Also null when the first reference does not resolve; later entries are not tried in its place.
UpgradeModifierController* UpgradeController::MainModifier() const {
  return modifiers.empty() ? nullptr : modifiers.front().Get();
}

bool UpgradeController::CanUpgrade() const {
  const IdleManager* manager = IdleManager::Instance();
  if (!manager || !manager->HasEnoughMoney(currentPrice_)) return false;
  if (maxLevel >= 0 && currentLevel_ >= maxLevel) return false;
  return unlockedInHierarchy_;
}

void UpgradeController::Upgrade() {
  IdleManager* manager = IdleManager::Instance();
  // Payment comes first, so a refused one leaves the level and the store as they were.
  if (!manager || !manager->TryRemoveMoney(currentPrice_)) return;
  // Counts up from the raw level, not currentLevel_, which may include inherited levels that must
  // not be stored as bought.
  Level(level + 1);
  SaveState();
  onUpgrade.Invoke(*this);
}

float UpgradeController::GetPriceAtLevel(int atLevel) const {
  if (upgradeModel) return upgradeModel->GetPriceAtLevel(*this, atLevel);
  // Level 0 costs the base price. With base 100 and increase 0.15, level 2 costs 100 × 1.15² =
  // 132.25; by Value with increase 15 it costs 130.
  if (increaseMethod == IncreaseMethod::Percent) return currentBasePrice_ * pow_.Pow(1 + priceIncrease, float(atLevel));
  if (increaseMethod == IncreaseMethod::Value) return currentBasePrice_ + priceIncrease * float(atLevel);
  return currentBasePrice_;
}

void UpgradeController::LoadState() {
  // A level set in the scene wins over the stored one. Stored levels load as 0 or above, so a
  // second call changes nothing.
  if (level != -1) return;
  // Never below 0 nor beyond a positive maxLevel (or kMaxStoredLevel without one).
  level = StoredInt(prefs(), key_.Of(prefix, kLevelSuffix), 0, 0, maxLevel > 0 ? maxLevel : kMaxStoredLevel);
}

void UpgradeController::SaveState() { prefs().SetInt(key_.Of(prefix, kLevelSuffix), level); }

void UpgradeController::Awake() {
  IdleEntityController::Awake();
  LoadState();
  if (UpgradeController* base = baseUpgrade.Get()) baseLink_.Connect(*base, base->onInvalidate, [this] { SetDirty(); });
  for (const auto& ref : modifiers) {
    UpgradeModifierController* modifier = ref.Get();
    if (!modifier) continue;
    modifierLinks_.emplace_back().Connect(*modifier, modifier->onInvalidate, [this] { Validate(); });
  }
}

void UpgradeController::Validate() {
  const UpgradeController* base = baseUpgrade.Get();  // looked up once: every Get is a registry look-up
  // With level 3, an inherited base level of 5 and maxLevel 6, the sum 8 is capped to 6 while the
  // relative level stays 3.
  const int effective = level + (inheritLevel && base ? base->currentLevel_ : 0);
  if (maxLevel > 0) {
    currentLevel_ = std::min(effective, maxLevel);
    currentRelativeLevel_ = std::min(level, maxLevel);
  } else {
    currentLevel_ = effective;
    currentRelativeLevel_ = level;
  }

  unlockedInHierarchy_ = unlocked;
  float price = basePrice;
  if (base) {
    // Under MaxLevel, a base without a limit (-1) gives a threshold that a base level of 0 already
    // meets.
    const int threshold =
        unlocksAtBaseUpgradeLevelMethod == UnlockMethod::MaxLevel ? base->maxLevel : unlocksAtBaseUpgradeLevel;
    unlockedInHierarchy_ = unlocked && base->currentLevel_ >= threshold;
    price = inheritPrice ? base->currentPrice_ : base->currentBasePrice_;
    // The increase is a plain factor here, unlike priceIncrease: 1.5 turns a base price of 100
    // into 150.
    if (baseUpgradeIncreaseMethod == IncreaseMethod::Percent)
      price *= baseUpgradeIncrease;
    else if (baseUpgradeIncreaseMethod == IncreaseMethod::Value)
      price += baseUpgradeIncrease;
  }
  currentBasePrice_ = price;
  // Must follow both assignments above, since the built-in curve starts from currentBasePrice_.
  currentPrice_ = GetPriceAtLevel(currentLevel_);
  IdleEntityController::Validate();
}

}  // namespace IdleFramework
