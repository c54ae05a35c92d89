/*
 * Plays one stage as a tween sequence whose fall, landing and spring sit on a fixed timeline that
 * a time scale fits into the configured duration. Init stores the stage's authored scale and
 * position, which the other steps read back. The landing smoke, the done callback and the final
 * impact hang on separate points of the sequence.
 */
#include "world/BuildScaleAnimation.h"

#include <algorithm>

#include "platform/tween.h"
#include "services/GameManager.h"
#include "services/SoundManager.h"
#include "world/BuildAnimator.h"

namespace oreworks {

namespace {

void Smoke(platform::Scene& scene, const platform::Prefab& smoke, const glm::vec3& at) {
  if (!smoke) return;
  if (platform::GameObject* fx = scene.Instantiate(smoke)) fx->transform().SetPosition(at);
}

void Impact(const platform::Transform& at) {
  if (GameManager* game = GameManager::Instance()) game->ImpactFeedback(ImpactFeedbackType::Building, at);
  SoundManager::PlayAt("construction_stage", at.position());
}

}  // namespace

// Must run before Reset or Animate touch the stage: called later, it would store a zero or
// squashed scale as the final size.
void BuildScaleAnimation::Init(BuildAnimator& build) {
  build.SetAnimationData(kScaleKey, build.transform().localScale());
  build.SetAnimationData(kPositionKey, build.transform().localPosition());
}

void BuildScaleAnimation::Reset(BuildAnimator& build) { build.transform().SetLocalScale(glm::vec3(0)); }

void BuildScaleAnimation::Complete(BuildAnimator& build) {
  build.transform().SetLocalScale(build.GetAnimationData(kScaleKey, glm::vec3(1)));
}

void BuildScaleAnimation::Animate(BuildAnimator& build, DoneCallback doneCallback) {
  platform::Transform& t = build.transform();
  const glm::vec3 p0 = build.GetAnimationData(kPositionKey, glm::vec3(0));
  const glm::vec3 s0 = build.GetAnimationData(kScaleKey, glm::vec3(1));
  // Scales the authored size per axis: s0 = (2, 2, 2) gives (3, 1, 3), wider and flatter.
  const glm::vec3 squash{1.5f * s0.x, 0.5f * s0.y, 1.5f * s0.z};
  platform::Scene& scene = build.scene();
  const platform::Prefab smoke = smokeParticles;

  // Returning here also keeps a zero duration out of the division at the end.
  if (duration <= 0) {
    t.SetLocalPosition(p0);
    t.SetLocalScale(s0);
    Smoke(scene, smoke, t.position());
    if (doneCallback) doneCallback();
    Impact(t);
    return;
  }

  t.SetLocalPosition(p0 + glm::vec3(0, kDropHeight, 0));
  // The callbacks hold a Ref and look it up when they fire, so a stage destroyed in mid-animation
  // is skipped.
  platform::Ref<platform::GameObject> stage = &build.gameObject();
  platform::Scene* at = &scene;
  platform::Sequence sequence = platform::Tweens::Sequence();
  sequence.Insert(0, platform::Tweens::LocalMove(t, p0, 1));
  sequence.Insert(0, platform::Tweens::Scale(t, squash, 1).OnComplete([stage, at, smoke] {
    if (platform::GameObject* go = stage.Get()) Smoke(*at, smoke, go->transform().position());
  }));
  sequence.Insert(1, platform::Tweens::Scale(t, s0, 1));
  sequence.InsertCallback(exitTime, [doneCallback] {
    if (doneCallback) doneCallback();
  });
  sequence.OnComplete([stage] {
    if (platform::GameObject* go = stage.Get()) Impact(go->transform());
  });
  sequence.SetLink(&build.gameObject());
  // Set last, because Duration() has to cover all the inserted steps. With exitTime 3 and duration
  // 1.5 the scale is 3 / 1.5 = 2, so the done callback comes at 1.5 s.
  sequence.SetTimeScale(std::max({sequence.Duration(), kTimelineEnd, exitTime}) / duration);
}

}  // namespace oreworks
