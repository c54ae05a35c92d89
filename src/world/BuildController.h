#pragma once
// BuildController: a construction site. While the player stands in its zone
// (a timed interaction), every step takes a growing amount of each required
// currency until everything is paid; the share paid decides how many build
// stages (BuildAnimator, below `animator`) have played. When the last stage
// has finished the site is complete: onBuildComplete, then experience.
//
// Step amount, with p = CurrentTimeoutPercent (0 at the start, 1 once steps
// come every frame):  step = max(0, ceil(minSpend + (maxSpend - minSpend) * p))
// A step charges every cost entry, in list order, in the same step:
//   s = min(still owed, step, the currency's CurrentAmmount); when s > 0 and
//   TryRemoveAmmount(s) succeeds the entry owes s less and the HUD shows a
//   spend flight from the site.
// Then, if anything was paid: paid grows by the sum; when no entry owes
// anything any more paid = cost (so float drift in fractional prices never
// leaves a site a hair short of its cost and stuck); the save is marked
// dirty, and written at once when the site became fully paid (the money is
// gone already); targetAnimator = GetTargetAnimator().
// The site steps (is interactable) while paid < cost and some entry owes > 0,
// whether or not the player holds anything: such steps pay nothing.
//
// Stages reached: GetTargetAnimator() = floor(paid / cost x count - 1),
// between -1 (none) and the last stage; a site that costs nothing has
// reached them all. With 4 stages: 20 % -> -1, 25 % -> 0, 60 % -> 1, 100 % -> 3.
//
// Each frame, after the timed interaction:
// 1. at most one stage starts per frame: if targetAnimator >= 0 and
//    currentAnimator < targetAnimator: from -1 to 0, else to the next one
//    once the current one reports done;
// 2. the current stage plays (Animate) unless playing or done;
// 3. while not complete: on the last stage, complete = its IsDone; becoming
//    complete raises onBuildComplete and grants buildCompleteXp the first
//    time this site ever completes (remembered in its record, so a loaded
//    site that completes again in its first frame raises the event for its
//    listeners but grants nothing twice).
// A site without stages completes when fully paid.
//
// Saved in the record of the nearest saved entity, in this order:
//   "build_currency_" + currency Id + "_ammount"  (float, still owed) per entry
//   "build_paid"        (float)
//   "build_xp_granted"  (bool)
// Loading takes each value with the current one as default, clamps paid to
// [0, cost] (a site whose costs were lowered since), and when paid > 0 shows
// stages 0..GetTargetAnimator() built at once, without animation.
// `cost` is the sum of the configured amounts, computed on creation; it is
// never saved.
#include <vector>

#include "economy/Ammount.h"
#include "interaction/TimerInteractionController.h"
#include "persistence/ISavedEntityListener.h"
#include "platform/object.h"
#include "world/BuildAnimator.h"
#include "world/BuildCompleteEvent.h"

namespace oreworks {

class BuildController : public TimerInteractionController, public ISavedEntityListener {
 public:
  static constexpr const char* kPaidKey = "build_paid";
  static constexpr const char* kXpGrantedKey = "build_xp_granted";

  // --- configuration (scene) ---
  float minSpend = 1;                         // per currency per step at progress 0
  float maxSpend = 100;                       // per currency per step at progress 1
  platform::Ref<BuildAnimator> animator;      // root of the stages
  std::vector<IdleFramework::Ammount> costs;  // what the site costs; at run time what is still owed
  BuildCompleteEvent onBuildComplete;         // the site completed
  float buildCompleteXp = 10;                 // experience on the first completion
  float paid = 0;                             // total paid, all currencies together; may be preset

  // --- run-time ---
  bool isComplete = false;
  float cost = 0;  // sum of the configured amounts
  std::vector<platform::Ref<BuildAnimator>> animators;
  int animatorCount = 0;
  int targetAnimator = -1;   // last stage payment has reached; -1 for none
  int currentAnimator = -1;  // stage being shown; -1 before the first
  bool xpGranted = false;    // buildCompleteXp was granted (saved)

  std::vector<IdleFramework::Ammount>& Costs() { return costs; }
  const std::vector<IdleFramework::Ammount>& Costs() const { return costs; }
  bool IsComplete() const { return isComplete; }
  bool FullyPaid() const { return paid >= cost; }

  bool IsInteractable() const override;  // CanStepInteraction()
  bool CanStepInteraction() override;    // paid < cost and some entry owes > 0
  void OnStepInteraction() override;     // one payment (see above)

  // Completes the site at once (debug tools): everything paid; without
  // `animate` every stage shows built at once; both stage indices move past
  // the last stage; onBuildComplete. No experience, and isComplete stays
  // false (the per-frame completion test no longer matches).
  void BuildComplete(bool animate);

  void Awake() override;   // collects and prepares the stages, sums the cost, registers for saving
  void Start() override;   // every stage shown unbuilt (a loaded site's built ones stay)
  void Update() override;  // the timed interaction, then the three steps above

  void GetSaveState(SavedEntityData& record) override;
  void SetSaveState(SavedEntityData& record) override;

 private:
  bool Owes() const;  // some entry still owes more than 0
  float CurrentStepAmmount() const;
  int GetTargetAnimator() const;
  BuildAnimator* Stage(int index) const;
  void Completed();
  void SaveNow();
};

}  // namespace oreworks
