#pragma once
// BuildScaleAnimation: a part of the building drops in from 4 units above,
// squashed, and springs to its size.
//
// Per stage it keeps "scale" (the initial local scale) and "position" (the
// initial local position), stored by Init.
// | operation | effect                                                               |
// |-----------|----------------------------------------------------------------------|
// | Reset     | local scale 0 (hidden)                                               |
// | Complete  | local scale = "scale" (one when absent)                              |
// | Animate   | the sequence below, on the animation's own 2-unit timeline           |
// Sequence (eases: the children OutQuad, the sequence itself Linear):
// | at | tween                                     | over | then                          |
// |----|-------------------------------------------|------|-------------------------------|
// | 0  | local position p0 + (0, 4, 0) -> p0       | 1    |                               |
// | 0  | local scale -> (1.5, 0.5, 1.5) x s0       | 1    | a copy of smokeParticles at   |
// |    |                                           |      | the stage's world position    |
// | 1  | local scale -> s0                         | 1    |                               |
// | exitTime | the done callback                   |      |                               |
// | end| building impact feedback (camera shake + haptic pulse) at the stage             |
// Its time scale is max(length, 2, exitTime) / duration, so the whole plays
// in `duration` seconds of tween clock (at the game speed). With the
// defaults the part lands squashed at 0.5 s, reports done then (the next
// stage starts while this one springs back) and has its size at 1 s.
// A duration of 0 or less counts as instant: every effect happens at once.
#include "platform/scene.h"
#include "world/BuildAnimation.h"

namespace oreworks {

class BuildScaleAnimation : public BuildAnimation {
 public:
  static constexpr float kDropHeight = 4;   // world units above its place where the part starts
  static constexpr float kTimelineEnd = 2;  // the animation's own timeline: fall 0..1, spring 1..2
  static constexpr const char* kScaleKey = "scale";
  static constexpr const char* kPositionKey = "position";

  // --- configuration (asset) ---
  float duration = 1;               // seconds the whole animation plays
  float exitTime = 1;               // on the 2-unit timeline: when the stage reports done
  platform::Prefab smokeParticles;  // effect made where the part lands; may be empty

  void Init(BuildAnimator& build) override;
  void Reset(BuildAnimator& build) override;
  void Animate(BuildAnimator& build, DoneCallback doneCallback) override;
  void Complete(BuildAnimator& build) override;
};

}  // namespace oreworks
