#include "onboarding/MineOnboardingAction.h"

#include "mining/MineController.h"

namespace oreworks {

std::string MineOnboardingAction::Name() const {
  const MineController* mine = controller.Get();
  return "Mine " + (mine ? mine->gameObject().name() : std::string());
}

void MineOnboardingAction::Execute() {
  OnboardingAction::Execute();
  MineController* mine = controller.Get();
  if (!mine) {
    WarnNothingToWatch();
    return;
  }
  if (listener_ && listeningTo_ == mine) return;
  StopListening();
  listeningTo_ = mine;
  listener_ = mine->onMine.AddListener([self = platform::Ref<MineOnboardingAction>(this)] {
    if (MineOnboardingAction* action = self.Get()) action->OnMine();
  });
}

void MineOnboardingAction::OnMine() {
  --count;
  if (count > 0) return;
  StopListening();
  ActionDone();
}

void MineOnboardingAction::StopListening() {
  if (MineController* mine = listeningTo_.Get(); mine && listener_) mine->onMine.RemoveListener(listener_);
  listener_ = 0;
  listeningTo_.Reset();
}

void MineOnboardingAction::OnDestroy() {
  OnboardingAction::OnDestroy();
  StopListening();
}

}  // namespace oreworks
