#pragma once
// GameSettings: the build-wide settings asset "GameSettings"
// (assets/GameSettings.json), loaded from the built-in resources on first
// read and kept:
//   { "enableCheats": false }   // the cheat console of the debug panel
// A missing member keeps its default.

#include <optional>

namespace oreworks {

struct GameSettings {
  bool enableCheats = false;  // shows the cheat panel

  // The held settings, loading the asset when none is held yet. Null when
  // the asset is missing or malformed (an error line gives the file, the
  // place and the reason); the next read tries again. Main thread.
  static const GameSettings* Instance();
  // Drops the held settings so that the next read loads the asset again.
  static void Forget();
  // Turns the cheat panel on or off for this run whatever the asset says
  // (the --cheats option); an empty value follows the asset again. With an
  // override, a missing or malformed asset reads as the default settings.
  static void OverrideEnableCheats(std::optional<bool> enable);
};

}  // namespace oreworks
