#pragma once
// BuildAnimator: one stage of a construction site (BuildController). The
// site prepares it (Init), shows it unbuilt (ResetAnimation), plays it
// (Animate) and waits until it reports done before playing the next one,
// or jumps it to its built look (Complete) when a saved site is loaded.
// What the stage shows is delegated to its `animation`.
//
// | call            | playing or done      | otherwise                                       |
// |-----------------|----------------------|-------------------------------------------------|
// | Init()          | once: sets `init`, then animation.Init(this); later calls do nothing   |
// | ResetAnimation()| nothing              | animation.Reset(this)                           |
// | Animate()       | nothing              | animating; Init(); without an animation done at |
// |                 |                      | once, else animation.Animate(this, done)        |
// | Complete()      | animation.Complete(this), then done (also when it already was)          |
// Reporting done: animating cleared, done set, onAnimationDone raised.
// Nothing clears `done`: a stage plays once per run.
//
// A tween still running when Complete() is called plays on to the built look
// it would have reached anyway; its own done call then comes after the stage
// is already done and is dropped, so onAnimationDone is raised once per
// Animate/Complete rather than twice for the same stage.
//
// Per-stage data of a shared animation (the stage's initial scale, ...):
// SetAnimationData(key, value) replaces; GetAnimationData<T>(key, default)
// gives the value, or `default` when the key is absent or holds another
// kind (the latter is a mistake in the animation: logged once per stage).
#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "platform/event.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "world/BuildAnimation.h"

namespace oreworks {

class BuildAnimator : public platform::Component {
 public:
  using AnimationDoneEvent = platform::Event<>;

  // --- configuration (scene) ---
  std::shared_ptr<BuildAnimation> animation;  // what the stage plays; may be absent
  AnimationDoneEvent onAnimationDone;         // each time the stage reports done

  // --- run-time ---
  bool init = false;
  bool animating = false;
  bool done = false;
  std::unordered_map<std::string, std::any> animationData;

  bool IsAnimating() const { return animating; }
  bool IsDone() const { return done; }

  void Init();
  void ResetAnimation();
  void Animate();
  void Complete();

  void SetAnimationData(std::string_view key, std::any value) { animationData[std::string(key)] = std::move(value); }
  template <class T>
  T GetAnimationData(std::string_view key, T def) const;

 private:
  void AnimationDone();
  void WrongKind(std::string_view key) const;
  mutable bool wrongKindLogged_ = false;
};

template <class T>
T BuildAnimator::GetAnimationData(std::string_view key, T def) const {
  const auto it = animationData.find(std::string(key));
  if (it == animationData.end()) return def;
  if (const T* value = std::any_cast<T>(&it->second)) return *value;
  if constexpr (std::is_pointer_v<T>)
    if (std::any_cast<std::nullptr_t>(&it->second)) return nullptr;
  WrongKind(key);
  return def;
}

}  // namespace oreworks
