/*
 * Collects payment for a list of costs in steps and turns the share paid into building stages
 * played in order. OnStepInteraction moves currency into paid and sets targetAnimator; Update then
 * walks currentAnimator towards it, one finished stage at a time, and reports completion after the
 * last. Awake has to gather the stages and the total cost before saved state is applied, since
 * both are needed to find the stage a restored site has reached.
 */
#include "world/BuildController.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "persistence/SaveData.h"
#include "persistence/SaveManager.h"
#include "services/GameManager.h"
#include "ui/InterfaceManager.h"

namespace oreworks {

namespace {
// The saved key of a cost entry, written into one buffer kept for the next
// call (main thread only), so a save of every site allocates nothing.
std::string_view CurrencyKey(const IdleFramework::Ammount& entry) {
  // The returned view points into this buffer and holds only until the next call. An id of "coal"
  // gives "build_currency_coal_ammount".
  static std::string key;
  const IdleFramework::CurrencyController* c = entry.currency.Get();
  key.assign("build_currency_");
  if (c) key += c->Id();
  key += "_ammount";
  return key;
}
}  // namespace

bool BuildController::Owes() const {
  return std::ranges::any_of(costs, [](const IdleFramework::Ammount& entry) { return entry.ammount > 0; });
}

bool BuildController::IsInteractable() const { return paid < cost && Owes(); }

bool BuildController::CanStepInteraction() { return IsInteractable(); }

float BuildController::CurrentStepAmmount() const {
  // With minSpend 1, maxSpend 10 and a timeout percent of 0.5, 5.5 is rounded up to a step of 6.
  const float step = std::ceil(minSpend + (maxSpend - minSpend) * CurrentTimeoutPercent());
  return step > 0 ? step : 0;  // never below 0 (and NaN counts as 0): a step only ever takes
}

int BuildController::GetTargetAnimator() const {
  if (animatorCount <= 0) return -1;
  if (cost <= 0) return animatorCount - 1;
  // Index of the last stage the payment covers in full. With 4 stages and cost 100, paid 50 gives
  // 2 - 1 = 1, while paid 20 gives -0.2, floored to -1: no stage yet.
  const float k = std::floor(paid / cost * float(animatorCount) - 1);
  return int(std::clamp(k, -1.f, float(animatorCount - 1)));
}

BuildAnimator* BuildController::Stage(int index) const {
  return index >= 0 && index < animatorCount ? animators[size_t(index)].Get() : nullptr;
}

void BuildController::OnStepInteraction() {
  TimerInteractionController::OnStepInteraction();
  const float step = CurrentStepAmmount();
  const GameManager* game = GameManager::Instance();
  IdleFramework::InterfaceManager* hud = game ? game->InterfaceManager().Get() : nullptr;
  float total = paid;
  for (IdleFramework::Ammount& entry : costs) {
    IdleFramework::CurrencyController* c = entry.currency.Get();
    if (!c) continue;
    // Limited by what is owed, the step and what the player holds; every entry may take a full
    // step of its own.
    const float s = std::min({entry.ammount, step, c->CurrentAmmount()});
    // Written as a negation so that NaN is skipped too. The entry shrinks only after the currency
    // was really removed.
    if (!(s > 0) || !c->TryRemoveAmmount(s)) continue;
    entry.ammount -= s;
    if (hud) hud->AnimateParticleSpend(c, s, transform());
    total += s;
  }
  if (total == paid) return;
  // Once nothing is owed, paid is set to exactly cost, because the summed float steps may miss it
  // slightly and the last stage would then not be reached.
  paid = Owes() ? std::min(total, cost) : cost;
  SaveManager<SaveData>::SetDirty(this);
  targetAnimator = GetTargetAnimator();
  if (FullyPaid()) SaveNow();
}

void BuildController::BuildComplete(bool animate) {
  paid = cost;
  for (IdleFramework::Ammount& entry : costs) entry.ammount = 0;
  if (!animate)
    for (const auto& stage : animators)
      if (BuildAnimator* a = stage.Get()) a->Complete();
  // One past the last index: when there are stages, Stage() gives null for it and Update does not
  // reach Completed afterwards.
  targetAnimator = currentAnimator = animatorCount;
  SaveManager<SaveData>::SetDirty(this);
  SaveNow();
  onBuildComplete.Invoke();
}

void BuildController::Awake() {
  TimerInteractionController::Awake();
  animators.clear();
  if (BuildAnimator* root = animator.Get())
    for (BuildAnimator* stage : root->gameObject().GetComponentsInChildren<BuildAnimator>(true))
      animators.push_back(stage);
  // Stages are initialised here, before Start resets them, so an animation can note the stage's
  // original look first.
  for (const auto& stage : animators) stage->Init();
  animatorCount = int(animators.size());
  cost = 0;
  for (const IdleFramework::Ammount& entry : costs) cost += entry.ammount;
  // Registered last, because SetSaveState relies on the stages and on cost, which must be summed
  // before saved remainders replace the configured amounts.
  SaveManager<SaveData>::AddListener(this);
}

void BuildController::Start() {
  TimerInteractionController::Start();
  // ResetAnimation skips stages that are done, so those completed by a loaded save keep their
  // built look.
  for (const auto& stage : animators)
    if (BuildAnimator* a = stage.Get()) a->ResetAnimation();
  // A site that costs nothing gets no payment step to set the target, so all its stages are
  // released here.
  if (cost <= 0) targetAnimator = GetTargetAnimator();
}

void BuildController::Update() {
  TimerInteractionController::Update();
  if (animatorCount == 0) {
    if (!isComplete && FullyPaid()) {
      isComplete = true;
      Completed();
    }
    return;
  }
  // Advances at most one stage per frame, and only when the current one is done, so a large
  // payment still plays the stages in turn.
  if (targetAnimator >= 0 && currentAnimator < targetAnimator) {
    if (currentAnimator < 0)
      currentAnimator = 0;
    else if (const BuildAnimator* current = Stage(currentAnimator); current && current->IsDone())
      ++currentAnimator;
  }
  if (BuildAnimator* current = Stage(currentAnimator); current && !current->IsAnimating() && !current->IsDone())
    current->Animate();
  if (isComplete) return;
  if (currentAnimator == animatorCount - 1) {
    const BuildAnimator* last = Stage(currentAnimator);
    isComplete = last && last->IsDone();
    if (isComplete) Completed();
  } else {
    isComplete = false;
  }
}

void BuildController::Completed() {
  onBuildComplete.Invoke();
  // The flag is saved: a finished site loaded in a later run raises the event again but grants no
  // second XP.
  if (xpGranted) return;
  xpGranted = true;
  SaveManager<SaveData>::SetDirty(this);
  if (IdleFramework::IdleManager* manager = IdleFramework::IdleManager::Instance()) manager->AddXp(buildCompleteXp);
}

void BuildController::SaveNow() {
  if (GameManager* game = GameManager::Instance())
    if (auto* save = game->SaveImplementation()) save->SaveData();
}

void BuildController::GetSaveState(SavedEntityData& record) {
  for (const IdleFramework::Ammount& entry : costs) record.SetValue(CurrencyKey(entry), entry.ammount);
  record.SetValue(kPaidKey, paid);
  record.SetValue(kXpGrantedKey, xpGranted);
}

void BuildController::SetSaveState(SavedEntityData& record) {
  for (IdleFramework::Ammount& entry : costs)
    entry.ammount = std::max(0.f, record.GetValue(CurrencyKey(entry), entry.ammount));
  paid = record.GetValue(kPaidKey, paid);
  paid = Owes() ? std::clamp(paid, 0.f, cost) : cost;
  // clamp passes NaN through, so it is caught separately.
  if (std::isnan(paid)) paid = 0;
  xpGranted = record.GetValue(kXpGrantedKey, xpGranted);
  if (paid <= 0) return;
  const int k = GetTargetAnimator();
  // Stages already paid for jump to their built look; with k = -1 the loop does nothing.
  for (int i = 0; i <= k; ++i)
    if (BuildAnimator* stage = Stage(i)) stage->Complete();
  targetAnimator = currentAnimator = k;
}

}  // namespace oreworks
