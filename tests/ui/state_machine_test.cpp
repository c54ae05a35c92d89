// Screen states: the state machine's change rules, the delayed enter and the
// fading canvas states.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/tween.h"
#include "platform/ui.h"
#include "support/SceneFixture.h"
#include "ui/BaseCanvasState.h"
#include "ui/FadeCanvasStateTransition.h"
#include "ui/StateMachine.h"

using namespace oreworks;
using testing_support::kFrame;
using testing_support::SceneFixture;

namespace {

// Writes "+name" on Enter and "-name" on Exit into a shared log.
class LoggingState : public State {
 public:
  std::string name;
  std::string* log = nullptr;
  void Enter() override {
    State::Enter();
    // States that the machine adds by itself in GetState have no log and stay silent.
    if (log) *log += "+" + name;
  }
  void Exit() override {
    State::Exit();
    if (log) *log += "-" + name;
  }
};
// Two distinct types without code of their own, so that a lookup by type has something to tell
// apart.
class StateA : public LoggingState {};
class StateB : public LoggingState {};

// Three states write into one string, so the text also shows the order of calls across states:
// "-A+B" means A was left before B was entered.
class StateMachineTest : public SceneFixture {
 protected:
  StateMachineTest() {
    scene->Build([&](platform::Scene& s) {
      machine = s.CreateGameObject("Screens")->AddComponent<StateMachine>();
      for (const char* n : {"A", "B", "C"}) {
        auto* state = s.CreateGameObject(n)->AddComponent<LoggingState>();
        state->name = n;
        state->log = &log;
        states.push_back(state);
      }
    });
  }
  // Replaces the machine's transition. Changes made before this call run without a delay, which
  // tests use to enter a first state.
  void Delay(float seconds) {
    auto transition = std::make_shared<StateTransition>();
    transition->enterDelay = seconds;
    machine->SetStateTransition(transition);
  }
  StateMachine* machine = nullptr;
  std::vector<LoggingState*> states;
  std::string log;
};

TEST_F(StateMachineTest, TheFirstChangeEntersAtOnceAndTheCurrentStateIsIgnored) {
  // The delay is set before the first change on purpose: with no state to leave, the machine must
  // not wait for it.
  Delay(0.5f);
  machine->SetCurrentState(states[0]);
  EXPECT_EQ(log, "+A");
  EXPECT_EQ(machine->CurrentState(), states[0]);
  EXPECT_FALSE(machine->InTransition());
  machine->SetCurrentState(states[0]);
  // 60 frames are 1 s, twice the delay, so a late second enter would have reached the log.
  Frames(60);
  EXPECT_EQ(log, "+A") << "no exit, no enter for the state that is current";
}

TEST_F(StateMachineTest, ADelayedChangeExitsAtOnceEntersLaterAndDropsRequestsMeanwhile) {
  machine->SetCurrentState(states[0]);
  Delay(0.5f);
  // Drops the "+A" of the setup, so the log begins with the delayed change.
  log.clear();
  machine->SetCurrentState(states[1]);
  EXPECT_EQ(log, "-A");
  EXPECT_EQ(machine->CurrentState(), states[0]) << "B is current only once entered";
  Frames(12);  // 0.2 s
  machine->SetCurrentState(states[2]);
  Frames(17);  // 0.483 s
  EXPECT_EQ(log, "-A");
  EXPECT_EQ(machine->CurrentState(), states[0]);
  // This goes from 29 frames to 31. Frame 30 falls right on 0.5 s, where float rounding could put
  // the enter on either side, so it is not checked.
  Frames(2);
  EXPECT_EQ(log, "-A+B") << "the request for C during the change was dropped";
  EXPECT_EQ(machine->CurrentState(), states[1]);
  machine->SetCurrentState(states[2]);
  // B is left at once, which proves that requests count again after the change; C's enter is still
  // waiting out its delay.
  EXPECT_EQ(log, "-A+B-B");
}

TEST_F(StateMachineTest, WithoutADelayTheChangeRunsAtOnceAndTheAssetIsMadeOnFirstUse) {
  // The pointer must be empty here, or the check for non-null after the changes would prove
  // nothing.
  EXPECT_EQ(machine->m_StateTransition, nullptr);
  machine->SetCurrentState(states[0]);
  machine->SetCurrentState(states[1]);
  EXPECT_EQ(log, "+A-A+B");
  EXPECT_EQ(machine->CurrentState(), states[1]);
  ASSERT_NE(machine->m_StateTransition, nullptr);
  EXPECT_EQ(machine->GetStateTransition().enterDelay, 0);
}

TEST_F(StateMachineTest, AKilledDelayedEnterDoesNotFreezeTheMachine) {
  machine->SetCurrentState(states[0]);
  Delay(0.5f);
  machine->SetCurrentState(states[1]);
  // The tween that would enter B is gone. A machine that went on waiting for it would drop every
  // later request as one made during a change.
  platform::Tweens::KillAll();
  Frames(60);
  machine->SetCurrentState(states[2]);
  // One frame more than the 0.5 s delay, so C has been entered if its request was accepted.
  Frames(31);
  EXPECT_EQ(machine->CurrentState(), states[2]);
}

TEST_F(StateMachineTest, GetStateAddsTheComponentOnceAndChangeStateUsesIt) {
  StateA* a = machine->GetState<StateA>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(machine->GetState<StateA>(), a);
  EXPECT_EQ(&a->gameObject(), &machine->gameObject());
  // StateB has not been asked for yet, so ChangeState has to add the component before it can enter
  // it.
  machine->ChangeState<StateB>();
  EXPECT_EQ(machine->CurrentState(), machine->GetState<StateB>());
}

class CanvasStateTest : public SceneFixture {
 protected:
  CanvasStateTest() {
    // 0.2 s are 12 frames, the number the tests below step or halve.
    fade->duration = 0.2f;
    scene->Build([&](platform::Scene& s) {
      platform::GameObject* root = s.CreateGameObject("Root");
      root->AddComponent<platform::Canvas>();
      // Screen gets a sibling before it and one after it, so it is last only if entering really
      // moves it there.
      s.CreateGameObject("Other", &root->transform());
      canvas = s.CreateGameObject("Screen", &root->transform());
      platform::RectTransform::Of(*canvas);
      group = canvas->AddComponent<platform::CanvasGroup>();
      machine = s.CreateGameObject("Screens")->AddComponent<StateMachine>();
      faded = s.CreateGameObject("Faded")->AddComponent<BaseCanvasState>();
      faded->canvas = canvas;
      faded->transition = fade;
      plainCanvas = s.CreateGameObject("Plain Screen", &root->transform());
      plain = s.CreateGameObject("Plain")->AddComponent<BaseCanvasState>();
      plain->canvas = plainCanvas;
    });
  }
  // Members are initialised before the constructor's body runs, so the body can already set the
  // duration.
  std::shared_ptr<FadeCanvasStateTransition> fade = std::make_shared<FadeCanvasStateTransition>();
  platform::GameObject* canvas = nullptr;
  platform::GameObject* plainCanvas = nullptr;
  platform::CanvasGroup* group = nullptr;
  StateMachine* machine = nullptr;
  BaseCanvasState* faded = nullptr;
  BaseCanvasState* plain = nullptr;
};

TEST_F(CanvasStateTest, CanvasesStartHidden) {
  // No frame is stepped first: building the scene alone must leave both canvases off.
  EXPECT_FALSE(canvas->activeSelf());
  EXPECT_EQ(group->alpha, 0);
  EXPECT_FALSE(plainCanvas->activeSelf());
}

TEST_F(CanvasStateTest, EnteringFadesInOnTopAndExitingSwitchesOffAtAlphaZero) {
  machine->SetCurrentState(faded);
  EXPECT_TRUE(canvas->activeSelf()) << "active at once";
  // Siblings are drawn in order, so the last one lies on top.
  EXPECT_EQ(canvas->transform().GetSiblingIndex(), int(canvas->transform().parent()->childCount()) - 1);
  Frames(6);
  EXPECT_GT(group->alpha, 0);
  EXPECT_LT(group->alpha, 1);
  Frames(6);
  EXPECT_EQ(group->alpha, 1) << "opaque after 0.2 s";

  machine->SetCurrentState(plain);
  // This state has no transition, so its canvas is on inside the call, while the old one still
  // needs 12 frames to fade out.
  EXPECT_TRUE(plainCanvas->activeSelf());
  Frames(6);
  EXPECT_TRUE(canvas->activeSelf()) << "stays on while fading out";
  Frames(6);
  EXPECT_EQ(group->alpha, 0);
  EXPECT_FALSE(canvas->activeSelf());
}

TEST_F(CanvasStateTest, ReenteringMidFadeFadesBackFromThePresentAlphaAndStaysOn) {
  machine->SetCurrentState(faded);
  Frames(12);
  // Calls the transition directly, so the hide can be broken off half way without a state change
  // in the machine.
  fade->Exit(*faded);
  Frames(6);  // half way out
  const float present = group->alpha;
  // The wide bounds only make sure the fade is really under way, without fixing its curve.
  ASSERT_GT(present, 0.2f);
  ASSERT_LT(present, 0.8f);
  fade->Enter(*faded);
  scene->Step(kFrame);
  // A fade-in that began again at 0 would drop below this value, and so would a hide that was
  // still running.
  EXPECT_GE(group->alpha, present) << "fades back from where it was";
  // Outlasts both the 12 frames of a full fade-in and the 6 the cancelled hide had left, so its
  // end would be noticed.
  Frames(20);
  EXPECT_EQ(group->alpha, 1);
  EXPECT_TRUE(canvas->activeSelf()) << "the cancelled hide never switches it off";
}

}  // namespace
