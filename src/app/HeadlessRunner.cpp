#include "app/HeadlessRunner.h"

#include <cstdio>

#include "app/Startup.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/scene.h"

namespace oreworks::app {

int RunHeadless(const Options& options) {
  std::shared_ptr<const WorldData> world = LoadWorld();
  if (!world) return 1;
  auto prefs = OpenPreferences(options);
  if (!prefs) return 1;
  if (options.seed) platform::Random::Seed(*options.seed);

  platform::Scene scene(prefs.get());
  scene.SetRealtimeFollowsFrames(true);
  BuildGame(scene, world);

  const long frames = options.frames.value_or(600);
  for (long i = 0; i < frames; ++i) scene.Step(1.f / 60.f);
  scene.Quit();
  std::printf("oreworks: stepped %ld frames headless\n", frames);
  return 0;
}

}  // namespace oreworks::app
