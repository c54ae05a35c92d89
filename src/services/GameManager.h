#pragma once
// GameManager: the scene's entry point for the game-wide services. It hands
// out the player, the HUD and the world save manager, grants the starting
// currencies on the very first run, loads the save document before the first
// frame, and plays impact feedback (a camera shake plus a haptic pulse).
//
// Start-up (execution order −100: after the level manager and the save
// managers, before every other component):
// | hook      | what happens                                                        |
// |-----------|---------------------------------------------------------------------|
// | Awake     | a second GameManager destroys its own object and does nothing more; |
// |           | otherwise it becomes Instance; first run ("onboarding" is 1, the    |
// |           | default): SetAmmount of every starting currency, in list order, then|
// |           | "onboarding" ← 0; finds the impulse source on its own object        |
// | Start     | saveImplementation->LoadData(): every saved entity gets its record  |
// |           | before the other components' first frames                           |
// | OnDestroy | Instance becomes null                                               |
// The grant runs before the currencies' own Awake, so a granted currency no
// longer holds −1 and keeps the grant instead of reading its stored amount;
// on every later run the currencies read their stored amounts.
#include <vector>

#include "economy/Ammount.h"
#include "platform/camera.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "services/ImpactFeedbackType.h"

namespace IdleFramework {
class InterfaceManager;
}

namespace oreworks {

class PlayerController;
class SaveImplementation;
struct SaveData;
template <class T>
class SaveManager;

class GameManager : public platform::Component {
 public:
  static constexpr int kExecutionOrder = -100;

  // --- configuration (scene) ---
  platform::Ref<PlayerController> player;                           // the player character
  platform::Ref<IdleFramework::InterfaceManager> interfaceManager;  // the HUD
  platform::Ref<oreworks::SaveImplementation> saveImplementation;   // the world save manager
  std::vector<IdleFramework::Ammount> startingCurrencies;           // granted on the first run, in order

  // The live game manager, or null.
  static GameManager* Instance() { return instance_.Get(); }
  const platform::Ref<PlayerController>& Player() const { return player; }
  const platform::Ref<IdleFramework::InterfaceManager>& InterfaceManager() const { return interfaceManager; }
  oreworks::SaveManager<oreworks::SaveData>* SaveImplementation() const;  // null when unset

  // A camera shake at the transform's world position with velocity (1, 1, 1),
  // then the haptics manager's ImpactFeedback(type) (skipped when there is
  // none). Mining on every hit, Building from a construction's scale animation.
  void ImpactFeedback(ImpactFeedbackType type, const platform::Transform& transform);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void GrantStartingCurrencies();

  static inline platform::Ref<GameManager> instance_;
  platform::Ref<platform::CameraImpulseSource> impulseSource;  // on the own object; may be absent
  bool duplicate_ = false;  // a second manager, destroyed at the end of its first frame
};

}  // namespace oreworks
