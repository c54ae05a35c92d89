#pragma once
// TileFeatureController: shows a world feature (a mine, a building, a sign)
// only when every tile it stands on is unlocked and active, and a hint
// otherwise. Mines ask it whether they are unlocked.
//
// Each frame after a tile changed (TileController::Version), and once at the start:
// | condition                               | effect                                   |
// |-----------------------------------------|------------------------------------------|
// | no content, or neither tile nor tiles   | nothing at all (state left as it is)     |
// | otherwise                               | u = tile (if set) unlocked and active in |
// |                                         | hierarchy, and every entry of tiles      |
// |                                         | present, unlocked and active             |
// |                                         | content active exactly when u, hint      |
// |                                         | (if any) exactly when not u; unlocked = u|
#include <cstdint>
#include <vector>

#include "platform/object.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace oreworks {

class TileController;

class TileFeatureController : public platform::Component {
 public:
  static constexpr float kProbeHeight = 1;     // world units above the content where the authoring ray starts
  static constexpr float kProbeDistance = 10;  // world units the authoring ray reaches down

  // --- configuration (scene) ---
  bool autoDetect = false;                           // authoring: find `tile` below the content
  platform::Ref<TileController> tile;                // the tile the feature stands on; may be absent
  std::vector<platform::Ref<TileController>> tiles;  // further tiles that must all be unlocked
  // (tile and tiles are set when the world is built; changed later, call LookAgain for a fresh look)
  platform::Ref<platform::GameObject> content;  // the feature itself
  platform::Ref<platform::GameObject> hint;     // shown while locked; may be absent
  platform::LayerMask layerMask;                // authoring ray's layers; empty: "Tile"

  // --- run-time ---
  bool unlocked = false;   // result of the last evaluation
  uint64_t tilesSeen = 0;  // TileController::Version() at the last evaluation
  // Shown during play (not at the first evaluation, which is the saved
  // world): the content rises like a bought tile's ground (from kRiseDepth
  // below, scale 0, over kRiseDuration, OutQuad, tween clock).
  bool riseWithTile = true;
  static constexpr float kRiseDepth = 3;
  static constexpr float kRiseDuration = 0.3f;

  bool Unlocked() const { return unlocked; }
  // layerMask, replaced (and kept) by the layer "Tile" while empty.
  platform::LayerMask LayerMask();

  // Authoring, for the world builder once the tiles' colliders are in the
  // physics world: without content, take the child named "Content"; with
  // autoDetect, cast a ray straight down from kProbeHeight above the
  // content's position, up to kProbeDistance, against LayerMask(), and take
  // the TileController of the collider hit (left alone on a miss).
  void AuthorFromWorld();

  void Update() override;  // the evaluation above, and the rise
  void LookAgain();        // evaluates at the next update although no tile changed

 private:
  bool evaluated_ = false;
  glm::vec3 restPosition_{0, 0, 0};
  float restScale_ = 1;
};

}  // namespace oreworks
