/*
 * Builds the player with its economy, animator, movement and mining tool, and checks how
 * PlayerController joins them. Upgrades and modifiers flow into walking and animator speeds, state
 * changes fire animator triggers, and carts, ore and mines change the state or pay currency. The
 * tests act through public calls or the joystick output, run frames, and then read the results
 * from the parts. Trigger counts come from clip events that EnterRecorder tallies, so a frame has
 * to run before a trigger shows.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <map>
#include <memory>
#include <string>

#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "economy/LevelModifierController.h"
#include "economy/StaticModifierController.h"
#include "economy/UpgradeController.h"
#include "mining/MineController.h"
#include "mining/MiningController.h"
#include "mining/OreController.h"
#include "platform/animator.h"
#include "platform/physics.h"
#include "player/CharacterMovement.h"
#include "player/PlayerAnimationEvents.h"
#include "player/PlayerController.h"
#include "player/TouchJoystick.h"
#include "services/GameManager.h"
#include "support/SceneFixture.h"

using namespace oreworks;
using IdleFramework::StaticModifierController;
using IdleFramework::UpgradeController;

namespace {

// Every state can be re-entered by its trigger, and every clip fires an event
// named after its state when the state is entered, so the recorder below
// counts the triggers that fired. The mining clip also swings ("Mine") half
// way through each second.
std::shared_ptr<const platform::AnimatorController> CountingAnimatorController() {
  auto controller = std::make_shared<platform::AnimatorController>();
  for (const char* name : {"Idle", "Mining", "RidingCart"}) {
    auto clip = std::make_shared<platform::AnimationClip>();
    clip->name = name;
    clip->length = 1;
    // An event at time 0 fires as the clip starts, which makes each entry into the state visible,
    // a re-entry too.
    clip->events.push_back({0, std::string("entered ") + name});
    if (std::string(name) == "Mining") clip->events.push_back({0.5f, "Mine"});
    controller->states.push_back({name, clip, 1, ""});
    // Trigger and state share one name, so a fired trigger is counted under its own name.
    controller->transitions.push_back({"", name, name, 0, true});
  }
  return controller;
}

// Tallies the state entries that the clips report. It sits on the animator's object, where the
// clip events arrive.
class EnterRecorder : public platform::Component {
 public:
  std::map<std::string, int> entered;
  bool OnAnimationEvent(std::string_view name) override {
    // The prefix is 8 characters long, so "entered Mining" is counted as "Mining". The swing event
    // "Mine" lacks the prefix and is not counted.
    if (name.starts_with("entered ")) ++entered[std::string(name.substr(8))];
    return false;
  }
};

// Makes a piece of ore for both the mine's template and SpawnOre. There is no ground in the scene,
// so gravity is off to keep the piece from falling away.
platform::GameObject* BuildFloatingOre(platform::Scene& scene, platform::Transform* parent) {
  platform::GameObject* piece = scene.CreateGameObject("Ore", parent);
  piece->SetTag("Ore");
  piece->AddComponent<platform::Rigidbody>()->SetUseGravity(false);
  piece->AddComponent<platform::SphereCollider>(0.2f);
  piece->AddComponent<OreController>();
  return piece;
}

// The player character as the scene builds it, with a game speed of 1, a
// walking modifier of ×1.5 and a mining-speed modifier of ×2.
class PlayerControllerTest : public testing_support::SceneFixture {
 protected:
  PlayerControllerTest() {
    scene->Build([&](platform::Scene& s) {
      manager = s.CreateGameObject("IdleManager")->AddComponent<IdleFramework::IdleManager>();
      auto* need = s.CreateGameObject("Level XP")->AddComponent<IdleFramework::LevelModifierController>();
      need->baseModifier = 1000;
      manager->levelModifier = need;
      coal = s.CreateGameObject("coal")->AddComponent<IdleFramework::CurrencyController>();
      coal->id = coal->prefix = "coal";
      coal->ammount = 0;
      game = s.CreateGameObject("GameManager")->AddComponent<GameManager>();

      platform::GameObject* economy = s.CreateGameObject("Player upgrades");
      // The loop variable is a reference to the array slot; a plain pointer copy would leave the
      // three members null.
      for (UpgradeController*& u : upgrades) u = economy->AddComponent<UpgradeController>();
      walking = Modifier(s, 1.5f);
      mining = Modifier(s, 2);

      root = s.CreateGameObject("Player");
      root->SetTag("Player");
      capsule = root->AddComponent<platform::CharacterController>();
      joystick = root->AddComponent<TouchJoystick>();
      joystick->SetEnabled(false);  // the tests steer through its output
      movement = root->AddComponent<CharacterMovement>();
      tool = root->AddComponent<MiningController>();
      player = root->AddComponent<PlayerController>();
      model = s.CreateGameObject("Model", &root->transform());
      animator = model->AddComponent<platform::Animator>();
      animator->controller = CountingAnimatorController();
      recorder = model->AddComponent<EnterRecorder>();
      model->AddComponent<PlayerAnimationEvents>();
      // The same model is given to the movement, which turns it, and to the player, which resets
      // its rotation when a cart is boarded.
      movement->character = model;

      // With the ×1.5 modifier and a game speed of 1 this walks at 6 units per second.
      player->walkSpeed = 4;
      player->walkingSpeedUpgrade = upgrades[0];
      player->miningSpeedUpgrade = upgrades[1];
      player->miningProwessUpgrade = upgrades[2];
      player->walkingSpeedModifier = walking;
      player->miningSpeedModifier = mining;
      player->animator = animator;
      player->character = model;
      player->upgradeFxTemplate = {"Upgrade FX", [](platform::Scene& scene, platform::Transform* parent) {
                                     platform::GameObject* fx = scene.CreateGameObject("Upgrade FX", parent);
                                     fx->transform().SetLocalPosition({0, 2, 0});
                                     return fx;
                                   }};
      game->player = player;
    });
    // The first frame enters the animator's first state and counts as an entry. Without the clear
    // below, that entry would be mixed with those the triggers cause.
    Frames(1);
    recorder->entered.clear();  // the animator's first state
  }
  // Puts each modifier on an object of its own. The type keeps its default, which multiplies; a
  // test that wants another kind sets it afterwards.
  static StaticModifierController* Modifier(platform::Scene& s, float value) {
    auto* m = s.CreateGameObject("Modifier")->AddComponent<StaticModifierController>();
    m->modifier = value;
    return m;
  }
  // The map's operator[] inserts a zero for a name not seen yet. A test that checks the size or
  // emptiness of the tally must do so before asking here for a trigger that has not fired.
  int Fired(const std::string& trigger) { return recorder->entered[trigger]; }
  MineController* AddMine() {
    platform::GameObject* object = Create("Mine");
    // The object stays inactive while the mine is wired and is switched on last, so the mine
    // starts with its templates, content and currency in place.
    object->SetActive(false);
    auto* mine = object->AddComponent<MineController>();
    mine->templates = {
        {"Coal", [](platform::Scene& s, platform::Transform* p) { return s.CreateGameObject("Rock", p); }}};
    mine->content = object;
    mine->oreTemplate = {"Ore", BuildFloatingOre};
    mine->currency = coal;
    object->SetActive(true);
    return mine;
  }
  // Places a piece three units from the player, who stands at the origin, so that it has some way
  // to fly. The currency and amount are set after instantiation, since the template leaves them
  // unset.
  OreController* SpawnOre(float ammount) {
    platform::GameObject* piece = scene->Instantiate({"Ore", BuildFloatingOre});
    piece->transform().SetPosition({3, 0, 0});
    OreController* ore = piece->GetComponent<OreController>();
    ore->currency = coal;
    ore->ammount = ammount;
    return ore;
  }

  IdleFramework::IdleManager* manager = nullptr;
  IdleFramework::CurrencyController* coal = nullptr;
  GameManager* game = nullptr;
  // In this order: walking speed, mining speed, mining prowess, as the constructor hands them to
  // the player.
  UpgradeController* upgrades[3] = {};
  StaticModifierController* walking = nullptr;
  StaticModifierController* mining = nullptr;
  platform::GameObject* root = nullptr;
  platform::GameObject* model = nullptr;
  platform::CharacterController* capsule = nullptr;
  TouchJoystick* joystick = nullptr;
  CharacterMovement* movement = nullptr;
  MiningController* tool = nullptr;
  PlayerController* player = nullptr;
  platform::Animator* animator = nullptr;
  EnterRecorder* recorder = nullptr;
};

TEST_F(PlayerControllerTest, FindsItsPartsOnItsOwnObject) {
  // The fixture never assigns these three parts, so the player must have looked them up on its own
  // object.
  EXPECT_EQ(player->MiningController(), tool);
  EXPECT_EQ(player->controller.Get(), capsule);
  EXPECT_EQ(player->movement.Get(), movement);
  EXPECT_EQ(player->CurrentState(), PlayerController::State::Idle);
}

TEST_F(PlayerControllerTest, WalkingSpeedIsTheUpgradedSpeedAtTheGameSpeed) {
  // The sum is (4 + 2) * 2 = 12. Applying the game speed before the modifier would give 4 * 2 + 2
  // = 10, a difference that a multiplying modifier would hide.
  walking->type = IdleFramework::ModifierType::Add;  // Apply(4) = 6
  walking->modifier = 2;
  manager->baseSpeedMultiplier = 2;
  // The player passes the speed on to the movement during a frame, so one must run before it is
  // read.
  Frames(1);
  EXPECT_FLOAT_EQ(movement->WalkSpeed(), 12);
}

TEST_F(PlayerControllerTest, AnimatorSpeedsFollowTheCapsuleAndTheModifiers) {
  player->walkSpeed = 10 / 1.5f;  // walks at 10 units per second
  joystick->movement = {1, 0};
  Frames(30);
  ASSERT_NEAR(glm::length(capsule->velocity()), 10, 1e-3);
  // At 10 units per second the expected 2 is a fifth of the velocity, and the 3 below equals that
  // times the walking modifier of 1.5. The mining speed is the modifier of 2 times the game speed
  // of 1.
  EXPECT_NEAR(animator->GetFloat("Speed"), 2, 1e-4);
  EXPECT_NEAR(animator->GetFloat("WalkingSpeed"), 3, 1e-4);
  EXPECT_FLOAT_EQ(animator->GetFloat("MiningSpeed"), 2);

  manager->baseSpeedMultiplier = 3;
  joystick->movement = {0, 0};
  // Three frames last 0.05 s, long enough for physics steps of 0.02 s to bring the capsule to rest
  // and for the animator to be told.
  Frames(3);
  EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0);
  EXPECT_FLOAT_EQ(animator->GetFloat("WalkingSpeed"), 0);
  // The mining modifier of 2 times the new game speed of 3, unaffected by standing still.
  EXPECT_FLOAT_EQ(animator->GetFloat("MiningSpeed"), 6);
}

TEST_F(PlayerControllerTest, EachNewStateFiresItsTriggerOnce) {
  player->CurrentState(PlayerController::State::Mining);
  Frames(1);
  // Setting the same state again must be ignored. The animator can re-enter Mining, so a second
  // trigger would raise the count to 2.
  player->CurrentState(PlayerController::State::Mining);
  Frames(1);
  EXPECT_EQ(Fired("Mining"), 1);

  player->CurrentState(PlayerController::State::Building);
  Frames(1);
  // One key in the tally means that only Mining has been entered so far.
  EXPECT_EQ(recorder->entered.size(), 1u) << "Building fires no trigger";
  EXPECT_TRUE(movement->enabled());
  EXPECT_TRUE(capsule->enabled());

  player->CurrentState(PlayerController::State::Idle);
  Frames(1);
  EXPECT_EQ(Fired("Idle"), 1);
}

TEST_F(PlayerControllerTest, RidingACartSeatsTheCharacterAndSwitchesMovementOff) {
  platform::GameObject* cart = Create("Cart");
  // The cart is both moved and turned, so a player that kept its world pose would fail the local
  // checks below.
  cart->transform().SetPositionAndRotation({10, 1, 5}, platform::Euler({0, 90, 0}));
  platform::GameObject* seat = Create("playerPosition", &cart->transform());
  seat->transform().SetLocalPosition({0, 0.5f, 0});
  // A rotation other than identity, so that the reset on boarding can be seen.
  model->transform().SetLocalRotation(platform::Euler({0, 135, 0}));

  player->RideCart(seat->transform());
  Frames(1);
  EXPECT_EQ(player->CurrentState(), PlayerController::State::RidingCart);
  EXPECT_EQ(Fired("RidingCart"), 1);
  EXPECT_FALSE(movement->enabled());
  EXPECT_FALSE(capsule->enabled());
  EXPECT_EQ(root->transform().parent(), &seat->transform());
  EXPECT_EQ(root->transform().localPosition(), glm::vec3(0));
  EXPECT_EQ(root->transform().localRotation(), glm::quat(1, 0, 0, 0));
  EXPECT_EQ(model->transform().localRotation(), glm::quat(1, 0, 0, 0));

  // No frame runs before the check: the player follows purely because it is parented to the seat.
  cart->transform().SetPosition({20, 1, 5});  // the cart carries the player
  EXPECT_NEAR(root->transform().position().x, 20, 1e-5);

  platform::GameObject* station = Create("LeavePosition");
  // Of the station's pose only the position is used. The 45 degrees must not reach the root, which
  // ends up unrotated.
  station->transform().SetPositionAndRotation({30, 0, -4}, platform::Euler({0, 45, 0}));
  model->transform().SetLocalRotation(platform::Euler({0, 20, 0}));
  player->LeaveCart(station->transform());
  Frames(1);
  EXPECT_EQ(root->transform().parent(), nullptr);
  EXPECT_EQ(root->transform().position(), glm::vec3(30, 0, -4));
  EXPECT_EQ(root->transform().rotation(), glm::quat(1, 0, 0, 0));
  EXPECT_NEAR(model->transform().localEulerAngles().y, 20, 1e-3) << "the model keeps its rotation";
  EXPECT_EQ(player->CurrentState(), PlayerController::State::Idle);
  EXPECT_EQ(Fired("Idle"), 1);
  EXPECT_TRUE(movement->enabled());
  EXPECT_TRUE(capsule->enabled());
}

TEST_F(PlayerControllerTest, LeavingACartWhileIdleReplacesButFiresNothing) {
  platform::GameObject* station = Create("LeavePosition");
  station->transform().SetPosition({-3, 0, 8});
  // The place is taken whatever the state was. Going from Idle to Idle is no change, so no trigger
  // fires.
  player->LeaveCart(station->transform());
  Frames(1);
  EXPECT_EQ(root->transform().position(), glm::vec3(-3, 0, 8));
  EXPECT_TRUE(recorder->entered.empty());
}

TEST_F(PlayerControllerTest, EveryUpgradeSpawnsTheEffectUnderTheRoot) {
  // Raises the upgrade events directly, without buying anything, so only the player's listeners
  // are tested.
  for (UpgradeController* upgrade : upgrades) upgrade->onUpgrade.Invoke(*upgrade);
  int effects = 0;
  // The model is a child of the root too, so the effects are picked out by name.
  for (platform::Transform* child : root->transform().children())
    if (child->gameObject().name() == "Upgrade FX") {
      ++effects;
      EXPECT_EQ(child->localPosition(), glm::vec3(0, 2, 0));
    }
  EXPECT_EQ(effects, 3);
}

TEST_F(PlayerControllerTest, CollectOrePaysOnArrivalAndOnlyOnce) {
  int payouts = 0;
  player->onCollectCurrency.AddListener([&] { ++payouts; });
  OreController* ore = SpawnOre(2.5f);
  // The Ref turns false once the object is destroyed. The raw ore pointer dangles from then on and
  // must not be used after the last frames.
  const platform::Ref<platform::GameObject> piece = &ore->gameObject();
  player->CollectOre(*ore, root->transform());
  // The second call finds the piece already being collected and must not add another payment.
  player->CollectOre(*ore, root->transform());
  EXPECT_TRUE(ore->Collected());
  // Ten frames are 0.17 s and the 25 in total are 0.42 s, so the flight has to end between the
  // two.
  Frames(10);
  EXPECT_FLOAT_EQ(coal->Ammount(), 0) << "still flying";
  Frames(15);
  EXPECT_FLOAT_EQ(coal->Ammount(), 2.5f);
  EXPECT_EQ(payouts, 1);
  EXPECT_FALSE(piece) << "destroyed after payment";
}

TEST_F(PlayerControllerTest, APieceAlreadyBeingCollectedIsLeftAlone) {
  OreController* ore = SpawnOre(1);
  // Collecting directly starts the flight without a payment, since paying is arranged by the
  // player's CollectOre. The call below must not add it later.
  ore->Collect(root->transform());  // someone else (a worker) took it
  player->CollectOre(*ore, root->transform());
  Frames(30);
  EXPECT_FLOAT_EQ(coal->Ammount(), 0);
}

TEST_F(PlayerControllerTest, APieceWithoutCurrencyIsDestroyedWithoutPayment) {
  int payouts = 0;
  player->onCollectCurrency.AddListener([&] { ++payouts; });
  OreController* ore = SpawnOre(1);
  // Takes away the currency that SpawnOre set. The piece is still collected and destroyed, but the
  // collect event stays silent.
  ore->currency.Reset();
  const platform::Ref<platform::GameObject> piece = &ore->gameObject();
  player->CollectOre(*ore, root->transform());
  Frames(30);
  EXPECT_EQ(payouts, 0);
  EXPECT_FALSE(piece);
}

TEST_F(PlayerControllerTest, StandingAtAMineMinesItUntilItIsExhausted) {
  MineController* mine = AddMine();
  mine->respawnTime = 100;  // no regrowth while the test mines
  mine->Interact();         // as its trigger does when the player steps in
  Frames(3);
  EXPECT_EQ(tool->ores.size(), 1u);
  EXPECT_EQ(player->CurrentState(), PlayerController::State::Mining);
  EXPECT_EQ(Fired("Mining"), 1);

  // The mining clip swings once a second; three swings exhaust the mine.
  const int frames = FramesUntil([&] { return mine->CurrentHits() == 0; }, 400);
  EXPECT_GT(frames, 120);
  EXPECT_LT(frames, 200);
  EXPECT_TRUE(tool->ores.empty());
  EXPECT_FLOAT_EQ(manager->CurrentXp(), 30);
  Frames(1);  // the tool notices the empty list and ends
  EXPECT_EQ(player->CurrentState(), PlayerController::State::Mining);
  Frames(1);  // its end hook runs
  EXPECT_EQ(player->CurrentState(), PlayerController::State::Idle);
}

}  // namespace
