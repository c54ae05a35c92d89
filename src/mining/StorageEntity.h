#pragma once
// StorageEntity: the economy entity of a storage building. It adds nothing
// to the entity base but its type; it sits beside the StorageController so
// the economy can find storages by type.
#include <string_view>

#include "economy/IdleEntityController.h"

namespace oreworks {

class StorageEntity : public IdleFramework::IdleEntityController {
 public:
  std::string_view EntityType() const override { return "Storage"; }
};

}  // namespace oreworks
