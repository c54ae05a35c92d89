// The world asset: the shipped island loads and holds together, and every
// kind of broken file is refused with the place and the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "content/WorldData.h"
#include "platform/resources.h"

namespace {

using oreworks::TileCoord;
using oreworks::WorldData;
using platform::Json;

// Returns its own copy of the parsed shipped file, so a test can edit it freely without touching
// the asset or another test. A value-returning function cannot use ASSERT, which needs a plain
// return, so a failed load is recorded with EXPECT and an empty object goes back. The caller then
// runs on and is likely to fail a second time; the first message is the one to read.
Json ShippedJson() {
  std::string error;
  std::optional<Json> json = platform::Resources::LoadJson("world", &error);
  EXPECT_TRUE(json) << error;
  return json.value_or(Json::object());
}

TEST(WorldData, ShippedIslandIsAtLeastNineByNineWithEveryOreAndAStartArea) {
  std::string error;
  std::optional<WorldData> world = oreworks::LoadWorldData("world", &error);
  ASSERT_TRUE(world) << error;
  EXPECT_GE(world->columns, 9);
  EXPECT_GE(world->rows, 9);
  EXPECT_EQ(world->currencies.front().id, "money");
  // Fatal on purpose: KindAt on the next line needs a real tile, and this is also what guarantees
  // that the id set further down has a first element to look at.
  ASSERT_TRUE(world->HasTile(world->player.tile));
  EXPECT_TRUE(world->KindAt(world->player.tile).unlocked);
  EXPECT_GT(world->StartTileCount(), 1);

  // A set, so several mines of one ore count once. A size of 3 therefore means three different
  // ores, not three mines.
  std::set<oreworks::OreType> mined;
  for (const auto& m : world->mines) mined.insert(m.ore);
  EXPECT_EQ(mined.size(), 3u) << "coal, copper and iron mines";
  EXPECT_FALSE(world->tradePosts.empty());

  // Every tile id is a distinct GUID text, stable for the same tile.
  std::set<std::string> ids;
  for (int r = 0; r < world->rows; ++r)
    for (int c = 0; c < world->columns; ++c)
      if (world->HasTile({c, r})) ids.insert(world->TileId({c, r}));
  // 36 is the length of a GUID written out: 32 hex digits and 4 hyphens. The refused prefix
  // further down is held to 24 characters, which leaves 12 for the rest. Only the first id in
  // sorted order is measured here.
  EXPECT_EQ(ids.begin()->size(), 36u);
  EXPECT_EQ(world->TileId({2, 3}), world->TileId({2, 3}));
  // HasTile adds 1 for each tile that exists and 0 for each hole in the map. The set drops
  // repeats, so if two tiles shared an id it would be smaller than this count and the comparison
  // below would fail.
  int tiles = 0;
  for (int r = 0; r < world->rows; ++r)
    for (int c = 0; c < world->columns; ++c) tiles += world->HasTile({c, r});
  EXPECT_EQ(int(ids.size()), tiles);
}

// A mine value the file leaves out is the mine's own default, and the
// values the file gives reach the mine as written.
TEST(WorldData, AnOreWithoutMineValuesGetsTheMinesDefaults) {
  Json json = ShippedJson();
  // A reference into the tree, not a copy: the erasures below have to land in the same json that
  // is handed to ParseWorldData.
  Json& coal = json["ores"][0];
  for (const char* key : {"hits", "quantityPerHit", "ammountPerRock", "xpPerHit", "respawnTime"}) coal.erase(key);
  std::string error;
  std::optional<WorldData> world = oreworks::ParseWorldData(json, "world", &error);
  ASSERT_TRUE(world) << error;
  // The expected values come from a default-constructed MineSettings, so changing a default in the
  // struct needs no change here.
  const oreworks::MineSettings defaults;
  const oreworks::MineSettings& left = world->ores[0].mine;
  EXPECT_EQ(left.hits, defaults.hits);
  EXPECT_EQ(left.quantityPerHit, defaults.quantityPerHit);
  EXPECT_EQ(left.ammountPerRock, defaults.ammountPerRock);
  EXPECT_EQ(left.xpPerHit, defaults.xpPerHit);
  EXPECT_EQ(left.respawnTime, defaults.respawnTime);
  // The expected values are read from the very json that was parsed. This relies on the loader
  // keeping the ores in file order, so that index 1 means the same ore on both sides.
  const Json& copper = json["ores"][1];
  EXPECT_EQ(world->ores[1].mine.hits, copper["hits"].get<int>());
  EXPECT_EQ(world->ores[1].mine.respawnTime, copper["respawnTime"].get<float>());
}

TEST(WorldData, PricesGrowFromTheStartOutwards) {
  std::optional<WorldData> world = oreworks::LoadWorldData("world", nullptr);
  ASSERT_TRUE(world);
  // The cheapest money tile of each Chebyshev ring around the player's tile costs more than the ring inside it.
  const TileCoord centre = world->player.tile;
  // Starting from 0 means the innermost ring checked only has to cost something at all.
  float previous = 0;
  // Rings 0 and 1, the player's own tile and its direct neighbours, are left out of the
  // comparison.
  for (int ring = 2; ring <= 4; ++ring) {
    float cheapest = 1e30f;
    for (int r = 0; r < world->rows; ++r)
      for (int c = 0; c < world->columns; ++c) {
        // The ring number is the larger of the two distances: with the centre at (4, 4), tile (6,
        // 5) is 2 columns and 1 row away, so it lies in ring 2. Parts of a ring that fall outside
        // the grid are simply not visited.
        if (!world->HasTile({c, r}) || std::max(std::abs(c - centre.x), std::abs(r - centre.y)) != ring) continue;
        const auto& kind = world->KindAt({c, r});
        // Tiles priced in an ore are passed over, since their numbers cannot be compared with
        // money directly. The region test below converts them instead.
        if (!kind.unlocked && kind.currency == "money") cheapest = std::min(cheapest, kind.price);
      }
    EXPECT_GT(cheapest, previous) << "ring " << ring;
    previous = cheapest;
  }
}

// The map in regions, met in the listed order: each region's first tile
// costs more than the one before (ore prices counted at what the ore sells for).
TEST(WorldData, ShippedMapHasItsRegionsAtRisingPrices) {
  std::optional<WorldData> world = oreworks::LoadWorldData("world", nullptr);
  ASSERT_TRUE(world);
  EXPECT_GE(world->columns, 15);
  EXPECT_GE(world->rows, 15);
  ASSERT_GE(world->regions.size(), 5u);
  // Puts prices in different currencies on one scale. Open tiles and bridges count as 0, a money
  // price stands as it is, and an ore price is multiplied by the output amount of the first
  // single-input recipe that takes that ore: a price of 30 with an output of 4 gives 120. A
  // currency that no such recipe takes also gives 0, which fails the rising check for any region
  // after the first.
  auto worth = [&](const oreworks::TileKindData& k) {
    if (k.unlocked || k.bridge) return 0.f;
    if (k.currency == "money") return k.price;
    for (const auto& post : world->tradePosts)
      for (const auto& recipe : post.recipes)
        if (recipe.from.size() == 1 && recipe.from[0].first == k.currency) return k.price * recipe.to.second;
    return 0.f;
  };
  // Below zero so that the first region may be worth 0, as it is when its tile is already
  // unlocked. After that each region must be strictly dearer, so two equal prices in a row fail.
  float previous = -1;
  for (size_t i = 0; i < world->regions.size(); ++i) {
    const TileCoord first = world->regions[i].tile;
    SCOPED_TRACE(world->regions[i].name);
    ASSERT_TRUE(world->HasTile(first));
    const float price = worth(world->KindAt(first));
    EXPECT_GT(price, previous) << "dearer than the region before";
    previous = price;
  }
  EXPECT_TRUE(world->railway.present);
  EXPECT_TRUE(world->wonder.present);
  EXPECT_FALSE(world->cameraZones.empty());
}

TEST(WorldData, SitesHaveStableDistinctIdsAndTheTagsOfTheirKind) {
  std::optional<WorldData> world = oreworks::LoadWorldData("world", nullptr);
  ASSERT_TRUE(world);
  // Both are sets for different reasons: ids exposes duplicates by coming out smaller than the
  // site list, while kinds folds the many houses into one entry.
  std::set<std::string> ids, kinds;
  for (const auto& site : world->sites) {
    ids.insert(site.id);
    kinds.insert(std::string(oreworks::SiteKindName(site.kind)));
    EXPECT_EQ(site.id.size(), 36u);
    EXPECT_TRUE(world->HasTile(site.tile));
  }
  EXPECT_EQ(ids.size(), world->sites.size());
  // Compared for equality, so a new kind of site in the shipped file fails here just as a lost one
  // does. The outer parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(kinds, (std::set<std::string>{"house", "gate", "bridge", "storage", "building", "station"}))
      << "houses, a gate, a bridge, a storage, a building and the railway's stations";
  EXPECT_EQ(oreworks::SiteTag(oreworks::SiteKind::Storage), "Building");
  EXPECT_EQ(oreworks::SiteTag(oreworks::SiteKind::House), "House");
  EXPECT_EQ(oreworks::SiteTag(oreworks::SiteKind::Gate), "Building");
  EXPECT_EQ(oreworks::SiteTag(oreworks::SiteKind::Bridge), "Bridge");
  EXPECT_EQ(oreworks::SiteTag(oreworks::SiteKind::Station), "Building");
  // The lookup goes by the bridge's own tile, and a null result means that no site builds that
  // bridge.
  for (const auto& b : world->bridges) EXPECT_NE(world->SiteForBridge(b.tile), nullptr) << "every bridge is built";
}

TEST(WorldData, TileCentresFollowTheGridNorthFirst) {
  std::optional<WorldData> world = oreworks::LoadWorldData("world", nullptr);
  ASSERT_TRUE(world);
  // Diagonal neighbours, so a single pair checks both axes. The z difference is taken the other
  // way round because z falls as the row number grows: with tiles of size 6, b lies 6 further
  // along x and 6 lower in z.
  const glm::vec3 a = world->TileCenter({0, 0});
  const glm::vec3 b = world->TileCenter({1, 1});
  EXPECT_FLOAT_EQ(b.x - a.x, world->tileSize) << "column 1 is east";
  EXPECT_FLOAT_EQ(a.z - b.z, world->tileSize) << "row 0 is north (+Z)";
  // The grid is centred on the origin: the first and the last tile lie opposite each other.
  const glm::vec3 last = world->TileCenter({world->columns - 1, world->rows - 1});
  // Opposite corners of a centred grid cancel out: three columns of size 6 have their centres at
  // -6, 0 and 6. A fixed tolerance is used because EXPECT_FLOAT_EQ scales with the values and
  // allows next to nothing around 0.
  EXPECT_NEAR(a.x + last.x, 0, 1e-4f);
  EXPECT_NEAR(a.z + last.z, 0, 1e-4f);
}

// One way to break the world. The text in what also becomes the test's name, so it must stay
// unique even after its punctuation and spaces are turned into underscores.
struct BrokenCase {
  const char* what;
  std::function<void(Json&)> change;
  const char* path;    // expected in the message
  const char* reason;  // expected in the message
};

class BrokenWorld : public ::testing::TestWithParam<BrokenCase> {};

// Each case starts from the complete shipped world and applies its one change, so the refusal can
// be traced to that change. The file name passed in only labels the message, as the json is
// already parsed. Path and reason are searched for as substrings: "/tiles/map" would also match
// "/tiles/map/2", which is why some cases end the path with a colon to pin the exact place.
TEST_P(BrokenWorld, IsRefusedWithThePlaceAndTheReason) {
  Json json = ShippedJson();
  GetParam().change(json);
  std::string error;
  EXPECT_FALSE(oreworks::ParseWorldData(json, "assets/world.json", &error));
  EXPECT_NE(error.find("assets/world.json: at "), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().path), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

// The indices and tile coordinates in these cases point into the shipped file. Reordering its
// ores, mines, sites, storages or guide steps, or redrawing its map, can make a case break
// something other than what its name says, so both have to be changed together.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenWorld,
    ::testing::Values(
        BrokenCase{"no tiles", [](Json& j) { j.erase("tiles"); }, "at /:", "missing member \"tiles\""},
        BrokenCase{"money not first", [](Json& j) { std::swap(j["currencies"][0], j["currencies"][1]); }, "/currencies",
                   "must be \"money\""},
        BrokenCase{"ragged row", [](Json& j) { j["tiles"]["map"][2] = "abc"; }, "/tiles/map/2", "same length"},
        BrokenCase{"unknown character",
                   [](Json& j) {
                     // The json element is not a string that can be indexed by character, so the
                     // row is copied out, altered and written back. Columns count from 0, hence
                     // index 3 here and "column 3" in the message.
                     std::string row = j["tiles"]["map"][1];
                     row[3] = '?';
                     j["tiles"]["map"][1] = row;
                   },
                   "/tiles/map/1", "'?' at column 3 is not in the legend"},
        BrokenCase{"unknown currency", [](Json& j) { j["tiles"]["legend"]["a"]["currency"] = "gold"; },
                   "/tiles/legend/a/currency", "\"gold\" is not one of the currencies"},
        BrokenCase{"price of zero", [](Json& j) { j["tiles"]["legend"]["a"]["price"] = 0; }, "/tiles/legend/a/price",
                   "from 1"},
        BrokenCase{"text for a number", [](Json& j) { j["ores"][0]["xpPerHit"] = "five"; }, "/ores/0/xpPerHit",
                   "expected a number"},
        BrokenCase{"unknown ore", [](Json& j) { j["mines"][0]["ore"] = "Gold"; }, "/mines/0/ore",
                   "\"Gold\" is not an ore"},
        BrokenCase{"missing ore", [](Json& j) { j["ores"].erase(2); }, "/ores", "is missing"},
        BrokenCase{"mine in the sea",
                   [](Json& j) {
                     j["mines"][1]["tile"] = Json::array({40, 2});
                   },
                   "/mines/1/tile", "is not a tile of the map"},
        BrokenCase{"offset off the tile",
                   [](Json& j) {
                     j["mines"][0]["offset"] = Json::array({9, 0});
                   },
                   "/mines/0/offset", "within the tile"},
        BrokenCase{"player on a locked tile",
                   [](Json& j) {
                     j["player"]["tile"] = Json::array({0, 3});
                   },
                   "/player/tile", "unlocked tile"},
        BrokenCase{"no starting tile",
                   [](Json& j) {
                     // Replaces the whole legend entry, leaving no unlocked tile on the map. The
                     // player's tile becomes locked by the same change, so the expected path also
                     // settles which of the two problems is reported: the map, not the player.
                     j["tiles"]["legend"]["S"] = Json{{"currency", "money"}, {"price", 5}};
                   },
                   "/tiles/map", "no starting tile"},
        BrokenCase{"bad id prefix", [](Json& j) { j["tiles"]["savedEntityIdPrefix"] = "abc"; },
                   "/tiles/savedEntityIdPrefix", "24 characters"},
        BrokenCase{"recipe without inputs", [](Json& j) { j["tradePosts"][0]["recipes"][0]["from"] = Json::array(); },
                   "/tradePosts/0/recipes/0/from", "at least one input"},
        BrokenCase{"bad increase method", [](Json& j) { j["level"]["increaseMethod"] = "Double"; },
                   "/level/increaseMethod", "\"Value\" or \"Percent\""},
        BrokenCase{"bridge without an opener", [](Json& j) { j["bridges"] = Json::array(); }, "/bridges",
                   "has no entry saying what opens it"},
        BrokenCase{"bridge opened from afar",
                   [](Json& j) {
                     j["bridges"][0]["openedBy"] = Json::array({2, 2});
                   },
                   "/bridges/0/openedBy", "a priced tile beside it"},
        BrokenCase{"site of an unknown kind", [](Json& j) { j["sites"]["list"][0]["kind"] = "castle"; },
                   "/sites/list/0/kind", "not a kind of site"},
        BrokenCase{"site without costs", [](Json& j) { j["sites"]["list"][0]["costs"] = Json::array(); },
                   "/sites/list/0/costs", "at least one cost"},
        BrokenCase{"site paid twice in one currency",
                   [](Json& j) { j["sites"]["list"][0]["costs"] = Json::parse(R"([["money", 5], ["money", 6]])"); },
                   "/sites/list/0/costs/1", "listed twice"},
        BrokenCase{"gate without its mine", [](Json& j) { j["sites"]["list"][2].erase("opensMine"); },
                   "/sites/list/2:", "missing member \"opensMine\""},
        BrokenCase{"bridge site away from the bridge",
                   [](Json& j) {
                     j["sites"]["list"][3]["tile"] = Json::array({7, 4});
                   },
                   "/sites/list/3/tile", "tile its bridge opens from"},
        BrokenCase{"unknown guide step", [](Json& j) { j["onboarding"]["steps"][0]["kind"] = "dance"; },
                   "/onboarding/steps/0/kind", "\"dance\" is not a guide step"},
        BrokenCase{"guide at a mine that is not there", [](Json& j) { j["onboarding"]["steps"][0]["mine"] = 99; },
                   "/onboarding/steps/0/mine", "expected a whole number from 0 to"},
        BrokenCase{"guide holding an unknown currency",
                   [](Json& j) { j["onboarding"]["steps"][1]["currency"] = "gold"; }, "/onboarding/steps/1/currency",
                   "\"gold\" is not one of the currencies"},
        BrokenCase{"guide buying a starting tile",
                   [](Json& j) {
                     // Tile [4, 4] is refused because it is open from the start. The next case
                     // uses [0, 0], which can be bought but touches no starting tile, so the two
                     // cases reach different rules for the same field.
                     j["onboarding"]["steps"][4]["tile"] = Json::array({4, 4});
                   },
                   "/onboarding/steps/4/tile", "not one that can be bought"},
        BrokenCase{"guide buying a tile out of reach",
                   [](Json& j) {
                     j["onboarding"]["steps"][4]["tile"] = Json::array({0, 0});
                   },
                   "/onboarding/steps/4/tile", "must border a starting tile"},
        BrokenCase{"guide building a storage that has no site",
                   [](Json& j) { j["onboarding"]["steps"][3]["storage"] = j["storages"][1]["id"]; },
                   "/onboarding/steps/3/storage", "is not built at a site"},
        BrokenCase{"guide building a site out of reach",
                   [](Json& j) { j["onboarding"]["steps"][3] = Json::parse(R"({"kind": "build", "site": 2})"); },
                   "/onboarding/steps/3:", "must stand on a starting tile"},
        BrokenCase{"storage site among the sites", [](Json& j) { j["sites"]["list"][0]["kind"] = "storage"; },
                   "/sites/list/0/kind", "given in its entry of \"storages\""},
        BrokenCase{"storage site without costs", [](Json& j) { j["storages"][0]["site"]["costs"] = Json::array(); },
                   "/storages/0/site/costs", "at least one cost"},
        BrokenCase{"house counting into an unknown currency",
                   [](Json& j) { j["sites"]["list"][0]["currency"] = "gold"; }, "/sites/list/0/currency",
                   "not one of the currencies"},
        BrokenCase{"colour out of range",
                   [](Json& j) {
                     j["look"]["sky"] = Json::array({2, 0, 0});
                   },
                   "/look/sky/0", "from 0 to 1"},
        // Worlds the engine cannot run (a 256 x 256 map took 7 s and 770 MB to start).
        BrokenCase{"map too wide",
                   [](Json& j) {
                     // One character over the limit of 64. Every row gets the same width and a
                     // character the legend knows, so neither the ragged-row rule nor the legend
                     // rule can be the cause.
                     for (auto& row : j["tiles"]["map"]) row = std::string(65, 'a');
                   },
                   "/tiles/map/0", "at most 64"},
        BrokenCase{"map too tall",
                   [](Json& j) {
                     while (j["tiles"]["map"].size() < 65) j["tiles"]["map"].push_back(j["tiles"]["map"][0]);
                   },
                   "/tiles/map", "expected 1 to 64 rows"},
        BrokenCase{"too many mines",
                   [](Json& j) {
                     // The count is part of the expected message, so the 5500 in the loop and the
                     // one in the text must change together.
                     const Json mine = j["mines"][0];
                     while (j["mines"].size() < 5500) j["mines"].push_back(mine);
                   },
                   "/mines", "at most 600 mines, got 5500"},
        BrokenCase{"too many ore pieces per hit", [](Json& j) { j["ores"][0]["quantityPerHit"] = 1000; },
                   "/ores/0/quantityPerHit", "from 0 to 20"},
        BrokenCase{"storage with two workers", [](Json& j) { j["storages"][0]["workers"].erase(2); },
                   "/storages/0/workers", "exactly three workers"},
        BrokenCase{"worker mine on a tile without one",
                   [](Json& j) { j["storages"][0]["workers"][1]["mines"][0] = Json::array({4, 4}); },
                   "/storages/0/workers/1/mines/0", "no mine stands on the tile [4, 4]"},
        BrokenCase{"drop-off in the sea",
                   [](Json& j) { j["storages"][0]["workers"][0]["dropOff"] = Json::array({-40, 0}); },
                   "/storages/0/workers/0/dropOff", "not on a tile"},
        BrokenCase{"storage id used twice",
                   [](Json& j) { j["storages"][1]["savedEntityId"] = j["storages"][0]["savedEntityId"]; },
                   "/storages/1/savedEntityId", "used twice"},
        BrokenCase{"house of an unknown currency", [](Json& j) { j["storages"][0]["houses"][1]["currency"] = "gold"; },
                   "/storages/0/houses/1/currency", "not one of the currencies"},
        // The railway: its ends, its track, and zones a rider must never stand in while boarding or landing.
        BrokenCase{"boarding zone over a mine's zone",
                   [](Json& j) {
                     // Copied from a shipped mine so that only its position is at fault. It is
                     // appended at the end, which keeps the index of every existing mine, and with
                     // it the guide steps that name a mine by number.
                     Json mine = j["mines"][0];
                     mine["tile"] = Json::array({8, 11});
                     mine["offset"] = Json::array({1.5, -1.5});
                     j["mines"].push_back(mine);
                   },
                   "/railway/stations/0/boarding", "overlaps the zone of mine"},
        BrokenCase{"boarding zone over the next tile's unlock zone",
                   [](Json& j) { j["railway"]["stations"][1]["boarding"] = Json::array({-1.9, -1.0}); },
                   "/railway/stations/1/boarding", "overlaps the unlock zone of tile [14, 11]"},
        BrokenCase{"boarding zone in a camera zone",
                   [](Json& j) { j["cameraZones"][0]["size"] = Json::array({60, 14}); },
                   "/railway/stations/0/boarding", "overlaps camera zone 0"},
        BrokenCase{"leave position in the station's own boarding zone",
                   [](Json& j) { j["railway"]["stations"][0]["leave"] = j["railway"]["stations"][0]["boarding"]; },
                   "/railway/stations/0/leave", "own boarding zone"},
        BrokenCase{"leave position in a site's zone",
                   [](Json& j) {
                     // Same approach as the extra mine: a valid house, moved and appended last.
                     // Here the message names the site by number, so adding or removing shipped
                     // sites means checking the 8 in the expected text.
                     Json house = j["sites"]["list"][0];
                     house["tile"] = Json::array({15, 11});
                     house["offset"] = Json::array({1.5, -1.0});
                     j["sites"]["list"].push_back(house);
                   },
                   "/railway/stations/1/leave", "lies in the zone of site 8"},
        BrokenCase{"leave position off the station's tile",
                   [](Json& j) { j["railway"]["stations"][0]["leave"] = Json::array({-8, 0}); },
                   "/railway/stations/0/leave", "on the station's tile"},
        BrokenCase{"carts that do not move", [](Json& j) { j["railway"]["cartSpeed"] = 0; }, "/railway/cartSpeed",
                   "above 0"},
        BrokenCase{"track with a gap",
                   [](Json& j) {
                     // Takes out a tile from inside the track. The tile that followed it moves up
                     // to index 3 and no longer touches the one at index 2, which is why the error
                     // is expected at /railway/track/3.
                     j["railway"]["track"].erase(3);
                   },
                   "/railway/track/3", "borders the one before"},
        BrokenCase{"station off the track's end",
                   [](Json& j) {
                     // Shortening the track at its end leaves no gap, so the rule about bordering
                     // tiles still holds and only the second station is left standing off the last
                     // tile.
                     j["railway"]["track"].erase(j["railway"]["track"].size() - 1);
                   },
                   "/railway/stations/1/site", "the track's last tile"},
        BrokenCase{"a house as a station", [](Json& j) { j["railway"]["stations"][0]["site"] = 0; },
                   "/railway/stations/0/site", "not of kind \"station\""},
        BrokenCase{"station without a line", [](Json& j) { j.erase("railway"); }, "at /:",
                   "is not an end of the railway"},
        BrokenCase{"camera zone at the player camera's priority", [](Json& j) { j["cameraZones"][0]["priority"] = 10; },
                   "/cameraZones/0/priority", "from 11 to 1000"},
        BrokenCase{"wonder of an unknown currency", [](Json& j) { j["wonder"]["currency"] = "gold"; },
                   "/wonder/currency", "not one of the currencies"},
        BrokenCase{"wonder hint in the sea", [](Json& j) { j["wonder"]["hintOffset"] = Json::array({0, 40}); },
                   "/wonder/hintOffset", "not on a tile"},
        BrokenCase{"gear looks out of order", [](Json& j) { j["gear"]["toolLevels"] = Json::array({0, 5, 5}); },
                   "/gear/toolLevels/2", "higher level"},
        BrokenCase{"prop shown from a negative level", [](Json& j) { j["decorations"][0]["minLevel"] = -1; },
                   "/decorations/0/minLevel", "from 0 to"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name, so "map too
      // wide" becomes "map_too_wide". The cast to unsigned char matters because isalnum is
      // undefined for negative values.
      std::string name = info.param.what;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// A malformed file: the loader names the file and the line and column. A
// number no double holds is refused the same way (it used to end the program).
TEST(WorldData, MalformedTextNamesTheFileLineAndColumn) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // The first text has a doubled comma on its third line, so "3:" is the line number at the start
  // of the position. The second is well-formed JSON, but its number is about 1.1e1120, far past
  // the largest double of about 1.8e308.
  for (const Case& c : {Case{"{\n  \"tiles\": {\n    \"size\": 6,,\n  }\n}\n", "3:"},
                        Case{"{\"tiles\": {\"size\": 1111111111.1E1111}}", "number overflow"}}) {
    SCOPED_TRACE(c.text);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "oreworks_world_data_test";
    std::filesystem::create_directories(dir);
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // flushed and closed before the loader opens it.
    std::ofstream(dir / "world.json") << c.text;
    // The asset directory is shared by the whole test program, so it is remembered here and put
    // back right after the load. Otherwise later tests would look for the shipped world in a
    // folder that has been deleted.
    const std::filesystem::path original = platform::Resources::AssetDir();
    platform::Resources::SetAssetDir(dir);
    std::string error;
    // Only whether a world came back is kept. The checks wait until the directory is restored and
    // the folder removed; a fatal ASSERT placed any earlier would return from the test and skip
    // that cleanup.
    const bool loaded = oreworks::LoadWorldData("world", &error).has_value();
    platform::Resources::SetAssetDir(original);
    std::filesystem::remove_all(dir);
    EXPECT_FALSE(loaded);
    EXPECT_NE(error.find("world.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
