// The kept heap hands freed blocks out again instead of asking the C
// allocator, and what frames make and remove (objects, components, bodies,
// routines) lives on it: a prefab made and removed again and again allocates
// only the first time.
#include "platform/kept_heap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/physics.h"
#include "platform/scene.h"
#include "support/AllocationCounter.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KEPT_HEAP_TEST_ASAN 1
#endif

namespace platform {
namespace {

long Allocations() { return testing_support::g_allocations.load(); }

TEST(KeptHeap, AFreedBlockServesTheNextRequestOfItsSizeAndLargeBlocksGoBack) {
  void* first = kept_heap::Allocate(100);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(kept_heap::SizeOf(first), 128u);
  std::memset(first, 7, 100);
  kept_heap::Free(first);

  const long before = Allocations();
  void* again = kept_heap::Allocate(120);  // the same size class
  EXPECT_EQ(again, first);
  EXPECT_EQ(Allocations() - before, 0);

  // Growing past the class moves the contents; shrinking keeps the block.
  static_cast<char*>(again)[0] = 42;
  void* grown = kept_heap::Reallocate(again, 300);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(static_cast<char*>(grown)[0], 42);
  EXPECT_EQ(kept_heap::Reallocate(grown, 10), grown);
  kept_heap::Free(grown);

  // Above the largest class nothing is kept: each request is the C allocator's.
  const size_t kept = kept_heap::KeptBytes();
  kept_heap::Free(kept_heap::Allocate(kept_heap::kLargestKept * 2));
  EXPECT_EQ(kept_heap::KeptBytes(), kept);
  const long large = Allocations();
  kept_heap::Free(kept_heap::Allocate(kept_heap::kLargestKept * 2));
  EXPECT_EQ(Allocations() - large, 1);
}

TEST(KeptHeap, WarmingFillsAClassUpToTheCountAsked) {
  constexpr size_t kBytes = 3000;  // the 4 KiB class
  constexpr size_t kCount = 600;   // above the stock a scene build leaves
  kept_heap::Warm(kBytes, kCount);
  kept_heap::Warm(kBytes, kCount);  // already there: nothing more
  std::vector<void*> blocks(kCount + 1);
  const long before = Allocations();
  for (void*& b : blocks) b = kept_heap::Allocate(kBytes);
  EXPECT_EQ(Allocations() - before, 1) << "all but the last came from the lists";
  for (void* b : blocks) kept_heap::Free(b);
}

#ifdef KEPT_HEAP_TEST_ASAN
TEST(KeptHeap, AKeptBlockIsPoisonedUntilHandedOutAgain) {
  char* block = static_cast<char*>(kept_heap::Allocate(64));
  kept_heap::Free(block);
  EXPECT_TRUE(__asan_address_is_poisoned(block + 16));
  char* again = static_cast<char*>(kept_heap::Allocate(64));
  ASSERT_EQ(again, block);
  EXPECT_FALSE(__asan_address_is_poisoned(again + 16));
  kept_heap::Free(again);
}
#endif

// An ore piece's make-up: a body with a collider, a solid child, a routine.
class Piece : public Component {
 public:
  void Awake() override {
    Component::Awake();
    StartCoroutine(Later());
  }
  Routine Later() { co_await WaitForSeconds{0.05f}; }
};

TEST(KeptHeap, APrefabMadeAndRemovedAgainAndAgainAllocatesOnlyAtFirst) {
  Scene scene;
  const Prefab piece{"Piece", [](Scene& s, Transform* parent) {
                       GameObject* root = s.CreateGameObject("Piece", parent);
                       root->AddComponent<Rigidbody>();
                       root->AddComponent<SphereCollider>(0.3f);
                       root->AddComponent<Piece>();
                       GameObject* solid = s.CreateGameObject("Solid", &root->transform());
                       solid->AddComponent<SphereCollider>(0.2f);
                       return root;
                     }};
  scene.Build([](Scene& s) { s.CreateGameObject("Ground")->AddComponent<BoxCollider>(glm::vec3(20, 1, 20)); });
  GameObject* made[8] = {};
  long perRound[4] = {};
  for (long& count : perRound) {
    const long before = Allocations();
    for (int i = 0; i < 8; ++i) made[i] = scene.Instantiate(piece, glm::vec3(float(i), 2, 0), glm::quat(1, 0, 0, 0));
    for (int f = 0; f < 6; ++f) scene.Step(1.f / 60.f);
    for (GameObject* object : made) scene.Destroy(object);
    scene.Step(1.f / 60.f);
    count = Allocations() - before;
  }
  EXPECT_GT(perRound[0], 0);
  EXPECT_EQ(perRound[2], 0) << "the third round found everything the first two left";
  EXPECT_EQ(perRound[3], 0);
}

}  // namespace
}  // namespace platform
