#pragma once
// MiningController: the player's mining tool. Keeps the mines the player
// stands at (each mine adds itself when its interaction begins and removes
// itself when it ends) and, at every swing of the mining animation, hits all
// of them at once. Also switches the player between Idle and Mining.
//
// Lives on the player character's object beside PlayerController, which
// starts it (Interact) every frame it is idle with a mine in reach; no
// trigger drives it.
// | moment                 | effect                                                     |
// |------------------------|------------------------------------------------------------|
// | OnInteractionBegin     | player's CurrentState -> Mining (if not already)           |
// | OnInteraction (frame)  | no mine in reach: EndInteraction()                         |
// | OnInteractionEnd       | player's CurrentState -> Idle (if not already)             |
// | Mine() (one swing)     | every mine in reach, in order: Mine(damage, prowess, none, |
// |                        | with XP); exhausted ones leave the list after the walk;    |
// |                        | then one Mining impact feedback at the tool's position     |
#include <vector>

#include "interaction/InteractionController.h"
#include "platform/object.h"

namespace IdleFramework {
class ModifierController;
}

namespace oreworks {

class MineController;

class MiningController : public InteractionController {
 public:
  // --- configuration (scene) ---
  int damage = 1;  // hits dealt to every mine in reach per swing
  platform::Ref<IdleFramework::ModifierController> miningProwessModifier;  // applied by each mine to its ore count

  // --- state ---
  // Mines in reach, in the order they were added, without duplicates. A mine
  // destroyed while listed reads null and is dropped at the next swing or update.
  std::vector<platform::Ref<MineController>> ores;

  // True while at least one live mine is in reach.
  bool IsInteractable() const override;

  void AddInteractable(MineController& mine);     // appends unless already listed
  void RemoveInteractable(MineController& mine);  // removes if listed
  void Mine();                                    // one swing (table above)

  void OnInteractionBegin() override;
  void OnInteraction() override;
  void OnInteractionEnd() override;

 private:
  void DropDestroyedMines();
};

}  // namespace oreworks
