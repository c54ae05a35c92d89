#pragma once
// Templates of the mining tests: an ore piece and a mine instance, built
// from primitives the way the authored world builds them.
#include <string>

#include "mining/OreColliderController.h"
#include "mining/OreController.h"
#include "platform/mesh.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace testing_support {

// An ore piece: a dynamic body tagged "Ore" whose root sphere is the collect
// collider, a solid child sphere that keeps it on the floor meanwhile, and
// one visual child per ore type (only "Coal" active, like the template).
inline platform::Prefab OrePiecePrefab() {
  return {"Ore", [](platform::Scene& s, platform::Transform* parent) {
            platform::GameObject* root = s.CreateGameObject("Ore", parent);
            root->SetTag("Ore");
            root->AddComponent<platform::Rigidbody>();
            root->AddComponent<platform::SphereCollider>(0.25f);
            root->AddComponent<oreworks::OreController>();
            s.CreateGameObject("Solid", &root->transform())->AddComponent<platform::SphereCollider>(0.2f);
            for (const char* type : {"Coal", "Copper", "Iron"})
              s.CreateGameObject(type, &root->transform())->SetActive(std::string(type) == "Coal");
            return root;
          }};
}

// A mine instance named `name`: `rocks` rock pieces on the "Rock" layer,
// piece i standing at height heights(i), and a blocker child marked with
// OreColliderController.
template <class Height>
platform::Prefab MinePrefab(std::string name, int rocks, Height heights) {
  return {name, [name, rocks, heights](platform::Scene& s, platform::Transform* parent) {
            platform::GameObject* root = s.CreateGameObject(name + "Mine", parent);
            const int rockLayer = platform::Layers::Define("Rock");
            for (int i = 0; i < rocks; ++i) {
              platform::GameObject* rock = s.CreateGameObject("Rock" + std::to_string(i), &root->transform());
              rock->SetLayer(rockLayer);
              rock->transform().SetLocalPosition({1.5f * float(i), heights(i), 3});
              rock->AddComponent<platform::MeshRenderer>(platform::Meshes::Rock(uint32_t(i + 1)), glm::vec4(0.5f));
            }
            platform::GameObject* blocker = s.CreateGameObject("Blocker", &root->transform());
            blocker->transform().SetLocalPosition({0, 1, -3});
            blocker->AddComponent<platform::BoxCollider>(glm::vec3(2, 2, 2));
            blocker->AddComponent<oreworks::OreColliderController>();
            return root;
          }};
}

}  // namespace testing_support
