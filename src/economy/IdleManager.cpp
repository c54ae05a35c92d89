#include "economy/IdleManager.h"

#include <algorithm>
#include <limits>

#include "economy/CurrencyController.h"
#include "economy/LevelModifierController.h"
#include "economy/ProductController.h"
#include "economy/StoredValues.h"
#include "economy/UpgradeModifierController.h"
#include "platform/prefs.h"
#include "platform/tween.h"

namespace IdleFramework {

namespace {
// A weak handle, so Instance() reads null once the manager is gone even if
// the scene was torn down without a chance to clear it.
platform::Ref<IdleManager> g_instance;
constexpr std::string_view kLevelSuffix = "_level";
constexpr std::string_view kXpSuffix = "_xp";
constexpr std::string_view kLockedSuffix = "_levelLocked";
}  // namespace

IdleManager* IdleManager::Instance() { return g_instance.Get(); }

float IdleManager::CurrentLevelXp() const {
  const LevelModifierController* modifier = levelModifier.Get();
  return modifier ? modifier->CurrentModifier() : 0;
}

float IdleManager::CurrentLevelReward() const {
  const ProductController* reward = levelReward.Get();
  return reward ? reward->CurrentPrice() : 0;
}

CurrencyController* IdleManager::MainCurrency() const {
  return currencies.empty() ? nullptr : currencies.front().Get();
}

float IdleManager::CurrentMoney() const {
  const CurrencyController* money = MainCurrency();
  return money ? money->CurrentAmmount() : 0;
}

float IdleManager::CurrentSpeed() const {
  if (fastForward) return fastForwardSpeedMultiplier;
  float speed = baseSpeedMultiplier;
  for (const auto& ref : speedMultipliers)
    if (const UpgradeModifierController* modifier = ref.Get(); modifier && modifier->Validated())
      speed *= modifier->CurrentModifier();
  return std::min(speed, maxAnimationSpeedMultiplier);
}

void IdleManager::AddXp(float value) {
  if (levelLocked) return;
  // A stored level above a lowered maximum stays where it is.
  if (maxLevel > 0 && level >= maxLevel) return;
  // Until the level's need has been worked out it reads 0, and any XP would
  // fill the bar at once: XP granted that early (a site completing in its
  // first frame) counts toward no level.
  const LevelModifierController* need = levelModifier.Get();
  if (need && !need->Validated()) return;
  xp += value;
  if (xp >= CurrentLevelXp()) {
    levelLocked = true;
    xp = 0;  // any surplus above the need is dropped
    prefs().SetInt(key_.Of(prefix, kLockedSuffix), 1);
    onLevelUp.Invoke();
    onInvalidate.Invoke();
  }
  prefs().SetFloat(key_.Of(prefix, kXpSuffix), xp);
}

void IdleManager::LevelUp() {
  if (!levelLocked) return;
  levelLocked = false;
  level += 1;
  prefs().SetInt(key_.Of(prefix, kLevelSuffix), level);
  prefs().SetInt(key_.Of(prefix, kLockedSuffix), 0);
}

void IdleManager::AddLevelUpReward() {
  const float reward = CurrentLevelReward();
  if (levelReward && reward > 0) AddMoney(reward);
}

bool IdleManager::MakeSale(ProductController& product) {
  AddMoney(product.CurrentPrice());
  onSale.Invoke(product);
  AddXp(product.CurrentXp());
  return true;
}

void IdleManager::AddMoney(float value) {
  if (CurrencyController* money = MainCurrency()) money->AddAmmount(value);
}

bool IdleManager::HasEnoughMoney(float value) const {
  const CurrencyController* money = MainCurrency();
  return money && value <= money->CurrentAmmount();
}

bool IdleManager::TryRemoveMoney(float value) {
  CurrencyController* money = MainCurrency();
  return money && money->TryRemoveAmmount(value);
}

CurrencyController* IdleManager::GetCurrency(std::string_view id) const {
  for (const auto& ref : currencies)
    if (CurrencyController* currency = ref.Get(); currency && currency->Id() == id) return currency;
  return nullptr;
}

void IdleManager::Validate() { onInvalidate.Invoke(); }

void IdleManager::Awake() {
  Component::Awake();
  if (IdleManager* other = Instance(); other && other != this) {
    duplicate_ = true;
    scene().Destroy(&gameObject());
    return;
  }
  g_instance = this;
  level = StoredInt(prefs(), key_.Of(prefix, kLevelSuffix), 0, 0, maxLevel > 0 ? maxLevel : kMaxStoredLevel);
  xp = StoredFloat(prefs(), key_.Of(prefix, kXpSuffix), 0, 0, std::numeric_limits<float>::max());
  // A level-up that was waiting at quit is still waiting: the bar stays full
  // and the HUD shows its button again.
  levelLocked = prefs().GetInt(key_.Of(prefix, kLockedSuffix), 0) != 0;
}

void IdleManager::OnEnable() {
  Component::OnEnable();
  if (duplicate_) return;
  onInvalidate.Invoke();
}

void IdleManager::Start() {
  Component::Start();
  if (duplicate_) return;
  onInvalidate.Invoke();
}

void IdleManager::Update() {
  Component::Update();
  if (duplicate_) return;
  platform::Tweens::SetGlobalTimeScale(CurrentSpeed());
}

void IdleManager::OnDestroy() {
  Component::OnDestroy();
  if (g_instance.Get() == this) g_instance.Reset();
}

}  // namespace IdleFramework
