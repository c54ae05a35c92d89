#pragma once
// BuildOnboardingAction: done once its buildable is built. The step holds
// the buildable as a plain component: a construction site's
// BuildableController is built once its CurrentState is Ready; any other
// building controller can be watched by giving `isReady`, which then decides.
#include <functional>
#include <string>

#include "onboarding/OnboardingAction.h"

namespace oreworks {

class BuildOnboardingAction : public CheckedOnboardingAction {
 public:
  platform::Ref<platform::Component> controller;            // the buildable (scene-set)
  std::function<bool(const platform::Component&)> isReady;  // optional: true once `controller` is built

  std::string Name() const override;  // "Build " + the buildable's object name

 protected:
  bool Satisfied() const override;
  bool HasWatchedObject() const override;
};

}  // namespace oreworks
