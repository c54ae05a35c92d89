// What a frame draws, decided on the CPU: visibility, order and the sun's shadow box.
#include "render/frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/camera.h"
#include "platform/light.h"
#include "platform/mesh.h"
#include "support/SceneFixture.h"

using namespace platform;

namespace {

// Builds small scenes, runs the gatherer over them and checks the lists, flags and light matrix it
// leaves in one FrameData; no GL context is used. Tests set up a camera, a sun and meshes through
// the helpers, call Gather, then look renderers up by pointer. The gatherer and the frame outlive
// a single Gather, so what one call remembers, such as how long a caster has kept still, shapes
// the next. A change to the scene shows in the frame only after another Gather.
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
  // The size repeats the 540 × 960 that MakeCamera gives the camera; change both together.
  void Gather() { gatherer.Gather(*scene, 540, 960, frame); }
  // Compares addresses and never reads through r, so the table of cases below can ask about a cube
  // it has just destroyed.
  static bool Has(const std::vector<MeshInstance>& list, const MeshRenderer* r) {
    return std::any_of(list.begin(), list.end(), [&](const MeshInstance& m) { return m.renderer == r; });
  }
  // Casters don't count: a renderer that only throws a shadow into the view is not drawn.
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
  // The view is narrow (540 / 960 = 0.5625), so at 10 units away this cube's centre lies outside
  // while its left side is still inside. Culling by the centre alone would lose it.
  MeshRenderer* edge = MakeMesh("centre just out, edge in", {3.6f, 0, 0});
  MeshRenderer* child = MakeMesh("under an inactive parent", {0, 0, 0});
  // The child is itself active and enabled; only its parent's state can hide it.
  child->transform().SetParent(&inactive->transform());
  Gather();
  EXPECT_TRUE(Drawn(shown));
  EXPECT_TRUE(Drawn(edge));
  for (const MeshRenderer* r : {inactive, disabled, noMesh, empty, faded, behind, aside, child})
    EXPECT_FALSE(Drawn(r)) << r->gameObject().name();
}

TEST_F(FrameTest, TransparentFarthestFirstAndOpaqueGroupedByMesh) {
  MakeCamera({0, 0, -10}, {0, 0, 0});
  // From the camera at z = -10 these lie 12, 8 and 16 units away. They are made in an order that
  // is wrong both forwards and backwards, so only a real sort passes.
  MeshRenderer* mid = MakeMesh("mid", {0, 0, 2}, {1, 1, 1, 0.5f});
  MeshRenderer* nearest = MakeMesh("near", {0, 0, -2}, {1, 1, 1, 0.5f});
  MeshRenderer* farthest = MakeMesh("far", {0, 0, 6}, {1, 1, 1, 0.5f});
  auto sphere = Meshes::IcoSphere(1);
  // Cubes and spheres alternate as they are made: left in that order, the six would change mesh
  // five times.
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

  // Starts over without the sun and cube made above, so the single opaque instance counted below
  // is the new cube.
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
    // Replaces the rotation LookAt gave: the pitch stays at 40° and only the yaw turns.
    camera->transform().SetRotation(Euler({40, yaw, 0}));
    Gather();
    ASSERT_TRUE(frame.shadows);
    const glm::mat4 inverse = glm::inverse(frame.lightViewProjection);
    // Takes the box's left and right faces (clip x = -1 and 1) back to the world and measures
    // between them. There is no divide by w, which is right only because a sun's projection is
    // orthographic.
    const float width =
        glm::length(glm::vec3(inverse * glm::vec4(1, 0, 0, 1)) - glm::vec3(inverse * glm::vec4(-1, 0, 0, 1)));
    // Zero means not measured yet, so the first yaw sets the width that the other two must match.
    if (firstWidth == 0) firstWidth = width;
    EXPECT_NEAR(width, firstWidth, 1e-3f);
    for (float sx : {0.f, 270.f, 539.f})
      for (float sy : {0.f, 480.f, 959.f}) {
        const Ray ray = camera->ScreenPointToRay({sx, sy});
        // A level or rising ray never meets the ground ahead of the camera, and a level one would
        // divide by zero below.
        if (ray.direction.y >= 0) continue;
        // Solves origin.y + t * direction.y = 0 for t: from height 10 with direction.y = -0.5, t
        // is 20.
        const glm::vec3 ground = ray.GetPoint(-ray.origin.y / ray.direction.y);
        // The shadow distance is measured as depth along the camera's forward axis, not along the
        // slanted ray.
        if (glm::dot(ground - ray.origin, camera->transform().forward()) > frame.settings.shadowDistance) continue;
        const glm::vec4 clip = frame.lightViewProjection * glm::vec4(ground, 1);
        EXPECT_LE(std::abs(clip.x), 1.f) << sx << "," << sy;
        EXPECT_LE(std::abs(clip.y), 1.f) << sx << "," << sy;
        EXPECT_LE(std::abs(clip.z), 1.f) << sx << "," << sy;
      }
  }
}

TEST_F(FrameTest, CastersReachBeyondTheViewButStayInsideTheSunsBox) {
  // This sun shines down and toward +Z: from (0, 25, -3) its light reaches the ground near z = -3
  // + 25 / tan 60° = 11.4.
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
  // Clip z = -1 is the end of the box nearest the sun. Only the caster's centre is tested.
  const glm::vec4 clip = frame.lightViewProjection * glm::vec4(behind->transform().position(), 1);
  EXPECT_GE(clip.z, -1.f) << "the box reaches back toward the sun to hold the caster";
}

// The gatherer reads the scene's registry of renderers, not its hierarchy:
// each change of a renderer's state must show in the very next gather.
TEST_F(FrameTest, ARendererIsDrawnExactlyWhileItIsEnabledOnAnActiveObject) {
  MakeCamera({0, 0, -10}, {0, 0, 0});
  GameObject* parent = Create("parent");
  MeshRenderer* r = MakeMesh("renderer", {0, 0, 0});
  r->transform().SetParent(&parent->transform());
  const MeshRenderers& registry = scene->GetSystem<MeshRenderers>();
  struct Step {
    const char* name;
    std::function<void()> change;
    bool drawn;
  };
  // The steps build on each other: each starts from the state the last one left, so their order
  // matters. Enabling under an inactive parent must not register the renderer; activating the
  // parent then must.
  const Step steps[] = {
      {"made", [] {}, true},
      {"disabled", [&] { r->SetEnabled(false); }, false},
      {"enabled again", [&] { r->SetEnabled(true); }, true},
      {"its object deactivated", [&] { r->gameObject().SetActive(false); }, false},
      {"its object active again", [&] { r->gameObject().SetActive(true); }, true},
      {"disabled under an inactive parent", [&] { parent->SetActive(false), r->SetEnabled(false); }, false},
      {"enabled under an inactive parent", [&] { r->SetEnabled(true); }, false},
      {"the parent active again", [&] { parent->SetActive(true); }, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    Gather();
    EXPECT_EQ(Drawn(r), step.drawn);
    EXPECT_EQ(registry.count(), step.drawn ? 1u : 0u);
  }

  // Destroyed at the end of the frame it was asked in: drawn until then.
  scene->Destroy(&r->gameObject());
  Gather();
  EXPECT_TRUE(Drawn(r)) << "still there this frame";
  // Lets the frame end, which is when the destruction asked for above takes place.
  Frames(1);
  Gather();
  EXPECT_TRUE(frame.opaque.empty());
  EXPECT_EQ(registry.count(), 0u);

  // A new renderer takes the freed slot; a destroyed component leaves it again.
  MeshRenderer* next = MakeMesh("next", {0, 0, 0});
  Gather();
  EXPECT_TRUE(Drawn(next));
  // Appending instead of reusing the freed slot would make this 2.
  EXPECT_EQ(registry.slots().size(), 1u) << "the slot was reused";
  // Removes the component alone, at once; its object stays and no frame has to pass.
  scene->DestroyImmediate(next);
  Gather();
  EXPECT_TRUE(frame.opaque.empty());
}

// Casters that keep still settle into the cached map; the map is drawn again
// exactly when what it holds or where it lies changes.
class SettledShadowTest : public FrameTest {
 protected:
  // Also called by hand after Restart, so it must set all three pointers anew: the old ones belong
  // to the scene that is gone.
  void SetUp() override {
    sun = MakeSun({50, 30, 0});
    camera = MakeCamera({0, 10, -8}, {0, 0, 3});
    cube = MakeMesh("cube", {0, 0.5f, 0});
    MakeMesh("other", {2, 0.5f, 0});
  }
  // Gathers until the cube has settled and the map was drawn with it.
  void Settle() {
    // Makes kSettleFrames + 2 gathers. The last must come after the one that redrew the map, or
    // settledRedraw would still be set below.
    for (uint32_t i = 0; i <= FrameGatherer::kSettleFrames + 1; ++i) Gather();
    ASSERT_FALSE(frame.settledRedraw) << "a still scene draws the map once";
    ASSERT_TRUE(frame.settledShadows);
    ASSERT_EQ(frame.settledCount, 2u);
    ASSERT_FALSE(Has(frame.casters, cube));
  }
  DirectionalLight* sun = nullptr;
  Camera* camera = nullptr;
  MeshRenderer* cube = nullptr;
};

TEST_F(SettledShadowTest, ACasterSettlesAfterKeepingStillAndTheMapIsDrawnOnce) {
  Gather();
  EXPECT_TRUE(Has(frame.casters, cube)) << "new: a mover";
  int redraws = 0;
  // Runs a few gathers longer than settling takes, so that a needless second redraw would be
  // counted.
  for (uint32_t i = 0; i < FrameGatherer::kSettleFrames + 5; ++i) {
    Gather();
    redraws += frame.settledRedraw;
    if (frame.settledRedraw) {
      EXPECT_TRUE(Has(frame.settledCasters, cube));
      EXPECT_FALSE(Has(frame.casters, cube));
    }
  }
  EXPECT_EQ(redraws, 1) << "once, when both had settled";
  EXPECT_TRUE(frame.settledShadows);
}

TEST_F(SettledShadowTest, TheMapIsDrawnAgainWhenWhatItHoldsOrWhereItLiesChanges) {
  // A copy of its own for the cube: bumping the version of the shared cube mesh would touch the
  // other caster too.
  auto edited = std::make_shared<Mesh>(*Meshes::Cube());
  enum class Cube { Settled, Moving, Gone };  // where the cube's shadow comes from afterwards
  struct Case {
    const char* name;
    std::function<void()> change;
    bool redraw;
    Cube cube;
  };
  // The changes read the cube, sun and camera members when they run, so they act on the objects
  // the latest SetUp made.
  const Case cases[] = {
      {"nothing", [] {}, false, Cube::Settled},
      {"moved",
       [&] {
         cube->transform().SetPosition({0, 0.6f, 0});
       },
       true, Cube::Moving},
      {"set to where it is",
       [&] {
         // The same place SetUp chose: setting a transform to an equal value must not count as
         // moving.
         cube->transform().SetPosition({0, 0.5f, 0});
       },
       false, Cube::Settled},
      {"another mesh", [&] { cube->mesh = Meshes::IcoSphere(1); }, true, Cube::Moving},
      {"its mesh edited", [&] { ++edited->version; }, true, Cube::Moving},
      {"recoloured",
       [&] {
         // Alpha stays 1. A shadow map holds depth, not colour, so only the alpha change further
         // down matters to it.
         cube->material.color = {0.2f, 0.3f, 0.4f, 1};
       },
       false, Cube::Settled},
      {"casts no more", [&] { cube->material.castShadows = false; }, true, Cube::Gone},
      {"turned transparent", [&] { cube->material.color.a = 0.5f; }, true, Cube::Gone},
      {"disabled", [&] { cube->SetEnabled(false); }, true, Cube::Gone},
      {"its object deactivated", [&] { cube->gameObject().SetActive(false); }, true, Cube::Gone},
      {"destroyed", [&] { scene->DestroyImmediate(&cube->gameObject()); }, true, Cube::Gone},
      {"a new caster",
       [&] {
         // A new caster starts among the movers, so the map needn't be redrawn for it yet.
         MakeMesh("new", {1, 0.5f, 1});
       },
       false, Cube::Settled},
      {"camera moved a little",
       [&] {
         camera->transform().SetPosition({0.5f, 10, -7.5f});
       },
       false, Cube::Settled},
      {"camera moved far",
       [&] {
         // The cube is now far outside the sun's box, so it is in neither list, though it never
         // moved.
         camera->transform().SetPosition({300, 10, -8});
       },
       true, Cube::Gone},
      {"sun turned",
       [&] {
         // One degree is enough to make the map stale, but the casters kept still and stay
         // settled.
         sun->transform().SetRotation(Euler({51, 30, 0}));
       },
       true, Cube::Settled},
      {"shadows off for a frame",
       [&] {
         sun->shadows = false;
         // The frame without shadows needs a gather of its own, as the loop gathers only after the
         // change. It makes the cube start over as a mover.
         Gather();
         EXPECT_FALSE(frame.settledShadows);
         sun->shadows = true;
       },
       true, Cube::Moving},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    SetUp();
    // Swapped before settling, since a change of mesh sends a caster back to the movers.
    cube->mesh = edited;
    Settle();
    c.change();
    Gather();
    EXPECT_EQ(frame.settledRedraw, c.redraw);
    // With the check below this tells the three outcomes apart: Moving is in this list, Settled in
    // the other, Gone in neither.
    EXPECT_EQ(Has(frame.casters, cube), c.cube == Cube::Moving);
    if (frame.settledRedraw) {
      EXPECT_EQ(Has(frame.settledCasters, cube), c.cube == Cube::Settled);
    }
  }
}

}  // namespace
