/*
 * Counts each medium impact pulse, then passes it to a replaceable callback. The callback lives in
 * a function-local static, so first use constructs it.
 */
#include "platform/haptics.h"

#include <utility>

namespace platform {
namespace {
long g_pulses = 0;
std::function<void()>& Sink() {
  static std::function<void()> sink;
  return sink;
}
}  // namespace

void Haptics::PlayMediumImpact() {
  ++g_pulses;
  if (Sink()) Sink()();
}

long Haptics::PulseCount() { return g_pulses; }
void Haptics::ResetCount() { g_pulses = 0; }
void Haptics::SetSink(std::function<void()> sink) { Sink() = std::move(sink); }

}  // namespace platform
