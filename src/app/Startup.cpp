#include "app/Startup.h"

#include <cstdio>
#include <string>

#include "content/Island.h"
#include "platform/analytics.h"

namespace oreworks::app {

std::unique_ptr<platform::Prefs> OpenPreferences(const Options& options) {
  auto file = platform::Prefs::DefaultFile(options.dataDir);
  platform::Prefs::OpenResult result = platform::Prefs::Open(file);
  switch (result.error) {
    case platform::Prefs::OpenError::None:
      break;
    case platform::Prefs::OpenError::Locked:
      std::fprintf(stderr, "oreworks: %s\n", result.message.c_str());
      return nullptr;
    case platform::Prefs::OpenError::Unreadable:
      // Either the damaged file was kept aside and a fresh store opened (the
      // player is told), or the file cannot be used at all (no store: exit 1).
      std::fprintf(stderr, "oreworks: %s\n", result.message.c_str());
      break;
  }
  // The analytics log lives beside the progress it describes.
  if (result.prefs) platform::Analytics::SetLogFile(file.parent_path() / platform::AnalyticsLog::kFileName);
  return std::move(result.prefs);
}

std::shared_ptr<const WorldData> LoadWorld() {
  std::string error;
  std::optional<WorldData> world = LoadWorldData("world", &error);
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
  platform::Audio::SetCurrent(audio.get());
  return audio;
}

void BuildGame(platform::Scene& scene, std::shared_ptr<const WorldData> world) {
  scene.RegisterScene(0, [world](platform::Scene& s) { BuildIslandObjects(s, *world); });
  scene.LoadScene(0);
}

}  // namespace oreworks::app
