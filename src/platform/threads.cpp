#include "platform/threads.h"

#include <pthread.h>

#include <atomic>
#include <thread>

#include "platform/kept_heap.h"
#include "platform/log.h"

namespace platform {
namespace {
// One started thread: its work and whether it is over. Kept on the kept heap
// and started with pthread_create, so starting one (a background save, every
// few seconds) allocates nothing once warm; std::thread would allocate its
// state each time.
struct Worker {
  OREWORKS_KEPT_HEAP_OPERATORS
  pthread_t thread{};
  std::function<void()> work;
  std::atomic<bool> done{false};
};
struct Pool {
  std::mutex mutex;
  KeptVector<Worker*> workers;
  std::atomic<int> running{0};
  ~Pool() { Threads::JoinAll(); }
};
Pool& GetPool() {
  static Pool pool;
  return pool;
}
const std::thread::id g_mainThread = std::this_thread::get_id();

void* RunWorker(void* arg) {
  Worker& w = *static_cast<Worker*>(arg);
  w.work();
  w.work = nullptr;  // what the work holds goes on this thread, as it would with its end
  GetPool().running.fetch_sub(1);
  w.done.store(true);
  return nullptr;
}

void Join(Worker* w) {
  pthread_join(w->thread, nullptr);
  delete w;
}
}  // namespace

void Threads::Start(std::function<void()> work) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  // A page without cross-origin isolation has no threads: the work runs here, now.
  work();
  return;
#endif
  Pool& pool = GetPool();
  pool.running.fetch_add(1);
  auto* w = new Worker;
  w->work = std::move(work);
  if (pthread_create(&w->thread, nullptr, &RunWorker, w) != 0) {
    // No thread to be had: the work runs here rather than never.
    Log::Warning("Threads: no new thread could be started; the work runs on the calling thread");
    RunWorker(w);
    delete w;
    return;
  }
  std::lock_guard lock(pool.mutex);
  // Join the threads that have finished, so the list does not grow without bound.
  std::erase_if(pool.workers, [](Worker* finished) {
    if (!finished->done.load()) return false;
    Join(finished);
    return true;
  });
  pool.workers.push_back(w);
}

void Threads::JoinAll() {
  Pool& pool = GetPool();
  KeptVector<Worker*> workers;
  {
    std::lock_guard lock(pool.mutex);
    workers.swap(pool.workers);
  }
  for (Worker* w : workers) Join(w);
}

int Threads::Running() { return GetPool().running.load(); }

bool Threads::IsMainThread() { return std::this_thread::get_id() == g_mainThread; }

}  // namespace platform
