#pragma once
// WorkerAnimationEvents: sits on a worker's animated model and turns the
// mining clip's "Mine" event into one swing of the WorkerController at or
// above it. Each playback of the event is one hit.
#include <string_view>

#include "platform/scene.h"

namespace oreworks {

class WorkerAnimationEvents : public platform::Component {
 public:
  static constexpr std::string_view kMineEvent = "Mine";

  void Mine();  // Mine() of the nearest WorkerController at or above this object
  bool OnAnimationEvent(std::string_view name) override;  // handles "Mine"
};

}  // namespace oreworks
