#pragma once
// The miner's animator controller: procedural clips on the model's limbs.
//
// | state      | clip (loops)                         | speed parameter | entered by                    |
// |------------|--------------------------------------|-----------------|-------------------------------|
// | Idle       | breathing, arms at rest (2 s)        | -               | first; trigger "Idle"; "Stop" |
// | Walk       | legs and arms swinging (0.6 s)       | "WalkingSpeed"  | trigger "Walk" from Idle      |
// | Mining     | pickaxe raised and struck            | "MiningSpeed"   | trigger "Mining"              |
// | RidingCart | rest pose                            | -               | trigger "RidingCart"          |
// The mining clip raises the event "Mine" at the moment the pickaxe strikes
// (kMineHitTime of the swing). "Walk" and "Stop" come from LocomotionBlend.
//
// Animated children of the model: "Torso", "Torso/ArmL", "Torso/ArmR", "LegL", "LegR".
#include <memory>

#include "platform/animator.h"

namespace oreworks {

inline constexpr float kMineHitTime = 0.68f;  // normalised time of the strike in the mining clip

// `swingSeconds`: one swing at mining speed 1.
std::shared_ptr<const platform::AnimatorController> MinerAnimatorController(float swingSeconds);

}  // namespace oreworks
