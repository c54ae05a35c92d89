#pragma once
// Completion effects of a construction site.
//
// BuildCompleteAnimation (base): on creation it follows `controller`, or
// when none is set the first BuildController on its object or below it
// (inactive ones included). When
// that site completes it stops listening and plays, so the effect plays
// once per run however often the site raises completion. The key P replays
// it at any time (to look at it again).
//
// | variant                         | Play()                                                  |
// |---------------------------------|---------------------------------------------------------|
// | BridgeBuildCompleteAnimation    | one 1.65 s sequence on `target` (table in its comment)  |
// | BuildingBuildCompleteAnimation  | its own object: scale (1.4, 0.8, 1.4) over 0.35 s, then |
// |                                 | back to 1 over 0.65 s (OutQuad both)                    |
// | WonderBuildCompleteAnimation    | bursts around `target` at k x delay +- randomizeDelay   |
// |                                 | for k = 0, 1, ... while k < count                        |
#include "economy/EventLink.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace oreworks {

class BuildController;

class BuildCompleteAnimation : public platform::Component {
 public:
  platform::Ref<BuildController> controller;  // set in the scene, or found on creation

  virtual void Play() {}

  void Awake() override;   // finds the site and listens to its completion
  void Update() override;  // P pressed this frame: Play()

 private:
  IdleFramework::EventLink<> completed_;
};

// The bridge rises, dips below its place and settles:
// | starts at (s) | tween              | over (s) | ease    |
// |---------------|--------------------|----------|---------|
// | 0             | scale (1, 1.4, 1)  | 0.35     | OutQuad |
// | 0             | world Y 2          | 0.35     | OutQuad |
// | 0.35          | scale (1, 0.85, 1) | 0.65     | InQuad  |
// | 0.35          | world Y -0.38      | 0.65     | InQuad  |
// | 1.0           | uniform scale 1    | 0.65     | OutQuad |
// | 1.0           | world Y 0          | 0.65     | OutQuad |
class BridgeBuildCompleteAnimation : public BuildCompleteAnimation {
 public:
  static constexpr float kLength = 1.65f;

  platform::Ref<platform::GameObject> target;  // the bridge

  void Play() override;
};

class BuildingBuildCompleteAnimation : public BuildCompleteAnimation {
 public:
  void Play() override;
};

// A burst is a copy of burstTemplate (without parent) at target's world
// position plus a uniform random point in a ball of `radius`. Burst times
// are drawn uniformly in [k x delay - randomizeDelay, k x delay +
// randomizeDelay]; one below 0 comes at the start.
class WonderBuildCompleteAnimation : public BuildCompleteAnimation {
 public:
  platform::Ref<platform::GameObject> target;
  platform::Prefab burstTemplate;
  float radius = 1;
  float count = 1;
  float delay = 0.2f;
  float randomizeDelay = 0;

  void Play() override;
};

}  // namespace oreworks
