#pragma once
// VisualLevelController: shows its objects by the player level (the level
// manager's `level`, from 0) and re-evaluates on the manager's onLevelUp
// while enabled. onLevelUp fires when the XP bar fills, before LevelUp
// raises the level, so that re-evaluation still sees the previous level.
#include "economy/EventLink.h"
#include "economy/VisualController.h"

namespace IdleFramework {

class VisualLevelController : public VisualController {
 public:
  int CurrentLevel() const override;  // the manager's level; 0 without a manager
  void OnEnable() override;           // listens to onLevelUp when a level manager exists
  void OnDisable() override;          // stops listening

 private:
  EventLink<> levelUpLink_;
};

}  // namespace IdleFramework
