/*
 * Checks the object's height each frame; the IsDestroyRequested test keeps the request from being
 * repeated.
 */
#include "content/LostInSea.h"

#include "content/SceneryBuilder.h"

namespace oreworks {

void LostInSea::Update() {
  Component::Update();
  if (transform().position().y < kSeaLevel - kDepth && !gameObject().IsDestroyRequested())
    scene().Destroy(&gameObject());
}

}  // namespace oreworks
