#include "app/Startup.h"

#include <cstdio>

namespace oreworks::app {

std::unique_ptr<platform::Prefs> OpenPreferences(const Options& options) {
  auto file = platform::Prefs::DefaultFile(options.dataDir);
  platform::Prefs::OpenResult result = platform::Prefs::Open(file);
  switch (result.error) {
    case platform::Prefs::OpenError::None: break;
    case platform::Prefs::OpenError::Locked:
      std::fprintf(stderr, "oreworks: %s\n", result.message.c_str());
      return nullptr;
    case platform::Prefs::OpenError::Unreadable:
      // Either the damaged file was kept aside and a fresh store opened (the
      // player is told), or the file cannot be used at all (no store: exit 1).
      std::fprintf(stderr, "oreworks: %s\n", result.message.c_str());
      break;
  }
  return std::move(result.prefs);
}

void BuildGame(platform::Scene& scene) {
  // The world arrives with the content layer; until then an empty scene runs.
  scene.RegisterScene(0, [](platform::Scene& s) { s.CreateGameObject("World"); });
  scene.LoadScene(0);
}

}  // namespace oreworks::app
