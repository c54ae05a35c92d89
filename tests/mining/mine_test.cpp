#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "economy/LevelModifierController.h"
#include "economy/StaticModifierController.h"
#include "economy/UpgradeController.h"
#include "mining/MineController.h"
#include "mining/MiningController.h"
#include "mining/OreController.h"
#include "platform/mesh.h"
#include "platform/physics.h"
#include "player/PlayerController.h"
#include "services/GameManager.h"
#include "support/OrePrefabs.h"
#include "support/SceneFixture.h"

using IdleFramework::CurrencyController;
using IdleFramework::IdleManager;
using oreworks::InteractionState;
using oreworks::MineController;
using oreworks::OreController;
using oreworks::OreType;
using platform::GameObject;
using platform::Ref;
using platform::Scene;

namespace {

// Rock i of the "Coal" instance stands at a distinct height; the order of
// heights differs from the order of the pieces.
float CoalRockHeight(int i) { return 0.5f + 0.3f * float((i * 7) % 10); }
float CopperRockHeight(int) { return 0.5f; }

// A level manager (1000 XP per level, so XP just adds up), the coal
// currency, a floor, the bootstrap with a player whose mining tool keeps the
// mines in reach, and a mine at the origin with a "Coal" template of ten
// rock pieces and a "Copper" template of two.
class MineTest : public testing_support::SceneFixture {
 protected:
  void Build(const std::function<void(MineController&)>& configure = {}) {
    Restart(ClearPrefs::Yes);  // XP starts from 0 in every build
    fxPositions.clear();
    scene->Build([&](Scene& s) {
      auto* manager = s.CreateGameObject("Level")->AddComponent<IdleManager>();
      auto* need = s.CreateGameObject("Need")->AddComponent<IdleFramework::LevelModifierController>();
      need->baseModifier = 1000;
      need->modifierIncrease = 0;
      manager->levelModifier = need;
      coal = s.CreateGameObject("coal")->AddComponent<CurrencyController>();
      coal->id = coal->prefix = "coal";
      coal->ammount = 0;
      manager->currencies = {coal};
      s.CreateGameObject("Floor")->AddComponent<platform::BoxCollider>(glm::vec3(60, 1, 60), glm::vec3(0, -0.5f, 0));
      MakePlayer(s);

      GameObject* root = s.CreateGameObject("Mine");
      mine = root->AddComponent<MineController>();
      mine->content = s.CreateGameObject("Content", &root->transform());
      mine->templates = {testing_support::MinePrefab("Coal", 10, CoalRockHeight),
                         testing_support::MinePrefab("Copper", 2, CopperRockHeight)};
      mine->currency = coal;
      mine->oreTemplate = testing_support::OrePiecePrefab();
      mine->miningFX = {"FX", [this](Scene& scene, platform::Transform* parent) {
                          GameObject* fx = scene.CreateGameObject("FX", parent);
                          fx->AddComponent<FxProbe>()->positions = &fxPositions;
                          return fx;
                        }};
      if (configure) configure(*mine);
    });
    Frames(1);  // the level modifier validates
  }

  // The bootstrap's player: the tool beside a switched-off character (its
  // frame update needs the whole character rig), so the tool only keeps
  // the reach list here.
  void MakePlayer(Scene& s) {
    auto* game = s.CreateGameObject("Game")->AddComponent<oreworks::GameManager>();
    GameObject* player = s.CreateGameObject("Player");
    tool = player->AddComponent<oreworks::MiningController>();
    auto* character = player->AddComponent<oreworks::PlayerController>();
    character->SetEnabled(false);
    character->walkingSpeedUpgrade = s.CreateGameObject("walk")->AddComponent<IdleFramework::UpgradeController>();
    character->miningSpeedUpgrade = s.CreateGameObject("speed")->AddComponent<IdleFramework::UpgradeController>();
    character->miningProwessUpgrade = s.CreateGameObject("prowess")->AddComponent<IdleFramework::UpgradeController>();
    game->player = character;
  }

  // Records where each effect was spawned.
  class FxProbe : public platform::Component {
   public:
    std::vector<glm::vec3>* positions = nullptr;
    void Start() override { positions->push_back(transform().position()); }
  };

  // One player action of `damage`, then a frame; returns the ore pieces spawned.
  std::vector<OreController*> Hit(int damage = 1, const IdleFramework::ModifierController* modifier = nullptr) {
    std::vector<OreController*> spawned;
    thrown.clear();
    mine->Mine(
        damage, modifier,
        [&](OreController& ore) {
          spawned.push_back(&ore);
          thrown.push_back({ore.transform().position(), ore.GetComponent<platform::Rigidbody>()->velocity()});
        },
        true);
    Frames(1);
    return spawned;
  }
  // Rock pieces of the current instance whose body is dynamic (knocked off).
  int Fallen() const {
    int n = 0;
    for (platform::Rigidbody* body : InstanceRocks())
      if (!body->isKinematic()) ++n;
    return n;
  }
  std::vector<platform::Rigidbody*> InstanceRocks() const {
    GameObject* instance = mine->mine.Get();
    return instance ? instance->GetComponentsInChildren<platform::Rigidbody>() : std::vector<platform::Rigidbody*>{};
  }
  float Xp() const { return IdleManager::Instance()->CurrentXp(); }
  bool InReach() const { return std::find(tool->ores.begin(), tool->ores.end(), mine) != tool->ores.end(); }

  CurrencyController* coal = nullptr;
  MineController* mine = nullptr;
  oreworks::MiningController* tool = nullptr;
  std::vector<glm::vec3> fxPositions;
  struct Throw {
    glm::vec3 position, velocity;
  };
  std::vector<Throw> thrown;  // of the last Hit, as the ore callback saw each piece
};

TEST_F(MineTest, ThreeActionsOfDamageOneExhaustAFreshMine) {
  Build([](MineController& m) {
    m.oreType = OreType::Copper;
    m.respawnTime = 2;
  });
  int mined = 0;
  mine->onMine.AddListener([&] { ++mined; });
  const Ref<GameObject> first = mine->mine;
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name(), "CopperMine") << "the template named after the ore type";
  EXPECT_EQ(mine->CurrentHits(), 3);

  for (int action = 1; action <= 3; ++action) {
    SCOPED_TRACE(action);
    const std::vector<OreController*> ores = Hit();
    ASSERT_EQ(ores.size(), 1u);
    EXPECT_EQ(ores[0]->ammount, 1.0f);
    EXPECT_EQ(ores[0]->currency.Get(), coal);
    EXPECT_EQ(ores[0]->OreType(), OreType::Copper);
    EXPECT_LE(glm::distance(thrown[0].position, glm::vec3(0, 1, 0)), 1.f) << "1 above the mine, within the unit ball";
    EXPECT_EQ(thrown[0].velocity, glm::vec3(0, 10, 0)) << "impulse 10 straight up, mass 1";
    EXPECT_TRUE(ores[0]->transform().Find("Copper")->gameObject().activeSelf());
    EXPECT_FALSE(ores[0]->transform().Find("Coal")->gameObject().activeSelf());
    EXPECT_EQ(Xp(), 10.f * float(action));
    EXPECT_EQ(mined, action);
    EXPECT_EQ(mine->CurrentHits(), 3 - action);
  }
  ASSERT_EQ(fxPositions.size(), 3u);
  EXPECT_EQ(fxPositions[0], glm::vec3(0, 2, 0));

  EXPECT_FALSE(mine->mine) << "exhausted: the instance is forgotten";
  EXPECT_FALSE(mine->IsInteractable());
  ASSERT_TRUE(first) << "removed only after respawnTime";
  EXPECT_EQ(first->transform().Find("Blocker"), nullptr) << "the blocker goes at once";

  mine->Mine(1, nullptr, {}, true);
  EXPECT_EQ(Xp(), 30.f) << "an exhausted mine ignores actions";

  Frames(110);
  EXPECT_FALSE(mine->mine) << "still waiting out respawnTime (2 s)";
  EXPECT_GE(FramesUntil([&] { return bool(mine->mine); }, 15), 1);
  EXPECT_EQ(mine->CurrentHits(), 3);
  Frames(1);
  EXPECT_FALSE(first) << "the old instance is gone when the new one comes";

  // The new instance pops up: from 0 to 1.3 over 0.6 s, then to 1 over 0.3 s.
  const platform::Transform& popping = mine->mine->transform();
  EXPECT_LT(popping.localScale().x, 0.2f);
  float largest = 0;
  for (int i = 0; i < 60; ++i, Frames(1)) largest = std::max(largest, popping.localScale().x);
  EXPECT_NEAR(largest, 1.3f, 0.01f);
  EXPECT_EQ(popping.localScale(), glm::vec3(1));
}

TEST_F(MineTest, DamageCountsOnlyTheHitsLeftAndTheModifierRoundsThePiecesUp) {
  struct Case {
    const char* name;
    int earlierHits;  // actions of damage 1 first
    int damage;
    float modifier;  // 0: none
    size_t pieces;
    int hitsLeft;
    int fallen;  // rock pieces this action knocks off (10 pieces, 4 per hit)
  };
  // clang-format off
  const Case cases[] = {
      {"damage 1",                 0, 1, 0,    1, 2, 4},
      {"damage 5 on 2 hits left",  1, 5, 0,    2, 0, 6},  // knocked off twice
      {"modifier 1.5, one hit",    0, 1, 1.5f, 2, 2, 4},
      {"modifier 1.5, two hits",   0, 2, 1.5f, 3, 1, 8},
      {"negative damage counts 0", 1, -2, 0,   0, 2, 0},  // never adds hits
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build([](MineController& m) { m.respawnTime = 60; });
    auto* modifier = scene->CreateGameObject("prowess")->AddComponent<IdleFramework::StaticModifierController>();
    modifier->modifier = c.modifier;
    for (int i = 0; i < c.earlierHits; ++i) Hit();
    const int fallenBefore = Fallen();
    const GameObject* instance = mine->mine.Get();
    EXPECT_EQ(Hit(c.damage, c.modifier > 0 ? modifier : nullptr).size(), c.pieces);
    EXPECT_EQ(mine->CurrentHits(), c.hitsLeft);
    EXPECT_EQ(Xp(), 10.f * float(c.earlierHits + 1)) << "experience once per action";
    // An exhausted mine has forgotten its instance, which stays until respawnTime.
    int fallen = 0;
    for (platform::Rigidbody* body : instance->GetComponentsInChildren<platform::Rigidbody>())
      fallen += !body->isKinematic();
    EXPECT_EQ(fallen - fallenBefore, c.fallen);
  }
}

TEST_F(MineTest, TenRockPiecesOverThreeHitsFallFourFourAndTwoHighestFirst) {
  Build([](MineController& m) { m.respawnTime = 60; });
  GameObject* instance = mine->mine.Get();
  EXPECT_TRUE(InstanceRocks().empty()) << "pieces get their bodies at the first hit";

  Hit();
  ASSERT_EQ(InstanceRocks().size(), 10u);
  EXPECT_EQ(mine->rocksPerHit, 4);
  for (platform::Rigidbody* body : InstanceRocks()) {
    auto* collider = body->GetComponent<platform::MeshCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->sharedMesh(), body->GetComponent<platform::MeshRenderer>()->mesh) << "its own mesh";
    EXPECT_TRUE(collider->inWorld());
  }
  // The pieces knocked off are the highest ones still standing.
  auto fallenMinHeightAboveStanding = [&] {
    float lowestFallen = 1e9f, highestStanding = -1e9f;
    for (int i = 0; i < 10; ++i) {
      auto* body =
          instance->transform().Find("Rock" + std::to_string(i))->gameObject().GetComponent<platform::Rigidbody>();
      float& bound = body->isKinematic() ? highestStanding : lowestFallen;
      bound = body->isKinematic() ? std::max(bound, CoalRockHeight(i)) : std::min(bound, CoalRockHeight(i));
    }
    return lowestFallen > highestStanding;
  };
  EXPECT_EQ(Fallen(), 4);
  EXPECT_TRUE(fallenMinHeightAboveStanding());
  Hit();
  EXPECT_EQ(Fallen(), 8);
  EXPECT_TRUE(fallenMinHeightAboveStanding());
  EXPECT_EQ(mine->rocks.size(), 2u);
  Hit();
  EXPECT_TRUE(mine->rocks.empty());

  // Fallen pieces drop, shrink after 0.8 s over 0.8 s and go 1 s later.
  // One lying still when its shrink begins (Rock3 here) leaves the physics
  // world then and shrinks where it lies; one still rolling then (Rock0)
  // stays in it until its shrink is done.
  auto* rock = instance->transform().Find("Rock0");
  auto* still = instance->transform().Find("Rock3");
  const Ref<GameObject> piece = &rock->gameObject();
  const float startY = rock->position().y;
  Frames(45);
  EXPECT_LT(rock->position().y, startY) << "dynamic: it falls";
  const glm::vec3 lying = still->position();
  Frames(24);
  EXPECT_LT(rock->localScale().x, 0.7f) << "shrinking";
  EXPECT_LT(still->localScale().x, 0.7f);
  EXPECT_FALSE(still->gameObject().GetComponent<platform::MeshCollider>()->inWorld());
  EXPECT_FALSE(still->gameObject().GetComponent<platform::Rigidbody>()->inWorld());
  EXPECT_LT(glm::distance(still->position(), lying), 1e-3f) << "where it lay";
  EXPECT_TRUE(piece->GetComponent<platform::MeshCollider>()->inWorld()) << "rolling when its shrink began";
  Frames(36);
  EXPECT_TRUE(piece);
  EXPECT_EQ(rock->localScale(), glm::vec3(0));
  EXPECT_FALSE(piece->GetComponent<platform::MeshCollider>()->inWorld()) << "shrunk to nothing: out of the physics";
  EXPECT_FALSE(piece->GetComponent<platform::Rigidbody>()->inWorld());
  Frames(65);
  EXPECT_FALSE(piece);
}

TEST_F(MineTest, RegrowsAfterRespawnTimeOnlyWithExactlyOneHitLeft) {
  Build([](MineController& m) { m.respawnTime = 1; });
  const Ref<GameObject> first = mine->mine;
  Hit();
  Frames(180);
  EXPECT_EQ(mine->CurrentHits(), 2) << "two of three hits left: stays damaged";
  EXPECT_EQ(mine->mine, first);

  Hit();
  EXPECT_EQ(mine->CurrentHits(), 1);
  Frames(57);
  EXPECT_EQ(mine->CurrentHits(), 1) << "before respawnTime";
  const int frame = FramesUntil([&] { return mine->CurrentHits() == 3; }, 10);
  EXPECT_GE(frame, 1);
  EXPECT_FALSE(first) << "the old instance is destroyed at once";
  ASSERT_TRUE(mine->mine);
  EXPECT_LT(mine->mine->transform().localScale().x, 0.2f) << "with the pop-up";
  EXPECT_LT(mine->respawnTimer, 0.f);

  Hit();
  EXPECT_EQ(mine->rocks.size(), 6u) << "the new instance is prepared again";
}

TEST_F(MineTest, InteractionKeepsThePlayersReachAndAnExhaustedMineCannotStart) {
  Build([](MineController& m) { m.respawnTime = 1; });
  mine->Interact();
  Frames(1);
  EXPECT_TRUE(InReach());
  EXPECT_LT(mine->respawnTimer, 0.f) << "the regrowth clock stops";

  Hit();
  Hit();
  Hit();
  EXPECT_FALSE(InReach()) << "exhaustion ends the interaction";
  EXPECT_EQ(mine->interactionState, InteractionState::None);

  mine->Interact();  // what a trigger does when the player steps in
  Frames(1);
  EXPECT_EQ(mine->interactionState, InteractionState::None);
  EXPECT_FALSE(InReach());

  FramesUntil([&] { return mine->CurrentHits() == 3; }, 70);
  mine->Interact();
  Frames(1);
  EXPECT_TRUE(InReach());
  mine->EndInteraction();
  Frames(1);
  EXPECT_FALSE(InReach());
  EXPECT_EQ(mine->respawnTimer, 0.f) << "hits left: the regrowth clock restarts";
}

TEST_F(MineTest, NothingIsLeftInThePhysicsWorldOnceThePiecesAreGone) {
  Build([](MineController& m) { m.respawnTime = 3; });
  auto& physics = scene->GetSystem<platform::PhysicsSystem>();
  const int before = physics.BulletObjectCount();

  std::vector<Ref<OreController>> ores;
  for (int i = 0; i < 3; ++i)
    for (OreController* ore : Hit()) ores.emplace_back(ore);
  EXPECT_GT(physics.BulletObjectCount(), before);

  // Thrown up at 10 units per second, the pieces come down on the floor (and may roll).
  Frames(180);
  for (const Ref<OreController>& ore : ores) {
    EXPECT_GT(ore->transform().position().y, 0.f) << "on the floor, not through it";
    EXPECT_LT(ore->transform().position().y, 1.f);
  }
  GameObject* target = scene->CreateGameObject("Collector");
  for (const Ref<OreController>& ore : ores)
    ore->Collect(target->transform()).OnComplete([ore] { ore->scene().Destroy(&ore->gameObject()); });
  Frames(200);  // past respawnTime and every rock piece's removal
  for (const Ref<OreController>& ore : ores) EXPECT_FALSE(ore);
  ASSERT_TRUE(mine->mine) << "grown back";
  EXPECT_EQ(physics.BulletObjectCount(), before) << "only the new instance's blocker and the floor";
}

}  // namespace
