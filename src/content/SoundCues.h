#pragma once
// Ties the island's events to their sounds (the names of assets/sounds.json):
// | event                                   | sound                         |
// |-----------------------------------------|-------------------------------|
// | a mine's onMine (player or worker hit)  | pickaxe_hit at the mine       |
// | the player's onCollectCurrency          | ore_pickup (combo pitch)      |
// | a tile unlock zone's onUnlock           | tile_rise at the tile         |
// | a site's first onBuildComplete          | build_complete at the site    |
// | the level manager's onLevelUp           | level_up                      |
// | the event system's onButtonClicked      | button_tap                    |
// | the event system's onRefused            | locked                        |
// and adds the sea's ambience (SeaAmbience) and the sound switch's manager
// (kept across scene loads).
// The listeners live as long as the objects that raise the events.
// Sounds of actions without an event of their own (popups, currency flights,
// trade and payment steps, a build stage landing, a cart's ride, the wonder
// unlocking) are played where they happen (SoundManager).
#include <vector>

#include "content/EconomyBuilder.h"
#include "content/WorldData.h"
#include "platform/scene.h"

namespace oreworks {

class PlayerController;
class TileController;

void BindSounds(platform::Scene& scene, const WorldData& world, const Economy& economy, PlayerController& player,
                const std::vector<TileController*>& tiles);

}  // namespace oreworks
