/*
 * Answers whether a screen point hits UI on chosen layers. PointOverGui finds the event system,
 * points the cached event record at it, raycasts into the cached list and then strips hits on
 * other layers; whatever remains decides the answer. The cache is shared by all callers, so calls
 * must not overlap.
 */
#include "player/GuiRaycast.h"

#include <memory>
#include <vector>

#include "platform/log.h"
#include "platform/ui.h"

namespace oreworks {

namespace {

constexpr size_t kInitialResultCapacity = 10;

// Reused by every query. The record is rebuilt only when the event system
// changes, so a steady scene never allocates here.
struct RaycastCache {
  platform::KeptVector<platform::RaycastResult> results;
  std::unique_ptr<platform::PointerEventData> pointerEventData;
  platform::Ref<platform::EventSystem> eventSystem;  // the one the record was made for

  RaycastCache() { results.reserve(kInitialResultCapacity); }
};

RaycastCache& Cache() {
  static RaycastCache cache;
  return cache;
}

platform::EventSystem* FindEventSystem(platform::Scene& scene) {
  if (platform::EventSystem* current = platform::EventSystem::current(scene)) return current;
  return scene.FindObjectOfType<platform::EventSystem>();
}

}  // namespace

bool GuiRaycast::PointOverGui(glm::vec2 position, platform::LayerMask guiLayers) {
  RaycastCache& cache = Cache();
  cache.results.clear();
  platform::Scene* scene = platform::Scene::Current();
  platform::EventSystem* eventSystem = scene ? FindEventSystem(*scene) : nullptr;
  if (!eventSystem) {
    platform::Log::Error(kNoEventSystemError);
    return false;
  }
  // True on the first call and whenever the event system differs from the cached one. An existing
  // record is reset and pointed at the new system, so only the first call creates one.
  if (!(cache.eventSystem == eventSystem) || !cache.pointerEventData) {
    cache.eventSystem = eventSystem;
    if (cache.pointerEventData) {
      cache.pointerEventData->Reset();
      cache.pointerEventData->eventSystem = eventSystem;
    } else {
      cache.pointerEventData = std::make_unique<platform::PointerEventData>(eventSystem);
    }
  }
  cache.pointerEventData->position = position;
  eventSystem->RaycastAll(*cache.pointerEventData, cache.results);
  // Walks backwards because erasing shifts only the later entries, which were already checked.
  // With three hits i takes 2, 1, 0, and an empty list skips the loop without the unsigned index
  // wrapping.
  for (size_t i = cache.results.size(); i-- > 0;)
    if (!guiLayers.Contains(cache.results[i].gameObject->layer())) cache.results.erase(cache.results.begin() + i);
  return !cache.results.empty();
}

}  // namespace oreworks
