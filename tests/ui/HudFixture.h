/*
 * Assembles a whole HUD scene for UI tests, which act through its buttons, currencies and level
 * manager and look at the resulting texts, positions and active flags. The constructor clears the
 * managers' state and calls Build(), which restarts the scene, creates the objects and wires them
 * in order of need: economy, camera, canvas, displays, then popups. The results are kept in plain
 * pointer members. A test may call Build() again to play a restart, and must then read the members
 * afresh, since pointers copied earlier refer to the previous scene.
 */
#pragma once
// The HUD on the reference phone screen (1080 × 1920, canvas scale 1): a
// level manager (120 XP per level), money and coal, the game manager that
// hands out the HUD, a main camera, an event system, the level area, the
// money and coal displays, the level-up and settings popups and the flying
// icon template. Built anew by Build() (a "restart" with the same preferences).
#include <gtest/gtest.h>

#include <glm/vec3.hpp>

#include <memory>

#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "economy/LevelModifierController.h"
#include "platform/camera.h"
#include "platform/haptics.h"
#include "platform/scene.h"
#include "platform/sprites.h"
#include "platform/ui.h"
#include "services/GameManager.h"
#include "services/HapticsManager.h"
#include "services/SoundManager.h"
#include "support/SceneFixture.h"
#include "ui/InterfaceManager.h"
#include "ui/LevelUpPopup.h"
#include "ui/SettingsPopup.h"
#include "ui/UICurrencyController.h"

namespace ui_tests {

// A popup under `canvas`: a full-screen overlay group with a close button.
template <class Popup>
Popup* MakePopup(platform::Scene& s, platform::GameObject& canvas, const char* name) {
  // The group sits on the root and the close button below it, so the popup can treat backdrop and
  // button as one. The returned component belongs to the scene.
  platform::GameObject* root = s.CreateGameObject(name, &canvas.transform());
  platform::RectTransform::Of(*root).Stretch();
  root->AddComponent<platform::Image>();  // the backdrop that swallows touches while shown
  auto* group = root->AddComponent<platform::CanvasGroup>();
  platform::GameObject* close = s.CreateGameObject("Close", &root->transform());
  close->AddComponent<platform::Image>();
  auto* popup = root->AddComponent<Popup>();
  popup->overlay = group;
  popup->closeButton = close->AddComponent<platform::Button>();
  return popup;
}

class HudFixture : public testing_support::SceneFixture {
 protected:
  static constexpr glm::vec2 kMoneyDisplay{200, 1800};  // pixels
  static constexpr glm::vec2 kCoalDisplay{200, 1700};   // pixels

  // The managers' state outlives a scene, so whatever an earlier test in the same process left is
  // cleared before the first Build().
  HudFixture() {
    oreworks::HapticsManager::ResetApplicationState();
    oreworks::SoundManager::ResetApplicationState();
    Build();
  }
  ~HudFixture() override {
    // The scene goes first, so its objects are destroyed while the managers' state still stands;
    // the resets then clean up for the next test.
    scene.reset();
    oreworks::HapticsManager::ResetApplicationState();
    oreworks::SoundManager::ResetApplicationState();
  }

  // Clears the managers' state but leaves the preferences alone, so after a restart a haptics or
  // sound choice has to come back from what was saved.
  void OnRestart() override {
    oreworks::HapticsManager::ResetApplicationState();
    oreworks::SoundManager::ResetApplicationState();
  }

  void Build() {
    Restart();
    scene->Build([&](platform::Scene& s) {
      manager = s.CreateGameObject("Level")->AddComponent<IdleFramework::IdleManager>();
      auto* need = s.CreateGameObject("Need")->AddComponent<IdleFramework::LevelModifierController>();
      // A base of 120 with no increase keeps the need the same on each level: 30 XP fill a quarter
      // of the bar and 120 XP fill it.
      need->baseModifier = 120;
      need->modifierIncrease = 0;
      manager->levelModifier = need;
      money = MakeCurrency(s, "money", "coin");
      coal = MakeCurrency(s, "coal", "coal");
      manager->currencies = {money, coal};
      game = s.CreateGameObject("Game")->AddComponent<oreworks::GameManager>();

      platform::GameObject* eye = s.CreateGameObject("Camera");
      eye->SetTag("MainCamera");
      // Ten units back from the origin, so that the world point {0, 0, 0} lands on the screen
      // centre (540, 960), which the icon flight tests rely on.
      eye->transform().SetPosition({0, 0, -10});
      camera = eye->AddComponent<platform::Camera>();
      camera->SetPixelSize(1080, 1920);
      s.CreateGameObject("EventSystem")->AddComponent<platform::EventSystem>();

      canvas = s.CreateGameObject("Canvas");
      canvas->SetLayer(platform::Layers::NameToLayer("UI"));
      canvas->AddComponent<platform::Canvas>();
      hud = canvas->AddComponent<IdleFramework::InterfaceManager>();
      hud->mainCanvas = canvas;
      hud->levelManager = manager;
      game->interfaceManager = hud;

      // MakeDisplay() parents to the canvas member, so these calls must follow its assignment
      // above.
      moneyDisplay = MakeDisplay(s, "money", kMoneyDisplay);
      coalDisplay = MakeDisplay(s, "coal", kCoalDisplay);
      // A display listed in currencies is hidden while its amount is zero; money has its own field
      // and stays visible.
      hud->money = moneyDisplay;
      hud->currencies = {coalDisplay};

      levelInfo = s.CreateGameObject("LevelInfo", &canvas->transform());
      platform::RectTransform::Of(*levelInfo);
      hud->levelText = s.CreateGameObject("Level", &levelInfo->transform())->AddComponent<platform::Text>();
      hud->levelProgress = s.CreateGameObject("Bar", &levelInfo->transform())->AddComponent<platform::Image>();
      hud->levelProgressText = s.CreateGameObject("Xp", &levelInfo->transform())->AddComponent<platform::Text>();
      hud->levelInfo = levelInfo;
      platform::GameObject* levelUp = s.CreateGameObject("LevelUp", &canvas->transform());
      levelUp->AddComponent<platform::Image>();
      levelUpButton = levelUp->AddComponent<platform::Button>();
      hud->levelUpButton = levelUpButton;
      platform::GameObject* settings = s.CreateGameObject("Settings", &canvas->transform());
      settings->AddComponent<platform::Image>();
      settingsButton = settings->AddComponent<platform::Button>();
      hud->settingsButton = settingsButton;

      levelUpPopup = MakePopup<oreworks::LevelUpPopup>(s, *canvas, "LevelUpPopup");
      settingsPopup = MakePopup<oreworks::SettingsPopup>(s, *canvas, "SettingsPopup");
      hud->levelUpPopup = levelUpPopup;
      hud->settingsPopup = settingsPopup;

      // The name Icon and the place directly under the given parent matter: Icons() and LastIcon()
      // find the flying icons by them.
      hud->currencyParticleTemplate = {"Icon", [](platform::Scene& scene, platform::Transform* parent) {
                                         platform::GameObject* icon = scene.CreateGameObject("Icon", parent);
                                         platform::RectTransform::Of(*icon).SetSizeDelta({64, 64});
                                         platform::GameObject* art = scene.CreateGameObject("Art", &icon->transform());
                                         art->AddComponent<platform::Image>();
                                         return icon;
                                       }};
    });
  }

  // The flying icons on the canvas now.
  int Icons() const {
    // Only direct children are looked at, since each display also has a child named Icon one level
    // deeper. An icon already marked for destruction can still be in the list and is not counted.
    int n = 0;
    for (const platform::Transform* child : canvas->transform().children())
      n += child->gameObject().name() == "Icon" && !child->gameObject().IsDestroyRequested();
    return n;
  }
  platform::GameObject* LastIcon() const {
    // The last match in child order wins, and the result is null when there is none. Unlike
    // Icons(), this also returns an icon marked for destruction.
    platform::GameObject* last = nullptr;
    for (platform::Transform* child : canvas->transform().children())
      if (child->gameObject().name() == "Icon") last = &child->gameObject();
    return last;
  }

  // A world object at `position` (world units).
  platform::Transform& WorldPlace(const glm::vec3& position) {
    platform::GameObject* place = Create("Place");
    place->transform().SetPosition(position);
    return place->transform();
  }

  // Non-owning: the objects belong to the scene, and Build() assigns these members again each
  // time.
  IdleFramework::IdleManager* manager = nullptr;
  IdleFramework::CurrencyController* money = nullptr;
  IdleFramework::CurrencyController* coal = nullptr;
  oreworks::GameManager* game = nullptr;
  platform::Camera* camera = nullptr;
  platform::GameObject* canvas = nullptr;
  IdleFramework::InterfaceManager* hud = nullptr;
  IdleFramework::UICurrencyController* moneyDisplay = nullptr;
  IdleFramework::UICurrencyController* coalDisplay = nullptr;
  platform::GameObject* levelInfo = nullptr;
  platform::Button* levelUpButton = nullptr;
  platform::Button* settingsButton = nullptr;
  oreworks::LevelUpPopup* levelUpPopup = nullptr;
  oreworks::SettingsPopup* settingsPopup = nullptr;

 private:
  static IdleFramework::CurrencyController* MakeCurrency(platform::Scene& s, const char* id, const char* icon) {
    auto* c = s.CreateGameObject(id)->AddComponent<IdleFramework::CurrencyController>();
    c->id = c->prefix = id;
    c->icon = platform::Sprites::Get(icon);
    return c;
  }
  IdleFramework::UICurrencyController* MakeDisplay(platform::Scene& s, const char* id, glm::vec2 at) {
    platform::GameObject* root = s.CreateGameObject(id, &canvas->transform());
    platform::RectTransform& rect = platform::RectTransform::Of(*root);
    // With both anchors in the lower left corner the position is a pixel offset from that corner,
    // so {200, 1800} lies 120 pixels below the top of the 1920 high screen.
    rect.SetAnchors({0, 0}, {0, 0});
    rect.SetAnchoredPosition(at);
    auto* display = root->AddComponent<IdleFramework::UICurrencyController>();
    display->currencyId = id;
    display->icon = s.CreateGameObject("Icon", &root->transform())->AddComponent<platform::Image>();
    display->label = s.CreateGameObject("Label", &root->transform())->AddComponent<platform::Text>();
    return display;
  }
};

}  // namespace ui_tests
