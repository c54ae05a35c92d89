#pragma once
// Start-up steps shared by the windowed and the headless game.
#include <memory>

#include "app/CommandLine.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace oreworks::app {

// Opens the player's preference store. Prints a clear message and returns
// null when it cannot be used (held by another running copy of the game).
std::unique_ptr<platform::Prefs> OpenPreferences(const Options& options);

// Registers the game's scenes and loads the first one.
void BuildGame(platform::Scene& scene);

}  // namespace oreworks::app
