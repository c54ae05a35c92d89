#pragma once
// Background threads and the re-entrant lock shared with the main thread.
#include <functional>
#include <mutex>

namespace platform {

using RecursiveLock = std::recursive_mutex;

namespace Threads {
// Runs `work` on a new background thread. Threads are joined at process exit
// (JoinAll), so none outlives the data it was given by the engine. In the
// browser build, which has no threads, `work` runs at once on the caller's thread.
void Start(std::function<void()> work);
// Waits for every thread started so far (tests, quit).
void JoinAll();
// Number of started threads that have not finished yet.
int Running();
bool IsMainThread();
}  // namespace Threads

}  // namespace platform
