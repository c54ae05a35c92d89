// The ore icons the content registers into the engine's atlas.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "content/GameIcons.h"
#include "platform/sprites.h"

using namespace platform;

namespace {
// Which pixels of the icon are covered (alpha above half).
std::vector<bool> Coverage(const Sprite& s) {
  const SpriteAtlas& atlas = SpriteAtlas::Shared();
  std::vector<bool> mask;
  // uvMin is a fraction of the atlas, so scaling by its width and height gives the icon's first
  // texel; 0.25 across 512 texels is column 128.
  const int x0 = int(s.uvMin.x * float(atlas.width())), y0 = int(s.uvMin.y * float(atlas.height()));
  // Stops one short of the size on both axes, so a 32 by 32 icon yields 31 * 31 = 961 entries, row
  // by row.
  for (int y = 0; y < int(s.size.y) - 1; ++y)
    for (int x = 0; x < int(s.size.x) - 1; ++x)
      mask.push_back(atlas.pixels()[(size_t(y0 + y) * size_t(atlas.width()) + size_t(x0 + x)) * 4 + 3] > 127);
  return mask;
}
}  // namespace

TEST(OreIconsTest, EachOreIsDrawnAndDiffersInShape) {
  const char* ores[] = {"coal", "copper_ore", "iron_ore"};
  // Must be read before registering; the icons must not already be registered in this process, or
  // the version would not rise.
  const uint64_t before = SpriteAtlas::Shared().version();
  const Sprite coin = Sprites::Get("coin");
  oreworks::RegisterGameIcons();
  EXPECT_GT(SpriteAtlas::Shared().version(), before) << "registered after the atlas was drawn: drawn again";
  EXPECT_EQ(Sprites::Get("coin").uvMin, coin.uvMin) << "the engine's icons keep their place";
  const uint64_t registered = SpriteAtlas::Shared().version();
  oreworks::RegisterGameIcons();
  EXPECT_EQ(SpriteAtlas::Shared().version(), registered) << "registering the same painters again changes nothing";

  for (const char* ore : ores) {
    const Sprite s = Sprites::Get(ore);
    ASSERT_TRUE(s.valid()) << ore;
    EXPECT_EQ(s.name(), ore);
    const auto mask = Coverage(s);
    // Integer division: with 961 entries at least 49 must be covered.
    EXPECT_GT(size_t(std::count(mask.begin(), mask.end(), true)), mask.size() / 20) << ore << " is drawn";
  }
  // Told apart without colour: the overlap (intersection over union) of the silhouettes stays low.
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j) {
      const auto a = Coverage(Sprites::Get(ores[i])), b = Coverage(Sprites::Get(ores[j]));
      size_t both = 0, either = 0;
      // One index walks both masks, so the icons must share a size for k to mean the same pixel.
      for (size_t k = 0; k < a.size(); ++k) {
        both += a[k] && b[k];
        either += a[k] || b[k];
      }
      // Two 400-pixel shapes sharing 360 give 360 / 440, about 0.82, and pass; sharing 370 gives
      // 0.86 and fails.
      EXPECT_LT(double(both) / double(either), 0.85) << ores[i] << " vs " << ores[j];
    }
}
