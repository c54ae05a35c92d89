#pragma once
// CartController: a railway cart. It stands at `Position` (a fraction of the
// arc length, 0..1) along its station's travel spline, so equal steps of
// Position are equal distances; it faces along the track with the track's
// normal as up. Its model stays hidden until the line opens; Spawn() shows
// it 2 units up and drops it onto the rails over 1 s (OutBounce). Its wheel
// sparks play exactly while it moves.
//
// | call / moment       | effect                                                     |
// |---------------------|------------------------------------------------------------|
// | Awake               | model hidden, placed                                       |
// | Spawn()             | model shown at local (0, 2, 0), drops to Y 0; placed       |
// | Position(v) differs | stored, placed (an equal value moves nothing)              |
// | Station(s) differs  | stored, placed                                             |
// | IsMoving(v) differs | stored; every spark and the "cart_ride" loop play when     |
// |                     | moving, stop otherwise                                     |
// | Place()             | only with a station whose travel spline has a point        |
// The station places its cart again once its travel spline is built, so the
// cart never rests off the rails.
#include <vector>

#include "platform/audio.h"
#include "platform/object.h"
#include "platform/particles.h"
#include "platform/scene.h"

namespace oreworks {

class RailwayStationController;

class CartController : public platform::Component {
 public:
  static constexpr float kDropHeight = 2;   // world units above the rails a spawned cart starts
  static constexpr float kDropSeconds = 1;  // tween clock

  // --- configuration (scene) ---
  float speed = 6;                                              // world units per second; > 0
  platform::Ref<platform::GameObject> cart;                     // the model, hidden until the line opens
  platform::Ref<platform::GameObject> playerPosition;           // the seat the rider is attached to
  std::vector<platform::Ref<platform::ParticleSystem>> sparks;  // wheel sparks while moving

  RailwayStationController* Station() const { return station_.Get(); }
  void Station(RailwayStationController* value);
  float Position() const { return position_; }
  void Position(float value);
  bool IsMoving() const { return isMoving_; }
  void IsMoving(bool value);

  void Spawn();
  void Place();  // onto the station's travel spline at Position

  void Awake() override;
  void OnDisable() override;  // the ride's sound stops with the cart

 private:
  platform::Ref<RailwayStationController> station_;
  float position_ = 0;
  bool isMoving_ = false;
  platform::VoiceHandle rideSound_;  // the "cart_ride" loop while moving
};

}  // namespace oreworks
