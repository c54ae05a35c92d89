#pragma once
// InteractionState: where an interaction controller's state machine stands.
// The values are fixed (they appear in authored data and logs).
#include <cstdint>

namespace oreworks {

enum class InteractionState : int32_t {
  None = 0,           // idle; Interact() may start it
  Begin = 1,          // started; OnInteractionBegin runs next frame-hook
  TransitionIn = 2,   // OnInteractionTransitionIn runs, then Interacting
  Interacting = 3,    // OnInteraction every frame until something ends it
  TransitionOut = 4,  // only entered by subclasses that set it; leads to End
  End = 5,            // OnInteractionEnd runs once, then None
};

}  // namespace oreworks
