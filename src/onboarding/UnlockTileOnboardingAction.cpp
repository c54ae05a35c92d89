/*
 * Reads a tile trigger's state for the unlock step; the checked base class polls Satisfied until
 * it holds.
 */
#include "onboarding/UnlockTileOnboardingAction.h"

#include "world/TileUnlockInteractionTrigger.h"

namespace oreworks {

std::string UnlockTileOnboardingAction::Name() const {
  const TileUnlockInteractionTrigger* tile = controller.Get();
  return "Unlock " + (tile ? tile->gameObject().name() : std::string());
}

bool UnlockTileOnboardingAction::HasWatchedObject() const { return bool(controller); }

bool UnlockTileOnboardingAction::Satisfied() const {
  // A missing trigger counts as locked, so the step stays open.
  const TileUnlockInteractionTrigger* tile = controller.Get();
  return tile && tile->Unlocked();
}

}  // namespace oreworks
