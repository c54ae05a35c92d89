#pragma once
// TopBand: keeps the HUD a band along the top of the screen at every aspect
// ratio. The canvas is scaled by the screen's shorter side (its scaler, set
// to a square reference, follows the width on a portrait screen and the
// height on a landscape one), so the HUD has the same size on a phone held
// either way instead of growing with a wide screen's width. On a landscape
// screen the currency row moves up beside the level area, so the band stays
// one row high there; on a portrait one it sits below the level area.
#include <glm/vec2.hpp>

#include "platform/object.h"
#include "platform/scene.h"

namespace platform {
class CanvasScaler;
class RectTransform;
}  // namespace platform

namespace oreworks {

class TopBand : public platform::Component {
 public:
  // --- configuration (scene) ---
  platform::Ref<platform::CanvasScaler> scaler;  // the HUD canvas's scaler (its reference square)
  platform::Ref<platform::RectTransform> row;    // the currency row, anchored at the top left
  glm::vec2 portraitPosition{0, 0};              // the row's anchored position on a portrait screen
  glm::vec2 landscapePosition{0, 0};             // and on a landscape one

  // True when the screen is wider than tall.
  bool Landscape() const;

  void Awake() override;   // applies for the screen at creation
  void Update() override;  // applies again when the screen turned

 private:
  void Apply(bool landscape);
  int shown_ = -1;  // -1 nothing applied yet, 0 portrait, 1 landscape
};

}  // namespace oreworks
