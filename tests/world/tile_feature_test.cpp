/*
 * Checks when a feature shows its content and when it shows its hint instead, depending on the
 * tiles it stands on. Tests assign one tile, a list of tiles or both, change their unlocked and
 * active states, and step a frame so that the feature looks at them. Further tests cover finding
 * content and tile from the scene, and the rise that plays when content appears during play but
 * not at the first look.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/physics.h"
#include "platform/scene.h"
#include "support/SceneFixture.h"
#include "world/TileController.h"
#include "world/TileFeatureController.h"

using oreworks::TileController;
using oreworks::TileFeatureController;
using platform::GameObject;
using platform::Ref;
using platform::Scene;

namespace {

// Tiles A and B (locked) and a feature with content and a hint.
class TileFeatureTest : public testing_support::SceneFixture {
 protected:
  TileFeatureTest() {
    scene->Build([&](Scene& s) {
      a = s.CreateGameObject("A")->AddComponent<TileController>();
      b = s.CreateGameObject("B")->AddComponent<TileController>();
      feature = s.CreateGameObject("Feature")->AddComponent<TileFeatureController>();
      content = s.CreateGameObject("Content", &feature->transform());
      hint = s.CreateGameObject("Hint", &feature->transform());
      feature->content = content;
      feature->hint = hint;
    });
  }
  TileController *a = nullptr, *b = nullptr;
  TileFeatureController* feature = nullptr;
  GameObject *content = nullptr, *hint = nullptr;
};

TEST_F(TileFeatureTest, ShownOnlyWhenEveryTileIsUnlockedAndActive) {
  struct Case {
    const char* name;
    bool useTile;             // feature->tile = A
    std::vector<int> listed;  // feature->tiles: 0 = A, 1 = B, -1 = an empty entry
    bool aUnlocked, bUnlocked, bActive;
    bool shown;
    // Last and with a default, so rows that keep tile A active can leave it out.
    bool aActive = true;
  };
  // clang-format off
  const Case cases[] = {
      {"tile locked",                true,  {},      false, false, true,  false},
      {"tile unlocked",              true,  {},      true,  false, true,  true},
      {"two tiles, one unlocked",    true,  {1},     true,  false, true,  false},
      {"two tiles, both unlocked",   true,  {1},     true,  true,  true,  true},
      {"listed only, both unlocked", false, {0, 1},  true,  true,  true,  true},
      {"unlocked but inactive",      false, {0, 1},  true,  true,  false, false},
      {"an empty entry",             false, {0, -1}, true,  true,  true,  false},
      {"own tile unlocked, inactive", true, {},      true,  false, true,  false, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    feature->tile = c.useTile ? a : nullptr;
    feature->tiles.clear();
    // A negative index adds an empty reference, 0 adds A and 1 adds B. An empty entry counts as
    // not unlocked, so {0, -1} stays hidden although A is unlocked.
    for (int i : c.listed) feature->tiles.push_back(i < 0 ? Ref<TileController>() : Ref<TileController>(i ? b : a));
    feature->LookAgain();  // new tiles for the same feature: a fresh look (the world sets them once)
    // The rows share one scene, so each row sets the state of both tiles again; otherwise a tile
    // switched off by one row would still be off in the next.
    a->Unlocked(c.aUnlocked);
    b->Unlocked(c.bUnlocked);
    b->gameObject().SetActive(c.bActive);
    a->gameObject().SetActive(c.aActive);
    Frames(1);
    EXPECT_EQ(feature->Unlocked(), c.shown);
    EXPECT_EQ(content->activeSelf(), c.shown);
    EXPECT_EQ(hint->activeSelf(), !c.shown);
  }
}

TEST_F(TileFeatureTest, WithoutTilesOrContentTheFeatureIsLeftUntouched) {
  // Content is hidden by hand because the feature has no tiles yet. If an empty set counted as all
  // unlocked, the frame would show the content and hide the hint.
  content->SetActive(false);
  Frames(1);
  EXPECT_FALSE(content->activeSelf());
  EXPECT_TRUE(hint->activeSelf());
  EXPECT_FALSE(feature->Unlocked());

  feature->tile = a;
  a->Unlocked(true);
  // The tile is now unlocked, so an evaluation would hide the hint. That it stays visible shows
  // that missing content stops the check first.
  feature->content = nullptr;
  Frames(1);
  EXPECT_TRUE(hint->activeSelf()) << "no content: nothing evaluated";
  EXPECT_FALSE(feature->Unlocked());
}

TEST_F(TileFeatureTest, AuthoringTakesTheContentChildAndTheTileBelowIt) {
  // The floor is tile B's own object, so the ray that hits this collider leads to B.
  GameObject* floor = &b->gameObject();
  floor->SetLayer(platform::Layers::Define("Tile"));
  floor->transform().SetPosition({0, -2, 0});
  floor->AddComponent<platform::BoxCollider>(glm::vec3(10, 0.2f, 10));
  feature->content = nullptr;
  feature->autoDetect = true;

  feature->AuthorFromWorld();
  EXPECT_EQ(feature->content.Get(), content);
  EXPECT_EQ(feature->tile.Get(), b);

  floor->transform().SetPosition({0, -20, 0});  // beyond the ray's reach
  // No frame runs between the move and the next search, so the physics world has to be told of the
  // new position or the ray could still hit the floor at its old place.
  platform::Physics::SyncTransforms(*scene);
  // Cleared so that a null afterwards means nothing was found.
  feature->tile = nullptr;
  feature->AuthorFromWorld();
  EXPECT_EQ(feature->tile.Get(), nullptr);
}

}  // namespace

namespace {

// A feature shown during play (its tile just bought) rises out of the sea
// like the tile's ground; one shown from the start (a saved world) does not.
TEST_F(TileFeatureTest, AFeatureShownDuringPlayRisesWithItsTile) {
  feature->tile = a;
  // Values other than 0 and 1 show that the rise returns to the content's own position and size
  // and not to defaults.
  content->transform().SetLocalPosition({0.5f, 0, 0.25f});
  content->transform().SetLocalScale(glm::vec3(1.3f));
  a->Unlocked(false);
  // This frame is the first look, with the tile locked. It has to come before the unlock, or the
  // content would appear at once without rising.
  Frames(1);
  EXPECT_FALSE(content->activeSelf());
  a->Unlocked(true);
  Frames(1);
  ASSERT_TRUE(content->activeSelf());
  // A reference, so the checks after the rise read the current values.
  const platform::Transform& t = content->transform();
  EXPECT_LT(t.localScale().x, 0.5f) << "starts small";
  EXPECT_LT(t.localPosition().y, -1.5f) << "and below the sea";
  // The duration is turned into frames at 60 per second; the 2 extra frames cover the fraction
  // lost in the cast.
  Frames(int(TileFeatureController::kRiseDuration * 60) + 2);
  EXPECT_FLOAT_EQ(t.localScale().x, 1.3f) << "back at its own size";
  EXPECT_FLOAT_EQ(t.localPosition().y, 0);
  EXPECT_FLOAT_EQ(t.localPosition().x, 0.5f);
}

TEST_F(TileFeatureTest, AFeatureShownAtTheFirstLookStandsAtOnce) {
  feature->tile = a;
  a->Unlocked(true);
  // The first look already finds the tile unlocked. A rise would leave the scale below 0.5 after
  // this single frame, so a scale of 1 shows that none was started.
  Frames(1);
  EXPECT_TRUE(content->activeSelf());
  EXPECT_FLOAT_EQ(content->transform().localScale().x, 1);
  EXPECT_FLOAT_EQ(content->transform().localPosition().y, 0);
}

}  // namespace
