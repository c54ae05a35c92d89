#include "persistence/TaskController.h"

#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/kept_heap.h"
#include "platform/log.h"

namespace oreworks {

void TaskController::RunOnMainThread(std::function<void()> action, int FramesSkip) {
  std::lock_guard lock(lockObject);
  lstAct.push_back({FramesSkip, std::move(action)});
}

namespace {
// The action of a background job, on the kept heap: the thread's work then
// holds only a pointer, which needs no allocation of its own.
struct BackgroundJob {
  OREWORKS_KEPT_HEAP_OPERATORS
  std::function<void()> action;
};
}  // namespace

void TaskController::RunOnBackground(std::function<void()> action) {
  auto* job = new BackgroundJob{std::move(action)};
  platform::Threads::Start([job] {
    const std::unique_ptr<BackgroundJob> owned(job);
    try {
      owned->action();
    } catch (const std::exception& e) {
      platform::Log::Error(std::string("[TaskController::RunOnBackground] a background job failed: ") + e.what());
    } catch (...) {
      platform::Log::Error("[TaskController::RunOnBackground] a background job failed");
    }
  });
}

void TaskController::Update() { RunActions(); }

void TaskController::RunActions() {
  std::lock_guard lock(lockObject);
  size_t i = 0;
  while (i < lstAct.size()) {
    TaskToRun& task = lstAct[i];
    if (task.FramesSkip > 0) {
      --task.FramesSkip;
      ++i;
      continue;
    }
    try {
      task.Action();
    } catch (...) {
      // Kept in place and due again, so it is retried at the next pass.
      ++i;
      continue;
    }
    lstAct.erase(lstAct.begin() + std::ptrdiff_t(i));
  }
}

size_t TaskController::QueuedCount() const {
  std::lock_guard lock(lockObject);
  return lstAct.size();
}

}  // namespace oreworks
