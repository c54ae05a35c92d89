#pragma once
// TradeController: a trade post. While the player stands in its zone (a
// timed interaction), every step carries out up to n transactions of each
// recipe, in list order, with p = CurrentTimeoutPercent (0 at the start, 1
// once steps come every frame), not clamped:
//   n = ceil(minTransactions + (maxTransactions - minTransactions) * p)
// With the defaults n is 1 at p = 0, 6 at p = 0.5 and 10 at p = 1.
//
// One step, for each recipe in order, n times:
//   1. when the recipe can transfer: a spend flight per input, then a gain
//      flight of the output, all from/to this post (the HUD throttles them);
//   2. TryTransferAmmount (nothing once the recipe has run out).
// So when two recipes share an input, the earlier one takes what it can in
// each step before the later one gets any. A step that carried out any
// transaction plays "trade_step" at the post.
//
// The post is interactable (and keeps stepping) while at least one recipe
// can transfer; the interaction ends in the frame after the last one runs
// out. A recipe without inputs never runs out.
//
// The sign is built once at creation: itemsContainer is emptied and one row
// (itemTemplate) per recipe shows its configured amounts. Nothing is saved.
#include <vector>

#include "interaction/TimerInteractionController.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "world/FromToAmmount.h"

namespace oreworks {

class TradeController : public TimerInteractionController {
 public:
  // --- configuration (scene) ---
  float minTransactions = 1;                           // transactions per recipe in one step at progress 0
  float maxTransactions = 10;                          // transactions per recipe in one step at progress 1
  std::vector<FromToAmmount> fromToAmmounts;           // the recipes, in the order each step serves them
  platform::Ref<platform::GameObject> itemsContainer;  // parent of the sign's rows
  platform::Prefab itemTemplate;                       // one sign row (a TradeItemController)

  bool IsInteractable() const override;  // CanTransfer(): some recipe can transfer
  bool CanStepInteraction() override;    // the same
  void OnStepInteraction() override;     // one step (see above)

  void Awake() override;  // builds the sign

 private:
  bool CanTransfer() const;
  float CurrentStepTransactions() const;  // n above
  void AnimateTransaction(const FromToAmmount& recipe);
};

}  // namespace oreworks
