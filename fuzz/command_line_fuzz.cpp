// The command line parser on arbitrary arguments (the input split at NUL
// bytes): it must never crash or hang, must give a reason whenever it
// refuses, and what it accepts must lie in range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      args.emplace_back();
    else
      args.back().push_back(char(data[i]));
  }
  const oreworks::app::ParseResult r = oreworks::app::ParseCommandLine(args);
  if (!r.error.empty()) return 0;
  const oreworks::app::Options& o = r.options;
  if (o.frames && (*o.frames < 1 || *o.frames > 1'000'000'000)) std::abort();
  if (o.benchFrames && (*o.benchFrames < 1 || *o.benchFrames > 1'000'000'000)) std::abort();
  if (o.minutes && !(std::isfinite(*o.minutes) && *o.minutes > 0 && *o.minutes <= 100'000)) std::abort();
  if (o.minutes && std::lround(*o.minutes * 3600) < 1) std::abort();  // at least one frame
  if (o.fps < 1 || o.fps > 1000 || o.width < 64 || o.height < 64 || o.width > 8192 || o.height > 8192) std::abort();
  return 0;
}
