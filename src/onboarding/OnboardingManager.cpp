/*
 * Walks a stored index through the list of steps and draws the guide for the current one. Start
 * executes the first step; its onActionDone leads to NextAction, which stores the new index and
 * executes the following step, possibly while the earlier Execute is still running. LateUpdate
 * reads the same index each frame and either hides the guide or places the arrow and turns the
 * compass.
 */
#include "onboarding/OnboardingManager.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <string>

#include "onboarding/OnboardingAction.h"
#include "platform/camera.h"
#include "platform/prefs.h"
#include "player/PlayerController.h"
#include "services/GameManager.h"

namespace oreworks {

namespace {
constexpr const char* kIndexKey = "onboarding_action_index";
}

OnboardingAction* OnboardingManager::CurrentAction() const {
  // An index outside the list and an empty entry both give null, which callers treat as no current
  // step.
  if (actionIndex < 0 || size_t(actionIndex) >= actions.size()) return nullptr;
  return actions[size_t(actionIndex)].Get();
}

void OnboardingManager::UpdateActions() {
  actions.clear();
  for (OnboardingAction* action : GetComponentsInChildren<OnboardingAction>(true)) {
    // The size is read before the push, so numbering starts at 0 and matches actionIndex.
    action->gameObject().SetName(std::to_string(actions.size()) + ". " + action->Name());
    actions.push_back(action);
  }
}

void OnboardingManager::Complete() {
  // NextAction adds one more and drops the link to the current step: with 4 steps, 5 is stored.
  actionIndex = int(actions.size());
  NextAction();
}

void OnboardingManager::Awake() {
  Component::Awake();
  actionIndex = prefs().GetInt(kIndexKey, 0);
  camera = platform::Camera::main(scene());
  // Matches showCompass being false, so the first switch to true grows the compass from nothing.
  if (platform::GameObject* c = compass.Get()) c->transform().SetLocalScale({0, 0, 0});
}

void OnboardingManager::Start() {
  Component::Start();
  executed_ = true;
  ExecuteCurrent();
}

void OnboardingManager::ExecuteCurrent() {
  OnboardingAction* action = CurrentAction();
  if (!action) return;
  // Linked before Execute, since a step already satisfied fires inside it and would otherwise go
  // unheard.
  actionLink_.Connect(*action, action->onActionDone, [this] { OnActionDone(); });
  action->Execute();
}

void OnboardingManager::OnActionDone() { NextAction(); }

void OnboardingManager::NextAction() {
  actionLink_.Disconnect();
  ++actionIndex;
  prefs().SetInt(kIndexKey, actionIndex);
  ExecuteCurrent();
}

OnboardingManager::ArrowPlacement OnboardingManager::PlaceArrow(const glm::vec3& target, const glm::vec2& player,
                                                                const glm::vec2& size) {
  glm::vec2 p(target);
  if (target.z >= 0) {
    if (p.x >= 0 && p.x <= size.x && p.y >= 0 && p.y <= size.y) return {{p.x, p.y, target.z}, kOnScreenAngle, true};
  } else {
    // Behind the camera the projection mirrors the point through the centre
    // of the screen: the target lies the other way. Take that direction from
    // the centre out to the edge of the screen.
    const glm::vec2 centre = size * 0.5f;
    // On a 1920 x 1080 screen with a mirrored point (1200, 540), away is (-240, 0), tx is 4 and ty
    // infinite, so p becomes (0, 540) on the left edge.
    glm::vec2 away = centre - p;
    // A point at the very centre gives no direction, so straight down is used; this also keeps tx
    // and ty from both being infinite.
    if (glm::length(away) < 1e-4f) away = {0, -1};
    const float tx = std::abs(away.x) > 1e-6f ? centre.x / std::abs(away.x) : INFINITY;
    const float ty = std::abs(away.y) > 1e-6f ? centre.y / std::abs(away.y) : INFINITY;
    p = centre + away * std::min(tx, ty);
  }
  // Measured to the unclamped point, so the arrow keeps the target's direction: with the player at
  // (960, 540), a point (2500, 540) gives 0 degrees and is drawn at (1920, 540).
  const float angle = std::atan2(p.y - player.y, p.x - player.x) * kRadToDeg;
  return {{std::clamp(p.x, 0.f, size.x), std::clamp(p.y, 0.f, size.y), 0}, angle, false};
}

void OnboardingManager::Hide() {
  if (platform::GameObject* a = arrow.Get()) a->SetActive(false);
  if (platform::GameObject* c = compass.Get()) c->SetActive(false);
  if (arrowTween || compassArrowTween) {
    arrowTween.Kill();
    compassArrowTween.Kill();
    // Emptied handles let LateUpdate start the bobbing again if a step becomes current later.
    arrowTween = {};
    compassArrowTween = {};
  }
}

void OnboardingManager::StartBobbing() {
  // The child moves, not the arrow itself, whose position PointArrow overwrites.
  if (platform::GameObject* a = arrow.Get(); a && a->transform().childCount() > 0)
    arrowTween = platform::Tweens::LocalMoveX(*a->transform().GetChild(0), kArrowBob, kBobDuration)
                     .SetEase(platform::Ease::OutQuad)
                     .SetLoops(platform::kInfiniteLoops, platform::LoopType::Yoyo);
  if (platform::GameObject* c = compassArrow.Get())
    compassArrowTween = platform::Tweens::LocalMoveZ(c->transform(), kCompassArrowBob, kBobDuration)
                            .SetEase(platform::Ease::InQuad)
                            .SetLoops(platform::kInfiniteLoops, platform::LoopType::Yoyo);
}

void OnboardingManager::LateUpdate() {
  Component::LateUpdate();
  // Until Start has run, the stored step does not count as current, so the guide stays hidden.
  const OnboardingAction* action = executed_ ? CurrentAction() : nullptr;
  if (!action) {
    Hide();
    return;
  }
  if (platform::GameObject* a = arrow.Get()) a->SetActive(true);
  if (platform::GameObject* c = compass.Get()) c->SetActive(true);
  if (!arrowTween) StartBobbing();
  const platform::Transform* target = action->Target();
  if (target) PointArrow(*target, action->TargetOffset());
  UpdateCompass(target);
}

void OnboardingManager::PointArrow(const platform::Transform& target, const glm::vec3& offset) {
  platform::GameObject* a = arrow.Get();
  const platform::Camera* cam = camera.Get();
  if (!a || !cam) return;
  const glm::vec2 size(float(cam->pixelWidth()), float(cam->pixelHeight()));
  const glm::vec3 p = cam->WorldToScreenPoint(target.position() + offset);
  glm::vec2 player = size * 0.5f;  // without a player the guide points from the centre of the screen
  if (const GameManager* game = GameManager::Instance())
    if (const PlayerController* pc = game->Player().Get())
      player = glm::vec2(cam->WorldToScreenPoint(pc->transform().position()));
  const ArrowPlacement placed = PlaceArrow(p, player, size);
  // The overlay canvas has no depth: the element stays in the screen's plane.
  a->transform().SetPositionAndRotation({placed.position.x, placed.position.y, 0},
                                        platform::Euler({0, 0, placed.angle}));
}

void OnboardingManager::UpdateCompass(const platform::Transform* target) {
  platform::GameObject* c = compass.Get();
  if (!c) return;
  const bool show = target && glm::distance(c->transform().position(), target->position()) >= minCompassDistance;
  if (show != showCompass) {
    showCompass = show;
    platform::Tweens::Scale(c->transform(), show ? 1.f : 0.f, kCompassScaleDuration);
  }
  // Outside the change test above, so the compass goes on turning while it grows or shrinks.
  if (target) c->transform().LookAt(target->position(), {0, 1, 0});
}

}  // namespace oreworks
