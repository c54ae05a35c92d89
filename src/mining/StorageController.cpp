/*
 * Holds ore between the workers and the player. Workers fill the entries through
 * AddAvailableAmmount, and OnInteraction empties them into the currencies while the player stands
 * there. Both mark the save dirty, and the two save-state methods copy the same entries to and
 * from the record. Update derives unlocking, worker visibility and labels afresh each frame, so no
 * event has to announce a changed level or amount. Awake must run first, because it makes the
 * entries and the record keys.
 */
#include "mining/StorageController.h"

#include <bit>

#include <algorithm>
#include <cstdio>

#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "economy/UpgradeController.h"
#include "economy/UpgradeModifierController.h"
#include "mining/WorkerController.h"
#include "persistence/SaveData.h"
#include "persistence/SaveManager.h"
#include "platform/ui.h"
#include "services/GameManager.h"
#include "ui/InterfaceManager.h"
#include "ui/StoragePopup.h"
#include "ui/UpgradeLabels.h"
#include "world/BuildController.h"
#include "world/BuildableController.h"

namespace oreworks {

using IdleFramework::Ammount;
using IdleFramework::CurrencyController;
using IdleFramework::UpgradeController;

namespace {
constexpr std::string_view kKeyPrefix = "storage_";
}

bool StorageController::Built() const {
  const BuildableController* b = site.Get();
  return !b || b->IsReady();
}

// Reads upgrade levels rather than the workers' active flags, which Update sets from those levels
// only later in the frame.
bool StorageController::InUse() const {
  for (const auto* u : {worker1Upgrade.Get(), worker2Upgrade.Get(), worker3Upgrade.Get()})
    if (u && u->CurrentLevel() > 0) return true;
  for (const Ammount& entry : ammounts)
    if (entry.ammount > 0) return true;
  return false;
}

float StorageController::Capacity() const {
  const IdleFramework::UpgradeModifierController* m = capacityModifier.Get();
  // Without a modifier the capacity is 0, so CanAddAnyAmmount refuses every ore.
  return m ? UpgradeLabels::RoundHalfEven(m->CurrentModifier()) : 0.f;
}

// Matches by id, not by pointer; the index found in currencies is also the index into ammounts, so
// both arrays must keep the same order.
Ammount* StorageController::Entry(const CurrencyController* currency) {
  if (!currency) return nullptr;
  for (size_t i = 0; i < kOreCount; ++i)
    if (currencies[i] == currency->Id()) return &ammounts[i];
  return nullptr;
}

const Ammount* StorageController::Entry(std::string_view currencyId) const {
  for (size_t i = 0; i < kOreCount; ++i)
    if (currencies[i] == currencyId) return &ammounts[i];
  return nullptr;
}

float StorageController::Held(std::string_view currencyId) const {
  const Ammount* entry = Entry(currencyId);
  return entry ? entry->ammount : 0.f;
}

float StorageController::AddAvailableAmmount(CurrencyController* currency, float ammount) {
  Ammount* entry = Entry(currency);
  if (!entry) return ammount;
  // Held above a lowered capacity leaves no room rather than a negative one.
  const float room = std::max(0.f, Capacity() - entry->ammount);
  // With capacity 12, 10 held and 5 offered, room is 2: 2 are stored and 3 go back to the caller.
  const float stored = std::min(ammount, room);
  entry->ammount += stored;
  SaveManager<SaveData>::SetDirty(this);
  return ammount - stored;
}

bool StorageController::CanAddAnyAmmount(CurrencyController* currency, float /*ammount*/) const {
  const Ammount* entry = currency ? Entry(currency->Id()) : nullptr;
  // Any room at all is enough: at capacity 12 a holding of 11 accepts a load of 5, and
  // AddAvailableAmmount then returns 4.
  return entry && entry->ammount < Capacity();
}

void StorageController::GetSaveState(SavedEntityData& record) {
  for (size_t i = 0; i < kOreCount; ++i) record.SetValue(keys_[i], ammounts[i].ammount);
}

void StorageController::SetSaveState(SavedEntityData& record) {
  // Amounts are taken as recorded, without clamping to Capacity.
  for (size_t i = 0; i < kOreCount; ++i) ammounts[i].ammount = record.GetValue(keys_[i], ammounts[i].ammount);
}

void StorageController::Awake() {
  InteractionController::Awake();
  const IdleFramework::IdleManager* levels = IdleFramework::IdleManager::Instance();
  for (size_t i = 0; i < kOreCount; ++i) {
    ammounts[i] = {levels ? levels->GetCurrency(currencies[i]) : nullptr, 0.f};
    keys_[i] = std::string(kKeyPrefix) + currencies[i];
  }
  // Registered after the loop, so that a save state read or written from here on finds the keys
  // and entries ready.
  SaveManager<SaveData>::AddListener(this);
  UpgradeController* upgrades[] = {worker1Upgrade.Get(), worker2Upgrade.Get(), worker3Upgrade.Get(),
                                   capacityUpgrade.Get()};
  // Each upgrade uses the link at its own index; a missing upgrade leaves its link unconnected.
  for (size_t i = 0; i < upgradeLinks_.size(); ++i)
    if (UpgradeController* u = upgrades[i])
      upgradeLinks_[i].Connect(*u, u->onUpgrade,
                               [this](UpgradeController&) { scene().Instantiate(upgradeFxTemplate, &transform()); });
}

void StorageController::Update() {
  InteractionController::Update();
  // Comes before Built() is read, so that a site completed here can already count in this frame.
  if (BuildableController* b = site.Get(); b && !b->IsReady() && InUse())
    if (BuildController* build = b->buildController.Get()) build->BuildComplete(false);
  const bool built = Built();
  const platform::Ref<UpgradeController>* upgrades[] = {&worker1Upgrade, &worker2Upgrade, &worker3Upgrade};
  const platform::Ref<WorkerController>* workers[] = {&worker1, &worker2, &worker3};
  for (size_t i = 0; i < 3; ++i) {
    UpgradeController* u = upgrades[i]->Get();
    WorkerController* w = workers[i]->Get();
    if (!u || !w) continue;
    u->UnlockedSelf(built && w->Unlockable());
    platform::GameObject& object = w->gameObject();
    // Hiring depends on the level alone, so a hired worker stays active even if its mines are no
    // longer open.
    const bool hired = u->CurrentLevel() > 0;
    if (object.activeSelf() != hired) object.SetActive(hired);
  }
  const float capacity = Capacity();
  WriteLabel(currencyLabel1.Get(), written_[0], Held("copper_ore"), capacity);
  WriteLabel(currencyLabel2.Get(), written_[1], Held("coal"), capacity);
  WriteLabel(currencyLabel3.Get(), written_[2], Held("iron_ore"), capacity);
}

void StorageController::WriteLabel(platform::WorldText* label, Written& written, float held, float capacity) {
  if (!label) return;
  // The amounts are compared as bit patterns, which makes an unchanged NaN count as equal instead
  // of forcing a rewrite every frame.
  const Written now{label, label->textVersion(), std::bit_cast<uint32_t>(held), std::bit_cast<uint32_t>(capacity)};
  if (now.label == written.label && now.textVersion == written.textVersion && now.heldBits == written.heldBits &&
      now.capacityBits == written.capacityBits)
    return;
  char text[64];
  // %g keeps six significant digits and drops trailing zeros: 2.5 of 12 reads "2.5/12", while
  // 1234567 reads "1.23457e+06".
  const int n = std::snprintf(text, sizeof text, "%g/%g", double(held), double(capacity));
  // snprintf returns the full length even when it had to cut the text, hence the limit of 63
  // characters.
  if (n > 0) label->SetText(std::string_view(text, std::min(size_t(n), sizeof text - 1)));
  written = now;
  // Read again after SetText, so that this write is not taken for a foreign change in the next
  // frame.
  written.textVersion = label->textVersion();
}

void StorageController::OnInteraction() {
  InteractionController::OnInteraction();
  GameManager* game = GameManager::Instance();
  IdleFramework::InterfaceManager* hud = game ? game->InterfaceManager().Get() : nullptr;
  bool moved = false;
  for (Ammount& entry : ammounts) {
    CurrencyController* currency = entry.currency.Get();
    // An entry without a currency keeps its ore, since there is nothing to credit.
    if (entry.ammount <= 0 || !currency) continue;
    if (hud) hud->AnimateParticleGain(currency, entry.ammount, transform());
    currency->AddAmmount(entry.ammount);
    ammountPassedOn += entry.ammount;
    entry.ammount = 0;
    moved = true;
  }
  SaveManager<SaveData>::SetDirty(this);
  // The player has been paid at once; the storage's record follows at once
  // too, so a crash in between cannot pay the same ore twice.
  if (moved && game)
    if (auto* save = game->SaveImplementation()) save->SaveData();

  StoragePopup* popup = StoragePopup::Instance();
  // The flag limits scheduling to once per stay. With no popup instance it stays false, so the
  // next frame tries again.
  if (showPopup || !popup) return;
  showPopup = true;
  popup->Storage(this);
  // Held as a Ref because the popup may be destroyed during the delay; the call then does nothing.
  const platform::Ref<StoragePopup> target(popup);
  openPopupDelay = platform::Tweens::DelayedCall(kOpenPopupDelay, [target] {
                     if (StoragePopup* p = target.Get()) p->Show();
                   }).SetLink(&gameObject());
}

void StorageController::OnInteractionEnd() {
  InteractionController::OnInteractionEnd();
  if (StoragePopup* popup = StoragePopup::Instance()) popup->Hide();
  showPopup = false;
  // Killing the delayed call keeps the popup from opening after the player has left.
  if (openPopupDelay) openPopupDelay.Kill();
  openPopupDelay = {};
}

}  // namespace oreworks
