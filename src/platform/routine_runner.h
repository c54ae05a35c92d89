#pragma once
// The scene's list of running routines (see routine.h for the wait table).
#include <vector>

#include "platform/object.h"
#include "platform/routine.h"

namespace platform {

class Scene;
class Component;

class RoutineRunner {
 public:
  explicit RoutineRunner(Scene& scene) : scene_(scene) {}
  ~RoutineRunner();

  RoutineHandle Start(Component& owner, Routine routine);
  void Stop(RoutineHandle handle);
  void StopAll(const Component& owner);
  bool IsRunning(RoutineHandle handle) const;
  size_t Count() const;

  // Resumes every routine whose wait is over (after Update).
  void ResumeFrame();
  // Resumes routines waiting for the end of the frame.
  void ResumeEndOfFrame();

  // Used by the awaitables: starts a child routine for the routine being run.
  uint32_t StartChild(uint32_t parentId, Routine child);

 private:
  struct Entry {
    uint32_t id;
    ObjectId owner;
    Routine::Handle handle;
    bool stopRequested = false;
  };
  Entry* FindEntry(uint32_t id);
  void Resume(Entry& e);  // runs one step, then frees it when done or stopped
  bool Ready(const RoutineWait& w, bool endOfFrame) const;
  void Reap();

  Scene& scene_;
  KeptVector<Entry> entries_;
  uint32_t nextId_ = 0;
  uint32_t running_ = 0;  // id of the routine being resumed, 0 when none
  bool reapNeeded_ = false;
  int passDepth_ = 0;
};

}  // namespace platform
