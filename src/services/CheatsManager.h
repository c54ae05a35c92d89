#pragma once
// CheatsManager: the designer's cheat panel. It exists only while the
// settings asset enables cheats (GameSettings; `--cheats` turns them on for
// one run): otherwise it removes its own object at creation and nothing of it
// can be reached.
//
// | button            | effect                                                               |
// |-------------------|----------------------------------------------------------------------|
// | open / close      | shows / hides the panel                                              |
// | add money         | adds the amount typed in the field to every currency (finite only)   |
// | reset             | wipes all progress and reloads the scene: the next frame is a first run |
// | interface         | hides every listed interface object, next press shows them all       |
// | unlock tiles      | unlocks every tile                                                   |
// | unlock buildings, | completes, without animation, every construction site whose          |
// | houses, bridges   | buildable carries the tag "Building", "House" or "Bridge"            |
// | next level        | grants the XP still missing to the next level                        |
// | region buttons    | moves the player to that region's first tile                         |
//
// The reset stops every save manager first and deletes the stored values at
// the scene-load point, after the old scene is destroyed and before the new
// one is built, so no save, currency or tile write of the old game made in
// the rest of the frame survives it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "economy/EventLink.h"
#include "platform/event.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace oreworks {

class CheatsSaveImplementation;

class CheatsManager : public platform::Component {
 public:
  // A "jump to region" button and where it takes the player.
  struct RegionJump {
    platform::Ref<platform::Button> button;
    glm::vec3 position{0, 0, 0};  // world units: the region's first tile
  };

  // --- configuration (scene) ---
  platform::Ref<CheatsSaveImplementation> saveManager;
  bool active = false;
  platform::Ref<platform::GameObject> canvas;  // the panel
  platform::Ref<platform::Button> openButton, closeButton, resetButton;
  platform::Ref<platform::InputField> moneyToAddField;
  platform::Ref<platform::Button> addMoneyButton;
  platform::Ref<platform::Button> uiButton;
  std::vector<platform::Ref<platform::GameObject>> toggleUiObjects;
  platform::Ref<platform::Button> unlockTilesButton, unlockBuildingsButton, unlockBridgesButton, unlockHousesButton;
  bool uiActive = true;
  platform::Ref<platform::Button> nextLevelButton;
  std::vector<RegionJump> regionButtons;

  // The field's text as a finite number; empty for anything else ("", "abc", "nan", "inf", "1e99").
  std::optional<float> MoneyToAdd() const;

  void Show();
  void Hide();
  void AddMoney();
  void ResetGame();
  void ToggleUI();
  void UnlockTiles();
  void UnlockWithTag(std::string_view tag);
  void GrantXpToNextLevel();
  void MovePlayerTo(const glm::vec3& position);

  void Awake() override;

 private:
  std::vector<IdleFramework::EventLink<>> links_;
};

}  // namespace oreworks
