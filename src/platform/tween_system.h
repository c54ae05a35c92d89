#pragma once
// The engine side of tween.h: the per-scene system that owns and advances
// tweens. Game code uses tween.h only.
//
// Storage. Tweens live in slots of a chunked pool (addresses never move, so
// a callback that starts new tweens can't pull a slot out from under the
// code that called it). A slot is recycled only at the end of a Tweens
// phase, after the running list was compacted, and its generation is bumped
// the moment its tween dies, so stale handles miss. Systems are found by id
// through a process-wide table, so a handle that outlives its scene misses
// too.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/object.h"
#include "platform/scene.h"
#include "platform/tween.h"

namespace platform {

// Order matters: Float and Field come first (the value kinds), Callback and
// Sequence last (no value of their own).
enum class TweenKind : uint8_t {
  Float,         // onValue(value)
  Field,         // set(value), start read by get()
  Position,      // world position
  PositionAxis,  // one world axis (`axis`)
  LocalPosition,
  LocalPositionAxis,  // one local axis
  Rotation,           // world rotation
  LocalRotation,
  LocalScale,
  LocalScaleAxis,  // one scale axis
  PunchScale,      // from = start scale, to = punch
  Callback,        // a delayed call: `action` at the end
  Sequence,        // a timeline of `entries`
};

inline constexpr uint32_t kNoSlot = ~0u;

// EaseValue, inlined for the advance loop.
inline float EaseCurve(Ease ease, float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::OutBounce: {
      constexpr float n = 7.5625f;
      constexpr float d = 2.75f;
      if (t < 1 / d) return n * t * t;
      if (t < 2 / d) return n * (t - 1.5f / d) * (t - 1.5f / d) + 0.75f;
      if (t < 2.5f / d) return n * (t - 2.25f / d) * (t - 2.25f / d) + 0.9375f;
      return n * (t - 2.625f / d) * (t - 2.625f / d) + 0.984375f;
    }
  }
  return t;
}

// Where a playhead `q` seconds past the delay stands.
struct PlayPoint {
  int64_t loop = 0;  // which play, from 0
  float t = 0;       // fraction of that play, mirrored on the backward plays of a yoyo
  bool done = false;
};

// One item of a sequence's timeline.
struct SequenceEntry {
  double start = 0;          // sequence seconds
  double length = 0;         // child's delay + all its loops; 0 for a callback
  uint32_t child = kNoSlot;  // slot of the child tween; kNoSlot for a callback
  uint32_t childGeneration = 0;
  std::function<void()> callback;  // set for a callback entry
  bool fired = false;              // the callback ran in the current loop
};

// Laid out by what an advance reads: the first cache line holds what every
// tween reads, the second what a plain tween also needs (values, OnUpdate),
// the third a sequence's playhead and timeline; the rest is read at start,
// at the end or never per frame. Aligned so a slot never straddles more lines.
struct alignas(64) TweenSlot {
  enum class State : uint8_t { Free, Alive, Dead };

  // --- read every advance ---
  uint32_t generation = 1;
  uint32_t parent = kNoSlot;  // the sequence that holds it
  State state = State::Free;
  TweenKind kind = TweenKind::Float;
  Ease ease = kDefaultEase;
  LoopType loopType = LoopType::Restart;
  uint8_t axis = 0;
  bool started = false;    // start values read
  bool completed = false;  // a sequence child that sits at its end
  bool ignoreTimeScale = false;
  int loops = 1;
  float duration = 0;          // one loop, tween-clock seconds (a sequence: its length)
  double inverseDuration = 0;  // 1 / duration, or 0 (a sequence: set when it starts)
  float delay = 0;
  float timeScale = 1;
  double position = 0;  // seconds played, delay included
  ObjectId target;      // the object touched (a transform's game object), or null
  ObjectId link;        // a further object whose death kills the tween

  // --- values ---
  glm::vec3 from{0}, to{0};  // scalar kinds use .x
  std::function<void()> onUpdate;
  bool locked = false;  // a sequence that advanced: no more entries

  // --- sequences ---
  int64_t loopIndex = 0;               // loop the playhead was in at the last advance
  double playhead = 0;                 // sequence seconds at the last advance
  std::vector<SequenceEntry> entries;  // sorted by start, stable
  double lastEntryStart = 0;           // for Join

  glm::quat fromRotation{1, 0, 0, 0}, toRotation{1, 0, 0, 0};
  int vibrato = 10;
  float elasticity = 1;

  // --- callbacks ---
  std::function<void(float)> onValue;  // Float: the value; Field: the setter
  std::function<float()> getter;       // Field
  std::function<void()> action;        // Callback: the delayed call
  std::function<void()> onComplete;
};

class TweenSystem final : public SceneSystem {
 public:
  static constexpr SystemSlot kSlot = SystemSlot::Tweens;
  explicit TweenSystem(Scene& scene);
  ~TweenSystem() override;

  static TweenSystem* Find(uint32_t id);  // null once that scene is gone
  void OnPhase(ScenePhase phase) override;

  // A new live tween of `kind` on `target` (may be null); its slot stays put.
  Tween Create(TweenKind kind, ObjectId target, float duration);
  ::platform::Sequence CreateSequence();
  TweenSlot* Live(const Tween& tween);  // its slot while alive, else null
  TweenSlot& At(uint32_t index) { return chunks_[index / kChunk][index % kChunk]; }

  void Kill(uint32_t index, bool complete);          // top-level tweens; children die with their sequence
  int KillMatching(ObjectId target, bool complete);  // null target: every top-level tween
  void AddToSequence(uint32_t sequence, double start, uint32_t child);
  void AddCallback(uint32_t sequence, double start, std::function<void()> callback);

  int ActiveCount() const { return alive_; }
  float globalTimeScale = 1;

 private:
  static constexpr uint32_t kChunk = 512;
  struct Running {
    uint32_t index;
    uint32_t generation;
  };

  uint32_t Allocate();
  // Target (null for none) and link still exist; `target` gets the target object.
  bool TargetsAlive(const TweenSlot& s, Object*& target) const {
    target = s.target.IsNull() ? nullptr : ObjectRegistry::Find(s.target);
    if (!target && !s.target.IsNull()) return false;
    return s.link.IsNull() || ObjectRegistry::Find(s.link);
  }
  // `target` is the resolved target of the tween at `index`; false when the tween died meanwhile.
  bool Seek(uint32_t index, double position, bool finishing, Object* target);
  // Seek once started and past the delay (inlined into its three callers).
  [[gnu::always_inline]] inline bool Advance(uint32_t index, TweenSlot& s, uint32_t generation, double position,
                                             bool finishing, Object* target);
  [[gnu::always_inline]] inline bool MoveTimeline(uint32_t index, TweenSlot& s, uint32_t generation,
                                                  const PlayPoint& phase);
  bool CrossLoops(uint32_t index, TweenSlot& s, uint32_t generation, double from, double to, int64_t loop);
  // Dying bumps the generation, and a slot is recycled only after the Tweens phase.
  static bool Alive(const TweenSlot& s, uint32_t generation) { return s.generation == generation; }
  void Startup(TweenSlot& s, Object* target);
  [[gnu::always_inline]] inline void Apply(TweenSlot& s, Object* target, float t);
  bool SeekEntries(uint32_t index, double from, double to);
  void Rewind(uint32_t index);
  void Discard(uint32_t index);
  bool Finish(uint32_t index);
  void Compact();
  void Recycle();

  Scene& scene_;
  uint32_t id_;
  std::vector<std::unique_ptr<TweenSlot[]>> chunks_;
  uint32_t capacity_ = 0;
  std::vector<uint32_t> free_;
  std::vector<uint32_t> graveyard_;  // dead slots to recycle at the end of the next Tweens phase
  std::vector<Running> running_;     // top-level tweens in start order
  bool compact_ = false;             // running_ holds entries to drop
  int alive_ = 0;
};

// The tween system of the scene that `object` belongs to.
TweenSystem& TweenSystemOf(GameObject& object);
TweenSystem* CurrentTweenSystem();  // of Scene::Current(); null without a scene

}  // namespace platform
