/*
 * Turns the world's JSON document into a WorldData, or into an error text naming the place of the
 * first bad value. LoadWorldData reads the file and passes it to ParseWorldData, where Parser
 * walks the sections through Node, a checked view of one place in the document. The sections run
 * in an order that lets later ones check against earlier ones, and they fill one shared WorldData.
 * The other functions answer questions about that data, such as tile positions, ids and zone
 * shapes; the parser uses several of them itself, so they must work on a partly filled world.
 */
#include "content/WorldData.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>
#include <stdexcept>

#include "content/MineBuilder.h"
#include "content/PlayerBuilder.h"
#include "content/SiteBuilder.h"
#include "content/StorageBuilder.h"
#include "content/TileBuilder.h"
#include "content/TradePostBuilder.h"

namespace oreworks {

using platform::Json;

namespace {

// A bad value: the JSON path where it sits and why it is refused. Thrown only
// inside this file and turned into the loader's error text.
struct DataError : std::runtime_error {
  // The exception's message is the reason alone. The path stays separate so that ParseWorldData
  // can print it in front, as in "at /tiles/map/2: expected a text".
  DataError(const std::string& path, const std::string& reason) : std::runtime_error(reason), path(path) {}
  std::string path;
};

// A position in the document with typed, checked accessors. Optional
// members keep the default the caller passes in.
class Node {
 public:
  // Keeps a reference to the JSON, not a copy, so the value must outlive the node. Nodes
  // themselves are cheap and are made freely for each member read.
  Node(const Json& json, std::string path) : json_(json), path_(std::move(path)) {}

  const std::string& path() const { return path_; }
  const Json& json() const { return json_; }
  [[noreturn]] void Fail(const std::string& reason) const { throw DataError(path_, reason); }

  // False for anything that is not an object, so an optional read from such a value gives the
  // default. Call RequireObject or read a required member where the type matters.
  bool Has(const char* key) const { return json_.is_object() && json_.contains(key); }
  Node At(const char* key) const {
    RequireObject();
    if (!json_.contains(key)) Fail(std::string("missing member \"") + key + "\"");
    return Node(json_.at(key), Child(key));
  }
  // The index must be below Size(): an index past the end raises the JSON library's own exception,
  // which ParseWorldData does not turn into an error text.
  Node Item(size_t index) const { return Node(json_.at(index), path_ + "/" + std::to_string(index)); }
  size_t Size() const {
    if (!json_.is_array()) Fail("expected a list");
    return json_.size();
  }
  // The list's size, refused beyond what the engine can run.
  size_t Size(size_t max, const char* what) const {
    const size_t n = Size();
    if (n > max) Fail("at most " + std::to_string(max) + " " + what + ", got " + std::to_string(n));
    return n;
  }
  void RequireObject() const {
    if (!json_.is_object()) Fail("expected an object");
  }

  float Number() const {
    if (!json_.is_number()) Fail("expected a number");
    const double v = json_.get<double>();
    // The limit of 1e30 lies well inside what a float can hold, about 3.4e38, so the conversion
    // below gives a finite value and range checks never meet a NaN.
    if (!std::isfinite(v) || std::fabs(v) > 1e30) Fail("the number is out of range");
    return float(v);
  }
  // The range applies to a value that is present; the default is returned unchecked. The failure
  // is raised on the member's node, so the error path ends in the key.
  float Number(const char* key, float def, float min, float max) const {
    if (!Has(key)) return def;
    const Node n = At(key);
    const float v = n.Number();
    if (v < min || v > max) n.Fail("expected a number from " + Text(min) + " to " + Text(max) + ", got " + Text(v));
    return v;
  }
  float Number(const char* key, float min, float max) const {
    // Throws if the member is missing; the result is not needed. The default of 0 passed below is
    // therefore never returned.
    At(key);  // required
    return Number(key, 0, min, max);
  }
  int Int(const char* key, int def, int min, int max) const {
    if (!Has(key)) return def;
    const Node n = At(key);
    // The type as written counts, not the value: 3 passes, while 3.0 is a floating-point number to
    // the JSON library and is refused.
    if (!n.json_.is_number_integer()) n.Fail("expected a whole number");
    // Read wider than int so that the range check sees the real value: 3000000000 is refused
    // instead of being cut down to some int that might pass.
    const long long v = n.json_.get<long long>();
    if (v < min || v > max)
      n.Fail("expected a whole number from " + std::to_string(min) + " to " + std::to_string(max));
    return int(v);
  }
  bool Bool(const char* key, bool def) const {
    if (!Has(key)) return def;
    const Node n = At(key);
    if (!n.json_.is_boolean()) n.Fail("expected true or false");
    return n.json_.get<bool>();
  }
  std::string String() const {
    if (!json_.is_string()) Fail("expected a text");
    return json_.get<std::string>();
  }
  std::string String(const char* key, const std::string& def) const { return Has(key) ? At(key).String() : def; }
  std::string String(const char* key) const { return At(key).String(); }

  // [x, y] of numbers.
  glm::vec2 Vec2() const {
    if (!json_.is_array() || json_.size() != 2) Fail("expected [x, y]");
    return {Item(0).Number(), Item(1).Number()};
  }
  glm::vec3 Vec3() const {
    if (!json_.is_array() || json_.size() != 3) Fail("expected [x, y, z]");
    return {Item(0).Number(), Item(1).Number(), Item(2).Number()};
  }
  // A colour: [r, g, b] or [r, g, b, a], each 0..1.
  glm::vec4 Color() const {
    if (!json_.is_array() || (json_.size() != 3 && json_.size() != 4))
      Fail("expected a colour [r, g, b] or [r, g, b, a]");
    // Alpha starts at 1, so a colour of three components is opaque.
    glm::vec4 c{1, 1, 1, 1};
    for (size_t i = 0; i < json_.size(); ++i) {
      c[int(i)] = Item(i).Number();
      // Fails on the component's node, so the path points at the one bad number, for example
      // /look/sky/2.
      if (c[int(i)] < 0 || c[int(i)] > 1) Item(i).Fail("a colour component goes from 0 to 1");
    }
    return c;
  }
  glm::vec2 Vec2(const char* key, glm::vec2 def) const { return Has(key) ? At(key).Vec2() : def; }
  glm::vec3 Vec3(const char* key, glm::vec3 def) const { return Has(key) ? At(key).Vec3() : def; }
  glm::vec4 Color(const char* key, glm::vec4 def) const { return Has(key) ? At(key).Color() : def; }
  TileCoord Tile(const char* key) const { return At(key).Tile(); }
  // Checks the form only. Whether the tile exists on the map is up to the caller, mostly through
  // RequireTile.
  TileCoord Tile() const {
    if (!json_.is_array() || json_.size() != 2 || !json_[0].is_number_integer() || !json_[1].is_number_integer())
      Fail("expected a tile [column, row] of whole numbers");
    return {json_[0].get<int>(), json_[1].get<int>()};
  }

 private:
  // Paths grow by one "/key" or "/index" per step down from the root's empty path, which gives
  // texts such as /storages/0/workers/2/dropOff.
  std::string Child(const char* key) const { return path_ + "/" + key; }
  // Prints a bound the short way, 0.5 rather than the 0.500000 of std::to_string.
  static std::string Text(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", double(v));
    return buffer;
  }

  const Json& json_;
  std::string path_;
};

// Stands in for an optional list that is absent. It has static storage because Node refers to its
// JSON without owning it.
const Json kEmptyList = Json::array();

// What the engine runs smoothly on a phone; beyond it start-up time and
// memory grow past use (a 256 x 256 map took 7 s and 770 MB to start).
constexpr int kMaxMapSide = 64;  // tiles per row and rows
constexpr size_t kMaxMines = 600;
constexpr size_t kMaxTradePosts = 100;
constexpr size_t kMaxRecipes = 16;  // per trade post, and inputs per recipe
constexpr size_t kMaxCurrencies = 16;
constexpr size_t kMaxDecorations = 4000;
constexpr int kMaxQuantityPerHit = 20;  // ore pieces per hit before the prowess modifier

// A missing member keeps the caller's default; a present one must match one of the two words
// exactly, case included.
IdleFramework::IncreaseMethod Method(const Node& n, const char* key, IdleFramework::IncreaseMethod def) {
  if (!n.Has(key)) return def;
  const std::string v = n.String(key);
  if (v == "Value") return IdleFramework::IncreaseMethod::Value;
  if (v == "Percent") return IdleFramework::IncreaseMethod::Percent;
  n.At(key).Fail("expected \"Value\" or \"Percent\", got \"" + v + "\"");
}

// Compares with OreTypeName, so the spelling accepted in the data is the one the rest of the code
// prints.
OreType OreFromName(const Node& n) {
  const std::string name = n.String();
  for (OreType t : {OreType::Coal, OreType::Copper, OreType::Iron})
    if (OreTypeName(t) == name) return t;
  n.Fail("\"" + name + "\" is not an ore (Coal, Copper or Iron)");
}

// Fills the WorldData it is given in place, one method per section. A failure throws and leaves
// the data half filled, so the caller must discard it then.
class Parser {
 public:
  explicit Parser(WorldData& w) : w_(w) {}

  // The order matters. Currencies come first because prices and costs name them; tiles come next
  // because placed things are checked against the map. Mines and bridges precede sites, which
  // refer to both, and storages follow sites because they append sites of their own. The guide and
  // the railway then look sites up by index, and the station check needs all zones to be known.
  void Parse(const Node& root) {
    root.RequireObject();
    ParseCurrencies(root.At("currencies"));
    ParseTiles(root.At("tiles"));
    ParseOres(root.At("ores"));
    ParseMines(root.At("mines"));
    ParseTradePosts(root.At("tradePosts"));
    // An absent list is parsed as an empty one rather than skipped, so the check that every bridge
    // tile of the map has an entry still runs.
    ParseBridges(root.Has("bridges") ? root.At("bridges") : Node(kEmptyList, "/bridges"));
    if (root.Has("sites")) ParseSites(root.At("sites"));
    ParseStorages(root.Has("storages") ? root.At("storages") : Node(kEmptyList, "/storages"));
    const Node up = root.At("upgrades");
    w_.walkingSpeed = ParseUpgrade(up.At("walkingSpeed"));
    w_.miningSpeed = ParseUpgrade(up.At("miningSpeed"));
    w_.miningProwess = ParseUpgrade(up.At("miningProwess"));
    ParseLevel(root.At("level"));
    ParsePlayer(root.At("player"));
    if (root.Has("camera")) ParseCamera(root.At("camera"));
    if (root.Has("look")) ParseLook(root.At("look"));
    if (root.Has("decorations")) ParseDecorations(root.At("decorations"));
    if (root.Has("regions")) ParseRegions(root.At("regions"));
    if (root.Has("onboarding")) ParseOnboarding(root.At("onboarding"));
    if (root.Has("cameraZones")) ParseCameraZones(root.At("cameraZones"));
    if (root.Has("wonder")) ParseWonder(root.At("wonder"));
    if (root.Has("railway")) ParseRailway(root.At("railway"));
    if (root.Has("gear")) ParseGear(root.At("gear"));
    CheckStations(root);
  }

 private:
  void ParseCurrencies(const Node& list) {
    std::set<std::string> ids;
    // The limit is checked in the loop condition, so a list that is too long is refused before its
    // first item is read.
    for (size_t i = 0; i < list.Size(kMaxCurrencies, "currencies"); ++i) {
      const Node n = list.Item(i);
      CurrencyData c;
      c.id = n.String("id");
      if (c.id.empty()) n.At("id").Fail("a currency needs an id");
      // insert reports false when the id was already in the set, which is how duplicates are found
      // here and in the sections below.
      if (!ids.insert(c.id).second) n.At("id").Fail("the currency \"" + c.id + "\" is defined twice");
      c.title = n.String("title", c.id);
      c.icon = n.String("icon", c.id);
      c.startingAmmount = n.Number("startingAmmount", 0, 0, 1e12f);
      w_.currencies.push_back(c);
    }
    // Tests for an empty list first, since front() on one is undefined.
    if (w_.currencies.empty() || w_.currencies.front().id != "money")
      list.Fail("the first currency must be \"money\" (the main currency)");
  }

  // Pass the node that holds the id, not its parent, so that the error points at the id itself.
  void RequireCurrency(const Node& n, const std::string& id) const {
    for (const CurrencyData& c : w_.currencies)
      if (c.id == id) return;
    n.Fail("\"" + id + "\" is not one of the currencies");
  }

  // Reads the tile settings, then the legend, then the map, because each map character is checked
  // against the legend. The tile size is stored first and serves Offset in later sections.
  void ParseTiles(const Node& t) {
    w_.tileSize = t.Number("size", 2, 50);
    w_.savedEntityIdPrefix = GuidPrefix(t, "savedEntityIdPrefix");
    w_.tileMaxTimeout = t.Number("maxTimeout", 1, 0.02f, 10);
    w_.tileMinTimeout = t.Number("minTimeout", 0.1f, 0, w_.tileMaxTimeout - 0.01f);
    w_.tileTimeoutSmoothing = t.Number("timeoutSmoothing", 0.8f, 0.01f, 10);
    w_.tileTriggerTimeout = t.Number("triggerTimeout", 0, 0, 5);

    const Node legend = t.At("legend");
    legend.RequireObject();
    for (auto it = legend.json().begin(); it != legend.json().end(); ++it) {
      const Node n(it.value(), legend.path() + "/" + it.key());
      // The size counts bytes, so a character that takes several bytes in UTF-8 is refused as
      // well. The space is reserved for cells without a tile.
      if (it.key().size() != 1 || it.key() == " ") n.Fail("a legend key is one character other than a space");
      n.RequireObject();
      TileKindData k;
      k.unlocked = n.Bool("unlocked", false);
      k.bridge = n.Bool("bridge", false);
      if (k.unlocked && k.bridge) n.Fail("a bridge is not a starting tile: it opens with its neighbour");
      // A starting tile and a bridge are not bought, so their kinds skip the price members and
      // keep the defaults of the struct.
      if (!k.unlocked && !k.bridge) {
        k.currency = n.String("currency");
        RequireCurrency(n.At("currency"), k.currency);
        k.price = n.Number("price", 1, 1e12f);
        k.xp = n.Number("xp", 0, 0, 1e9f);
        k.minSpend = n.Number("minSpend", 1, 1, 1e12f);
        // Without a given maximum, one payment is capped at a fifth of the price, but not below
        // the minimum: price 200 with minSpend 1 gives 40, while price 3 gives 0.6, raised to 1.
        k.maxSpend = n.Number("maxSpend", std::max(k.minSpend, k.price / 5), k.minSpend, 1e12f);
      }
      w_.legend[it.key()[0]] = k;
    }

    const Node map = t.At("map");
    w_.rows = int(map.Size());
    if (w_.rows < 1 || w_.rows > kMaxMapSide) map.Fail("expected 1 to " + std::to_string(kMaxMapSide) + " rows");
    for (size_t r = 0; r < map.Size(); ++r) {
      const Node row = map.Item(r);
      const std::string line = row.String();
      // The first row fixes the column count, and the test below holds every row to it, the first
      // included. HasTile relies on the map being rectangular.
      if (r == 0) w_.columns = int(line.size());
      if (int(line.size()) != w_.columns || w_.columns < 1 || w_.columns > kMaxMapSide)
        row.Fail("every row must have the same length as the first (" + std::to_string(w_.columns) +
                 " characters, at most " + std::to_string(kMaxMapSide) + ")");
      // After this check each character that is not a space has a legend entry, so KindAt can look
      // up any tile that HasTile accepts.
      for (size_t c = 0; c < line.size(); ++c)
        if (line[c] != ' ' && !w_.legend.count(line[c]))
          row.Fail(std::string("the character '") + line[c] + "' at column " + std::to_string(c) +
                   " is not in the legend");
      w_.map.push_back(line);
    }
    // Both the rows and the legend must be complete here, since the count goes through HasTile and
    // KindAt.
    if (w_.StartTileCount() == 0) map.Fail("no starting tile: at least one tile must be unlocked");
  }

  // Takes the parent node and the key, and reads the member again only to report it, so the error
  // path ends at the tile's own entry.
  void RequireTile(const Node& n, const char* key, TileCoord c) const {
    if (!w_.HasTile(c))
      n.At(key).Fail("[" + std::to_string(c.x) + ", " + std::to_string(c.y) + "] is not a tile of the map");
  }

  void ParseOres(const Node& list) {
    for (size_t i = 0; i < list.Size(); ++i) {
      const Node n = list.Item(i);
      OreData o;
      o.type = OreFromName(n.At("ore"));
      for (const OreData& seen : w_.ores)
        if (seen.type == o.type) n.At("ore").Fail("the ore " + std::string(OreTypeName(o.type)) + " is defined twice");
      o.currency = n.String("currency");
      RequireCurrency(n.At("currency"), o.currency);
      // A reference into o, so the settings read below land in the ore before it is copied into
      // the list.
      MineSettings& m = o.mine;  // defaults: the mine's own
      m.hits = n.Int("hits", m.hits, 1, 1000);
      m.quantityPerHit = n.Int("quantityPerHit", m.quantityPerHit, 0, kMaxQuantityPerHit);
      m.ammountPerRock = n.Number("ammountPerRock", m.ammountPerRock, 0, 1e9f);
      m.xpPerHit = n.Number("xpPerHit", m.xpPerHit, 0, 1e9f);
      m.respawnTime = n.Number("respawnTime", m.respawnTime, 0, 3600);
      o.rockPieces = n.Int("rockPieces", o.rockPieces, 1, 64);
      o.rockColor = n.Color("rockColor", o.rockColor);
      o.oreColor = n.Color("oreColor", o.oreColor);
      w_.ores.push_back(o);
    }
    // Together with the duplicate test above, this leaves exactly one entry per ore type, so Ore()
    // finds a match for each of them.
    for (OreType t : {OreType::Coal, OreType::Copper, OreType::Iron}) {
      bool found = false;
      for (const OreData& o : w_.ores) found = found || o.type == t;
      if (!found) list.Fail("the ore " + std::string(OreTypeName(t)) + " is missing");
    }
  }

  // The position in this list is the mine's identity elsewhere: gates and guide steps name a mine
  // by its index, so reordering the list means updating them.
  void ParseMines(const Node& list) {
    for (size_t i = 0; i < list.Size(kMaxMines, "mines"); ++i) {
      const Node n = list.Item(i);
      MineData m;
      m.ore = OreFromName(n.At("ore"));
      m.tile = n.Tile("tile");
      RequireTile(n, "tile", m.tile);
      m.offset = Offset(n);
      w_.mines.push_back(m);
    }
  }

  // An offset from the tile's centre, limited to half a tile on each axis: with a tile size of 10
  // both parts lie between -5 and 5. The thing's origin thus stays on the tile it is listed under.
  glm::vec2 Offset(const Node& n) const {
    const glm::vec2 o = n.Vec2("offset", {0, 0});
    const float half = w_.tileSize * 0.5f;
    if (std::fabs(o.x) > half || std::fabs(o.y) > half)
      n.At("offset").Fail("the offset must stay within the tile (half a tile is " + std::to_string(half) + ")");
    return o;
  }

  // Reads a pair such as ["money", 50]. Zero and negative amounts are refused, so no cost or
  // recipe side can be free.
  std::pair<std::string, float> Amount(const Node& n) const {
    if (!n.json().is_array() || n.json().size() != 2) n.Fail("expected [currency, amount]");
    const std::string id = n.Item(0).String();
    RequireCurrency(n.Item(0), id);
    const float v = n.Item(1).Number();
    if (v <= 0) n.Item(1).Fail("an amount must be above 0");
    return {id, v};
  }

  void ParseTradePosts(const Node& list) {
    for (size_t i = 0; i < list.Size(kMaxTradePosts, "trade posts"); ++i) {
      const Node n = list.Item(i);
      TradePostData p;
      p.tile = n.Tile("tile");
      RequireTile(n, "tile", p.tile);
      p.offset = Offset(n);
      p.minTransactions = n.Number("minTransactions", 1, 1, 1000);
      p.maxTransactions = n.Number("maxTransactions", 10, p.minTransactions, 1000);
      const Node recipes = n.At("recipes");
      for (size_t r = 0; r < recipes.Size(kMaxRecipes, "recipes"); ++r) {
        const Node rn = recipes.Item(r);
        RecipeData recipe;
        const Node from = rn.At("from");
        // The recipe limit also bounds the number of inputs of one recipe.
        for (size_t f = 0; f < from.Size(kMaxRecipes, "inputs"); ++f) recipe.from.push_back(Amount(from.Item(f)));
        if (recipe.from.empty()) from.Fail("a recipe needs at least one input");
        recipe.to = Amount(rn.At("to"));
        p.recipes.push_back(recipe);
      }
      if (p.recipes.empty()) recipes.Fail("a trade post needs at least one recipe");
      w_.tradePosts.push_back(p);
    }
  }

  // Checks both directions: every entry must name a bridge tile of the map, and every bridge tile
  // of the map must have an entry. A bridge without one would have nothing that opens it.
  void ParseBridges(const Node& list) {
    // As many entries as the largest map has cells, 64 * 64 = 4096.
    for (size_t i = 0; i < list.Size(size_t(kMaxMapSide * kMaxMapSide), "bridges"); ++i) {
      const Node n = list.Item(i);
      BridgeData b;
      b.tile = n.Tile("tile");
      RequireTile(n, "tile", b.tile);
      if (!w_.KindAt(b.tile).bridge) n.At("tile").Fail("the tile is not a bridge kind of the legend");
      b.openedBy = n.Tile("openedBy");
      RequireTile(n, "openedBy", b.openedBy);
      const TileKindData& opener = w_.KindAt(b.openedBy);
      // The step from the bridge to its opener. The two are side by side when the absolute parts
      // add up to 1: (0, 1) passes, the diagonal (1, 1) gives 2 and the bridge itself gives 0.
      const TileCoord d = b.openedBy - b.tile;
      // The opener must be a tile that gets bought, because a starting tile or another bridge has
      // no purchase that could open this one.
      if (std::abs(d.x) + std::abs(d.y) != 1 || opener.unlocked || opener.bridge)
        n.At("openedBy").Fail("a bridge opens with a priced tile beside it");
      w_.bridges.push_back(b);
    }
    for (int r = 0; r < w_.rows; ++r)
      for (int c = 0; c < w_.columns; ++c) {
        if (!w_.HasTile({c, r}) || !w_.KindAt({c, r}).bridge) continue;
        bool listed = false;
        for (const BridgeData& b : w_.bridges) listed = listed || b.tile == TileCoord{c, r};
        if (!listed)
          list.Fail("the bridge tile [" + std::to_string(c) + ", " + std::to_string(r) +
                    "] has no entry saying what opens it");
      }
  }

  static std::string GuidPrefix(const Node& n, const char* key) {
    const std::string prefix = n.String(key);
    // Three of a GUID's groups and the one before the last, each with its dash, make
    // 8+1+4+1+4+1+4+1 = 24 characters. TileId and ParseSites append the remaining 12 hexadecimal
    // digits.
    if (prefix.size() != 24 || prefix.back() != '-')
      n.At(key).Fail("expected the first 24 characters of a GUID, ending with '-'");
    return prefix;
  }

  static SiteKind SiteKindOf(const Node& n) {
    const std::string name = n.String();
    // Tested before the loop so that the author of the data is told where a storage's site belongs
    // instead of getting the general message.
    if (name == SiteKindName(SiteKind::Storage))
      n.Fail("a storage's site is given in its entry of \"storages\" (\"site\")");
    for (SiteKind k : {SiteKind::House, SiteKind::Building, SiteKind::Gate, SiteKind::Bridge, SiteKind::Station})
      if (SiteKindName(k) == name) return k;
    n.Fail("\"" + name + "\" is not a kind of site (house, building, gate, bridge, station)");
  }

  // What every site has: its title, costs, spending and experience.
  void ParseSiteTerms(const Node& n, SiteData& site) const {
    // The title the caller has already set is the default, which is how a storage's site comes to
    // be called "STORAGE".
    site.title = n.String("title", site.title);
    const Node costs = n.At("costs");
    for (size_t c = 0; c < costs.Size(); ++c) {
      const auto cost = Amount(costs.Item(c));
      // One entry per currency, so a cost can be identified by its currency alone.
      for (const auto& seen : site.costs)
        if (seen.first == cost.first)
          costs.Item(c).Fail("the currency \"" + cost.first + "\" is listed twice (one entry per currency)");
      site.costs.push_back(cost);
    }
    if (site.costs.empty()) costs.Fail("a site needs at least one cost");
    site.minSpend = n.Number("minSpend", 1, 1, 1e12f);
    // The default is 100, or the minimum if that is higher, so it does not fall below minSpend.
    site.maxSpend = n.Number("maxSpend", std::max(site.minSpend, 100.f), site.minSpend, 1e12f);
    site.xp = n.Number("xp", 10, 0, 1e9f);
  }

  // Reads the shared site settings and then each site, with extra members by kind: a house may
  // name a currency, a gate names its mine and a bridge site its bridge. Ids are derived from the
  // tile, not read from the data.
  void ParseSites(const Node& sites) {
    w_.siteIdPrefix = GuidPrefix(sites, "savedEntityIdPrefix");
    w_.siteMaxTimeout = sites.Number("maxTimeout", 1, 0.02f, 10);
    w_.siteMinTimeout = sites.Number("minTimeout", 0.1f, 0, w_.siteMaxTimeout - 0.01f);
    w_.siteTimeoutSmoothing = sites.Number("timeoutSmoothing", 0.8f, 0.01f, 10);
    const Node list = sites.At("list");
    std::map<int, int> perTile;  // sites so far on each tile, for their ids
    for (size_t i = 0; i < list.Size(); ++i) {
      const Node n = list.Item(i);
      SiteData site;
      site.kind = SiteKindOf(n.At("kind"));
      site.tile = n.Tile("tile");
      RequireTile(n, "tile", site.tile);
      site.offset = Offset(n);
      ParseSiteTerms(n, site);
      if (site.kind == SiteKind::House && n.Has("currency")) {
        site.currency = n.String("currency");
        RequireCurrency(n.At("currency"), site.currency);
      }
      if (site.kind == SiteKind::Gate) {
        // Without mines the range is 0 to -1, so any index is refused. A missing member comes back
        // as the default -1, and At() in the next line then reports it.
        site.opensMine = n.Int("opensMine", -1, 0, int(w_.mines.size()) - 1);
        if (site.opensMine < 0) n.At("opensMine").Fail("a gate names the mine it opens");
        // A mine is opened by at most one gate.
        for (const SiteData& other : w_.sites)
          if (other.opensMine == site.opensMine) n.At("opensMine").Fail("that mine already has a gate");
      }
      // Ties the site to an entry of the bridge list and requires it to stand on the tile that
      // entry is opened by. One bridge can have one site, so SiteForBridge has a single answer.
      if (site.kind == SiteKind::Bridge) {
        site.bridge = n.Tile("bridge");
        const BridgeData* bridge = nullptr;
        for (const BridgeData& b : w_.bridges)
          if (b.tile == site.bridge) bridge = &b;
        if (!bridge) n.At("bridge").Fail("not a bridge of the \"bridges\" list");
        if (bridge->openedBy != site.tile) n.At("tile").Fail("a bridge site stands on the tile its bridge opens from");
        if (w_.SiteForBridge(site.bridge)) n.At("bridge").Fail("that bridge already has a site");
      }
      if (w_.KindAt(site.tile).bridge) n.At("tile").Fail("a site stands on land, not on a bridge");
      char tail[16];
      // Packs the tile and the running number into one value: the second site on tile (3, 4) gives
      // (3 * 1000 + 4) * 10 + 1 = 30041, hexadecimal 7559. The running number has one decimal
      // digit, hence the limit of ten sites. Changing the order of sites that share a tile swaps
      // their ids.
      const int seq = perTile[site.tile.x * 1000 + site.tile.y]++;
      if (seq > 9) n.Fail("at most 10 sites on one tile");
      std::snprintf(tail, sizeof tail, "%012x", unsigned((site.tile.x * 1000 + site.tile.y) * 10 + seq));
      site.id = w_.siteIdPrefix + tail;
      w_.sites.push_back(site);
    }
  }

  // A GUID text (8-4-4-4-12 hexadecimal digits), unique among the saved entities authored here.
  std::string SavedId(const Node& n, const char* key) {
    const std::string id = n.String(key);
    // The loop stops at the first wrong character, and does not start when the length is wrong.
    // Dashes belong at positions 8, 13, 18 and 23; hexadecimal digits go everywhere else.
    bool ok = id.size() == 36;
    for (size_t i = 0; ok && i < id.size(); ++i)
      ok = (i == 8 || i == 13 || i == 18 || i == 23) ? id[i] == '-' : std::isxdigit((unsigned char)id[i]) != 0;
    if (!ok) n.At(key).Fail("expected a GUID (8-4-4-4-12 hexadecimal digits)");
    // Tile ids are made from this prefix, so an authored id that begins with it could collide with
    // one of them.
    if (id.compare(0, w_.savedEntityIdPrefix.size(), w_.savedEntityIdPrefix) == 0)
      n.At(key).Fail("the id starts like the tiles' ids (" + w_.savedEntityIdPrefix + "...)");
    // The set is shared by storages, houses and the wonder, so an id cannot be used twice across
    // those sections either.
    if (!savedIds_.insert(id).second) n.At(key).Fail("the id " + id + " is used twice");
    return id;
  }

  // Reads each storage with its three workers, its optional houses and its optional construction
  // site. Mines must be parsed before, because workers name theirs by tile, and sites too, because
  // a storage's site is added behind those of the list.
  void ParseStorages(const Node& list) {
    std::set<std::string> ids;
    for (size_t i = 0; i < list.Size(); ++i) {
      const Node n = list.Item(i);
      StorageData st;
      st.id = n.String("id");
      if (st.id.empty()) n.At("id").Fail("a storage needs an id");
      if (!ids.insert(st.id).second) n.At("id").Fail("the storage \"" + st.id + "\" is defined twice");
      st.savedEntityId = SavedId(n, "savedEntityId");
      st.tile = n.Tile("tile");
      RequireTile(n, "tile", st.tile);
      st.offset = Offset(n);
      st.yaw = n.Number("yaw", 0, -360, 360);
      st.capacity = ParseUpgrade(n.At("capacity"), "Capacity");
      const Node workers = n.At("workers");
      if (workers.Size() != 3) workers.Fail("a storage has exactly three workers");
      // The storage's world position. The second component of an offset is z, so it goes into the
      // third place here.
      const glm::vec3 at = w_.TileCenter(st.tile) + glm::vec3(st.offset.x, 0, st.offset.y);
      for (size_t k = 0; k < workers.Size(); ++k) {
        const Node wn = workers.Item(k);
        WorkerData wd;
        const Node mines = wn.At("mines");
        if (mines.Size() == 0) mines.Fail("a worker needs at least one mine");
        for (size_t m = 0; m < mines.Size(); ++m) {
          const Node mn = mines.Item(m);
          const TileCoord c = mn.Tile();
          // Workers name a mine by the tile it stands on, unlike gates and guide steps, which use
          // its index.
          if (w_.MineOnTile(c) < 0)
            mn.Fail("no mine stands on the tile [" + std::to_string(c.x) + ", " + std::to_string(c.y) + "]");
          wd.mines.push_back(c);
        }
        wd.dropOff = wn.Vec2("dropOff", {0, 0});
        // The drop-off is relative to the storage along the world axes; the yaw does not turn it.
        // A storage at (10, 20) with dropOff [0, -3] gives (10, 17), which must lie on a tile.
        const glm::vec3 drop = at + glm::vec3(wd.dropOff.x, 0, wd.dropOff.y);
        if (!w_.HasTile(w_.TileAt({drop.x, drop.z})))
          wn.At("dropOff").Fail("the drop-off point is not on a tile of the map");
        wd.maxAmmount = wn.Number("maxAmmount", wd.maxAmmount, 1, 1e6f);
        wd.damage = wn.Int("damage", wd.damage, 1, 1000);
        wd.walkSpeed = wn.Number("walkSpeed", wd.walkSpeed, 0.5f, 30);
        // Workers count from 1 in titles, from 0 in the list and in error paths.
        wd.upgrade = ParseUpgrade(wn.At("upgrade"), "Worker " + std::to_string(k + 1));
        st.workers.push_back(wd);
      }
      const Node houses = n.Has("houses") ? n.At("houses") : Node(kEmptyList, n.path() + "/houses");
      for (size_t h = 0; h < houses.Size(); ++h) {
        const Node hn = houses.Item(h);
        HouseData hd;
        hd.tile = hn.Tile("tile");
        RequireTile(hn, "tile", hd.tile);
        hd.offset = Offset(hn);
        hd.currency = hn.String("currency");
        RequireCurrency(hn.At("currency"), hd.currency);
        hd.savedEntityId = SavedId(hn, "savedEntityId");
        st.houses.push_back(hd);
      }
      if (n.Has("site")) {
        // Built at a construction site of its own, which keeps its record in the storage's.
        SiteData site;
        site.kind = SiteKind::Storage;
        site.title = "STORAGE";
        ParseSiteTerms(n.At("site"), site);
        site.tile = st.tile;
        site.offset = st.offset;
        site.yaw = st.yaw;
        site.storage = st.id;
        // The site shares the storage's saved id instead of getting one built from its tile.
        site.id = st.savedEntityId;
        // Taken before the push, so it is the index the new site is about to get. Storages built
        // without a site keep the default, which Target recognises by being negative.
        st.site = int(w_.sites.size());
        w_.sites.push_back(site);
      }
      w_.storages.push_back(st);
    }
  }

  // Reads the terms shared by player, worker and capacity upgrades. The title is required unless
  // the caller supplies a default; basePrice is required in either case.
  UpgradeData ParseUpgrade(const Node& n, const std::string& defaultTitle = "") const {
    UpgradeData u;
    u.title = defaultTitle.empty() ? n.String("title") : n.String("title", defaultTitle);
    u.icon = n.String("icon", "");
    u.basePrice = n.Number("basePrice", 0, 1e12f);
    u.priceMethod = Method(n, "priceMethod", u.priceMethod);
    u.priceIncrease = n.Number("priceIncrease", u.priceIncrease, 0, 1e9f);
    u.maxLevel = n.Int("maxLevel", -1, -1, 100000);
    u.modifierBase = n.Number("modifierBase", 1, 0, 1e9f);
    u.modifierMethod = Method(n, "modifierMethod", u.modifierMethod);
    u.modifierIncrease = n.Number("modifierIncrease", u.modifierIncrease, 0, 1e9f);
    u.showAsPercent = n.Bool("showAsPercent", true);
    u.description = n.String("description", "");
    return u;
  }

  // The reference makes current field values serve as defaults, so an absent member leaves what
  // the struct was created with. The player, camera and look sections work the same way.
  void ParseLevel(const Node& n) {
    LevelData& l = w_.level;
    l.prefix = n.String("prefix", l.prefix);
    l.maxLevel = n.Int("maxLevel", -1, -1, 100000);
    l.baseXp = n.Number("baseXp", 1, 1e12f);
    l.increaseMethod = Method(n, "increaseMethod", l.increaseMethod);
    l.increase = n.Number("increase", l.increase, 0, 1e9f);
  }

  void ParsePlayer(const Node& n) {
    PlayerData& p = w_.player;
    p.tile = n.Tile("tile");
    RequireTile(n, "tile", p.tile);
    // KindAt needs a valid tile, so this must follow RequireTile.
    if (!w_.KindAt(p.tile).unlocked) n.At("tile").Fail("the player must start on an unlocked tile");
    p.offset = Offset(n);
    p.walkSpeed = n.Number("walkSpeed", p.walkSpeed, 0.1f, 100);
    p.damage = n.Int("damage", p.damage, 1, 1000);
    p.collectorRadius = n.Number("collectorRadius", p.collectorRadius, 0.5f, 50);
    p.joystickRadius = n.Number("joystickRadius", p.joystickRadius, 10, 2000);
    p.joystickSmoothing = n.Number("joystickSmoothing", p.joystickSmoothing, 0, 5);
    p.tapTimeout = n.Number("tapTimeout", p.tapTimeout, 0, 10);
    p.mineSwingSeconds = n.Number("mineSwingSeconds", p.mineSwingSeconds, 0.1f, 10);
  }

  // An optional section: without it the camera keeps its struct defaults, and within it each
  // member can be left out on its own.
  void ParseCamera(const Node& n) {
    CameraData& c = w_.camera;
    c.horizontalFieldOfView = n.Number("horizontalFieldOfView", c.horizontalFieldOfView, 10, 150);
    c.fitShorterSide = n.Bool("fitShorterSide", c.fitShorterSide);
    c.maxVerticalFieldOfView = n.Number("maxVerticalFieldOfView", c.maxVerticalFieldOfView, 0, 170);
    c.offset = n.Vec3("offset", c.offset);
    c.lookOffset = n.Vec3("lookOffset", c.lookOffset);
    c.damping = n.Number("damping", c.damping, 0, 10);
  }

  void ParseLook(const Node& n) {
    LookData& l = w_.look;
    l.sky = n.Color("sky", l.sky);
    // Color works on four components, so the three-part default is widened with an alpha of 1 and
    // the result cut back; an alpha given in the data is ignored.
    l.ambient = glm::vec3(n.Color("ambient", glm::vec4(l.ambient, 1)));
    l.sunColor = glm::vec3(n.Color("sunColor", glm::vec4(l.sunColor, 1)));
    l.sunIntensity = n.Number("sunIntensity", l.sunIntensity, 0, 4);
    l.sunEuler = n.Vec3("sunEuler", l.sunEuler);
    l.grass = n.Color("grass", l.grass);
    l.grassAlt = n.Color("grassAlt", l.grassAlt);
    l.sand = n.Color("sand", l.sand);
    l.water = n.Color("water", l.water);
    l.priceZone = n.Color("priceZone", l.priceZone);
  }

  void ParseDecorations(const Node& list) {
    // Built once, on the first call. The error text below repeats these names by hand, so a new
    // kind has to be added in both places.
    static const std::set<std::string> kinds{"tree",  "pine", "bush", "stone", "flowers",
                                             "crate", "lamp", "flag", "cart",  "tent"};
    for (size_t i = 0; i < list.Size(kMaxDecorations, "decorations"); ++i) {
      const Node n = list.Item(i);
      DecorationData d;
      d.kind = n.String("kind");
      if (!kinds.count(d.kind))
        n.At("kind").Fail("\"" + d.kind +
                          "\" is not a decoration (tree, pine, bush, stone, flowers, crate, lamp, flag, cart, tent)");
      d.tile = n.Tile("tile");
      RequireTile(n, "tile", d.tile);
      d.offset = Offset(n);
      d.scale = n.Number("scale", 1, 0.1f, 10);
      d.minLevel = n.Int("minLevel", 0, 0, 100000);
      w_.decorations.push_back(d);
    }
  }

  void ParseRegions(const Node& list) {
    std::set<std::string> names;
    for (size_t i = 0; i < list.Size(); ++i) {
      const Node n = list.Item(i);
      RegionData r;
      r.name = n.String("name");
      if (r.name.empty()) n.At("name").Fail("a region needs a name");
      // Names are compared exactly, so two regions may differ in case alone.
      if (!names.insert(r.name).second) n.At("name").Fail("the region \"" + r.name + "\" is named twice");
      r.tile = n.Tile("tile");
      RequireTile(n, "tile", r.tile);
      w_.regions.push_back(r);
    }
  }

  // {"mine": i} | {"tradePost": i} | {"tile": [c, r]}
  OnboardingTargetData Target(const Node& n) const {
    // The first member found in the order mine, tradePost, tile, site, storage decides the target;
    // others present in the same object are not looked at.
    n.RequireObject();
    OnboardingTargetData t;
    if (n.Has("mine")) {
      t.kind = OnboardingTargetData::Kind::Mine;
      // With an empty list the range becomes 0 to -1 and any index is refused, so the stored index
      // is valid. The same holds for trade posts and sites.
      t.index = n.Int("mine", 0, 0, int(w_.mines.size()) - 1);
    } else if (n.Has("tradePost")) {
      t.kind = OnboardingTargetData::Kind::TradePost;
      t.index = n.Int("tradePost", 0, 0, int(w_.tradePosts.size()) - 1);
    } else if (n.Has("tile")) {
      t.kind = OnboardingTargetData::Kind::Tile;
      t.tile = n.Tile("tile");
      RequireTile(n, "tile", t.tile);
    } else if (n.Has("site")) {
      t.kind = OnboardingTargetData::Kind::Site;
      // The range covers the sites added by storages as well, since those are already in the list
      // by now.
      t.index = n.Int("site", 0, 0, int(w_.sites.size()) - 1);
    } else if (n.Has("storage")) {
      // The site a storage is built at.
      t.kind = OnboardingTargetData::Kind::Site;
      const std::string id = n.String("storage");
      const StorageData* storage = nullptr;
      for (const StorageData& st : w_.storages)
        if (st.id == id) storage = &st;
      if (!storage) n.At("storage").Fail("\"" + id + "\" is not one of the storages");
      if (storage->site < 0) n.At("storage").Fail("the storage \"" + id + "\" is not built at a site (\"site\")");
      // Stored as a plain site index, so users of the target need not know that the data named a
      // storage.
      t.index = storage->site;
    } else {
      n.Fail("expected \"mine\", \"tradePost\", \"tile\", \"site\" or \"storage\"");
    }
    return t;
  }

  // Reads the guide's steps in order. Each step is checked to be something a new player can do,
  // because a step out of reach would leave the guide stuck.
  void ParseOnboarding(const Node& n) {
    OnboardingData& o = w_.onboarding;
    o.minCompassDistance = n.Number("minCompassDistance", o.minCompassDistance, 0, 1000);
    const Node steps = n.At("steps");
    for (size_t i = 0; i < steps.Size(); ++i) {
      const Node sn = steps.Item(i);
      OnboardingStepData step;
      const std::string kind = sn.String("kind");
      if (kind == "mine") {
        step.kind = OnboardingStepData::Kind::Mine;
        // The target's member sits in the step itself, as in {"kind": "mine", "mine": 0}. A
        // currency step differs: its target is optional and has an object of its own.
        step.target = Target(sn);
        if (step.target.kind != OnboardingTargetData::Kind::Mine) sn.Fail("a mine step names its \"mine\"");
        step.count = sn.Int("count", 1, 1, 1000);
      } else if (kind == "currency") {
        step.kind = OnboardingStepData::Kind::Currency;
        step.currency = sn.String("currency");
        RequireCurrency(sn.At("currency"), step.currency);
        step.ammount = sn.Number("ammount", 0, 1e12f);
        if (sn.Has("target")) step.target = Target(sn.At("target"));
      } else if (kind == "build") {
        step.kind = OnboardingStepData::Kind::Build;
        step.target = Target(sn);
        if (step.target.kind != OnboardingTargetData::Kind::Site)
          sn.Fail("a build step names its \"site\" or \"storage\"");
        // The index was checked in Target, so it can be used directly here.
        if (!w_.KindAt(w_.sites[size_t(step.target.index)].tile).unlocked)
          sn.Fail("the site must stand on a starting tile, so a new player can reach it");
      } else if (kind == "unlock") {
        step.kind = OnboardingStepData::Kind::Unlock;
        step.target = Target(sn);
        if (step.target.kind != OnboardingTargetData::Kind::Tile) sn.Fail("an unlock step names its \"tile\"");
        const TileKindData& k = w_.KindAt(step.target.tile);
        if (k.unlocked || k.bridge) sn.At("tile").Fail("the tile is not one that can be bought");
        // Looks at direct neighbours only; a tile reached by first buying another does not
        // qualify.
        if (!NextToStart(step.target.tile))
          sn.At("tile").Fail("the tile must border a starting tile, so a new player can reach it");
      } else {
        sn.At("kind").Fail("\"" + kind + "\" is not a guide step (mine, currency, build, unlock)");
      }
      o.steps.push_back(step);
    }
  }

  void ParseCameraZones(const Node& list) {
    for (size_t i = 0; i < list.Size(16, "camera zones"); ++i) {
      const Node n = list.Item(i);
      CameraZoneData z;
      z.tile = n.Tile("tile");
      RequireTile(n, "tile", z.tile);
      z.offset = Offset(n);
      // Full width and depth of the box, while WorldZones stores half of each.
      z.size = n.At("size").Vec2();
      if (z.size.x < 1 || z.size.y < 1) n.At("size").Fail("a camera zone is at least 1 x 1 world units");
      z.cameraOffset = n.Vec3("cameraOffset", z.cameraOffset);
      z.lookOffset = n.Vec3("lookOffset", z.lookOffset);
      z.priority = n.Int("priority", z.priority, 11, 1000);  // above the player camera's 10, so it shows
      w_.cameraZones.push_back(z);
    }
  }

  // The reference writes straight into the world, so tile and offset are in place when WonderXZ
  // reads them further down.
  void ParseWonder(const Node& n) {
    WonderData& wd = w_.wonder;
    wd.present = true;
    wd.tile = n.Tile("tile");
    RequireTile(n, "tile", wd.tile);
    wd.offset = Offset(n);
    wd.currency = n.String("currency");
    RequireCurrency(n.At("currency"), wd.currency);
    wd.ammount = n.Number("ammount", 1, 1e12f);
    wd.savedEntityId = SavedId(n, "savedEntityId");
    wd.hintOffset = n.Vec2("hintOffset", wd.hintOffset);
    wd.hintRadius = n.Number("hintRadius", wd.hintRadius, 0.5f, 10);
    wd.hintDelay = n.Number("hintDelay", wd.hintDelay, 0.1f, 60);
    wd.cameraOffset = n.Vec3("cameraOffset", wd.cameraOffset);
    wd.cameraPriority = n.Int("cameraPriority", wd.cameraPriority, 11, 1000);
    // The hint offset counts from the wonder and is not held to half a tile, so the zone may lie
    // on a neighbouring tile; it just has to be on the map.
    const glm::vec2 hint = WonderXZ() + wd.hintOffset;
    if (!w_.HasTile(w_.TileAt(hint))) n.At("hintOffset").Fail("the hint zone is not on a tile of the map");
  }

  glm::vec2 WonderXZ() const { return w_.TileXZ(w_.wonder.tile) + w_.wonder.offset; }

  void ParseRailway(const Node& n) {
    RailwayData& r = w_.railway;
    r.present = true;
    r.cartSpeed = n.Number("cartSpeed", r.cartSpeed, 0, 100);
    // The range above lets 0 through, but carts without speed would never arrive, so zero is
    // refused separately.
    if (r.cartSpeed <= 0) n.At("cartSpeed").Fail("the carts' speed must be above 0");
    r.boardingRadius = n.Number("boardingRadius", r.boardingRadius, 0.5f, 5);
    // One shift for the whole track, bounded like Offset so that the rails stay on the tiles
    // listed for them.
    r.trackOffset = n.Vec2("trackOffset", r.trackOffset);
    if (std::fabs(r.trackOffset.x) > w_.tileSize * 0.5f || std::fabs(r.trackOffset.y) > w_.tileSize * 0.5f)
      n.At("trackOffset").Fail("the track must stay within its tiles");
    const Node track = n.At("track");
    for (size_t i = 0; i < track.Size(size_t(kMaxMapSide * kMaxMapSide), "track tiles"); ++i) {
      const Node tn = track.Item(i);
      const TileCoord c = tn.Tile();
      if (!w_.HasTile(c))
        tn.Fail("[" + std::to_string(c.x) + ", " + std::to_string(c.y) + "] is not a tile of the map");
      if (!r.track.empty()) {
        // The step from the previous tile. As for bridges, the absolute parts must add up to 1, so
        // [2, 2] to [3, 2] passes and [2, 2] to [3, 3] does not.
        const TileCoord d = c - r.track.back();
        if (std::abs(d.x) + std::abs(d.y) != 1) tn.Fail("each track tile borders the one before");
      }
      // A tile may appear once, so the track has no loops or crossings and its two ends are
      // different tiles.
      for (const TileCoord seen : r.track)
        if (seen == c) tn.Fail("the track passes this tile twice");
      r.track.push_back(c);
    }
    if (r.track.size() < 2) track.Fail("the track needs at least two tiles, one per station");
    const Node stations = n.At("stations");
    if (stations.Size() != 2) stations.Fail("a line has exactly two stations");
    for (size_t i = 0; i < 2; ++i) {
      const Node sn = stations.Item(i);
      StationData& st = r.stations[i];
      // An absent member gives the default -1, and At() in the next line then reports it as
      // missing.
      st.site = sn.Int("site", -1, 0, int(w_.sites.size()) - 1);
      if (st.site < 0) sn.At("site").Fail("a station names its site");
      const SiteData& site = w_.sites[size_t(st.site)];
      if (site.kind != SiteKind::Station) sn.At("site").Fail("the site is not of kind \"station\"");
      if (i == 1 && st.site == r.stations[0].site) sn.At("site").Fail("the two ends need two sites");
      // The first station belongs to the first track tile and the second to the last, so the order
      // of the stations must match the direction of the track.
      const TileCoord end = i == 0 ? r.track.front() : r.track.back();
      if (site.tile != end)
        sn.At("site").Fail(std::string("the station stands on the track's ") + (i == 0 ? "first" : "last") + " tile");
      st.boarding = sn.At("boarding").Vec2();
      st.leave = sn.At("leave").Vec2();
      // Boarding and leave are offsets from the site's centre, along the world axes. Both must
      // fall on the station's own tile.
      const glm::vec2 centre = SiteCenter(w_, site);
      if (w_.TileAt(centre + st.boarding) != site.tile)
        sn.At("boarding").Fail("the boarding zone lies on the station's tile");
      if (w_.TileAt(centre + st.leave) != site.tile)
        sn.At("leave").Fail("the leave position lies on the station's tile");
    }
  }

  void ParseGear(const Node& n) {
    // An absent key keeps the default levels; a given list replaces them entirely, which is why
    // out is cleared first.
    auto levels = [&](const char* key, std::vector<int>& out) {
      if (!n.Has(key)) return;
      const Node list = n.At(key);
      out.clear();
      for (size_t i = 0; i < list.Size(8, "looks"); ++i) {
        const Node item = list.Item(i);
        if (!item.json().is_number_integer()) item.Fail("expected a whole number");
        const int v = item.json().get<int>();
        if (i == 0 && v != 0) item.Fail("the first look is worn from level 0");
        // Levels must rise strictly from 0: [0, 5, 12] is accepted, [0, 5, 5] is not. The first
        // look thus fits every level up to the second's start. back() is valid because the item
        // before was stored.
        if (i > 0 && v <= out.back()) item.Fail("each look starts at a higher level than the one before");
        out.push_back(v);
      }
      if (out.empty()) list.Fail("at least one look");
    };
    levels("toolLevels", w_.gear.toolLevels);
    levels("backpackLevels", w_.gear.backpackLevels);
  }

  // A site of kind "station" belongs to the railway; the boarding zones and
  // leave positions keep clear of every zone that can be live with them, so
  // a rider never boards or lands while standing in another one.
  void CheckStations(const Node& root) {
    const RailwayData& r = w_.railway;
    // Without a railway any station site is an error, since nothing would serve it.
    for (size_t i = 0; i < w_.sites.size(); ++i)
      if (w_.sites[i].kind == SiteKind::Station &&
          (!r.present || (r.stations[0].site != int(i) && r.stations[1].site != int(i))))
        root.Fail("the station site /sites/list/" + std::to_string(i) + " is not an end of the railway");
    if (!r.present) return;
    const std::vector<ZoneShape> zones = WorldZones(w_);
    const Node stations = root.At("railway").At("stations");
    for (size_t i = 0; i < 2; ++i) {
      const StationData& st = r.stations[i];
      const SiteData& site = w_.sites[size_t(st.site)];
      const glm::vec2 centre = SiteCenter(w_, site);
      // Zero half sizes make this a circle. It needs no name, as it is the zone being tested and
      // not the one reported.
      const ZoneShape boarding{"", centre + st.boarding, r.boardingRadius, {0, 0}, {-1, -1}};
      const StationData& other = r.stations[1 - i];
      const ZoneShape otherBoarding{"the other station's boarding zone",
                                    SiteCenter(w_, w_.sites[size_t(other.site)]) + other.boarding,
                                    r.boardingRadius,
                                    {0, 0},
                                    {-1, -1}};
      for (const ZoneShape& z : zones) {
        if (z.tile == site.tile) continue;  // gone once the station's tile is bought
        if (z.Overlaps(boarding)) stations.Item(i).At("boarding").Fail("the boarding zone overlaps " + z.what);
      }
      // The loop tests each pair from both ends. The distance test is symmetric, so an overlap is
      // reported for the first station.
      if (otherBoarding.Overlaps(boarding))
        stations.Item(i).At("boarding").Fail("the boarding zone overlaps " + otherBoarding.what);
      const glm::vec2 leave = centre + st.leave;
      // Touches adds the player's radius, so the whole body has to be clear of the zone and not
      // just its centre; otherwise a rider who gets off would board again at once.
      if (boarding.Touches(leave, kPlayerRadius))
        stations.Item(i).At("leave").Fail("the leave position lies in the station's own boarding zone");
      if (otherBoarding.Touches(leave, kPlayerRadius))
        stations.Item(i).At("leave").Fail("the leave position lies in " + otherBoarding.what);
      // The same zones as for boarding, now tested against the player's body at the landing point.
      for (const ZoneShape& z : zones) {
        if (z.tile == site.tile) continue;
        if (z.Touches(leave, kPlayerRadius)) stations.Item(i).At("leave").Fail("the leave position lies in " + z.what);
      }
    }
  }

  bool NextToStart(TileCoord c) const {
    // The four sides, no diagonals. HasTile comes first because KindAt must not be called for a
    // cell outside the map.
    for (TileCoord d : {TileCoord{1, 0}, TileCoord{-1, 0}, TileCoord{0, 1}, TileCoord{0, -1}})
      if (w_.HasTile(c + d) && w_.KindAt(c + d).unlocked) return true;
    return false;
  }

  WorldData& w_;
  std::set<std::string> savedIds_;
};

}  // namespace

// False outside the map as well as for a space inside it. Any coordinates may be passed, so this
// is the guard to use before KindAt.
bool WorldData::HasTile(TileCoord c) const {
  if (c.x < 0 || c.y < 0 || c.x >= columns || c.y >= rows) return false;
  return map[size_t(c.y)][size_t(c.x)] != ' ';
}

// Needs a coordinate that HasTile accepts: outside the map the index is invalid, and a space has
// no legend entry, so at() would throw.
const TileKindData& WorldData::KindAt(TileCoord c) const { return legend.at(map[size_t(c.y)][size_t(c.x)]); }

// The map is centred on the world origin, with x growing by column and z falling by row, so the
// first row lies farthest along +z. With 5 columns, 3 rows and size 10, tile (0, 0) is at x = (0 -
// 2) * 10 = -20 and z = (1 - 0) * 10 = 10.
glm::vec3 WorldData::TileCenter(TileCoord c) const {
  return {(float(c.x) - float(columns - 1) * 0.5f) * tileSize, 0, (float(rows - 1) * 0.5f - float(c.y)) * tileSize};
}

const OreData& WorldData::Ore(OreType type) const {
  for (const OreData& o : ores)
    if (o.type == type) return o;
  // Not reached for data from the loader, which insists on an entry per ore; it needs a list that
  // is not empty.
  return ores.front();
}

// The prefix plus twelve hexadecimal digits of x * 1000 + y: tile (3, 4) gives 3004, so the tail
// is 000000000bbc. Rows stay below 1000, so no two tiles share an id. Inserting a column to the
// left or a row above moves a tile and so changes its id.
std::string WorldData::TileId(TileCoord c) const {
  char tail[16];
  std::snprintf(tail, sizeof tail, "%012x", unsigned(c.x * 1000 + c.y));
  return savedEntityIdPrefix + tail;
}

int WorldData::StartTileCount() const {
  int n = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      if (HasTile({c, r}) && KindAt({c, r}).unlocked) ++n;
  return n;
}

// Null when the bridge has no site of its own, which is allowed. ParseSites also calls this while
// the list is growing, to refuse a second site.
const SiteData* WorldData::SiteForBridge(TileCoord bridge) const {
  for (const SiteData& s : sites)
    if (s.kind == SiteKind::Bridge && s.bridge == bridge) return &s;
  return nullptr;
}

// These are the words the data files use; SiteKindOf compares with them, so changing one breaks
// existing world files.
std::string_view SiteKindName(SiteKind kind) {
  switch (kind) {
    case SiteKind::House:
      return "house";
    case SiteKind::Building:
      return "building";
    case SiteKind::Gate:
      return "gate";
    case SiteKind::Bridge:
      return "bridge";
    case SiteKind::Storage:
      return "storage";
    case SiteKind::Station:
      return "station";
  }
  // Reached only by a value outside the enumeration.
  return "";
}

// Coarser than the kind: gates, storages and stations share the tag of plain buildings.
std::string_view SiteTag(SiteKind kind) {
  switch (kind) {
    case SiteKind::House:
      return "House";
    case SiteKind::Bridge:
      return "Bridge";
    default:
      return "Building";
  }
}

glm::vec2 WorldData::TileXZ(TileCoord c) const {
  const glm::vec3 p = TileCenter(c);
  return {p.x, p.z};
}

// The inverse of TileCenter, rounding to the nearest centre. With 5 columns, 3 rows and size 10,
// the point (-16, 4) gives column 0.4 and row 0.6, so tile (0, 1). floor keeps points left of the
// map negative, where a plain cast would pull -0.2 to 0. The result may lie off the map; check it
// with HasTile.
TileCoord WorldData::TileAt(glm::vec2 p) const {
  const float col = p.x / tileSize + float(columns - 1) * 0.5f;
  const float row = float(rows - 1) * 0.5f - p.y / tileSize;
  return {int(std::floor(col + 0.5f)), int(std::floor(row + 0.5f))};
}

// Turns an (x, z) offset about the vertical axis. At 90 degrees (0, -2) becomes (-2, 0), and at 0
// it stays as it is.
glm::vec2 TurnedXZ(glm::vec2 v, float yawDegrees) {
  const float a = glm::radians(yawDegrees);
  const float c = std::cos(a), s = std::sin(a);
  return {v.x * c + v.y * s, -v.x * s + v.y * c};
}

glm::vec2 SiteCenter(const WorldData& world, const SiteData& site) { return world.TileXZ(site.tile) + site.offset; }

// The zone lies in front of the building and turns with it. A bridge site has its zone right at
// the centre, whatever its yaw.
glm::vec2 SiteZoneCenter(const WorldData& world, const SiteData& site) {
  const glm::vec2 c = SiteCenter(world, site);
  return site.kind == SiteKind::Bridge ? c : c + TurnedXZ({0, kSiteZoneForward}, site.yaw);
}

// Reaches 0.75 beyond the middle of each side, so a player on a neighbouring tile can touch it: a
// tile of size 10 has a radius of 5.75.
float UnlockZoneRadius(const WorldData& world) { return world.tileSize * 0.5f + 0.75f; }

bool ZoneShape::Touches(glm::vec2 p, float playerRadius) const {
  // A positive half width marks a box; otherwise the shape is a circle and radius counts.
  if (halfSize.x > 0) {
    // The distance past the box's edge on each axis, negative inside. Both must be below the
    // player's radius, which amounts to a box grown by that radius with square corners. Just
    // touching does not count.
    const glm::vec2 d = glm::abs(p - center) - halfSize;
    return d.x < playerRadius && d.y < playerRadius;
  }
  return glm::distance(p, center) < radius + playerRadius;
}

bool ZoneShape::Overlaps(const ZoneShape& other) const {
  if (halfSize.x > 0) {
    // The gap between the box and the other centre, with axes inside the box set to 0. A box of
    // half size (2, 1) and a circle 5 away along x leave (3, 0), so a radius of 4 overlaps and one
    // of 3 does not. The other shape is taken as a circle here.
    const glm::vec2 d = glm::max(glm::abs(other.center - center) - halfSize, glm::vec2(0));
    return glm::length(d) < other.radius;
  }
  // Circle against box: swapped, so the box case above handles it.
  if (other.halfSize.x > 0) return other.Overlaps(*this);
  return glm::distance(center, other.center) < radius + other.radius;
}

// Lists the zones a player can step into, each with a name for error messages. The last field is
// the tile whose purchase removes the zone, or {-1, -1} for one that is not tied to a purchase;
// CheckStations uses it to skip the unlock zone under a station.
std::vector<ZoneShape> WorldZones(const WorldData& w) {
  std::vector<ZoneShape> zones;
  auto at = [](TileCoord c) { return "[" + std::to_string(c.x) + ", " + std::to_string(c.y) + "]"; };
  for (size_t i = 0; i < w.mines.size(); ++i) {
    const MineData& m = w.mines[i];
    zones.push_back(
        {"the zone of mine " + std::to_string(i), w.TileXZ(m.tile) + m.offset, kMineZoneRadius, {0, 0}, {-1, -1}});
  }
  for (size_t i = 0; i < w.tradePosts.size(); ++i) {
    const TradePostData& p = w.tradePosts[i];
    zones.push_back({"the zone of trade post " + std::to_string(i),
                     w.TileXZ(p.tile) + p.offset + glm::vec2(0, kTradeZoneForward),
                     kTradeZoneRadius,
                     {0, 0},
                     {-1, -1}});
  }
  for (const StorageData& st : w.storages) {
    // The zone's distance in front of the storage, turned with the building, so it follows the
    // yaw.
    const glm::vec2 front = TurnedXZ({0, kStorageZoneForward}, st.yaw);
    zones.push_back({"the zone of storage \"" + st.id + "\"",
                     w.TileXZ(st.tile) + st.offset + front,
                     kStorageZoneRadius,
                     {0, 0},
                     {-1, -1}});
  }
  for (size_t i = 0; i < w.sites.size(); ++i) {
    const SiteData& site = w.sites[i];
    if (site.kind == SiteKind::Station) continue;  // the railway checks its own ends
    zones.push_back({"the zone of site " + std::to_string(i) + (site.title.empty() ? "" : " (" + site.title + ")"),
                     SiteZoneCenter(w, site),
                     kSiteZoneRadius,
                     {0, 0},
                     {-1, -1}});
  }
  for (int r = 0; r < w.rows; ++r)
    for (int c = 0; c < w.columns; ++c) {
      const TileCoord t{c, r};
      // Starting tiles and bridges are not bought, so they have no unlock zone. HasTile is tested
      // first, since KindAt needs an existing tile.
      if (!w.HasTile(t) || w.KindAt(t).unlocked || w.KindAt(t).bridge) continue;
      zones.push_back({"the unlock zone of tile " + at(t), w.TileXZ(t), UnlockZoneRadius(w), {0, 0}, t});
    }
  if (w.wonder.present)
    zones.push_back({"the wonder's hint zone",
                     w.TileXZ(w.wonder.tile) + w.wonder.offset + w.wonder.hintOffset,
                     w.wonder.hintRadius,
                     {0, 0},
                     {-1, -1}});
  for (size_t i = 0; i < w.cameraZones.size(); ++i) {
    const CameraZoneData& z = w.cameraZones[i];
    // The one box among these zones: radius 0 and half the size on each axis.
    zones.push_back({"camera zone " + std::to_string(i), w.TileXZ(z.tile) + z.offset, 0, z.size * 0.5f, {-1, -1}});
  }
  return zones;
}

// The index of the first mine on the tile, or -1 if there is none. Several mines may share a tile;
// the later ones are not found this way.
int WorldData::MineOnTile(TileCoord c) const {
  for (size_t i = 0; i < mines.size(); ++i)
    if (mines[i].tile == c) return int(i);
  return -1;
}

// Gives the world or nothing, never a half-filled one: on a DataError the local copy is dropped.
// The error text is written on failure only and may be null if the caller does not want it.
std::optional<WorldData> ParseWorldData(const Json& json, std::string_view source, std::string* error) {
  WorldData world;
  world.source = std::string(source);
  try {
    Parser(world).Parse(Node(json, ""));
  } catch (const DataError& e) {
    // The root's path is empty, so it is shown as "/". The result reads like "world.json: at
    // /tiles/size: expected a number".
    if (error) *error = std::string(source) + ": at " + (e.path.empty() ? "/" : e.path) + ": " + e.what();
    return std::nullopt;
  }
  return world;
}

std::optional<WorldData> LoadWorldData(std::string_view name, std::string* error) {
  std::optional<Json> json = platform::Resources::LoadJson(name, error);
  // LoadJson was given the error pointer, so no text is added here.
  if (!json) return std::nullopt;
  // The file's path is rebuilt just to name the source in messages and in the world; the document
  // has already been read.
  const std::string source = (platform::Resources::AssetDir() / (std::string(name) + ".json")).string();
  return ParseWorldData(*json, source, error);
}

}  // namespace oreworks
