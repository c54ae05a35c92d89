/*
 * Drives interactions frame by frame and compares which hook ran when. Interact and EndInteraction
 * only set the state; the hook for it runs in the controller's next update, so each test advances
 * frames before it looks at the log. The timed variant adds steps during the Interacting state,
 * which come closer together as its timeout moves from minTimeout to maxTimeout. Its timeout and
 * velocity outlive an interaction, so the order of runs within a test matters. The expected step
 * frames hold only for the fixture's fixed frame length.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interaction/InteractionController.h"
#include "interaction/TimerInteractionController.h"
#include "support/SceneFixture.h"

using namespace oreworks;
using testing_support::SceneFixture;

namespace {

// Logs every state hook with the frame it ran in.
class RecordingController : public InteractionController {
 public:
  std::vector<std::string> log;
  // Each override runs the base hook first, so the base behaviour stays part of what is tested.
  void OnInteractionBegin() override {
    InteractionController::OnInteractionBegin();
    Record("Begin");
  }
  void OnInteractionTransitionIn() override {
    InteractionController::OnInteractionTransitionIn();
    Record("TransitionIn");
  }
  void OnInteraction() override {
    InteractionController::OnInteraction();
    Record("Interaction");
  }
  void OnInteractionTransitionOut() override {
    InteractionController::OnInteractionTransitionOut();
    Record("TransitionOut");
  }
  void OnInteractionEnd() override {
    InteractionController::OnInteractionEnd();
    Record("End");
  }

 private:
  // The frame number goes in front, as in "3:Interaction", so one comparison of the log checks
  // both the order and the timing.
  void Record(const char* hook) { log.push_back(std::to_string(time().frameCount) + ":" + hook); }
};

// Counts its Interacting frames (1 = the first) and notes the ones that stepped.
class CountingTimer : public TimerInteractionController {
 public:
  int interactingFrames = 0;
  std::vector<int> steps;
  bool canStep = true;
  void OnInteraction() override {
    // Counted before the base call, because that call may run OnStepInteraction, which stores this
    // number. Counted afterwards, a step in the first frame would be noted as 0.
    ++interactingFrames;
    TimerInteractionController::OnInteraction();
  }
  bool CanStepInteraction() override { return canStep; }
  void OnStepInteraction() override { steps.push_back(interactingFrames); }
  // Clears only the records of this class. timeout and timeoutVelocity keep what the previous
  // interaction left, which several tests rely on.
  void Restart() {
    interactingFrames = 0;
    steps.clear();
    Interact();
  }
};

class InteractionControllerTest : public SceneFixture {
 protected:
  // Member initialisers run after the SceneFixture base is constructed, so Create can be used
  // here, and before SetUp, which needs the pointer.
  RecordingController* controller = Create("feature")->AddComponent<RecordingController>();
  void SetUp() override { controller->IsInteractable(true); }
};

TEST_F(InteractionControllerTest, RunsOneHookPerFrameThroughTheStates) {
  controller->Interact();  // before the controller's update of frame 1
  EXPECT_EQ(controller->interactionState, InteractionState::Begin);
  EXPECT_TRUE(controller->IsInteracting());
  Frames(4);
  // Ending from Interacting goes straight to End without TransitionOut. Frame 5 runs the End hook
  // and frame 6 runs none, which is why the restart below begins in frame 7.
  controller->EndInteraction();
  Frames(2);
  EXPECT_EQ(controller->log,
            (std::vector<std::string>{"1:Begin", "2:TransitionIn", "3:Interaction", "4:Interaction", "5:End"}));
  EXPECT_EQ(controller->interactionState, InteractionState::None);
  EXPECT_FALSE(controller->IsInteracting());

  controller->log.clear();
  controller->Interact();  // idle again: can be restarted
  Frames(1);
  EXPECT_EQ(controller->log, std::vector<std::string>{"7:Begin"});
}

TEST_F(InteractionControllerTest, InteractIsIgnoredWhenNotInteractableOrAlreadyRunning) {
  controller->IsInteractable(false);
  controller->Interact();
  EXPECT_EQ(controller->interactionState, InteractionState::None);

  controller->IsInteractable(true);
  controller->Interact();
  // One frame each for Begin, TransitionIn and the first Interaction. If the second Interact were
  // accepted, the state would fall back to Begin.
  Frames(3);
  ASSERT_EQ(controller->interactionState, InteractionState::Interacting);
  controller->Interact();
  EXPECT_EQ(controller->interactionState, InteractionState::Interacting);
}

TEST_F(InteractionControllerTest, EndOnAnIdleControllerRunsTheEndHookOnce) {
  controller->EndInteraction();
  Frames(3);
  EXPECT_EQ(controller->log, std::vector<std::string>{"1:End"});
}

// EndInteraction does not pass through TransitionOut, so the state is written directly.
TEST_F(InteractionControllerTest, TransitionOutSetBySubclassLeadsToEnd) {
  controller->interactionState = InteractionState::TransitionOut;
  Frames(2);
  EXPECT_EQ(controller->log, (std::vector<std::string>{"1:TransitionOut", "2:End"}));
}

class TimerInteractionTest : public SceneFixture {
 protected:
  CountingTimer* timer = Create("site")->AddComponent<CountingTimer>();
  void SetUp() override { timer->IsInteractable(true); }
  // Runs an interaction for `frames` Interacting frames (plus Begin and TransitionIn).
  void Run(int frames) {
    timer->Restart();
    Frames(2 + frames);
  }
  void End() {
    // This only requests the end; the reset of timeout happens in the End hook, one frame later.
    timer->EndInteraction();
    Frames(1);
  }
};

TEST_F(TimerInteractionTest, StepFramesOfTheFirstAndOfLaterInteractions) {
  // The gaps shrink from 21 to 8 frames here, and from 20 to 4 in the later table. Each run stops
  // on the last frame listed, so a missing, shifted or extra step changes the vector.
  const std::vector<int> first = {36, 57, 71, 82, 90};
  const std::vector<int> later = {34, 54, 68, 78, 86, 93, 99, 104, 109, 113, 117, 121};

  Run(90);
  EXPECT_EQ(timer->steps, first) << "the first interaction starts from timeout 0";
  End();
  EXPECT_FLOAT_EQ(timer->timeout, timer->minTimeout);

  // The table of later interactions assumes no velocity left over.
  timer->timeoutVelocity = 0;
  Run(121);
  EXPECT_EQ(timer->steps, later);
}

TEST_F(TimerInteractionTest, StepsEveryFrameOnceTimeoutReachesItsMaximum) {
  // Puts a fresh controller, whose timeout is 0, in the starting position of a later interaction.
  timer->timeout = timer->minTimeout;
  Run(200);
  const std::vector<int>& steps = timer->steps;
  ASSERT_FALSE(steps.empty());
  // The last gap of more than one frame ends about 2.65 s in.
  int lastGap = 0;
  for (size_t i = 1; i < steps.size(); ++i)
    if (steps[i] - steps[i - 1] > 1) lastGap = steps[i];
  // lastGap is the frame in which the last gap ends, not its length: steps at 157, 159, 160 would
  // give 159. At 60 frames per second that is 2.65 s.
  EXPECT_NEAR(lastGap, 159, 3);
  EXPECT_EQ(steps.back(), 200);
  EXPECT_FLOAT_EQ(timer->timeout, timer->maxTimeout);
  EXPECT_FLOAT_EQ(timer->CurrentTimeoutPercent(), 1.f);
}

TEST_F(TimerInteractionTest, CannotStepEndsAtOnceWithoutAStep) {
  // The first step comes in frame 36 and the second in frame 57, so 40 frames hold exactly one.
  Run(40);
  ASSERT_EQ(timer->steps.size(), 1u);
  timer->canStep = false;
  // The timer asks for the end itself in this frame; the End hook and the return to None follow in
  // the next.
  Frames(1);
  EXPECT_EQ(timer->interactionState, InteractionState::End);
  EXPECT_EQ(timer->steps.size(), 1u);
  Frames(1);
  EXPECT_EQ(timer->interactionState, InteractionState::None);
}

TEST_F(TimerInteractionTest, AnInteractionCutShortHandsItsVelocityToTheNext) {
  Run(30);
  const float velocity = timer->timeoutVelocity;
  ASSERT_GT(velocity, 0.f);
  End();
  EXPECT_FLOAT_EQ(timer->timeoutVelocity, velocity);
  EXPECT_FLOAT_EQ(timer->timeout, timer->minTimeout);

  // The next interaction starts from minTimeout but already moving: it steps
  // sooner than a later interaction at rest (frame 34).
  Run(34);
  ASSERT_FALSE(timer->steps.empty());
  EXPECT_LT(timer->steps.front(), 34);
}

TEST_F(TimerInteractionTest, EveryInteractionStartsItsTimerAfresh) {
  Run(30);  // ended before its first step, with half a second on the timer
  ASSERT_TRUE(timer->steps.empty());
  ASSERT_GT(timer->timer, 0.4f);
  End();
  // Removes the other carry-over, so only a leftover timer could move the first step away from
  // frame 34.
  timer->timeoutVelocity = 0;
  Run(34);
  EXPECT_EQ(timer->steps, std::vector<int>{34}) << "as any later interaction at rest";
}

TEST_F(TimerInteractionTest, EndingAnIdleTimedControllerResetsTimeout) {
  EXPECT_FLOAT_EQ(timer->timeout, 0.f);
  // The End hook runs even though nothing was started, and it is what lifts timeout from 0 to
  // minTimeout.
  End();
  EXPECT_FLOAT_EQ(timer->timeout, timer->minTimeout);
}

// Equal timeouts leave no ramp to follow: full progress at once, and a
// step every frame (not a division by zero).
TEST_F(TimerInteractionTest, EqualTimeoutsGiveFullProgressAtOnce) {
  timer->minTimeout = timer->maxTimeout = 0.5f;
  // Written as well because a fresh controller starts at 0, outside the collapsed range.
  timer->timeout = 0.5f;
  EXPECT_EQ(timer->CurrentTimeoutPercent(), 1.f);
  Run(5);
  EXPECT_EQ(timer->CurrentTimeoutPercent(), 1.f);
  EXPECT_EQ(timer->steps, (std::vector<int>{1, 2, 3, 4, 5}));
}

// At velocity 50 a frame of 1/60 s would carry the value about 0.8 further, from 0.9 far past 1.
// The result stops at the target, and the velocity, passed by reference, is zeroed so that no push
// is left for the next call.
TEST(TimerSmoothing, NeverPassesTheTarget) {
  float velocity = 50;
  EXPECT_FLOAT_EQ(TimerInteractionController::SmoothDamp(0.9f, 1.f, velocity, 0.8f, 1.f / 60), 1.f);
  EXPECT_FLOAT_EQ(velocity, 0.f);
}

}  // namespace
