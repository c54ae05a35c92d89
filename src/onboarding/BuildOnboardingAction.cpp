#include "onboarding/BuildOnboardingAction.h"

namespace oreworks {

std::string BuildOnboardingAction::Name() const {
  const platform::Component* buildable = controller.Get();
  return "Build " + (buildable ? buildable->gameObject().name() : std::string());
}

bool BuildOnboardingAction::Satisfied() const {
  const platform::Component* buildable = controller.Get();
  return buildable && isReady && isReady(*buildable);
}

}  // namespace oreworks
