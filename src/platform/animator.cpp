/*
 * Runs a state machine of clips over the transforms of an object and its children.
 * AnimatorSystem::OnPhase calls Evaluate on each registered animator, which rebinds if the
 * controller changed, takes the pending triggers, advances time and events, then writes the pose.
 * Bind flattens the animated properties into bindings_, and trackBindings_ leads from a state's
 * track to its slot there. Event handlers run in the middle of this and may change state or
 * destroy the animator, so Advance and FireEvents return false when the rest of the frame must be
 * dropped.
 */
#include "platform/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace platform {

// ------------------------------------------------------------------ data --

glm::vec3 AnimationTrack::Evaluate(float t) const {
  if (keys.empty()) return glm::vec3(0);
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // Here front.time < t < back.time, so at least two keys exist. Of keys sharing one time the last
  // wins from that time on, which makes a jump.
  size_t i = 1;
  while (keys[i].time <= t) ++i;  // the back key's time exceeds t, so this stops inside
  const AnimationKey& a = keys[i - 1];
  const AnimationKey& b = keys[i];
  const float span = b.time - a.time;
  // Keys at 0.2 and 0.6 with t = 0.3 give u = 0.25; smoothing turns that into 0.0625 × 2.5 =
  // 0.156.
  float u = span > 0 ? (t - a.time) / span : 1.f;
  if (smooth) u = u * u * (3.f - 2.f * u);
  return glm::mix(a.value, b.value, u);
}

int AnimatorController::FindState(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return int(i);
  return -1;
}

// ------------------------------------------------------------- parameters --

void Animator::SetTrigger(std::string_view name) {
  // A trigger already pending keeps its first place and is not added twice, so setting it
  // repeatedly in one frame causes one transition.
  if (std::find(triggers_.begin(), triggers_.end(), name) == triggers_.end()) triggers_.emplace_back(name);
}

void Animator::ResetTrigger(std::string_view name) {
  std::erase_if(triggers_, [name](const std::string& t) { return t == name; });
}

void Animator::SetFloat(std::string_view name, float value) {
  for (auto& [key, v] : floats_)
    if (key == name) {
      v = value;
      return;
    }
  floats_.emplace_back(std::string(name), value);
}

float Animator::GetFloat(std::string_view name) const {
  for (const auto& [key, v] : floats_)
    if (key == name) return v;
  return 0;
}

std::string_view Animator::CurrentStateName() const {
  // Before the first bind this names the state Bind will enter, so IsInState already answers
  // correctly. The view points into the controller's data.
  if (!bound_ || state_ < 0)
    return controller && !controller->states.empty() ? std::string_view(controller->states[0].name)
                                                     : std::string_view();
  return bound_->states[size_t(state_)].name;
}

void Animator::Play(std::string_view state, float normalizedTime) {
  // Binding first lets Play work before the first evaluation.
  BindIfNeeded();
  if (!bound_) return;
  const int index = bound_->FindState(state);
  if (index < 0) return;
  Enter(index, 0);
  // Must follow Enter, which resets the time to 0. Enter also marks the state as entered, so an
  // event exactly at normalizedTime fires on the next evaluation.
  time_ = normalizedTime;
}

// ---------------------------------------------------------------- binding --

void Animator::BindIfNeeded() {
  // Comparing addresses is enough: keepAlive_ holds the bound controller, so a new one cannot turn
  // up at the same address.
  if (controller.get() == bound_) return;
  Bind();
}

// Resolves every animated (path, property) of the controller once and reads
// its rest value, so each frame starts from the rest pose without lookups.
void Animator::Bind() {
  keepAlive_ = controller;
  bound_ = controller.get();
  bindings_.clear();
  trackBindings_.clear();
  eventOrder_.clear();
  state_ = -1;
  if (!bound_ || bound_->states.empty()) return;

  for (const AnimatorState& state : bound_->states) {
    // Added before the clip test, so a state without a clip still gets its empty lists and both
    // vectors stay indexed by state.
    std::vector<int>& map = trackBindings_.emplace_back();
    std::vector<int>& order = eventOrder_.emplace_back();
    if (!state.clip) continue;
    for (const AnimationTrack& track : state.clip->tracks) {
      Transform* t = track.path.empty() ? &transform() : transform().Find(track.path);
      if (!t)
        Log::Warning("[Animator] '" + gameObject().name() + "' has no child '" + track.path + "' for clip '" +
                     state.clip->name + "'");
      GameObject* target = t ? &t->gameObject() : nullptr;
      auto same = [&](const Binding& b) { return b.target == target && b.property == track.property; };
      auto it = std::find_if(bindings_.begin(), bindings_.end(), same);
      // Tracks of different clips that animate the same property share one binding, which lets a
      // crossfade blend between them. A track without a target gets a binding of its own that
      // WritePose skips, so the map still has one entry per track.
      if (it == bindings_.end() || !target) {
        Binding b{target, track.property};
        if (t) {
          b.rest = track.property == AnimatedProperty::LocalScale ? t->localScale() : t->localPosition();
          b.restRotation = t->localRotation();
        }
        // Enter copies value into fadeFrom, so both must hold a real pose before anything has been
        // evaluated.
        b.value = b.fadeFrom = b.rest;
        b.rotation = b.fadeFromRotation = b.restRotation;
        bindings_.push_back(b);
        it = bindings_.end() - 1;
      }
      map.push_back(int(it - bindings_.begin()));
    }
    for (size_t e = 0; e < state.clip->events.size(); ++e) order.push_back(int(e));
    const auto& events = state.clip->events;
    // Sorts indices because the clip is shared and const; events at the same moment keep the
    // clip's order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return events[a].time < events[b].time; });
  }
  Enter(0, 0);
}

// ------------------------------------------------------------- evaluation --

void Animator::Enter(int state, float fadeDuration) {
  // The value is what WritePose last computed, blend included, so a crossfade interrupted halfway
  // goes on from the visible pose without a jump.
  for (Binding& b : bindings_) {
    b.fadeFrom = b.value;
    b.fadeFromRotation = b.rotation;
  }
  state_ = state;
  time_ = 0;
  entered_ = true;
  fadeElapsed_ = 0;
  fadeDuration_ = std::max(0.f, fadeDuration);
  // Counts re-entry of the same state too, which comparing state_ would miss.
  ++enterCount_;
}

void Animator::TakeTriggers() {
  for (const std::string& trigger : triggers_) {
    // Read again for each trigger, since the one before may have changed the state: with two
    // pending, the second is matched against the state the first led to.
    const std::string& current = bound_->states[size_t(state_)].name;
    for (const AnimatorTransition& tr : bound_->transitions) {
      if (tr.trigger != trigger) continue;
      const bool fromAny = tr.from.empty();
      if (!fromAny && tr.from != current) continue;
      if (fromAny && tr.to == current && !tr.canTransitionToSelf) continue;
      const int to = bound_->FindState(tr.to);
      // An unknown target does not use up the trigger; later transitions are still tried.
      if (to < 0) continue;
      Enter(to, tr.duration);
      break;
    }
  }
  // Cleared before events fire, so a trigger set by a handler is kept for the next evaluation.
  triggers_.clear();
}

void Animator::Evaluate(float dt) {
  BindIfNeeded();
  if (!bound_ || state_ < 0) return;
  TakeTriggers();
  // After false the animator may be destroyed, so no member may be touched here.
  if (!Advance(dt)) return;
  WritePose();
}

bool Animator::Advance(float dt) {
  // The crossfade runs in plain seconds, unaffected by the speed factors.
  if (fadeElapsed_ < fadeDuration_) fadeElapsed_ += dt;
  const AnimatorState& state = bound_->states[size_t(state_)];
  const AnimationClip* clip = state.clip.get();
  if (!clip || clip->length <= 0) {
    entered_ = false;
    return true;
  }
  // Loops per second: a 2 s clip at state speed 1.5 and animator speed 1 gives 0.75, so a 0.1 s
  // frame adds 0.075.
  float rate = state.speed * speed / clip->length;
  if (!state.speedParameter.empty()) rate *= GetFloat(state.speedParameter);
  const double from = time_;
  double to = from + double(dt) * rate;
  if (!clip->loop) to = std::clamp(to, 0.0, 1.0);
  // Stored before the events fire, so a handler that calls Play does not have its new time
  // overwritten.
  time_ = to;
  if (!FireEvents(from, to)) return false;
  // Reached only if no handler changed the state; otherwise the mark stays set for the newly
  // entered state.
  entered_ = false;

  if (clip->loop || time_ < 1) return true;
  for (const AnimatorTransition& tr : bound_->transitions) {
    if (!tr.trigger.empty() || tr.from != state.name) continue;
    const int next = bound_->FindState(tr.to);
    if (next < 0) continue;
    // Time past the end is not carried over: the next state starts at 0, and its events at 0 fire
    // on the next evaluation.
    Enter(next, tr.duration);
    break;
  }
  return true;
}

// Fires each event moment m = loop + event.time with from < m <= to (from
// itself included right after entering a state), in time order.
bool Animator::FireEvents(double from, double to) {
  // Time that stands still or runs backwards fires nothing, except that a state just entered still
  // fires an event at its exact starting time.
  if (to <= from && !entered_) return true;
  const AnimationClip& clip = *bound_->states[size_t(state_)].clip;
  const std::vector<int>& order = eventOrder_[size_t(state_)];
  if (order.empty()) return true;
  const Ref<Animator> self(this);
  const uint64_t enterCount = enterCount_;
  const bool includeFrom = entered_;
  const double lastLoop = clip.loop ? std::floor(to) : 0.0;
  // A looping step from 1.8 to 3.2 visits loops 1, 2 and 3; an event at 0.9 fires for 1.9 and 2.9,
  // while 3.9 lies ahead.
  for (double loop = clip.loop ? std::floor(from) : 0.0; loop <= lastLoop; loop += 1) {
    for (int index : order) {
      const AnimationEvent& event = clip.events[size_t(index)];
      const double moment = loop + event.time;
      const bool after = includeFrom ? moment >= from : moment > from;
      if (!after || moment > to) continue;
      Dispatch(event.name);
      // The handle is tested first, because the other two read members of an animator that may be
      // gone.
      if (!self || !isActiveAndEnabled() || enterCount_ != enterCount) return false;
    }
  }
  return true;
}

// The object's enabled components, then its ancestors' nearest first; the
// first that handles the event ends the search. Handlers may add components
// or destroy objects, so the walk re-checks both after every call.
void Animator::Dispatch(std::string_view name) {
  for (Transform* t = &transform(); t; t = t->parent()) {
    const Ref<GameObject> owner(&t->gameObject());
    // An inactive object is passed over, but its ancestors are still asked.
    if (!owner->activeInHierarchy()) continue;
    for (size_t i = 0; i < owner->components().size(); ++i) {
      Component* c = owner->components()[i].get();
      if (c->IsDestroying() || !c->enabled()) continue;
      if (c->OnAnimationEvent(name)) return;
      // With the owner gone, t is gone too and its parent cannot be reached.
      if (!owner) return;
    }
  }
}

void Animator::WritePose() {
  // Properties the current clip does not animate thus return to rest instead of keeping the
  // previous state's pose.
  for (Binding& b : bindings_) {
    b.value = b.rest;
    b.rotation = b.restRotation;
  }
  const AnimatorState& state = bound_->states[size_t(state_)];
  if (const AnimationClip* clip = state.clip.get()) {
    // A looping time of 2.25 gives 0.25. A finished clip must stay at 1, since taking the fraction
    // would snap it back to its first pose.
    const float phase = float(clip->loop ? time_ - std::floor(time_) : std::clamp(time_, 0.0, 1.0));
    const std::vector<int>& map = trackBindings_[size_t(state_)];
    for (size_t i = 0; i < clip->tracks.size(); ++i) {
      Binding& b = bindings_[size_t(map[i])];
      const glm::vec3 v = clip->tracks[i].Evaluate(phase);
      if (b.property == AnimatedProperty::LocalEulerAngles)
        b.rotation = Euler(v);
      else
        b.value = v;
    }
  }
  // A duration of 0 never counts as fading, which also keeps the division from dividing by zero.
  const bool fading = fadeElapsed_ < fadeDuration_;
  const float w = fading ? fadeElapsed_ / fadeDuration_ : 1.f;
  for (Binding& b : bindings_) {
    if (fading) {
      b.value = glm::mix(b.fadeFrom, b.value, w);
      b.rotation = glm::slerp(b.fadeFromRotation, b.rotation, w);
    }
    GameObject* go = b.target.Get();
    if (!go) continue;
    Transform& t = go->transform();
    switch (b.property) {
      case AnimatedProperty::LocalPosition:
        t.SetLocalPosition(b.value);
        break;
      case AnimatedProperty::LocalEulerAngles:
        t.SetLocalRotation(b.rotation);
        break;
      case AnimatedProperty::LocalScale:
        t.SetLocalScale(b.value);
        break;
    }
  }
}

// ------------------------------------------------------------ registration --

void Animator::OnEnable() {
  Component::OnEnable();
  scene().GetSystem<AnimatorSystem>().animators_.emplace_back(this);
}

void Animator::OnDisable() {
  Component::OnDisable();
  Unregister();
}

void Animator::Unregister() {
  AnimatorSystem* system = scene().FindSystem<AnimatorSystem>();
  if (!system) return;
  auto& list = system->animators_;
  auto it = std::find_if(list.begin(), list.end(), [this](const Ref<Animator>& r) { return r.Get() == this; });
  if (it == list.end()) return;
  // Erasing during the pass would shift later animators under the loop index and skip one, so the
  // slot is emptied and removed after the pass.
  if (system->walking_) {
    it->Reset();
    system->holes_ = true;
  } else {
    list.erase(it);
  }
}

void AnimatorSystem::OnPhase(ScenePhase phase) {
  if (phase != ScenePhase::Animation) return;
  const float dt = scene_.time().deltaTime;
  walking_ = true;
  // Animators enabled by a handler during the pass join next frame.
  const size_t count = animators_.size();
  // Walks by index, since an animator enabled by a handler may make the vector reallocate.
  for (size_t i = 0; i < count; ++i)
    if (Animator* a = animators_[i].Get()) a->Evaluate(dt);
  walking_ = false;
  if (!holes_) return;
  std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
  holes_ = false;
}

}  // namespace platform
