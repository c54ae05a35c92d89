#pragma once
// StorageController: a storage building. Its hired workers (WorkerController)
// bring ore from their mines and store it here, each ore up to Capacity; the
// player standing at the building takes everything it holds, and a second
// later the storage popup opens with the buttons that hire and upgrade the
// three workers and raise the capacity. It owns those upgrades, shows each
// worker once hired and keeps its contents in the save document.
//
// Per stay of the player (the interaction started by the building's trigger):
// | moment                        | effect                                            |
// |-------------------------------|---------------------------------------------------|
// | each Interacting frame        | every held ore > 0 flies to the HUD (gain icon),  |
// |                               | is credited to its currency and set to 0; when    |
// |                               | anything moved the save is written at once        |
// | first Interacting frame       | showPopup; the popup's Storage = this; its Show   |
// |                               | is a delayed call of kOpenPopupDelay tween-clock   |
// |                               | seconds (the game speed), linked to this object   |
// | OnInteractionEnd (left)       | popup Hide(); showPopup cleared; a pending opening |
// |                               | is killed without running                         |
// So a stay under a second shows no popup, and each stay schedules afresh.
//
// Each frame also: each worker's upgrade is unlockable (UnlockedSelf) exactly
// while the building stands (Built) and its worker has an open mine
// (WorkerController::Unlockable); the
// labels read "held/Capacity" (label 1 copper ore, 2 coal, 3 iron ore); a
// worker's object is active exactly while its upgrade's CurrentLevel > 0.
//
// A storage put up at a construction site (`site`) is Built once that site's
// building is Ready; until then its zone is not shown and nobody is hired. A
// storage that is in use while its site is not Ready (workers hired or ore
// held, from a save made before the storage had a site) completes the site at
// once, without animation, so nothing the player had is lost.
//
// Capacity = the capacity modifier's CurrentModifier rounded to the nearest
// integer, halves to even (12.5 -> 12, 13.5 -> 14), for each ore separately.
//
// Saved in the record of the nearest saved entity: one float per ore under
// "storage_" + currency id, in the order copper_ore, coal, iron_ore. A missing
// key keeps the current amount.
//
// Not crashing on bad data: an ore id without a currency keeps its entry
// without one (nothing is paid out of it); a currency that is not one of the
// three is refused (nothing stored); an amount held above Capacity (a capacity
// lowered in the world file) takes no more and is never made negative.
#include <array>
#include <string>

#include "economy/Ammount.h"
#include "economy/EventLink.h"
#include "interaction/InteractionController.h"
#include "persistence/ISavedEntityListener.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/tween.h"

namespace IdleFramework {
class CurrencyController;
class UpgradeController;
class UpgradeModifierController;
}  // namespace IdleFramework

namespace platform {
class WorldText;
}

namespace oreworks {

class BuildableController;
class WorkerController;

class StorageController : public InteractionController, public ISavedEntityListener {
 public:
  static constexpr float kOpenPopupDelay = 1;  // tween-clock seconds from arrival to the popup
  static constexpr size_t kOreCount = 3;

  // --- configuration (scene) ---
  platform::Ref<IdleFramework::UpgradeController> worker1Upgrade, worker2Upgrade, worker3Upgrade;  // level 0: not hired
  platform::Ref<IdleFramework::UpgradeModifierController> worker1Modifier, worker2Modifier, worker3Modifier;
  platform::Ref<IdleFramework::UpgradeController> capacityUpgrade;
  platform::Ref<IdleFramework::UpgradeModifierController> capacityModifier;           // gives Capacity
  platform::Ref<WorkerController> worker1, worker2, worker3;                          // all three required
  platform::Ref<platform::WorldText> currencyLabel1, currencyLabel2, currencyLabel3;  // copper, coal, iron
  platform::Prefab upgradeFxTemplate;       // spawned under the storage at every upgrade
  platform::Ref<BuildableController> site;  // the construction site that puts the building up; may be absent

  // --- run-time ---
  // What the storage holds, one entry per ore, in the order of `currencies`.
  std::array<IdleFramework::Ammount, kOreCount> ammounts;
  bool showPopup = false;  // the popup was scheduled or shown during this stay
  const std::array<std::string, kOreCount> currencies{"copper_ore", "coal", "iron_ore"};
  platform::Tween openPopupDelay;  // the pending opening; the null handle when none
  float ammountPassedOn = 0;       // ore handed to the player in this run, all ores together (for reports)

  bool IsInteractable() const override { return true; }
  bool Built() const;  // no site, or its building is Ready
  float Capacity() const;
  // Held amount of the ore of that id (0 for an id that is not one of the three).
  float Held(std::string_view currencyId) const;

  // Stores as much of `ammount` as fits and returns the rest (all of it for
  // a currency that is not one of the three).
  float AddAvailableAmmount(IdleFramework::CurrencyController* currency, float ammount);
  // True while the holding of `currency` is below Capacity; the amount does not matter.
  bool CanAddAnyAmmount(IdleFramework::CurrencyController* currency, float ammount) const;

  void GetSaveState(SavedEntityData& record) override;
  void SetSaveState(SavedEntityData& record) override;

  void Awake() override;   // the entries, the save listener, the upgrade effects
  void Update() override;  // the interaction, then the per-frame work above

  void OnInteraction() override;
  void OnInteractionEnd() override;

 private:
  IdleFramework::Ammount* Entry(const IdleFramework::CurrencyController* currency);
  const IdleFramework::Ammount* Entry(std::string_view currencyId) const;
  // A label is written again only when its amounts or its text changed.
  struct Written {
    const platform::WorldText* label = nullptr;
    uint64_t textVersion = 0;
    uint32_t heldBits = 0, capacityBits = 0;
  };
  void WriteLabel(platform::WorldText* label, Written& written, float held, float capacity);
  bool InUse() const;  // a worker hired or some ore held

  std::array<std::string, kOreCount> keys_;  // "storage_" + id, made once
  std::array<Written, 3> written_{};
  std::array<IdleFramework::EventLink<IdleFramework::UpgradeController&>, 4> upgradeLinks_;
};

}  // namespace oreworks
