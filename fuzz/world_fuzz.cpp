// The world loader on arbitrary text: malformed JSON and every kind of bad
// value must be refused with a message, never crash, leak or hang; a world
// it accepts must hold what its look-ups promise.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "content/WorldData.h"
#include "platform/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::optional<platform::Json> json = platform::Resources::ParseJson(text, "world.json", &error);
  if (!json) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  std::optional<oreworks::WorldData> world = oreworks::ParseWorldData(*json, "world.json", &error);
  if (!world) {
    if (error.empty()) std::abort();
    return 0;
  }
  // What the builders rely on once a world is accepted.
  if (world->rows < 1 || world->columns < 1 || world->StartTileCount() < 1) std::abort();
  if (!world->HasTile(world->player.tile) || !world->KindAt(world->player.tile).unlocked) std::abort();
  for (const oreworks::MineData& m : world->mines) {
    if (!world->HasTile(m.tile)) std::abort();
    (void)world->Ore(m.ore);
    (void)world->TileCenter(m.tile);
    (void)world->TileId(m.tile);
  }
  return 0;
}
