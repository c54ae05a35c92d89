/*
 * Moves a player in and out of a trigger sphere and checks when the trigger starts and ends the
 * controller beside it. A teleport takes effect at the next physics step, whose callbacks set the
 * trigger's focus; the trigger then calls the controller at once or after its timeout, and the
 * controller's hooks follow in later frames. Tests therefore wait for a physics step after each
 * move and for further frames before counting begins and ends.
 */
#include <gtest/gtest.h>

#include "interaction/InteractionController.h"
#include "interaction/InteractionTrigger.h"
#include "platform/physics.h"
#include "support/SceneFixture.h"

using namespace oreworks;

namespace {

class CountingController : public InteractionController {
 public:
  int begins = 0;
  int ends = 0;
  void OnInteractionBegin() override {
    InteractionController::OnInteractionBegin();
    ++begins;
  }
  void OnInteractionEnd() override {
    InteractionController::OnInteractionEnd();
    ++ends;
  }
};

// A control for tests that expect no reaction: it shows that the physics did report the contact.
class EnterCounter : public platform::Component {
 public:
  int enters = 0;
  void OnTriggerEnter(platform::Collider&) override { ++enters; }
};

// A trigger sphere at the origin and the player's capsule far away from it.
class InteractionTriggerTest : public testing_support::SceneFixture {
 protected:
  static constexpr glm::vec3 kOutside{20, 0, 0};

  InteractionTriggerTest() {
    platform::GameObject* zone = Create("Zone");
    zone->AddComponent<platform::SphereCollider>(2.f)->SetIsTrigger(true);
    controller = zone->AddComponent<CountingController>();
    controller->IsInteractable(true);
    trigger = zone->AddComponent<InteractionTrigger>();
    trigger->controller = controller;
    player = Create("Player");
    player->SetTag("Player");
    // Placed before the CharacterController is added, so the capsule never exists at the origin,
    // inside the sphere of radius 2.
    player->transform().SetPosition(kOutside);
    player->AddComponent<platform::CharacterController>();
    Frames(2);
  }
  void Enter() { Teleport({0, 0, 0}); }
  void Leave() { Teleport(kOutside); }
  void Teleport(glm::vec3 p) {
    player->transform().SetPosition(p);
    FramesUntilPhysicsStep();
  }
  // Steps until a physics step (and with it the trigger callbacks) has run.
  void FramesUntilPhysicsStep() {
    // fixedTime advances only with a physics step, and a rendered frame need not contain one, so a
    // fixed number of frames would not do.
    const double before = scene->time().fixedTime;
    FramesUntil([&] { return scene->time().fixedTime > before; });
  }

  CountingController* controller = nullptr;
  InteractionTrigger* trigger = nullptr;
  platform::GameObject* player = nullptr;
};

TEST_F(InteractionTriggerTest, WithoutTimeoutEnteringStartsAndLeavingEnds) {
  Enter();
  EXPECT_TRUE(trigger->focused);
  EXPECT_TRUE(trigger->triggered);
  Frames(3);
  EXPECT_EQ(controller->begins, 1);
  EXPECT_EQ(controller->interactionState, InteractionState::Interacting);

  Leave();
  EXPECT_FALSE(trigger->focused);
  EXPECT_FALSE(trigger->triggered);
  Frames(1);
  EXPECT_EQ(controller->ends, 1);
  EXPECT_EQ(controller->interactionState, InteractionState::None);
}

TEST_F(InteractionTriggerTest, TimeoutLeavingAfterPointFourStartsNothing) {
  trigger->timeout = 0.5f;
  Enter();
  // 24 frames at 60 per second make 0.4 s; one is taken off because Enter has already run at least
  // one. The tolerance below is slightly more than one frame.
  Frames(24 - 1);  // 0.4 s inside
  EXPECT_NEAR(trigger->time, 0.4f, 0.02f);
  Leave();
  // A full second, twice the timeout, so a count that went on after leaving would show up as a
  // begin.
  Frames(60);
  EXPECT_EQ(controller->begins, 0);
  EXPECT_FLOAT_EQ(trigger->time, 0);
}

TEST_F(InteractionTriggerTest, TimeoutStayingStartsOnceWhenTheTimeReachesIt) {
  trigger->timeout = 0.5f;
  Enter();
  int startedAt = -1;
  float timeWhenStarted = 0;
  for (int frame = 1; frame <= 120; ++frame) {
    const float before = trigger->time;
    Frames(1);
    if (trigger->triggered && startedAt < 0) {
      startedAt = frame;
      // The trigger resets time to 0 when it fires, so the value that reached the timeout is
      // rebuilt from the one before the frame.
      timeWhenStarted = before + testing_support::kFrame;
      EXPECT_LT(before, 0.5f) << "not a frame too late";
    }
  }
  // The small allowance covers the rounding of summed frame times.
  EXPECT_GE(timeWhenStarted, 0.5f - 1e-6f);
  EXPECT_NEAR(startedAt, 30, 1);
  EXPECT_EQ(controller->begins, 1);
  EXPECT_FLOAT_EQ(trigger->time, 0) << "a triggered stay counts no time";

  // Ended by its owner while the player stays: the trigger does not restart it.
  controller->EndInteraction();
  Frames(60);
  EXPECT_EQ(controller->begins, 1);
}

// The attempt made on entering is refused, and becoming interactable afterwards causes no second
// one. Only leaving and entering again does.
TEST_F(InteractionTriggerTest, ANotInteractableControllerIsNotRetriedDuringTheStay) {
  controller->IsInteractable(false);
  Enter();
  controller->IsInteractable(true);
  Frames(30);
  EXPECT_EQ(controller->begins, 0);

  Leave();
  Enter();
  Frames(2);
  EXPECT_EQ(controller->begins, 1);
}

TEST_F(InteractionTriggerTest, LeavingEndsAControllerTheTriggerNeverStarted) {
  trigger->timeout = 0.5f;
  Enter();
  controller->Interact();  // started by its owner, not by the trigger
  // Five frames are about 0.08 s, well short of the timeout, so the trigger has not fired when the
  // player leaves.
  Frames(5);
  ASSERT_EQ(controller->interactionState, InteractionState::Interacting);
  Leave();
  Frames(1);
  EXPECT_EQ(controller->interactionState, InteractionState::None);
  EXPECT_EQ(controller->ends, 1);
}

TEST_F(InteractionTriggerTest, OtherCollidersAreIgnored) {
  auto* counter = trigger->gameObject().AddComponent<EnterCounter>();
  platform::GameObject* rock = Create("Rock");
  rock->AddComponent<platform::SphereCollider>(0.5f);
  // The rock has neither the player's tag nor a CharacterController, yet its body makes the sphere
  // report it.
  rock->AddComponent<platform::Rigidbody>()->SetIsKinematic(true);
  rock->transform().SetPosition({0, 0, 0});
  Frames(10);
  ASSERT_EQ(counter->enters, 1) << "the rock does reach the volume";
  EXPECT_FALSE(trigger->focused);
  EXPECT_EQ(controller->begins, 0);
}

}  // namespace
