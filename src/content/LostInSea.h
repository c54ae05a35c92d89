#pragma once
// LostInSea: destroys its object once it has sunk below the sea. An ore piece
// thrown off the island (onto a locked tile, which has no ground yet, or over
// the shore) would otherwise fall for ever: never collected, never destroyed,
// and simulated every physics step for the rest of the session.
#include "platform/scene.h"

namespace oreworks {

class LostInSea : public platform::Component {
 public:
  static constexpr float kDepth = 3;  // world units below the sea surface at which it is gone

  void Update() override;
};

}  // namespace oreworks
