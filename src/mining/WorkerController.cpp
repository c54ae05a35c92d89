/*
 * Runs a hired worker as a state machine: search, walk to a mine, mine, walk back, store, search
 * again. The load arrives by a separate path: the animation event calls Mine, which queues the
 * thrown pieces, PullDue starts their flights once due, and ammount grows only when a flight ends.
 * The load can therefore still grow after the worker has left the Mining state.
 */
#include "mining/WorkerController.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "economy/Extensions.h"
#include "economy/IdleManager.h"
#include "economy/UpgradeModifierController.h"
#include "mining/MineController.h"
#include "mining/OreController.h"
#include "mining/StorageController.h"
#include "platform/animator.h"
#include "platform/navigation.h"

namespace oreworks {

namespace {
float GameSpeed() {
  const IdleFramework::IdleManager* manager = IdleFramework::IdleManager::Instance();
  return manager ? manager->CurrentSpeed() : 1.f;
}
}  // namespace

// Uses only the mines list, so StorageController can ask while the worker's object is still
// inactive.
bool WorkerController::Unlockable() const {
  for (const platform::Ref<MineController>& ref : mines) {
    const MineController* m = ref.Get();
    if (m && m->Unlocked() && m->gameObject().activeInHierarchy()) return true;
  }
  return false;
}

void WorkerController::Awake() {
  Component::Awake();
  // The spot where the worker stands at Awake becomes its unloading point.
  storePosition = transform().position();
  agent = GetComponent<platform::NavMeshAgent>();
  // Update turns the body itself, so the agent must not turn it too.
  if (platform::NavMeshAgent* a = agent.Get()) a->updateRotation = false;
  pulls_.reserve(kPendingPulls);
}

void WorkerController::OnEnable() {
  Component::OnEnable();
  // A worker switched on again starts by searching but keeps its load and its place in the mine
  // list.
  currentState = State::Searching;
}

void WorkerController::Update() {
  Component::Update();
  platform::NavMeshAgent* a = agent.Get();
  const glm::vec3 velocity = a ? a->velocity() : glm::vec3(0);
  const float speed = glm::length(velocity);
  // A zero velocity gives no direction to face, so a standing worker keeps its last rotation.
  if (speed > 0) {
    platform::Transform& t = transform();
    const glm::quat look = platform::LookRotation(velocity, glm::vec3(0, 1, 0));
    t.SetRotation(glm::slerp(t.rotation(), look, kTurnRate));
  }
  const IdleFramework::UpgradeModifierController* modifier = speedModifier.Get();
  if (platform::Animator* anim = animator.Get()) {
    anim->SetFloat("WalkingSpeed", IdleFramework::ScaledTime(speed / kSpeedScale, modifier));
    anim->SetFloat("MiningSpeed", IdleFramework::ScaledTime(1, modifier));
    anim->SetFloat("Speed", speed / kSpeedScale);
  }
  // Set every frame so that a changed game speed or speed upgrade acts during a walk; a missing or
  // unvalidated modifier counts as 1.
  if (a) a->speed = walkSpeed * GameSpeed() * (modifier && modifier->Validated() ? modifier->CurrentModifier() : 1.f);

  const glm::vec3 here = transform().position();
  switch (currentState) {
    case State::Idle:
      break;
    case State::Searching:
      NextMine();
      break;
    case State::WalkingToMine: {
      const MineController* m = mine.Get();
      // The mine may run out or vanish during the walk.
      if (!m || m->CurrentHits() <= 0) {
        NextMine();
      } else if (glm::distance(m->transform().position(), here) < kMineReach) {
        Trigger("Mining");
        Stop();
        currentState = State::Mining;
      }
      break;
    }
    case State::Mining: {
      const MineController* m = mine.Get();
      if (!m) break;
      // Tested before exhaustion, so a full worker goes to the storage even when its mine has just
      // run out, while one with a partial load moves on to the next mine.
      if (maxAmmount <= ammount) {
        Trigger("Idle");
        SetDestination(storePosition);
        currentState = State::WalkingToStorage;
      } else if (m->CurrentHits() <= 0) {
        Trigger("Idle");
        NextMine();
      }
      break;
    }
    case State::WalkingToStorage:
      if (glm::distance(storePosition, here) < kStoreReach) {
        Stop();
        currentState = State::Storing;
      }
      break;
    case State::Storing: {
      StorageController* s = storage.Get();
      MineController* m = mine.Get();
      // NextMine does not run between mining and storing, so mine is still the one last worked and
      // names the ore carried.
      IdleFramework::CurrencyController* currency = m ? m->Currency() : nullptr;
      // While the storage is full the worker stays in Storing and asks again each frame.
      if (s && currency && s->CanAddAnyAmmount(currency, ammount)) {
        // What did not fit stays as the load: with 5 carried and room for 2, it leaves with 3.
        ammount = s->AddAvailableAmmount(currency, ammount);
        currentState = State::Searching;
      }
      break;
    }
  }
  PullDue();
}

void WorkerController::NextMine() {
  if (mines.empty()) return;
  // Goes round the list, so with three mines index 2 is followed by 0. Each call tries one mine;
  // after a miss, Searching tries the next one in the following frame.
  mineIndex = (mineIndex + 1) % int(mines.size());
  mine = mines[size_t(mineIndex)];
  const MineController* m = mine.Get();
  if (m && m->Unlocked() && m->CurrentHits() > 0) {
    Trigger("Idle");
    SetDestination(m->transform().position());
    currentState = State::WalkingToMine;
    return;
  }
  currentState = State::Searching;
}

void WorkerController::SetDestination(const glm::vec3& target) {
  if (platform::NavMeshAgent* a = agent.Get()) a->SetDestination(target);
}

// Halts the agent by making its present position the destination.
void WorkerController::Stop() { SetDestination(transform().position()); }

void WorkerController::Trigger(const char* name) {
  if (platform::Animator* anim = animator.Get()) anim->SetTrigger(name);
}

void WorkerController::Mine() {
  MineController* m = mine.Get();
  if (!m) return;
  const double due = time().time + kPullDelay;
  // Unlike the player's swing, this passes no prowess modifier and grants no XP.
  m->Mine(
      damage, nullptr,
      [this, due](OreController& piece) {
        pulls_.push_back({platform::Ref<OreController>(&piece), due});
      },
      false);
}

void WorkerController::PullDue() {
  if (pulls_.empty()) return;
  const double now = time().time;
  size_t kept = 0;
  for (size_t i = 0; i < pulls_.size(); ++i) {
    if (pulls_[i].due > now) {
      // Moves pieces not yet due to the front in their order; kept never passes i, so no unread
      // entry is overwritten.
      pulls_[kept++] = pulls_[i];
      continue;
    }
    // Gone meanwhile (thrown into the sea): nothing to pull.
    if (OreController* piece = pulls_[i].piece.Get()) CollectOre(*piece, transform());
  }
  pulls_.resize(kept);
}

void WorkerController::CollectOre(OreController& collectible, platform::Transform& target) {
  // Keeps a piece already in flight from being credited a second time.
  if (collectible.Collected()) return;
  const platform::Ref<OreController> ore(&collectible);
  const platform::Ref<WorkerController> self(this);
  // The flight dies with the piece, so on completion the piece is alive.
  collectible.Collect(target).OnComplete([ore, self] {
    OreController* piece = ore.Get();
    if (!piece) return;
    // The amount is read before the piece is destroyed; if the worker is gone, the piece is
    // removed without credit.
    if (WorkerController* worker = self.Get()) worker->ammount += piece->ammount;
    piece->scene().Destroy(&piece->gameObject());
  });
}

}  // namespace oreworks
