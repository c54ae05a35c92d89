#include "platform/tween_system.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace platform {
namespace {

// Systems by id (index + 1). Ids are never reused, so a handle into a dead
// scene finds null instead of a newer scene's tween.
std::vector<TweenSystem*>& Systems() {
  static std::vector<TweenSystem*> systems;
  return systems;
}

[[gnu::always_inline]] inline PlayPoint PointAt(const TweenSlot& s, double q, bool finishing) {
  const double d = s.duration;
  // Completing an endless tween stops it at the end of one play.
  const int loops = s.loops == kInfiniteLoops ? (finishing ? 1 : kInfiniteLoops) : s.loops;
  PlayPoint p;
  // The end test multiplies rather than divides: a clock that sums to exactly
  // the duration must end in that frame, not one later.
  if (d <= 0 || (loops > 0 && (finishing || q >= d * loops))) {
    p.loop = loops > 0 ? loops - 1 : 0;
    p.t = 1;
    p.done = true;
  } else {
    const double plays = q * s.inverseDuration;
    // Truncation is floor here (q >= 0) and, unlike std::floor without SSE4.1, no call.
    p.loop = loops == 1 ? 0 : int64_t(plays);
    p.t = std::min(float(plays - double(p.loop)), 1.f);
  }
  if (s.loopType == LoopType::Yoyo && (p.loop & 1)) p.t = 1.f - p.t;
  return p;
}

// Exact at both ends: from * 0 + to * 1 == to, unlike from + (to - from) * 1.
[[gnu::always_inline]] inline float Mix(float a, float b, float t) { return a * (1.f - t) + b * t; }
[[gnu::always_inline]] inline glm::vec3 Mix(const glm::vec3& a, const glm::vec3& b, float t) {
  return a * (1.f - t) + b * t;
}
glm::quat Mix(const glm::quat& a, const glm::quat& b, float t) {
  if (t <= 0) return a;
  if (t >= 1) return b;
  return glm::slerp(a, b, t);
}

// Punch shape: out by 1, then `vibrato` half swings fading to 0 at t = 1.
float PunchShape(float t, int vibrato, float elasticity) {
  if (t <= 0 || t >= 1) return 0;
  const float swing = std::sin(std::numbers::pi_v<float> * float(std::max(vibrato, 1)) * t);
  return (swing < 0 ? swing * elasticity : swing) * (1.f - t);
}

}  // namespace

TweenSystem::TweenSystem(Scene& scene) : scene_(scene) {
  Systems().push_back(this);
  id_ = uint32_t(Systems().size());
}

TweenSystem::~TweenSystem() { Systems()[id_ - 1] = nullptr; }

TweenSystem* TweenSystem::Find(uint32_t id) {
  auto& systems = Systems();
  return id == 0 || id > systems.size() ? nullptr : systems[id - 1];
}

TweenSystem& TweenSystemOf(GameObject& object) { return object.scene().GetSystem<TweenSystem>(); }

TweenSystem* CurrentTweenSystem() {
  Scene* scene = Scene::Current();
  return scene ? &scene->GetSystem<TweenSystem>() : nullptr;
}

// --------------------------------------------------------------- storage --

uint32_t TweenSystem::Allocate() {
  if (free_.empty()) {
    chunks_.push_back(std::make_unique<TweenSlot[]>(kChunk));
    // Both lists hold each slot at most once, so sized to the pool here,
    // a frame in which many tweens die (and are recycled) allocates nothing.
    free_.reserve(capacity_ + kChunk);
    graveyard_.reserve(capacity_ + kChunk);
    for (uint32_t i = kChunk; i > 0; --i) free_.push_back(capacity_ + i - 1);
    capacity_ += kChunk;
  }
  const uint32_t index = free_.back();
  free_.pop_back();
  return index;
}

Tween TweenSystem::Create(TweenKind kind, ObjectId target, float duration) {
  const uint32_t index = Allocate();
  TweenSlot& s = At(index);
  s.state = TweenSlot::State::Alive;
  s.kind = kind;
  s.ease = kind == TweenKind::Sequence ? Ease::Linear : kDefaultEase;
  s.duration = std::max(duration, 0.f);
  s.inverseDuration = s.duration > 0 ? 1.0 / s.duration : 0;
  s.target = target;
  ++alive_;
  running_.push_back({&s, index, s.generation});
  return Tween(id_, index, s.generation);
}

Sequence TweenSystem::CreateSequence() {
  const Tween t = Create(TweenKind::Sequence, {}, 0);
  return ::platform::Sequence(t.system_, t.index_, t.generation_);
}

TweenSlot* TweenSystem::Live(const Tween& tween) {
  if (tween.index_ >= capacity_) return nullptr;
  TweenSlot& s = At(tween.index_);
  return s.generation == tween.generation_ && s.state == TweenSlot::State::Alive ? &s : nullptr;
}

// Dead now (handles miss from here on); the slot is recycled after the next
// Tweens phase compacted the running list, so no list can hold a reused index.
void TweenSystem::Discard(uint32_t index) {
  TweenSlot& s = At(index);
  if (s.state != TweenSlot::State::Alive) return;
  s.state = TweenSlot::State::Dead;
  ++s.generation;
  --alive_;
  graveyard_.push_back(index);
  compact_ = true;
  for (uint32_t k = 0; k < s.timeline.size(); ++k) {
    const SequenceEntry& e = s.timeline[k];
    if (e.slot && e.slot->generation == e.key) Discard(e.index);
  }
}

void TweenSystem::Recycle() {
  for (uint32_t index : graveyard_) {
    TweenSlot& s = At(index);
    const uint32_t generation = s.generation;
    s = TweenSlot{};  // drops the callbacks (and what they captured) here, outside any call
    s.generation = generation;
    free_.push_back(index);
  }
  graveyard_.clear();
}

void TweenSystem::Compact() {
  if (!compact_) return;
  compact_ = false;
  std::erase_if(running_, [](const Running& r) {
    const TweenSlot& s = *r.slot;
    return s.generation != r.generation || s.state != TweenSlot::State::Alive || s.parent != kNoSlot;
  });
}

// ------------------------------------------------------------------ frame --

void TweenSystem::OnPhase(ScenePhase phase) {
  if (phase != ScenePhase::Tweens) return;
  const Time& time = scene_.time();
  const double scaled = double(time.deltaTime) * globalTimeScale;
  const double unscaled = double(time.unscaledDeltaTime) * globalTimeScale;
  // Tweens started by callbacks below join the list past `count`: their first
  // advance is next frame.
  const size_t count = running_.size();
  for (size_t i = 0; i < count; ++i) {
    const Running r = running_[i];
    TweenSlot& s = *r.slot;
    // A matching generation means alive: dying bumps it.
    if (s.generation != r.generation || s.parent != kNoSlot) continue;
    if (!TargetsAlive(s)) {
      Discard(r.index);
      continue;
    }
    const double position = s.position + (s.ignoreTimeScale ? unscaled : scaled) * s.timeScale;
    if (!s.started || position < s.delay) {
      Seek(r.index, position, false);
      continue;
    }
    s.position = position;
    const PlayPoint p = PointAt(s, position - s.delay, false);
    if (s.kind == TweenKind::Sequence) {
      // Within one play and forward (nearly every frame of a sequence): its
      // timeline is played right here; anything else takes the general way.
      const double to = double(s.duration) * (s.ease == Ease::Linear ? p.t : EaseCurve(s.ease, p.t));
      const double from = s.playhead;
      if (p.loop == s.loopIndex && to >= from) {
        s.playhead = to;
        if (!PlayForward(s, r.generation, to)) continue;
      } else if (!MoveTimeline(s, r.generation, p)) {
        continue;
      }
    } else if (s.kind <= TweenKind::Field) {
      // The commonest case, kept leanest: Advance's steps for a plain top-level tween.
      s.onValue(Mix(s.from.x, s.to.x, EaseCurve(s.ease, p.t)));
    } else {
      Apply(s, p.t);
    }
    if (s.generation != r.generation) continue;  // killed by its own callback
    if (s.hasUpdate) {
      s.onUpdate();
      if (s.generation != r.generation) continue;
    }
    if (p.done) Finish(r.index);
  }
  Compact();
  Recycle();
}

// --------------------------------------------------------------- playing --

void TweenSystem::Startup(TweenSlot& s) {
  s.started = true;
  if (s.kind == TweenKind::Sequence) {
    s.locked = true;  // its length is final from here on
    s.inverseDuration = s.duration > 0 ? 1.0 / s.duration : 0;
    return;
  }
  if (s.kind == TweenKind::Field) {
    s.from.x = s.getter();
    return;
  }
  if (!s.transform) return;
  const Transform& t = *s.transform;
  switch (s.kind) {
    case TweenKind::Position:
      s.from = t.position();
      break;
    case TweenKind::PositionAxis:
      s.from.x = t.position()[s.axis];
      break;
    case TweenKind::LocalPosition:
      s.from = t.localPosition();
      break;
    case TweenKind::LocalPositionAxis:
      s.from.x = t.localPosition()[s.axis];
      break;
    case TweenKind::Rotation:
      s.fromRotation = t.rotation();
      break;
    case TweenKind::LocalRotation:
      s.fromRotation = t.localRotation();
      break;
    case TweenKind::LocalScale:
    case TweenKind::PunchScale:
      s.from = t.localScale();
      break;
    case TweenKind::LocalScaleAxis:
      s.from.x = t.localScale()[s.axis];
      break;
    default:
      break;
  }
}

// Sets the value at play fraction t (already on the curve for punches only).
void TweenSystem::Apply(TweenSlot& s, float t) {
  const float e = EaseCurve(s.ease, t);
  if (s.kind <= TweenKind::Field) {
    s.onValue(Mix(s.from.x, s.to.x, e));
    return;
  }
  if (s.kind >= TweenKind::Callback) return;
  Transform& tr = *s.transform;
  switch (s.kind) {
    case TweenKind::Position:
      tr.SetPosition(Mix(s.from, s.to, e));
      break;
    case TweenKind::PositionAxis: {
      glm::vec3 p = tr.position();
      p[s.axis] = Mix(s.from.x, s.to.x, e);
      tr.SetPosition(p);
      break;
    }
    case TweenKind::LocalPosition:
      tr.SetLocalPosition(Mix(s.from, s.to, e));
      break;
    case TweenKind::LocalPositionAxis: {
      glm::vec3 p = tr.localPosition();
      p[s.axis] = Mix(s.from.x, s.to.x, e);
      tr.SetLocalPosition(p);
      break;
    }
    case TweenKind::Rotation:
      tr.SetRotation(Mix(s.fromRotation, s.toRotation, e));
      break;
    case TweenKind::LocalRotation:
      tr.SetLocalRotation(Mix(s.fromRotation, s.toRotation, e));
      break;
    case TweenKind::LocalScale:
      tr.SetLocalScale(Mix(s.from, s.to, e));
      break;
    case TweenKind::LocalScaleAxis: {
      glm::vec3 v = tr.localScale();
      v[s.axis] = Mix(s.from.x, s.to.x, e);
      tr.SetLocalScale(v);
      break;
    }
    case TweenKind::PunchScale:
      tr.SetLocalScale(s.from + s.to * PunchShape(e, s.vibrato, s.elasticity));
      break;
    default:
      break;
  }
}

// Moves the tween's own clock to `position` (delay included) and shows what
// belongs there. `finishing` ends it at its end value whatever the clock says.
bool TweenSystem::Seek(uint32_t index, double position, bool finishing) {
  TweenSlot& s = At(index);
  if (!finishing && position < s.delay) {
    s.position = position;
    // Only a sequence playing backwards brings a started child back here.
    if (s.started && s.kind != TweenKind::Sequence) Apply(s, 0);
    s.completed = false;
    return true;
  }
  const uint32_t generation = s.generation;
  if (!s.started) Startup(s);
  return Advance(index, s, generation, position, finishing);
}

// Seek's steps once the tween has started and its delay has run out; the
// frame loop and sequences call it directly, as that is nearly every advance.
bool TweenSystem::Advance(uint32_t index, TweenSlot& s, uint32_t generation, double position, bool finishing) {
  s.position = position;
  // Every caller is past the delay (a finishing clock stands at the end).
  const PlayPoint phase = PointAt(s, position - s.delay, finishing);
  if (s.kind == TweenKind::Sequence) {
    if (!MoveTimeline(s, generation, phase)) return false;
  } else {
    if (s.kind <= TweenKind::Field)
      s.onValue(Mix(s.from.x, s.to.x, EaseCurve(s.ease, phase.t)));
    else
      Apply(s, phase.t);
    if (!Alive(s, generation)) return false;
  }
  if (s.hasUpdate) {
    s.onUpdate();
    if (!Alive(s, generation)) return false;
  }
  if (!phase.done) {
    s.completed = false;
    return true;
  }
  if (s.parent != kNoSlot) {
    // A child stays for its sequence; its OnComplete runs each time the playhead passes its end.
    if (s.completed) return true;
    s.completed = true;
    if (s.kind == TweenKind::Callback && s.action) s.action();
    if (Alive(s, generation) && s.onComplete) s.onComplete();
    return Alive(s, generation);
  }
  return Finish(index);
}

// Moves a sequence's playhead to the play point `phase`; false when it died on the way.
bool TweenSystem::MoveTimeline(TweenSlot& s, uint32_t generation, const PlayPoint& phase) {
  const double to = double(s.duration) * EaseCurve(s.ease, phase.t);
  const double from = s.playhead;
  s.playhead = to;
  if (phase.loop == s.loopIndex) return SeekEntries(s, from, to) && Alive(s, generation);
  return CrossLoops(s, generation, from, to, phase.loop);
}

// MoveTimeline's playhead entered another play: finish the play it was in,
// in its direction, then enter the new one.
bool TweenSystem::CrossLoops(TweenSlot& s, uint32_t generation, double from, double to, int64_t loop) {
  const int64_t fromLoop = s.loopIndex;
  s.loopIndex = loop;
  const bool backwards = s.loopType == LoopType::Yoyo && (fromLoop & 1);
  const double end = backwards ? 0 : s.duration;
  bool ok = SeekEntries(s, from, end);
  if (ok && s.loopType == LoopType::Restart) {
    Rewind(s);
    ok = SeekEntries(s, 0, to);
  } else if (ok) {
    ok = SeekEntries(s, end, to);
  }
  return ok && Alive(s, generation);
}

// Ends a top-level tween that sits at its end value: dead first (so handles
// read inactive and Kill is a no-op inside the callbacks), then the calls.
bool TweenSystem::Finish(uint32_t index) {
  TweenSlot& s = At(index);
  Discard(index);
  if (s.kind == TweenKind::Callback && s.action) s.action();
  if (s.onComplete) s.onComplete();
  return false;
}

// Plays a sequence's timeline from `from` to `to` (either direction): every
// child in the way is brought to its place and every callback passed runs.
bool TweenSystem::SeekEntries(TweenSlot& s, double from, double to) {
  const uint32_t generation = s.generation;
  if (to >= from) return PlayForward(s, generation, to);
  Timeline& line = s.timeline;
  line.settled = 0;
  for (uint32_t k = line.size(); k > 0; --k) {
    SequenceEntry& e = line[k - 1];
    if (!e.slot) {
      if (!e.key || e.start <= to) continue;  // not run yet, or still before the playhead
      e.key = 0;
      s.callbacks[e.index]();
      if (!Alive(s, generation)) return false;
      continue;
    }
    SeekChild(e, std::clamp(to - e.start, 0.0, e.length), false);
    if (!Alive(s, generation)) return false;
  }
  return true;
}

bool TweenSystem::PlayForward(TweenSlot& s, uint32_t generation, double to) {
  Timeline& line = s.timeline;
  // The sequence's length is a float, so its end can fall a rounding
  // error short of start + length: at the end every child is at its end.
  const bool end = to >= double(s.duration);
  // A started sequence takes no more entries, so they stay where they are.
  SequenceEntry* const entries = line.data();
  const uint32_t n = line.size();
  // Entries before `settled` stay as they are: start past them.
  for (uint32_t k = line.settled; k < n; ++k) {
    SequenceEntry& e = entries[k];
    bool settled;
    if (!e.slot) {
      if (!e.key && e.start <= to) {
        e.key = 1;
        s.callbacks[e.index]();
        if (!Alive(s, generation)) return false;
      }
      settled = e.key;
    } else {
      if (to < e.start) break;  // not reached yet, nor any later entry (sorted by start)
      settled = SeekChild(e, end ? e.length : std::min(to - e.start, e.length), true);
      if (!Alive(s, generation)) return false;
    }
    if (settled && k == line.settled) ++line.settled;
  }
  return true;
}

bool TweenSystem::SeekChild(SequenceEntry& e, double local, bool forward) {
  TweenSlot& c = *e.slot;
  const uint32_t generation = e.key;
  if (!Alive(c, generation)) return true;    // died with its target
  if (!forward && !c.started) return false;  // never reached: nothing to undo
  const bool atEnd = local >= e.length;
  if (c.completed && atEnd) return true;  // already sits at its end
  if (!TargetsAlive(c)) {
    Discard(e.index);
    return true;
  }
  if (!c.started || local < c.delay || c.kind == TweenKind::Sequence || c.loops != 1 ||
      !(local - c.delay < double(c.duration))) {
    Seek(e.index, local, false);
    return !Alive(c, generation) || (c.completed && atEnd);
  }
  // A plain child inside its one play: Advance's steps for it (none of them ends it).
  c.position = local;
  const float t = std::min(float((local - c.delay) * c.inverseDuration), 1.f);
  if (c.kind <= TweenKind::Field)
    c.onValue(Mix(c.from.x, c.to.x, EaseCurve(c.ease, t)));
  else
    Apply(c, t);
  if (!Alive(c, generation)) return true;
  if (c.hasUpdate) {
    c.onUpdate();
    if (!Alive(c, generation)) return true;
  }
  c.completed = false;
  return false;
}

// A restarting sequence begins its next play: every child back to its start
// value (latest first, so the earliest start wins) and every callback armed.
void TweenSystem::Rewind(TweenSlot& s) {
  s.timeline.settled = 0;
  for (uint32_t k = s.timeline.size(); k > 0; --k) {
    SequenceEntry& e = s.timeline[k - 1];
    if (!e.slot) {
      e.key = 0;
      continue;
    }
    TweenSlot& c = *e.slot;
    if (c.generation != e.key || c.state != TweenSlot::State::Alive || !c.started) continue;
    if (!TargetsAlive(c)) continue;
    if (c.kind == TweenKind::Sequence) {
      Rewind(c);
      c.playhead = 0;
      c.loopIndex = 0;
    } else {
      Apply(c, 0);
    }
    c.position = 0;
    c.completed = false;
  }
}

// ---------------------------------------------------------------- control --

void TweenSystem::Kill(uint32_t index, bool complete) {
  TweenSlot& s = At(index);
  if (s.state != TweenSlot::State::Alive || s.parent != kNoSlot) return;
  if (!complete || !TargetsAlive(s)) {
    Discard(index);
    return;
  }
  Seek(index, s.delay + double(s.duration) * std::max(s.loops, 1), true);  // ends in Finish
}

int TweenSystem::KillMatching(ObjectId target, bool complete) {
  int killed = 0;
  // By index: completion callbacks may start tweens (and grow the list).
  const size_t count = running_.size();
  for (size_t i = 0; i < count; ++i) {
    const Running r = running_[i];
    const TweenSlot& s = *r.slot;
    if (s.generation != r.generation || s.state != TweenSlot::State::Alive || s.parent != kNoSlot) continue;
    if (!target.IsNull() && s.target != target) continue;
    Kill(r.index, complete);
    ++killed;
  }
  return killed;
}

void TweenSystem::AddToSequence(uint32_t sequence, double start, uint32_t child) {
  TweenSlot& s = At(sequence);
  TweenSlot& c = At(child);
  assert(!s.locked && "a sequence can't change once it has advanced");
  if (s.locked || child == sequence || c.parent != kNoSlot || c.started) return;
  c.parent = sequence;
  compact_ = true;                 // it leaves the running list
  c.loops = std::max(c.loops, 1);  // an endless child plays once in its slot
  SequenceEntry e;
  e.start = std::max(start, 0.0);
  e.length = c.delay + double(c.duration) * c.loops;
  e.slot = &c;
  e.index = child;
  e.key = c.generation;
  s.lastEntryStart = e.start;
  s.duration = std::max(s.duration, float(e.start + e.length));
  s.timeline.Insert(e);
}

void TweenSystem::AddCallback(uint32_t sequence, double start, std::function<void()> callback) {
  TweenSlot& s = At(sequence);
  assert(!s.locked && "a sequence can't change once it has advanced");
  if (s.locked) return;
  SequenceEntry e;
  e.start = std::max(start, 0.0);
  s.lastEntryStart = e.start;
  s.duration = std::max(s.duration, float(e.start));
  if (!callback) return;  // an empty call only lengthens the sequence
  e.index = uint32_t(s.callbacks.size());
  s.callbacks.push_back(std::move(callback));
  s.timeline.Insert(e);
}

void Timeline::Insert(const SequenceEntry& e) {
  if (size_ == kInline) spill_.assign(inline_, inline_ + kInline);
  SequenceEntry* begin = size_ < kInline ? inline_ : nullptr;
  if (!begin) {
    spill_.push_back(e);
    begin = spill_.data();
  }
  // After every entry that starts no later, so equal starts keep their order.
  SequenceEntry* at =
      std::upper_bound(begin, begin + size_, e.start, [](double t, const SequenceEntry& x) { return t < x.start; });
  std::copy_backward(at, begin + size_, begin + size_ + 1);
  *at = e;
  ++size_;
}

}  // namespace platform
