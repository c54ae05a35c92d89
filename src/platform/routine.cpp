/*
 * Runs coroutines that pause on a condition and go on in a later pass over the runner's entries.
 * Each co_await handled here stores its condition in the promise's wait; ResumeFrame and
 * ResumeEndOfFrame ask Ready about it and call Resume. A finished or stopped routine loses its
 * handle first, and Reap erases the empty entry once no pass or routine is active.
 */
#include "platform/routine_runner.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/scene.h"

namespace platform {
namespace {
// A scene has to be current whenever a routine reaches one of the waits below.
Scene& CurrentScene() { return *Scene::Current(); }
}  // namespace

// --- awaitables ----------------------------------------------------------
void Routine::promise_type::unhandled_exception() { Log::Error("A routine threw an exception; it is stopped."); }

Routine::promise_type::Awaiter Routine::promise_type::await_transform(NextFrame) {
  wait = {};
  wait.kind = RoutineWait::Kind::Frame;
  // Ready wants a later frame than this one: a wait begun in frame 10 can end in frame 11 at the
  // earliest.
  wait.frame = CurrentScene().time().frameCount;
  return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitForSeconds w) {
  const Time& t = CurrentScene().time();
  wait = {};
  wait.kind = RoutineWait::Kind::Seconds;
  wait.frame = t.frameCount;
  // The deadline is absolute: 0.5 seconds awaited at time 12 ends at 12.5. A wait of 0 still lasts
  // until the next frame.
  wait.until = t.time + double(w.seconds);
  return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
  const Time& t = CurrentScene().time();
  wait = {};
  wait.kind = RoutineWait::Kind::Realtime;
  wait.frame = t.frameCount;
  wait.until = t.realtimeSinceStartup + double(w.seconds);
  return {};
}

// Ready does not compare the frame for this kind, so a wait begun before the end-of-frame pass
// ends in the same frame.
Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitForEndOfFrame) {
  wait = {};
  wait.kind = RoutineWait::Kind::EndOfFrame;
  wait.frame = CurrentScene().time().frameCount;
  return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitUntil w) {
  wait = {};
  wait.kind = RoutineWait::Kind::Until;
  wait.frame = CurrentScene().time().frameCount;
  wait.predicate = std::move(w.predicate);
  return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(Routine&& child) {
  wait = {};
  wait.kind = RoutineWait::Kind::Child;
  wait.frame = CurrentScene().time().frameCount;
  // The child runs up to its first wait inside this call. An id of 0 means none was started;
  // IsRunning is then false and the parent goes on next frame.
  wait.child = runner ? runner->StartChild(id, std::move(child)) : 0;
  return {};
}

// --- runner ----------------------------------------------------------------
RoutineRunner::~RoutineRunner() {
  for (auto& e : entries_)
    if (e.handle) e.handle.destroy();
}

RoutineRunner::Entry* RoutineRunner::FindEntry(uint32_t id) {
  for (auto& e : entries_)
    if (e.id == id) return &e;
  return nullptr;
}

RoutineHandle RoutineRunner::Start(Component& owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  uint32_t id = ++nextId_;
  // 0 is kept free, as running_ uses it for "no routine" and wait.child for "no child", so a
  // wrapped counter skips it.
  if (id == 0) id = ++nextId_;
  h.promise().runner = this;
  h.promise().id = id;
  entries_.push_back({id, owner.Id(), h});
  // Resume by id: the vector may grow while the routine runs.
  if (Entry* e = FindEntry(id)) Resume(*e);
  return {id};
}

// The child gets the parent's owner, so StopAll on that component reaches both.
uint32_t RoutineRunner::StartChild(uint32_t parentId, Routine child) {
  Entry* parent = FindEntry(parentId);
  if (!parent) return 0;
  auto* owner = static_cast<Component*>(ObjectRegistry::Find(parent->owner));
  if (!owner) return 0;
  return Start(*owner, std::move(child)).id;
}

void RoutineRunner::Resume(Entry& entry) {
  // The id and handle are copied first because the routine may start others, which can move
  // entries_ and leave the reference dangling.
  const uint32_t id = entry.id;
  const uint32_t previous = running_;
  running_ = id;
  Routine::Handle h = entry.handle;
  h.promise().wait = {};
  h.resume();
  // Resumes nest when a routine starts another, so the outer id is put back instead of 0.
  running_ = previous;
  Entry* e = FindEntry(id);  // entries_ may have grown
  if (!e) return;
  if (e->handle.done() || e->stopRequested) {
    e->handle.destroy();
    e->handle = {};
    reapNeeded_ = true;
  }
  Reap();
}

void RoutineRunner::Reap() {
  // Erasing shifts the entries, which would upset the index loops of a pass and the callers still
  // inside Resume.
  if (!reapNeeded_ || passDepth_ > 0 || running_ != 0) return;
  std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
  reapNeeded_ = false;
}

void RoutineRunner::Stop(RoutineHandle handle) {
  Entry* e = FindEntry(handle.id);
  if (!e || !e->handle) return;
  // A coroutine must not destroy its own frame while executing, so Resume does it after control
  // returns.
  if (e->id == running_) {
    e->stopRequested = true;  // freed once it suspends
    return;
  }
  e->handle.destroy();
  e->handle = {};
  reapNeeded_ = true;
  Reap();
}

void RoutineRunner::StopAll(const Component& owner) {
  const ObjectId id = owner.Id();
  for (auto& e : entries_) {
    if (e.owner != id || !e.handle) continue;
    if (e.id == running_) {
      e.stopRequested = true;
      continue;
    }
    e.handle.destroy();
    e.handle = {};
    reapNeeded_ = true;
  }
  Reap();
}

bool RoutineRunner::IsRunning(RoutineHandle handle) const {
  for (const auto& e : entries_)
    if (e.id == handle.id) return bool(e.handle) && !e.stopRequested;
  return false;
}

size_t RoutineRunner::Count() const {
  size_t n = 0;
  for (const auto& e : entries_) n += bool(e.handle) && !e.stopRequested;
  return n;
}

bool RoutineRunner::Ready(const RoutineWait& w, bool endOfFrame) const {
  const Time& t = scene_.time();
  using K = RoutineWait::Kind;
  if (endOfFrame) return w.kind == K::EndOfFrame;
  if (w.kind == K::EndOfFrame || t.frameCount <= w.frame) return false;
  switch (w.kind) {
    case K::None:
    case K::Frame:
      return true;
    case K::Seconds:
      // The small margin absorbs rounding in the clock: with until at 0.3, a time of 0.2999999
      // already counts as reached.
      return t.time + 1e-6 >= w.until;
    case K::Realtime:
      return t.realtimeSinceStartup + 1e-6 >= w.until;
    case K::Until:
      return !w.predicate || w.predicate();
    case K::Child:
      // A child stands after its parent in entries_, so when it ends during the pass of frame 20
      // the parent has already been checked and goes on in frame 21.
      return !IsRunning({w.child});
    case K::EndOfFrame:
      return false;
  }
  return false;
}

void RoutineRunner::ResumeFrame() {
  // A raised depth holds back Reap, so indices stay valid while routines end or are stopped.
  ++passDepth_;
  // Routines started during this pass wait for their own condition from the next frame.
  const size_t count = entries_.size();
  for (size_t i = 0; i < count && i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (!e.handle || e.stopRequested) continue;
    if (!Ready(e.handle.promise().wait, false)) continue;
    // The reference e must not be used after this call, as entries_ may have moved.
    Resume(e);
  }
  --passDepth_;
  Reap();
}

void RoutineRunner::ResumeEndOfFrame() {
  ++passDepth_;
  // Each index is visited once, so a routine that awaits the end of frame again here stays paused
  // until the next such pass.
  const size_t count = entries_.size();
  for (size_t i = 0; i < count && i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (!e.handle || e.stopRequested) continue;
    if (!Ready(e.handle.promise().wait, true)) continue;
    Resume(e);
  }
  --passDepth_;
  Reap();
}

}  // namespace platform
