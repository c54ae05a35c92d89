#pragma once
// BuildCanvasController: the cost panel of a construction site. On creation
// it empties `itemsContainer`, finds the BuildController at or above it and
// makes one item (itemTemplate, a BuildCurrencyItemController) per cost
// entry, in order, each following that entry itself.
#include "platform/object.h"
#include "platform/scene.h"

namespace oreworks {

class BuildCanvasController : public platform::Component {
 public:
  platform::Ref<platform::GameObject> itemsContainer;
  platform::Prefab itemTemplate;

  void Awake() override;
};

}  // namespace oreworks
