/*
 * Places a cart on its station's spline and runs its ride effects. Changes of station or position
 * go through Place, which does nothing until a station with a usable spline is set, so the two may
 * be set in either order.
 */
#include "world/CartController.h"

#include "platform/spline.h"
#include "platform/transform.h"
#include "platform/tween.h"
#include "world/RailwayStationController.h"

namespace oreworks {

void CartController::Awake() {
  Component::Awake();
  if (platform::GameObject* model = cart.Get()) model->SetActive(false);
  Place();
}

void CartController::Station(RailwayStationController* value) {
  if (value == station_.Get()) return;
  station_ = value;
  Place();
}

void CartController::Position(float value) {
  if (value == position_) return;
  position_ = value;
  Place();
}

void CartController::IsMoving(bool value) {
  // Stops a repeated true from starting a second ride loop and overwriting the handle needed to
  // stop the first.
  if (value == isMoving_) return;
  isMoving_ = value;
  // The rumble of the ride plays exactly while the cart moves.
  if (platform::Audio* audio = platform::Audio::Current()) {
    if (isMoving_)
      rideSound_ = audio->Play("cart_ride");
    else
      audio->Stop(rideSound_);
  }
  for (const auto& ref : sparks) {
    platform::ParticleSystem* fx = ref.Get();
    if (!fx) continue;
    if (isMoving_)
      fx->Play();
    else
      fx->Stop();
  }
}

void CartController::OnDisable() {
  Component::OnDisable();
  if (platform::Audio* audio = platform::Audio::Current()) audio->Stop(rideSound_);
}

void CartController::Spawn() {
  Place();
  platform::GameObject* model = cart.Get();
  if (!model) return;
  model->SetActive(true);
  platform::Transform& t = model->transform();
  // Ends a drop still running from an earlier Spawn, which would otherwise keep moving the model
  // alongside the new one.
  platform::Tweens::Kill(t);
  t.SetLocalPosition({0, kDropHeight, 0});
  platform::Tweens::LocalMoveY(t, 0, kDropSeconds).SetEase(platform::Ease::OutBounce);
}

void CartController::Place() {
  RailwayStationController* station = station_.Get();
  if (!station) return;
  platform::BezierSpline* spline = station->RailwaySpline();
  if (!spline || spline->Count() == 0) return;
  // Turns the share of the track's length into the curve's own parameter: position 0.5 is halfway
  // by distance, which need not be parameter 0.5.
  const float t = spline->TAtFraction(position_);
  transform().SetPositionAndRotation(spline->GetPoint(t),
                                     platform::LookRotation(spline->GetTangent(t), spline->GetNormal(t)));
}

}  // namespace oreworks
