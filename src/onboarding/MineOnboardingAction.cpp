/*
 * Counts a mine's onMine events down and ends the step when none are left.
 */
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
  if (mineLink_.Connected() && mineLink_.Owner() == mine) return;
  mineLink_.Connect(*mine, mine->onMine, [this] { OnMine(); });
}

void MineOnboardingAction::OnMine() {
  // A count of 3 goes 2, 1, 0 and ends on the third event; unlinking before ActionDone keeps later
  // events from ending the step again.
  --count;
  if (count > 0) return;
  mineLink_.Disconnect();
  ActionDone();
}

}  // namespace oreworks
