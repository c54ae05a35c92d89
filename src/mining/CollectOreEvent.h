#pragma once
// CollectOreEvent: an ore piece entered a collector. Arguments: the piece and
// the collector's transform (the point the piece should fly to); both are
// valid for the call only.
#include "platform/event.h"
#include "platform/scene.h"

namespace oreworks {

class OreController;

using CollectOreEvent = platform::Event<OreController&, platform::Transform&>;

}  // namespace oreworks
