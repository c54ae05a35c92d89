// What a frame draws, decided on the CPU: visibility, order and the sun's shadow box.
#include "render/frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/camera.h"
#include "platform/light.h"
#include "platform/mesh.h"
#include "support/SceneFixture.h"

using namespace platform;

namespace {

class FrameTest : public testing_support::SceneFixture {
 protected:
  Camera* MakeCamera(glm::vec3 position, glm::vec3 target) {
    GameObject* go = Create("Camera");
    auto* camera = go->AddComponent<Camera>();
    camera->SetPixelSize(540, 960);
    go->transform().SetPosition(position);
    go->transform().LookAt(target);
    return camera;
  }
  MeshRenderer* MakeMesh(const char* name, glm::vec3 position, glm::vec4 color = {1, 1, 1, 1},
                         std::shared_ptr<const Mesh> mesh = Meshes::Cube()) {
    GameObject* go = Create(name);
    go->transform().SetPosition(position);
    return go->AddComponent<MeshRenderer>(std::move(mesh), color);
  }
  DirectionalLight* MakeSun(glm::vec3 euler) {
    GameObject* go = Create("Sun");
    go->transform().SetRotation(Euler(euler));
    return go->AddComponent<DirectionalLight>();
  }
  void Gather() { gatherer.Gather(*scene, 540, 960, frame); }
  static bool Has(const std::vector<MeshInstance>& list, const MeshRenderer* r) {
    return std::any_of(list.begin(), list.end(), [&](const MeshInstance& m) { return m.renderer == r; });
  }
  bool Drawn(const MeshRenderer* r) const { return Has(frame.opaque, r) || Has(frame.transparent, r); }

  FrameGatherer gatherer;
  FrameData frame;
};

TEST_F(FrameTest, DrawsEnabledRenderersOnActiveObjectsInView) {
  MakeCamera({0, 0, -10}, {0, 0, 0});
  MeshRenderer* shown = MakeMesh("shown", {0, 0, 0});
  MeshRenderer* inactive = MakeMesh("inactive", {0, 0, 0});
  inactive->gameObject().SetActive(false);
  MeshRenderer* disabled = MakeMesh("disabled", {0, 0, 0});
  disabled->SetEnabled(false);
  MeshRenderer* noMesh = MakeMesh("no mesh", {0, 0, 0});
  noMesh->mesh = nullptr;
  MeshRenderer* empty = MakeMesh("no triangles", {0, 0, 0}, {1, 1, 1, 1}, std::make_shared<Mesh>());
  MeshRenderer* faded = MakeMesh("alpha 0", {0, 0, 0}, {1, 1, 1, 0});
  MeshRenderer* behind = MakeMesh("behind the camera", {0, 0, -20});
  MeshRenderer* aside = MakeMesh("far to the side", {50, 0, 0});
  MeshRenderer* edge = MakeMesh("centre just out, edge in", {3.6f, 0, 0});
  MeshRenderer* child = MakeMesh("under an inactive parent", {0, 0, 0});
  child->transform().SetParent(&inactive->transform());
  Gather();
  EXPECT_TRUE(Drawn(shown));
  EXPECT_TRUE(Drawn(edge));
  for (const MeshRenderer* r : {inactive, disabled, noMesh, empty, faded, behind, aside, child})
    EXPECT_FALSE(Drawn(r)) << r->gameObject().name();
}

TEST_F(FrameTest, TransparentFarthestFirstAndOpaqueGroupedByMesh) {
  MakeCamera({0, 0, -10}, {0, 0, 0});
  MeshRenderer* mid = MakeMesh("mid", {0, 0, 2}, {1, 1, 1, 0.5f});
  MeshRenderer* nearest = MakeMesh("near", {0, 0, -2}, {1, 1, 1, 0.5f});
  MeshRenderer* farthest = MakeMesh("far", {0, 0, 6}, {1, 1, 1, 0.5f});
  auto sphere = Meshes::IcoSphere(1);
  for (int i = 0; i < 3; ++i) {
    MakeMesh("cube", {float(i), 0, 0});
    MakeMesh("sphere", {float(i), 1, 0}, {1, 1, 1, 1}, sphere);
  }
  Gather();
  ASSERT_EQ(frame.transparent.size(), 3u);
  EXPECT_EQ(frame.transparent[0].renderer, farthest);
  EXPECT_EQ(frame.transparent[1].renderer, mid);
  EXPECT_EQ(frame.transparent[2].renderer, nearest);
  ASSERT_EQ(frame.opaque.size(), 6u);
  int changes = 0;
  for (size_t i = 1; i < frame.opaque.size(); ++i)
    changes += frame.opaque[i].renderer->mesh != frame.opaque[i - 1].renderer->mesh;
  EXPECT_EQ(changes, 1) << "instances of one mesh sit together";
}

TEST_F(FrameTest, NoCameraDrawsNothingAndNoSunMeansNoShadows) {
  MakeMesh("cube", {0, 0, 0});
  MakeSun({50, 0, 0});
  Gather();
  EXPECT_FALSE(frame.hasCamera);
  EXPECT_TRUE(frame.opaque.empty());
  EXPECT_FALSE(frame.shadows);

  Restart();
  MakeCamera({0, 0, -10}, {0, 0, 0});
  MakeMesh("cube", {0, 0, 0});
  Gather();
  EXPECT_FALSE(frame.hasSun);
  EXPECT_FALSE(frame.shadows);
  EXPECT_EQ(frame.opaque.size(), 1u);
}

// The camera looks down on the ground; every ground point it sees within the
// shadow distance must fall inside the sun's box, whichever way it faces.
TEST_F(FrameTest, ShadowBoxCoversTheVisibleGroundAndKeepsItsSizeAsTheCameraTurns) {
  MakeSun({50, 30, 0});
  Camera* camera = MakeCamera({0, 10, -8}, {0, 0, 3});
  MakeMesh("caster", {0, 0.5f, 0});
  float firstWidth = 0;
  for (float yaw : {0.f, 37.f, 90.f}) {
    SCOPED_TRACE(yaw);
    camera->transform().SetRotation(Euler({40, yaw, 0}));
    Gather();
    ASSERT_TRUE(frame.shadows);
    const glm::mat4 inverse = glm::inverse(frame.lightViewProjection);
    const float width =
        glm::length(glm::vec3(inverse * glm::vec4(1, 0, 0, 1)) - glm::vec3(inverse * glm::vec4(-1, 0, 0, 1)));
    if (firstWidth == 0) firstWidth = width;
    EXPECT_NEAR(width, firstWidth, 1e-3f);
    for (float sx : {0.f, 270.f, 539.f})
      for (float sy : {0.f, 480.f, 959.f}) {
        const Ray ray = camera->ScreenPointToRay({sx, sy});
        if (ray.direction.y >= 0) continue;
        const glm::vec3 ground = ray.GetPoint(-ray.origin.y / ray.direction.y);
        if (glm::dot(ground - ray.origin, camera->transform().forward()) > frame.settings.shadowDistance) continue;
        const glm::vec4 clip = frame.lightViewProjection * glm::vec4(ground, 1);
        EXPECT_LE(std::abs(clip.x), 1.f) << sx << "," << sy;
        EXPECT_LE(std::abs(clip.y), 1.f) << sx << "," << sy;
        EXPECT_LE(std::abs(clip.z), 1.f) << sx << "," << sy;
      }
  }
}

TEST_F(FrameTest, CastersReachBeyondTheViewButStayInsideTheSunsBox) {
  MakeSun({60, 0, 0});
  MakeCamera({0, 10, -8}, {0, 0, 3});
  // High above the view; the sun throws its shadow onto ground the camera sees.
  MeshRenderer* behind = MakeMesh("above the view, shading it", {0, 25, -3});
  MeshRenderer* far = MakeMesh("far off", {500, 0, 0});
  MeshRenderer* glass = MakeMesh("transparent", {0, 0.5f, 0}, {1, 1, 1, 0.5f});
  MeshRenderer* noCast = MakeMesh("casts none", {0, 0.5f, 1});
  noCast->material.castShadows = false;
  MeshRenderer* inView = MakeMesh("in view", {1, 0.5f, 2});
  Gather();
  EXPECT_FALSE(Drawn(behind));
  EXPECT_TRUE(Has(frame.casters, behind));
  EXPECT_TRUE(Has(frame.casters, inView));
  for (const MeshRenderer* r : {far, glass, noCast}) EXPECT_FALSE(Has(frame.casters, r)) << r->gameObject().name();
  const glm::vec4 clip = frame.lightViewProjection * glm::vec4(behind->transform().position(), 1);
  EXPECT_GE(clip.z, -1.f) << "the box reaches back toward the sun to hold the caster";
}

}  // namespace
