/*
 * Assembles the island in dependency order: the economy first, then the tiles, then the mines,
 * trade posts, sites and storages that stand on them, then the player, camera and HUD. The
 * builders return pointers that later calls take as arguments, so a call can only move up as far
 * as its inputs already exist. The last part joins finished pieces: the player's joystick gets its
 * HUD images, tile unlocks get a burst, and the game manager learns of the player and the
 * interface manager.
 */
#include "content/Island.h"

#include "content/CheatsBuilder.h"
#include "content/EconomyBuilder.h"
#include "content/GameIcons.h"
#include "content/HudBuilder.h"
#include "content/LevelVisuals.h"
#include "content/MineBuilder.h"
#include "content/NavMeshBuilder.h"
#include "content/OnboardingBuilder.h"
#include "content/PlayerBuilder.h"
#include "content/RailwayBuilder.h"
#include "content/SceneryBuilder.h"
#include "content/SiteBuilder.h"
#include "content/SoundCues.h"
#include "content/StorageBuilder.h"
#include "content/TileBuilder.h"
#include "content/TradePostBuilder.h"
#include "content/WonderBuilder.h"
#include "economy/Extensions.h"
#include "mining/MineController.h"
#include "platform/ui.h"
#include "player/JoystickFade.h"
#include "player/LastPosition.h"
#include "player/PlayerController.h"
#include "player/TouchJoystick.h"
#include "services/GameManager.h"
#include "ui/FeedbackBurst.h"
#include "ui/InterfaceManager.h"
#include "world/CameraManager.h"
#include "world/TileController.h"
#include "world/TileUnlockInteractionTrigger.h"

namespace oreworks {

using namespace platform;

void BuildIslandObjects(Scene& s, const WorldData& world) {
  RegisterGameIcons();  // before the HUD and the signs look them up
  SetUpMineCollisions(s);
  SetUpPlayerCollisions(s);
  BuildSky(s, world);
  BuildSea(s, world);

  const Economy economy = BuildEconomy(s, world);
  GameObject* tilesRoot = s.CreateGameObject("Tiles");
  const std::vector<TileController*> tiles = BuildTiles(s, world, economy, &tilesRoot->transform());
  // Tiles lie row by row: with 7 columns, tile (2, 3) is entry 3 * 7 + 2 = 23. The coordinate must
  // lie inside the grid; the entry found there can still be null.
  auto tileAt = [&](TileCoord c) { return tiles[size_t(c.y * world.columns + c.x)]; };

  GuideFeatures features;
  features.tiles = tiles;
  GameObject* mines = s.CreateGameObject("Mines");
  for (const MineData& m : world.mines)
    features.mines.push_back(BuildMine(s, world, economy, m, tileAt(m.tile), &mines->transform()));
  GameObject* trade = s.CreateGameObject("Trade Posts");
  for (const TradePostData& p : world.tradePosts)
    features.tradePosts.push_back(BuildTradePost(s, world, economy, p, tileAt(p.tile), &trade->transform()));
  GameObject* sites = s.CreateGameObject("Sites");
  features.sites = BuildSites(s, world, economy, tiles, features.mines, &sites->transform());
  BuildRailway(s, world, tiles, features.sites, nullptr);
  GameObject* storages = s.CreateGameObject("Storages");
  // A storage with a site gets the address of its entry in features.sites, so the sites are built
  // first and the vector must not be resized while that address is in use. A negative site index
  // means no site and passes null.
  for (const StorageData& st : world.storages)
    BuildStorage(s, world, economy, st, tiles, features.mines, &storages->transform(),
                 st.site >= 0 ? &features.sites[size_t(st.site)] : nullptr);
  BuildIslandNavigation(s, world, tiles);
  BuildDecorations(s, world, tiles);

  PlayerController* player = BuildPlayer(s, world, economy);
  if (GameObject* model = player->character.Get()) BuildMinerGear(s, world, economy, *model);
  s.CreateGameObject("Visual Catch-up")->AddComponent<VisualCatchUp>();
  auto* lastPosition = player->gameObject().AddComponent<LastPosition>();
  lastPosition->tileSize = world.tileSize;
  // Null entries are left out, so positions in this list do not match grid indices.
  for (TileController* tile : tiles)
    if (tile) lastPosition->tiles.push_back(tile);
  Camera* camera = BuildCamera(s, world, &player->gameObject());
  s.CreateGameObject("Camera Manager")->AddComponent<CameraManager>();
  GameObject* far = s.CreateGameObject("Wonder Plateau");
  BuildWonder(s, world, economy, tiles, camera, &far->transform());
  BuildCameraZones(s, world, tiles, &player->gameObject(), camera, nullptr);
  const Hud hud = BuildHud(s, world, economy);
  // BuildPlayer must have put a TouchJoystick on the player. Its images can be set only now that
  // the HUD exists.
  auto* joystick = player->GetComponent<TouchJoystick>();
  joystick->joystick = hud.joystick;
  joystick->ring = hud.ring;
  joystick->thumbstick = hud.thumbstick;
  auto* fade = hud.joystick->gameObject().AddComponent<JoystickFade>();
  fade->joystick = joystick;
  fade->group = hud.joystick->gameObject().AddComponent<CanvasGroup>();
  BuildCheats(s, world, hud.interfaceManager->gameObject());
  // A tile bought during play bursts where it rises, with the XP it gave.
  for (TileController* tile : tiles)
    if (auto* unlock = tile ? tile->GetComponentInChildren<TileUnlockInteractionTrigger>(true) : nullptr)
      unlock->onUnlock.AddListener([fx = Ref<FeedbackBurst>(hud.feedback), at = Ref<GameObject>(&tile->gameObject()),
                                    text = "+" + IdleFramework::FormatCoins(unlock->unlockXp) + " XP"] {
        // Both are Refs, checked here because the burst or the tile may be gone by the time of the
        // purchase. The text was formed at build time, so a later change of unlockXp would not
        // show.
        if (fx && at) fx->Play(at->transform(), text);
      });

  // Possible only once the player and the HUD exist, and done before the onboarding and the sounds
  // are set up.
  economy.game->player = player;
  economy.game->interfaceManager = hud.interfaceManager;
  BuildOnboarding(s, world, economy, features, hud.guideArrow, player);
  BindSounds(s, world, economy, *player, tiles);
}

void BuildIsland(Scene& scene, const WorldData& world) {
  scene.Build([&world](Scene& s) { BuildIslandObjects(s, world); });
}

}  // namespace oreworks
