#pragma once
// TaskController: moves work between threads. RunOnBackground starts work on
// a new thread; RunOnMainThread (callable from any thread) queues a task that
// the main thread runs in its next pass over the queue, once per frame in
// Update. A background job that has finished its part queues the rest, the
// part that touches the preference store or the scene, as a main-thread task.
//
// One pass (RunActions), with the lock held for the whole pass:
// | task at the current index     | what happens                                         |
// |-------------------------------|------------------------------------------------------|
// | FramesSkip > 0                | FramesSkip − 1, go to the next index                 |
// | FramesSkip <= 0               | run Action; then remove it and visit the same index  |
// | Action throws                 | exception swallowed; the task stays (runs next pass) |
// The length is read again before each step, so a task that an action queues
// during the pass is visited in that same pass. A task queued with
// FramesSkip n is passed over in n passes and runs in pass n + 1.
//
// Passes happen only while the component is active and enabled; queued
// tasks wait meanwhile. Trap: the main thread holds the lock while actions
// run, so an action must never wait for a background thread that is itself
// trying to queue a task.
#include <deque>
#include <functional>

#include "platform/scene.h"
#include "platform/threads.h"

namespace oreworks {

class TaskController : public platform::Component {
 public:
  struct TaskToRun {
    int FramesSkip = 0;            // passes still to skip; counts down by one per pass
    std::function<void()> Action;  // the work to run on the main thread
  };

  // Any thread. Appends a task at the end of the queue and returns at once.
  void RunOnMainThread(std::function<void()> action, int FramesSkip = 0);
  // Runs `action` on a new thread of its own (no pool, no limit) and returns
  // at once; nothing waits for it. An exception that escapes the action ends
  // that thread's work with an error line instead of ending the process.
  void RunOnBackground(std::function<void()> action);

  void Update() override;  // one pass
  void RunActions();       // one pass over the queue (main thread)

  size_t QueuedCount() const;  // tasks waiting (any thread)

 private:
  mutable platform::RecursiveLock lockObject;  // guards lstAct; re-entered by actions that queue
  // Oldest first. A deque, so that an action appending to the queue never
  // moves the task whose action is running.
  std::deque<TaskToRun> lstAct;
};

}  // namespace oreworks
