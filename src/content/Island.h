#pragma once
// The first playable island: builds the whole scene from WorldData in one
// build (every object first, then Awake/OnEnable in execution order, then
// Start), in the start-up order the game relies on: the level manager, the
// save manager and the bootstrap run their creation hooks before every
// other component, whatever the order of creation below.
#include "content/WorldData.h"
#include "platform/scene.h"

namespace oreworks {

// Builds the island into `scene` as one build (Scene::Build). `world` must outlive the call only.
void BuildIsland(platform::Scene& scene, const WorldData& world);
// The same objects without the build around them, for a scene builder that
// Scene::LoadScene runs inside its own build.
void BuildIslandObjects(platform::Scene& scene, const WorldData& world);

}  // namespace oreworks
