/*
 * Exercises the player's swing and the volume that notices loose ore, driving both through real
 * scene objects and frames. In the first half a tool holds a list of mines in reach; a swing takes
 * hits from them, drops ore pieces and earns XP, and the tests check what remains of the mines and
 * of the list. In the second half pieces wait out a collect delay before a collector reports them
 * to a listener. A swing takes effect inside the call, while interaction states and collection
 * need frames to run.
 */
#include <gtest/gtest.h>

#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "economy/LevelModifierController.h"
#include "economy/StaticModifierController.h"
#include "mining/MineController.h"
#include "mining/MiningController.h"
#include "mining/OreCollectorController.h"
#include "mining/OreController.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "services/GameManager.h"
#include "support/SceneFixture.h"

using namespace oreworks;
using IdleFramework::CurrencyController;
using IdleFramework::IdleManager;

namespace {

// An ore piece floating in place: a gravity-free body with the "Ore"-tagged collider.
platform::GameObject* BuildOrePiece(platform::Scene& scene, platform::Transform* parent) {
  platform::GameObject* piece = scene.CreateGameObject("Ore", parent);
  piece->SetTag("Ore");
  // The collector tests have no floor, so gravity would carry a placed piece away from its chosen
  // distance before the delay ends.
  piece->AddComponent<platform::Rigidbody>()->SetUseGravity(false);
  piece->AddComponent<platform::SphereCollider>(0.2f);
  piece->AddComponent<OreController>();
  return piece;
}

const platform::Prefab kOrePiece{"Ore", BuildOrePiece};
const platform::Prefab kCoalRock{"Coal", [](platform::Scene& scene, platform::Transform* parent) {
                                   return scene.CreateGameObject("Coal rock", parent);
                                 }};

// A level manager with room for plenty of XP, the game bootstrap with its
// impulse source (the shake half of impact feedback) and the mining tool.
class MiningToolTest : public testing_support::SceneFixture {
 protected:
  MiningToolTest() {
    scene->Build([&](platform::Scene& s) {
      manager = s.CreateGameObject("IdleManager")->AddComponent<IdleManager>();
      auto* need = s.CreateGameObject("Level XP")->AddComponent<IdleFramework::LevelModifierController>();
      // A need of 1000 is far above the 20 XP earned here, so XP before and after a swing can be
      // compared as a plain sum.
      need->baseModifier = 1000;
      manager->levelModifier = need;
      coal = s.CreateGameObject("coal")->AddComponent<CurrencyController>();
      coal->id = coal->prefix = "coal";
      coal->ammount = 0;
      platform::GameObject* bootstrap = s.CreateGameObject("GameManager");
      bootstrap->AddComponent<platform::CameraImpulseSource>();
      bootstrap->AddComponent<GameManager>();
      tool = s.CreateGameObject("Player")->AddComponent<MiningController>();
    });
    Frames(1);
  }
  // The object is switched off while its fields are filled and switched on last, so activation
  // finds the rock template, content, ore and currency already set. Content is the mine's own
  // object here.
  MineController* AddMine(glm::vec3 at) {
    platform::GameObject* object = Create("Mine");
    object->transform().SetPosition(at);
    object->SetActive(false);
    auto* mine = object->AddComponent<MineController>();
    mine->templates = {kCoalRock};
    mine->content = object;
    mine->oreTemplate = kOrePiece;
    mine->currency = coal;
    object->SetActive(true);
    return mine;
  }
  size_t OrePieces() const { return scene->FindObjectsOfType<OreController>().size(); }
  // Counts impulses that are still active, not those ever fired, so the tests read it straight
  // after a swing with no frames in between.
  size_t Feedbacks() { return scene->GetSystem<platform::CameraSystem>().ActiveImpulseCount(); }

  IdleManager* manager = nullptr;
  CurrencyController* coal = nullptr;
  MiningController* tool = nullptr;
};

// Hits, ore and XP add up per mine (3 − 1 = 2 hits left on each, two pieces, 10 + 10 XP), but the
// camera impulse belongs to the swing and stays at one.
TEST_F(MiningToolTest, OneSwingHitsEveryMineInReachWithOneFeedback) {
  MineController* a = AddMine({0, 0, 0});
  MineController* b = AddMine({5, 0, 0});
  tool->AddInteractable(*a);
  tool->AddInteractable(*b);
  const float xp = manager->CurrentXp();

  tool->Mine();
  EXPECT_EQ(a->CurrentHits(), 2);
  EXPECT_EQ(b->CurrentHits(), 2);
  EXPECT_EQ(OrePieces(), 2u) << "one piece from each mine";
  EXPECT_FLOAT_EQ(manager->CurrentXp(), xp + 20) << "both mines' xpPerHit";
  EXPECT_EQ(Feedbacks(), 1u);
}

TEST_F(MiningToolTest, DamageAndProwessReachEveryMine) {
  MineController* mine = AddMine({0, 0, 0});
  auto* prowess = Create("Prowess")->AddComponent<IdleFramework::StaticModifierController>();
  prowess->modifier = 1.5f;
  tool->miningProwessModifier = prowess;
  // Damage 2 takes the mine from 3 hits to 1. The same 2 is scaled by prowess for the ore yield,
  // so three pieces drop although just two hits are spent.
  tool->damage = 2;
  tool->AddInteractable(*mine);
  tool->Mine();
  EXPECT_EQ(mine->CurrentHits(), 1);
  EXPECT_EQ(OrePieces(), 3u);  // ceil(1.5 × 2)
}

TEST_F(MiningToolTest, AMineAddedTwiceIsListedOnceAndCanBeRemoved) {
  MineController* a = AddMine({0, 0, 0});
  MineController* b = AddMine({5, 0, 0});
  EXPECT_FALSE(tool->IsInteractable());
  tool->AddInteractable(*a);
  tool->AddInteractable(*b);
  // Adding a mine again neither lengthens the list nor moves the entry: the first mine keeps index
  // 0.
  tool->AddInteractable(*a);
  ASSERT_EQ(tool->ores.size(), 2u);
  EXPECT_EQ(tool->ores[0].Get(), a);
  EXPECT_TRUE(tool->IsInteractable());

  tool->RemoveInteractable(*a);
  // The second removal finds nothing and must leave the other mine's entry alone.
  tool->RemoveInteractable(*a);
  ASSERT_EQ(tool->ores.size(), 1u);
  EXPECT_EQ(tool->ores[0].Get(), b);
}

TEST_F(MiningToolTest, AnExhaustedMineLeavesTheListInTheSameSwing) {
  MineController* a = AddMine({0, 0, 0});
  MineController* b = AddMine({5, 0, 0});
  // One hit left means a single default swing exhausts this mine. No frame runs before the check,
  // so the removal has to happen within the swing itself, while the tool is still working through
  // its list.
  a->currentHits = 1;
  tool->AddInteractable(*a);
  tool->AddInteractable(*b);
  tool->Mine();
  ASSERT_EQ(tool->ores.size(), 1u);
  EXPECT_EQ(tool->ores[0].Get(), b);
}

TEST_F(MiningToolTest, TheToolEndsItselfWhenItsLastMineIsGone) {
  MineController* mine = AddMine({0, 0, 0});
  mine->currentHits = 1;
  tool->AddInteractable(*mine);
  tool->Interact();
  // Three frames bring the interaction from its start to Interacting. After the swing empties the
  // list, the next frame moves the state to End and the one after that to None, so ending is
  // noticed by the update rather than by the swing.
  Frames(3);
  ASSERT_EQ(tool->interactionState, InteractionState::Interacting);
  tool->Mine();
  EXPECT_TRUE(tool->ores.empty());
  Frames(1);
  EXPECT_EQ(tool->interactionState, InteractionState::End);
  Frames(1);
  EXPECT_EQ(tool->interactionState, InteractionState::None);
}

TEST_F(MiningToolTest, ASwingWithNothingInReachDoesNothing) {
  tool->Mine();
  EXPECT_EQ(Feedbacks(), 0u);
  EXPECT_EQ(OrePieces(), 0u);
}

TEST_F(MiningToolTest, ADestroyedMineDropsOutOfReach) {
  MineController* mine = AddMine({0, 0, 0});
  tool->AddInteractable(*mine);
  // The tool is not told about the destruction. Its stale entry must already count as out of reach
  // in IsInteractable, and must be gone from the list once the next swing returns.
  scene->DestroyImmediate(&mine->gameObject());
  EXPECT_FALSE(tool->IsInteractable());
  tool->Mine();
  EXPECT_TRUE(tool->ores.empty());
  EXPECT_EQ(Feedbacks(), 0u);
}

// Sits beside the collector and counts raw trigger entries, so a test expecting no reports can
// prove that the colliders did arrive.
class EnterCounter : public platform::Component {
 public:
  int enters = 0;
  void OnTriggerEnter(platform::Collider&) override { ++enters; }
};

// A collector volume of radius 2 at the origin that records what it reports.
class OreCollectorTest : public testing_support::SceneFixture {
 protected:
  OreCollectorTest() {
    platform::GameObject* object = Create("Collector");
    object->AddComponent<platform::SphereCollider>(2.f)->SetIsTrigger(true);
    collector = object->AddComponent<OreCollectorController>();
    collector->onCollectOre.AddListener([this](OreController& ore, platform::Transform& target) {
      reported.push_back(&ore);
      EXPECT_EQ(&target, &collector->transform());
    });
  }
  // The piece is instantiated first and moved afterwards, but before a frame runs, so its delay is
  // spent at the requested place.
  platform::GameObject* Spawn(glm::vec3 at) {
    platform::GameObject* piece = scene->Instantiate(kOrePiece);
    piece->transform().SetPosition(at);
    return piece;
  }

  OreCollectorController* collector = nullptr;
  std::vector<OreController*> reported;
};

TEST_F(OreCollectorTest, APieceIsReportedOnceItsColliderSwitchesOnInside) {
  platform::GameObject* piece = Spawn({0.5f, 0, 0});
  // Fifty frames stop short of the delay and seventy go past it, which leaves a margin on both
  // sides instead of pinning the exact frame.
  Frames(50);  // under the 1 s collect delay
  EXPECT_TRUE(reported.empty());
  Frames(20);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], piece->GetComponent<OreController>());
}

// Out of reach when its delay ends, a piece is sent to the nearest collector
// (this one) rather than left lying; entering the volume later reports it again.
TEST_F(OreCollectorTest, APieceOutOfReachIsSentHereAndReportedAgainOnEntry) {
  platform::GameObject* piece = Spawn({10, 0, 0});
  Frames(58);
  EXPECT_TRUE(reported.empty()) << "not during its collect delay";
  Frames(12);
  ASSERT_EQ(reported.size(), 1u) << "sent once, though out of reach";
  // The listener merely records, so nothing has moved the piece after the first report. Placing it
  // at the centre makes a fresh trigger entry, hence the second report.
  piece->transform().SetPosition({0, 0, 0});
  Frames(3);
  EXPECT_EQ(reported.size(), 2u);
}

TEST_F(OreCollectorTest, OtherCollidersAreIgnored) {
  // Each object lacks one half of what a collector looks for: this one has the OreController
  // without the tag, the pebble has the tag without the OreController.
  platform::GameObject* untagged = Spawn({0, 0, 0});
  untagged->SetTag("Untagged");
  platform::GameObject* tagged = Create("Pebble");
  tagged->SetTag("Ore");
  tagged->AddComponent<platform::Rigidbody>()->SetUseGravity(false);
  tagged->AddComponent<platform::SphereCollider>(0.2f);
  auto* counter = collector->gameObject().AddComponent<EnterCounter>();
  Frames(70);
  ASSERT_EQ(counter->enters, 2) << "both do reach the volume";
  EXPECT_TRUE(reported.empty());
}

}  // namespace
