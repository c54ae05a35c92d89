#pragma once
// OreCollectorController: the trigger volume around the player character
// that notices ore pieces in reach and reports each one, with the collector's
// own transform as the point the piece should fly to. The scene wires
// onCollectOre to PlayerController::CollectOre.
//
// A collider reports when it enters the volume, which includes an ore
// piece's collider being switched on inside it (after the piece's collect
// delay). Only colliders tagged "Ore" whose object carries an OreController
// count; everything else is ignored. The collector does not test whether the
// piece is already being collected: the listener does.
#include "mining/CollectOreEvent.h"
#include "platform/scene.h"

namespace platform {
class Collider;
}

namespace oreworks {

class OreCollectorController : public platform::Component {
 public:
  CollectOreEvent onCollectOre;  // raised for every ore piece that enters the volume

  void OnTriggerEnter(platform::Collider& other) override;
};

}  // namespace oreworks
