/*
 * Ties a site's completion event to a Play method that each variant overrides. The variants build
 * tween sequences and return at once; the sequences run on by themselves and are linked to the
 * object they concern.
 */
#include "world/BuildCompleteAnimation.h"

#include "platform/random.h"
#include "platform/tween.h"
#include "world/BuildController.h"

namespace oreworks {

using platform::Ease;
using platform::Tweens::MoveY;
using platform::Tweens::Scale;

void BuildCompleteAnimation::Awake() {
  Component::Awake();
  BuildController* site = controller.Get();
  if (!site) site = GetComponentInChildren<BuildController>(true);
  // Stored back so that a site found by the search is also visible in the field.
  controller = site;
  if (!site) return;
  completed_.Connect(*site, site->onBuildComplete, [this] {
    completed_.Disconnect();
    Play();
  });
}

void BuildCompleteAnimation::Update() {
  Component::Update();
  if (input().GetKeyDown(platform::Key::P)) Play();
}

void BridgeBuildCompleteAnimation::Play() {
  platform::GameObject* bridge = target.Get();
  if (!bridge) return;
  platform::Transform& t = bridge->transform();
  // Scale and height run in pairs on one timeline, each pair starting where the last ends: 0.35,
  // then 0.35 + 0.65 = 1.0. Changing a duration means moving the later start times too.
  platform::Tweens::Sequence()
      .Insert(0, Scale(t, glm::vec3(1, 1.4f, 1), 0.35f).SetEase(Ease::OutQuad))
      .Insert(0, MoveY(t, 2, 0.35f).SetEase(Ease::OutQuad))
      .Insert(0.35f, Scale(t, glm::vec3(1, 0.85f, 1), 0.65f).SetEase(Ease::InQuad))
      .Insert(0.35f, MoveY(t, -0.38f, 0.65f).SetEase(Ease::InQuad))
      .Insert(1.0f, Scale(t, 1.f, 0.65f).SetEase(Ease::OutQuad))
      .Insert(1.0f, MoveY(t, 0, 0.65f).SetEase(Ease::OutQuad))
      .SetLink(bridge);
}

void BuildingBuildCompleteAnimation::Play() {
  platform::Transform& t = transform();
  platform::Tweens::Sequence()
      .Append(Scale(t, glm::vec3(1.4f, 0.8f, 1.4f), 0.35f).SetEase(Ease::OutQuad))
      .Append(Scale(t, 1.f, 0.65f).SetEase(Ease::OutQuad))
      .SetLink(&gameObject());
}

void WonderBuildCompleteAnimation::Play() {
  platform::Sequence sequence = platform::Tweens::Sequence();
  platform::Ref<WonderBuildCompleteAnimation> self = this;
  // count is a float, so a fraction adds a burst: 2.5 gives k = 0, 1 and 2.
  for (int k = 0; float(k) < count; ++k) {
    // With delay 0.2 and randomizeDelay 0.05, burst k = 2 falls between 0.35 and 0.45 s.
    const float at = platform::Random::Range(float(k) * delay - randomizeDelay, float(k) * delay + randomizeDelay);
    sequence.InsertCallback(at, [self] {
      WonderBuildCompleteAnimation* wonder = self.Get();
      // The target is read when the burst fires, so bursts follow a target that has moved since
      // Play.
      platform::GameObject* centre = wonder ? wonder->target.Get() : nullptr;
      if (!centre || !wonder->burstTemplate) return;
      const glm::vec3 at = centre->transform().position() + platform::Random::InsideUnitSphere() * wonder->radius;
      if (platform::GameObject* burst = wonder->scene().Instantiate(wonder->burstTemplate))
        burst->transform().SetPosition(at);
    });
  }
  sequence.SetLink(&gameObject());
}

}  // namespace oreworks
