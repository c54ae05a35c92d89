#pragma once
// RailwayStationController: one end of a railway line, on the same object as
// the station's BuildableController (a station is a construction site). It
// builds its own travel spline from `points` (authored from this station to
// `endStation`), opens the line once both ends are Ready, and runs a ride
// when its boarding zone starts it.
//
// Travel spline (a routine over frames, started when enabled and restarted
// when enabled again before it finished, e.g. after a locked tile hid it):
//   1. every child under the travel spline's object is detached and destroyed;
//   2. one point object per source point, at its world position;
//   3. at the end of each frame: wait until the first point reports its spline;
//   4. each copy takes its source's control points and rotation;
//   5. the spline auto-constructs smooth control points; the cart is placed.
//
// Each frame (after the base hook): open = Ready here, endStation set and
// Ready there. Every segment's Unlocked = open; when open differs from the
// last frame's, the cart (if any) drops in (Spawn); the boarding zone
// (`cartTrigger`) is active exactly while open. A line opened in an earlier
// run is open in the first frame, so its carts drop in then.
//
// A ride (OnInteractionBegin): cart at this station, Position 0; the rider
// sits in the cart (PlayerController::RideCart); both gates open; the cart
// runs the travel spline 0 -> 1 at constant arc-length speed in
// length / speed seconds (tween clock: the game speed shortens it), with a
// haptic pulse each update; on arrival the rider is set down at endStation's
// LeavePosition, the sparks stop, both gates close and the interaction ends.
// A started ride runs to its end whatever happens to the interaction.
// The station is interactable only once its travel spline has a length, with
// a cart of positive speed and an end station, and while no ride of it runs.
//
// Gates: local rotation to (0, 0, -90) degrees open, (0, 0, 0) closed, over
// 1 s with OutBounce.
#include <cstdint>
#include <vector>

#include "interaction/InteractionController.h"
#include "platform/object.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/tween.h"

namespace platform {
class BezierPoint;
class BezierSpline;
}  // namespace platform

namespace oreworks {

class BuildableController;
class CartController;
class PlayerController;
class RailwaySegmentController;

class RailwayStationController : public InteractionController {
 public:
  static constexpr float kGateOpenDegrees = -90;
  static constexpr float kGateSeconds = 1;

  // --- configuration (scene) ---
  platform::Ref<platform::BezierSpline> spline;                         // authoring spline; play doesn't read it
  platform::Ref<platform::BezierSpline> railwaySpline;                  // the travel spline, rebuilt from `points`
  int32_t orientation = 0;                                              // authoring style, 0..3
  std::vector<platform::Ref<platform::GameObject>> orientationObjects;  // authoring style
  platform::Ref<platform::GameObject> gatePivot;                        // the gate's pivot
  platform::Ref<CartController> cart;                  // the cart of this station's rides; may be absent
  platform::Ref<platform::GameObject> cartTrigger;     // the boarding zone, active while the line is open
  platform::Ref<platform::GameObject> leavePosition;   // where an arriving rider is set down
  platform::Ref<RailwayStationController> endStation;  // the other end; may be absent
  std::vector<platform::Ref<RailwaySegmentController>> segments;
  std::vector<platform::Ref<platform::BezierPoint>> points;  // the track, from here to endStation
  // --- run-time ---
  bool unlocked = false;  // the line was open at the last frame

  platform::BezierSpline* Spline() const { return spline.Get(); }
  platform::BezierSpline* RailwaySpline() const { return railwaySpline.Get(); }
  platform::Transform* LeavePosition() const;
  bool SplineReady() const { return splineReady_; }
  bool IsRiding() const { return ride_.IsActive(); }
  float RideDuration() const;  // length / the cart's speed; 0 when a ride cannot run

  void ToggleGate(bool open);

  bool IsInteractable() const override;
  void OnInteractionBegin() override;  // starts a ride

  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  platform::Routine CreateSpline();
  bool IsReady() const;
  PlayerController* player() const;
  void Arrive();

  platform::Ref<BuildableController> buildableController_;
  platform::RoutineHandle splineRoutine_;
  bool splineReady_ = false;
  platform::Tween ride_;
};

}  // namespace oreworks
