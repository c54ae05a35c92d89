#pragma once
// OnboardingAction: one step of the guide (mine a rock, hold enough of a
// currency, build a building, unlock a tile). The guide points at `target`
// while the step is current; the step fires onActionDone once its condition
// holds, from Execute at once when it already holds, else later by itself.
//
// The four kinds and when each is done:
// | kind                           | name                           | done when                           |
// |--------------------------------|--------------------------------|-------------------------------------|
// | MineOnboardingAction           | "Mine " + the mine's name      | the mine fired onMine `count` times |
// |                                |                                | since Execute                       |
// | CheckCurrencyOnboardingAction  | "Check Currency {0} {1}"       | the currency's CurrentAmmount       |
// |                                | (threshold, currency title)    | reaches the threshold               |
// | BuildOnboardingAction          | "Build " + the buildable's name| the buildable is ready (built)      |
// | UnlockTileOnboardingAction     | "Unlock " + the tile's name    | the tile trigger reports Unlocked   |
// A step whose watched object is missing is never done, and says so once in
// the log; it does not crash and its name is the bare prefix ("Build ").
#include <glm/vec3.hpp>

#include <string>

#include "platform/event.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace oreworks {

using OnboardingActionDoneEvent = platform::Event<>;

class OnboardingAction : public platform::Component {
 public:
  OnboardingActionDoneEvent onActionDone;      // fired when the step is satisfied
  platform::Ref<platform::GameObject> target;  // what the guide points at; may be none
  glm::vec3 targetOffset{0, 0, 0};             // added to the target's world position for the screen arrow

  virtual std::string Name() const { return "Action"; }
  platform::Transform* Target() const;  // the target's transform, or null
  const glm::vec3& TargetOffset() const { return targetOffset; }

  // Starts watching for the condition (the base does nothing).
  virtual void Execute() {}

 protected:
  void ActionDone() { onActionDone.Invoke(); }
  // Logs once per step that it has nothing to watch.
  void WarnNothingToWatch();

 private:
  bool warned_ = false;
};

// Base of the kinds that test their condition each frame: Execute tests at
// once, and while not yet satisfied `check` stays set and Update tests again.
class CheckedOnboardingAction : public OnboardingAction {
 public:
  bool check = false;  // testing every frame

  void Execute() override;
  void Update() override;

 protected:
  virtual bool Satisfied() const = 0;
  virtual bool HasWatchedObject() const = 0;

 private:
  void Test();
};

}  // namespace oreworks
