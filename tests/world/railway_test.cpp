/*
 * Checks a two-station railway line by stepping a small scene frame by frame. BuildWorld creates
 * the game manager, the player and both stations with the build states, cart speed and boarding
 * delay a test asks for, then links the stations to each other and to one shared track segment.
 * After that a test steps frames until the splines exist, and Board moves the player into a zone
 * to start a ride. The outcome is read from the station, cart, gates, sparks and player, whose
 * states must change together at the start and end of a ride.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>

#include "economy/StaticModifierController.h"
#include "economy/UpgradeController.h"
#include "interaction/InteractionTrigger.h"
#include "mining/MiningController.h"
#include "platform/animator.h"
#include "platform/haptics.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/spline.h"
#include "platform/tween.h"
#include "player/CharacterMovement.h"
#include "player/PlayerController.h"
#include "player/TouchJoystick.h"
#include "services/GameManager.h"
#include "services/HapticsManager.h"
#include "support/SceneFixture.h"
#include "world/BuildableController.h"
#include "world/CartController.h"
#include "world/RailwaySegmentController.h"
#include "world/RailwayStationController.h"

using namespace oreworks;
using testing_support::kFrame;

namespace {

using State = BuildableController::State;

// Two stations 30 units apart along +X (a straight track, so arc length and
// x agree), each with a cart of speed 6, a gate, a boarding zone of radius 1
// at the station and a leave position 3 units south of it; one segment of
// track between them; and a player character standing far away.
class RailwayTest : public testing_support::SceneFixture {
 protected:
  // Raw pointers to the objects of one station, filled by BuildEnd, so a test can reach each of
  // them without searching the scene.
  struct End {
    platform::GameObject* object = nullptr;
    BuildableController* buildable = nullptr;
    RailwayStationController* station = nullptr;
    CartController* cart = nullptr;
    platform::GameObject* gate = nullptr;
    platform::GameObject* zone = nullptr;
    platform::ParticleSystem* sparks = nullptr;
    platform::GameObject* leave = nullptr;
  };

  // Both ends are built before the loop runs, because each station needs a pointer to the other
  // one. Speed and delay apply to both ends alike. No frame is stepped here, so a test can still
  // look at or change the scene before its first frame.
  void BuildWorld(State a, State b, float speed = 6, float boardingDelay = 0) {
    scene->Build([&](platform::Scene& s) {
      game = s.CreateGameObject("GameManager")->AddComponent<GameManager>();
      BuildPlayer(s);
      game->player = player;
      segment = s.CreateGameObject("Segment")->AddComponent<RailwaySegmentController>();
      segment->content = s.CreateGameObject("Track", &segment->transform());
      ends[0] = BuildEnd(s, "A", {0, 0, 0}, a, speed, boardingDelay);
      ends[1] = BuildEnd(s, "B", {30, 0, 0}, b, speed, boardingDelay);
      for (int i = 0; i < 2; ++i) {
        RailwayStationController& st = *ends[i].station;
        st.endStation = ends[1 - i].station;
        st.segments = {segment};
        for (float x : {0.f, 10.f, 20.f, 30.f}) {
          platform::GameObject* p = s.CreateGameObject("Point");
          // Each station lists the points in its own direction of travel. For A they lie at x = 0,
          // 10, 20, 30; for B, 30 - x gives 30, 20, 10, 0. The rotation faces the same way, so the
          // curve leaves each point toward the next one.
          p->transform().SetPosition({i == 0 ? x : 30 - x, 0, 0});
          p->transform().SetRotation(platform::LookRotation({i == 0 ? 1.f : -1.f, 0, 0}));
          st.points.push_back(p->AddComponent<platform::BezierPoint>());
        }
      }
    });
  }

  End BuildEnd(platform::Scene& s, const char* name, const glm::vec3& at, State state, float speed, float delay) {
    End e;
    e.object = s.CreateGameObject(name);
    e.object->transform().SetPosition(at);
    e.buildable = e.object->AddComponent<BuildableController>();
    e.buildable->currentState = state;
    e.station = e.object->AddComponent<RailwayStationController>();
    platform::GameObject* travel = s.CreateGameObject("Railway Spline", &e.object->transform());
    e.station->railwaySpline = travel->AddComponent<platform::BezierSpline>();
    // A point that is already under the spline object before the build. If it were kept, the
    // spline would count 5 points instead of the 4 the tests expect.
    s.CreateGameObject("Authoring leftover", &travel->transform())->AddComponent<platform::BezierPoint>();
    e.gate = s.CreateGameObject("Gate", &e.object->transform());
    e.station->gatePivot = e.gate;
    e.zone = s.CreateGameObject("Cart Trigger", &e.object->transform());
    e.zone->AddComponent<platform::SphereCollider>(1.f)->SetIsTrigger(true);
    auto* trigger = e.zone->AddComponent<InteractionTrigger>();
    trigger->controller = e.station;
    trigger->timeout = delay;
    e.station->cartTrigger = e.zone;
    e.leave = s.CreateGameObject("Leave Position", &e.object->transform());
    // Local to the station, so A's rider is set down at (0, 0, -3) and B's at (30, 0, -3). Both
    // spots lie outside the zone of radius 1, so arriving does not start the next ride.
    e.leave->transform().SetLocalPosition({0, 0, -3});
    e.station->leavePosition = e.leave;
    platform::GameObject* cart = s.CreateGameObject("Cart");
    e.cart = cart->AddComponent<CartController>();
    e.cart->speed = speed;
    e.cart->cart = s.CreateGameObject("Model", &cart->transform());
    e.cart->playerPosition = s.CreateGameObject("Seat", &e.cart->cart->transform());
    e.sparks = s.CreateGameObject("Sparks", &cart->transform())->AddComponent<platform::ParticleSystem>();
    // With this off, sparks seen playing during a ride were started by the ride and not by the
    // scene load.
    e.sparks->playOnAwake = false;
    e.cart->sparks = {e.sparks};
    // Cart and station refer to each other, so both links have to be set.
    e.cart->Station(e.station);
    e.station->cart = e.cart;
    return e;
  }

  // Builds a player that can walk and mine, with one modifier of 1 shared by both speeds. It
  // starts at x = -20, well outside both boarding zones, so no ride begins until a test moves it.
  void BuildPlayer(platform::Scene& s) {
    platform::GameObject* economy = s.CreateGameObject("Player upgrades");
    auto* modifier = s.CreateGameObject("Modifier")->AddComponent<IdleFramework::StaticModifierController>();
    modifier->modifier = 1;
    root = s.CreateGameObject("Player");
    root->SetTag("Player");
    root->transform().SetPosition({-20, 0, 0});
    capsule = root->AddComponent<platform::CharacterController>(0.3f, 1.f);
    root->AddComponent<TouchJoystick>()->SetEnabled(false);
    auto* movement = root->AddComponent<CharacterMovement>();
    root->AddComponent<MiningController>();
    player = root->AddComponent<PlayerController>();
    platform::GameObject* model = s.CreateGameObject("Model", &root->transform());
    movement->character = model;
    player->walkingSpeedUpgrade = economy->AddComponent<IdleFramework::UpgradeController>();
    player->miningSpeedUpgrade = economy->AddComponent<IdleFramework::UpgradeController>();
    player->miningProwessUpgrade = economy->AddComponent<IdleFramework::UpgradeController>();
    player->walkingSpeedModifier = modifier;
    player->miningSpeedModifier = modifier;
    player->animator = model->AddComponent<platform::Animator>();
    player->character = model;
  }

  // Puts the player into a station's boarding zone and runs until the ride began.
  void Board(End& e) {
    // The zone has no offset from its station, so this is its centre. The wait is limited to 200
    // frames and also covers a start delay. A failing ASSERT returns from this helper and not from
    // the test that called it.
    root->transform().SetPosition(e.object->transform().position());
    ASSERT_GT(FramesUntil([&] { return e.station->IsRiding(); }, 200), 0) << "the ride never began";
  }
  // Degrees between the gate's rotation and (0, 0, z).
  static float GateOff(const End& e, float z) {
    // Multiplying by the inverse of the target leaves the rotation that separates the two. A
    // quaternion and its negative describe the same rotation, so the angle can come out as 359.8
    // for a gate that is 0.2 degrees off; taking the smaller of a and 360 - a gives 0.2.
    const float a =
        glm::degrees(glm::angle(e.gate->transform().localRotation() * glm::inverse(platform::Euler({0, 0, z}))));
    return std::min(a, 360 - a);
  }

  GameManager* game = nullptr;
  PlayerController* player = nullptr;
  platform::GameObject* root = nullptr;
  platform::CharacterController* capsule = nullptr;
  RailwaySegmentController* segment = nullptr;
  End ends[2];
};

TEST_F(RailwayTest, TheTravelSplineIsBuiltFromThePointsAFrameOrMoreAfterCreation) {
  BuildWorld(State::Ready, State::Ready);
  RailwayStationController& a = *ends[0].station;
  EXPECT_FALSE(a.SplineReady()) << "it waits for the end of the frame";
  EXPECT_FALSE(a.IsInteractable()) << "no ride before the spline exists";
  Frames(2);
  ASSERT_TRUE(a.SplineReady());
  platform::BezierSpline& travel = *a.RailwaySpline();
  EXPECT_EQ(travel.Count(), 4u) << "what stood under the spline object is gone";
  EXPECT_NEAR(travel.Length(), 30, 0.05f);
  // 30 units at speed 6 make 5 s.
  EXPECT_NEAR(a.RideDuration(), 5, 0.01f);
  EXPECT_NEAR(glm::distance(ends[0].cart->transform().position(), glm::vec3(0, 0, 0)), 0, 1e-3f)
      << "the cart is placed at the start of its spline";
  EXPECT_NEAR(ends[1].station->RailwaySpline()->GetPoint(0).x, 30, 1e-3f) << "each direction has its own spline";
}

TEST_F(RailwayTest, ASplineCutShortByDeactivationStartsOverWhenEnabledAgain) {
  BuildWorld(State::Ready, State::Ready);
  // No frame has run yet, so the build is interrupted while it still waits. The three frames that
  // follow are more than an active station needs, which shows that the build does not go on while
  // hidden.
  ends[0].object->SetActive(false);  // a locked tile hides the station before its first frame ends
  Frames(3);
  EXPECT_FALSE(ends[0].station->SplineReady());
  ends[0].object->SetActive(true);
  Frames(2);
  EXPECT_TRUE(ends[0].station->SplineReady());
  // Still 4 points after the second start: nothing from the interrupted build is left over or
  // added twice.
  EXPECT_EQ(ends[0].station->RailwaySpline()->Count(), 4u);
  EXPECT_NEAR(ends[0].station->RailwaySpline()->Length(), 30, 0.05f);
}

TEST_F(RailwayTest, TheLineOpensTheFrameAfterBothStationsAreReadyAndTheCartsDropIn) {
  BuildWorld(State::Ready, State::Build);
  Frames(10);
  EXPECT_FALSE(segment->content->activeSelf());
  EXPECT_FALSE(ends[0].zone->activeSelf());
  EXPECT_FALSE(ends[1].zone->activeSelf());
  EXPECT_FALSE(ends[0].cart->cart->activeSelf());
  EXPECT_FALSE(ends[0].station->unlocked);

  // Goes through the setter during play, unlike BuildWorld, which writes the field before the
  // scene starts.
  ends[1].buildable->CurrentState(State::Ready);
  Frames(1);
  EXPECT_TRUE(ends[0].station->unlocked);
  EXPECT_TRUE(ends[0].zone->activeSelf());
  EXPECT_TRUE(ends[1].zone->activeSelf());
  EXPECT_TRUE(ends[0].cart->cart->activeSelf());
  EXPECT_TRUE(ends[1].cart->cart->activeSelf());
  // The track appears one frame after the zones and carts, so it needs a frame of its own before
  // it is checked.
  Frames(1);
  EXPECT_TRUE(segment->content->activeSelf());
  // The drop moves the model inside the cart. The cart's own transform stays on the spline, which
  // is why the two are checked separately.
  const float y = ends[0].cart->cart->transform().localPosition().y;
  EXPECT_GT(y, 0) << "dropping from 2 units up";
  EXPECT_LT(y, 2);
  // The cast may cut off a part of a frame, but the two frames already stepped since the opening
  // make up for it, so the full second has passed and y can be compared exactly with 0.
  Frames(int(1 / kFrame));
  EXPECT_EQ(ends[0].cart->cart->transform().localPosition().y, 0) << "on the rails after 1 s";
  EXPECT_NEAR(ends[1].cart->transform().position().x, 30, 1e-3f) << "B's cart stands at B";
}

TEST_F(RailwayTest, ALineOpenedInAnEarlierRunDropsItsCartsInTheFirstFrame) {
  BuildWorld(State::Ready, State::Ready);
  Frames(1);
  EXPECT_TRUE(ends[0].zone->activeSelf());
  EXPECT_TRUE(ends[0].cart->cart->activeSelf());
  EXPECT_GT(ends[0].cart->cart->transform().localPosition().y, 1.5f);
}

TEST_F(RailwayTest, ARideRunsAtConstantArcSpeedAndSetsTheRiderDownAtTheOtherEnd) {
  BuildWorld(State::Ready, State::Ready);
  Frames(int(1.5f / kFrame));  // the carts have landed
  // The pulse counter is static and may already have a value, so the test compares the difference.
  const long pulses = platform::Haptics::PulseCount();
  Board(ends[0]);
  CartController& cart = *ends[0].cart;
  EXPECT_EQ(player->CurrentState(), PlayerController::State::RidingCart);
  EXPECT_TRUE(cart.IsMoving());
  EXPECT_TRUE(ends[0].sparks->isPlaying());
  EXPECT_EQ(root->transform().parent(), &cart.playerPosition->transform());

  Frames(int(1.2f / kFrame));
  // 1.2 s into the ride the gates at both ends have swung to -90 degrees, not just the one at the
  // departure station.
  EXPECT_LT(GateOff(ends[0], -90), 0.5f);
  EXPECT_LT(GateOff(ends[1], -90), 0.5f);
  Frames(int(1.3f / kFrame));  // 2.5 s into the ride
  // 2.5 s at speed 6 is 15 units. Arc length equals x on this straight track, so x shows the
  // progress directly.
  EXPECT_NEAR(cart.transform().position().x, 15, 0.15f) << "halfway along the arc at half the time";
  EXPECT_NEAR(root->transform().position().x, 15, 0.15f) << "the rider travels with the cart";
  EXPECT_TRUE(ends[0].zone->GetComponent<InteractionTrigger>()->focused == false)
      << "the capsule went off: the boarding zone saw the rider leave";
  EXPECT_GT(platform::Haptics::PulseCount() - pulses, 100) << "a pulse at each update";

  Frames(int(2.6f / kFrame));  // past 5 s
  EXPECT_FALSE(ends[0].station->IsRiding());
  EXPECT_EQ(player->CurrentState(), PlayerController::State::Idle);
  EXPECT_EQ(root->transform().parent(), nullptr);
  EXPECT_NEAR(glm::distance(root->transform().position(), ends[1].leave->transform().position()), 0, 1e-4f);
  EXPECT_TRUE(capsule->enabled());
  EXPECT_FALSE(cart.IsMoving());
  EXPECT_FALSE(ends[0].sparks->isPlaying());
  // Position is a fraction of the spline: 0 is the cart's own station and 1 the far end.
  EXPECT_NEAR(cart.Position(), 1, 1e-6f);
  // The gates start back when the ride ends, so they need this extra time before both read 0.
  Frames(int(1.1f / kFrame));
  EXPECT_LT(GateOff(ends[0], 0), 0.01f);
  EXPECT_LT(GateOff(ends[1], 0), 0.01f);
}

TEST_F(RailwayTest, TheRideTakesLengthOverSpeedOnTheTweenClock) {
  BuildWorld(State::Ready, State::Ready);
  Frames(2);
  // Set before boarding, so the whole ride runs at double speed. The frames are still counted in
  // unscaled time, so 5 s of ride take 2.5 s of frames.
  platform::Tweens::SetGlobalTimeScale(2);
  Board(ends[0]);
  const int frames = FramesUntil([&] { return !ends[0].station->IsRiding(); });
  EXPECT_NEAR(frames * kFrame, 2.5f, 0.05f) << "5 s of ride at double game speed";
}

// The boarding zone has a start delay. Riding there and back and there again
// works every time: the switched-off capsule leaves the zone, so it is ready
// for the next stay.
TEST_F(RailwayTest, ABoardingZoneWithAStartDelayWorksEveryTime) {
  BuildWorld(State::Ready, State::Ready, 6, 0.5f);
  Frames(2);
  for (int trip = 0; trip < 3; ++trip) {
    // Trips 0, 1 and 2 run A to B, B to A and A to B, so A's zone is used a second time after a
    // complete ride.
    End& from = ends[trip % 2];
    Board(from);
    const int frames = FramesUntil([&] { return !from.station->IsRiding(); });
    // Counting starts once Board has seen the ride begin, so the 0.5 s start delay is not part of
    // the 5 s.
    EXPECT_NEAR(frames * kFrame, 5, 0.05f);
    EXPECT_NEAR(glm::distance(root->transform().position(), ends[(trip + 1) % 2].leave->transform().position()), 0,
                1e-4f);
    auto* trigger = from.zone->GetComponent<InteractionTrigger>();
    EXPECT_FALSE(trigger->focused);
    EXPECT_FALSE(trigger->triggered);
  }
}

TEST_F(RailwayTest, ACartWithoutPositiveSpeedRefusesTheRide) {
  BuildWorld(State::Ready, State::Ready, 0);
  Frames(2);
  EXPECT_FALSE(ends[0].station->IsInteractable());
  // Moves the player by hand because Board would fail the test when no ride begins. The zone has
  // no start delay here, so 30 frames leave ample time for a ride to start if it were allowed.
  root->transform().SetPosition({0, 0, 0});
  Frames(30);
  EXPECT_FALSE(ends[0].station->IsRiding());
  EXPECT_EQ(player->CurrentState(), PlayerController::State::Idle);
}

TEST_F(RailwayTest, SettingTheCartsPositionToItsValueMovesNothing) {
  BuildWorld(State::Ready, State::Ready);
  Frames(2);
  CartController& cart = *ends[0].cart;
  cart.Position(0.5f);
  EXPECT_NEAR(cart.transform().position().x, 15, 0.05f);
  // Puts the cart somewhere off its spline. Had the second call with 0.5 placed it again, it would
  // jump back to x = 15, so staying at y = 9 proves that an equal value is ignored.
  cart.transform().SetPosition({0, 9, 0});
  cart.Position(0.5f);
  EXPECT_EQ(cart.transform().position(), glm::vec3(0, 9, 0));
}

}  // namespace
