#pragma once
// Values read back from the preference store are the player's, but the file
// is outside the game's hands: a value that is not finite, below what it
// can be, or beyond the world's own bounds would be used, and written back,
// for good (NaN money takes no ore). These readers give the stored value
// when it is usable, else the default (not finite) or the nearest bound,
// which is written back in its place, with one warning naming the key.
#include <string_view>

#include "platform/prefs.h"

namespace IdleFramework {

// The highest stored level taken where the world sets no maximum: far
// beyond play, and level arithmetic stays clear of int overflow.
inline constexpr int kMaxStoredLevel = 1'000'000;

float StoredFloat(platform::Prefs& prefs, std::string_view key, float def, float min, float max);
int StoredInt(platform::Prefs& prefs, std::string_view key, int def, int min, int max);

}  // namespace IdleFramework
