/*
 * Builds the miner's clips from key lists in code and joins them into one state machine. Key times
 * are fractions of the clip, not seconds, so the length alone sets the pace: the idle key at 0.5
 * falls at 1 s of a 2 s clip. The track paths must match the child names given by BuildMinerModel,
 * and looping clips end on the pose they start with so that the repeat does not jump.
 */
#include "content/PlayerAnimations.h"

namespace oreworks {

using namespace platform;

namespace {

AnimationTrack Rotation(const char* path, std::vector<AnimationKey> keys, bool smooth = true) {
  return {path, AnimatedProperty::LocalEulerAngles, std::move(keys), smooth};
}

std::shared_ptr<const AnimationClip> IdleClip() {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "Idle";
  clip->length = 2;
  clip->tracks = {
      {"Torso", AnimatedProperty::LocalScale, {{0, {1, 1, 1}}, {0.5f, {1.02f, 1.035f, 1.02f}}, {1, {1, 1, 1}}}, true},
      Rotation("Torso/ArmL", {{0, {0, 0, 4}}, {0.5f, {4, 0, 7}}, {1, {0, 0, 4}}}),
      Rotation("Torso/ArmR", {{0, {0, 0, -4}}, {0.5f, {4, 0, -7}}, {1, {0, 0, -4}}}),
  };
  return clip;
}

std::shared_ptr<const AnimationClip> WalkClip() {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "Walk";
  clip->length = 0.6f;
  const float leg = 32, arm = 26;
  // The legs swing in opposition, and each arm swings against the leg on its own side. The torso
  // rises twice per cycle, at 0.25 and 0.75, when the legs pass each other, and is lowest at full
  // stride.
  clip->tracks = {
      Rotation("LegL", {{0, {leg, 0, 0}}, {0.5f, {-leg, 0, 0}}, {1, {leg, 0, 0}}}),
      Rotation("LegR", {{0, {-leg, 0, 0}}, {0.5f, {leg, 0, 0}}, {1, {-leg, 0, 0}}}),
      Rotation("Torso/ArmL", {{0, {-arm, 0, 4}}, {0.5f, {arm, 0, 4}}, {1, {-arm, 0, 4}}}),
      Rotation("Torso/ArmR", {{0, {arm, 0, -4}}, {0.5f, {-arm, 0, -4}}, {1, {arm, 0, -4}}}),
      {"Torso",
       AnimatedProperty::LocalPosition,
       {{0, {0, 1.15f, 0}}, {0.25f, {0, 1.2f, 0}}, {0.5f, {0, 1.15f, 0}}, {0.75f, {0, 1.2f, 0}}, {1, {0, 1.15f, 0}}},
       true},
  };
  return clip;
}

std::shared_ptr<const AnimationClip> MineClip(float swingSeconds) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "Mining";
  clip->length = swingSeconds;
  const float low = -55, up = -172, strike = -40;
  // Raise slowly, hold, strike fast (linear), recover.
  auto arm = [&](const char* path, float roll) {
    // Not smoothed, so the strike keeps its full speed up to the hit: it turns 132 degrees, from
    // -172 to -40, in 0.13 of the swing, while the raise takes 0.4 for 117 degrees.
    return Rotation(path,
                    {{0, {low, 0, roll}},
                     {0.4f, {up, 0, roll}},
                     {0.55f, {up, 0, roll}},
                     {kMineHitTime, {strike, 0, roll}},
                     {1, {low, 0, roll}}},
                    false);
  };
  clip->tracks = {
      arm("Torso/ArmR", -8),
      arm("Torso/ArmL", 8),
      Rotation("Torso", {{0, {6, 0, 0}}, {0.45f, {-8, 0, 0}}, {kMineHitTime, {14, 0, 0}}, {1, {6, 0, 0}}}),
      Rotation("LegL", {{0, {-8, 0, 0}}, {1, {-8, 0, 0}}}),
      Rotation("LegR", {{0, {10, 0, 0}}, {1, {10, 0, 0}}}),
  };
  // Shares its time with the strike keys, so moving the constant moves both. It must stay between
  // 0.55 and 1 to keep the arm keys in order.
  clip->events = {{kMineHitTime, "Mine"}};
  return clip;
}

}  // namespace

std::shared_ptr<const AnimatorController> MinerAnimatorController(float swingSeconds) {
  auto c = std::make_shared<AnimatorController>();
  c->states = {
      {"Idle", IdleClip(), 1, ""},
      {"Walk", WalkClip(), 1, "WalkingSpeed"},
      {"Mining", MineClip(swingSeconds), 1, "MiningSpeed"},
      {"RidingCart", nullptr, 1, ""},
  };
  // An empty source state means the trigger works from whichever state is current. Walk can be
  // entered from Idle alone, so going from Mining to Walk takes the "Idle" trigger first.
  c->transitions = {
      {"", "Mining", "Mining", 0.1f, false},          {"", "Idle", "Idle", 0.15f, false},
      {"", "RidingCart", "RidingCart", 0.15f, false}, {"Idle", "Walk", "Walk", 0.1f, false},
      {"Walk", "Stop", "Idle", 0.15f, false},
  };
  return c;
}

}  // namespace oreworks
