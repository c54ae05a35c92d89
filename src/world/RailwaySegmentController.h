#pragma once
// RailwaySegmentController: one piece of track. Its content is shown exactly
// while Unlocked, which the stations listing it write every frame (true
// while both ends of their line are Ready). The remaining fields are
// authoring data that play doesn't read.
#include <cstdint>
#include <vector>

#include "platform/object.h"
#include "platform/scene.h"

namespace platform {
class BezierSpline;
}

namespace oreworks {

class RailwayStationController;

class RailwaySegmentController : public platform::Component {
 public:
  // --- configuration (scene) ---
  platform::Ref<platform::GameObject> content;  // the visible track
  // authoring data
  std::vector<platform::Ref<RailwayStationController>> stations;
  int32_t railType = 0;         // 0..1
  int32_t railOrientation = 0;  // 0..3
  platform::Ref<platform::GameObject> railContainer;
  platform::Ref<platform::BezierSpline> spline;

  bool Unlocked() const { return unlocked_; }
  void Unlocked(bool value) { unlocked_ = value; }
  platform::BezierSpline* Spline() const { return spline.Get(); }

  void Update() override;  // content active exactly when Unlocked

 private:
  bool unlocked_ = false;
};

}  // namespace oreworks
