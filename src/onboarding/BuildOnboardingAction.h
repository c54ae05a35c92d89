#pragma once
// BuildOnboardingAction: done once its buildable is built. The step holds
// the buildable as a plain component and asks `isReady` whether it is
// built, so any building controller can be watched (the default test is
// false: nothing to ask means never done).
#include <functional>
#include <string>

#include "onboarding/OnboardingAction.h"

namespace oreworks {

class BuildOnboardingAction : public CheckedOnboardingAction {
 public:
  platform::Ref<platform::Component> controller;            // the buildable (scene-set)
  std::function<bool(const platform::Component&)> isReady;  // true once `controller` is built

  std::string Name() const override;  // "Build " + the buildable's object name

 protected:
  bool Satisfied() const override;
  bool HasWatchedObject() const override { return controller && isReady; }
};

}  // namespace oreworks
