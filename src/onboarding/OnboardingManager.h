#pragma once
// OnboardingManager: runs the guide, one step (OnboardingAction) at a time,
// and points at the current step's target with a screen arrow and a compass
// beside the player. The position in the list survives restarts.
//
// Preference key: "onboarding_action_index" (int, default 0), the current
// step. Past the last step nothing is current and the guide stays hidden.
//
// Running the steps:
// | moment              | what happens                                                  |
// |---------------------|---------------------------------------------------------------|
// | Awake               | actionIndex <- stored; camera <- the main camera; the compass |
// |                     | is shrunk to nothing (it starts hidden)                       |
// | Start               | the current step is executed. Start, not Awake: the bootstrap |
// |                     | loads the saved world in its own Start, which runs first, so  |
// |                     | a step sees the player's real progress, not a fresh world     |
// | a step is done      | stop listening to it; actionIndex + 1, stored; execute the    |
// |                     | next. A step already satisfied completes inside its Execute,  |
// |                     | so satisfied steps in a row pass at once, each one stored     |
//
// Pointing, every frame (LateUpdate):
// | situation                   | arrow                                        | compass                  |
// |-----------------------------|----------------------------------------------|--------------------------|
// | no current step             | hidden, bobbing stopped                      | hidden                   |
// | step without a target       | shown, not moved                             | shrinks away, not turned |
// | target on screen            | at the target's screen point, pointing down  | shown while the target   |
// | (0 <= x <= w, 0 <= y <= h)  | (-90 degrees)                                | is at least              |
// | target off screen           | at the screen point clamped to the screen,   | minCompassDistance away; |
// |                             | pointing from the player towards the target  | looks at the target      |
// | target behind the camera    | off screen, towards the side it lies on      |                          |
// Showing or hiding the compass scales it to 1 or 0 in 0.3 s, only when the
// distance crosses minCompassDistance. The bobbing (the arrow's first child
// -40 along its local X in 0.65 s, OutQuad; the compass pointer to 0.4 along
// its local Z in 0.65 s, InQuad; both yoyo for ever) starts once and runs at
// the game speed like every tween.
//
// The arrow is an element of an overlay canvas (world position = screen
// pixels), drawn pointing along its local +X; it must not be a raycast
// target, so that a press on it still steers the joystick.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <vector>

#include "platform/event_link.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/tween.h"

namespace platform {
class Camera;
}

namespace oreworks {

class OnboardingAction;

class OnboardingManager : public platform::Component {
 public:
  static constexpr float kArrowBob = -40;          // canvas units along the arrow's local X
  static constexpr float kCompassArrowBob = 0.4f;  // world units along the pointer's local Z
  static constexpr float kBobDuration = 0.65f;     // tween-clock seconds, each way
  static constexpr float kCompassScaleDuration = 0.3f;
  static constexpr float kOnScreenAngle = -90;  // degrees about the screen's Z: pointing down
  static constexpr float kRadToDeg = 57.29578f;

  // --- configuration (scene) ---
  std::vector<platform::Ref<OnboardingAction>> actions;  // the steps in order (see UpdateActions)
  int actionIndex = 0;                                   // the current step; replaced by the stored one
  platform::Ref<platform::GameObject> arrow;             // the screen pointer; its first child bobs
  platform::Ref<platform::GameObject> compass;           // world-space, near the player
  platform::Ref<platform::GameObject> compassArrow;      // the compass's pointer, bobs along local Z
  float minCompassDistance = 0;                          // world units from the compass to the target
  // --- run-time ---
  platform::Ref<platform::Camera> camera;  // the main camera, taken at creation
  platform::Tween arrowTween;
  platform::Tween compassArrowTween;
  bool showCompass = false;

  // The current step, or null once the index passed the list.
  OnboardingAction* CurrentAction() const;
  bool Active() const { return CurrentAction() != nullptr; }

  // Rebuilds `actions` from the steps on this object and its descendants
  // (inactive ones included), in scene-tree order, and renames each step's
  // object "{index}. {Name}".
  void UpdateActions();
  // Ends the guide for good: stores the number of steps + 1.
  void Complete();

  // Where the arrow goes for a target whose screen point is `target` (x, y
  // in pixels, z = depth), with the player at screen point `player`, on a
  // screen of `size` pixels.
  struct ArrowPlacement {
    glm::vec3 position;  // screen pixels
    float angle;         // degrees about the screen's Z axis
    bool onScreen;
  };
  static ArrowPlacement PlaceArrow(const glm::vec3& target, const glm::vec2& player, const glm::vec2& size);

  void Awake() override;
  void Start() override;
  void LateUpdate() override;

 private:
  void ExecuteCurrent();
  void OnActionDone();
  void NextAction();
  void Hide();
  void StartBobbing();
  void PointArrow(const platform::Transform& target, const glm::vec3& offset);
  void UpdateCompass(const platform::Transform* target);

  platform::EventLink<> actionLink_;  // on the current step's onActionDone
  bool executed_ = false;             // the first step has been executed (in Start)
};

}  // namespace oreworks
