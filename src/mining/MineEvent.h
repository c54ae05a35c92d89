#pragma once
// MineEvent: raised by a mine after each mining action (no arguments).
#include "platform/event.h"

namespace oreworks {

using MineEvent = platform::Event<>;

}  // namespace oreworks
