#pragma once
// BuildableController: the object a construction site puts up, in one of two
// states: Build shows its construction content (`build`), Ready the finished
// object (`ready`). It turns Ready when its site completes and keeps its
// state in the save document. Other systems read CurrentState to know
// whether a building is finished.
//
// | event                      | effect                                                  |
// |----------------------------|---------------------------------------------------------|
// | CurrentState(v), v differs | stored, applied, onStateChanged(v), save marked dirty   |
// | CurrentState(v), v equal   | nothing                                                 |
// | enabled                    | applied, onStateChanged(current state) (always)         |
// | its site completes         | CurrentState(Ready), then the save marked dirty         |
// | loaded                     | state <- "current_state", applied; no event then, but   |
// |                            | the first frame after loading announces it once when it |
// |                            | differs from the state last announced                   |
// Applying: `ready` is active exactly in Ready, `build` exactly in Build.
// Its frame hook only serves that announcement: it sleeps until a load.
// Saved under "current_state" (0 Build, 1 Ready) in the record of the nearest
// saved entity. Nothing returns it to Build during play.
#include <cstdint>

#include "economy/EventLink.h"
#include "persistence/ISavedEntityListener.h"
#include "platform/event.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace oreworks {

class BuildController;

class BuildableController : public platform::Component, public ISavedEntityListener {
 public:
  enum class State : int32_t { Build = 0, Ready = 1 };
  using StateChangedEvent = platform::Event<State>;
  static constexpr const char* kStateKey = "current_state";

  // --- configuration (scene) ---
  State currentState = State::Build;
  platform::Ref<BuildController> buildController;  // the site whose completion makes it Ready
  platform::Ref<platform::GameObject> build;       // shown in Build
  platform::Ref<platform::GameObject> ready;       // shown in Ready
  StateChangedEvent onStateChanged;

  State CurrentState() const { return currentState; }
  void CurrentState(State value);
  bool IsReady() const { return currentState == State::Ready; }

  void Awake() override;     // listens to the site, registers for saving
  void OnEnable() override;  // applies and announces the current state
  void Update() override;    // the announcement after loading

  void GetSaveState(SavedEntityData& record) override;
  void SetSaveState(SavedEntityData& record) override;

 private:
  void Apply();
  void Announce();
  IdleFramework::EventLink<> completed_;
  State announced_ = State::Build;  // the state onStateChanged last carried
  bool loaded_ = false;             // loading happened and was not yet looked at
};

}  // namespace oreworks
