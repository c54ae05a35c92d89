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

struct TweenSlot;

// One item of a sequence's timeline: a child tween or a callback.
struct SequenceEntry {
  double start = 0;           // sequence seconds
  double length = 0;          // child's delay + all its loops; 0 for a callback
  TweenSlot* slot = nullptr;  // the child's slot (slots never move); null for a callback
  uint32_t index = 0;         // the child's slot index, or the callback's index in `callbacks`
  uint32_t key = 0;           // the child's generation; a callback: 1 once it ran in the current loop
};

// A sequence's entries, sorted by start (stable). The first two live in the
// slot itself, which is all most sequences need; a longer one moves to the heap.
class Timeline {
 public:
  uint32_t size() const { return size_; }
  SequenceEntry* data() { return size_ <= kInline ? inline_ : spill_.data(); }
  SequenceEntry& operator[](uint32_t k) { return data()[k]; }
  void Insert(const SequenceEntry& e);

  // Leading entries that stay as they are for the rest of the current play
  // forward (callbacks fired, children dead or at their end): a forward
  // seek starts past them. Anything else starts it again from the first.
  uint32_t settled = 0;

 private:
  static constexpr uint32_t kInline = 2;
  uint32_t size_ = 0;
  SequenceEntry inline_[kInline];
  KeptVector<SequenceEntry> spill_;  // all of them, once there are more than kInline
};

// Laid out by what an advance reads: the first cache line holds what every
// tween reads, the second what a plain tween also needs (values, its
// transform) and a sequence's playhead, the third a short timeline; the rest
// is read at start, at the end or never per frame. Aligned so a slot never
// straddles more lines.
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

  // --- values and the playhead ---
  glm::vec3 from{0}, to{0};        // scalar kinds use .x
  Transform* transform = nullptr;  // of `target`, for the transform kinds; valid while `target` is found
  int64_t loopIndex = 0;           // a sequence: loop the playhead was in at the last advance
  double playhead = 0;             // a sequence: its seconds at the last advance
  bool hasUpdate = false;          // onUpdate is set
  bool locked = false;             // a sequence that advanced: no more entries
  Timeline timeline;               // a sequence's entries

  // --- cold ---
  double lastEntryStart = 0;                     // for Join
  std::vector<std::function<void()>> callbacks;  // a sequence's callback entries
  glm::quat fromRotation{1, 0, 0, 0}, toRotation{1, 0, 0, 0};
  int vibrato = 10;
  float elasticity = 1;
  std::function<void()> onUpdate;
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
    TweenSlot* slot;
    uint32_t index;
    uint32_t generation;
  };

  uint32_t Allocate();
  // Target (null for none) and link still exist.
  static bool TargetsAlive(const TweenSlot& s) {
    return (s.target.IsNull() || ObjectRegistry::Find(s.target)) && (s.link.IsNull() || ObjectRegistry::Find(s.link));
  }
  // False when the tween at `index` died meanwhile. Its targets were found alive.
  bool Seek(uint32_t index, double position, bool finishing);
  // Seek once started and past the delay (inlined into its three callers).
  [[gnu::always_inline]] inline bool Advance(uint32_t index, TweenSlot& s, uint32_t generation, double position,
                                             bool finishing);
  [[gnu::always_inline]] inline bool MoveTimeline(TweenSlot& s, uint32_t generation, const PlayPoint& phase);
  bool CrossLoops(TweenSlot& s, uint32_t generation, double from, double to, int64_t loop);
  // Dying bumps the generation, and a slot is recycled only after the Tweens phase.
  static bool Alive(const TweenSlot& s, uint32_t generation) { return s.generation == generation; }
  void Startup(TweenSlot& s);
  [[gnu::always_inline]] inline void Apply(TweenSlot& s, float t);
  // Plays a timeline from `from` to `to`; false when the sequence died on the way.
  bool SeekEntries(TweenSlot& s, double from, double to);
  [[gnu::always_inline]] inline bool PlayForward(TweenSlot& s, uint32_t generation, double to);
  // Brings the child of `e` to `local`; true when it then stays as it is for the rest of a forward play.
  [[gnu::always_inline]] inline bool SeekChild(SequenceEntry& e, double local, bool forward);
  void Rewind(TweenSlot& s);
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
