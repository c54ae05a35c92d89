/*
 * Holds the shared step behaviour: the one-time warning, and the test that Execute runs at once
 * and Update repeats until it passes.
 */
#include "onboarding/OnboardingAction.h"

#include "platform/log.h"

namespace oreworks {

platform::Transform* OnboardingAction::Target() const {
  platform::GameObject* t = target.Get();
  return t ? &t->transform() : nullptr;
}

void OnboardingAction::WarnNothingToWatch() {
  if (warned_) return;
  warned_ = true;
  platform::Log::Warning("[Onboarding] the step '" + Name() + "' has nothing to watch and cannot be done");
}

void CheckedOnboardingAction::Execute() {
  OnboardingAction::Execute();
  if (!HasWatchedObject()) WarnNothingToWatch();
  // Set before Test, which clears it on success; the other order would leave a finished step
  // testing and firing again.
  check = true;
  Test();
}

void CheckedOnboardingAction::Update() {
  OnboardingAction::Update();
  if (check) Test();
}

void CheckedOnboardingAction::Test() {
  if (!Satisfied()) return;
  check = false;
  ActionDone();
}

}  // namespace oreworks
