/*
 * Keeps level-dependent looks in step with the levels and builds the miner's gear that depends on
 * them. BuildMinerGear creates one look per entry of the gear's level lists, and Follow ties each
 * to an upgrade and a range of levels. VisualCatchUp gathers the scene's visual controllers once,
 * at Start, then compares a snapshot of levels each frame and refreshes all of them when one level
 * differs. A visual created after that search is not refreshed by it.
 */
#include "content/LevelVisuals.h"

#include "content/Shapes.h"
#include "economy/IdleManager.h"
#include "economy/UpgradeController.h"
#include "economy/VisualUpgradeController.h"

namespace oreworks {

using namespace platform;

void VisualCatchUp::Start() {
  Component::Start();
  for (IdleFramework::VisualController* v : scene().FindObjectsOfType<IdleFramework::VisualController>(true)) {
    visuals_.push_back(v);
    // An upgrade is listed once per visual that follows it, so three tools enter mining speed
    // three times; that costs only repeated comparisons.
    if (auto* u = dynamic_cast<IdleFramework::VisualUpgradeController*>(v); u && u->Upgrade())
      upgrades_.push_back(u->Upgrade());
  }
  ReadLevels(last_);
}

// Into the list it is given, whose room is kept from one change to the next.
void VisualCatchUp::ReadLevels(std::vector<int>& levels) const {
  // Entry 0 is the player level and entry i + 1 belongs to upgrades_[i]. A vanished upgrade still
  // writes a 0, which keeps the positions aligned.
  const IdleFramework::IdleManager* manager = IdleFramework::IdleManager::Instance();
  levels.clear();
  levels.push_back(manager ? manager->CurrentLevel() : 0);
  for (const auto& ref : upgrades_) {
    const IdleFramework::UpgradeController* u = ref.Get();
    levels.push_back(u ? u->CurrentLevel() : 0);
  }
}

void VisualCatchUp::Update() {
  Component::Update();
  // Compared in place: the frame allocates nothing.
  const IdleFramework::IdleManager* manager = IdleFramework::IdleManager::Instance();
  // Missing objects count as 0 here and in ReadLevels alike; if the two differed, every frame
  // would look like a change.
  bool changed = last_.empty() || last_[0] != (manager ? manager->CurrentLevel() : 0);
  for (size_t i = 0; !changed && i < upgrades_.size(); ++i) {
    const IdleFramework::UpgradeController* u = upgrades_[i].Get();
    changed = last_[i + 1] != (u ? u->CurrentLevel() : 0);
  }
  if (!changed) return;
  ReadLevels(last_);
  for (const auto& ref : visuals_)
    if (IdleFramework::VisualController* v = ref.Get()) v->UpdateState();
}

namespace {

constexpr glm::vec4 kWood{0.55f, 0.36f, 0.20f, 1};
const glm::vec4 kHeads[] = {{0.62f, 0.65f, 0.70f, 1}, {1.0f, 0.78f, 0.22f, 1}, {0.45f, 0.85f, 0.95f, 1}};
const glm::vec4 kPacks[] = {{0.52f, 0.44f, 0.30f, 1}, {0.55f, 0.30f, 0.16f, 1}, {0.25f, 0.42f, 0.70f, 1}};

// Shows `look` while the upgrade's level lies in [levels[i], levels[i + 1] - 1];
// the controller sits on `holder`, which stays active.
void Follow(GameObject& holder, GameObject& look, IdleFramework::UpgradeController* upgrade,
            const std::vector<int>& levels, size_t i) {
  auto* visual = holder.AddComponent<IdleFramework::VisualUpgradeController>();
  // With levels {0, 5, 10}, look 0 covers 0 to 4 and look 1 covers 5 to 9; the last has no
  // successor and gets -1 as its maximum. The levels must ascend, or a range comes out empty.
  visual->minLevel = levels[i];
  visual->maxLevel = i + 1 < levels.size() ? levels[i + 1] - 1 : -1;
  visual->sceneObjects.push_back(&look);
  visual->Upgrade(upgrade);
}

}  // namespace

void BuildMinerGear(Scene& s, const WorldData& world, const Economy& economy, GameObject& model) {
  Transform* pick = model.transform().Find("Torso/ArmR/Pickaxe");
  Transform* torso = model.transform().Find("Torso");
  // Without both parts nothing is changed, and the model keeps its own gear.
  if (!pick || !torso) return;
  // The visuals sit on holders that stay active, each switching its look.
  for (size_t i = 0; i < pick->childCount(); ++i) pick->GetChild(i)->gameObject().SetActive(false);
  for (size_t i = 0; i < world.gear.toolLevels.size(); ++i) {
    // Tools beyond the last colour reuse it but keep growing: i = 3 takes colour 2, and its grow
    // is 1.45.
    const size_t tier = std::min(i, std::size(kHeads) - 1);
    GameObject* holder = Child(s, "Tool " + std::to_string(i), pick);
    GameObject* look = Child(s, "Look", &holder->transform());
    const float grow = 1 + 0.15f * float(i);
    Shape(s, "Handle", Meshes::Cylinder(8), kWood, {0, -0.38f, 0}, {0.07f, 0.85f, 0.07f}, &look->transform());
    Shape(s, "Head", Meshes::Cube(), kHeads[tier], {0, -0.8f, 0.1f}, {0.09f, 0.1f * grow, 0.62f * grow},
          &look->transform());
    GameObject* tip = Shape(s, "Tip", Meshes::Cone(6), kHeads[tier], {0, -0.8f, 0.1f + 0.37f * grow},
                            {0.09f, 0.16f * grow, 0.09f}, &look->transform());
    // A quarter turn about X points the cone's axis along +Z, the way the head extends.
    tip->transform().SetLocalEulerAngles({90, 0, 0});
    if (tier > 0) tip->GetComponent<MeshRenderer>()->material.emission = 0.3f;
    Follow(*holder, *look, economy.miningSpeed, world.gear.toolLevels, i);
  }
  if (Transform* pack = torso->Find("Backpack")) pack->gameObject().SetActive(false);
  for (size_t i = 0; i < world.gear.backpackLevels.size(); ++i) {
    const size_t tier = std::min(i, std::size(kPacks) - 1);
    GameObject* holder = Child(s, "Pack " + std::to_string(i), torso);
    GameObject* look = Child(s, "Look", &holder->transform());
    const float grow = 1 + 0.18f * float(i);
    // The bag moves back as it thickens: at i = 2 it is about 0.30 deep and centred at z = -0.38,
    // so its front lies near -0.23 and does not grow into the torso.
    Shape(s, "Bag", Meshes::Cube(), kPacks[tier], {0, 0.02f, -0.3f - 0.04f * float(i)},
          {0.46f * grow, 0.5f * grow, 0.22f * grow}, &look->transform());
    if (i > 0)
      Shape(s, "Roll", Meshes::Cylinder(10), Shade(kPacks[tier], 1.3f), {0, 0.34f * grow, -0.3f}, {0.2f, 0.5f, 0.2f},
            &look->transform())
          ->transform()
          .SetLocalEulerAngles({0, 0, 90});
    Follow(*holder, *look, economy.miningProwess, world.gear.backpackLevels, i);
  }
}

}  // namespace oreworks
