/*
 * Implements the handles through which callers create, configure and stop tweens, while the tween
 * state itself lives in slots owned by a TweenSystem. A handle carries a system id and an index,
 * and its methods look the slot up again on each use, so a handle whose tween is gone does nothing
 * or reports a neutral value. The factories create a slot, fill in its target and end value, and
 * return a handle for chained setters. Sequences place other tweens of the same system, callbacks
 * and gaps on their own timeline.
 */
#include "platform/tween.h"

#include <algorithm>
#include <array>

#include "platform/scene.h"
#include "platform/tween_system.h"

namespace platform {

// ------------------------------------------------------------------ eases --

namespace {

// Indexed by the numeric value of Ease in both directions, so the order here must follow the enum.
constexpr std::array<std::string_view, 5> kEaseNames = {"Linear", "InQuad", "OutQuad", "InOutQuad", "OutBounce"};

}  // namespace

float EaseValue(Ease ease, float t) { return EaseCurve(ease, t); }

std::string_view EaseName(Ease ease) {
  const size_t i = size_t(ease);
  // A value past the table gives an empty view, not a read out of bounds.
  return i < kEaseNames.size() ? kEaseNames[i] : std::string_view{};
}

std::optional<Ease> EaseFromName(std::string_view name) {
  for (size_t i = 0; i < kEaseNames.size(); ++i)
    if (kEaseNames[i] == name) return Ease(i);
  return std::nullopt;
}

// ----------------------------------------------------------------- handle --

namespace {

TweenSlot* LiveSlot(const Tween& tween, uint32_t system, TweenSystem** owner = nullptr) {
  TweenSystem* s = TweenSystem::Find(system);
  // Filled in before the liveness test, so the owner can be set although the result is null;
  // callers must test the returned slot first.
  if (owner) *owner = s;
  return s ? s->Live(tween) : nullptr;
}

}  // namespace

bool Tween::IsActive() const { return LiveSlot(*this, system_) != nullptr; }

// Like the setters after it, this changes the shared slot, not the handle: copies of the handle
// see the new value, and the returned copy serves chaining.
Tween Tween::SetEase(Ease ease) {
  if (TweenSlot* s = LiveSlot(*this, system_)) s->ease = ease;
  return *this;
}

Tween Tween::SetDelay(float seconds) {
  if (TweenSlot* s = LiveSlot(*this, system_)) s->delay = std::max(seconds, 0.f);
  return *this;
}

Tween Tween::SetLoops(int loops, LoopType type) {
  if (TweenSlot* s = LiveSlot(*this, system_)) {
    // The infinite marker is tested first so that the clamp cannot alter it; other counts below 1
    // become a single pass.
    s->loops = loops == kInfiniteLoops ? kInfiniteLoops : std::max(loops, 1);
    s->loopType = type;
  }
  return *this;
}

Tween Tween::SetTimeScale(float scale) {
  if (TweenSlot* s = LiveSlot(*this, system_)) s->timeScale = std::max(scale, 0.f);
  return *this;
}

Tween Tween::SetIgnoreTimeScale(bool ignore) {
  if (TweenSlot* s = LiveSlot(*this, system_)) s->ignoreTimeScale = ignore;
  return *this;
}

Tween Tween::SetLink(GameObject* owner) {
  // Keeps the object's id rather than its pointer, so the slot holds nothing that could dangle.
  // Null resets the link to an empty id.
  if (TweenSlot* s = LiveSlot(*this, system_)) s->link = owner ? owner->Id() : ObjectId{};
  return *this;
}

Tween Tween::OnUpdate(std::function<void()> callback) {
  if (TweenSlot* s = LiveSlot(*this, system_)) {
    s->onUpdate = std::move(callback);
    // The flag mirrors whether a callback is set and must be updated with it; passing an empty
    // function clears both.
    s->hasUpdate = bool(s->onUpdate);
  }
  return *this;
}

Tween Tween::OnComplete(std::function<void()> callback) {
  if (TweenSlot* s = LiveSlot(*this, system_)) s->onComplete = std::move(callback);
  return *this;
}

void Tween::Kill(bool complete) {
  TweenSystem* system = nullptr;
  // The system receives a bare index, which cannot tell one tween from another, so the handle has
  // to prove live first.
  if (LiveSlot(*this, system_, &system)) system->Kill(index_, complete);
}

// Leaves the delay out. Three loops of 2 seconds give 6 with includeLoops and 2 without; only a
// count above 1 multiplies.
float Tween::Duration(bool includeLoops) const {
  const TweenSlot* s = LiveSlot(*this, system_);
  if (!s) return 0;
  return includeLoops && s->loops > 1 ? s->duration * float(s->loops) : s->duration;
}

float Tween::Elapsed() const {
  const TweenSlot* s = LiveSlot(*this, system_);
  // The position includes the delay: with a delay of 1, position 0.4 reports 0 and position 2.5
  // reports 1.5.
  return s ? float(std::max(0.0, s->position - s->delay)) : 0.f;
}

float Tween::TimeScale() const {
  const TweenSlot* s = LiveSlot(*this, system_);
  return s ? s->timeScale : 1.f;
}

int Tween::Loops() const {
  const TweenSlot* s = LiveSlot(*this, system_);
  return s ? s->loops : 1;
}

WaitUntil Tween::WaitForCompletion() const {
  // Captures a copy of the handle, so the caller's own may go away. The wait ends once the tween
  // is no longer live, whatever ended it.
  return WaitUntil{[tween = *this] { return !tween.IsActive(); }};
}

// --------------------------------------------------------------- sequence --

namespace {

// The sequence's system and slot when both it and `child` are live tweens of the same scene.
TweenSystem* Pair(const Tween& sequence, uint32_t system, const Tween* child = nullptr) {
  TweenSystem* s = nullptr;
  if (!LiveSlot(sequence, system, &s)) return nullptr;
  // The child is looked up in the sequence's own system; callers also compare system ids, so a
  // tween from another system is refused.
  if (child && !s->Live(*child)) return nullptr;
  return s;
}

}  // namespace

// Starts the tween at the sequence's present end: with 3 seconds so far, it begins at 3. Join uses
// the start of the last entry instead, and Insert the time it is given.
Sequence Sequence::Append(Tween tween) {
  if (TweenSystem* s = Pair(*this, system_, &tween); s && tween.system_ == system_)
    s->AddToSequence(index_, s->At(index_).duration, tween.index_);
  return *this;
}

Sequence Sequence::Join(Tween tween) {
  if (TweenSystem* s = Pair(*this, system_, &tween); s && tween.system_ == system_)
    s->AddToSequence(index_, s->At(index_).lastEntryStart, tween.index_);
  return *this;
}

Sequence Sequence::Insert(float atSeconds, Tween tween) {
  if (TweenSystem* s = Pair(*this, system_, &tween); s && tween.system_ == system_)
    s->AddToSequence(index_, atSeconds, tween.index_);
  return *this;
}

Sequence Sequence::AppendCallback(std::function<void()> callback) {
  if (TweenSystem* s = Pair(*this, system_)) s->AddCallback(index_, s->At(index_).duration, std::move(callback));
  return *this;
}

Sequence Sequence::InsertCallback(float atSeconds, std::function<void()> callback) {
  if (TweenSystem* s = Pair(*this, system_)) s->AddCallback(index_, atSeconds, std::move(callback));
  return *this;
}

Sequence Sequence::AppendInterval(float seconds) {
  if (TweenSystem* s = Pair(*this, system_)) {
    TweenSlot& slot = s->At(index_);
    // Lengthens the timeline without adding an entry: 2 seconds plus 0.5 makes the next Append
    // start at 2.5, while lastEntryStart, which Join uses, stays put. A locked sequence is left as
    // it is.
    if (!slot.locked) slot.duration += std::max(seconds, 0.f);
  }
  return *this;
}

// -------------------------------------------------------------- factories --

namespace Tweens {
namespace {

// Files the tween under the game object's id, which is what Kill(Transform&) looks for. The start
// value is not recorded here. Single-axis kinds carry their goal in to.x whichever axis they move,
// and `axis` selects the component.
Tween Make(Transform& target, TweenKind kind, float duration, const glm::vec3& to, uint8_t axis = 0) {
  GameObject& object = target.gameObject();
  TweenSystem& system = TweenSystemOf(object);
  Tween t = system.Create(kind, object.Id(), duration);
  TweenSlot& s = *system.Live(t);
  s.transform = &target;
  s.to = to;
  s.axis = axis;
  return t;
}

Tween MakeRotation(Transform& target, TweenKind kind, const glm::quat& to, float duration) {
  GameObject& object = target.gameObject();
  TweenSystem& system = TweenSystemOf(object);
  Tween t = system.Create(kind, object.Id(), duration);
  TweenSlot& s = *system.Live(t);
  s.transform = &target;
  s.toRotation = to;
  return t;
}

Scene* SceneOf(Object& object) {
  if (auto* go = dynamic_cast<GameObject*>(&object)) return &go->scene();
  if (auto* c = dynamic_cast<Component*>(&object)) return &c->scene();
  // Other kinds of object name no scene, so the current one stands in; it may be null, and callers
  // check for that.
  return Scene::Current();
}

}  // namespace

Tween Move(Transform& t, const glm::vec3& p, float d) { return Make(t, TweenKind::Position, d, p); }
Tween MoveX(Transform& t, float x, float d) { return Make(t, TweenKind::PositionAxis, d, {x, 0, 0}, 0); }
Tween MoveY(Transform& t, float y, float d) { return Make(t, TweenKind::PositionAxis, d, {y, 0, 0}, 1); }
Tween MoveZ(Transform& t, float z, float d) { return Make(t, TweenKind::PositionAxis, d, {z, 0, 0}, 2); }
Tween LocalMove(Transform& t, const glm::vec3& p, float d) { return Make(t, TweenKind::LocalPosition, d, p); }
Tween LocalMoveX(Transform& t, float x, float d) { return Make(t, TweenKind::LocalPositionAxis, d, {x, 0, 0}, 0); }
Tween LocalMoveY(Transform& t, float y, float d) { return Make(t, TweenKind::LocalPositionAxis, d, {y, 0, 0}, 1); }
Tween LocalMoveZ(Transform& t, float z, float d) { return Make(t, TweenKind::LocalPositionAxis, d, {z, 0, 0}, 2); }

Tween Rotate(Transform& t, const glm::vec3& euler, float d) {
  // The angles become an orientation at once, so whole turns are lost: 370 degrees about Y aims at
  // the same orientation as 10.
  return MakeRotation(t, TweenKind::Rotation, Euler(euler), d);
}
Tween LocalRotate(Transform& t, const glm::vec3& euler, float d) {
  return MakeRotation(t, TweenKind::LocalRotation, Euler(euler), d);
}
Tween LocalRotate(Transform& t, const glm::quat& q, float d) { return MakeRotation(t, TweenKind::LocalRotation, q, d); }

Tween Scale(Transform& t, float s, float d) { return Make(t, TweenKind::LocalScale, d, {s, s, s}); }
Tween Scale(Transform& t, const glm::vec3& s, float d) { return Make(t, TweenKind::LocalScale, d, s); }
Tween ScaleX(Transform& t, float x, float d) { return Make(t, TweenKind::LocalScaleAxis, d, {x, 0, 0}, 0); }
Tween ScaleY(Transform& t, float y, float d) { return Make(t, TweenKind::LocalScaleAxis, d, {y, 0, 0}, 1); }
Tween ScaleZ(Transform& t, float z, float d) { return Make(t, TweenKind::LocalScaleAxis, d, {z, 0, 0}, 2); }

Tween PunchScale(Transform& t, const glm::vec3& punch, float d, int vibrato, float elasticity) {
  // Here `to` holds the strength of the punch, not a scale to end at.
  Tween tween = Make(t, TweenKind::PunchScale, d, punch);
  TweenSlot& s = *TweenSystemOf(t.gameObject()).Live(tween);
  s.vibrato = std::max(vibrato, 1);
  s.elasticity = std::clamp(elasticity, 0.f, 1.f);
  return tween;
}

Tween Float(float from, float to, float duration, std::function<void(float)> onValue) {
  TweenSystem* system = CurrentTweenSystem();
  if (!system || !onValue) return {};
  // The empty id means that no target object is recorded; SetLink can still tie the tween to one.
  Tween t = system->Create(TweenKind::Float, {}, duration);
  TweenSlot& s = *system->Live(t);
  s.from.x = from;
  s.to.x = to;
  s.onValue = std::move(onValue);
  return t;
}

Tween To(Object& target, std::function<float()> get, std::function<void(float)> set, float end, float duration) {
  Scene* scene = SceneOf(target);
  if (!scene || !get || !set) return {};
  TweenSystem& system = scene->GetSystem<TweenSystem>();
  Tween t = system.Create(TweenKind::Field, target.Id(), duration);
  TweenSlot& s = *system.Live(t);
  s.to.x = end;
  // The getter is stored, not called, so no start value is read at this point.
  s.getter = std::move(get);
  s.onValue = std::move(set);
  return t;
}

Tween DelayedCall(float seconds, std::function<void()> callback, bool ignoreTimeScale) {
  TweenSystem* system = CurrentTweenSystem();
  if (!system) return {};
  // The wait is the tween's duration, not its delay, so Duration() reports it.
  Tween t = system->Create(TweenKind::Callback, {}, seconds);
  TweenSlot& s = *system->Live(t);
  s.action = std::move(callback);
  s.ignoreTimeScale = ignoreTimeScale;
  return t;
}

::platform::Sequence Sequence() {
  // The return type above is fully qualified because inside Tweens the name Sequence means this
  // function.
  TweenSystem* system = CurrentTweenSystem();
  return system ? system->CreateSequence() : ::platform::Sequence{};
}

// Transform is not an Object, so the call is passed on for its game object, under whose id Make
// files the tweens.
int Kill(Transform& target, bool complete) { return Kill(static_cast<Object&>(target.gameObject()), complete); }

int Kill(Object& target, bool complete) {
  Scene* scene = SceneOf(target);
  // FindSystem may give null, which means there is nothing to kill. To files tweens under the id
  // of the object passed to it, so a component and its game object are different targets here.
  TweenSystem* system = scene ? scene->FindSystem<TweenSystem>() : nullptr;
  return system ? system->KillMatching(target.Id(), complete) : 0;
}

int KillAll(bool complete) {
  TweenSystem* system = CurrentTweenSystem();
  return system ? system->KillMatching({}, complete) : 0;
}

int ActiveCount() {
  TweenSystem* system = CurrentTweenSystem();
  return system ? system->ActiveCount() : 0;
}

void SetGlobalTimeScale(float scale) {
  // Without a current system the value is dropped, and GlobalTimeScale goes on reporting 1.
  // Negative scales become 0.
  if (TweenSystem* system = CurrentTweenSystem()) system->globalTimeScale = std::max(scale, 0.f);
}

float GlobalTimeScale() {
  TweenSystem* system = CurrentTweenSystem();
  return system ? system->globalTimeScale : 1.f;
}

}  // namespace Tweens
}  // namespace platform
