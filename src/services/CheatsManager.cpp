/*
 * Runs a cheat menu whose buttons add money, wipe the stored values, unlock parts of the world,
 * grant experience and move the player. Awake either removes the whole object, when cheats are
 * off, or wires each button to one of the methods below. Those methods look up the managers and
 * scene objects they need at the moment of the click, and do nothing when these are missing.
 */
#include "services/CheatsManager.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "persistence/CheatsSaveImplementation.h"
#include "persistence/SaveManager.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "player/PlayerController.h"
#include "services/GameManager.h"
#include "services/GameSettings.h"
#include "services/HapticsManager.h"
#include "world/BuildController.h"
#include "world/BuildableController.h"
#include "world/TileController.h"

namespace oreworks {

void CheatsManager::Awake() {
  Component::Awake();
  const GameSettings* settings = GameSettings::Instance();
  // Missing settings count as cheats being off. The return matters, since the rest would go on to
  // load data and connect buttons for an object that has just been given up for destruction.
  if (!settings || !settings->enableCheats) {
    scene().Destroy(&gameObject());
    return;
  }
  if (CheatsSaveImplementation* save = saveManager.Get()) save->LoadData();
  Hide();

  // A button that is not set is skipped, so a menu may leave some out. The connections are kept in
  // links_.
  const auto bind = [this](const platform::Ref<platform::Button>& ref, std::function<void()> action) {
    platform::Button* button = ref.Get();
    if (!button) return;
    links_.emplace_back();
    links_.back().Connect(*button, button->onClick, std::move(action));
  };
  bind(openButton, [this] { Show(); });
  bind(closeButton, [this] { Hide(); });
  bind(addMoneyButton, [this] { AddMoney(); });
  bind(resetButton, [this] { ResetGame(); });
  bind(uiButton, [this] { ToggleUI(); });
  bind(unlockTilesButton, [this] { UnlockTiles(); });
  bind(unlockBuildingsButton, [this] { UnlockWithTag("Building"); });
  bind(unlockHousesButton, [this] { UnlockWithTag("House"); });
  bind(unlockBridgesButton, [this] { UnlockWithTag("Bridge"); });
  bind(nextLevelButton, [this] { GrantXpToNextLevel(); });
  for (const RegionJump& jump : regionButtons) {
    // Copied so that the stored action carries its own position and does not depend on the loop
    // variable.
    const glm::vec3 to = jump.position;
    bind(jump.button, [this, to] { MovePlayerTo(to); });
  }
}

// Returns a value only when the whole text is one finite number that also fits a float. "12abc"
// fails because parsing stops before the end, "1e400" sets ERANGE, and "inf" or "nan" parse but
// are not finite.
std::optional<float> CheatsManager::MoneyToAdd() const {
  const platform::InputField* field = moneyToAddField.Get();
  if (!field) return std::nullopt;
  const std::string& text = field->text();
  if (text.empty()) return std::nullopt;
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
  // reject a good number.
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || errno == ERANGE) return std::nullopt;
  const float amount = float(value);
  // The float is tested separately because a number such as 1e39 is finite as a double yet too
  // large for a float.
  if (!std::isfinite(value) || !std::isfinite(amount)) return std::nullopt;
  return amount;
}

void CheatsManager::Show() {
  active = true;
  if (platform::GameObject* panel = canvas.Get()) panel->SetActive(true);
}

void CheatsManager::Hide() {
  active = false;
  if (platform::GameObject* panel = canvas.Get()) panel->SetActive(false);
}

// The same amount goes to each currency in the list; text that MoneyToAdd refuses changes nothing.
void CheatsManager::AddMoney() {
  const std::optional<float> amount = MoneyToAdd();
  IdleFramework::IdleManager* levels = IdleFramework::IdleManager::Instance();
  if (!amount || !levels) return;
  for (const auto& ref : levels->Currencies())
    if (IdleFramework::CurrencyController* currency = ref.Get()) currency->AddAmmount(*amount);
}

// Saving is stopped before the load is requested, and the stored values are deleted in the load's
// callback. The callback captures the scene and not this manager, so it does not need the manager
// to outlive the load. Deleting has to come before ReadStoredChoice, which would otherwise find
// the old value.
void CheatsManager::ResetGame() {
  std::vector<SaveManagerBase*> managers;
  scene().FindObjectsOfType(managers, true);
  for (SaveManagerBase* manager : managers) manager->StopSaving();
  platform::Scene& s = scene();
  s.LoadScene(0, [&s] {
    s.prefs().DeleteAll();
    platform::Log::Info("[CheatsManager::ResetGame] every stored value deleted");
    // The haptics manager lives across the load: it forgets the old choice too.
    if (HapticsManager* haptics = HapticsManager::Instance()) haptics->ReadStoredChoice();
  });
}

// The objects are set from one shared flag and not flipped one by one, so they end up in the same
// state even if they differed before.
void CheatsManager::ToggleUI() {
  uiActive = !uiActive;
  for (const auto& ref : toggleUiObjects)
    if (platform::GameObject* object = ref.Get()) object->SetActive(uiActive);
}

void CheatsManager::UnlockTiles() {
  std::vector<TileController*> tiles;
  scene().FindObjectsOfType(tiles, true);
  for (TileController* tile : tiles) tile->Unlocked(true);
}

// The tag is checked on the BuildableController found from the site through its parents, not on
// the site itself. A match is put in the Ready state first and then completed.
void CheatsManager::UnlockWithTag(std::string_view tag) {
  std::vector<BuildController*> sites;
  scene().FindObjectsOfType(sites, true);
  for (BuildController* site : sites) {
    BuildableController* buildable = site->GetComponentInParent<BuildableController>(true);
    if (!buildable || !buildable->gameObject().CompareTag(tag)) continue;
    buildable->CurrentState(BuildableController::State::Ready);
    site->BuildComplete(false);
  }
}

void CheatsManager::GrantXpToNextLevel() {
  IdleFramework::IdleManager* levels = IdleFramework::IdleManager::Instance();
  if (!levels || levels->levelLocked) return;
  // With 100 needed and 35 held, 65 is added. A zero, negative or non-finite difference adds
  // nothing.
  const float missing = levels->CurrentLevelXp() - levels->CurrentXp();
  if (std::isfinite(missing) && missing > 0) levels->AddXp(missing);
}

void CheatsManager::MovePlayerTo(const glm::vec3& position) {
  GameManager* game = GameManager::Instance();
  PlayerController* player = game ? game->Player().Get() : nullptr;
  if (!player) return;
  player->transform().SetPosition(position);
}

}  // namespace oreworks
