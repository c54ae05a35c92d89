#pragma once
// The haptics sink: one medium impact pulse. By default a no-op that counts
// its pulses (headless runs, tests, machines without a haptic device); the
// window layer sets a sink that drives the device (SDL haptics). Main thread.
#include <functional>

namespace platform {

namespace Haptics {
// Plays one medium impact pulse through the sink, and counts it.
void PlayMediumImpact();
// Pulses played since the start of the process (or the last ResetCount).
long PulseCount();
void ResetCount();
// The device driver called for every pulse; an empty function restores the no-op.
void SetSink(std::function<void()> sink);
}  // namespace Haptics

}  // namespace platform
