#pragma once
// SoundManager: remembers whether the player wants sound, under
// "sound_enabled" (int, 1 on, 0 off; default 1), stored and read the way the
// vibration switch is. While it lives it also keeps the audio's listener on
// the main camera and the audio's clock on the frame's real time.
//
// Sounds are played from anywhere through the static Play and PlayAt, with
// or without a manager in the scene: they go to the audio the runner opened
// (platform::Audio::Current()) and do nothing without one (headless runs,
// tests). The names are those of assets/sounds.json:
// | name               | played when                                          |
// |--------------------|------------------------------------------------------|
// | pickaxe_hit        | a mine is hit (at the mine; three variants)          |
// | ore_pickup         | an ore piece is paid out (rises with quick series)   |
// | coin_gain          | a gained currency icon lands on its display          |
// | coin_spend         | a spent currency icon leaves its display; a tile     |
// |                    | payment step                                         |
// | trade_step         | a trade post step (at the post)                      |
// | tile_rise          | a bought tile rises (at the tile)                    |
// | level_up           | the experience bar is full                           |
// | popup_open/_close  | a popup begins to show / to hide                     |
// | button_tap         | a button is clicked                                  |
// | locked             | a tap on a button that cannot be used                |
// | sea                | the loop of the sea near the island's edge           |
// | construction_stage | a build stage lands (at the stage)                   |
// | build_complete     | a construction site completes for the first time     |
// | cart_ride          | the loop of a cart while it moves                    |
// | wonder_unlocked    | the wonder unlocks during play                       |
// | worker_hired       | a storage's worker is hired (its first level)        |
// Reach the switch through Singleton: SoundManager::Instance(), which may be null.
#include <glm/vec3.hpp>

#include <string_view>

#include "services/Singleton.h"

namespace oreworks {

class SoundManager : public Singleton<SoundManager> {
 public:
  static constexpr const char* kPrefKey = "sound_enabled";

  bool SoundEnabled() const { return soundEnabled; }
  // Stores the choice when it changes (the same value writes nothing) and
  // mutes or unmutes the audio at once.
  void SoundEnabled(bool value);

  // A sound heard the same from everywhere (the HUD, the player's own actions).
  static void Play(std::string_view name);
  // A world sound at `position`, fading with its distance from the camera.
  static void PlayAt(std::string_view name, const glm::vec3& position);

  void Awake() override;       // reads the stored choice and applies it
  void LateUpdate() override;  // the listener follows the main camera

 private:
  void Apply() const;
  bool soundEnabled = true;
};

}  // namespace oreworks
