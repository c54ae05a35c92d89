#pragma once
// BuildCompleteEvent: raised by a construction site when it completes.
// Listeners run synchronously in order of registration.
#include "platform/event.h"

namespace oreworks {

using BuildCompleteEvent = platform::Event<>;

}  // namespace oreworks
