/*
 * Keeps a bridge tile's lock in step with its construction site or, without one, with the opener
 * tile.
 */
#include "content/BridgeGate.h"

#include "world/BuildController.h"
#include "world/BuildableController.h"
#include "world/TileController.h"

namespace oreworks {

void BridgeGate::Update() {
  Component::Update();
  TileController* to = bridge.Get();
  if (!to) return;
  if (BuildableController* site = buildable.Get()) {
    if (site->IsReady() && !to->Unlocked()) to->Unlocked(true);
    if (!site->IsReady() && to->Unlocked())
      if (BuildController* build = site->buildController.Get()) build->BuildComplete(false);
    // With a site present the opener is not consulted, even while the building is unfinished.
    return;
  }
  TileController* from = opener.Get();
  if (from && from->Unlocked() && !to->Unlocked()) to->Unlocked(true);
}

}  // namespace oreworks
