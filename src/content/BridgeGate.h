#pragma once
// BridgeGate: lays a bridge. Polled each frame, while the bridge tile is
// locked:
// | opened by                          | the bridge is laid once                       |
// |------------------------------------|-----------------------------------------------|
// | its construction site (`buildable`)| the site's building is Ready                  |
// | no site                            | the opener tile is unlocked                   |
// The tile's BridgeController then stores the flag and the bridge's feature
// shows its deck.
//
// Polling rather than a listener on the opener's onUnlock or the site's
// completion: a state loaded from the save raises no event, so a run that
// ended between buying (or building) and saving the bridge still gets its
// bridge at the next start. The other way round, a bridge laid before it had
// a site (an older save) completes its site at once, without animation.
#include "platform/object.h"
#include "platform/scene.h"

namespace oreworks {

class BuildableController;
class TileController;

class BridgeGate : public platform::Component {
 public:
  platform::Ref<TileController> opener;          // the priced tile beside the bridge
  platform::Ref<TileController> bridge;          // the bridge tile itself
  platform::Ref<BuildableController> buildable;  // the site that builds it; may be absent

  void Update() override;
};

}  // namespace oreworks
