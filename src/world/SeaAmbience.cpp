/*
 * Places a looping sea sound by the shore point nearest to the focus. LateUpdate asks NearestShore
 * for that point, and NearestShore searches a cached list of water-facing sides, which FindShore
 * rebuilds when its recorded keys no longer match. The cache is mutable so that the const query
 * can refresh it.
 */
#include "world/SeaAmbience.h"

#include <glm/geometric.hpp>

#include <algorithm>

#include "platform/camera.h"
#include "world/TileController.h"

namespace oreworks {

namespace {

// The outward direction of each side of a tile (N, E, S, W).
constexpr glm::vec3 kSideNormal[kDirectionCount] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};

}  // namespace

void SeaAmbience::FindShore() const {
  shore_.clear();
  for (const platform::Ref<TileController>& ref : tiles) {
    const TileController* tile = ref.Get();
    if (!tile || !tile->Unlocked()) continue;
    for (size_t side = 0; side < kDirectionCount; ++side) {
      const TileController* next = tile->Neighbors()[side].Get();
      if (!next || !next->Unlocked()) shore_.push_back({ref, uint8_t(side)});
    }
  }
  shoreSeen_ = TileController::Version();
  goneSeen_ = platform::ObjectRegistry::Unregistered();
  shoreOf_ = tiles.data();
  shoreCount_ = tiles.size();
}

std::optional<glm::vec3> SeaAmbience::NearestShore(const glm::vec3& point) const {
  // shoreSeen_ starts at 0 and the tile version at 1, so the first query builds the list. The data
  // pointer and size catch a tile list that was reallocated or resized without any tile changing.
  if (shoreSeen_ != TileController::Version() || goneSeen_ != platform::ObjectRegistry::Unregistered() ||
      shoreOf_ != tiles.data() || shoreCount_ != tiles.size())
    FindShore();
  const float half = tileSize / 2;
  std::optional<glm::vec3> best;
  float bestDistance = 0;
  for (const Side& s : shore_) {
    const TileController* tile = s.tile.Get();
    if (!tile) continue;
    const glm::vec3 centre = tile->transform().position();
    // The side is a segment through centre + normal × half, along the tangent.
    const glm::vec3 normal = kSideNormal[s.side];
    const glm::vec3 tangent{normal.z, 0, -normal.x};
    const glm::vec3 middle = centre + normal * half;
    // Clamping keeps the point on this side's segment. For a size 6 tile at the origin, the east
    // side has middle (3, 0, 0) and tangent (0, 0, -1); the point (5, 0, 10) projects to -10, is
    // clamped to -3 and gives the corner (3, 0, 3).
    const float along = std::clamp(glm::dot(point - middle, tangent), -half, half);
    glm::vec3 shore = middle + tangent * along;
    // Taking the point's own height makes the distance below purely horizontal.
    shore.y = point.y;
    const float d = glm::distance(shore, point);
    if (!best || d < bestDistance) {
      best = shore;
      bestDistance = d;
    }
  }
  return best;
}

void SeaAmbience::LateUpdate() {
  platform::Audio* audio = platform::Audio::Current();
  const platform::GameObject* target = focus.Get();
  const platform::Camera* camera = platform::Camera::main(scene());
  if (!audio || !target || !camera) return;
  const glm::vec3 from = target->transform().position();
  const std::optional<glm::vec3> shore = NearestShore(from);
  if (!shore) return;
  // With the focus at x 1, the shore at x 3 and the camera at x 10, the sound sits at x 12.
  const platform::PlayOptions place{camera->transform().position() + (*shore - from)};
  if (audio->IsPlaying(voice))
    audio->SetVoice(voice, place);
  else
    voice = audio->Play("sea", place);
}

void SeaAmbience::OnDisable() {
  Component::OnDisable();
  if (platform::Audio* audio = platform::Audio::Current()) audio->Stop(voice);
  voice = {};
}

}  // namespace oreworks
