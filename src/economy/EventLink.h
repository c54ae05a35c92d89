#pragma once
// The economy's name for the engine's RAII subscription (platform/event_link.h).
#include "platform/event_link.h"

namespace IdleFramework {

template <class... Args>
using EventLink = platform::EventLink<Args...>;

}  // namespace IdleFramework
