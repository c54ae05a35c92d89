#pragma once
// InterfaceManager: the HUD. It drives the level area each frame, opens the
// level-up and settings popups, hides ore displays while their amount is 0,
// and plays the currency fly animations: one icon flies from a place in the
// world to the currency's display on a gain, or from the display to the
// world on a spend. Other systems reach it as GameManager's InterfaceManager.
//
// Each frame, with the live level manager (nothing without one):
//   levelText         ← CurrentLevel + 1 (levels count from 0, labels from 1)
//   levelProgress     fill ← CurrentXp / CurrentLevelXp (full while a level-up waits)
//   levelProgressText ← FormatCoins(CurrentXp) + "/" + FormatCoins(CurrentLevelXp)
//                       (the need over the need while a level-up waits)
//   every display in `currencies`: active exactly while CurrentAmmount > 0
//
// The level area shows `levelInfo`, or `levelUpButton` while a level-up
// waits:
// | moment                                     | shown          |
// |--------------------------------------------|----------------|
// | creation                                   | levelInfo      |
// | enabled while a level-up waits (restart)   | level-up button|
// | levelManager's onLevelUp (XP bar full)     | level-up button|
// | the button clicked: a one-shot onHide      | level-up button|
// | listener is put on the popup, popup shown  |                |
// | the popup begins an animated hide          | levelInfo (the |
// |                                            | popup levels up)|
// | the popup's fade ends: the listener removes| levelInfo, or  |
// | itself and hides the button again, unless  | the button when|
// | the bar filled again during the fade       | it filled again|
//
// Fly animations (AnimateParticleGain / AnimateParticleSpend):
// - an amount of 0 shows nothing and leaves the throttle alone;
// - at most one per currencyAnimationMinDelay seconds per direction, on the
//   engine's frame clock (the game speed does not change it); calls inside
//   the delay are dropped, not queued, and a gain never blocks a spend;
// - one icon per call whatever the amount, a copy of currencyParticleTemplate
//   under mainCanvas whose first image shows the currency's icon;
// - it moves in a straight line over kFlyDuration (InOutQuad) between the two
//   places, each the world position of a UI rectangle as it is (screen
//   pixels on the overlay canvas) or, for a world object, its screen point
//   through the main camera; the end is fixed when the flight starts; the
//   icon is destroyed when it lands;
// - each flight plays the haptics manager's DefaultFeedback, and a sound:
//   "coin_spend" as a spend leaves the display, "coin_gain" as a gain lands.
#include <string>
#include <vector>

#include "economy/EventLink.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace oreworks {
class LevelUpPopup;
class SettingsPopup;
}  // namespace oreworks

namespace IdleFramework {

class CurrencyController;
class IdleManager;
class UICurrencyController;

class InterfaceManager : public platform::Component {
 public:
  static constexpr float kFlyDuration = 0.65f;  // tween-clock seconds of one icon's flight

  // --- configuration (scene) ---
  platform::Ref<platform::GameObject> mainCanvas;               // the overlay canvas the icons fly on
  platform::Ref<platform::Button> settingsButton;               // opens the settings popup; optional
  platform::Ref<oreworks::SettingsPopup> settingsPopup;         // optional
  platform::Ref<UICurrencyController> money;                    // the display of "money"
  std::vector<platform::Ref<UICurrencyController>> currencies;  // the other displays (ores)
  platform::Ref<platform::Text> levelText;                      // the level number
  platform::Ref<platform::Image> levelProgress;                 // the XP bar (fill amount)
  platform::Ref<platform::Text> levelProgressText;              // "xp/needed"
  platform::Ref<platform::GameObject> levelInfo;                // group of the level text and bar
  platform::Ref<platform::Button> levelUpButton;                // shown instead of levelInfo while a level-up waits
  platform::Ref<oreworks::LevelUpPopup> levelUpPopup;           // opened by levelUpButton
  platform::Prefab currencyParticleTemplate;                    // the flying icon; holds an image in its hierarchy
  float currencyAnimationMinDelay = 0.14f;                      // frame-clock seconds between two flights per direction
  // The level manager whose onLevelUp shows the level-up button. The scene
  // sets it (the content layer passes IdleManager::Instance()); while unset
  // nothing shows the button. Linked while the HUD is enabled.
  platform::Ref<IdleManager> levelManager;

  // --- run-time ---
  float gainAnimationTime = 0;   // frame-clock seconds at which the last gain flight started
  float spendAnimationTime = 0;  // the same for spends

  // Shows the level-up button and hides levelInfo when `active`, the reverse otherwise.
  void ToggleLevelUpButton(bool active);
  // A gain flight from `origin` (the storage, the trade post) to the display of `currency`.
  void AnimateParticleGain(CurrencyController* currency, float ammount, const platform::Transform& origin);
  // A spend flight from the display of `currency` to `target` (the trade post, the construction site).
  void AnimateParticleSpend(CurrencyController* currency, float ammount, const platform::Transform& target);
  // "money" → `money`; otherwise the first of `currencies` whose currency has
  // the same Id; null when there is none.
  UICurrencyController* FindDisplay(const CurrencyController& currency) const;

  void Awake() override;      // ToggleLevelUpButton(false)
  void OnEnable() override;   // links the buttons' clicks and the level manager's onLevelUp
  void OnDisable() override;  // unlinks them
  void Update() override;     // the level area and the ore displays (see above)

 private:
  // The shared steps of the two animations: zero amount, throttle, display,
  // icon, flight, haptics.
  void Animate(CurrencyController* currency, float ammount, const platform::Transform& place, bool gain);
  // `landingSound` (may be null) plays when the icon arrives.
  void Fly(const platform::Transform& from, const platform::Transform& to, const UICurrencyController& display,
           const char* landingSound);
  // A UI rectangle's world position as it is; a world object's screen point
  // through the main camera, in the canvas plane (z = 0).
  glm::vec3 ScreenPosition(const platform::Transform& place) const;
  void OnLevelUpButtonClicked();
  void OnSettingsButtonClicked();

  EventLink<> levelUpClickLink_;
  EventLink<> settingsClickLink_;
  EventLink<> levelUpLink_;      // levelManager's onLevelUp
  EventLink<> popupHiddenLink_;  // the one-shot onHide listener of the level-up popup
  std::string progressText_;     // reused every frame, so the level area allocates nothing
};

}  // namespace IdleFramework
