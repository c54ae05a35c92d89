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
#include <glm/vec4.hpp>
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
// The ore collector is a child on a layer of its own, which notices ore but
// neither the rocks falling past it nor the player's own capsule.
int PlayerLayer();
int CollectorLayer();
void SetUpPlayerCollisions(platform::Scene& scene);  // once per scene

// The colours that tell miners apart (the player's by default; workers are recoloured).
struct MinerLook {
  glm::vec4 shirt{0.80f, 0.22f, 0.18f, 1};
  glm::vec4 overalls{0.20f, 0.36f, 0.66f, 1};
  glm::vec4 helmet{1.0f, 0.80f, 0.12f, 1};
};

// The miner's animated model under `root`: its limbs, the Animator with the
// miner's clips (the mining clip raises "Mine") and LocomotionBlend. The
// caller adds what turns "Mine" into a swing. `backpack` (may be null)
// receives the backpack piece.
platform::GameObject* BuildMinerModel(platform::Scene& scene, const WorldData& world, const MinerLook& look,
                                      platform::Transform* root, platform::GameObject** backpack);

PlayerController* BuildPlayer(platform::Scene& scene, const WorldData& world, const Economy& economy);

}  // namespace oreworks
