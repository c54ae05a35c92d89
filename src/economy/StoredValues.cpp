/*
 * Both readers take the same path: fetch with the default, force the result into the allowed
 * range, and warn and correct the store only when something changed. A usable value passes through
 * untouched.
 */
#include "economy/StoredValues.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/log.h"

namespace IdleFramework {
namespace {

void Warn(std::string_view key, const std::string& stored, const std::string& used) {
  platform::Log::Warning("[Prefs] the stored value of '" + std::string(key) + "' (" + stored +
                         ") cannot be used; the game uses " + used);
}

std::string Text(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

}  // namespace

float StoredFloat(platform::Prefs& prefs, std::string_view key, float def, float min, float max) {
  const float v = prefs.GetFloat(key, def);
  float used = v;
  // Tested before the bounds because NaN compares false with both and would otherwise pass as
  // usable.
  if (!std::isfinite(v))
    used = def;
  else if (v < min)
    used = min;
  else if (v > max)
    used = max;
  if (used != v || std::isnan(v)) {
    Warn(key, Text(v), Text(used));
    // An absent key stays absent: an out-of-range default is corrected for the caller but not
    // stored.
    if (prefs.HasKey(key)) prefs.SetFloat(key, used);
  }
  return used;
}

int StoredInt(platform::Prefs& prefs, std::string_view key, int def, int min, int max) {
  const int v = prefs.GetInt(key, def);
  // With bounds 0 and 50, 73 becomes 50 and -4 becomes 0.
  const int used = v < min ? min : v > max ? max : v;
  if (used != v) {
    Warn(key, std::to_string(v), std::to_string(used));
    if (prefs.HasKey(key)) prefs.SetInt(key, used);
  }
  return used;
}

}  // namespace IdleFramework
