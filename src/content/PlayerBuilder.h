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

// The player's capsule is on its own layer, which ignores the ground (the
// character never falls, so the ground only holds up ore and rocks), the ore
// pieces and the rock pieces: it meets walls, blockers, stalls and the zones.
// The ore collector is a child on the default layer, so it still notices ore.
int PlayerLayer();
void SetUpPlayerCollisions(platform::Scene& scene);  // once per scene

PlayerController* BuildPlayer(platform::Scene& scene, const WorldData& world, const Economy& economy);

}  // namespace oreworks
