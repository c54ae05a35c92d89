/*
 * Saves and restores the object's ground position through preferences. Start builds the keys and
 * takes a valid stored place, Update writes at intervals after enough movement, and the shutdown
 * and pause hooks write at once. All writes pass through Store, which does nothing until Start has
 * run.
 */
#include "player/LastPosition.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "platform/camera.h"
#include "platform/prefs.h"
#include "world/TileController.h"

namespace oreworks {

bool LastPosition::OnUnlockedTile(const glm::vec3& point) const {
  // The footprint is an axis-aligned square around the tile's centre, edges included: with a size
  // of 6, a point 3 units away on x still counts. Height is ignored.
  const float half = tileSize * 0.5f;
  for (const platform::Ref<TileController>& ref : tiles) {
    const TileController* tile = ref.Get();
    if (!tile || !tile->Unlocked() || !tile->gameObject().activeInHierarchy()) continue;
    const glm::vec3 centre = tile->transform().position();
    if (std::fabs(point.x - centre.x) <= half && std::fabs(point.z - centre.z) <= half) return true;
  }
  return false;
}

void LastPosition::Store() {
  if (!started_) return;
  const glm::vec3 at = transform().position();
  // Skipping the write here leaves the last good values in the preferences.
  if (!std::isfinite(at.x) || !std::isfinite(at.z)) return;
  prefs().SetFloat(xKey_, at.x);
  prefs().SetFloat(zKey_, at.z);
  stored_ = at;
  hasStored_ = true;
}

void LastPosition::Start() {
  Component::Start();
  started_ = true;
  xKey_ = prefix + "_x";  // built once: the writes in play allocate nothing
  zKey_ = prefix + "_z";
  if (!prefs().HasKey(xKey_) || !prefs().HasKey(zKey_)) return;
  // The NAN default makes an unreadable value fail the finite check below.
  const float x = prefs().GetFloat(xKey_, NAN);
  const float z = prefs().GetFloat(zKey_, NAN);
  glm::vec3 at = transform().position();
  at.x = x;
  at.z = z;
  if (!std::isfinite(x) || !std::isfinite(z) || !OnUnlockedTile(at)) return;
  transform().SetPosition(at);
  stored_ = at;
  hasStored_ = true;
  for (platform::VirtualCamera* camera : scene().FindObjectsOfType<platform::VirtualCamera>())
    if (camera->follow.Get() == &gameObject()) camera->OnTargetObjectWarped();
}

void LastPosition::Update() {
  Component::Update();
  if (!started_) return;
  sinceCheck_ += time().unscaledDeltaTime;
  if (sinceCheck_ < saveInterval) return;
  sinceCheck_ = 0;
  // Until something was restored or written, hasStored_ is false and the first check writes
  // whatever the distance.
  if (hasStored_ && glm::distance(stored_, transform().position()) < minDistance) return;
  Store();
}

// The hooks below run at teardown too; before Start nothing was read yet, and
// writing then would replace a good stored place with the spawn point.
void LastPosition::OnDisable() {
  Component::OnDisable();
  Store();
}

void LastPosition::OnApplicationPause(bool paused) {
  Component::OnApplicationPause(paused);
  if (paused) Store();
}

void LastPosition::OnApplicationQuit() {
  Component::OnApplicationQuit();
  Store();
}

}  // namespace oreworks
