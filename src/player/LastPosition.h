#pragma once
// LastPosition: keeps where the miner last stood across restarts, so a
// restart does not walk the player back from the spawn point.
//
// Preference keys: prefix + "_x" and prefix + "_z" (floats, world units on
// the ground plane). Written when the miner has moved at least `minDistance`
// since the last write, checked every `saveInterval` seconds of the frame
// clock, and once more when the object is disabled, the application pauses
// or it quits.
//
// At Start (after the bootstrap loaded which tiles are unlocked) a stored
// position is taken only when both keys are there, both values are finite and
// the point lies on an unlocked, active tile of `tiles`; otherwise the miner
// stays where the scene placed it (the spawn point). The height is never
// stored: the miner keeps the spawn height. Cameras that follow the miner
// snap to the new place instead of gliding over from the spawn point.
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/object.h"
#include "platform/scene.h"

namespace oreworks {

class TileController;

class LastPosition : public platform::Component {
 public:
  // --- configuration (scene) ---
  std::string prefix = "player_position";
  std::vector<platform::Ref<TileController>> tiles;  // the ground the miner may come back to
  float tileSize = 6;                                // world units across one tile
  float saveInterval = 1;                            // seconds between checks
  float minDistance = 0.25f;                         // world units moved before a new write

  // True when `point` lies on an unlocked, active tile of `tiles`.
  bool OnUnlockedTile(const glm::vec3& point) const;
  // Writes the current position now (after Start).
  void Store();

  void Start() override;   // takes the stored position when it is valid
  void Update() override;  // writes the position when it moved enough
  void OnDisable() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  bool started_ = false;
  std::string xKey_, zKey_;
  float sinceCheck_ = 0;
  glm::vec3 stored_{0, 0, 0};
  bool hasStored_ = false;
};

}  // namespace oreworks
