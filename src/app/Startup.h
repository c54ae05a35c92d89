#pragma once
// Start-up steps shared by the windowed and the headless game.
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "content/WorldData.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace oreworks::app {

// Sets what the terminal shows: warnings and errors, or every line with
// --verbose.
void SetUpLogging(const Options& options);

// Opens the player's preference store. Prints a clear message and returns
// null when it cannot be used (held by another running copy of the game).
// The analytics log is pointed at the same folder (analytics.jsonl).
// When a damaged or foreign file was kept aside, `notice` gets the line for
// the window. Once the store is ours, the log file "oreworks.log" beside it is
// started (the previous run's kept as "oreworks.log.1"); a second copy of the
// game, refused here, never touches the running one's log.
std::unique_ptr<platform::Prefs> OpenPreferences(const Options& options, std::string* notice = nullptr);

// The exit status after the quit's flush: 1 (with the reason on stderr) when
// some progress could not be stored, else 0.
int FinalStatus(const platform::Prefs& prefs);

// Reads assets/world.json, applies `overrides` (PATH=VALUE, app/WorldOverrides.h)
// and checks it. Prints the file, the place and the reason and returns null
// when it is broken: the game must not start then. `overrideRefused` (when
// given) tells whether the overrides were at fault: a bad path, or a value the
// checker refuses in a file it accepts without them.
std::shared_ptr<const WorldData> LoadWorld(const std::vector<std::string>& overrides = {},
                                           bool* overrideRefused = nullptr);

// Reads and checks assets/sounds.json and opens the audio: with the output
// device when `device`, else silent (headless runs open none). Prints the
// file, the place and the reason and returns null when the sounds are
// broken. The audio becomes platform::Audio::Current() while it lives.
std::unique_ptr<platform::Audio> OpenAudio(bool device);

// Registers the game's scenes (scene 0 is the island of `world`) and loads the first one.
void BuildGame(platform::Scene& scene, std::shared_ptr<const WorldData> world);

}  // namespace oreworks::app
