#include "platform/threads.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace platform {
namespace {
struct Worker {
  std::thread thread;
  std::shared_ptr<std::atomic<bool>> done;
};
struct Pool {
  std::mutex mutex;
  std::vector<Worker> workers;
  std::atomic<int> running{0};
  ~Pool() { Threads::JoinAll(); }
};
Pool& GetPool() {
  static Pool pool;
  return pool;
}
const std::thread::id g_mainThread = std::this_thread::get_id();
}  // namespace

void Threads::Start(std::function<void()> work) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  // A page without cross-origin isolation has no threads: the work runs here, now.
  work();
  return;
#endif
  Pool& pool = GetPool();
  pool.running.fetch_add(1);
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::lock_guard lock(pool.mutex);
  // Join the threads that have finished, so the list does not grow without bound.
  std::erase_if(pool.workers, [](Worker& w) {
    if (!w.done->load()) return false;
    w.thread.join();
    return true;
  });
  pool.workers.push_back({std::thread([work = std::move(work), done, &pool] {
                            work();
                            pool.running.fetch_sub(1);
                            done->store(true);
                          }),
                          done});
}

void Threads::JoinAll() {
  Pool& pool = GetPool();
  std::vector<Worker> workers;
  {
    std::lock_guard lock(pool.mutex);
    workers.swap(pool.workers);
  }
  for (auto& w : workers)
    if (w.thread.joinable()) w.thread.join();
}

int Threads::Running() { return GetPool().running.load(); }

bool Threads::IsMainThread() { return std::this_thread::get_id() == g_mainThread; }

}  // namespace platform
