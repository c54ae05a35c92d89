/*
 * Claims the single instance and pays the first-run grant in Awake, then loads the save in Start,
 * so the grant is in place before any record is applied. The duplicate flag set in Awake keeps a
 * second manager from loading the save again.
 */
#include "services/GameManager.h"

#include "economy/CurrencyController.h"
#include "persistence/SaveImplementation.h"
#include "platform/prefs.h"
#include "services/HapticsManager.h"

namespace oreworks {
namespace {
constexpr const char* kFirstRunKey = "onboarding";  // 1 until the starting currencies were granted
}

void GameManager::Awake() {
  Component::Awake();
  if (GameManager* existing = Instance(); existing && existing != this) {
    duplicate_ = true;
    scene().Destroy(&gameObject());
    return;
  }
  instance_ = this;
  GrantStartingCurrencies();
  impulseSource = GetComponent<platform::CameraImpulseSource>();
}

void GameManager::Start() {
  Component::Start();
  // Destroy is deferred, so a duplicate still reaches Start in its first frame.
  if (duplicate_) return;
  if (auto* save = saveImplementation.Get()) save->LoadData();
}

void GameManager::OnDestroy() {
  Component::OnDestroy();
  // A duplicate is destroyed while the first manager lives on, so only the holder may clear the
  // reference.
  if (instance_ == this) instance_.Reset();
}

void GameManager::GrantStartingCurrencies() {
  if (prefs().GetInt(kFirstRunKey, 1) != 1) return;
  for (const IdleFramework::Ammount& grant : startingCurrencies)
    if (IdleFramework::CurrencyController* currency = grant.currency.Get()) currency->SetAmmount(grant.ammount);
  // Cleared even if entries with a null currency were skipped, so those are not granted on a later
  // run.
  prefs().SetInt(kFirstRunKey, 0);
}

oreworks::SaveManager<oreworks::SaveData>* GameManager::SaveImplementation() const { return saveImplementation.Get(); }

void GameManager::ImpactFeedback(ImpactFeedbackType type, const platform::Transform& transform) {
  if (auto* source = impulseSource.Get()) source->GenerateImpulseAt(transform.position(), glm::vec3(1, 1, 1));
  if (HapticsManager* haptics = HapticsManager::Instance()) haptics->ImpactFeedback(type);
}

}  // namespace oreworks
