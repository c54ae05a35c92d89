/*
 * Runs one end of a railway line: a coroutine builds the travel spline, Update opens or closes the
 * line from the build state of both ends, and an interaction starts a tweened ride that finishes
 * in Arrive. They meet in splineReady_: until the coroutine sets it, RideDuration is 0, so
 * IsInteractable is false and no ride starts. During a ride the tween drives only the cart's
 * Position; rider and gates are switched once at the start and once on arrival.
 */
#include "world/RailwayStationController.h"

#include "platform/spline.h"
#include "player/PlayerController.h"
#include "services/GameManager.h"
#include "services/HapticsManager.h"
#include "world/BuildableController.h"
#include "world/CartController.h"
#include "world/RailwaySegmentController.h"

namespace oreworks {

void RailwayStationController::Awake() {
  InteractionController::Awake();
  buildableController_ = GetComponent<BuildableController>();
}

void RailwayStationController::OnEnable() {
  InteractionController::OnEnable();
  // A routine dies when its object is deactivated (a locked tile hides the
  // station), so an unfinished spline starts over when it is back.
  if (splineReady_) return;
  // The handle may still refer to an unfinished earlier run; stopping it keeps two routines from
  // filling the same spline object.
  StopCoroutine(splineRoutine_);
  splineRoutine_ = StartCoroutine(CreateSpline());
}

platform::Routine RailwayStationController::CreateSpline() {
  platform::BezierSpline* travel = railwaySpline.Get();
  if (!travel) co_return;
  platform::Transform& root = travel->transform();
  // What stood under the spline object goes first.
  while (root.childCount() > 0) {
    // Detaching a child moves the others up, so index 0 is the next one each time.
    platform::Transform* child = root.GetChild(0);
    child->SetParent(nullptr, true);
    scene().DestroyImmediate(&child->gameObject());
  }
  for (const auto& ref : points) {
    platform::BezierPoint* source = ref.Get();
    if (!source) continue;
    platform::GameObject* copy = scene().CreateGameObject(source->gameObject().name(), &root);
    copy->AddComponent<platform::BezierPoint>();
    copy->transform().SetPosition(source->transform().position());
  }
  // The spline takes up new points by itself; wait until the first reports it.
  for (;;) {
    co_await platform::WaitForEndOfFrame{};
    // The routine was suspended for a frame, so the spline is looked up again instead of trusting
    // a pointer from before the wait.
    travel = railwaySpline.Get();
    if (!travel) co_return;
    // Without a usable source point there are no children, and no first point would ever report;
    // leaving here avoids an endless wait.
    if (travel->transform().childCount() == 0) break;
    auto* first = travel->transform().GetChild(0)->gameObject().GetComponent<platform::BezierPoint>();
    if (first && first->Spline()) break;
  }
  platform::Transform& built = travel->transform();
  // Counts only sources that exist, matching the skip in the creation loop, so copies and sources
  // stay paired: for points A, empty, B, child 0 takes from A and child 1 from B.
  size_t i = 0;
  for (const auto& ref : points) {
    platform::BezierPoint* source = ref.Get();
    if (!source) continue;
    if (i >= built.childCount()) break;
    platform::Transform* child = built.GetChild(i++);
    auto* point = child->gameObject().GetComponent<platform::BezierPoint>();
    if (!point) continue;
    point->SetPrecedingControlPointLocalPosition(source->precedingControlPointLocalPosition());
    point->SetFollowingControlPointLocalPosition(source->followingControlPointLocalPosition());
    child->SetRotation(source->transform().rotation());
  }
  travel->AutoConstructSpline();
  splineReady_ = true;
  // Only the station the cart currently belongs to places it; another station listing the same
  // cart leaves it alone.
  if (CartController* c = cart.Get(); c && c->Station() == this) c->Place();
}

bool RailwayStationController::IsReady() const {
  const BuildableController* b = buildableController_.Get();
  return b && b->CurrentState() == BuildableController::State::Ready;
}

PlayerController* RailwayStationController::player() const {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->Player().Get() : nullptr;
}

platform::Transform* RailwayStationController::LeavePosition() const {
  platform::GameObject* go = leavePosition.Get();
  return go ? &go->transform() : nullptr;
}

void RailwayStationController::Update() {
  InteractionController::Update();
  RailwayStationController* end = endStation.Get();
  const bool open = IsReady() && end && end->IsReady();
  for (const auto& ref : segments)
    if (RailwaySegmentController* segment = ref.Get()) segment->Unlocked(open);
  if (open != unlocked) {
    unlocked = open;
    if (CartController* c = cart.Get()) c->Spawn();
  }
  if (platform::GameObject* zone = cartTrigger.Get(); zone && zone->activeSelf() != open) zone->SetActive(open);
}

float RailwayStationController::RideDuration() const {
  const CartController* c = cart.Get();
  const platform::BezierSpline* travel = railwaySpline.Get();
  // A result of 0 means no ride is possible, and the speed test also guards the division below. A
  // spline of length 12 with a cart speed of 4 gives a ride of 3 seconds.
  if (!splineReady_ || !c || !travel || c->speed <= 0) return 0;
  const float length = travel->Length();
  return length > 0 ? length / c->speed : 0;
}

bool RailwayStationController::IsInteractable() const {
  // This station's own leave position is required because Arrive falls back on it when the far end
  // offers none.
  return !IsRiding() && endStation.Get() && LeavePosition() && cart.Get() && cart->playerPosition.Get() &&
         RideDuration() > 0;
}

void RailwayStationController::OnInteractionBegin() {
  InteractionController::OnInteractionBegin();
  CartController* c = cart.Get();
  PlayerController* rider = player();
  const float duration = RideDuration();
  if (!c || !rider || duration <= 0 || IsRiding()) return;  // Interact() refused these already
  c->Station(this);
  c->Position(0);
  rider->RideCart(c->playerPosition->transform());
  c->IsMoving(true);
  ToggleGate(true);
  if (RailwayStationController* end = endStation.Get()) end->ToggleGate(true);
  // The tween callbacks hold Refs to the cart and the station, so either may be destroyed during
  // the ride and is then skipped.
  const platform::Ref<CartController> cartRef(c);
  ride_ = platform::Tweens::Float(0, 1, duration,
                                  [cartRef](float value) {
                                    if (CartController* moving = cartRef.Get()) moving->Position(value);
                                    if (HapticsManager* haptics = HapticsManager::Instance())
                                      haptics->DefaultFeedback();
                                  })
              .SetEase(platform::Ease::Linear)
              .OnComplete([self = platform::Ref<RailwayStationController>(this)] {
                if (RailwayStationController* station = self.Get()) station->Arrive();
              });
}

void RailwayStationController::Arrive() {
  // The far end is looked up again because it may have gone since the ride began; the rider is
  // then set down at this station instead.
  RailwayStationController* end = endStation.Get();
  if (PlayerController* rider = player()) {
    if (platform::Transform* leave = end ? end->LeavePosition() : nullptr)
      rider->LeaveCart(*leave);
    else if (platform::Transform* here = LeavePosition())
      rider->LeaveCart(*here);
  }
  if (CartController* c = cart.Get()) c->IsMoving(false);
  ToggleGate(false);
  if (end) end->ToggleGate(false);
  EndInteraction();
}

void RailwayStationController::ToggleGate(bool open) {
  platform::GameObject* pivot = gatePivot.Get();
  if (!pivot) return;
  platform::Transform& t = pivot->transform();
  // Drops a swing still in progress, so that an opening and a closing tween don't both turn the
  // pivot.
  platform::Tweens::Kill(t);
  platform::Tweens::LocalRotate(t, glm::vec3(0, 0, open ? kGateOpenDegrees : 0), kGateSeconds)
      .SetEase(platform::Ease::OutBounce);
}

}  // namespace oreworks
