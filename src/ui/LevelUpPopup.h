#pragma once
// LevelUpPopup: the popup that sells one player upgrade when the XP bar is
// full. Every animated hide (the close button, or a purchase, which hides it)
// completes the level-up as the hide begins: the HUD's level-up button is
// hidden and the level manager's LevelUp raises the level. An instant hide
// does neither.
#include "ui/PopupController.h"

namespace oreworks {

class LevelUpPopup : public PopupController<LevelUpPopup> {
 public:
  // Base hook, then the HUD's ToggleLevelUpButton(false), then LevelUp() of
  // the level manager (each skipped when the game manager, its HUD or the
  // level manager is absent).
  void OnWillHide() override;
};

}  // namespace oreworks
