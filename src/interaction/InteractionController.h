#pragma once
// InteractionController: the base of every world feature the player works
// with by standing at it (mines, storages, trade posts, construction sites,
// locked tiles, stations, camera and hint zones) and of the player's mining
// tool. A small state machine that runs exactly one hook per frame.
//
// Update runs the hook of the state that holds at the START of the frame;
// the base hooks advance the state:
// | state at frame start | hook run this frame          | base effect            |
// |----------------------|------------------------------|------------------------|
// | None                 | none                         | -                      |
// | Begin                | OnInteractionBegin           | -> TransitionIn        |
// | TransitionIn         | OnInteractionTransitionIn    | -> Interacting         |
// | Interacting          | OnInteraction                | none (stays)           |
// | TransitionOut        | OnInteractionTransitionOut   | -> End                 |
// | End                  | OnInteractionEnd             | -> None                |
// So Interact() in frame n runs OnInteractionBegin in frame n (when called
// before this controller's Update) or n+1, OnInteractionTransitionIn one
// frame later and OnInteraction in every frame after that. EndInteraction()
// jumps straight to End from any state (also from None) and leads to exactly
// one OnInteractionEnd, one frame later; TransitionOut is never entered by
// the base class.
//
// Subclasses override the hooks publicly or protected, calling the base hook
// first so the state still advances, then add their own work. A subclass that
// overrides Update must call InteractionController::Update.
// A subclass may sleep (Component::Sleep) while the state is None and it has
// nothing else to do: Interact and EndInteraction wake it.
//
// Note on the InteractionType() property: inside this class and its
// subclasses the member function hides the enum's name, so declare variables
// as oreworks::InteractionType (InteractionType::Mine still works, since a
// name before :: only finds types and namespaces).
#include "interaction/InteractionState.h"
#include "interaction/InteractionType.h"
#include "platform/scene.h"

namespace oreworks {

class InteractionController : public platform::Component {
 public:
  // --- configuration (scene) and state ---
  oreworks::InteractionType interactionType = oreworks::InteractionType::None;  // authoring tag
  InteractionState interactionState = InteractionState::None;                   // current state
  bool isInteractable = false;  // backs the base IsInteractable; set in the scene

  // --- properties ---
  oreworks::InteractionType InteractionType() const { return interactionType; }
  // Whether Interact() may start the controller. The base reads and writes
  // isInteractable; subclasses replace the read with their own condition.
  virtual bool IsInteractable() const { return isInteractable; }
  virtual void IsInteractable(bool value) { isInteractable = value; }
  // Whether a trigger that already started (or tried to start) this
  // controller during the player's stay starts it again once it is idle and
  // interactable, without the player stepping out and back in. False here:
  // most features start once per stay; a mine that grows back says true.
  virtual bool ResumesWhileStaying() const { return false; }
  bool IsInteracting() const { return interactionState != InteractionState::None; }  // any state but None

  // --- operations ---
  // Begin when IsInteractable() and the state is None; otherwise nothing.
  void Interact();
  // End from any state, also from None (OnInteractionEnd runs next frame).
  void EndInteraction();

  // Runs the hook of the current state (table above).
  void Update() override;

  // --- state hooks (call the base first when overriding) ---
  virtual void OnInteractionBegin();          // -> TransitionIn
  virtual void OnInteractionTransitionIn();   // -> Interacting
  virtual void OnInteraction() {}             // stays Interacting
  virtual void OnInteractionTransitionOut();  // -> End
  virtual void OnInteractionEnd();            // -> None
};

}  // namespace oreworks
