/*
 * Fills the cost panel once, in Awake; without a container nothing happens, and without a site the
 * container is left empty.
 */
#include "world/BuildCanvasController.h"

#include "services/ObjectExtensions.h"
#include "world/BuildController.h"
#include "world/BuildCurrencyItemController.h"

namespace oreworks {

void BuildCanvasController::Awake() {
  Component::Awake();
  platform::GameObject* container = itemsContainer.Get();
  if (!container) return;
  ObjectExtensions::DestroyChildren(container->transform());
  BuildController* site = GetComponentInParent<BuildController>(true);
  if (!site) return;
  for (const IdleFramework::Ammount& entry : site->Costs()) {
    platform::GameObject* row = scene().Instantiate(itemTemplate, &container->transform());
    // The item follows the entry through this address, so the cost list must keep its elements in
    // place while the panel exists.
    if (auto* item = row ? row->GetComponent<BuildCurrencyItemController>() : nullptr) item->Ammount(&entry, site);
  }
}

}  // namespace oreworks
