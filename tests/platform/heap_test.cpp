// The game's heap counters: a library's blocks count while they live and
// leave the count when freed, so a report at any moment is what is held.
#include "platform/heap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/kept_heap.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "support/SceneFixture.h"

using namespace platform;
using heap::Owner;

namespace {

TEST(HeapTest, LibraryBlocksCountWhileTheyLiveAndLeaveWhenFreed) {
  heap::InstallHeapCounters();  // first: nothing of Detour exists yet in this program (Bullet is counted from start-up)
  const int64_t bullet = heap::Bytes(Owner::Bullet), navigation = heap::Bytes(Owner::Navigation);
  {
    Scene scene;
    for (int i = 0; i < 20; ++i) {
      GameObject* box = scene.CreateGameObject("box");
      box->transform().SetPosition({float(i) * 2, 1, 0});
      box->AddComponent<BoxCollider>();
      box->AddComponent<Rigidbody>();
    }
    NavBuildInput input;
    input.walkable.push_back({{0, 0}, {20, 20}, 0, 1});
    ASSERT_TRUE(scene.GetSystem<NavigationSystem>().Build(input));
    for (int i = 0; i < 10; ++i) scene.Step(testing_support::kFrame);
    EXPECT_GT(heap::Bytes(Owner::Bullet), bullet + 10000) << "the world, its bodies and shapes";
    if (heap::NavigationCounted()) {
      EXPECT_GT(heap::Bytes(Owner::Navigation), navigation + 10000) << "the nav mesh";
    }
  }
  EXPECT_EQ(heap::Bytes(Owner::Bullet), bullet) << "every block freed left the count";
  EXPECT_EQ(heap::Bytes(Owner::Navigation), navigation);

  // The store's SQLite: held while open (freed blocks are kept for reuse, so it need not fall to zero).
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("oreworks_heap_test_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  const int64_t before = heap::Bytes(Owner::Sqlite);
  {
    Prefs::OpenResult opened = Prefs::Open(dir / "prefs.db");
    ASSERT_TRUE(opened.prefs);
    EXPECT_GT(heap::Bytes(Owner::Sqlite), before);
    EXPECT_GE(heap::GameBytes(), heap::Bytes(Owner::Sqlite) + heap::Bytes(Owner::Bullet));
  }
  std::filesystem::remove_all(dir);
  EXPECT_GT(heap::ResidentBytes(), 0);
}

// The kept heap serves several owners from the same lists: a live block is
// its owner's, an idle one the kept heap's, and handing a block from one
// owner to the next moves its bytes without changing the game's total.
TEST(HeapTest, KeptBlocksCountUnderTheirOwnerWhileTheyLiveAndAsKeptWhileIdle) {
  const int64_t total = heap::GameBytes(), sqlite = heap::Bytes(Owner::Sqlite), bullet = heap::Bytes(Owner::Bullet);
  void* block = kept_heap::Allocate(3000, Owner::Sqlite);
  ASSERT_TRUE(block);
  const auto size = int64_t(kept_heap::SizeOf(block));
  EXPECT_EQ(heap::Bytes(Owner::Sqlite), sqlite + size);
  block = kept_heap::Reallocate(block, 20000);  // moved: still SQLite's
  const auto grown = int64_t(kept_heap::SizeOf(block));
  EXPECT_EQ(heap::Bytes(Owner::Sqlite), sqlite + grown);
  const int64_t held = heap::GameBytes();
  kept_heap::Free(block);
  EXPECT_EQ(heap::Bytes(Owner::Sqlite), sqlite);
  EXPECT_EQ(heap::GameBytes(), held) << "kept for reuse: still the game's";
  void* again = kept_heap::Allocate(20000, Owner::Bullet);  // the same class: the block just freed
  EXPECT_EQ(heap::Bytes(Owner::Bullet), bullet + grown);
  EXPECT_EQ(heap::GameBytes(), held);
  kept_heap::Free(again);
  EXPECT_EQ(heap::Bytes(Owner::Bullet), bullet);
  EXPECT_GE(heap::GameBytes(), total);
}

}  // namespace
