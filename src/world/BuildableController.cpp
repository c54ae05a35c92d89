/*
 * Keeps a two-state building in step with its construction site, its scene objects and the save
 * record. Play changes go through the CurrentState setter, which applies, announces and marks
 * dirty; loading writes the field directly and leaves the announcement to the next Update.
 */
#include "world/BuildableController.h"

#include "persistence/SaveData.h"
#include "persistence/SaveManager.h"
#include "world/BuildController.h"

namespace oreworks {

namespace {
void SetActiveIfDifferent(platform::GameObject* object, bool active) {
  if (object && object->activeSelf() != active) object->SetActive(active);
}
}  // namespace

void BuildableController::CurrentState(State value) {
  if (value == currentState) return;
  // Stored and applied before the announcement, so listeners already see the new state and the
  // switched objects.
  currentState = value;
  Apply();
  Announce();
  SaveManager<SaveData>::SetDirty(this);  // a change made by anyone is kept
}

void BuildableController::Apply() {
  SetActiveIfDifferent(ready.Get(), currentState == State::Ready);
  SetActiveIfDifferent(build.Get(), currentState == State::Build);
}

void BuildableController::Announce() {
  announced_ = currentState;
  onStateChanged.Invoke(currentState);
}

void BuildableController::Awake() {
  Component::Awake();
  if (BuildController* site = buildController.Get())
    completed_.Connect(*site, site->onBuildComplete, [this] {
      CurrentState(State::Ready);
      // Still needed when the state was Ready already: the setter then returns early without
      // marking anything dirty.
      SaveManager<SaveData>::SetDirty(this);
    });
  SaveManager<SaveData>::AddListener(this);
}

void BuildableController::OnEnable() {
  Component::OnEnable();
  Apply();
  Announce();
}

void BuildableController::Update() {
  Component::Update();
  if (loaded_) {
    loaded_ = false;
    // If OnEnable ran after the load, it has announced the loaded state and this compares equal,
    // so listeners hear it once.
    if (currentState != announced_) Announce();
  }
  Sleep();  // until the next load
}

void BuildableController::GetSaveState(SavedEntityData& record) { record.SetValue(kStateKey, int32_t(currentState)); }

void BuildableController::SetSaveState(SavedEntityData& record) {
  const int32_t value = record.GetValue(kStateKey, int32_t(currentState));
  // Any saved number other than 1 becomes Build; a 7, for example, does not survive as an invalid
  // state.
  currentState = value == int32_t(State::Ready) ? State::Ready : State::Build;
  Apply();
  loaded_ = true;
  Wake();
}

}  // namespace oreworks
