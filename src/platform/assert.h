#pragma once
// OREWORKS_ASSERT(condition, message): stops the program at a programmer's
// mistake (a required reference left unset, a handle used after its object
// died, a call the engine does not allow at that moment), naming the place
// and the mistake. Debug builds only: the sanitizer builds of the test suite
// are debug builds, so the suite runs every assert; release builds compile
// them out and keep their guarded fallbacks.
//
// Use it for what only a code change can fix, never for bad input (files,
// saves, the command line): those get an error message and a way on.

namespace platform {
[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file, int line);
}  // namespace platform

#ifdef NDEBUG
#define OREWORKS_ASSERT(condition, message) static_cast<void>(0)
#else
#define OREWORKS_ASSERT(condition, message) \
  ((condition) ? static_cast<void>(0) : ::platform::AssertFailed(#condition, message, __FILE__, __LINE__))
#endif
