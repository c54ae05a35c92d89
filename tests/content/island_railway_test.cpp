// The railway, the wonder and the camera zone of the shipped world, built by
// the island's builders: the line opens once both stations stand, a rider who
// steps into a boarding zone lands at the far station's leave position
// outside every zone and can mine again; the wonder unlocks on holding its
// amount; the rail valley's camera zone takes the view while the player is in it.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "content/Island.h"
#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "interaction/InteractionTrigger.h"
#include "mining/MineController.h"
#include "mining/MiningController.h"
#include "platform/camera.h"
#include "platform/spline.h"
#include "player/PlayerController.h"
#include "services/GameManager.h"
#include "services/HapticsManager.h"
#include "services/SoundManager.h"
#include "support/IslandFixture.h"
#include "world/BuildableController.h"
#include "world/CartController.h"
#include "world/RailwaySegmentController.h"
#include "world/RailwayStationController.h"
#include "world/TileController.h"
#include "world/WonderUnlockController.h"

namespace {

using namespace oreworks;

// Puts the shipped island into chosen states and checks how its railway, wonder and camera zone
// respond. Tiles are unlocked, stations set to their Ready state, money set and the player moved
// directly, without paying or walking, and frames are then stepped so the controllers can react
// before anything is checked. Stations are found by the tile under them and the expected
// distances, amounts and priorities are read from the world data, so most checks follow the data
// when it changes. After a restart the tests look their objects up again instead of using earlier
// pointers.
class IslandRailway : public testing_support::IslandFixture {
 protected:
  IslandRailway() { Build(); }

  // Gives null for a place without a tile. Callers that use the result unchecked pass tiles taken
  // from the world data.
  TileController* TileAt(TileCoord c) const {
    platform::GameObject* go = scene->Find("Tile " + std::to_string(c.x) + "," + std::to_string(c.y));
    return go ? go->GetComponent<TileController>() : nullptr;
  }
  std::vector<RailwayStationController*> Stations() const {
    return scene->FindObjectsOfType<RailwayStationController>(true);
  }
  // Compares the tile under the station's ground position with c, so it does not depend on how
  // station objects are named. Null when no station stands there.
  RailwayStationController* StationOn(TileCoord c) const {
    for (RailwayStationController* s : Stations())
      if (world.TileAt({s->transform().position().x, s->transform().position().z}) == c) return s;
    return nullptr;
  }
  // Unlocks the tiles directly, so no price is paid and no money is needed.
  void BuyTrack() {
    for (TileCoord c : world.railway.track) TileAt(c)->Unlocked(true);
  }
  using IslandFixture::Build;
  // The using-declaration above keeps the fixture's Build() visible; without it this overload
  // would hide the one the constructor calls. The tile must hold a station, since the lookup is
  // used unchecked.
  void Build(TileCoord stationTile) {
    StationOn(stationTile)->GetComponent<BuildableController>()->CurrentState(BuildableController::State::Ready);
  }
  static glm::vec2 XZ(const glm::vec3& p) { return {p.x, p.z}; }
};

TEST_F(IslandRailway, TheLineOpensOnceBothStationsStandAndARideEndsAtTheFarStation) {
  ASSERT_EQ(Stations().size(), 2u);
  const TileCoord west = world.railway.track.front(), east = world.railway.track.back();
  RailwayStationController* a = StationOn(west);
  RailwayStationController* b = StationOn(east);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->endStation.Get(), b);
  // The whole track is bought first, so the missing second station is the one thing left that can
  // keep the line closed.
  BuyTrack();
  Build(west);
  Frames(3);
  EXPECT_FALSE(a->cartTrigger->activeSelf()) << "one station alone opens nothing";
  for (auto* piece : scene->FindObjectsOfType<RailwaySegmentController>(true)) EXPECT_FALSE(piece->Unlocked());

  Build(east);
  // At 60 frames a second, 70 frames are about 1.17 s, just past the drop.
  Frames(70);  // the carts drop in over 1 s
  ASSERT_TRUE(a->cartTrigger->activeInHierarchy());
  EXPECT_TRUE(b->cartTrigger->activeInHierarchy());
  EXPECT_TRUE(a->cart->cart->activeSelf()) << "the cart stands at the station";
  for (auto* piece : scene->FindObjectsOfType<RailwaySegmentController>(true)) {
    EXPECT_TRUE(piece->Unlocked());
    EXPECT_TRUE(piece->content->activeInHierarchy()) << "the track is laid over bought tiles";
  }
  // The expected time is the ground distance between the two tile centres divided by the cart
  // speed: 40 units at 8 units a second would take 5 s.
  const float duration = a->RideDuration();
  const float length = glm::distance(XZ(world.TileCenter(west)), XZ(world.TileCenter(east)));
  EXPECT_NEAR(duration, length / world.railway.cartSpeed, 0.05f) << "a straight line at the carts' speed";

  // Into the boarding zone: the ride starts after the short delay and lands at the far station.
  Player()->transform().SetPosition(a->cartTrigger->transform().position());
  // One second covers the boarding delay and still leaves the rider on the way.
  Frames(60);
  ASSERT_TRUE((Player()->CurrentState() == PlayerController::State::RidingCart));
  // The whole ride plus half a second. A 5 s ride gives 300 + 30 frames, counted from a moment
  // when the ride is already running.
  Frames(int(duration * 60) + 30);
  ASSERT_FALSE((Player()->CurrentState() == PlayerController::State::RidingCart));
  EXPECT_LT(glm::distance(XZ(Player()->transform().position()), XZ(b->LeavePosition()->position())), 0.3f);
  EXPECT_FALSE(a->IsRiding());

  // Landed outside every zone: no trigger is running with the player, and the next zone works.
  Frames(30);
  // A trigger may have no controller, so that is tested before asking whether it is interacting.
  for (auto* trigger : scene->FindObjectsOfType<InteractionTrigger>()) {
    const auto* controller = trigger->controller.Get();
    EXPECT_FALSE(controller && controller->IsInteracting()) << trigger->gameObject().name();
  }
  // The start island's first coal mine, walked to from the far station.
  MineController* mine = nullptr;
  // The mine's place is worked out from the data, tile plus offset, and matched within 0.1 units.
  const glm::vec2 first = world.TileXZ(world.mines.front().tile) + world.mines.front().offset;
  for (auto* m : scene->FindObjectsOfType<MineController>())
    if (glm::distance(XZ(m->transform().position()), first) < 0.1f) mine = m;
  ASSERT_NE(mine, nullptr);
  Player()->transform().SetPosition(mine->transform().position() + glm::vec3(0, 0, -2));
  Frames(10);
  bool inReach = false;
  for (const auto& m : Player()->MiningController()->ores) inReach = inReach || m.Get() == mine;
  EXPECT_TRUE(inReach) << "mining works after the ride";
}

TEST_F(IslandRailway, AnOpenLineStaysOpenAfterARestartWithItsCartsDroppedInTheFirstFrames) {
  BuyTrack();
  Build(world.railway.track.front());
  Build(world.railway.track.back());
  // Ten frames are a sixth of a second, so the restart comes while the carts are still dropping
  // in.
  Frames(10);
  Restart();
  // The test steps no frames of its own between the restart and these checks.
  for (RailwayStationController* s : Stations()) {
    EXPECT_TRUE(s->unlocked);
    EXPECT_TRUE(s->cartTrigger->activeSelf());
    EXPECT_TRUE(s->cart->cart->activeSelf());
  }
}

TEST_F(IslandRailway, TheWonderUnlocksOnHoldingItsAmountAndStaysUnlocked) {
  TileAt(world.wonder.tile)->Unlocked(true);
  Frames(2);
  auto* wonder = scene->FindObjectOfType<WonderUnlockController>(true);
  ASSERT_NE(wonder, nullptr);
  auto* money = IdleFramework::IdleManager::Instance()->GetCurrency(world.wonder.currency);
  // Holding 40 percent leaves 60 percent missing: for an amount of 1000, 400 are held and the
  // panel has to show 600.
  money->SetAmmount(world.wonder.ammount * 0.4f);
  Frames(2);
  EXPECT_FALSE(wonder->unlocked);
  EXPECT_NEAR(wonder->ammount.ammount, world.wonder.ammount * 0.6f, 0.5f) << "the panel shows what is missing";
  money->SetAmmount(world.wonder.ammount);
  Frames(2);
  EXPECT_TRUE(wonder->unlocked);
  EXPECT_FLOAT_EQ(money->Ammount(), world.wonder.ammount) << "nothing is spent";
  EXPECT_TRUE(wonder->unlockedState->activeInHierarchy());
  // With the money gone before the restart, the wonder can be unlocked afterwards only because
  // that was saved.
  money->SetAmmount(0);
  Frames(200);  // a save goes out within 2 s
  Restart();
  wonder = scene->FindObjectOfType<WonderUnlockController>(true);
  ASSERT_NE(wonder, nullptr);
  EXPECT_TRUE(wonder->unlocked);
}

TEST_F(IslandRailway, TheValleysCameraZoneTakesTheViewWhileThePlayerIsInside) {
  ASSERT_FALSE(world.cameraZones.empty());
  const CameraZoneData& zone = world.cameraZones.front();
  // Every tile is opened, so the zone lies on open land whichever tile the data puts it on.
  for (int r = 0; r < world.rows; ++r)
    for (int c = 0; c < world.columns; ++c)
      if (world.HasTile({c, r})) TileAt({c, r})->Unlocked(true);
  Frames(2);
  auto* brain = scene->FindObjectOfType<platform::CameraBrain>();
  ASSERT_NE(brain, nullptr);
  const glm::vec2 inside = world.TileXZ(zone.tile) + zone.offset;
  Player()->transform().SetPosition({inside.x, 0, inside.y});
  Frames(5);
  ASSERT_NE(brain->ActiveVirtualCamera(), nullptr);
  // The active camera is recognised by its priority, which for the zone's camera comes from the
  // zone's data.
  EXPECT_EQ(brain->ActiveVirtualCamera()->priority, zone.priority);
  const glm::vec2 outside = world.TileXZ(world.player.tile);
  Player()->transform().SetPosition({outside.x, 0, outside.y});
  Frames(5);
  ASSERT_NE(brain->ActiveVirtualCamera(), nullptr);
  EXPECT_EQ(brain->ActiveVirtualCamera()->priority, 10) << "the player camera again";
}

}  // namespace
