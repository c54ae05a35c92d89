#include "content/SoundCues.h"

#include "economy/IdleManager.h"
#include "economy/UpgradeController.h"
#include "mining/MineController.h"
#include "mining/StorageController.h"
#include "platform/ui.h"
#include "player/PlayerController.h"
#include "services/SoundManager.h"
#include "world/BuildController.h"
#include "world/SeaAmbience.h"
#include "world/TileController.h"
#include "world/TileUnlockInteractionTrigger.h"

namespace oreworks {

using namespace platform;

void BindSounds(Scene& scene, const WorldData& world, const Economy& economy, PlayerController& player,
                const std::vector<TileController*>& tiles) {
  // The switch's manager outlives scene loads (a reset reloads the island):
  // the copy the new island brings removes itself.
  GameObject* manager = scene.CreateGameObject("Sound");
  manager->AddComponent<SoundManager>();
  scene.DontDestroyOnLoad(manager);

  for (MineController* mine : scene.FindObjectsOfType<MineController>(true))
    mine->onMine.AddListener([mine] { SoundManager::PlayAt("pickaxe_hit", mine->transform().position()); });
  for (TileUnlockInteractionTrigger* zone : scene.FindObjectsOfType<TileUnlockInteractionTrigger>(true)) {
    const TileController* tile = zone->GetComponentInParent<TileController>(true);
    const Ref<GameObject> place(tile ? &tile->gameObject() : &zone->gameObject());
    zone->onUnlock.AddListener([place] {
      if (place) SoundManager::PlayAt("tile_rise", place->transform().position());
    });
  }
  // A site heard completing for the first time ever (a loaded site that completes
  // again in its first frame has granted its experience before).
  for (BuildController* site : scene.FindObjectsOfType<BuildController>(true))
    site->onBuildComplete.AddListener([site] {
      if (!site->xpGranted) SoundManager::PlayAt("build_complete", site->transform().position());
    });
  // A worker is hired (in the storage's popup) when its upgrade reaches its
  // first level; later levels make it faster and sound as purchases do.
  for (StorageController* storage : scene.FindObjectsOfType<StorageController>(true))
    for (IdleFramework::UpgradeController* hire :
         {storage->worker1Upgrade.Get(), storage->worker2Upgrade.Get(), storage->worker3Upgrade.Get()})
      if (hire)
        hire->onUpgrade.AddListener([](IdleFramework::UpgradeController& u) {
          if (u.level == 1) SoundManager::Play("worker_hired");
        });
  player.onCollectCurrency.AddListener([] { SoundManager::Play("ore_pickup"); });
  if (economy.levels) economy.levels->onLevelUp.AddListener([] { SoundManager::Play("level_up"); });
  if (EventSystem* events = scene.FindObjectOfType<EventSystem>(true)) {
    events->onButtonClicked.AddListener([](Button&) { SoundManager::Play("button_tap"); });
    events->onRefused.AddListener([](Selectable&) { SoundManager::Play("locked"); });
  }

  auto* sea = scene.CreateGameObject("Sea")->AddComponent<SeaAmbience>();
  sea->tileSize = world.tileSize;
  sea->focus = &player.gameObject();
  for (TileController* tile : tiles) sea->tiles.emplace_back(tile);
}

}  // namespace oreworks
