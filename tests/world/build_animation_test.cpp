/*
 * Plays building animations frame by frame and checks the pose, the moment a stage counts as done
 * and what is left afterwards. Stages made by MakeStage report through onAnimationDone, which the
 * fixture counts. The completion effects are started by a site's onBuildComplete event instead and
 * are followed through the scale and place of their target. Times are checked in frames at 60 per
 * second, so 21 frames are 0.35 s. Done does not always mean at rest: a stage may report it while
 * it still moves.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include <memory>
#include <vector>

#include "platform/camera.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "services/GameManager.h"
#include "support/SceneFixture.h"
#include "world/BuildAnimator.h"
#include "world/BuildCompleteAnimation.h"
#include "world/BuildController.h"
#include "world/BuildScaleAnimation.h"
#include "world/ConstructionZoneBeginAnimation.h"
#include "world/ConstructionZoneCleanupAnimation.h"
#include "world/ControllerProxyAnimation.h"

using oreworks::BuildAnimator;
using oreworks::BuildController;
using oreworks::BuildScaleAnimation;
using platform::GameObject;
using platform::Scene;

namespace {

bool Near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-3f) { return glm::all(glm::epsilonEqual(a, b, eps)); }

class BuildAnimationTest : public testing_support::SceneFixture {
 protected:
  // A stage object with a BuildAnimator, built in one build.
  BuildAnimator* MakeStage(std::shared_ptr<oreworks::BuildAnimation> animation = nullptr) {
    BuildAnimator* stage = nullptr;
    scene->Build([&](Scene& s) {
      stage = s.CreateGameObject("Stage")->AddComponent<BuildAnimator>();
      stage->animation = std::move(animation);
      // Every stage of a test adds to the same counter, so a count belongs to one stage only where
      // a test makes just one.
      stage->onAnimationDone.AddListener([this] { ++doneEvents; });
    });
    return stage;
  }
  // Looks at root objects only, so an effect is counted if it was spawned without a parent.
  int CountRoots(const char* name) const {
    int n = 0;
    for (platform::Transform* root : scene->roots()) n += root->gameObject().name() == name;
    return n;
  }
  int doneEvents = 0;
};

TEST_F(BuildAnimationTest, StageWithoutAnimationIsDoneInTheSameCallAndPlaysOnce) {
  BuildAnimator* stage = MakeStage();
  // With no animation set there is nothing to wait for, so the stage must be done before Animate
  // returns.
  stage->Animate();
  EXPECT_TRUE(stage->IsDone());
  EXPECT_FALSE(stage->IsAnimating());
  EXPECT_TRUE(stage->init);
  EXPECT_EQ(doneEvents, 1);
  stage->Animate();
  stage->ResetAnimation();
  EXPECT_EQ(doneEvents, 1) << "a done stage does not play again";
  stage->Complete();
  EXPECT_EQ(doneEvents, 2) << "Complete reports done also when it already was";
}

TEST_F(BuildAnimationTest, ScaleAnimationDropsSquashesAndSpringsBackOnItsOwnTimeline) {
  auto animation = std::make_shared<BuildScaleAnimation>();
  // The timeline is 2 units long, so 4 s play it at half speed: unit 1, the landing, falls at 2 s
  // and the exit time of 1.5 at 3 s.
  animation->duration = 4;
  animation->exitTime = 1.5f;
  animation->smokeParticles = {
      "Smoke", [](Scene& s, platform::Transform* parent) { return s.CreateGameObject("Smoke", parent); }};
  // Sets up the camera impulse source and the game manager for the impact at the end. The edge
  // cases below play the same kind of animation without either.
  scene->Build([&](Scene& s) {
    GameObject* bootstrap = s.CreateGameObject("Game");
    bootstrap->AddComponent<platform::CameraImpulseSource>();
    bootstrap->AddComponent<oreworks::GameManager>();
  });
  BuildAnimator* stage = MakeStage(animation);
  platform::Transform& t = stage->transform();
  t.SetLocalPosition({1, 0, 2});
  t.SetLocalScale({2, 2, 2});
  // Init comes after the pose is set and before the reset. The reset makes the scale 0, so the
  // scale of 2 to return to must be known by then.
  stage->Init();
  stage->ResetAnimation();
  EXPECT_EQ(t.localScale(), glm::vec3(0)) << "hidden until it plays";

  stage->Animate();
  EXPECT_EQ(t.localPosition(), glm::vec3(1, 4, 2)) << "starts 4 units above its place";
  Frames(60);  // 1 s: a quarter of the way through the 2-unit timeline
  EXPECT_FALSE(stage->IsDone());
  Frames(60);  // 2 s: landed and squashed
  EXPECT_TRUE(Near(t.localPosition(), {1, 0, 2}));
  // The squash is relative to the stage's own scale of 2: 1.5 times as wide and half as high gives
  // 3, 1, 3.
  EXPECT_TRUE(Near(t.localScale(), {3, 1, 3}));
  EXPECT_EQ(CountRoots("Smoke"), 1) << "smoke where it lands";
  // Landing makes smoke but no camera impulse yet; that waits for the end.
  EXPECT_EQ(scene->GetSystem<platform::CameraSystem>().ActiveImpulseCount(), 0u);
  Frames(59);
  EXPECT_FALSE(stage->IsDone());
  Frames(1);  // 3 s: exit time 1.5 of 2 at a time scale of 2 / 4
  EXPECT_TRUE(stage->IsDone());
  EXPECT_EQ(doneEvents, 1);
  // Done is reported at the exit time, with the spring-back still running, so whoever waits for it
  // can go on 1 s before the stage rests.
  EXPECT_FALSE(Near(t.localScale(), {2, 2, 2}));
  Frames(60);  // 4 s
  EXPECT_TRUE(Near(t.localScale(), {2, 2, 2}));
  EXPECT_EQ(scene->GetSystem<platform::CameraSystem>().ActiveImpulseCount(), 1u) << "the impact at the end";
  EXPECT_EQ(doneEvents, 1);
}

TEST_F(BuildAnimationTest, ScaleAnimationEdgeCases) {
  {
    SCOPED_TRACE("an exit time past the timeline stretches it");
    auto animation = std::make_shared<BuildScaleAnimation>();
    animation->duration = 1;
    // The exit time lies 2 units past the normal end, so the timeline grows to 4 units and runs at
    // 4 units per second.
    animation->exitTime = 4;
    BuildAnimator* stage = MakeStage(animation);
    stage->Animate();
    Frames(59);
    EXPECT_FALSE(stage->IsDone());
    Frames(1);
    EXPECT_TRUE(stage->IsDone()) << "the whole, 4 units long, plays in 1 s";
  }
  {
    SCOPED_TRACE("a duration of 0 is instant");
    auto animation = std::make_shared<BuildScaleAnimation>();
    // The time scale is the length over the duration, which has no value at 0, so the end pose has
    // to be set within the call.
    animation->duration = 0;
    BuildAnimator* stage = MakeStage(animation);
    stage->transform().SetLocalScale({3, 3, 3});
    stage->Animate();
    EXPECT_TRUE(stage->IsDone());
    EXPECT_EQ(stage->transform().localScale(), glm::vec3(3));
  }
  {
    SCOPED_TRACE("Complete on a stage never initialised shows scale one");
    BuildAnimator* stage = MakeStage(std::make_shared<BuildScaleAnimation>());
    // The stage is at 0 when it is completed and no earlier scale was recorded. Keeping what it
    // finds would leave it invisible, hence the fallback to one.
    stage->transform().SetLocalScale(glm::vec3(0));
    stage->Complete();
    EXPECT_EQ(stage->transform().localScale(), glm::vec3(1));
    EXPECT_TRUE(stage->IsDone());
  }
}

TEST_F(BuildAnimationTest, AnimationDataOfTheWrongKindGivesTheDefaultAndIsLoggedOnce) {
  BuildAnimator* stage = MakeStage();
  stage->SetAnimationData("scale", 5);
  stage->SetAnimationData("target", nullptr);
  // Starts before the first wrong read, so the count of 1 covers both of them.
  platform::LogCapture log;
  EXPECT_EQ(stage->GetAnimationData("scale", glm::vec3(1)), glm::vec3(1));
  EXPECT_EQ(stage->GetAnimationData("scale", glm::vec3(1)), glm::vec3(1));
  EXPECT_EQ(log.Count(platform::LogLevel::Error, "scale"), 1);
  // The int survives the two reads with the wrong type; only a read of the right type gets it.
  EXPECT_EQ(stage->GetAnimationData("scale", 0), 5);
  EXPECT_EQ(stage->GetAnimationData("missing", 7), 7);
  // A stored null is a value and is returned as such; the default is only for a missing key or a
  // wrong type.
  EXPECT_EQ(stage->GetAnimationData<GameObject*>("target", &stage->gameObject()), nullptr);
  // The new value is of another type than the int it replaces, so the type asked for must follow
  // the latest write.
  stage->SetAnimationData("scale", glm::vec3(2));
  EXPECT_EQ(stage->GetAnimationData("scale", glm::vec3(1)), glm::vec3(2)) << "replaced";
}

TEST_F(BuildAnimationTest, ConstructionZoneBeginsAndCleansUpThroughTheProxy) {
  // One proxy serves several stages at once and forwards to the animation component on each
  // stage's own object.
  auto proxy = std::make_shared<oreworks::ControllerProxyAnimation>();
  BuildAnimator* begin = MakeStage(proxy);
  BuildAnimator* cleanup = MakeStage(proxy);
  std::vector<GameObject*> piles;
  GameObject* zone = nullptr;
  scene->Build([&](Scene& s) {
    auto* dig = begin->gameObject().AddComponent<oreworks::ConstructionZoneBeginAnimation>();
    for (int i = 0; i < 3; ++i) {
      piles.push_back(s.CreateGameObject("Dirt"));
      dig->dirt.push_back(piles.back());
    }
    zone = s.CreateGameObject("Zone");
    cleanup->gameObject().AddComponent<oreworks::ConstructionZoneCleanupAnimation>()->constructionZone = zone;
  });
  begin->Animate();
  cleanup->Animate();
  // 17 frames are 0.283 s, one frame short of the 0.3 s both animations take.
  Frames(17);
  EXPECT_FALSE(begin->IsDone());
  EXPECT_FALSE(cleanup->IsDone());
  EXPECT_TRUE(zone->activeSelf());
  Frames(1);  // 0.3 s
  EXPECT_TRUE(begin->IsDone());
  for (GameObject* pile : piles) EXPECT_EQ(pile->transform().localScale(), glm::vec3(0));
  EXPECT_TRUE(cleanup->IsDone());
  // Played, the cleanup only flattens the zone in y; Complete, further down, sets all three axes
  // to 0. Both end with the zone switched off.
  EXPECT_EQ(zone->transform().localScale(), glm::vec3(1, 0, 1));
  EXPECT_FALSE(zone->activeSelf());

  // Complete, as for a loaded site.
  BuildAnimator* again = MakeStage(proxy);
  GameObject* other = nullptr;
  scene->Build([&](Scene& s) {
    other = s.CreateGameObject("Zone");
    again->gameObject().AddComponent<oreworks::ConstructionZoneCleanupAnimation>()->constructionZone = other;
  });
  again->Complete();
  EXPECT_EQ(other->transform().localScale(), glm::vec3(0));
  EXPECT_FALSE(other->activeSelf());

  BuildAnimator* lone = MakeStage(proxy);
  lone->Animate();
  EXPECT_TRUE(lone->IsDone()) << "a proxy with nothing to forward to does not hold the site";
}

// A site with one stage without animation, and a completion effect above it.
class CompletionEffectTest : public BuildAnimationTest {
 protected:
  // Puts the effect on the building's root and the site on a child, and sets site so that a test
  // can raise its completion event.
  template <class Effect>
  Effect* MakeSite() {
    Effect* effect = nullptr;
    scene->Build([&](Scene& s) {
      GameObject* root = s.CreateGameObject("Building");
      // The effect is added before the site below it exists, so it can only look for the site once
      // the objects are in place.
      effect = root->AddComponent<Effect>();
      GameObject* siteObject = s.CreateGameObject("Site", &root->transform());
      siteObject->SetActive(false);  // found also when inactive
      site = siteObject->AddComponent<BuildController>();
      site->costs = {};
      site->animator = s.CreateGameObject("Stage", &siteObject->transform())->AddComponent<BuildAnimator>();
    });
    return effect;
  }
  BuildController* site = nullptr;
};

TEST_F(CompletionEffectTest, BuildingPopsOncePerRunAndAgainOnP) {
  auto* effect = MakeSite<oreworks::BuildingBuildCompleteAnimation>();
  EXPECT_EQ(effect->controller.Get(), site);
  platform::Transform& t = effect->transform();
  // The event is raised by hand; the site itself is never built in these tests.
  site->onBuildComplete.Invoke();
  Frames(21);  // 0.35 s
  EXPECT_TRUE(Near(t.localScale(), {1.4f, 0.8f, 1.4f}));
  site->onBuildComplete.Invoke();  // further completions in the same run change nothing
  Frames(39);                      // 1.0 s
  EXPECT_TRUE(Near(t.localScale(), glm::vec3(1)));
  // Nothing may be left running here, or the count after the key press would not prove a replay.
  EXPECT_EQ(platform::Tweens::ActiveCount(), 0);

  scene->input().QueueKey(platform::Key::P, true);
  Frames(1);
  scene->input().QueueKey(platform::Key::P, false);
  EXPECT_GT(platform::Tweens::ActiveCount(), 0) << "P replays it";
  Frames(20);
  // The replay starts somewhere inside a frame instead of between two, so the peak may be slightly
  // off and gets a wider tolerance.
  EXPECT_TRUE(Near(t.localScale(), {1.4f, 0.8f, 1.4f}, 0.02f));
}

TEST_F(CompletionEffectTest, BridgeRisesDipsAndSettlesIn165Seconds) {
  auto* effect = MakeSite<oreworks::BridgeBuildCompleteAnimation>();
  GameObject* bridge = nullptr;
  scene->Build([&](Scene& s) { bridge = s.CreateGameObject("Bridge"); });
  // The effect sits on the building but moves this separate object.
  effect->target = bridge;
  platform::Transform& t = bridge->transform();
  site->onBuildComplete.Invoke();
  Frames(21);  // 0.35 s
  EXPECT_TRUE(Near(t.localScale(), {1, 1.4f, 1}));
  EXPECT_NEAR(t.position().y, 2, 1e-3f);
  Frames(39);  // 1.0 s
  EXPECT_TRUE(Near(t.localScale(), {1, 0.85f, 1}));
  EXPECT_NEAR(t.position().y, -0.38f, 1e-3f);
  // 98 frames are 1.633 s, so the tweens must still run here and end with the next frame.
  Frames(38);
  EXPECT_GT(platform::Tweens::ActiveCount(), 0);
  Frames(1);  // 1.65 s
  EXPECT_TRUE(Near(t.localScale(), glm::vec3(1)));
  // Much tighter than the checks on the way: the bridge has to end in its own place, not just near
  // it.
  EXPECT_NEAR(t.position().y, 0, 1e-6f);
  EXPECT_EQ(platform::Tweens::ActiveCount(), 0);
}

TEST_F(CompletionEffectTest, WonderBurstsOnePerStartedDelay) {
  auto* effect = MakeSite<oreworks::WonderBuildCompleteAnimation>();
  scene->Build([&](Scene& s) { effect->target = s.CreateGameObject("Wonder"); });
  // Away from the origin, so bursts placed around the origin instead of the target would fail the
  // distance check.
  effect->target->transform().SetPosition({10, 0, 0});
  effect->burstTemplate = {"Burst",
                           [](Scene& s, platform::Transform* parent) { return s.CreateGameObject("Burst", parent); }};
  // A started delay counts in full, so 3.5 gives four bursts. The 120 frames below reach 2 s,
  // where a fifth would appear.
  effect->count = 3.5f;
  effect->delay = 0.5f;
  effect->radius = 2;
  site->onBuildComplete.Invoke();
  std::vector<int> bursts;  // frame of each burst
  for (int frame = 1; frame <= 120; ++frame) {
    const int before = CountRoots("Burst");
    Frames(1);
    // Adds one entry per new burst, so two in the same frame would show as a repeated number.
    for (int i = before; i < CountRoots("Burst"); ++i) bursts.push_back(frame);
  }
  EXPECT_EQ(bursts, (std::vector<int>{1, 30, 60, 90})) << "at 0, 0.5, 1 and 1.5 s";
  for (platform::Transform* root : scene->roots())
    if (root->gameObject().name() == "Burst") {
      // Only the limit is checked, as the exact spot within the radius is left to the effect.
      EXPECT_LE(glm::distance(root->position(), glm::vec3(10, 0, 0)), 2.f);
    }
}

}  // namespace
