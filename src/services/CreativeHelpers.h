#pragma once
// CreativeHelpers: a capture aid for trailers and screenshots. When the
// scene starts it opens every tile; the B key then completes the configured
// buildings with their animations, once.
//
// The tiles open in Start, after the save document was loaded, so a loaded
// record cannot lock them again. Not placed in the shipped island: a scene
// made for capturing adds it.
#include <vector>

#include "platform/object.h"
#include "platform/scene.h"

namespace oreworks {

class BuildController;

class CreativeHelpers : public platform::Component {
 public:
  std::vector<platform::Ref<platform::GameObject>> buildings;  // searched with their descendants
  bool isBuilding = false;
  std::vector<platform::Ref<BuildController>> builds;

  void Start() override;
  void Update() override;
  // Completes every collected site with its animation; only the first call does anything.
  void Build();
};

}  // namespace oreworks
