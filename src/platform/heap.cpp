/*
 * Keeps one atomic byte total per owner: allocation code adjusts it with signed amounts through
 * Add, and reports read it singly or summed.
 */
#include "platform/heap.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#if !defined(__EMSCRIPTEN__)
#include <malloc.h>
#include <unistd.h>
#endif

#include "platform/navigation_backend.h"

namespace platform::heap {

namespace {
std::array<std::atomic<int64_t>, size_t(Owner::Count)> g_bytes{};
std::atomic<bool> g_newCounted{false};
std::atomic<bool> g_navigationCounted{false};
}  // namespace

void Add(Owner owner, int64_t bytes) { g_bytes[size_t(owner)].fetch_add(bytes, std::memory_order_relaxed); }
int64_t Bytes(Owner owner) { return g_bytes[size_t(owner)].load(std::memory_order_relaxed); }
// Loads the counters one by one, so a sum taken while other threads allocate is not a snapshot of
// a single moment.
int64_t GameBytes() {
  int64_t sum = 0;
  for (const auto& b : g_bytes) sum += b.load(std::memory_order_relaxed);
  return sum;
}

bool NewCounted() { return g_newCounted.load(); }
void MarkNewCounted() { g_newCounted.store(true); }

int64_t UsableSize(void* block) {
#if defined(__EMSCRIPTEN__)
  (void)block;
  return 0;
#else
  return block ? int64_t(malloc_usable_size(block)) : 0;
#endif
}

void InstallHeapCounters() {
#if !defined(__EMSCRIPTEN__)
  // A static initialiser runs once, so later calls do not install the hooks again.
  static const bool installed = [] {
    g_navigationCounted = InstallNavigationHeapCounter();
    return true;
  }();
  (void)installed;
#endif
}

bool NavigationCounted() { return g_navigationCounted.load(); }

int64_t ResidentBytes() {
#if defined(__EMSCRIPTEN__)
  return -1;
#else
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return -1;
  long long pages = 0, resident = 0;
  const int read = std::fscanf(f, "%lld %lld", &pages, &resident);
  std::fclose(f);
  // statm counts in pages, the second field being the resident ones: 2000 pages of 4096 bytes give
  // 8192000. Fewer than two parsed fields gives -1.
  return read == 2 ? resident * int64_t(sysconf(_SC_PAGESIZE)) : -1;
#endif
}

}  // namespace platform::heap
