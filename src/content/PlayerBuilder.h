#pragma once
// Builds the player character: a low-poly miner with a helmet lamp, a
// backpack and a pickaxe, animated by MinerAnimatorController.
//
//   Player          tag "Player": CharacterController, PlayerController, MiningController,
//                   CharacterMovement, TouchJoystick (its UI set by the island builder)
//     Model         the turning, animated model: Animator, PlayerAnimationEvents,
//                   LocomotionBlend, BackpackController
//       LegL, LegR  hip pivots; Torso (body, head, helmet, backpack, ArmL, ArmR; the
//                   pickaxe in the right hand)
//     Collector     sphere trigger + OreCollectorController, wired to CollectOre
#include "content/EconomyBuilder.h"
#include "content/WorldData.h"
#include "platform/scene.h"

namespace oreworks {

class PlayerController;

inline constexpr float kPlayerRadius = 0.45f;  // world units of the character capsule
inline constexpr float kPlayerHeight = 2.0f;

PlayerController* BuildPlayer(platform::Scene& scene, const WorldData& world, const Economy& economy);

}  // namespace oreworks
