#pragma once
// Counts the heap allocations of the program, for tests and benchmarks that
// check a path allocates nothing. Every way into the heap is counted: the C
// allocator (malloc, calloc, realloc, the aligned forms), which is what
// SQLite, Bullet, Detour and the C++ runtime end up in, and operator new,
// which reaches it through malloc. Include it in exactly one source file of a
// program.
//
// `g_allocations` is the count of the calling thread: a check measures the
// thread it runs on, so a sound mixer or a driver thread allocating at the
// same time does not count. `g_processAllocations` counts every thread.
// `g_newAllocations` counts operator new alone (this thread): what our own
// C++ code allocates, for a check of code that calls into a driver which
// keeps its own heap (the GL driver, OpenAL).
//
// In a plain build the program defines the C allocator's entry points and
// forwards them to glibc's own (`__libc_malloc`, ...), so every library of the
// process calls them. Under a sanitizer, which owns the allocator itself, the
// sanitizer's allocation hook counts instead.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace testing_support {
inline thread_local std::atomic<long> g_allocations{0};
inline thread_local std::atomic<long> g_newAllocations{0};
inline std::atomic<long> g_processAllocations{0};
inline void CountAllocation() {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  g_processAllocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace testing_support

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define OREWORKS_ALLOCATION_HOOK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define OREWORKS_ALLOCATION_HOOK 1
#endif
#endif

#ifdef OREWORKS_ALLOCATION_HOOK
// The sanitizer runtime's own entry point (its header is not shipped with every compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));

namespace testing_support {
inline void CountHook(const volatile void*, std::size_t) { CountAllocation(); }
inline void FreeHook(const volatile void*) {}
// Installed before main, so the first check of a program already counts.
inline const int g_hookInstalled = __sanitizer_install_malloc_and_free_hooks(&CountHook, &FreeHook);
}  // namespace testing_support

#else

extern "C" {
void* __libc_malloc(std::size_t size) noexcept;
void* __libc_calloc(std::size_t count, std::size_t size) noexcept;
void* __libc_realloc(void* p, std::size_t size) noexcept;
void* __libc_memalign(std::size_t alignment, std::size_t size) noexcept;
void __libc_free(void* p) noexcept;

void* malloc(std::size_t size) noexcept {
  testing_support::CountAllocation();
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
  testing_support::CountAllocation();
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) noexcept {
  testing_support::CountAllocation();
  return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) noexcept {
  testing_support::CountAllocation();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  testing_support::CountAllocation();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return 22;  // EINVAL
  testing_support::CountAllocation();
  void* p = __libc_memalign(alignment, size);
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}
void free(void* p) noexcept { __libc_free(p); }
}

#endif

// operator new reaches the C allocator (counted there too); not inlined, so
// the compiler never sees malloc paired with delete (or new with free).
namespace testing_support {
inline void CountNew() { g_newAllocations.fetch_add(1, std::memory_order_relaxed); }
}  // namespace testing_support
[[gnu::noinline]] void* operator new(std::size_t size) {
  testing_support::CountNew();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
  testing_support::CountNew();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  testing_support::CountNew();
  return std::malloc(size ? size : 1);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  testing_support::CountNew();
  return std::malloc(size ? size : 1);
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
