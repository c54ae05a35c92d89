#pragma once
// SeaAmbience: the quiet sound of the sea near the island's edge. Each frame
// it finds the point of the shore nearest to `focus` (the player): the shore
// is every side of an unlocked tile whose neighbour is missing or locked, so
// it moves outwards as tiles are bought. The "sea" loop is kept at the
// listener's position (the main camera) plus the offset from the focus to
// that point: it follows the listener, comes from the side of the water, and
// swells or fades with the focus's distance to the shore by the loop's own
// distance settings (assets/sounds.json).
//
// The loop starts with the first frame that can play it (not while the sound
// is switched off) and stops when this component is disabled. Without an
// audio device, a focus or an unlocked tile nothing plays.
#include <glm/vec3.hpp>

#include <optional>
#include <vector>

#include "platform/audio.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace oreworks {

class TileController;

class SeaAmbience : public platform::Component {
 public:
  // --- configuration (scene) ---
  std::vector<platform::Ref<TileController>> tiles;  // every tile of the island
  float tileSize = 6;                                // world units per tile side
  platform::Ref<platform::GameObject> focus;         // whose nearness to the water is heard

  // --- run-time ---
  platform::VoiceHandle voice;  // the playing loop

  // The point of the shore nearest to `point`, at the height of `point`;
  // none while no tile is unlocked.
  std::optional<glm::vec3> NearestShore(const glm::vec3& point) const;

  void LateUpdate() override;
  void OnDisable() override;

 private:
  // The sides of unlocked tiles that face the water, in the order of `tiles`,
  // found again only after a tile changed (TileController::Version()) or
  // some object went away (a neighbour destroyed leaves water behind).
  struct Side {
    platform::Ref<TileController> tile;
    uint8_t side;
  };
  void FindShore() const;
  mutable std::vector<Side> shore_;
  mutable uint64_t shoreSeen_ = 0;
  mutable uint64_t goneSeen_ = 0;          // platform::ObjectRegistry::Unregistered() then
  mutable const void* shoreOf_ = nullptr;  // tiles.data() the sides were found in
  mutable size_t shoreCount_ = 0;          // tiles.size() then
};

}  // namespace oreworks
