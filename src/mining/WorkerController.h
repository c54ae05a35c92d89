#pragma once
// WorkerController: a hired character that belongs to a storage. It walks by
// itself (a NavMeshAgent) from mine to mine of its list, mines until it
// carries maxAmmount of ore, walks back to the spot it was placed at (its
// drop-off point), unloads into the storage and starts over. Its ore pieces
// fly to it by themselves kPullDelay seconds after each hit. Workers never
// grant experience.
//
// | state            | each frame                                                        |
// |------------------|-------------------------------------------------------------------|
// | Idle 0           | nothing                                                           |
// | Searching 1      | pick the next mine (below)                                        |
// | WalkingToMine 2  | mine gone or no hits left: pick the next; closer than kMineReach: |
// |                  | trigger "Mining", stop the agent, -> Mining                       |
// | Mining 3         | carried >= maxAmmount: trigger "Idle", walk to the drop-off point,|
// |                  | -> WalkingToStorage; else no hits left: "Idle", pick the next     |
// | WalkingToStorage 4| closer than kStoreReach to the drop-off point: stop, -> Storing  |
// | Storing 5        | the storage takes any more of the mine's ore: hand over, keep what|
// |                  | comes back, -> Searching; otherwise wait (also without a storage) |
// Picking: mineIndex advances by one and wraps; a mine that exists, is
// unlocked and has hits left gets trigger "Idle", the agent's destination
// and -> WalkingToMine; any other entry -> Searching, so each frame tries one
// entry of the list.
//
// Before the step, each frame: speed = |agent velocity|; the worker turns
// toward the velocity (slerp by kTurnRate); the animator gets
// "WalkingSpeed" = ScaledTime(speed / 5, speed modifier), "MiningSpeed" =
// ScaledTime(1, speed modifier), "Speed" = speed / 5; and the agent's top
// speed is walkSpeed x game speed x the speed modifier, so the worker walks
// at the pace its animation plays at fast-forward and after upgrades.
//
// Activation (hiring, or loading a hired worker) -> Searching.
// Carried ore has no currency of its own: it is unloaded as the ore of the
// mine the worker uses at the time. A piece that the player collects first,
// or that is gone (lost in the sea) when its pull comes, is skipped.
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

#include "platform/object.h"
#include "platform/scene.h"

namespace IdleFramework {
class UpgradeModifierController;
}

namespace platform {
class Animator;
class NavMeshAgent;
}  // namespace platform

namespace oreworks {

class MineController;
class OreController;
class StorageController;

class WorkerController : public platform::Component {
 public:
  enum class State : int32_t {
    Idle = 0,
    Searching = 1,
    WalkingToMine = 2,
    Mining = 3,
    WalkingToStorage = 4,
    Storing = 5,
  };

  static constexpr float kMineReach = 3;       // world units from the mine's centre where mining starts
  static constexpr float kStoreReach = 2;      // world units from the drop-off point where unloading starts
  static constexpr float kPullDelay = 1;       // frame-clock seconds from a hit until its pieces fly in
  static constexpr float kTurnRate = 0.3f;     // share of the turn toward the velocity taken each frame
  static constexpr float kSpeedScale = 5;      // world units per second that read as "Speed" 1
  static constexpr size_t kPendingPulls = 32;  // pulls held without allocating

  // --- configuration (scene) ---
  platform::Ref<StorageController> storage;                               // where it unloads
  platform::Ref<IdleFramework::UpgradeModifierController> speedModifier;  // scales walking and animation
  std::vector<platform::Ref<MineController>> mines;                       // visiting order; may be locked
  float maxAmmount = 0;                                                   // ore carried before it goes to unload
  float walkSpeed = 3.5f;                      // the agent's top speed at game speed 1, modifier 1
  platform::Ref<platform::Animator> animator;  // triggers "Idle", "Mining"; floats above
  int damage = 1;                              // hits dealt per swing

  // --- run-time ---
  float ammount = 0;                            // ore carried
  platform::Ref<MineController> mine;           // the current target
  platform::Ref<platform::NavMeshAgent> agent;  // on this object, found in Awake
  State currentState = State::Idle;
  int mineIndex = -1;                // position of `mine` in `mines`
  glm::vec3 storePosition{0, 0, 0};  // the drop-off point: where it stood when created

  State CurrentState() const { return currentState; }
  // One of its mines is unlocked and active in the scene: it may be hired.
  bool Unlockable() const;

  // One swing at the current mine: damage hits, no modifier, no experience;
  // each piece is pulled kPullDelay seconds later. Nothing without a mine.
  void Mine();
  // Pulls `collectible` to `target` unless it is already being collected;
  // on arrival its amount is carried and the piece destroyed.
  void CollectOre(OreController& collectible, platform::Transform& target);

  void Awake() override;     // drop-off point, agent (no rotation by the agent), pull list
  void OnEnable() override;  // -> Searching
  void Update() override;    // the frame above, then due pulls

 private:
  struct PendingPull {
    platform::Ref<OreController> piece;
    double due = 0;  // frame-clock time
  };

  void NextMine();
  void SetDestination(const glm::vec3& target);
  void Stop();
  void Trigger(const char* name);
  void PullDue();

  std::vector<PendingPull> pulls_;
};

}  // namespace oreworks
