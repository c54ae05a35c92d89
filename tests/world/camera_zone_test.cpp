/*
 * Checks trigger zones that switch a camera on and off, then the camera manager and the hint's pop
 * animation. In the zone tests Walk moves the player and Frames lets the trigger notice, start or
 * end the controller's interaction and toggle the zone camera's object. That camera has the higher
 * priority, so the brain picks it whenever it is active and falls back to the player's otherwise.
 * The hint variant also scales an object and ends by itself after a delay on the tween clock.
 */
#include <gtest/gtest.h>

#include "interaction/InteractionTrigger.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/tween.h"
#include "support/SceneFixture.h"
#include "world/CameraManager.h"
#include "world/TriggerCameraController.h"
#include "world/TriggerWonderHintController.h"
#include "world/WonderHintUnlockAnimation.h"

using namespace oreworks;
using testing_support::kFrame;

namespace {

// A zone of radius 1 at the origin whose trigger drives `Controller`, a
// player capsule far away, and a main camera whose brain follows the live
// virtual camera (the player's at priority 10).
template <class Controller>
class ZoneTest : public testing_support::SceneFixture {
 protected:
  ZoneTest() {
    scene->Build([&](platform::Scene& s) {
      platform::GameObject* main = s.CreateGameObject("Main Camera");
      main->SetTag("MainCamera");
      main->AddComponent<platform::Camera>();
      brain = main->AddComponent<platform::CameraBrain>();
      playerCamera = s.CreateGameObject("Player Camera")->AddComponent<platform::VirtualCamera>();
      zoneCamera = s.CreateGameObject("Zone Camera")->AddComponent<platform::VirtualCamera>();
      zoneCamera->priority = 20;
      zone = s.CreateGameObject("Zone");
      zone->AddComponent<platform::SphereCollider>(1.f)->SetIsTrigger(true);
      controller = zone->AddComponent<Controller>();
      controller->virtualCamera = zoneCamera;
      // This has to be if constexpr: the branch not taken in a template is never instantiated, so
      // a controller without a hint member still compiles. Both controllers need virtualCamera.
      if constexpr (std::is_same_v<Controller, TriggerWonderHintController>) {
        hint = s.CreateGameObject("Hint");
        controller->hint = hint;
      }
      auto* trigger = zone->AddComponent<InteractionTrigger>();
      trigger->controller = controller;
      player = s.CreateGameObject("Player");
      player->SetTag("Player");
      // Well outside the zone of radius 1, so no interaction starts before a test calls Walk.
      player->transform().SetPosition({10, 0, 0});
      player->AddComponent<platform::CharacterController>(0.3f, 1.f);
    });
  }
  // Jumps straight to the point without passing through the space between. The trigger reacts only
  // in later frames, so Frames must follow before anything is checked.
  void Walk(const glm::vec3& to) { player->transform().SetPosition(to); }
  platform::VirtualCamera* Live() const { return brain->ActiveVirtualCamera(); }
  float HintScale() const { return hint->transform().localScale().x; }

  platform::CameraBrain* brain = nullptr;
  platform::VirtualCamera* playerCamera = nullptr;
  platform::VirtualCamera* zoneCamera = nullptr;
  platform::GameObject* zone = nullptr;
  platform::GameObject* hint = nullptr;
  platform::GameObject* player = nullptr;
  Controller* controller = nullptr;
};

using CameraZoneTest = ZoneTest<TriggerCameraController>;
using HintZoneTest = ZoneTest<TriggerWonderHintController>;

TEST_F(CameraZoneTest, TheZoneCameraIsLiveExactlyWhileThePlayerIsInside) {
  Frames(2);
  EXPECT_FALSE(zoneCamera->gameObject().activeSelf()) << "off from the start";
  EXPECT_EQ(Live(), playerCamera);
  Walk({0, 0, 0});
  Frames(3);
  EXPECT_TRUE(zoneCamera->gameObject().activeSelf());
  EXPECT_EQ(Live(), zoneCamera);
  EXPECT_TRUE(brain->IsBlending()) << "the switch blends";
  // This zone has no time limit, unlike the hint zone, so a long stay must not end it.
  Frames(120);
  EXPECT_EQ(Live(), zoneCamera) << "stays while inside";
  Walk({10, 0, 0});
  Frames(3);
  EXPECT_FALSE(zoneCamera->gameObject().activeSelf());
  EXPECT_EQ(Live(), playerCamera);
}

// Switching the capsule off inside (boarding a cart) ends the zone as if the
// player had walked out.
TEST_F(CameraZoneTest, ACapsuleSwitchedOffInsideLeavesTheZone) {
  Walk({0, 0, 0});
  Frames(3);
  ASSERT_TRUE(zoneCamera->gameObject().activeSelf());
  // The player's position does not change, so only the disabled capsule can end the interaction.
  player->GetComponent<platform::CharacterController>()->SetEnabled(false);
  Frames(3);
  EXPECT_FALSE(zoneCamera->gameObject().activeSelf());
  EXPECT_FALSE(zone->GetComponent<InteractionTrigger>()->focused);
  player->GetComponent<platform::CharacterController>()->SetEnabled(true);
  Frames(3);
  EXPECT_TRUE(zoneCamera->gameObject().activeSelf()) << "back on inside: it starts again";
}

TEST_F(HintZoneTest, LeavingAfterTwoSecondsEndsAtOnceAndNothingHappensAtFive) {
  Frames(1);
  EXPECT_EQ(HintScale(), 0);
  EXPECT_EQ(controller->delay, 5);
  Walk({0, 0, 0});
  Frames(int(2 / kFrame));
  EXPECT_TRUE(zoneCamera->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(HintScale(), 1) << "grown over 0.35 s";
  // This tween is the pending automatic end. It must die when the player leaves, or it would fire
  // later on an interaction that is already over.
  EXPECT_TRUE(controller->tween.IsActive());
  Walk({10, 0, 0});
  Frames(3);
  EXPECT_FALSE(zoneCamera->gameObject().activeSelf()) << "the camera returns at once";
  EXPECT_FALSE(controller->tween.IsActive()) << "the pending end is killed";
  EXPECT_LT(HintScale(), 1);
  Frames(int(0.4f / kFrame));
  EXPECT_EQ(HintScale(), 0) << "shrunk over 0.35 s";
  // With the 2 s inside and the 0.4 s above, this comes to about 5.9 s since entry, past the 5 s
  // at which a surviving end would have fired.
  Frames(int(3.5f / kFrame));
  EXPECT_EQ(controller->interactionState, InteractionState::None);
  EXPECT_EQ(HintScale(), 0);
}

TEST_F(HintZoneTest, StayingEndsAfterTheDelayAndOnlyANewEntryShowsItAgain) {
  Walk({0, 0, 0});
  Frames(2);
  ASSERT_TRUE(zoneCamera->gameObject().activeSelf());
  Frames(int(4.9f / kFrame));
  EXPECT_TRUE(zoneCamera->gameObject().activeSelf()) << "still within the 5 s";
  // 4.9 s and 0.2 s make about 5.1 s, so the two checks enclose the 5 s delay closely.
  Frames(int(0.2f / kFrame));
  EXPECT_FALSE(zoneCamera->gameObject().activeSelf()) << "ended at 5 s";
  Frames(int(1 / kFrame));
  EXPECT_EQ(HintScale(), 0);
  EXPECT_FALSE(zoneCamera->gameObject().activeSelf()) << "staying does not restart it";
  // The controller starts again only on an entry, so the player has to be seen outside for some
  // frames before returning.
  Walk({10, 0, 0});
  Frames(2);
  Walk({0, 0, 0});
  Frames(2);
  EXPECT_TRUE(zoneCamera->gameObject().activeSelf()) << "a new entry shows it again";
}

TEST_F(HintZoneTest, TheGameSpeedShortensTheHint) {
  platform::Tweens::SetGlobalTimeScale(2);
  Walk({0, 0, 0});
  Frames(2);
  ASSERT_TRUE(zoneCamera->gameObject().activeSelf());
  // At double speed the 5 s delay takes 2.5 s of frames, so 2.6 s is just enough, while at normal
  // speed the camera would still be on.
  Frames(int(2.6f / kFrame));
  EXPECT_FALSE(zoneCamera->gameObject().activeSelf()) << "5 s of tween clock at double speed";
}

class CameraManagerTest : public testing_support::SceneFixture {};

struct StartProbe : platform::Component {
  int starts = 0;
  void Start() override { ++starts; }
};

TEST_F(CameraManagerTest, ASecondManagerRemovesItselfWithoutStartingAndTheFirstStays) {
  CameraManager* first = nullptr;
  CameraManager* second = nullptr;
  StartProbe* probe = nullptr;
  scene->Build([&](platform::Scene& s) {
    first = s.CreateGameObject("CameraManager")->AddComponent<CameraManager>();
    platform::GameObject* dup = s.CreateGameObject("CameraManager (2)");
    second = dup->AddComponent<CameraManager>();
    probe = dup->AddComponent<StartProbe>();
  });
  EXPECT_EQ(CameraManager::Instance(), first);
  // A Ref turns false once its object is destroyed, whereas the raw pointers would dangle. The
  // refs are taken before the frame in which the duplicate disappears.
  const platform::Ref<StartProbe> probeRef(probe);
  const platform::Ref<CameraManager> secondRef(second);
  Frames(1);
  EXPECT_FALSE(secondRef) << "its object is gone";
  EXPECT_FALSE(probeRef);
  EXPECT_EQ(CameraManager::Instance(), first);
  EXPECT_EQ(first->CurrentCameraType(), CameraType::Player);

  first->SetCamera(CameraType::Player);
  EXPECT_EQ(first->CurrentCameraType(), CameraType::Player) << "the same type changes nothing";
  first->SetCamera(CameraType::StatueOfLiberty);
  EXPECT_EQ(first->CurrentCameraType(), CameraType::StatueOfLiberty);
  // Pins the numeric value, so inserting or reordering enumerators cannot shift it unnoticed.
  EXPECT_EQ(int(CameraType::StatueOfLiberty), 1000);
}

TEST_F(CameraManagerTest, TheHintPopsEachTimeItIsEnabled) {
  platform::GameObject* pop = nullptr;
  scene->Build([&](platform::Scene& s) {
    pop = s.CreateGameObject("Pop");
    pop->AddComponent<WonderHintUnlockAnimation>();
  });
  for (int round = 0; round < 2; ++round) {
    // In the second round this runs straight after SetActive(true) with no frame between, so
    // enabling itself must put the height back to 0. Only y is animated; x and z stay at 1.
    EXPECT_EQ(pop->transform().localScale(), glm::vec3(1, 0, 1));
    float peak = 0;
    int peakFrame = 0;
    // The rise of 0.4 s and the return of 0.15 s take 0.55 s, so 0.6 s covers the whole pop.
    // Counting from 1 makes peakFrame * kFrame the time passed at the highest point.
    for (int frame = 1; frame <= int(0.6f / kFrame); ++frame) {
      Frames(1);
      if (pop->transform().localScale().y > peak) peak = pop->transform().localScale().y, peakFrame = frame;
    }
    EXPECT_NEAR(peak, 1.2f, 0.01f) << "up to 1.2 over 0.4 s";
    EXPECT_NEAR(peakFrame * kFrame, 0.4f, 0.04f);
    EXPECT_FLOAT_EQ(pop->transform().localScale().y, 1) << "then back to 1 over 0.15 s";
    pop->SetActive(false);
    pop->SetActive(true);
  }
}

}  // namespace
