/*
 * Keeps the list of mines in the player's reach and hits each live one in a single Mine() call.
 * Mines enter and leave the list through their own OnInteractionBegin and OnInteractionEnd;
 * exhausted and destroyed ones are also dropped here. The interaction ends once the list is empty,
 * and its begin and end switch the player between Mining and Idle.
 */
#include "mining/MiningController.h"

#include <algorithm>

#include "economy/ModifierController.h"
#include "mining/MineController.h"
#include "player/PlayerController.h"
#include "services/GameManager.h"

namespace oreworks {

namespace {

void SetPlayerState(const platform::Component& tool, PlayerController::State state) {
  PlayerController* player = tool.GetComponent<PlayerController>();
  if (!player || player->CurrentState() == state) return;
  player->CurrentState(state);
}

}  // namespace

bool MiningController::IsInteractable() const {
  return std::any_of(ores.begin(), ores.end(), [](const platform::Ref<MineController>& mine) { return bool(mine); });
}

void MiningController::AddInteractable(MineController& mine) {
  // A mine listed twice would take two hits per action.
  if (std::find(ores.begin(), ores.end(), &mine) != ores.end()) return;
  ores.emplace_back(&mine);
}

void MiningController::RemoveInteractable(MineController& mine) {
  std::erase(ores, platform::Ref<MineController>(&mine));
}

void MiningController::DropDestroyedMines() {
  std::erase_if(ores, [](const platform::Ref<MineController>& mine) { return !mine; });
}

void MiningController::Mine() {
  DropDestroyedMines();
  if (ores.empty()) return;
  // Walk a copy: a mine's own hooks may add or remove mines during its Mine().
  const platform::KeptVector<platform::Ref<MineController>> inReach(ores.begin(), ores.end());
  platform::KeptVector<platform::Ref<MineController>> exhausted;
  for (const platform::Ref<MineController>& ref : inReach) {
    MineController* mine = ref.Get();
    // A hook of an earlier mine may have destroyed this one.
    if (!mine) continue;
    mine->Mine(damage, miningProwessModifier.Get(), nullptr, true);
    if (mine->CurrentHits() == 0) exhausted.push_back(ref);
  }
  // Erasing by value does nothing if the mine has already left through RemoveInteractable.
  for (const platform::Ref<MineController>& mine : exhausted) std::erase(ores, mine);
  // Once per action, however many mines were hit.
  if (GameManager* game = GameManager::Instance()) game->ImpactFeedback(ImpactFeedbackType::Mining, transform());
}

void MiningController::OnInteractionBegin() {
  InteractionController::OnInteractionBegin();
  SetPlayerState(*this, PlayerController::State::Mining);
}

void MiningController::OnInteraction() {
  InteractionController::OnInteraction();
  DropDestroyedMines();
  if (ores.empty()) EndInteraction();
}

void MiningController::OnInteractionEnd() {
  InteractionController::OnInteractionEnd();
  SetPlayerState(*this, PlayerController::State::Idle);
}

}  // namespace oreworks
