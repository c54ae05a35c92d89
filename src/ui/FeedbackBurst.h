#pragma once
// FeedbackBurst: the HUD's little celebrations. Play puts a burst of stars
// at a place on the screen (they fly outwards and fade) and a floating text
// ("+15 XP", "+1 level") that rises and fades over `seconds`. The place is a
// UI rectangle (its screen position as it is) or a world object (its screen
// point through the main camera). Effects run on the frame clock, so a
// level-up during fast-forward is still seen; each removes itself when done.
//
// It also watches the level manager: when the level rises during play (the
// level-up confirmed), it plays "+1 level" at `levelBadge`.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <string_view>
#include <vector>

#include "platform/object.h"
#include "platform/scene.h"

namespace platform {
class RectTransform;
class Text;
class Image;
}  // namespace platform

namespace oreworks {

class FeedbackBurst : public platform::Component {
 public:
  // --- configuration (scene) ---
  platform::Ref<platform::GameObject> canvas;      // the overlay canvas the effects are made under
  platform::Ref<platform::GameObject> levelBadge;  // where "+1 level" shows; optional
  float seconds = 0.9f;                            // frame-clock length of one effect
  int sparks = 10;                                 // stars per burst
  float sparkDistance = 170;                       // canvas units a star travels
  float rise = 150;                                // canvas units the text rises
  float fontSize = 64;
  glm::vec4 color{1.0f, 0.85f, 0.25f, 1};  // the stars and the text

  // A burst and `text` at `place`.
  void Play(const platform::Transform& place, std::string_view text);
  // The same at a screen point (pixels, origin bottom left).
  void PlayAtScreen(glm::vec2 screen, std::string_view text);

  int Playing() const { return int(live_.size()); }  // effects still running

  void Start() override;   // reads the level the run starts at
  void Update() override;  // moves the effects, removes finished ones; "+1 level" on a level-up

 private:
  struct Effect {
    platform::Ref<platform::GameObject> root;
    platform::KeptVector<platform::Ref<platform::RectTransform>> stars;
    platform::KeptVector<glm::vec2> directions;
    platform::Ref<platform::RectTransform> label;
    platform::Ref<platform::Text> text;
    float age = 0;
  };
  glm::vec2 ScreenPoint(const platform::Transform& place) const;
  platform::KeptVector<Effect> live_;
  long long seenLevel_ = -1;
};

}  // namespace oreworks
