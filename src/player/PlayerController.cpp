/*
 * Drives the player character's state and the components that depend on it. Awake caches the
 * sibling components and subscribes to the upgrades; Update then pushes speeds out and starts
 * mining. State changes go through UpdateState, which fires the animator trigger and switches
 * movement and capsule together. Ore payout runs later, in a callback that may outlive the player.
 */
#include "player/PlayerController.h"

#include <glm/geometric.hpp>

#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "economy/ModifierController.h"
#include "economy/UpgradeController.h"
#include "mining/MiningController.h"
#include "mining/OreController.h"
#include "platform/animator.h"
#include "platform/physics.h"
#include "platform/tween.h"
#include "player/CharacterMovement.h"

namespace oreworks {

namespace {

// Game speed of the level manager; the plain clock without one.
float GameSpeed() {
  const IdleFramework::IdleManager* manager = IdleFramework::IdleManager::Instance();
  return manager ? manager->CurrentSpeed() : 1.f;
}

}  // namespace

oreworks::MiningController* PlayerController::MiningController() const { return miningController_.Get(); }

void PlayerController::Awake() {
  Component::Awake();
  miningController_ = GetComponent<oreworks::MiningController>();
  controller = GetComponent<platform::CharacterController>();
  movement = GetComponent<CharacterMovement>();
  IdleFramework::UpgradeController* upgrades[] = {walkingSpeedUpgrade.Get(), miningSpeedUpgrade.Get(),
                                                  miningProwessUpgrade.Get()};
  // All three upgrades are dereferenced without a check, so each must be set in the scene before
  // Awake. They share one handler.
  for (int i = 0; i < 3; ++i)
    upgradeLinks_[i].Connect(*upgrades[i], upgrades[i]->onUpgrade,
                             [this](IdleFramework::UpgradeController& upgrade) { OnUpgrade(upgrade); });
}

void PlayerController::Update() {
  Component::Update();
  const float gameSpeed = GameSpeed();
  // Pushed every frame, so a changed modifier or game speed takes effect without any notification.
  movement->WalkSpeed(gameSpeed * walkingSpeedModifier->Apply(walkSpeed));
  // Uses the capsule's measured velocity rather than the requested speed: 6 units per second gives
  // 1.2.
  const float s = glm::length(controller->velocity()) / kReferenceSpeed;
  animator->SetFloat("WalkingSpeed", gameSpeed * s * walkingSpeedModifier->CurrentModifier());
  animator->SetFloat("MiningSpeed", gameSpeed * 1 * miningSpeedModifier->CurrentModifier());
  animator->SetFloat("Speed", s);
  // Standing in reach of a mine is all it takes to mine; a rider mines nothing.
  oreworks::MiningController& tool = *miningController_;
  // The IsInteracting test keeps Interact from being called again on each frame of an interaction
  // already under way.
  if (currentState != State::RidingCart && !tool.IsInteracting() && tool.IsInteractable()) tool.Interact();
}

void PlayerController::CurrentState(State state) {
  if (state == currentState) return;
  currentState = state;
  UpdateState();
}

void PlayerController::UpdateState() {
  switch (currentState) {
    case State::RidingCart:
      animator->SetTrigger("RidingCart");
      break;
    case State::Mining:
      animator->SetTrigger("Mining");
      break;
    case State::Idle:
      animator->SetTrigger("Idle");
      break;
    case State::Building:
      break;
  }
  const bool walking = currentState != State::RidingCart;
  movement->SetEnabled(walking);
  controller->SetEnabled(walking);
}

void PlayerController::CollectOre(OreController& collectible, platform::Transform& target) {
  if (collectible.Collected()) return;
  // The callback runs after this call has returned, so it holds references it can test instead of
  // raw pointers. If the player is gone by then, the currency is still paid and only the event is
  // dropped.
  const platform::Ref<OreController> ore = &collectible;
  const platform::Ref<PlayerController> self = this;
  // The flight dies with the piece, so on completion the piece is alive.
  collectible.Collect(target).OnComplete([ore, self] {
    OreController* piece = ore.Get();
    if (!piece) return;
    if (IdleFramework::CurrencyController* currency = piece->currency.Get()) {
      currency->AddAmmount(piece->ammount);
      if (PlayerController* player = self.Get()) player->onCollectCurrency.Invoke();
    }
    // Goes through the piece's own scene because the player may no longer exist here.
    piece->scene().Destroy(&piece->gameObject());
  });
}

void PlayerController::RideCart(platform::Transform& cartPlayerPosition) {
  // The state changes first so that movement and capsule are already off when the root is attached
  // to the cart. Boarding again while riding only reseats the root and fires no second trigger.
  if (currentState != State::RidingCart) {
    currentState = State::RidingCart;
    UpdateState();
  }
  platform::Transform& root = transform();
  root.SetParent(&cartPlayerPosition, false);
  root.SetLocalPosition({0, 0, 0});
  root.SetLocalRotation(glm::quat(1, 0, 0, 0));
  character->transform().SetLocalRotation(glm::quat(1, 0, 0, 0));  // face the cart's forward
}

void PlayerController::LeaveCart(platform::Transform& stationLeavePosition) {
  platform::Transform& root = transform();
  // The order mirrors boarding: the root is detached and placed while the capsule is still off,
  // and UpdateState switches it back on at the station. The world pose kept by the detach is
  // replaced on the next line.
  root.SetParent(nullptr, true);
  root.SetPositionAndRotation(stationLeavePosition.position(), glm::quat(1, 0, 0, 0));
  if (currentState == State::Idle) return;
  currentState = State::Idle;
  UpdateState();
}

void PlayerController::OnUpgrade(IdleFramework::UpgradeController& /*upgrade*/) {
  scene().Instantiate(upgradeFxTemplate, &transform());
}

}  // namespace oreworks
