/*
 * Gathers the construction sites once in Start and completes them later from Update, so a site
 * added under the roots after Start is not picked up.
 */
#include "services/CreativeHelpers.h"

#include "platform/input.h"
#include "world/BuildController.h"
#include "world/TileController.h"

namespace oreworks {

void CreativeHelpers::Start() {
  Component::Start();
  std::vector<TileController*> tiles;
  scene().FindObjectsOfType(tiles, true);
  for (TileController* tile : tiles) tile->Unlocked(true);
  for (const auto& ref : buildings) {
    // Empty slots are skipped. Roots must not nest, or a site under two of them is collected
    // twice.
    platform::GameObject* root = ref.Get();
    if (!root) continue;
    for (BuildController* site : root->GetComponentsInChildren<BuildController>(true)) builds.push_back(site);
  }
}

void CreativeHelpers::Update() {
  Component::Update();
  if (scene().input().GetKeyDown(platform::Key::B)) Build();
}

void CreativeHelpers::Build() {
  if (isBuilding) return;
  isBuilding = true;
  for (const auto& ref : builds)
    if (BuildController* site = ref.Get()) site->BuildComplete(true);
}

}  // namespace oreworks
