// The state digest a recording keeps every second is taken by a digester
// that keeps what it found in the hierarchy between seconds. Whatever changes
// in the scene, what it reads must stay what a fresh look at the scene reads.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/StateDigest.h"
#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "mining/StorageController.h"
#include "support/IslandFixture.h"
#include "world/BuildController.h"
#include "world/TileController.h"

namespace {

using oreworks::app::DigestOf;
using oreworks::app::StateDigest;
using oreworks::app::StateDigester;

class Digest : public testing_support::IslandFixture {
 protected:
  Digest() { Build(); }
  template <class T>
  std::vector<T*> All() const {
    return scene->FindObjectsOfType<T>(true);
  }
};

// One digester lives through the whole test, so each change meets what it kept from earlier
// rounds; DigestOf is the reference it is held to.
TEST_F(Digest, KeptBetweenSecondsItReadsWhatAFreshLookReads) {
  StateDigester digester;
  EXPECT_EQ(digester.Take(*scene).hash, DigestOf(*scene).hash);
  // Saving the count after the first Take keeps the check independent of how many walks that one
  // needed.
  const long walks = digester.walks();
  Frames(1);
  EXPECT_EQ(digester.Take(*scene).hash, DigestOf(*scene).hash);
  EXPECT_EQ(digester.walks(), walks) << "nothing changed in the hierarchy, yet it was walked again";

  // The changes pile up on one scene in this order, so each lambda looks up its objects when it
  // runs instead of holding pointers from before a move or a destroy.
  const struct {
    const char* change;
    std::function<void()> apply;
  } changes[] = {
      {"a currency changes",
       [&] { IdleFramework::IdleManager::Instance()->Currencies().front()->AddAmmount(1234.5f); }},
      {"a locked tile is bought",
       [&] {
         // Buys only the first locked tile; with none left nothing would change and the ASSERT_NE
         // below would stop the test.
         for (oreworks::TileController* tile : All<oreworks::TileController>())
           if (!tile->Unlocked()) return tile->Unlocked(true);
       }},
      {"the last tile moves to the front of its siblings",
       [&] { All<oreworks::TileController>().back()->transform().SetSiblingIndex(0); }},
      {"a construction site moves out to a root of its own",
       [&] { All<oreworks::BuildController>().front()->transform().SetParent(nullptr); }},
      {"a tile is added deep under a root nothing else changed in",
       [&] {
         // The new object goes below a child of the root, so the root's own list of children stays
         // as it was.
         platform::Transform& under = *All<oreworks::TileController>().front()->transform().root().GetChild(0);
         platform::GameObject* added = scene->CreateGameObject("Added Tile", &under);
         added->SetActive(false);  // never woken: only found
         added->AddComponent<oreworks::TileController>();
       }},
      {"a storage is destroyed",
       [&] {
         scene->Destroy(&All<oreworks::StorageController>().front()->gameObject());
         // The frame lets the destruction take effect before either digest is taken.
         Frames(1);
       }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.change);
    const StateDigest before = DigestOf(*scene);
    c.apply();
    const StateDigest fresh = DigestOf(*scene);
    // Had the change left the fresh digest alone, a digester that missed it would still match and
    // the round would prove nothing.
    ASSERT_NE(fresh.hash, before.hash) << "the change must show in the digest";
    const StateDigest& kept = digester.Take(*scene);
    EXPECT_EQ(kept.hash, fresh.hash) << kept.FirstDifference(fresh);
  }
}

}  // namespace
