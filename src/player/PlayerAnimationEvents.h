#pragma once
// PlayerAnimationEvents: sits on the animated character model, below the
// object that holds the mining tool, and turns the mining animation's "Mine"
// event into one swing of that tool. Each playback of the event is one hit.
#include <string_view>

#include "platform/scene.h"

namespace oreworks {

class PlayerAnimationEvents : public platform::Component {
 public:
  static constexpr std::string_view kMineEvent = "Mine";  // the event's name in the mining clip

  // Mine() of the MiningController on the nearest ancestor (or this object).
  void Mine();

  // Handles "Mine"; other events are left to other handlers.
  bool OnAnimationEvent(std::string_view name) override;
};

}  // namespace oreworks
