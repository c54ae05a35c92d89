#pragma once
// WorldData: everything the island is built from, read from assets/world.json.
// Designers change the game by editing that file; the prefab builders only
// turn these values into objects.
//
// The map is a grid of characters, row 0 in the north (+Z), column 0 in the
// west (-X); each character names a kind from `legend` (a space is open
// water, no tile). Tile (column, row) sits at world
//   x = (column - (columns - 1) / 2) * tileSize,  z = ((rows - 1) / 2 - row) * tileSize
// with its top face at y = 0.
//
// Validation happens once, at load: every reference (a currency id, an ore
// name, a tile coordinate, a legend character) must resolve, every number
// must be in range. A broken file is reported with the file, the place
// (line:column for malformed text, the JSON path for a bad value) and the
// reason, and the game does not start.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "economy/IncreaseMethod.h"
#include "mining/MineSettings.h"
#include "mining/OreType.h"
#include "platform/resources.h"

namespace oreworks {

// A tile coordinate: x = column, y = row.
using TileCoord = glm::ivec2;

struct CurrencyData {
  std::string id;             // "money", "coal", "copper_ore", "iron_ore"
  std::string title;          // display name
  std::string icon;           // sprite name (platform/sprites.h)
  float startingAmmount = 0;  // granted on the very first run; 0 grants nothing
};

struct TileKindData {
  bool unlocked = false;  // a starting tile
  bool bridge = false;    // a bridge over the water, opened by buying its opener (BridgeData)
  std::string currency;   // what a locked tile is paid in
  float price = 0;        // full price, > 0 for locked tiles
  float xp = 0;           // experience on unlocking
  float minSpend = 1;     // per step at the start of paying
  float maxSpend = 100;   // per step once steps come every frame
};

struct OreData {
  OreType type = OreType::Coal;
  std::string currency;                      // currency id credited by its pieces
  MineSettings mine;                         // what each of its mines is configured with
  int rockPieces = 6;                        // rock pieces of one mine instance
  glm::vec4 rockColor{0.5f, 0.5f, 0.5f, 1};  // the stone
  glm::vec4 oreColor{0.2f, 0.2f, 0.2f, 1};   // the ore veins and the thrown pieces
};

struct MineData {
  OreType ore = OreType::Coal;
  TileCoord tile{0, 0};
  glm::vec2 offset{0, 0};  // world units from the tile's centre (x, z)
};

struct RecipeData {
  std::vector<std::pair<std::string, float>> from;  // currency id, amount
  std::pair<std::string, float> to;
};

struct TradePostData {
  TileCoord tile{0, 0};
  glm::vec2 offset{0, 0};
  float minTransactions = 1;
  float maxTransactions = 10;
  std::vector<RecipeData> recipes;
};

// A player upgrade with its modifier (walking speed, mining speed, mining prowess).
struct UpgradeData {
  std::string title;
  std::string description;  // what a level does, in the level-up popup ("more ore per hit"); may be empty
  std::string icon;
  float basePrice = 10;
  IdleFramework::IncreaseMethod priceMethod = IdleFramework::IncreaseMethod::Percent;
  float priceIncrease = 0.5f;  // Percent: 0.5 is +50 % per level
  int maxLevel = -1;           // negative: no limit
  float modifierBase = 1;
  IdleFramework::IncreaseMethod modifierMethod = IdleFramework::IncreaseMethod::Value;
  float modifierIncrease = 0.1f;
  bool showAsPercent = true;  // the level-up button shows "125%" rather than "1"
};

struct LevelData {
  std::string prefix = "player";
  int maxLevel = -1;
  float baseXp = 100;  // XP level 1 (internal 0) needs
  IdleFramework::IncreaseMethod increaseMethod = IdleFramework::IncreaseMethod::Percent;
  float increase = 1.5f;  // Percent: the factor per level
};

struct PlayerData {
  TileCoord tile{0, 0};
  glm::vec2 offset{0, 0};
  float walkSpeed = 6;  // world units per second
  int damage = 1;
  float collectorRadius = 3;   // world units of the ore-collecting volume
  float joystickRadius = 160;  // screen pixels of the largest counted drag
  float joystickSmoothing = 0.08f;
  float tapTimeout = 0.3f;
  float mineSwingSeconds = 0.9f;  // one swing of the mining clip at mining speed 1
};

struct CameraData {
  float horizontalFieldOfView = 60;  // degrees across the shorter side of the screen
  bool fitShorterSide = true;        // landscape: the angle holds for the height (else always the width)
  float maxVerticalFieldOfView = 0;  // degrees; a tall screen's vertical angle stops here (0: no limit)
  glm::vec3 offset{0, 15, -11};      // from the player, world units
  glm::vec3 lookOffset{0, 0, 2};     // aimed-at point relative to the player
  float damping = 0.25f;             // seconds of follow smoothing
};

// A bridge tile (a legend kind with "bridge": true) and the tile whose
// purchase lays it: a priced tile next to it.
struct BridgeData {
  TileCoord tile{0, 0};
  TileCoord openedBy{0, 0};
};

// A construction site: paid for step by step in one or more currencies, its
// building drops in part by part.
enum class SiteKind {
  House,     // a home on the island (tag "House")
  Building,  // any other building (tag "Building")
  Gate,      // a gatehouse: its mine (opensMine) stays fenced off until it is built (tag "Building")
  Bridge,    // lays the bridge over the water at `bridge` (tag "Bridge")
  Storage,   // puts up a storage building (given in its storage's entry, "site"; tag "Building")
  Station,   // a railway station: one end of the line (RailwayData), tag "Building"
};

struct SiteData {
  SiteKind kind = SiteKind::House;
  std::string title;  // on the cost panel
  TileCoord tile{0, 0};
  glm::vec2 offset{0, 0};                            // world units from the tile's centre (x, z)
  std::vector<std::pair<std::string, float>> costs;  // currency id, amount; one entry per currency
  float minSpend = 1;                                // per currency per step at the start of paying
  float maxSpend = 100;                              // per currency per step once steps come every frame
  float xp = 10;                                     // experience on completion
  int opensMine = -1;                                // Gate: index into WorldData::mines
  TileCoord bridge{-1, -1};                          // Bridge: the bridge tile it lays
  std::string currency;                              // House: the currency it counts into once built; may be empty
  std::string storage;                               // Storage: the id of the storage it puts up
  float yaw = 0;                                     // Storage: the storage's turn (degrees about +Y)
  std::string id;                                    // saved-entity id (a GUID text)
};
std::string_view SiteKindName(SiteKind kind);  // "house", "building", "gate", "bridge", "storage", "station"
std::string_view SiteTag(SiteKind kind);       // "House", "Building", "Building", "Bridge", "Building"
// A worker of a storage: the mines it visits (by the tile each stands on, in
// visiting order), its drop-off point and its hiring / speed upgrade. The
// upgrade's modifier is the worker's speed (Percent: 1.1 is +10 % a level).
struct WorkerData {
  std::vector<TileCoord> mines;  // tiles with a mine, in visiting order
  glm::vec2 dropOff{0, 0};       // world x, z from the storage building's position
  float maxAmmount = 5;          // ore carried before unloading
  int damage = 1;                // hits per swing
  float walkSpeed = 3.5f;        // world units per second at game speed 1
  UpgradeData upgrade;           // basePrice is the hiring price (level 1)
};

// A house beside a storage: counted once into its currency.
struct HouseData {
  TileCoord tile{0, 0};
  glm::vec2 offset{0, 0};
  std::string currency;       // currency id the house counts into
  std::string savedEntityId;  // GUID text of its saved record
};

// A storage building with its three workers, capacity upgrade and house.
struct StorageData {
  std::string id;  // stem of its upgrades' preference keys ("storage_start" -> "storage_start_worker1")
  std::string savedEntityId;
  TileCoord tile{0, 0};
  glm::vec2 offset{0, 0};           // the building's position from the tile's centre
  float yaw = 0;                    // degrees about +Y; 0 faces south (its zone in front), 90 west
  UpgradeData capacity;             // modifier: the capacity of each ore (Value: +step a level)
  std::vector<WorkerData> workers;  // exactly three
  std::vector<HouseData> houses;
  int site = -1;  // index into WorldData::sites of the site it is built at; -1: it stands from the start
};

struct DecorationData {
  std::string kind;  // "tree", "pine", "bush", "stone", "flowers", or a prop: "crate", "lamp", "flag", "cart", "tent"
  TileCoord tile{0, 0};
  glm::vec2 offset{0, 0};
  float scale = 1;
  int minLevel = 0;  // shown from this player level on (the level shown in the HUD; 0 and 1: always)
};

// One end of the railway: a "station" construction site and, from the
// site's centre (world x, z), its boarding zone and where a rider arriving
// there is set down.
struct StationData {
  int site = -1;  // index into WorldData::sites
  glm::vec2 boarding{0, 0};
  glm::vec2 leave{0, 0};
};

// The railway line between two stations. The track runs over `track`, a
// chain of neighbouring tiles from the first station's tile to the second's,
// through each tile's centre shifted by `trackOffset`; each of its tiles
// carries a piece of track shown once the tile is bought and the line open.
struct RailwayData {
  bool present = false;
  float cartSpeed = 6;       // world units per second, > 0
  float boardingRadius = 1;  // world units
  glm::vec2 trackOffset{0, 0};
  std::vector<TileCoord> track;
  StationData stations[2];
};

// The wonder: unlocked for good once the player holds `ammount` of
// `currency`; its hint zone (offset from the wonder, a circle of `hintRadius`)
// shows the hint and the wonder's view for `hintDelay` seconds.
struct WonderData {
  bool present = false;
  TileCoord tile{0, 0};
  glm::vec2 offset{0, 0};
  std::string currency;
  float ammount = 0;
  std::string savedEntityId;
  glm::vec2 hintOffset{0, -5};
  float hintRadius = 1.6f;
  float hintDelay = 5;
  glm::vec3 cameraOffset{0, 9, -13};  // the hint camera, from the wonder
  int cameraPriority = 20;
};

// A camera zone: while the player is inside the box (world x, z extent
// around the tile's centre + offset) its camera follows the player from
// `cameraOffset`, with a priority above the player camera's 10.
struct CameraZoneData {
  TileCoord tile{0, 0};
  glm::vec2 offset{0, 0};
  glm::vec2 size{6, 6};
  glm::vec3 cameraOffset{0, 24, -17};
  glm::vec3 lookOffset{0, 0, 3};
  int priority = 20;
};

// What the miner wears by upgrade level: the pickaxe follows the mining
// speed upgrade, the backpack the mining prowess upgrade. Each list holds
// the upgrade level from which the next look is worn (ascending, first 0).
struct MinerGearData {
  std::vector<int> toolLevels{0};
  std::vector<int> backpackLevels{0};
};

// A named part of the map and the tile a visitor starts from (the cheat
// panel's "jump to region" buttons take the player there).
struct RegionData {
  std::string name;
  TileCoord tile{0, 0};
};

// What a guide step points at (and, for mines, tiles and buildings, what it
// watches): a mine, trade post or construction site by its index in the
// lists above (WorldData::sites for a site), or a tile.
struct OnboardingTargetData {
  enum class Kind { None, Mine, TradePost, Tile, Site } kind = Kind::None;
  int index = 0;         // Mine, TradePost, Site
  TileCoord tile{0, 0};  // Tile
};

// One step of the first-run guide.
struct OnboardingStepData {
  enum class Kind { Mine, Currency, Build, Unlock } kind = Kind::Mine;
  int count = 1;         // Mine: mining actions wanted
  std::string currency;  // Currency: id and the amount to hold
  float ammount = 0;
  OnboardingTargetData target;  // Mine: the mine; Build: the site; Unlock: the tile; Currency: optional
};

struct OnboardingData {
  float minCompassDistance = 9;  // world units: nearer targets hide the compass
  std::vector<OnboardingStepData> steps;
};

struct LookData {
  glm::vec4 sky{0.55f, 0.78f, 0.95f, 1};
  glm::vec3 ambient{0.45f, 0.48f, 0.58f};
  glm::vec3 sunColor{1, 0.95f, 0.85f};
  float sunIntensity = 0.8f;
  glm::vec3 sunEuler{50, -30, 0};  // degrees
  glm::vec4 grass{0.45f, 0.74f, 0.32f, 1};
  glm::vec4 grassAlt{0.41f, 0.69f, 0.30f, 1};
  glm::vec4 sand{0.93f, 0.84f, 0.60f, 1};
  glm::vec4 water{0.20f, 0.50f, 0.82f, 1};
  glm::vec4 priceZone{1, 0.85f, 0.3f, 1};
};

struct WorldData {
  std::string source;  // the file it came from, for messages
  float tileSize = 6;  // world units per tile side
  int columns = 0;
  int rows = 0;
  std::vector<std::string> map;         // rows, north first, each `columns` long
  std::map<char, TileKindData> legend;  // map character -> kind
  std::string savedEntityIdPrefix;      // tile ids: prefix + 12 hex digits of column * 1000 + row
  float tileMaxTimeout = 1, tileMinTimeout = 0.1f, tileTimeoutSmoothing = 0.8f;
  float tileTriggerTimeout = 0;          // seconds in a tile's zone before paying starts (0: at once)
  std::vector<CurrencyData> currencies;  // the first is money
  std::vector<OreData> ores;
  std::vector<MineData> mines;
  std::vector<TradePostData> tradePosts;
  std::vector<BridgeData> bridges;
  std::vector<SiteData> sites;
  std::string siteIdPrefix;  // site ids: prefix + 12 hex digits of (column * 1000 + row) * 10 + n-th site on the tile
  float siteMaxTimeout = 1, siteMinTimeout = 0.1f, siteTimeoutSmoothing = 0.8f;
  std::vector<StorageData> storages;
  UpgradeData walkingSpeed, miningSpeed, miningProwess;
  LevelData level;
  PlayerData player;
  CameraData camera;
  LookData look;
  std::vector<DecorationData> decorations;
  std::vector<RegionData> regions;  // in the order a player meets them
  OnboardingData onboarding;
  RailwayData railway;
  WonderData wonder;
  std::vector<CameraZoneData> cameraZones;
  MinerGearData gear;

  // --- look-ups over validated data ---
  bool HasTile(TileCoord c) const;                        // inside the grid and not water
  const TileKindData& KindAt(TileCoord c) const;          // HasTile(c) must hold
  glm::vec3 TileCenter(TileCoord c) const;                // top face centre, world units
  const OreData& Ore(OreType type) const;                 // every ore type is defined once validated
  std::string TileId(TileCoord c) const;                  // the tile's saved-entity id (a GUID text)
  int StartTileCount() const;                             // tiles unlocked from the start
  const SiteData* SiteForBridge(TileCoord bridge) const;  // the site that lays this bridge, or null
  int MineOnTile(TileCoord c) const;                      // index into `mines` of the first mine there, -1 when none
  glm::vec2 TileXZ(TileCoord c) const;                    // the tile's centre (world x, z)
  TileCoord TileAt(glm::vec2 worldXZ) const;              // the grid cell under a point (maybe outside the grid)
};

// Where the builders put what the loader checks (world x, z).
// A direction of a site's or storage's own x, z turned by its yaw (degrees
// about +Y, as the transform turns it).
glm::vec2 TurnedXZ(glm::vec2 v, float yawDegrees);
glm::vec2 SiteCenter(const WorldData& world, const SiteData& site);
glm::vec2 SiteZoneCenter(const WorldData& world, const SiteData& site);  // where the player stands to pay
// Radius of a locked tile's unlock sphere, world units: the player touching
// the wall near the middle of an edge is inside, one at a corner is not.
float UnlockZoneRadius(const WorldData& world);

// A zone the player can stand in (world x, z): a circle, or a box when
// `halfSize` is set. `tile` is the tile whose purchase removes it (a locked
// tile's unlock zone), -1 otherwise.
struct ZoneShape {
  std::string what;  // for messages: "the unlock zone of tile [3, 4]"
  glm::vec2 center{0, 0};
  float radius = 0;
  glm::vec2 halfSize{0, 0};
  TileCoord tile{-1, -1};
  // Whether a player capsule of `playerRadius` at `p` touches the zone.
  bool Touches(glm::vec2 p, float playerRadius) const;
  // Whether the two zones overlap (`other` a circle when this is a box).
  bool Overlaps(const ZoneShape& other) const;
};
// Every zone of the world that can be live while the railway runs: mines,
// trade posts, storages, sites (stations excluded), tiles' unlock zones, the
// wonder's hint zone and the camera zones.
std::vector<ZoneShape> WorldZones(const WorldData& world);

// Checks a parsed world document and turns it into WorldData. On a problem
// returns nullopt and sets `error` to "<source>: at <path>: <reason>".
std::optional<WorldData> ParseWorldData(const platform::Json& json, std::string_view source, std::string* error);

// Loads assets/<name>.json (platform::Resources) and parses it. The error
// names the file and the place, line:column for malformed text.
std::optional<WorldData> LoadWorldData(std::string_view name, std::string* error);

}  // namespace oreworks
