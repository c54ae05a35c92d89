/*
 * Keeps the HUD in step with the economy in two ways: Update polls the level manager and the
 * currencies each frame, while event links, held from OnEnable to OnDisable, switch the level area
 * and open the popups. Gain and spend animations share one path, in which Animate filters the call
 * and finds the display, and Fly turns both ends into screen positions and tweens an icon between
 * them. The level-up button and the level info are switched together, so one replaces the other.
 */
#include "ui/InterfaceManager.h"

#include <charconv>

#include "economy/CurrencyController.h"
#include "economy/Extensions.h"
#include "economy/IdleManager.h"
#include "platform/camera.h"
#include "platform/tween.h"
#include "services/HapticsManager.h"
#include "services/SoundManager.h"
#include "ui/LevelUpPopup.h"
#include "ui/SettingsPopup.h"
#include "ui/UICurrencyController.h"

namespace IdleFramework {

namespace {
constexpr const char* kMoneyId = "money";

// Update goes through here every frame, so SetActive is called only on a real change.
void SetActiveIfDifferent(platform::GameObject& object, bool active) {
  if (object.activeSelf() != active) object.SetActive(active);
}
}  // namespace

void InterfaceManager::Awake() {
  Component::Awake();
  ToggleLevelUpButton(false);
}

void InterfaceManager::OnEnable() {
  Component::OnEnable();
  if (platform::Button* b = levelUpButton.Get())
    levelUpClickLink_.Connect(*b, b->onClick, [this] { OnLevelUpButtonClicked(); });
  // Without a popup to open, the click is not linked at all.
  if (platform::Button* b = settingsButton.Get(); b && settingsPopup)
    settingsClickLink_.Connect(*b, b->onClick, [this] { OnSettingsButtonClicked(); });
  if (IdleManager* manager = levelManager.Get()) {
    levelUpLink_.Connect(*manager, manager->onLevelUp, [this] { ToggleLevelUpButton(true); });
    // A level-up that waited across a restart fired its onLevelUp in the
    // last run: its button shows from the first frame.
    if (manager->levelLocked) ToggleLevelUpButton(true);
  }
}

// popupHiddenLink_ is not touched here; its listener disconnects itself when the popup's hide
// ends.
void InterfaceManager::OnDisable() {
  Component::OnDisable();
  levelUpClickLink_.Disconnect();
  settingsClickLink_.Disconnect();
  levelUpLink_.Disconnect();
}

void InterfaceManager::ToggleLevelUpButton(bool active) {
  if (platform::Button* b = levelUpButton.Get()) SetActiveIfDifferent(b->gameObject(), active);
  if (platform::GameObject* info = levelInfo.Get()) SetActiveIfDifferent(*info, !active);
}

void InterfaceManager::OnLevelUpButtonClicked() {
  oreworks::LevelUpPopup* popup = levelUpPopup.Get();
  if (!popup) return;
  // Linked before Show so that the end of the next animated hide is caught. By then
  // LevelUpPopup::OnWillHide has already hidden the button and called LevelUp, so levelLocked
  // tells whether another level-up is waiting.
  popupHiddenLink_.Connect(*popup, popup->onHide, [this] {
    popupHiddenLink_.Disconnect();
    // XP gained during the fade may have filled the bar again: its button stays.
    const IdleManager* manager = levelManager.Get();
    ToggleLevelUpButton(manager && manager->levelLocked);
  });
  popup->Show();
}

void InterfaceManager::OnSettingsButtonClicked() {
  if (oreworks::SettingsPopup* popup = settingsPopup.Get()) popup->Show();
}

void InterfaceManager::Update() {
  Component::Update();
  const IdleManager* manager = IdleManager::Instance();
  if (!manager) return;
  if (platform::Text* text = levelText.Get()) {
    char digits[16];
    // CurrentLevel counts from 0, so a stored 4 is shown as "5".
    const auto end = std::to_chars(digits, digits + sizeof digits, (long long)manager->CurrentLevel() + 1).ptr;
    text->SetText(std::string_view(digits, size_t(end - digits)));
  }
  // While a level-up waits the bar reads full (its XP was set back to 0 when
  // it filled).
  const float shownXp = manager->levelLocked ? manager->CurrentLevelXp() : manager->CurrentXp();
  // 30 XP of 120 fills the bar to 0.25; while a level-up waits both operands are CurrentLevelXp,
  // which gives 1.
  if (platform::Image* bar = levelProgress.Get()) bar->fillAmount = shownXp / manager->CurrentLevelXp();
  if (platform::Text* text = levelProgressText.Get()) {
    progressText_.clear();
    progressText_ += FormatCoins(shownXp);
    progressText_ += '/';
    progressText_ += FormatCoins(manager->CurrentLevelXp());
    text->SetText(progressText_);
  }
  for (const platform::Ref<UICurrencyController>& slot : currencies) {
    UICurrencyController* display = slot.Get();
    if (!display) continue;
    const CurrencyController* c = display->Currency();
    // A display without a currency is hidden as well. The separate `money` field is not part of
    // this loop.
    SetActiveIfDifferent(display->gameObject(), c && c->CurrentAmmount() > 0);
  }
}

UICurrencyController* InterfaceManager::FindDisplay(const CurrencyController& currency) const {
  // Money is answered from its own field without searching the list, so the result is null when
  // that field is unset.
  if (currency.Id() == kMoneyId) return money.Get();
  for (const platform::Ref<UICurrencyController>& slot : currencies) {
    UICurrencyController* display = slot.Get();
    if (!display) continue;
    const CurrencyController* shown = display->Currency();
    if (shown && shown->Id() == currency.Id()) return display;
  }
  return nullptr;
}

void InterfaceManager::AnimateParticleGain(CurrencyController* currency, float ammount,
                                           const platform::Transform& origin) {
  Animate(currency, ammount, origin, true);
}

void InterfaceManager::AnimateParticleSpend(CurrencyController* currency, float ammount,
                                            const platform::Transform& target) {
  Animate(currency, ammount, target, false);
}

void InterfaceManager::Animate(CurrencyController* currency, float ammount, const platform::Transform& place,
                               bool gain) {
  if (ammount == 0) return;
  // A reference, so that storing the new time below updates the member of this direction only.
  float& last = gain ? gainAnimationTime : spendAnimationTime;
  const float now = float(time().time);
  // With a delay of 0.14, after a flight at 10.00 a call at 10.10 is dropped and one at 10.15 goes
  // ahead.
  if (now - last < currencyAnimationMinDelay) return;
  last = now;
  const UICurrencyController* display = currency ? FindDisplay(*currency) : nullptr;
  if (!display) return;
  if (gain) {
    Fly(place, display->transform(), *display, "coin_gain");
  } else {
    // No landing sound is passed, because a spend is heard as it leaves the display.
    Fly(display->transform(), place, *display, nullptr);
    oreworks::SoundManager::Play("coin_spend");
  }
  if (oreworks::HapticsManager* haptics = oreworks::HapticsManager::Instance()) haptics->DefaultFeedback();
}

void InterfaceManager::Fly(const platform::Transform& from, const platform::Transform& to,
                           const UICurrencyController& display, const char* landingSound) {
  platform::GameObject* canvas = mainCanvas.Get();
  if (!canvas || !currencyParticleTemplate) return;
  const glm::vec3 start = ScreenPosition(from);
  const glm::vec3 end = ScreenPosition(to);
  platform::GameObject* icon = scene().Instantiate(currencyParticleTemplate, &canvas->transform());
  if (!icon) return;
  // The search includes inactive children, and the template's own sprite stays when the display
  // has no currency.
  if (platform::Image* image = icon->GetComponentInChildren<platform::Image>(true))
    if (const CurrencyController* c = display.Currency()) image->sprite = c->Icon();
  icon->transform().SetPosition(start);
  // The landing callback runs later, so it holds a Ref and checks that the icon still exists
  // before destroying it.
  const platform::Ref<platform::GameObject> flying = icon;
  platform::Tweens::Move(icon->transform(), end, kFlyDuration)
      .SetEase(platform::Ease::InOutQuad)
      .OnComplete([flying, landingSound] {
        if (landingSound) oreworks::SoundManager::Play(landingSound);
        if (platform::GameObject* o = flying.Get()) o->scene().Destroy(o);
      });
}

glm::vec3 InterfaceManager::ScreenPosition(const platform::Transform& place) const {
  const glm::vec3 world = place.position();
  // A rectangle's position already is in screen pixels on the overlay canvas; projecting it
  // through the camera would move it.
  if (platform::RectTransform::Find(place.gameObject())) return world;
  const platform::Camera* camera = platform::Camera::main(scene());
  // Without a main camera there is no projection, and the world position is used unchanged.
  if (!camera) return world;
  const glm::vec3 screen = camera->WorldToScreenPoint(world);
  return {screen.x, screen.y, 0};
}

}  // namespace IdleFramework
