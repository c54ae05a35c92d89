/*
 * Decides when a build step is done by asking its component: through isReady when that is given,
 * else through a cast to BuildableController.
 */
#include "onboarding/BuildOnboardingAction.h"

#include "world/BuildableController.h"

namespace oreworks {

std::string BuildOnboardingAction::Name() const {
  const platform::Component* buildable = controller.Get();
  return "Build " + (buildable ? buildable->gameObject().name() : std::string());
}

bool BuildOnboardingAction::HasWatchedObject() const {
  const platform::Component* buildable = controller.Get();
  return buildable && (isReady || dynamic_cast<const BuildableController*>(buildable));
}

// isReady comes first, even for a construction site; without it, a component of another type fails
// the cast and counts as not built.
bool BuildOnboardingAction::Satisfied() const {
  const platform::Component* buildable = controller.Get();
  if (!buildable) return false;
  if (isReady) return isReady(*buildable);
  const auto* site = dynamic_cast<const BuildableController*>(buildable);
  return site && site->CurrentState() == BuildableController::State::Ready;
}

}  // namespace oreworks
