#pragma once
// A scene with an overlay canvas on the reference phone screen (1080 × 1920,
// scale 1), an event system and one button on the "UI" layer in the middle
// of the screen, for the pointer tests of the player folder.
#include <glm/vec2.hpp>

#include "platform/input.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "support/SceneFixture.h"

namespace player_tests {

class UiFixture : public testing_support::SceneFixture {
 protected:
  static constexpr glm::vec2 kButtonCentre{540, 960};  // pixels; the button is 200 × 200
  static constexpr glm::vec2 kOpenGround{540, 300};    // pixels; nothing of the UI here

  UiFixture() {
    eventSystem = Create("EventSystem")->AddComponent<platform::EventSystem>();
    canvasObject = Create("Canvas");
    canvasObject->SetLayer(platform::Layers::NameToLayer("UI"));
    canvas = canvasObject->AddComponent<platform::Canvas>();
    platform::GameObject* buttonObject = Create("Button", &canvasObject->transform());
    buttonObject->SetLayer(platform::Layers::NameToLayer("UI"));
    buttonObject->AddComponent<platform::Image>();
    buttonObject->AddComponent<platform::Button>();
    platform::RectTransform::Of(*buttonObject).SetSizeDelta({200, 200});
    button = buttonObject;
  }

  platform::Input& In() { return scene->input(); }
  void Press(glm::vec2 p) {
    In().QueuePointerPress(p);
    Frames(1);
  }
  void MoveTo(glm::vec2 p) {
    In().QueuePointerMove(p);
    Frames(1);
  }
  void Release(glm::vec2 p) {
    In().QueuePointerRelease(p);
    Frames(1);
  }

  platform::EventSystem* eventSystem = nullptr;
  platform::GameObject* canvasObject = nullptr;
  platform::Canvas* canvas = nullptr;
  platform::GameObject* button = nullptr;
};

}  // namespace player_tests
