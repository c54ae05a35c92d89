/*
 * Completes the waiting level-up from the hide hook, which PopupController::Toggle calls before it
 * starts the fade, so the HUD has switched back while the popup is still visible.
 */
#include "ui/LevelUpPopup.h"

#include "economy/IdleManager.h"
#include "services/GameManager.h"
#include "ui/InterfaceManager.h"

namespace oreworks {

void LevelUpPopup::OnWillHide() {
  PopupController::OnWillHide();
  if (GameManager* game = GameManager::Instance())
    if (IdleFramework::InterfaceManager* hud = game->InterfaceManager().Get()) hud->ToggleLevelUpButton(false);
  if (IdleFramework::IdleManager* manager = IdleFramework::IdleManager::Instance()) manager->LevelUp();
}

}  // namespace oreworks
