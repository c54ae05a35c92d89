#pragma once
// VisualController: switches a set of scene objects on while a level lies in
// [minLevel, maxLevel] (both inclusive; maxLevel -1 means no upper bound) and
// off otherwise. The base class reads level 0; VisualLevelController and
// VisualUpgradeController supply the player level and an upgrade's level.
// Visibility is recomputed at creation, before the first frame and on each
// event the subclass follows.
#include <vector>

#include "platform/object.h"
#include "platform/scene.h"

namespace IdleFramework {

class VisualController : public platform::Component {
 public:
  // --- configuration (scene) ---
  int minLevel = 0;   // lowest level shown (0 or above)
  int maxLevel = -1;  // highest level shown; -1 means no upper bound, otherwise at least minLevel
  std::vector<platform::Ref<platform::GameObject>> sceneObjects;  // switched on and off; absent entries skipped

  virtual int CurrentLevel() const { return 0; }
  void Awake() override;  // UpdateState
  void Start() override;  // UpdateState
  // Activates every present object when CurrentLevel is in range, deactivates it otherwise.
  virtual void UpdateState();
};

}  // namespace IdleFramework
