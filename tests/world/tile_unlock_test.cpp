#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "economy/LevelModifierController.h"
#include "persistence/SaveImplementation.h"
#include "persistence/SavedEntityImplementation.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/threads.h"
#include "platform/ui.h"
#include "services/GameManager.h"
#include "support/SceneFixture.h"
#include "world/Direction.h"
#include "world/TileController.h"
#include "world/TileUnlockInteractionTrigger.h"

using IdleFramework::CurrencyController;
using IdleFramework::IdleManager;
using oreworks::Direction;
using oreworks::IndexOf;
using oreworks::InteractionState;
using oreworks::TileController;
using oreworks::TileUnlockInteractionTrigger;
using platform::GameObject;
using platform::Scene;

namespace {

constexpr const char* kGuidLocked = "0b6f2d4e-8a1c-4c3e-9f57-1d2e3a4b5c6d";
constexpr const char* kGuidSide = "7e9a1b3c-5d2f-4a6b-8c0d-2e4f6a8b0c1d";

// One buyable tile: the tile with its saved entity, its content, its price
// display (a label under a container) and its unlock zone below it.
struct TileRig {
  TileController* tile = nullptr;
  TileUnlockInteractionTrigger* trigger = nullptr;
  GameObject* content = nullptr;
  GameObject* price = nullptr;
  platform::WorldText* label = nullptr;
  int unlocks = 0;  // onUnlock calls
};

// A level manager (1000 XP per level, so XP just adds up), the bootstrap
// with the world save manager, money, an unlocked starting tile and two
// locked tiles next to it: "Locked" north of the start and "Side" east of it.
class TileUnlockTest : public testing_support::SceneFixture {
 protected:
  void Run(float money, float price = 250) {
    Restart();
    locked = side = TileRig{};
    scene->Build([&](Scene& s) {
      manager = s.CreateGameObject("Level")->AddComponent<IdleManager>();
      auto* need = s.CreateGameObject("Need")->AddComponent<IdleFramework::LevelModifierController>();
      need->baseModifier = 1000;
      need->modifierIncrease = 0;
      manager->levelModifier = need;
      cash = s.CreateGameObject("money")->AddComponent<CurrencyController>();
      cash->id = cash->prefix = "money";
      cash->ammount = money;  // -1 reads the stored amount
      manager->currencies = {cash};
      game = s.CreateGameObject("Game")->AddComponent<oreworks::GameManager>();
      save = s.CreateGameObject("Save")->AddComponent<oreworks::SaveImplementation>();
      game->saveImplementation = save;

      start = s.CreateGameObject("Start")->AddComponent<TileController>();
      start->unlocked = true;
      MakeTile(s, locked, "Locked", kGuidLocked, price);
      MakeTile(s, side, "Side", kGuidSide, price);
      locked.tile->neighbors[IndexOf(Direction::S)] = start;
      side.tile->neighbors[IndexOf(Direction::W)] = start;
    });
    Frames(1);  // currencies validate
  }

  void MakeTile(Scene& s, TileRig& rig, const char* name, const char* guid, float price) {
    GameObject* root = s.CreateGameObject(name);
    root->AddComponent<oreworks::SavedEntityImplementation>(guid);
    rig.tile = root->AddComponent<TileController>();
    rig.content = s.CreateGameObject("Content", &root->transform());
    rig.price = s.CreateGameObject("Price", &root->transform());
    rig.label = s.CreateGameObject("Label", &rig.price->transform())->AddComponent<platform::WorldText>();
    rig.trigger = s.CreateGameObject("Zone", &root->transform())->AddComponent<TileUnlockInteractionTrigger>();
    rig.trigger->cost = price;
    rig.trigger->currency = cash;
    rig.trigger->tileContainer = rig.content;
    rig.trigger->costContainer = rig.price;
    rig.trigger->costLabel = rig.label;
    rig.trigger->onUnlock.AddListener([&rig] { ++rig.unlocks; });
  }

  // Starts a later interaction (timeout from minTimeout, as after any
  // earlier end) and steps `frames` Interacting frames, recording each
  // payment as (Interacting frame, amount).
  std::vector<std::pair<int, float>> Pay(TileUnlockInteractionTrigger& trigger, int frames) {
    trigger.EndInteraction();
    Frames(1);
    trigger.Interact();
    Frames(2);  // Begin, TransitionIn
    std::vector<std::pair<int, float>> payments;
    for (int frame = 1; frame <= frames; ++frame) {
      const float before = trigger.cost;
      Frames(1);
      if (trigger.cost != before) payments.emplace_back(frame, before - trigger.cost);
    }
    return payments;
  }

  IdleManager* manager = nullptr;
  CurrencyController* cash = nullptr;
  oreworks::GameManager* game = nullptr;
  oreworks::SaveImplementation* save = nullptr;
  TileController* start = nullptr;
  TileRig locked, side;
};

TEST_F(TileUnlockTest, PaysInGrowingStepsCappedByPriceAndHeldAmount) {
  using Payments = std::vector<std::pair<int, float>>;
  struct Case {
    float held;
    Payments payments;
    float costLeft;
    bool unlocked;
  };
  const Case cases[] = {
      {1000, {{34, 42}, {54, 67}, {68, 78}, {78, 63}}, 0, true},  // the last payment takes exactly the rest
      {30, {{34, 30}}, 220, false},                               // all that is held; then less than 1 is left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    prefs->DeleteAll();
    Run(c.held);
    EXPECT_EQ(Pay(*locked.trigger, 100), c.payments);
    EXPECT_EQ(locked.trigger->cost, c.costLeft);
    EXPECT_EQ(locked.label->text(), c.unlocked ? "0" : "220");
    EXPECT_EQ(locked.tile->Unlocked(), c.unlocked);
    EXPECT_EQ(locked.trigger->Unlocked(), c.unlocked);
    EXPECT_EQ(locked.unlocks, c.unlocked ? 1 : 0);
    EXPECT_EQ(cash->Ammount(), c.held - (250 - c.costLeft));
    EXPECT_EQ(manager->CurrentXp(), c.unlocked ? 10.f : 0.f);
    EXPECT_EQ(locked.trigger->interactionState, InteractionState::None) << "ended by itself";
    EXPECT_FALSE(locked.trigger->IsInteractable());
  }
}

TEST_F(TileUnlockTest, UnlockedByOtherMeansRisesAtTheNextUpdateAndAsksForASave) {
  Run(0);
  Frames(2);
  EXPECT_FALSE(locked.content->activeSelf()) << "content hidden while locked";
  EXPECT_FALSE(save->IsDirty());

  locked.tile->Unlocked(true);
  EXPECT_FALSE(locked.trigger->Unlocked()) << "noticed only at the trigger's update";
  Frames(1);
  EXPECT_TRUE(locked.trigger->Unlocked());
  EXPECT_EQ(locked.unlocks, 1);
  EXPECT_TRUE(save->IsDirty());
  EXPECT_TRUE(locked.content->activeSelf());
  const platform::Transform& rising = locked.content->transform();
  EXPECT_LT(rising.localPosition().y, 0.f);
  EXPECT_GT(rising.localPosition().y, -3.f);
  EXPECT_LT(rising.localScale().x, 1.f);

  Frames(8);  // half of the 0.3 s: OutQuad has covered three quarters of the way
  EXPECT_NEAR(rising.localPosition().y, -0.75f, 0.01f);
  EXPECT_NEAR(rising.localScale().x, 0.75f, 0.01f);

  Frames(10);  // 0.3 s at game speed 1
  EXPECT_EQ(rising.localPosition(), glm::vec3(0));
  EXPECT_EQ(rising.localScale(), glm::vec3(1));
  EXPECT_EQ(locked.unlocks, 1) << "raised once";
}

TEST_F(TileUnlockTest, UnlockedFlagAndThePriceStillOwedSurviveARestart) {
  Run(30);
  Pay(*locked.trigger, 40);
  ASSERT_EQ(locked.trigger->cost, 220);
  side.tile->Unlocked(true);
  Frames(1);
  scene->Quit();  // the dirty save is written at once
  const platform::Json stored = platform::Json::parse(prefs->GetString("save_data", "{}"));
  EXPECT_EQ(stored["entities"][kGuidSide]["data"], platform::Json({{"unlocked", true}, {"cost", 250.0}}));
  EXPECT_EQ(stored["entities"][kGuidLocked]["data"], platform::Json({{"unlocked", false}, {"cost", 220.0}}));

  Run(-1);  // currencies read their stored amounts
  EXPECT_EQ(cash->Ammount(), 0) << "the money spent stays spent";
  EXPECT_EQ(locked.trigger->cost, 220) << "only the rest is asked";
  Frames(1);
  EXPECT_EQ(locked.label->text(), "220");
  EXPECT_FALSE(locked.tile->Unlocked());
  EXPECT_TRUE(side.tile->Unlocked());
  EXPECT_TRUE(side.trigger->Unlocked());
  EXPECT_TRUE(side.content->activeSelf());
  EXPECT_EQ(side.content->transform().localPosition(), glm::vec3(0)) << "shown without the rise";
  EXPECT_EQ(side.content->transform().localScale(), glm::vec3(1));
  Frames(5);
  EXPECT_EQ(side.unlocks, 0) << "a loaded unlock raises nothing";
}

// Records without the price (older saves) or with one that cannot be right
// ask the configured price.
TEST_F(TileUnlockTest, AStoredPriceIsTakenOnlyBetweenZeroAndTheConfiguredPrice) {
  struct Case {
    const char* data;
    float cost;
  };
  const Case cases[] = {
      {R"({"unlocked":false})", 250},
      {R"({"unlocked":false,"cost":120.0})", 120},
      {R"({"unlocked":false,"cost":-5.0})", 250},
      {R"({"unlocked":false,"cost":900.0})", 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    prefs->DeleteAll();
    prefs->SetString("save_data",
                     std::string(R"({"entities":{")") + kGuidLocked + R"(":{"id":null,"data":)" + c.data + "}}}");
    Run(0);
    EXPECT_EQ(locked.trigger->cost, c.cost);
  }
}

// Walking away after paying part of the price stores it at once, not at the
// next 2-second check; a stay without a payment stores nothing.
TEST_F(TileUnlockTest, LeavingAfterAPartPaymentSavesAtOnce) {
  // The end of a stay, then the write of any save it started (the
  // background part joined), all well before the first 2-second check.
  auto leave = [&] {
    locked.trigger->EndInteraction();
    Frames(1);
    platform::Threads::JoinAll();
    Frames(1);
  };
  Run(30);
  locked.trigger->Interact();
  Frames(2);
  leave();
  EXPECT_FALSE(prefs->HasKey("save_data")) << "nothing paid, nothing asked";
  Pay(*locked.trigger, 40);
  ASSERT_EQ(locked.trigger->cost, 220);
  EXPECT_TRUE(save->IsDirty());
  leave();
  ASSERT_LT(scene->time().frameCount, 120);
  const platform::Json stored = platform::Json::parse(prefs->GetString("save_data", "{}"));
  EXPECT_EQ(stored["entities"][kGuidLocked]["data"]["cost"], 220.0);
}

TEST_F(TileUnlockTest, AFailedPaymentLeavesThePriceAsItWas) {
  Run(100);
  cash->Ammount(0);  // the raw amount drops; the validated one still reads 100
  ASSERT_EQ(cash->CurrentAmmount(), 100);
  locked.trigger->OnStepInteraction();
  EXPECT_EQ(locked.trigger->cost, 250);
  EXPECT_EQ(cash->Ammount(), 0);
  EXPECT_FALSE(locked.tile->Unlocked());
}

// A kill right after the paying frame must not find the money paid and the
// tile missing: the frame that unlocks it stores its record with the payment.
TEST_F(TileUnlockTest, TheFrameThatBuysATileStoresItsRecordWithThePayment) {
  Run(1000);
  locked.trigger->Interact();
  int frames = 0;
  while (!locked.tile->Unlocked() && frames < 600) {
    Frames(1);
    ++frames;
  }
  ASSERT_TRUE(locked.tile->Unlocked());
  EXPECT_EQ(prefs->GetFloat("money_ammount", -1), 750.f) << "the payment is stored";
  EXPECT_NE(prefs->GetString("save_data").find(std::string(kGuidLocked) + R"(":{"id":null,"data":{"unlocked":true)"),
            std::string::npos)
      << "and so is the tile: " << prefs->GetString("save_data");
}

TEST_F(TileUnlockTest, PriceIsShownOnlyWhileLockedWithAnUnlockedActiveNeighbour) {
  Run(0);
  start->Unlocked(false);
  Frames(1);
  EXPECT_FALSE(locked.price->activeSelf()) << "no unlocked neighbour";

  start->Unlocked(true);
  start->gameObject().SetActive(false);
  Frames(1);
  EXPECT_FALSE(locked.price->activeSelf()) << "the unlocked neighbour is inactive";

  start->gameObject().SetActive(true);
  Frames(1);
  EXPECT_TRUE(locked.price->activeSelf());
  EXPECT_EQ(locked.label->text(), "250");

  locked.tile->Unlocked(true);
  Frames(1);
  EXPECT_FALSE(locked.price->activeSelf()) << "an unlocked tile shows no price";
  EXPECT_TRUE(side.price->activeSelf()) << "still bought from the start tile";
}

TEST_F(TileUnlockTest, CannotStartWithLessThanOneOfTheCurrency) {
  Run(0.5f);
  locked.trigger->Interact();
  Frames(3);
  EXPECT_EQ(locked.trigger->interactionState, InteractionState::None);
  EXPECT_EQ(locked.trigger->cost, 250);
}

}  // namespace
