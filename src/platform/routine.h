#pragma once
// Routines: C++20 coroutines that run across frames, owned by a component.
//
//   Routine Blink() {
//     for (;;) { co_await WaitForSeconds{0.5f}; Toggle(); }
//   }
//   StartCoroutine(Blink());
//
// A routine runs at once up to its first co_await. It stops (its frame is
// destroyed, locals included) when its component's object is deactivated or
// destroyed, or by StopCoroutine / StopAllCoroutines.
//
// When each wait ends (frame N is the frame the routine suspended in):
// | awaitable                  | resumes                                                  |
// |----------------------------|----------------------------------------------------------|
// | NextFrame{}                | frame N+1, after Update                                  |
// | WaitForSeconds{s}          | first frame after N whose frame clock >= suspend time + s |
// | WaitForSecondsRealtime{s}  | same on the real-time clock                              |
// | WaitForEndOfFrame{}        | end of frame N (after rendering)                         |
// | WaitUntil{pred}            | first frame after N, after Update, where pred() is true   |
// | another Routine            | it is started at once; the caller resumes after it ended  |
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/kept_heap.h"

namespace platform {

struct NextFrame {};
struct WaitForSeconds {
  float seconds;
};
struct WaitForSecondsRealtime {
  float seconds;
};
struct WaitForEndOfFrame {};
struct WaitUntil {
  std::function<bool()> predicate;
};

class Routine;

// What a suspended routine waits for.
struct RoutineWait {
  enum class Kind { None, Frame, Seconds, Realtime, EndOfFrame, Until, Child } kind = Kind::None;
  double until = 0;  // Seconds / Realtime target
  long frame = 0;    // frame the routine suspended in
  std::function<bool()> predicate;
  uint32_t child = 0;  // Child: id of the routine waited for
};

class Routine {
 public:
  struct promise_type {
    // Routine frames come and go with what starts them: their memory is kept for the next ones.
    OREWORKS_KEPT_HEAP_OPERATORS
    RoutineWait wait;
    class RoutineRunner* runner = nullptr;  // set when started
    uint32_t id = 0;                        // set when started
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();  // game logic throws nothing: log and stop the routine

    struct Awaiter {
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<>) const noexcept {}
      void await_resume() const noexcept {}
    };
    Awaiter await_transform(NextFrame);
    Awaiter await_transform(WaitForSeconds w);
    Awaiter await_transform(WaitForSecondsRealtime w);
    Awaiter await_transform(WaitForEndOfFrame);
    Awaiter await_transform(WaitUntil w);
    Awaiter await_transform(Routine&& child);
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

// Identifies a started routine; 0 is none.
struct RoutineHandle {
  uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
};

}  // namespace platform
