#pragma once
// ScreenSizedLabel: keeps a world label (a tile's price) one size on the
// screen and inside it. After each frame's camera move the label's object is
// scaled so its letters are emShare of the screen's shorter side high
// whatever their distance (a near price no longer dwarfs a far one), and a
// label that reaches over an edge of the screen is slid back inside it,
// `margin` pixels from the edge; one wholly off screen stays where it is.
// Children of the label (the price's coin) scale and move with it.
//
// Lives on the label's object beside its WorldText (faceCamera); the
// object's local position at Start is where it rests. A frame in which
// neither the camera (pose, lens, viewport), the label's place, its text nor
// these settings changed leaves everything as the last frame placed it.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/object.h"
#include "platform/scene.h"

namespace platform {
class Camera;
class WorldText;
}  // namespace platform

namespace oreworks {

class ScreenSizedLabel : public platform::Component {
 public:
  float emShare = 0.06f;  // letter height (em) as a share of the screen's shorter side
  float margin = 6;       // pixels kept from the screen's edges
  float extentLeft = 0;   // local units the label's children reach left of the text (the coin)

  void Start() override;       // takes the rest position
  void LateUpdate() override;  // scale and place for the camera

 private:
  // What the last placement was made from; the same again gives the same placement.
  struct Inputs {
    const platform::Camera* camera = nullptr;
    uint64_t cameraChanges = 0, ownChanges = 0, glyphs = 0;
    int width = 0, height = 0;
    float fieldOfView = 0, nearClipPlane = 0, farClipPlane = 0, fontSize = 0;
    float emShare = 0, margin = 0, extentLeft = 0;
    bool operator==(const Inputs&) const = default;
  };
  void Place(const platform::Camera* camera, platform::WorldText* text);

  glm::vec3 rest_{0, 0, 0};
  platform::Ref<platform::WorldText> text_;
  Inputs placed_;
  uint64_t glyphsSeen_ = 0;
  float tanFieldOfView_ = -1, tanHalfFov_ = 0;  // tan of half the camera's view angle, and that angle
  glm::vec2 boxMin_{0, 0}, boxMax_{0, 0};       // the text's box at scale 1 (lo > hi: no text)
};

}  // namespace oreworks
