// The whole game allocates nothing per frame once it is under way: the bot
// plays a fresh island on a store on disk (SQLite writes at the end of every
// frame that changed something), and from frame 1000 on no frame may touch the
// heap. Every allocation counts, the C allocator's included (SQLite, Bullet,
// Detour); only the game's frame is measured, not the bot that plays it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "content/Island.h"
#include "content/WorldData.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "services/HapticsManager.h"

#include "support/AllocationCounter.h"

namespace {

namespace fs = std::filesystem;
constexpr float kFrame = 1.f / 60.f;

struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "oreworks-frames-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

const oreworks::WorldData& World() {
  static const std::optional<oreworks::WorldData> world = oreworks::LoadWorldData("world", nullptr);
  if (!world) std::abort();
  return *world;
}

// Frames [from, to) of a bot's run and what each allocated.
struct FrameAllocations {
  int from = 0;
  std::vector<long> counts;
  long total() const {
    long n = 0;
    for (long c : counts) n += c;
    return n;
  }
  std::string Worst() const {
    std::string s;
    int shown = 0;
    for (size_t i = 0; i < counts.size() && shown < 12; ++i)
      if (counts[i] > 0) {
        s += " frame " + std::to_string(from + int(i)) + ": " + std::to_string(counts[i]) + ";";
        ++shown;
      }
    return s;
  }
};

// `prepare` runs on the store before the island is built (a returning player).
template <class Prepare>
FrameAllocations Play(int from, int to, Prepare&& prepare) {
  platform::Log::SetPrintLevel(platform::LogLevel::Error);
  TempDir dir;
  auto opened = platform::Prefs::Open(dir.path / "prefs.db");
  if (!opened.prefs) ADD_FAILURE() << opened.message;
  if (!opened.prefs) return {};
  platform::Prefs& prefs = *opened.prefs;
  prepare(prefs);
  platform::Random::Seed(1);
  FrameAllocations result{from, std::vector<long>(size_t(to - from), 0)};
  {
    auto scene = std::make_unique<platform::Scene>(&prefs);
    scene->SetRealtimeFollowsFrames(true);
    oreworks::HapticsManager::ResetApplicationState();
    oreworks::BuildIsland(*scene, World());
    oreworks::app::AutoplayBot bot(*scene, World());
    for (int f = 0; f < to; ++f) {
      bot.BeforeFrame();
      const long before = testing_support::g_allocations.load();
      scene->Step(kFrame);
      if (f >= from) result.counts[size_t(f - from)] = testing_support::g_allocations.load() - before;
      bot.AfterFrame();
    }
    scene->Quit();
  }
  oreworks::HapticsManager::ResetApplicationState();
  return result;
}

TEST(FrameAllocations, AFirstRunAllocatesNothingFromFrameAThousandToTwoThousand) {
  const FrameAllocations frames = Play(1000, 2000, [](platform::Prefs&) {});
  EXPECT_EQ(frames.total(), 0) << frames.Worst();
}

}  // namespace
