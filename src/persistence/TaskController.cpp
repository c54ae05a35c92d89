#include "persistence/TaskController.h"

#include <exception>
#include <mutex>
#include <string>
#include <utility>

#include "platform/log.h"

namespace oreworks {

void TaskController::RunOnMainThread(std::function<void()> action, int FramesSkip) {
  std::lock_guard lock(lockObject);
  lstAct.push_back({FramesSkip, std::move(action)});
}

void TaskController::RunOnBackground(std::function<void()> action) {
  platform::Threads::Start([action = std::move(action)] {
    try {
      action();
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
