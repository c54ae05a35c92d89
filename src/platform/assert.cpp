/*
 * Prints the failed condition, message and place to stderr and flushes before aborting, so it
 * never returns.
 */
#include "platform/assert.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

void AssertFailed(const char* condition, const char* message, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: programming error: %s (%s)\n", file, line, message, condition);
  std::fflush(stderr);
  std::abort();
}

}  // namespace platform
