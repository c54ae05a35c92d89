#pragma once
// Procedural character animation: a state machine of clips that move, turn
// and scale named child transforms, driven by triggers and float parameters,
// with events at set moments of a clip.
//
// The controller (states, transitions, clips) is plain data, built once and
// shared between characters through shared_ptr<const AnimatorController>.
// Each Animator keeps only its own state: current state, its time, the
// parameters and pending triggers.
//
// Evaluation, once per frame in AnimatorSystem at ScenePhase::Animation
// (after Update, routines and tweens; before LateUpdate):
//   1. Pending triggers are taken in the order they were set. Each one takes
//      the first transition (in controller order) from the current state, or
//      from any state, that names it; a trigger no transition takes is
//      dropped, so a trigger set in the wrong state never fires later by
//      surprise. Entering a state restarts its time at 0 and starts a
//      crossfade of `duration` seconds from the pose shown at that moment.
//   2. Time advances: normalised time += dt × state.speed ×
//      GetFloat(state.speedParameter) (when named) × animator.speed ÷
//      clip.length. Looping clips count loops (2.25 = a quarter into the
//      third loop); others stop at 1, and then a transition with an empty
//      trigger from that state is taken.
//   3. Events: every event moment crossed by this step fires, in time order,
//      once per crossing, so a frame spanning several loops fires each loop's
//      event. An event at 0 fires on the frame the state is entered. An event
//      calls OnAnimationEvent(name) on the enabled components of the
//      animator's object, then of its ancestors nearest first, and stops at
//      the first that returns true. A handler may set triggers or
//      parameters (they act next frame) and may destroy the object.
//   4. Pose: every property any clip of the controller animates starts from
//      its rest value (read when the animator first evaluated), the current
//      clip overrides its tracks, the crossfade mixes in, and the result is
//      written to the transforms.
// Main thread only.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/object.h"
#include "platform/scene.h"

namespace platform {

enum class AnimatedProperty {
  LocalPosition,     // world units, in the parent's space
  LocalEulerAngles,  // degrees, composed like Euler() (Z, then X, then Y)
  LocalScale,
};

struct AnimationKey {
  float time = 0;  // normalised clip time, 0..1
  glm::vec3 value{0, 0, 0};
};

// One property of one transform over the clip.
struct AnimationTrack {
  std::string path;  // child of the animated object ("a/b" as Transform::Find); "" = the object itself
  AnimatedProperty property = AnimatedProperty::LocalPosition;
  std::vector<AnimationKey> keys;                  // sorted by time; held flat before the first and after the last key
  bool smooth = true;                              // ease in and out between keys (smoothstep); false = linear
  glm::vec3 Evaluate(float normalizedTime) const;  // (0, 0, 0) without keys
};

struct AnimationEvent {
  float time = 0;    // normalised clip time, 0..1
  std::string name;  // handed to OnAnimationEvent ("Mine")
};

struct AnimationClip {
  std::string name;
  float length = 1;  // seconds at speed 1; must be > 0
  bool loop = true;
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEvent> events;  // any order
};

struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;  // null: a state that holds the rest pose
  float speed = 1;                            // multiplier of the clip's playback
  std::string speedParameter;                 // "" or a float parameter multiplied into the speed
};

struct AnimatorTransition {
  std::string from;                  // state name; "" = from any state
  std::string trigger;               // "" = when a non-looping clip of `from` has played to its end
  std::string to;                    // state name
  float duration = 0.15f;            // seconds of crossfade; 0 = cut
  bool canTransitionToSelf = false;  // from any state into the current one restarts it
};

struct AnimatorController {
  std::vector<AnimatorState> states;  // the first is entered when the animator starts
  std::vector<AnimatorTransition> transitions;
  int FindState(std::string_view name) const;  // -1 when unknown
};

class Animator : public Component {
 public:
  std::shared_ptr<const AnimatorController> controller;  // shared; assign before the first evaluation
  float speed = 1;                                       // multiplies every state's speed

  // A trigger waits for the next evaluation (see the table above).
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;  // 0 when never set

  // Jumps to a state at once, without crossfade; unknown names are ignored.
  void Play(std::string_view state, float normalizedTime = 0);
  std::string_view CurrentStateName() const;  // "" without a controller
  bool IsInState(std::string_view name) const { return !name.empty() && CurrentStateName() == name; }
  float normalizedTime() const { return float(time_); }  // of the current state, loops counted
  bool IsInTransition() const { return fadeElapsed_ < fadeDuration_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AnimatorSystem;
  struct Binding {
    Ref<GameObject> target;
    AnimatedProperty property;
    glm::vec3 rest{0, 0, 0};  // position/scale at bind time
    glm::quat restRotation{1, 0, 0, 0};
    glm::vec3 value{0, 0, 0};  // this frame's position/scale
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 fadeFrom{0, 0, 0};  // pose when the crossfade began
    glm::quat fadeFromRotation{1, 0, 0, 0};
  };

  void Evaluate(float dt);
  void BindIfNeeded();
  void Bind();
  void TakeTriggers();
  void Enter(int state, float fadeDuration);
  bool Advance(float dt);                   // false when a handler destroyed or disabled the animator
  bool FireEvents(double from, double to);  // false when the animator died or changed state in a handler
  void Dispatch(std::string_view name);
  void Unregister();
  void WritePose();

  const AnimatorController* bound_ = nullptr;            // controller the bindings were made for
  std::shared_ptr<const AnimatorController> keepAlive_;  // holds `bound_` while in use
  std::vector<Binding> bindings_;
  std::vector<std::vector<int>> trackBindings_;  // [state][track] -> index in bindings_
  std::vector<std::vector<int>> eventOrder_;     // [state] -> clip event indices by time
  std::vector<std::pair<std::string, float>> floats_;
  std::vector<std::string> triggers_;  // pending, in the order set
  int state_ = -1;
  // Normalised, loops counted. A double: a float that has counted a few
  // hundred thousand loops of a looping state (days of idling) can no longer
  // take a frame's step, and the clip and its events slow down or stop.
  double time_ = 0;
  bool entered_ = false;     // the state was entered since the last event pass (events at 0 fire)
  float fadeElapsed_ = 0;    // seconds
  float fadeDuration_ = 0;   // seconds
  uint64_t enterCount_ = 0;  // bumped by every state change (events stop when it moves)
};

class AnimatorSystem : public SceneSystem {
 public:
  static constexpr SystemSlot kSlot = SystemSlot::Animation;
  explicit AnimatorSystem(Scene& scene) : scene_(scene) {}
  void OnPhase(ScenePhase phase) override;

 private:
  friend class Animator;
  Scene& scene_;
  // Registered in OnEnable, removed in OnDisable. Handlers run during the
  // pass may enable or disable animators, so the pass walks handles.
  std::vector<Ref<Animator>> animators_;
  bool walking_ = false;
  bool holes_ = false;
};

}  // namespace platform
