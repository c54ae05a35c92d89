#pragma once
// UnlockEvent: a tile became unlocked during play (no arguments).
#include "platform/event.h"

namespace oreworks {

using UnlockEvent = platform::Event<>;

}  // namespace oreworks
