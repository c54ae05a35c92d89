#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/animator.h"
#include "support/SceneFixture.h"

using namespace platform;
using testing_support::SceneFixture;

namespace {

// Records every event it sees; answers `handles`.
class EventProbe : public Component {
 public:
  explicit EventProbe(bool handles) : handles(handles) {}
  bool OnAnimationEvent(std::string_view name) override {
    seen.emplace_back(name);
    const bool handled = handles;
    if (destroyOnEvent) scene().DestroyImmediate(&transform().root().gameObject());  // frees this probe
    return handled;
  }
  bool handles;
  bool destroyOnEvent = false;
  std::vector<std::string> seen;
};

// Idle (no motion) and Mining (1 s loop, arm swings to 90° and back, "Mine"
// at 0.5, speed from "MiningSpeed"), "Hit" (a 0.5 s one-shot that returns
// to Idle); triggers "Idle", "Mining", "Hit" from any state.
std::shared_ptr<const AnimatorController> MinerController() {
  auto swing = std::make_shared<AnimationClip>();
  swing->name = "Swing";
  swing->length = 1;
  swing->tracks.push_back(
      {"Body/Arm", AnimatedProperty::LocalEulerAngles, {{0, {0, 0, 0}}, {0.5f, {90, 0, 0}}, {1, {0, 0, 0}}}, false});
  swing->events.push_back({0.5f, "Mine"});
  auto hit = std::make_shared<AnimationClip>();
  hit->name = "Hit";
  hit->length = 0.5f;
  hit->loop = false;
  hit->tracks.push_back({"Body", AnimatedProperty::LocalScale, {{0, {1, 1, 1}}, {1, {2, 2, 2}}}, false});

  auto c = std::make_shared<AnimatorController>();
  c->states = {{"Idle", nullptr, 1, ""}, {"Mining", swing, 1, "MiningSpeed"}, {"Hit", hit, 1, ""}};
  c->transitions = {
      {"", "Idle", "Idle", 0}, {"", "Mining", "Mining", 0}, {"", "Hit", "Hit", 0}, {"Hit", "", "Idle", 0}};
  return c;
}

class AnimatorTest : public SceneFixture {
 protected:
  // root (handler) / character (animator, non-handling probe) / Body / Arm
  void SetUp() override {
    root = Create("root");
    rootProbe = root->AddComponent<EventProbe>(true);
    character = Create("character", &root->transform());
    probe = character->AddComponent<EventProbe>(false);
    GameObject* body = Create("Body", &character->transform());
    arm = &Create("Arm", &body->transform())->transform();
    arm->SetLocalPosition({0.5f, 1, 0});
    animator = character->AddComponent<Animator>();
    animator->controller = MinerController();
    animator->SetFloat("MiningSpeed", 1);
  }
  float ArmPitch() const { return glm::degrees(2 * std::atan2(arm->localRotation().x, arm->localRotation().w)); }

  GameObject* root = nullptr;
  GameObject* character = nullptr;
  EventProbe* rootProbe = nullptr;
  EventProbe* probe = nullptr;
  Transform* arm = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, TriggersEnterStatesAndUnusedTriggersAreDropped) {
  Frames(1);
  EXPECT_TRUE(animator->IsInState("Idle"));

  animator->SetTrigger("Idle");  // no transition into the current state: dropped
  Frames(1);
  animator->SetTrigger("Mining");
  Frames(1);
  EXPECT_TRUE(animator->IsInState("Mining"));
  Frames(5);
  EXPECT_TRUE(animator->IsInState("Mining"));  // the stale "Idle" never fires

  animator->SetTrigger("Idle");
  animator->SetTrigger("Mining");  // taken in the order set: Idle, then Mining
  Frames(1);
  EXPECT_TRUE(animator->IsInState("Mining"));
  EXPECT_NEAR(animator->normalizedTime(), 1.f / 60, 1e-5f);  // re-entered

  animator->SetTrigger("Hit");  // a one-shot returns to Idle once played
  Frames(29);
  EXPECT_TRUE(animator->IsInState("Hit"));
  Frames(2);
  EXPECT_TRUE(animator->IsInState("Idle"));
}

TEST_F(AnimatorTest, EventFiresOncePerLoopAndScalesWithSpeedParameter) {
  animator->SetTrigger("Mining");
  Frames(60);  // one second at speed 1
  EXPECT_EQ(rootProbe->seen.size(), 1u);
  // The animator's own object is asked first; its probe declines, the ancestor handles.
  EXPECT_EQ(probe->seen, std::vector<std::string>{"Mine"});
  EXPECT_EQ(rootProbe->seen, std::vector<std::string>{"Mine"});

  animator->SetFloat("MiningSpeed", 2);
  Frames(60);  // twice as fast: two more
  EXPECT_EQ(rootProbe->seen.size(), 3u);

  scene->Step(2.f);  // one long frame spanning four loops at speed 2
  EXPECT_EQ(rootProbe->seen.size(), 7u);
  EXPECT_EQ(probe->seen.size(), 7u);
}

TEST_F(AnimatorTest, EventsKeepTheirPaceAfterDaysInOneLoopingState) {
  // A week of 1 s swings is 604,800 loops: still one event per loop.
  for (float loops : {40000.f, 300000.f, 604800.f}) {
    SCOPED_TRACE(loops);
    animator->Play("Mining", loops);
    const size_t before = rootProbe->seen.size();
    Frames(600);
    EXPECT_EQ(rootProbe->seen.size() - before, 10u);
    EXPECT_NEAR(animator->normalizedTime() - loops, 10.f, 0.1f);
  }
}

TEST_F(AnimatorTest, ClipPosesNamedChildrenAndRestoresRestPoseElsewhere) {
  animator->SetTrigger("Mining");
  Frames(15);  // a quarter of the swing: 45°, linear keys
  EXPECT_NEAR(ArmPitch(), 45, 0.5f);
  Frames(15);
  EXPECT_NEAR(ArmPitch(), 90, 0.5f);
  EXPECT_FLOAT_EQ(arm->localPosition().x, 0.5f);  // only the animated property moves

  animator->SetTrigger("Idle");  // Idle does not animate the arm: back to its rest pose
  Frames(1);
  EXPECT_NEAR(ArmPitch(), 0, 1e-3f);
}

TEST_F(AnimatorTest, CrossfadeMixesFromThePoseShown) {
  auto c = std::make_shared<AnimatorController>(*MinerController());
  c->transitions[0].duration = 0.5f;  // into Idle over half a second
  animator->controller = c;
  animator->SetTrigger("Mining");
  Frames(30);
  ASSERT_NEAR(ArmPitch(), 90, 0.5f);
  animator->SetTrigger("Idle");
  Frames(15);
  EXPECT_TRUE(animator->IsInTransition());
  EXPECT_NEAR(ArmPitch(), 45, 1.5f);
  Frames(16);
  EXPECT_FALSE(animator->IsInTransition());
  EXPECT_NEAR(ArmPitch(), 0, 1e-3f);
}

TEST_F(AnimatorTest, SharedControllerKeepsStatePerCharacter) {
  GameObject* other = Create("other");
  auto* otherProbe = other->AddComponent<EventProbe>(true);
  Create("Arm", &Create("Body", &other->transform())->transform());
  auto* second = other->AddComponent<Animator>();
  second->controller = animator->controller;
  second->SetFloat("MiningSpeed", 3);

  animator->SetTrigger("Mining");
  second->SetTrigger("Mining");
  Frames(60);
  EXPECT_EQ(rootProbe->seen.size(), 1u);
  EXPECT_EQ(otherProbe->seen.size(), 3u);
  EXPECT_NEAR(second->normalizedTime(), 3 * animator->normalizedTime(), 1e-3f);
}

TEST_F(AnimatorTest, HandlerMayDestroyTheCharacterMidEvent) {
  probe->destroyOnEvent = true;
  animator->SetTrigger("Mining");
  scene->Step(2.5f);  // several event moments in one frame; the first destroys everything
  EXPECT_EQ(scene->Find("root"), nullptr);
  Frames(2);
}

}  // namespace
