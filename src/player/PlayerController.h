#pragma once
// PlayerController: the player character's activity state (Idle, Mining,
// Building, RidingCart) and what follows from it. Each frame it pushes the
// upgraded walking speed into the movement component, feeds the animator and
// starts the mining tool whenever a mine is in reach. It pays out ore pieces
// that fly into the character and docks the character onto a railway cart
// and off it again.
//
// Lives on the player's root object with MiningController, the character
// capsule (platform::CharacterController) and CharacterMovement; other
// systems reach it through GameManager's Player.
//
// Animator parameters (literal names of the animator controller):
// | parameter      | kind    | written                    | value                                      |
// |----------------|---------|----------------------------|--------------------------------------------|
// | "Idle"         | trigger | state becomes Idle         | -                                          |
// | "Mining"       | trigger | state becomes Mining       | -                                          |
// | "RidingCart"   | trigger | state becomes RidingCart   | -                                          |
// | "Speed"        | float   | every frame                | s = capsule speed / 5                      |
// | "WalkingSpeed" | float   | every frame                | game speed × s × walking CurrentModifier   |
// | "MiningSpeed"  | float   | every frame                | game speed × mining-speed CurrentModifier  |
// Building fires no trigger. Capsule speed is the length of the capsule's
// velocity (world units per second); game speed is IdleManager's CurrentSpeed.
//
// While RidingCart the movement component and the capsule are disabled; in
// every other state both are enabled. Switching the capsule off makes every
// zone it stood in hear it leave (the physics exit of a switched-off
// collider), and a rider starts no mining. The state is not saved.
#include <cstdint>

#include "economy/EventLink.h"
#include "platform/event.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace platform {
class Animator;
class CharacterController;
}  // namespace platform

namespace IdleFramework {
class ModifierController;
class UpgradeController;
}  // namespace IdleFramework

namespace oreworks {

class CharacterMovement;
class MiningController;
class OreController;

using CollectCurrencyEvent = platform::Event<>;  // an ore piece has been paid out

class PlayerController : public platform::Component {
 public:
  enum class State : int32_t { Idle = 0, Mining = 1, Building = 2, RidingCart = 3 };

  static constexpr float kReferenceSpeed = 5;  // world units per second that give "Speed" 1

  // --- configuration (scene; all required) ---
  float walkSpeed = 0;  // world units per second, before the walking modifier and the game speed
  platform::Ref<IdleFramework::UpgradeController> walkingSpeedUpgrade;
  platform::Ref<IdleFramework::UpgradeController> miningSpeedUpgrade;
  platform::Ref<IdleFramework::UpgradeController> miningProwessUpgrade;
  platform::Ref<IdleFramework::ModifierController> walkingSpeedModifier;   // Apply and CurrentModifier read each frame
  platform::Ref<IdleFramework::ModifierController> miningSpeedModifier;    // CurrentModifier read each frame
  platform::Ref<IdleFramework::ModifierController> miningProwessModifier;  // held only; the mining tool applies it
  platform::Ref<platform::Animator> animator;                              // the character model's animator
  platform::Ref<platform::GameObject> character;  // the visible model, a child of the player's root
  platform::Prefab upgradeFxTemplate;             // spawned under the root at every upgrade; removes itself
  CollectCurrencyEvent onCollectCurrency;         // after an ore piece was paid out

  // --- run-time (found on the same object in Awake) ---
  State currentState = State::Idle;
  platform::Ref<platform::CharacterController> controller;  // the collision capsule
  platform::Ref<CharacterMovement> movement;

  // --- properties ---
  // The mining tool on this object (the return type is spelled out because
  // this function hides the class name inside PlayerController).
  oreworks::MiningController* MiningController() const;
  State CurrentState() const { return currentState; }
  // A different value is stored and applied (UpdateState); the same value does nothing.
  void CurrentState(State state);

  // --- operations ---
  // Flies `collectible` to `target` (0.3 s) and, on arrival, adds its amount
  // to its currency and raises onCollectCurrency (no payment and no event
  // without a currency), then destroys the piece. A piece already collected
  // is left alone, so each piece pays once. Wired to OreCollectorController.
  void CollectOre(OreController& collectible, platform::Transform& target);
  // Enters RidingCart (if not already) and seats the root under the cart's
  // player position (zero local pose); the model faces the cart's forward.
  void RideCart(platform::Transform& cartPlayerPosition);
  // Detaches the root, places it at the station's leave position with
  // identity rotation and enters Idle (if not already). The model keeps its
  // local rotation.
  void LeaveCart(platform::Transform& stationLeavePosition);
  // Listener of the three upgrades' onUpgrade: spawns upgradeFxTemplate.
  void OnUpgrade(IdleFramework::UpgradeController& upgrade);
  // Applies the current state: trigger, movement and capsule switches.
  void UpdateState();

  void Awake() override;   // finds the tool, capsule and movement; listens to the upgrades
  void Update() override;  // walking speed, animator floats, starts mining

 private:
  platform::Ref<oreworks::MiningController> miningController_;
  IdleFramework::EventLink<IdleFramework::UpgradeController&> upgradeLinks_[3];
};

}  // namespace oreworks
