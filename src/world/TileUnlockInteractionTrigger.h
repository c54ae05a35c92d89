#pragma once
// TileUnlockInteractionTrigger: the unlock zone of a locked tile. While the
// player stands in it (a timed interaction), each step takes a growing
// amount of one currency until the price is paid; the tile then unlocks,
// rises into place, grants experience and stays unlocked across restarts.
//
// Step amount, with p = CurrentTimeoutPercent (0 at the start, 1 once steps
// come every frame), not clamped:  ceil(minSpend + (maxSpend - minSpend) * p)
// A step pays min(cost, step amount, the currency's CurrentAmmount); a failed
// removal pays nothing; a step that paid something plays "coin_spend". The
// payment that brings cost to exactly 0 unlocks the tile, grants unlockXp
// and ends the interaction. The rise, onUnlock and
// the save request follow in that same frame's Update (the step runs inside
// the base hook, the check right after it).
//
// Each frame, after the base hook (the first three rows only in a frame after
// a tile changed, TileController::Version, and at the first update):
// | check                                       | effect                                      |
// |---------------------------------------------|---------------------------------------------|
// | tile's Unlocked differs from `unlocked`     | take it; became true: rise + onUnlock;      |
// |                                             | either way the document is saved at once,   |
// |                                             | stored with this frame's payment            |
// | `unlocked`                                  | tileContainer active exactly then           |
// | reachable (a neighbour unlocked and active  | costContainer active exactly when reachable |
// | in hierarchy) and the tile locked           | and locked                                  |
// | cost differs from currentCost               | label shows FormatCoins(cost)               |
// So a tile unlocked by other means (debug tools) rises, raises onUnlock and
// asks for a save at the next update.
// With nothing of this to do and no interaction running it sleeps until the
// tiles change, an interaction begins or a record is loaded (a price set
// from outside after its first update needs a Wake as well).
//
// Saved in the record of the nearest saved entity: "unlocked" (the tile's
// Unlocked) and "cost" (the price still to pay), so money paid towards a tile
// the player walked away from is not asked again after a restart. Each
// payment marks the save dirty, and leaving the zone after paying asks for a
// save at once. A record without "cost" (older saves), or with one that is
// not between 0 and the configured price, leaves the configured price. A tile
// loaded as unlocked is shown at once, without the rise and without onUnlock.
#include "interaction/TimerInteractionController.h"
#include "persistence/ISavedEntityListener.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "world/UnlockEvent.h"

namespace IdleFramework {
class CurrencyController;
}

namespace platform {
class WorldText;
}

namespace oreworks {

class TileController;

class TileUnlockInteractionTrigger : public TimerInteractionController, public ISavedEntityListener {
 public:
  static constexpr float kRiseDepth = 3;        // world units below its place where the content starts rising
  static constexpr float kRiseDuration = 0.3f;  // tween-clock seconds of the rise (OutQuad)

  // --- configuration (scene) ---
  float minSpend = 1;    // amount per step at progress 0
  float maxSpend = 100;  // amount per step at progress 1
  float cost = 0;        // price still to pay: the full price from the scene, lowered by each payment
  platform::Ref<IdleFramework::CurrencyController> currency;  // the currency paid
  float unlockXp = 10;                                        // experience granted on unlocking
  platform::Ref<platform::GameObject> tileContainer;          // the tile's visible content, shown once unlocked
  platform::Ref<platform::GameObject> costContainer;          // the price display, shown while the tile can be bought
  platform::Ref<platform::WorldText> costLabel;               // shows the price still to pay
  UnlockEvent onUnlock;                                       // the tile became unlocked during play

  // --- run-time ---
  platform::Ref<TileController> tile;  // nearest tile at or above, found in Awake
  bool unlocked = false;               // the tile's state as last seen
  float currentCost = -1;              // price last written to the label; -1 forces a refresh
  uint64_t tilesSeen = 0;              // TileController::Version() at the last look at the tiles

  IdleFramework::CurrencyController* Currency() const;
  bool Unlocked() const { return unlocked; }  // read by the onboarding guide

  bool IsInteractable() const override;  // CanStepInteraction()
  bool CanStepInteraction() override;    // locked, a currency set and at least 1 of it (validated amount)
  void OnStepInteraction() override;     // one payment (see above)
  void OnInteractionEnd() override;      // base; paid during this stay and still locked: a save now

  void Awake() override;   // finds the tile, takes its state, registers for saving
  void Update() override;  // the base hook, then the per-frame checks above

  void GetSaveState(SavedEntityData& record) override;  // "unlocked" <- the tile's Unlocked, "cost" <- cost
  void SetSaveState(SavedEntityData& record) override;  // the tile's Unlocked <- "unlocked"; cost; shown at once

 private:
  bool CanPay() const;  // CanStepInteraction, callable from the const IsInteractable
  float CurrentStepAmmount() const;
  // Shows the content: instant sets its scale to 1; otherwise it rises from
  // kRiseDepth below, growing from 0, over kRiseDuration.
  void SetTileState(bool instant);
  bool Reachable() const;
  void UpdateTileState(TileController& t);  // the first three rows of the table

  bool paidThisStay_ = false;  // a payment since the interaction began
};

}  // namespace oreworks
