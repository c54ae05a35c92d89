/*
 * Checks when the walls around a tile stand or drop. The first test lets the frame update decide
 * from the neighbour slots. The second calls ToggleCollider directly, which looks for a tile in
 * the world along a direction and sets the given wall by what it finds. In both, a locked or
 * absent tile means a standing wall and an unlocked one means none.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/physics.h"
#include "platform/scene.h"
#include "support/SceneFixture.h"
#include "world/Direction.h"
#include "world/TileCollisionController.h"
#include "world/TileController.h"

using oreworks::Direction;
using oreworks::IndexOf;
using oreworks::TileCollisionController;
using oreworks::TileController;
using platform::BoxCollider;
using platform::GameObject;
using platform::Scene;

namespace {

// A guarded tile at the origin with a wall child on N, E and S (no wall on
// W). Its north neighbour is locked, its east neighbour unlocked, its south
// slot empty and its west slot holds an unlocked tile.
class TileCollisionTest : public testing_support::SceneFixture {
 protected:
  TileCollisionTest() {
    scene->Build([&](Scene& s) {
      guarded = s.CreateGameObject("Tile")->AddComponent<TileController>();
      walls = guarded->gameObject().AddComponent<TileCollisionController>();
      walls->tile = guarded;
      for (Direction d : {Direction::N, Direction::E, Direction::S}) {
        GameObject* wall = s.CreateGameObject("Wall", &guarded->transform());
        walls->colliders[IndexOf(d)] = wall->AddComponent<BoxCollider>();
      }
      north = s.CreateGameObject("North")->AddComponent<TileController>();
      east = s.CreateGameObject("East")->AddComponent<TileController>();
      east->unlocked = true;
      west = s.CreateGameObject("West")->AddComponent<TileController>();
      west->unlocked = true;
      // The south slot stays empty, while the west slot is filled although that side has no wall.
      // The frame update therefore meets both a wall without a neighbour and a neighbour without a
      // wall.
      guarded->neighbors[IndexOf(Direction::N)] = north;
      guarded->neighbors[IndexOf(Direction::E)] = east;
      guarded->neighbors[IndexOf(Direction::W)] = west;
    });
  }
  // A wall is raised and lowered by activating its object, so this reads the object's state and
  // not the collider's enabled flag.
  bool WallUp(Direction d) const { return walls->colliders[IndexOf(d)]->gameObject().activeSelf(); }

  TileController* guarded = nullptr;
  TileCollisionController* walls = nullptr;
  TileController *north = nullptr, *east = nullptr, *west = nullptr;
};

TEST_F(TileCollisionTest, WallsStandTowardLockedOrMissingNeighboursAndDropWhenOneUnlocks) {
  Frames(1);
  EXPECT_TRUE(WallUp(Direction::N)) << "locked neighbour";
  EXPECT_FALSE(WallUp(Direction::E)) << "unlocked neighbour";
  EXPECT_TRUE(WallUp(Direction::S)) << "no neighbour";

  north->Unlocked(true);
  EXPECT_TRUE(WallUp(Direction::N)) << "until the next update";
  Frames(1);
  EXPECT_FALSE(WallUp(Direction::N));
  Frames(60);
  EXPECT_TRUE(WallUp(Direction::S)) << "a side without a neighbour keeps its wall for good";
}

TEST_F(TileCollisionTest, ProbeFindsTheTileOneStepOverAndSwitchesTheWallByItsState) {
  // A tile floor on the "Tile" layer centred 5.2 units north of the guarded tile.
  north->transform().SetPosition({0, 0, TileCollisionController::OVERLAP_DISTANCE});
  // The floor is a child of the north tile, so the probe has to get from the collider it hits to
  // the TileController above it. At 10 units wide it reaches from z = 0.2 to 10.2, which leaves
  // the south side empty.
  GameObject* floor = Create("Floor", &north->transform());
  floor->SetLayer(platform::Layers::Define("Tile"));
  floor->AddComponent<BoxCollider>(glm::vec3(10, 0.2f, 10));
  Frames(1);
  ASSERT_EQ(walls->LayerMask().value, platform::LayerMask::Of({"Tile"}).value) << "an empty mask reads as Tile";

  platform::Collider* wall = walls->colliders[IndexOf(Direction::N)].Get();
  const glm::vec3 forward = walls->directionVectors[IndexOf(Direction::N)];
  EXPECT_EQ(walls->ToggleCollider(wall, walls->LayerMask(), forward, walls->results), north);
  EXPECT_TRUE(wall->gameObject().activeSelf()) << "the tile found is locked";

  // No frame is stepped before the next call, so the wall drops because of the probe itself and
  // not because of the regular update.
  north->Unlocked(true);
  EXPECT_EQ(walls->ToggleCollider(wall, walls->LayerMask(), forward, walls->results), north);
  EXPECT_FALSE(wall->gameObject().activeSelf());

  // The same north wall is passed with the south direction. It was lowered just before, so finding
  // it up again shows that this call raised it.
  const glm::vec3 back = walls->directionVectors[IndexOf(Direction::S)];
  EXPECT_EQ(walls->ToggleCollider(wall, walls->LayerMask(), back, walls->results), nullptr);
  EXPECT_TRUE(wall->gameObject().activeSelf()) << "nothing there: blocked";

  // Without a wall to switch the result is null, even though an unlocked tile lies in that
  // direction.
  EXPECT_EQ(walls->ToggleCollider(nullptr, walls->LayerMask(), forward, walls->results), nullptr);
}

}  // namespace
