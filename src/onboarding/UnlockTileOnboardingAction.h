#pragma once
// UnlockTileOnboardingAction: done once its tile trigger reports Unlocked.
#include <string>

#include "onboarding/OnboardingAction.h"

namespace oreworks {

class TileUnlockInteractionTrigger;

class UnlockTileOnboardingAction : public CheckedOnboardingAction {
 public:
  platform::Ref<TileUnlockInteractionTrigger> controller;  // the tile to buy (scene-set)

  std::string Name() const override;  // "Unlock " + the trigger's object name

 protected:
  bool Satisfied() const override;
  bool HasWatchedObject() const override;
};

}  // namespace oreworks
