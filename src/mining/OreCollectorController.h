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
#include <span>
#include <vector>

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
  void OnEnable() override;
  void OnDisable() override;

  // The collectors that are active and enabled, of every scene, in the order they were enabled.
  static std::span<OreCollectorController* const> Enabled() { return enabled_; }

 private:
  static inline std::vector<OreCollectorController*> enabled_;  // main thread only
};

}  // namespace oreworks
