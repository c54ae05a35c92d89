/*
 * Prepares what a run needs before its first frame: terminal log level, preference store with its
 * logs, checked world data, audio and the first scene. A store, world or sound bank that cannot be
 * used is explained on stderr and answered with null, which leaves the exit status to the caller.
 * FinalStatus belongs at the other end of the run, after the store's last flush.
 */
#include "app/Startup.h"

#include <cstdio>
#include <string>

#include "app/WorldOverrides.h"
#include "content/Island.h"
#include "platform/analytics.h"
#include "platform/log.h"

namespace oreworks::app {

void SetUpLogging(const Options& options) {
  platform::Log::SetPrintLevel(options.verbose ? platform::LogLevel::Info : platform::LogLevel::Warning);
}

std::unique_ptr<platform::Prefs> OpenPreferences(const Options& options, std::string* notice) {
  auto file = platform::Prefs::DefaultFile(options.dataDir);
  platform::Prefs::OpenResult result = platform::Prefs::Open(file);
  switch (result.error) {
    case platform::Prefs::OpenError::None:
      break;
    // Returns before either log is pointed at this folder, since another copy of the game is using
    // it.
    case platform::Prefs::OpenError::Locked:
      std::fprintf(stderr, "oreworks: %s\n", result.message.c_str());
      return nullptr;
    case platform::Prefs::OpenError::Unreadable:
    case platform::Prefs::OpenError::Foreign:
    case platform::Prefs::OpenError::Unwritable:
      // The damaged or foreign file was kept aside and a fresh store opened,
      // or the store opened but cannot be written (the window shows it too),
      // or the file cannot be used at all (no store: exit 1).
      std::fprintf(stderr, "oreworks: %s\n", result.message.c_str());
      // An unwritable store is left out because the text speaks of a file moved aside and a fresh
      // start.
      if (notice && result.prefs && result.error != platform::Prefs::OpenError::Unwritable)
        *notice = "Saved progress could not be read: it was kept as " + result.movedAside.string() +
                  " and the game starts fresh";
      break;
  }
  // The analytics log lives beside the progress it describes.
  if (result.prefs) platform::Analytics::SetLogFile(file.parent_path() / platform::AnalyticsLog::kFileName);
  if (result.prefs) {
    std::string error;
    if (!platform::Log::OpenFile(file.parent_path() / "oreworks.log", &error))
      platform::Log::Warning(error);  // the game runs on; the terminal still gets warnings
  }
  // prefs is a member of result, not a local of its own, so the move must be spelled out: a
  // unique_ptr cannot be copied.
  return std::move(result.prefs);
}

int FinalStatus(const platform::Prefs& prefs) {
  if (!prefs.HasPendingChanges()) return 0;
  std::fprintf(stderr, "oreworks: the last progress was not stored: %s\n",
               prefs.Problem().empty() ? "the preference file could not be written" : prefs.Problem().c_str());
  return 1;
}

std::shared_ptr<const WorldData> LoadWorld(const std::vector<std::string>& overrides, bool* overrideRefused) {
  if (overrideRefused) *overrideRefused = false;
  std::string error;
  // Stays empty on every failing path below, so the single test after the branches covers them
  // all.
  std::optional<WorldData> world;
  if (overrides.empty()) {
    world = LoadWorldData("world", &error);
  } else if (std::optional<platform::Json> json = platform::Resources::LoadJson("world", &error)) {
    const std::string source = (platform::Resources::AssetDir() / "world.json").string();
    // Changes the parsed JSON in place, so the checker below sees the file with the overrides
    // applied.
    if (!ApplyWorldOverrides(*json, overrides, &error)) {
      if (overrideRefused) *overrideRefused = true;
    } else if (!(world = ParseWorldData(*json, source, &error))) {
      // The checker's reason; the overrides are at fault when the file passes without them.
      std::string plain;
      // Loads the file once more without overrides, only to place the blame. If that fails too,
      // the file itself is broken and overrideRefused stays false.
      if (LoadWorldData("world", &plain)) {
        if (overrideRefused) *overrideRefused = true;
        error += " (with the --set values given)";
      }
    }
  }
  if (!world) {
    std::fprintf(stderr, "oreworks: the world cannot be built: %s\n", error.c_str());
    return nullptr;
  }
  return std::make_shared<const WorldData>(std::move(*world));
}

std::unique_ptr<platform::Audio> OpenAudio(bool device) {
  std::string error;
  std::optional<platform::SoundBank> bank = platform::LoadSoundBank(&error);
  if (!bank) {
    std::fprintf(stderr, "oreworks: the sounds cannot be made: %s\n", error.c_str());
    return nullptr;
  }
  platform::Audio::Config config;
  config.openDevice = device;
  std::unique_ptr<platform::Audio> audio = platform::Audio::Open(std::move(*bank), config);
  // Current gets a plain pointer; the caller owns the audio through the returned unique_ptr and
  // must keep it for as long as sounds are wanted.
  platform::Audio::SetCurrent(audio.get());
  return audio;
}

void BuildGame(platform::Scene& scene, std::shared_ptr<const WorldData> world) {
  // The lambda holds its own shared_ptr, so the world data lives as long as the registration does,
  // even after the caller lets go. Scene 0 must be registered before LoadScene asks for it.
  scene.RegisterScene(0, [world](platform::Scene& s) { BuildIslandObjects(s, *world); });
  scene.LoadScene(0);
}

}  // namespace oreworks::app
