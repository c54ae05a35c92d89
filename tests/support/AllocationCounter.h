#pragma once
// Counts every heap allocation of the program, for tests and benchmarks that
// check a path allocates nothing. It replaces the global operator new and
// delete, so include it in exactly one source file of a program.
#include <atomic>
#include <cstdlib>
#include <new>

namespace testing_support {
inline std::atomic<long> g_allocations{0};  // every thread's
// The calling thread's only: a path run on the main thread while the game's
// background threads (the save, the log) work is measured by this one.
inline thread_local long t_allocations = 0;
}  // namespace testing_support

// Not inlined, so the compiler never sees malloc paired with delete (or new with free).
[[gnu::noinline]] void* operator new(std::size_t size) {
  testing_support::g_allocations.fetch_add(1, std::memory_order_relaxed);
  ++testing_support::t_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
  testing_support::g_allocations.fetch_add(1, std::memory_order_relaxed);
  ++testing_support::t_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  testing_support::g_allocations.fetch_add(1, std::memory_order_relaxed);
  ++testing_support::t_allocations;
  return std::malloc(size ? size : 1);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  testing_support::g_allocations.fetch_add(1, std::memory_order_relaxed);
  ++testing_support::t_allocations;
  return std::malloc(size ? size : 1);
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
