#pragma once
// MineOnboardingAction: done once its mine fired onMine `count` times after
// Execute. The count is not stored: after a restart the step counts from its
// scene value again.
#include <string>

#include "onboarding/OnboardingAction.h"
#include "platform/event_link.h"

namespace oreworks {

class MineController;

class MineOnboardingAction : public OnboardingAction {
 public:
  platform::Ref<MineController> controller;  // the mine to hit (scene-set)
  int count = 1;                             // mining actions still wanted; lowered by each

  std::string Name() const override;  // "Mine " + the mine's object name
  void Execute() override;            // listens to the mine's onMine (once, however often called)

 private:
  void OnMine();
  platform::EventLink<> mineLink_;
};

}  // namespace oreworks
