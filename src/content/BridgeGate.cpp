#include "content/BridgeGate.h"

#include "world/TileController.h"

namespace oreworks {

void BridgeGate::Update() {
  Component::Update();
  TileController* from = opener.Get();
  TileController* to = bridge.Get();
  if (from && to && from->Unlocked() && !to->Unlocked()) to->Unlocked(true);
}

}  // namespace oreworks
