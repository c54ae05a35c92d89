#pragma once
// Tweens: values that move from where they are to an end value over time.
//
//   Tweens::Move(transform, target, 0.65f).SetEase(Ease::InOutQuad).OnComplete([] { ... });
//   Tweens::Sequence().Append(Tweens::Scale(t, 1.3f, 0.6f)).Append(Tweens::Scale(t, 1.f, 0.3f));
//   Tweens::DelayedCall(2.f, [] { ... }).SetLink(gameObject());
//   co_await Tweens::To(group, &CanvasGroup::alpha, 0.f, 0.6f).WaitForCompletion();
//
// Clock. Every tween advances by
//   engine frame time x global time scale x its own time scale
// in the ScenePhase::Tweens phase of its scene (after Update and routines,
// before animation and LateUpdate). The engine's own time scale is never
// changed by the game, so SetIgnoreTimeScale changes nothing today; the global
// scale (the game speed, pushed every frame by the level manager) applies to
// every tween and delayed call, ignoring or not.
//
// Frame by frame (frame N is the frame a tween was created in):
// | moment                               | what happens                                         |
// |--------------------------------------|------------------------------------------------------|
// | created before the Tweens phase of N | first advanced in frame N by that frame's full time   |
// | created inside the Tweens phase of N | (by a callback) first advanced in frame N+1           |
// | its delay has run out                | start values are read (a "to" tween starts from the   |
// |                                      | value its target has then), OnUpdate each advance     |
// | last loop ends                       | end value set exactly, OnUpdate, OnComplete, gone      |
// | Kill()                               | gone at once; no value set, no callback                |
// | Kill(true) / Complete()              | end value set exactly, OnComplete, gone                |
// | target or link object destroyed      | gone at the next Tweens phase, untouched; no callback  |
// A frame that overshoots the end still ends exactly on the end value, and a
// frame that spans several loops lands where the loop count says.
//
// Handles. A Tween is a small generational handle, not a pointer: copy it,
// keep it in a field, call it after the tween ended or its scene died; every
// call on a finished tween is a no-op (setters change nothing, queries answer
// "not active"). Configure a tween in the same frame you create it: the
// setters act on a tween that has not started yet.
//
// Lifetime. A tween dies with the game object of its target (the transform's
// object, or the component given to To) and with the object given to SetLink.
// Tweens without a target (Float, DelayedCall, Sequence) run until they end
// unless linked: link them to the object their callbacks reach into.
//
// Main thread only. Starting a tween may allocate; advancing does not.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/object.h"
#include "platform/routine.h"

namespace platform {

class GameObject;
class Transform;
class Sequence;

// ------------------------------------------------------------------ eases --
// The standard curves by their usual names; each maps 0 -> 0 and 1 -> 1 exactly.
enum class Ease : uint8_t {
  Linear,
  InQuad,     // t^2: starts slow
  OutQuad,    // 1 - (1 - t)^2: ends slow; the library default
  InOutQuad,  // slow at both ends
  OutBounce,  // falls onto the end value and bounces three times, smaller each time
};
inline constexpr Ease kDefaultEase = Ease::OutQuad;  // every tween starts with it; sequences with Linear

float EaseValue(Ease ease, float t);                      // t is clamped to [0, 1]; all five stay within [0, 1]
std::string_view EaseName(Ease ease);                     // "Linear", "InQuad", ... as in the enum
std::optional<Ease> EaseFromName(std::string_view name);  // exact, case-sensitive; empty for unknown names

// ------------------------------------------------------------------ loops --
enum class LoopType : uint8_t {
  Restart,  // each loop plays from the start values again
  Yoyo,     // every second loop plays backwards (an even loop count ends at the start value)
};
inline constexpr int kInfiniteLoops = -1;

// ------------------------------------------------------------------ tween --
class Tween {
 public:
  Tween() = default;  // the null handle: not active, every call a no-op

  // True while the tween waits for its delay or plays: not yet completed or killed.
  bool IsActive() const;
  explicit operator bool() const { return IsActive(); }

  // --- configuration (chainable; no-ops on a finished tween) ---
  Tween SetEase(Ease ease);
  Tween SetDelay(float seconds);  // tween-clock seconds before it starts; once, not per loop
  Tween SetLoops(int loops, LoopType type = LoopType::Restart);  // total plays; kInfiniteLoops for ever; <1 plays once
  Tween SetTimeScale(float scale);                   // own factor on the clock; 0 holds it; negatives count as 0
  Tween SetIgnoreTimeScale(bool ignore = true);      // runs on unscaled engine time (still at the global scale)
  Tween SetLink(GameObject* owner);                  // also dies when `owner` is destroyed; null unlinks
  Tween OnUpdate(std::function<void()> callback);    // after each advance past the delay (value set); replaces
  Tween OnComplete(std::function<void()> callback);  // once, when it ends normally or by Kill(true); replaces

  // --- control ---
  void Kill(bool complete = false);  // complete: jump to the end value and run OnComplete first
  void Complete() { Kill(true); }

  // --- queries (0 / defaults on a finished tween) ---
  float Duration(bool includeLoops = true) const;  // tween-clock seconds, delay excluded; infinite loops count once
  float Elapsed() const;                           // tween-clock seconds played, delay excluded
  float TimeScale() const;
  int Loops() const;  // as set: 1 by default, kInfiniteLoops for ever

  // For routines: `co_await tween.WaitForCompletion();` resumes in the first
  // frame after the tween completed or was killed (the next frame when it already has).
  WaitUntil WaitForCompletion() const;

  bool operator==(const Tween&) const = default;

 protected:
  friend class TweenSystem;
  friend class Sequence;
  Tween(uint32_t system, uint32_t index, uint32_t generation)
      : system_(system), index_(index), generation_(generation) {}

  uint32_t system_ = 0;      // the scene's tween system; 0 is none
  uint32_t index_ = 0;       // slot in that system's pool
  uint32_t generation_ = 0;  // the slot's generation when this tween was made
};

// --------------------------------------------------------------- sequence --
// A timeline of tweens and callbacks, played as one tween: its own delay,
// loops, time scale, ease (Linear unless set), OnUpdate and OnComplete. A
// tween put in a sequence no longer runs on its own; its delay and loops
// (infinite counts once) play inside its slot, its own time scale and ignore
// flag are ignored, its OnComplete runs each time the sequence passes its end,
// and it is controlled through the sequence only (Kill on it does nothing;
// it dies with the sequence). A callback passed on the way runs also when a
// yoyo plays backwards over it; a frame that spans several plays of a looped
// sequence runs only the callbacks of the first and the last.
// Entries that start at the same time play in the order they were added.
// Build a sequence in the frame you create it: once it has advanced, adding
// to it is ignored.
class Sequence : public Tween {
 public:
  Sequence() = default;

  Sequence Append(Tween tween);                             // starts at the current end
  Sequence Join(Tween tween);                               // starts with the entry added last
  Sequence Insert(float atSeconds, Tween tween);            // starts at `atSeconds` (negatives count as 0)
  Sequence AppendCallback(std::function<void()> callback);  // runs at the current end
  Sequence InsertCallback(float atSeconds, std::function<void()> callback);  // runs when the playhead reaches it
  Sequence AppendInterval(float seconds);                                    // moves the end later by `seconds`

  // The chainable setters of Tween, returning the sequence.
  Sequence SetEase(Ease ease) { return Chain(Tween::SetEase(ease)); }
  Sequence SetDelay(float seconds) { return Chain(Tween::SetDelay(seconds)); }
  Sequence SetLoops(int loops, LoopType type = LoopType::Restart) { return Chain(Tween::SetLoops(loops, type)); }
  Sequence SetTimeScale(float scale) { return Chain(Tween::SetTimeScale(scale)); }
  Sequence SetIgnoreTimeScale(bool ignore = true) { return Chain(Tween::SetIgnoreTimeScale(ignore)); }
  Sequence SetLink(GameObject* owner) { return Chain(Tween::SetLink(owner)); }
  Sequence OnUpdate(std::function<void()> callback) { return Chain(Tween::OnUpdate(std::move(callback))); }
  Sequence OnComplete(std::function<void()> callback) { return Chain(Tween::OnComplete(std::move(callback))); }

 private:
  friend class TweenSystem;
  Sequence(uint32_t system, uint32_t index, uint32_t generation) : Tween(system, index, generation) {}
  Sequence Chain(const Tween&) const { return *this; }
};

// -------------------------------------------------------------- factories --
// Every factory starts the tween (it plays from the next Tweens phase on).
// Durations are tween-clock seconds; 0 sets the end value at the first advance.
// Positions are world units, rotations degrees (Euler, Z then X then Y) or
// quaternions, scales factors. A "to" tween reads its start value when its
// delay has run out, so a value set right after creating it is the start.
namespace Tweens {

// --- position ---
Tween Move(Transform& target, const glm::vec3& worldPosition, float duration);
Tween MoveX(Transform& target, float worldX, float duration);  // only that world axis changes
Tween MoveY(Transform& target, float worldY, float duration);
Tween MoveZ(Transform& target, float worldZ, float duration);
Tween LocalMove(Transform& target, const glm::vec3& localPosition, float duration);
Tween LocalMoveX(Transform& target, float localX, float duration);  // only that local axis changes
Tween LocalMoveY(Transform& target, float localY, float duration);
Tween LocalMoveZ(Transform& target, float localZ, float duration);

// --- rotation (shortest way between the two orientations) ---
Tween Rotate(Transform& target, const glm::vec3& worldEulerDegrees, float duration);
Tween LocalRotate(Transform& target, const glm::vec3& localEulerDegrees, float duration);
Tween LocalRotate(Transform& target, const glm::quat& localRotation, float duration);

// --- scale (local) ---
Tween Scale(Transform& target, float uniform, float duration);
Tween Scale(Transform& target, const glm::vec3& scale, float duration);
Tween ScaleX(Transform& target, float x, float duration);  // only that axis changes
Tween ScaleY(Transform& target, float y, float duration);
Tween ScaleZ(Transform& target, float z, float duration);
// Shakes the local scale around its start value: out by `punch`, then
// `vibrato` swings (at least 1) fading to nothing, each swing back below the
// start scaled by `elasticity` (0 never dips under the start, 1 swings as far
// back as out). Ends exactly at the start scale.
Tween PunchScale(Transform& target, const glm::vec3& punch, float duration, int vibrato = 10, float elasticity = 1);

// --- plain values ---
// `onValue` gets the eased value between `from` and `to` at each advance.
// No target: link it to what `onValue` reaches into.
Tween Float(float from, float to, float duration, std::function<void(float)> onValue);
// A float owned by `target` (a component: a canvas group's alpha, a light's
// intensity): read by `get` when it starts, written by `set` at each advance.
// Dies with `target`; `get`/`set` are never called once it is gone.
Tween To(Object& target, std::function<float()> get, std::function<void(float)> set, float end, float duration);
// The same for a float field of the target: Tweens::To(group, &CanvasGroup::alpha, 1.f, 0.6f).
template <class T>
Tween To(T& target, float T::*field, float end, float duration) {
  T* t = &target;
  return To(
      static_cast<Object&>(target), [t, field] { return t->*field; }, [t, field](float v) { t->*field = v; }, end,
      duration);
}

// Calls `callback` once after `seconds` of tween clock (so at the game speed),
// then OnComplete if one is set; ignoring the engine's time scale by
// default. No target: link it.
Tween DelayedCall(float seconds, std::function<void()> callback, bool ignoreTimeScale = true);

// An empty sequence in the current scene; fill it before the next Tweens phase.
::platform::Sequence Sequence();

// --- many at once ---
int Kill(Transform& target, bool complete = false);  // tweens whose target is this transform's object; the count
int Kill(Object& target, bool complete = false);     // tweens whose target is this object (or its transform)
int KillAll(bool complete = false);                  // every tween of the current scene
int ActiveCount();  // tweens of the current scene that are active (sequence children included)

// --- global time scale (of the current scene: Scene::Current()) ---
void SetGlobalTimeScale(float scale);  // the game speed; negatives count as 0; a new scene starts at 1
float GlobalTimeScale();

}  // namespace Tweens
}  // namespace platform
