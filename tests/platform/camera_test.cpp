/*
 * Checks camera behaviour at two levels: the projection arithmetic of a single Camera, and the
 * choice, blending, following and shaking that a CameraBrain applies from VirtualCameras. The
 * projection tests ask the camera directly without running a frame. The brain tests change virtual
 * cameras or targets, advance the scene with Frames, and then read the pose left on the real
 * camera's transform. Their frame counts take sixty frames to a second, so a one-second blend is
 * half done after thirty.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/camera.h"
#include "support/SceneFixture.h"

using namespace platform;
using testing_support::SceneFixture;

namespace {

// The tolerance is absolute and applies to each axis separately, so callers comparing pixels pass
// a wider one than the default meant for world units. A failure is reported at these lines, which
// is why the table tests add a SCOPED_TRACE naming the row.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class CameraTest : public SceneFixture {
 protected:
  // The pixel size is left alone, so the expected screen values of callers that don't set it rest
  // on a 540 by 960 default.
  Camera* MakeCamera(const glm::vec3& position, const glm::vec3& euler = {0, 0, 0}) {
    GameObject* go = Create("Main Camera");
    go->SetTag("MainCamera");
    go->transform().SetPosition(position);
    go->transform().SetEulerAngles(euler);
    return go->AddComponent<Camera>();
  }
  // Priority is set before the caller can run a frame, so the brain first sees the camera fully
  // set up. An inactive camera is switched off only after its component was added.
  VirtualCamera* MakeVirtual(const char* name, int priority, const glm::vec3& position, bool active = true) {
    GameObject* go = Create(name);
    go->transform().SetPosition(position);
    auto* v = go->AddComponent<VirtualCamera>();
    v->priority = priority;
    go->SetActive(active);
    return v;
  }
};

// 540×960 portrait, vertical field of view 60°: at distance d the half
// height is d·tan 30° and the half width that times 0.5625.
TEST_F(CameraTest, WorldToScreenPointOfKnownPoints) {
  // About 5.774, which makes the half width about 3.248. A point that far right of the axis lands
  // at 270 + 270 = 540 pixels.
  const float h = 10 * std::tan(glm::radians(30.f));
  struct Case {
    const char* what;
    bool orthographic;
    glm::vec3 cameraPosition;
    glm::vec3 cameraEuler;
    glm::vec3 world;
    // Pixels count from the bottom left corner. The third value is the distance along the view
    // direction, measured from the camera and not the near plane: z -15 seen from z -10 gives -5.
    glm::vec3 screen;
  } cases[] = {
      {"centre", false, {0, 0, -10}, {0, 0, 0}, {0, 0, 0}, {270, 480, 10}},
      {"top edge", false, {0, 0, -10}, {0, 0, 0}, {0, h, 0}, {270, 960, 10}},
      {"right edge", false, {0, 0, -10}, {0, 0, 0}, {h * 0.5625f, 0, 0}, {540, 480, 10}},
      {"bottom left corner", false, {0, 0, -10}, {0, 0, 0}, {-h * 0.5625f, -h, 0}, {0, 0, 10}},
      {"behind has negative depth", false, {0, 0, -10}, {0, 0, 0}, {0, 0, -15}, {270, 480, -5}},
      {"looking down: +Z is screen up", false, {0, 10, 0}, {90, 0, 0}, {0, 0, h}, {270, 960, 10}},
      {"turned right: +X is ahead", false, {0, 0, 0}, {0, 90, 0}, {10, 0, 0}, {270, 480, 10}},
      {"ortho top edge", true, {0, 0, -10}, {0, 0, 0}, {0, 5, 3}, {270, 960, 13}},
      {"ortho right edge", true, {0, 0, -10}, {0, 0, 0}, {2.8125f, 0, 0}, {540, 480, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Camera* cam = MakeCamera(c.cameraPosition, c.cameraEuler);
    // The orthographic rows rely on a default half height of 5, hence a half width of 5 × 0.5625 =
    // 2.8125. Depth does not move the pixel there: the point at z 3 has depth 13 and still lands
    // on 960.
    cam->orthographic = c.orthographic;
    ExpectNear(cam->WorldToScreenPoint(c.world), c.screen, 0.01f);
    ExpectNear(cam->ScreenToWorldPoint(c.screen), c.world, 1e-3f);
    // A ray only runs forward, so the point behind the camera can't be on it.
    if (c.screen.z > 0) {
      const Ray ray = cam->ScreenPointToRay({c.screen.x, c.screen.y});
      const glm::vec3 toPoint = c.world - ray.origin;
      // The dot product is the distance along the ray to the point nearest the target, which needs
      // a unit direction. That nearest point equals the target only if the ray passes through it,
      // wherever on the line the ray starts.
      const glm::vec3 closest = ray.GetPoint(glm::dot(toPoint, ray.direction));
      ExpectNear(closest, c.world, 1e-3f);
    }
    scene->DestroyImmediate(&cam->gameObject());
  }
}

TEST_F(CameraTest, ProjectionFollowsViewportAspect) {
  Camera* cam = MakeCamera({0, 0, -10});
  cam->SetPixelSize(1000, 500);
  EXPECT_FLOAT_EQ(cam->aspect(), 2.f);
  const float h = 10 * std::tan(glm::radians(30.f));
  // With aspect 2 the half width is 2h, so this point is the top right corner. The vertical field
  // of view stays fixed and the width follows the viewport.
  ExpectNear(cam->WorldToScreenPoint({2 * h, h, 0}), {1000, 500, 10}, 0.01f);
}

// A camera asked again after each change answers like a new camera set up
// the same way: nothing it worked out before outlives the change.
TEST_F(CameraTest, AnswersFollowEveryChangeOfPoseAndSettings) {
  GameObject* rig = Create("rig");
  // The camera sits on a child whose local pose stays put, so the parent's moves reach it only
  // through the hierarchy.
  GameObject* held = Create("held", &rig->transform());
  Camera* cam = held->AddComponent<Camera>();
  held->transform().SetLocalPosition({0, 2, -10});
  struct Step {
    const char* what;
    // Steps add up, each keeping the changes before it. The field of view changes while the camera
    // is still in perspective and the orthographic size after the switch, since neither would show
    // in the other mode.
    void (*change)(Transform& rig, Camera& cam);
  } steps[] = {
      {"as built", [](Transform&, Camera&) {}},
      {"the parent moves",
       [](Transform& r, Camera&) {
         r.SetPosition({3, 1, -4});
       }},
      {"the parent turns",
       [](Transform& r, Camera&) {
         r.SetEulerAngles({20, 35, 0});
       }},
      {"field of view", [](Transform&, Camera& c) { c.fieldOfView = 45; }},
      {"viewport", [](Transform&, Camera& c) { c.SetPixelSize(960, 540); }},
      {"near plane", [](Transform&, Camera& c) { c.nearClipPlane = 1; }},
      {"orthographic", [](Transform&, Camera& c) { c.orthographic = true; }},
      {"orthographic size", [](Transform&, Camera& c) { c.orthographicSize = 9; }},
  };
  // Off the view axis, so a stale field of view or size shifts its pixel; a point on the axis
  // would stay at the centre.
  const glm::vec3 world{1, 0.5f, 6};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change(rig->transform(), *cam);
    Camera* fresh = Create("fresh")->AddComponent<Camera>();
    fresh->transform().SetPositionAndRotation(held->transform().position(), held->transform().rotation());
    fresh->orthographic = cam->orthographic;
    fresh->fieldOfView = cam->fieldOfView;
    fresh->orthographicSize = cam->orthographicSize;
    fresh->nearClipPlane = cam->nearClipPlane;
    fresh->SetPixelSize(cam->pixelWidth(), cam->pixelHeight());
    const glm::vec3 screen = fresh->WorldToScreenPoint(world);
    ExpectNear(cam->WorldToScreenPoint(world), screen, 1e-3f);
    // Both cameras get the same screen point, so an error in the forward direction can't hide one
    // in the inverse.
    ExpectNear(cam->ScreenToWorldPoint(screen), fresh->ScreenToWorldPoint(screen), 1e-4f);
    scene->DestroyImmediate(&fresh->gameObject());
  }
}

TEST_F(CameraTest, MainPrefersTheTaggedCamera) {
  EXPECT_EQ(Camera::main(*scene), nullptr);
  Camera* plain = Create("other")->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(*scene), plain);
  // Made after the plain camera, so the tag decides and not the order of creation.
  Camera* tagged = MakeCamera({0, 0, 0});
  EXPECT_EQ(Camera::main(*scene), tagged);
  tagged->gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(*scene), plain);
  // The inactive tagged camera still exists, but it must not be returned as a last resort.
  scene->DestroyImmediate(&plain->gameObject());
  EXPECT_EQ(Camera::main(*scene), nullptr);
}

TEST_F(CameraTest, HighestPriorityWinsAndChangesBlendOverASecond) {
  Camera* cam = MakeCamera({0, 0, 0});
  auto* brain = cam->gameObject().AddComponent<CameraBrain>();
  VirtualCamera* low = MakeVirtual("low", 10, {0, 0, -10});
  low->lens.fieldOfView = 60;
  VirtualCamera* high = MakeVirtual("high", 20, {20, 0, -10}, false);
  high->lens.fieldOfView = 40;
  VirtualCamera* lower = MakeVirtual("lower", 5, {-50, 0, 0}, false);

  Frames(1);  // the first live camera cuts in
  ExpectNear(cam->transform().position(), {0, 0, -10});
  EXPECT_EQ(brain->ActiveVirtualCamera(), low);
  EXPECT_FALSE(brain->IsBlending());

  lower->gameObject().SetActive(true);  // lower priority: nothing changes
  Frames(5);
  EXPECT_EQ(brain->ActiveVirtualCamera(), low);
  ExpectNear(cam->transform().position(), {0, 0, -10});

  high->gameObject().SetActive(true);
  Frames(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), high);
  EXPECT_TRUE(high->IsLive());
  EXPECT_TRUE(brain->IsBlending());
  EXPECT_LT(cam->transform().position().x, 0.5f);  // eases in: barely moved after one frame
  Frames(29);                                      // 0.5 s: half way (ease in-out is symmetric)
  EXPECT_NEAR(cam->transform().position().x, 10, 0.05f);
  EXPECT_NEAR(cam->fieldOfView, 50, 0.05f);
  // That makes 61 frames since the switch, one more than the second needs, so rounding in the
  // summed frame times can't leave the blend unfinished.
  Frames(31);
  EXPECT_FALSE(brain->IsBlending());
  ExpectNear(cam->transform().position(), {20, 0, -10});
  EXPECT_FLOAT_EQ(cam->fieldOfView, 40);

  high->gameObject().SetActive(false);  // hands the view back, blending again
  Frames(30);
  // Half way through the blend the brain already reports the camera it is heading for.
  EXPECT_EQ(brain->ActiveVirtualCamera(), low);
  EXPECT_NEAR(cam->transform().position().x, 10, 0.05f);
  Frames(31);
  ExpectNear(cam->transform().position(), {0, 0, -10});
}

TEST_F(CameraTest, EqualPriorityGoesToTheMostRecentlyEnabled) {
  Camera* cam = MakeCamera({0, 0, 0});
  auto* brain = cam->gameObject().AddComponent<CameraBrain>();
  brain->defaultBlend = 0;
  VirtualCamera* a = MakeVirtual("a", 10, {1, 0, 0});
  VirtualCamera* b = MakeVirtual("b", 10, {2, 0, 0});
  Frames(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), b);
  a->gameObject().SetActive(false);
  // Switching off and on with no frame in between still counts as enabling anew, so a overtakes b
  // although b was created later.
  a->gameObject().SetActive(true);
  Frames(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), a);
  ExpectNear(cam->transform().position(), {1, 0, 0});  // no blend: a cut
}

TEST_F(CameraTest, FollowsAndLooksAtTargets) {
  Camera* cam = MakeCamera({0, 0, 0});
  cam->gameObject().AddComponent<CameraBrain>();
  GameObject* target = Create("target");
  VirtualCamera* v = MakeVirtual("v", 10, {0, 0, 0});
  v->follow = target;
  v->followOffset = {0, 8, -6};
  v->lookAt = target;

  target->transform().SetPosition({3, 0, 4});
  Frames(1);
  ExpectNear(cam->transform().position(), {3, 8, -2});
  // The offset (0, 8, -6) has length 10, which is the expected depth, and looking at the target
  // puts it at the screen centre.
  ExpectNear(cam->WorldToScreenPoint(target->transform().position()), {270, 480, 10}, 0.01f);

  // With damping the camera lags behind a jump, then settles on the target.
  v->followDamping = 0.3f;
  target->transform().SetPosition({13, 0, 4});
  Frames(1);
  // The wanted x jumps from 3 to 13, so 8 is half way; one damped frame must cover less than that.
  EXPECT_LT(cam->transform().position().x, 8.f);
  Frames(120);
  ExpectNear(cam->transform().position(), {13, 8, -2}, 1e-2f);
  ExpectNear(cam->WorldToScreenPoint(target->transform().position()), {270, 480, 10}, 0.05f);
}

TEST_F(CameraTest, ImpulseShakesTheViewBrieflyThenSettles) {
  Camera* cam = MakeCamera({0, 0, 0});
  cam->gameObject().AddComponent<CameraBrain>();
  MakeVirtual("v", 10, {0, 5, -10});
  auto* source = Create("source")->AddComponent<CameraImpulseSource>();
  source->duration = 0.3f;
  Frames(1);

  source->GenerateImpulseAt({0, 0, 0}, {1, 1, 1});
  float largest = 0;
  for (int i = 0; i < 10; ++i) {
    Frames(1);
    // A shake can pass through its rest position, so the largest offset over ten frames is kept
    // instead of trusting a single frame.
    largest = std::max(largest, glm::length(cam->transform().position() - glm::vec3(0, 5, -10)));
  }
  EXPECT_GT(largest, 0.02f);
  Frames(20);  // past the impulse's duration
  // Much tighter than the default tolerance: the shake must leave no offset behind in the pose.
  ExpectNear(cam->transform().position(), {0, 5, -10}, 1e-5f);
  EXPECT_EQ(scene->GetSystem<CameraSystem>().ActiveImpulseCount(), 0u);
}

}  // namespace
