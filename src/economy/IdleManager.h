#pragma once
// IdleManager: the one level manager of the scene. Owns the player's level
// and experience (XP), the lock that holds a full XP bar until the player
// confirms the level-up, the currencies with the main currency (money), and
// the game speed, which it pushes to the tweening library's global time
// scale every frame.
//
// Runs before every other component (execution order -1000): entities and
// interface components read Instance() in their own Awake.
//
// Preference keys: prefix + "_level" (int, written by LevelUp),
// prefix + "_xp" (float, written by every AddXp that is not ignored) and
// prefix + "_levelLocked" (int 1 while a level-up waits, 0 once confirmed;
// written when the bar fills and by LevelUp). A restart with a waiting
// level-up therefore comes back with the bar full and the level-up still to
// confirm; a save without the lock key loads unlocked, as it always did.
//
// The level advances in two steps:
// | step                       | levelLocked | level | xp        | events                   |
// |----------------------------|-------------|-------|-----------|--------------------------|
// | AddXp below the need       | false       | L     | xp + gain | none                     |
// | AddXp reaching the need    | true        | L     | 0 (surplus dropped) | onLevelUp, onInvalidate |
// | AddXp while locked         | true        | L     | unchanged (gain lost) | none         |
// | LevelUp (popup closed)     | false       | L + 1 | 0         | none                     |
// XP is ignored (nothing changes or is stored) while the level modifier has
// not validated yet, and, with maxLevel above 0, once level is at or above
// maxLevel.
#include <string>
#include <vector>

#include "economy/PrefKey.h"
#include "platform/event.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace IdleFramework {

class CurrencyController;
class LevelModifierController;
class ProductController;
class UpgradeModifierController;

using SaleEvent = platform::Event<ProductController&>;  // the product sold
using LevelUpEvent = platform::Event<>;                 // the XP bar filled; the level-up is available

class IdleManager : public platform::Component {
 public:
  static constexpr int kExecutionOrder = -1000;

  // The live level manager, or null. Game code may keep the pointer only
  // for the current call.
  static IdleManager* Instance();

  // --- configuration (scene) and state ---
  std::string prefix = "default";  // stem of the preference keys
  int level = -1;                  // current level from 0 (labels show level + 1); loaded at creation
  int maxLevel = -1;               // highest level; 0 or below means no limit
  platform::Ref<LevelModifierController> levelModifier;       // its CurrentModifier is the XP the current level needs
  platform::Ref<ProductController> levelReward;               // its CurrentPrice is the money a level-up grants
  float xp = -1;                                              // XP within the current level; loaded at creation
  bool levelLocked = false;                                   // the bar is full; XP is blocked until LevelUp. Stored.
  std::vector<platform::Ref<CurrencyController>> currencies;  // every currency; the first is money
  float baseSpeedMultiplier = 1;                              // base factor of the game speed
  float maxAnimationSpeedMultiplier = 10;                     // cap of the upgraded game speed
  std::vector<platform::Ref<UpgradeModifierController>> speedMultipliers;  // CurrentModifier of each is multiplied in
  float fastForwardSpeedMultiplier = 10;  // game speed while fast-forward is on (not capped)
  bool fastForward = false;               // written every frame by the tap-to-fast-forward input
  platform::Event<> onInvalidate;         // at start-up (OnEnable, Start), by Validate and when the bar fills
  SaleEvent onSale;                       // by MakeSale
  LevelUpEvent onLevelUp;                 // when the bar fills

  // --- properties ---
  const std::string& Prefix() const { return prefix; }
  int CurrentLevel() const { return level; }
  int MaxLevel() const { return maxLevel; }
  float CurrentLevelXp() const;  // XP the current level needs: the level modifier's value, 0 without one
  float CurrentLevelProgress() const { return xp / CurrentLevelXp(); }  // not finite while the need is 0
  float CurrentXp() const { return xp; }
  float CurrentLevelReward() const;  // the reward product's CurrentPrice, 0 without one
  const std::vector<platform::Ref<CurrencyController>>& Currencies() const { return currencies; }
  CurrencyController* MainCurrency() const;  // the first currency, null when the list is empty
  float CurrentMoney() const;                // the main currency's CurrentAmmount (0 without one)
  // Game speed: fastForwardSpeedMultiplier while fast-forward is on;
  // otherwise baseSpeedMultiplier × every speed modifier's CurrentModifier,
  // capped at maxAnimationSpeedMultiplier. A speed modifier that has not
  // validated yet counts as 1, not as its construction value 0: the manager
  // runs before its modifiers, and a speed of 0 on the first frame would stop
  // walking and make every ScaledDelay infinite.
  float CurrentSpeed() const;
  bool FastForward() const { return fastForward; }
  void FastForward(bool on) { fastForward = on; }

  // --- operations ---
  void AddXp(float value);  // see the table above; stores xp unless ignored
  void LevelUp();           // only while locked: unlock, level + 1, store level and lock. Fires nothing.
  void AddLevelUpReward();  // AddMoney(reward price) when a reward product prices above 0
  bool MakeSale(ProductController& product);  // AddMoney(price), onSale, AddXp(product XP); true
  // Money operations act on the main currency; without one they change
  // nothing and answer false.
  void AddMoney(float value);
  bool HasEnoughMoney(float value) const;  // value ≤ the VALIDATED amount: may lag a gain of this frame
  bool TryRemoveMoney(float value);        // the main currency's TryRemoveAmmount (tests the raw amount)
  CurrencyController* GetCurrency(std::string_view id) const;  // first with that exact Id, or null
  void Validate();                                             // fires onInvalidate (for scene wiring)

  // --- hooks ---
  void Awake() override;      // becomes Instance and loads level, XP and lock; a second manager destroys its object
  void OnEnable() override;   // fires onInvalidate
  void Start() override;      // fires onInvalidate
  void Update() override;     // pushes CurrentSpeed to the tweens' global time scale
  void OnDestroy() override;  // clears Instance

 private:
  bool duplicate_ = false;  // a second manager: it removes its object and does nothing else
  PrefKey key_;
};

}  // namespace IdleFramework
