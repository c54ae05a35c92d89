#pragma once
// BridgeGate: lays a bridge once the tile it leads from is bought. Each frame,
// while the opener tile is unlocked and the bridge tile is not, it unlocks
// the bridge tile; the tile's BridgeController then stores the flag and the
// bridge's feature shows its deck.
//
// Polling rather than a listener on the opener's onUnlock: a tile loaded as
// unlocked raises no onUnlock, so a run that ended between buying the opener
// and saving the bridge still gets its bridge at the next start.
#include "platform/object.h"
#include "platform/scene.h"

namespace oreworks {

class TileController;

class BridgeGate : public platform::Component {
 public:
  platform::Ref<TileController> opener;  // the priced tile beside the bridge
  platform::Ref<TileController> bridge;  // the bridge tile itself

  void Update() override;
};

}  // namespace oreworks
