// What the whole game allocates per frame once it is under way: the bot plays
// a fresh island on a store on disk (SQLite writes at the end of every frame
// that changed something, the log goes to its file), frames 1000 to 2000.
// Every allocation counts, the C allocator's included (SQLite, Bullet,
// Detour); only the game's frame is measured, not the bot that plays it.
// The goal is none at all. Hits, ore pieces, dust, rocks, respawns and saves
// allocate nothing now (their memory is kept, kept_heap.h); what is left
// comes with a level-up and a tile bought: a store key written for the first
// time, the level-up popup's button handler, the first drawing of a glyph
// and the analytics' texts. The bound catches any source coming back (the
// hits alone were about 200 a hit).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "content/Island.h"
#include "content/WorldData.h"
#include "platform/log.h"
#include "platform/object.h"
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

// Frames [from, to) of a bot's run: what each allocated, and whether it made
// or removed objects.
struct FrameAllocations {
  int from = 0;
  std::vector<long> counts;
  std::vector<bool> madeObjects;
  long Total() const {
    long n = 0;
    for (long c : counts) n += c;
    return n;
  }
  // The frames that allocated, the first few with their counts ("*": it made or removed objects).
  std::string Worst() const {
    std::string s;
    int shown = 0;
    for (size_t i = 0; i < counts.size() && shown < 30; ++i)
      if (counts[i] > 0) {
        s += " " + std::to_string(from + int(i)) + (madeObjects[i] ? "*" : "") + ": " + std::to_string(counts[i]) + ";";
        ++shown;
      }
    return s;
  }
  int FramesAllocating() const {
    return int(std::count_if(counts.begin(), counts.end(), [](long c) { return c > 0; }));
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
  std::string logError;
  if (!platform::Log::OpenFile(dir.path / "oreworks.log", &logError)) ADD_FAILURE() << logError;
  prepare(prefs);
  platform::Random::Seed(1);
  FrameAllocations result{from, std::vector<long>(size_t(to - from), 0), std::vector<bool>(size_t(to - from), false)};
  {
    auto scene = std::make_unique<platform::Scene>(&prefs);
    scene->SetRealtimeFollowsFrames(true);
    oreworks::HapticsManager::ResetApplicationState();
    oreworks::BuildIsland(*scene, World());
    oreworks::app::AutoplayBot bot(*scene, World());
    for (int f = 0; f < to; ++f) {
      bot.BeforeFrame();
      const long before = testing_support::g_allocations.load();
      const uint64_t made = platform::ObjectRegistry::Registered(), gone = platform::ObjectRegistry::Unregistered();
      scene->Step(kFrame);
      if (f >= from) {
        result.counts[size_t(f - from)] = testing_support::g_allocations.load() - before;
        result.madeObjects[size_t(f - from)] =
            made != platform::ObjectRegistry::Registered() || gone != platform::ObjectRegistry::Unregistered();
      }
      bot.AfterFrame();
    }
    scene->Quit();
  }
  platform::Log::CloseFile();
  oreworks::HapticsManager::ResetApplicationState();
  return result;
}

TEST(FrameAllocations, AFirstRunAllocatesFewTimesFromFrameAThousandToTwoThousand) {
  const FrameAllocations frames = Play(1000, 2000, [](platform::Prefs&) {});
  EXPECT_LE(frames.Total(), 30) << frames.Worst();
  EXPECT_LE(frames.FramesAllocating(), 8) << "only level-ups and tiles bought allocate:" << frames.Worst();
}

}  // namespace
