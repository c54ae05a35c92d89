#include <gtest/gtest.h>

#include <string>

#include "platform/camera.h"
#include "player/HorizontalCamera.h"
#include "player/LookAt.h"
#include "player/VirtualHorizontalCamera.h"
#include "support/SceneFixture.h"

using namespace oreworks;

namespace {

struct AspectCase {
  int width, height;
  float fieldOfView;       // vertical, for a horizontal 60
  float orthographicSize;  // for a horizontal half-extent of 5
};
const AspectCase kAspects[] = {
    {540, 1080, 98.21f, 10},
    {1000, 1000, 60, 5},
    {1080, 540, 32.20f, 2.5f},
};

class HorizontalCameraTest : public testing_support::SceneFixture {
 protected:
  platform::GameObject* cameraObject = Create("Main Camera");
  platform::Camera* camera = cameraObject->AddComponent<platform::Camera>();
};

TEST_F(HorizontalCameraTest, KeepsTheHorizontalViewForEveryAspect) {
  auto* horizontal = cameraObject->AddComponent<HorizontalCamera>();  // finds the camera when enabled
  for (const AspectCase& c : kAspects) {
    camera->SetPixelSize(c.width, c.height);
    Frames(1);
    EXPECT_NEAR(camera->fieldOfView, c.fieldOfView, 0.01) << c.width << "x" << c.height;
    EXPECT_NEAR(camera->orthographicSize, c.orthographicSize, 1e-4);
    EXPECT_FLOAT_EQ(horizontal->lastAspect, float(c.width) / float(c.height));
  }
}

TEST_F(HorizontalCameraTest, AdjustsOnlyWhenTheAspectOrASettingChanges) {
  camera->SetPixelSize(540, 1080);
  auto* horizontal = cameraObject->AddComponent<HorizontalCamera>();
  Frames(1);
  camera->fieldOfView = 1;  // a marker: nobody re-adjusts while nothing changes
  Frames(3);
  horizontal->FieldOfView(60);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 1);

  horizontal->FieldOfView(90);  // applied at once, without waiting for a frame
  EXPECT_NEAR(camera->fieldOfView, HorizontalCamera::VerticalFieldOfView(90, 0.5f), 1e-4);
  horizontal->OrthographicSize(4);
  EXPECT_FLOAT_EQ(camera->orthographicSize, 8);
}

TEST_F(HorizontalCameraTest, WithoutACameraThereIsNothingToAdjust) {
  auto* horizontal = Create("Empty")->AddComponent<HorizontalCamera>();
  Frames(2);
  horizontal->FieldOfView(80);
  EXPECT_FLOAT_EQ(horizontal->lastAspect, 0);
}

TEST_F(HorizontalCameraTest, TheVirtualVersionSetsTheLens) {
  auto* virtualCamera = Create("CM vcam")->AddComponent<platform::VirtualCamera>();
  platform::GameObject* holder = Create("Lens fitter");
  holder->SetActive(false);
  auto* fitter = holder->AddComponent<VirtualHorizontalCamera>();
  fitter->virtualCamera = virtualCamera;
  fitter->camera = camera;
  holder->SetActive(true);
  for (const AspectCase& c : kAspects) {
    camera->SetPixelSize(c.width, c.height);
    Frames(1);
    EXPECT_NEAR(virtualCamera->lens.fieldOfView, c.fieldOfView, 0.01) << c.width << "x" << c.height;
    EXPECT_NEAR(virtualCamera->lens.orthographicSize, c.orthographicSize, 1e-4);
  }
  virtualCamera->lens.orthographicSize = 0;
  fitter->OrthographicSize(5);
  EXPECT_FLOAT_EQ(virtualCamera->lens.orthographicSize, 0);
}

// The island's framing: on a landscape screen the set angle holds for the
// height; a tall screen's vertical angle stops at the limit, and the camera
// backs away along its follow offset by as much as keeps the width across.
TEST_F(HorizontalCameraTest, TheVirtualVersionCanFitTheShorterSideAndLimitTheHeight) {
  auto* virtualCamera = Create("CM vcam")->AddComponent<platform::VirtualCamera>();
  const glm::vec3 offset{0, 12, -9};
  virtualCamera->followOffset = offset;
  platform::GameObject* holder = Create("Lens fitter");
  holder->SetActive(false);
  auto* fitter = holder->AddComponent<VirtualHorizontalCamera>();
  fitter->virtualCamera = virtualCamera;
  fitter->camera = camera;
  fitter->shorterSide = true;
  fitter->maxVerticalFieldOfView = 100;
  holder->SetActive(true);
  struct Case {
    int width, height;
    float vertical;
    float back;  // the follow offset's scale
  };
  const Case cases[] = {
      {1000, 1000, 60, 1},         // square: both sides 60
      {1920, 1080, 60, 1},         // landscape: the height keeps 60 (not 35.98)
      {1080, 1920, 91.49f, 1},     // portrait 9:16: the width keeps 60, below the limit
      {900, 2100, 100, 1.13038f},  // 9:21 would need 106.83: stopped at the limit, tan(53.41°) ÷ tan(50°) back
      {1000, 1000, 60, 1},         // and back in place on a square again
  };
  for (const Case& c : cases) {
    camera->SetPixelSize(c.width, c.height);
    Frames(1);
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_NEAR(virtualCamera->lens.fieldOfView, c.vertical, 0.01);
    EXPECT_NEAR(virtualCamera->followOffset.y, offset.y * c.back, 1e-3);
    EXPECT_NEAR(virtualCamera->followOffset.z, offset.z * c.back, 1e-3);
  }
}

// Its two references are required: a missing one is a mistake of the code
// that built it, stopped in debug builds; release builds leave the lens alone.
TEST_F(HorizontalCameraTest, TheVirtualVersionWithoutItsCameraIsAMistake) {
  auto* virtualCamera = Create("CM vcam")->AddComponent<platform::VirtualCamera>();
  platform::GameObject* holder = Create("Lens fitter");
  holder->SetActive(false);
  holder->AddComponent<VirtualHorizontalCamera>()->virtualCamera = virtualCamera;
#ifdef NDEBUG
  virtualCamera->lens.orthographicSize = 7;
  holder->SetActive(true);
  Frames(1);
  EXPECT_FLOAT_EQ(virtualCamera->lens.orthographicSize, 7);
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(holder->SetActive(true), "needs its camera and its virtual camera");
#endif
}

class LookAtTest : public testing_support::SceneFixture {};

TEST_F(LookAtTest, FacesTheMainCameraByDefaultThenAppliesItsOwnRotation) {
  platform::GameObject* cameraObject = Create("Main Camera");
  cameraObject->SetTag("MainCamera");
  cameraObject->AddComponent<platform::Camera>();
  cameraObject->transform().SetPosition({0, 0, 10});
  platform::GameObject* label = Create("Label");
  auto* look = label->AddComponent<LookAt>();
  look->rotation = platform::Euler({0, 180, 0});
  Frames(1);
  EXPECT_EQ(look->target.Get(), cameraObject);
  // Forward points at the camera (+z), then turned half way round.
  const glm::vec3 forward = label->transform().forward();
  EXPECT_NEAR(forward.z, -1, 1e-5);

  cameraObject->transform().SetPosition({10, 0, 0});
  Frames(1);
  EXPECT_NEAR(label->transform().forward().x, -1, 1e-5);
}

TEST_F(LookAtTest, WithoutTargetOrCameraDoesNothing) {
  platform::GameObject* label = Create("Label");
  label->transform().SetRotation(platform::Euler({0, 30, 0}));
  label->AddComponent<LookAt>();
  Frames(2);
  EXPECT_NEAR(label->transform().eulerAngles().y, 30, 1e-3);
}

}  // namespace
