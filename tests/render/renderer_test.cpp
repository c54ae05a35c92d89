// The renderer on Mesa's software GL through a surfaceless EGL context (no
// display needed), once with desktop GL 3.3 core and once with OpenGL ES 3.0.
// Each test builds a tiny scene, renders a frame and reads pixels back.
#include "render/renderer.h"

#include <epoxy/egl.h>
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/light.h"
#include "platform/log.h"
#include "platform/mesh.h"
#include "platform/particles.h"
#include "platform/sprites.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "render/render_system.h"
#include "support/AllocationCounter.h"
#include "support/SceneFixture.h"

using testing_support::g_newAllocations;

// Mesa's software driver keeps a few allocations of its own (its LLVM JIT)
// until the process ends; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libLLVM\nleak:libgallium\nleak:swrast_dri\nleak:libEGL_mesa\nleak:libglapi\n";
}

using namespace platform;

namespace {

constexpr int kSize = 96;  // the target is kSize × kSize pixels
constexpr float kTolerance = 0.025f;

// A GL context without any window or display (Mesa's surfaceless platform).
// The display stays initialised for the whole process: terminating it would
// unload the driver, and with it the names of its frames in leak reports.
class GlContext {
 public:
  bool Open(GlApi api, std::string& why) {
    static EGLDisplay display = [] {
      EGLDisplay d = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
      EGLint major = 0, minor = 0;
      return d && eglInitialize(d, &major, &minor) ? d : EGL_NO_DISPLAY;
    }();
    display_ = display;
    if (display_ == EGL_NO_DISPLAY) {
      why = "no surfaceless EGL display (Mesa's libegl-mesa0)";
      return false;
    }
    const bool es = api == GlApi::GLES30;
    eglBindAPI(es ? EGL_OPENGL_ES_API : EGL_OPENGL_API);
    const EGLint gl[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    const EGLint gles[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    context_ = eglCreateContext(display_, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, es ? gles : gl);
    if (!context_ || !eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
      why = "no GL context (EGL error " + std::to_string(eglGetError()) + ")";
      return false;
    }
    return true;
  }
  ~GlContext() {
    if (display_ == EGL_NO_DISPLAY) return;
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_) eglDestroyContext(display_, context_);
  }

 private:
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
};

// A square in the XY plane, clockwise as seen from -Z (the side a camera
// looking along +Z sees), or the other way round when `reversed`.
std::shared_ptr<Mesh> Square(bool reversed = false) {
  auto m = std::make_shared<Mesh>();
  m->positions = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
  m->indices = reversed ? std::vector<uint32_t>{0, 2, 1, 0, 3, 2} : std::vector<uint32_t>{0, 1, 2, 0, 2, 3};
  return m;
}

glm::vec3 Lambert(glm::vec3 albedo, glm::vec3 ambient, glm::vec3 sun, float facing, float ny = 1) {
  return albedo * (ambient * (0.8f + 0.2f * ny) + sun * facing);
}

class RendererTest : public testing_support::SceneFixture, public ::testing::WithParamInterface<GlApi> {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(gl_.Open(GetParam(), why)) << why;
    auto renderer = std::make_unique<Renderer>();
    std::string error;
    ASSERT_TRUE(renderer->Init(GetParam(), &error)) << error;
    renderer_ = renderer.get();
    scene->GetSystem<RenderSystem>().Attach(std::move(renderer));
    Screen& screen = Screen::Of(*scene);
    screen.width = screen.height = kSize;
    RenderSettings& look = RenderSettings::Of(*scene);
    look.skyColor = {0, 0, 0, 1};
    look.fog = false;
  }
  // The scene (and with it the renderer) goes while the context is still current.
  void TearDown() override { scene.reset(); }

  Camera* MakeCamera(glm::vec3 position, glm::vec3 target, glm::vec3 up = {0, 1, 0}, float fov = 60) {
    GameObject* go = Create("Camera");
    auto* camera = go->AddComponent<Camera>();
    camera->SetPixelSize(kSize, kSize);
    camera->fieldOfView = fov;
    go->transform().SetPosition(position);
    go->transform().LookAt(target, up);
    return camera;
  }
  DirectionalLight* MakeSun(glm::vec3 euler, glm::vec3 color = {0.6f, 0.6f, 0.6f}) {
    GameObject* go = Create("Sun");
    auto* sun = go->AddComponent<DirectionalLight>();
    sun->color = color;
    sun->intensity = 1;
    go->transform().SetRotation(Euler(euler));
    return sun;
  }
  MeshRenderer* MakeMesh(std::shared_ptr<const Mesh> mesh, glm::vec4 color, glm::vec3 position,
                         glm::vec3 scale = {1, 1, 1}) {
    GameObject* go = Create("Mesh");
    auto* r = go->AddComponent<MeshRenderer>(std::move(mesh), color);
    go->transform().SetPosition(position);
    go->transform().SetLocalScale(scale);
    return r;
  }
  // Renders one frame and keeps its pixels.
  void Draw() {
    Frames(1);
    ASSERT_TRUE(renderer_->ReadPixels(pixels_));
  }
  // Pixel colour 0..1 at (x, y) pixels, origin bottom left (as screen points are).
  glm::vec3 At(float x, float y) const {
    const int px = std::clamp(int(x), 0, kSize - 1), py = std::clamp(int(y), 0, kSize - 1);
    const uint8_t* p = &pixels_[(size_t(kSize - 1 - py) * kSize + size_t(px)) * 4];
    return glm::vec3(p[0], p[1], p[2]) / 255.f;
  }
  glm::vec3 AtWorld(const Camera& camera, glm::vec3 world) const {
    const glm::vec3 s = camera.WorldToScreenPoint(world);
    return At(s.x, s.y);
  }
  glm::vec3 Center() const { return At(kSize / 2, kSize / 2); }
  int CountNear(glm::vec3 color, float tolerance = 0.1f) const {
    int n = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        if (glm::all(glm::lessThan(glm::abs(At(float(x), float(y)) - color), glm::vec3(tolerance)))) ++n;
    return n;
  }

  Renderer* renderer_ = nullptr;
  std::vector<uint8_t> pixels_;

 private:
  GlContext gl_;
};

// Colours agree within the tolerance in every channel.
::testing::AssertionResult SameColor(glm::vec3 actual, glm::vec3 expected) {
  if (glm::all(glm::lessThanEqual(glm::abs(actual - expected), glm::vec3(kTolerance))))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << actual.r << ", " << actual.g << ", " << actual.b << "), want ("
                                       << expected.r << ", " << expected.g << ", " << expected.b << ")";
}
#define EXPECT_COLOR(actual, expected) EXPECT_TRUE(SameColor((actual), (expected)))

INSTANTIATE_TEST_SUITE_P(Apis, RendererTest, ::testing::Values(GlApi::GL33Core, GlApi::GLES30),
                         [](const auto& info) { return info.param == GlApi::GL33Core ? "GL33" : "GLES30"; });

TEST_P(RendererTest, ClearsToTheSkyWithoutACamera) {
  RenderSettings::Of(*scene).skyColor = {0.2f, 0.4f, 0.6f, 1};
  MakeMesh(Meshes::Cube(), {1, 0, 0, 1}, {0, 0, 0});
  Draw();
  EXPECT_COLOR(Center(), glm::vec3(0.2f, 0.4f, 0.6f));
  EXPECT_EQ(renderer_->stats().meshInstances, 0);
}

TEST_P(RendererTest, FrontFacesAreClockwiseAndBackFacesCulled) {
  MakeCamera({0, 0, -5}, {0, 0, 0});
  MeshRenderer* square = MakeMesh(Square(), {1, 0, 0, 1}, {0, 0, 0}, {3, 3, 1});
  square->material.unlit = true;
  Draw();
  EXPECT_COLOR(Center(), glm::vec3(1, 0, 0));

  square->mesh = Square(/*reversed=*/true);
  Draw();
  EXPECT_COLOR(Center(), glm::vec3(0));
}

// A ground plane seen from above at an angle, lit by a sun straight overhead.
TEST_P(RendererTest, LightsWithSunAmbientEmissionAndUnlit) {
  const glm::vec3 albedo(0.5f, 0.6f, 0.4f), ambient(0.3f, 0.3f, 0.35f), sunColor(0.6f, 0.55f, 0.5f);
  struct Case {
    const char* name;
    bool sun;
    float emission;
    bool unlit;
    glm::vec3 expected;
  };
  const glm::vec3 lit = Lambert(albedo, ambient, sunColor, 1);
  const Case cases[] = {
      {"sun and ambient", true, 0, false, lit},
      {"ambient only", false, 0, false, Lambert(albedo, ambient, {0, 0, 0}, 1)},
      {"unlit", true, 0, true, albedo},
      {"full emission", true, 1, false, albedo},
      {"half emission", true, 0.5f, false, glm::mix(lit, albedo, 0.5f)},
  };
  RenderSettings::Of(*scene).ambientColor = ambient;
  MakeCamera({0, 6, -6}, {0, 0, 0});
  DirectionalLight* sun = MakeSun({90, 0, 0}, sunColor);
  MeshRenderer* ground = MakeMesh(Meshes::Plane(), glm::vec4(albedo, 1), {0, 0, 0}, {20, 1, 20});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sun->SetEnabled(c.sun);
    ground->material.emission = c.emission;
    ground->material.unlit = c.unlit;
    Draw();
    EXPECT_COLOR(Center(), c.expected);
  }
}

// A cube floats over the ground; the sun comes in at 60° from the horizon.
TEST_P(RendererTest, SunCastsShadowsWhereItShould) {
  const glm::vec3 albedo(0.8f), ambient(0.2f), sunColor(0.7f);
  const float facing = std::sin(glm::radians(60.f));
  const glm::vec3 lit = Lambert(albedo, ambient, sunColor, facing);
  RenderSettings::Of(*scene).ambientColor = ambient;
  DirectionalLight* sun = MakeSun({60, 0, 0}, sunColor);
  sun->shadowStrength = 0.8f;
  const glm::vec3 shaded = Lambert(albedo, ambient, sunColor * 0.2f, facing);
  MakeMesh(Meshes::Plane(), glm::vec4(albedo, 1), {0, 0, 0}, {30, 1, 30});
  MeshRenderer* cube = MakeMesh(Meshes::Cube(), {1, 0, 0, 1}, {0, 2, 0});
  // The sun travels (0, -sin 60°, cos 60°): the cube's centre shades the ground 2 / tan 60° further on.
  const glm::vec3 shadowSpot(0, 0, 2 / std::tan(glm::radians(60.f)));
  const glm::vec3 litSpot(0, 0, -2);
  Camera* camera = MakeCamera({0, 15, 0.5f}, {0, 0, 0.5f}, {0, 0, 1});

  struct Case {
    const char* name;
    bool shadows;
    bool casts;
    float alpha;
    glm::vec3 atShadowSpot;
  };
  const Case cases[] = {
      {"casting", true, true, 1, shaded},
      {"sun without shadows", false, true, 1, lit},
      {"renderer that casts none", true, false, 1, lit},
      {"transparent renderer", true, true, 0.5f, lit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sun->shadows = c.shadows;
    cube->material.castShadows = c.casts;
    cube->material.color.a = c.alpha;
    Draw();
    EXPECT_COLOR(AtWorld(*camera, shadowSpot), c.atShadowSpot);
    EXPECT_COLOR(AtWorld(*camera, litSpot), lit);
  }
}

TEST_P(RendererTest, CasterOutsideTheViewStillShadesWhatIsInIt) {
  RenderSettings::Of(*scene).ambientColor = glm::vec3(0.2f);
  MakeSun({60, 0, 0}, glm::vec3(0.7f))->shadowStrength = 1;
  MakeMesh(Meshes::Plane(), {0.8f, 0.8f, 0.8f, 1}, {0, 0, 0}, {30, 1, 30});
  MakeMesh(Meshes::Cube(), {1, 0, 0, 1}, {0, 4, 0});
  const float spot = 4 / std::tan(glm::radians(60.f));
  // A narrow view straight down onto the shadow: the cube is not in it.
  MakeCamera({0, 15, spot}, {0, 0, spot}, {0, 0, 1}, 3);
  Draw();
  EXPECT_EQ(renderer_->stats().meshInstances, 1) << "only the ground is in view";
  EXPECT_COLOR(Center(), glm::vec3(0.8f * 0.2f));
}

// Two pairs of half-transparent squares, one in front of the other: the left
// pair is made near one first, the right pair far one first.
// Shadows of settled casters come from the cached map and the movers' from
// their own: after each change the frame must match what a new renderer,
// which has nothing settled yet and draws every caster afresh, makes of the
// same scene. A stale map (a caster gone or moved, the camera or the sun
// moved) shows as a shadow where there is none or none where there is one.
TEST_P(RendererTest, SettledShadowsLookTheSameAsShadowsDrawnAfresh) {
  RenderSettings& look = RenderSettings::Of(*scene);
  look.ambientColor = glm::vec3(0.2f);
  look.shadowDistance = 15;  // a narrow box: a pan of a few units leaves the settled map's margin
  DirectionalLight* sun = MakeSun({55, 20, 0}, glm::vec3(0.7f));
  sun->shadowStrength = 1;
  MakeMesh(Meshes::Plane(), {0.8f, 0.8f, 0.8f, 1}, {0, 0, 0}, {60, 1, 60});
  MeshRenderer* tower = MakeMesh(Meshes::Cube(), {1, 0, 0, 1}, {-2, 1, 1}, {1, 2, 1});
  MeshRenderer* rock = MakeMesh(Meshes::IcoSphere(1), {0.5f, 0.5f, 0.5f, 1}, {2, 0.5f, 1});
  MeshRenderer* walker = MakeMesh(Meshes::Cube(), {0, 0, 1, 1}, {-3, 0.4f, -3}, {0.6f, 0.8f, 0.6f});
  Camera* camera = MakeCamera({0, 9, -7}, {0, 0, 0});
  auto walk = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      walker->transform().SetPosition(walker->transform().position() + glm::vec3(0.05f, 0, 0));
      Frames(1);
    }
  };
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"all but the walker settled", [] {}},
      {"the walker jumped",
       [&] {
         walker->transform().SetPosition({1, 0.4f, -1});
       }},
      {"a settled caster moved",
       [&] {
         tower->transform().SetPosition({-1, 1, 0});
       }},
      {"a settled caster disabled", [&] { rock->SetEnabled(false); }},
      {"a settled caster back", [&] { rock->SetEnabled(true); }},
      {"the camera panned a little",
       [&] {
         camera->transform().SetPosition({0.3f, 9, -7});
       }},
      {"the camera panned past the margin",
       [&] {
         camera->transform().SetPosition({4, 9, -6});
       }},
      {"the sun turned",
       [&] {
         sun->transform().SetRotation(Euler({50, 35, 0}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    walk(int(FrameGatherer::kSettleFrames) + 2);
    c.change();
    walk(1);
    EXPECT_GT(renderer_->stats().shadowCasters, 0) << "the walker";
    ASSERT_TRUE(renderer_->ReadPixels(pixels_));
    Renderer fresh;
    std::string error;
    ASSERT_TRUE(fresh.Init(GetParam(), &error)) << error;
    fresh.Render(*scene);
    EXPECT_EQ(fresh.stats().settledCasters, 0);
    std::vector<uint8_t> expected;
    ASSERT_TRUE(fresh.ReadPixels(expected));
    int differ = 0, dark = 0;
    for (size_t i = 0; i < pixels_.size(); ++i) differ += std::abs(int(pixels_[i]) - int(expected[i])) > 2;
    for (size_t i = 0; i < expected.size(); i += 4)  // the ground in shadow: grey, about 0.16
      dark += std::all_of(&expected[i], &expected[i + 3], [](uint8_t v) { return v > 25 && v < 60; });
    EXPECT_EQ(differ, 0);
    EXPECT_GT(dark, 20) << "shadows in view";
  }
  EXPECT_GT(renderer_->stats().settledCasters, 0);
}

TEST_P(RendererTest, TransparentMeshesBlendFarthestFirst) {
  Camera* camera = MakeCamera({0, 0, -5}, {0, 0, 0});
  const glm::vec4 red(1, 0, 0, 0.5f), blue(0, 0, 1, 0.5f);
  auto make = [&](glm::vec4 color, float x, float z) {
    MakeMesh(Square(), color, {x, 0, z}, {1.5f, 1.5f, 1})->material.unlit = true;
  };
  make(red, -1, 0);
  make(blue, -1, 1);
  make(blue, 1, 1);
  make(red, 1, 0);
  Draw();
  // Blue over black, then red over that.
  const glm::vec3 expected(0.5f, 0, 0.25f);
  EXPECT_COLOR(AtWorld(*camera, {-1, 0, 0}), expected);
  EXPECT_COLOR(AtWorld(*camera, {1, 0, 0}), expected);
}

TEST_P(RendererTest, FogFadesTowardTheSkyWithDistance) {
  struct Case {
    float start, end;
    float weight;  // of the sky colour
  };
  const Case cases[] = {{100, 200, 0}, {0, 100, 0.5f}, {10, 20, 1}};
  RenderSettings& look = RenderSettings::Of(*scene);
  look.skyColor = {0, 0, 1, 1};
  look.fog = true;
  MakeCamera({0, 0, -50}, {0, 0, 0});
  MakeMesh(Square(), {1, 0, 0, 1}, {0, 0, 0}, {200, 200, 1})->material.unlit = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    look.fogStart = c.start;
    look.fogEnd = c.end;
    Draw();
    EXPECT_COLOR(Center(), glm::mix(glm::vec3(1, 0, 0), glm::vec3(0, 0, 1), c.weight));
  }
}

TEST_P(RendererTest, VertexColoursMultiplyAndAnEditShowsAfterAVersionBump) {
  MakeCamera({0, 0, -5}, {0, 0, 0});
  auto mesh = Square();
  mesh->colors.assign(4, {1, 0, 0, 1});
  MakeMesh(mesh, {1, 1, 1, 1}, {0, 0, 0}, {3, 3, 1})->material.unlit = true;
  Draw();
  EXPECT_COLOR(Center(), glm::vec3(1, 0, 0));
  const uint64_t uploads = renderer_->meshes().uploads();
  Draw();
  EXPECT_EQ(renderer_->meshes().uploads(), uploads) << "an unchanged mesh is not uploaded again";

  mesh->colors.assign(4, {0, 1, 0, 1});
  ++mesh->version;
  Draw();
  EXPECT_COLOR(Center(), glm::vec3(0, 1, 0));
}

TEST_P(RendererTest, MeshWithIndicesPastItsVerticesIsReportedOnceAndNotDrawn) {
  MakeCamera({0, 0, -5}, {0, 0, 0});
  auto bad = Square();
  bad->indices.push_back(0);
  bad->indices.push_back(1);
  bad->indices.push_back(99);
  MakeMesh(bad, {1, 0, 0, 1}, {0, 0, 0}, {3, 3, 1})->material.unlit = true;
  LogCapture log;
  for (int i = 0; i < 3; ++i) Draw();
  EXPECT_EQ(log.Count(LogLevel::Error, "index 99"), 1);
  EXPECT_COLOR(Center(), glm::vec3(0));
}

TEST_P(RendererTest, ParticlesDrawAsCameraFacingSquares) {
  Camera* camera = MakeCamera({0, 0, -5}, {0, 0, 0});
  GameObject* go = Create("Sparks");
  go->transform().SetPosition({1, 0.5f, 0});
  auto* sparks = go->AddComponent<ParticleSystem>();
  sparks->shape = ParticleShape::Point;
  sparks->rateOverTime = 0;
  sparks->bursts = {{0, 1}};
  sparks->startSpeed = {0, 0};
  sparks->startSize = {1, 1};
  sparks->startLifetime = {100, 100};
  sparks->startColor = {0, 1, 0, 1};
  Draw();
  ASSERT_EQ(renderer_->stats().particles, 1);
  EXPECT_COLOR(AtWorld(*camera, {1, 0.5f, 0}), glm::vec3(0, 1, 0));
  EXPECT_TRUE(SameColor(AtWorld(*camera, {1, 0.5f + 0.4f, 0}), glm::vec3(0, 1, 0))) << "inside the square's edge";
  EXPECT_TRUE(SameColor(AtWorld(*camera, {1, 0.5f + 0.7f, 0}), glm::vec3(0))) << "outside it";
}

TEST_P(RendererTest, WorldLabelsDrawTheirGlyphsInTheWorld) {
  std::string error;
  ASSERT_TRUE(GlyphAtlas::Shared().EnsureLoaded(&error)) << error;
  Camera* camera = MakeCamera({0, 0, -5}, {0, 0, 0});
  GameObject* go = Create("Label");
  go->transform().SetPosition({0, 1.2f, 0});
  auto* label = go->AddComponent<WorldText>();
  label->SetText("HH");
  label->fontSize = 1.2f;
  label->color = {1, 1, 0, 1};
  // A wall right behind the label's top half hides nothing: labels are drawn after the world.
  MakeMesh(Square(), {0, 0, 1, 1}, {0, 0, 0.5f}, {2, 2, 1})->material.unlit = true;
  Draw();
  const int yellow = CountNear({1, 1, 0});
  EXPECT_GT(yellow, 20);
  EXPECT_TRUE(SameColor(AtWorld(*camera, {0, -0.5f, 0.5f}), glm::vec3(0, 0, 1))) << "below the label: the wall";

  // In front of the label, an opaque wall hides it (labels test depth).
  MakeMesh(Square(), {0, 0, 1, 1}, {0, 1.2f, -1}, {4, 3, 1})->material.unlit = true;
  Draw();
  EXPECT_EQ(CountNear({1, 1, 0}), 0);
}

TEST_P(RendererTest, CanvasesDrawOnTopInSortingOrderAndClip) {
  MakeCamera({0, 0, -5}, {0, 0, 0});
  MakeMesh(Square(), {0, 0, 1, 1}, {0, 0, 0}, {10, 10, 1})->material.unlit = true;
  auto canvas = [&](int order) {
    GameObject* go = Create("Canvas");
    go->SetLayer(Layers::NameToLayer("UI"));
    auto* c = go->AddComponent<Canvas>();
    c->sortingOrder = order;
    return go;
  };
  auto image = [&](GameObject* parent, glm::vec2 center, glm::vec2 size, glm::vec4 color) {
    GameObject* go = Create("Image", &parent->transform());
    RectTransform& rt = RectTransform::Of(*go);
    rt.SetAnchors({0, 0}, {0, 0});
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(center);
    auto* img = go->AddComponent<Image>();
    img->color = color;
    return go;
  };
  GameObject* top = canvas(5);
  GameObject* bottom = canvas(1);
  image(bottom, {30, 70}, {40, 40}, {1, 0, 0, 1});
  image(top, {40, 70}, {20, 20}, {0, 1, 0, 1});
  // A mask over the left half of a wide strip clips it there.
  GameObject* mask = image(bottom, {24, 20}, {48, 30}, {0, 0, 0, 0});
  mask->AddComponent<RectMask2D>();
  GameObject* strip = image(mask, {0, 0}, {96, 10}, {1, 1, 1, 1});
  RectTransform::Of(*strip).SetAnchors({0, 0.5f}, {0, 0.5f});
  RectTransform::Of(*strip).SetPivot({0, 0.5f});
  Draw();
  EXPECT_TRUE(SameColor(At(15, 70), glm::vec3(1, 0, 0))) << "the lower canvas's image over the world";
  EXPECT_TRUE(SameColor(At(40, 70), glm::vec3(0, 1, 0))) << "the higher canvas on top";
  EXPECT_TRUE(SameColor(At(10, 20), glm::vec3(1))) << "inside the mask";
  EXPECT_TRUE(SameColor(At(70, 20), glm::vec3(0, 0, 1))) << "outside it: the world shows";
  EXPECT_TRUE(SameColor(At(5, 90), glm::vec3(0, 0, 1))) << "no UI here";
}

// A world-space canvas (a sign) stands in the scene: seen through the
// camera, hidden by what is in front of it.
TEST_P(RendererTest, WorldSpaceCanvasesDrawInTheWorld) {
  Camera* camera = MakeCamera({0, 0, -5}, {0, 0, 0});
  GameObject* signObject = Create("Sign");
  auto* sign = signObject->AddComponent<Canvas>();
  sign->SetWorldSize({100, 100}, {2, 2});
  signObject->transform().SetPosition({1, 0, 0});
  GameObject* face = Create("Face", &signObject->transform());
  RectTransform::Of(*face).Stretch();
  face->AddComponent<Image>()->color = {1, 0, 1, 1};
  Draw();
  EXPECT_COLOR(AtWorld(*camera, {1, 0, 0}), glm::vec3(1, 0, 1));
  EXPECT_COLOR(AtWorld(*camera, {-1, 0, 0}), glm::vec3(0));

  MakeMesh(Square(), {0, 1, 0, 1}, {1, 0, -1}, {3, 3, 1})->material.unlit = true;
  Draw();
  EXPECT_COLOR(AtWorld(*camera, {1, 0, 0}), glm::vec3(0, 1, 0));
}

TEST_P(RendererTest, TargetFollowsTheScreenSize) {
  MakeCamera({0, 0, -5}, {0, 0, 0})->SetPixelSize(48, 32);
  MakeMesh(Square(), {1, 0, 0, 1}, {0, 0, 0}, {1, 1, 1})->material.unlit = true;
  Screen& screen = Screen::Of(*scene);
  screen.width = 48;
  screen.height = 32;
  Frames(1);
  ASSERT_TRUE(renderer_->ReadPixels(pixels_));
  EXPECT_EQ(renderer_->width(), 48);
  EXPECT_EQ(renderer_->height(), 32);
  ASSERT_EQ(pixels_.size(), 48u * 32u * 4u);
  const uint8_t* centre = &pixels_[(16u * 48u + 24u) * 4u];
  EXPECT_EQ(centre[0], 255);
  EXPECT_EQ(pixels_[0], 0) << "the corner shows the sky";
}

TEST_P(RendererTest, SteadyFramesAllocateNothing) {
  std::string error;
  ASSERT_TRUE(GlyphAtlas::Shared().EnsureLoaded(&error)) << error;
  MakeCamera({0, 6, -6}, {0, 0, 0});
  MakeSun({50, 30, 0});
  MakeMesh(Meshes::Plane(), {0.5f, 0.6f, 0.4f, 1}, {0, 0, 0}, {20, 1, 20});
  for (int i = 0; i < 5; ++i) MakeMesh(Meshes::Cube(), {1, 0.5f, 0, 1}, {float(i) - 2, 0.5f, 0});
  MakeMesh(Meshes::Cube(), {0, 0.5f, 1, 0.5f}, {0, 0.5f, 2});
  GameObject* smoke = Create("Smoke");
  smoke->AddComponent<ParticleSystem>()->rateOverTime = 50;
  Create("Label")->AddComponent<WorldText>()->SetText("label");
  GameObject* canvas = Create("Canvas");
  canvas->AddComponent<Canvas>();
  GameObject* button = Create("Button", &canvas->transform());
  button->AddComponent<Image>()->sprite = Sprites::Get("button");
  GameObject* text = Create("Text", &button->transform());
  text->AddComponent<Text>()->SetText("Tap");
  Frames(10);
  // Render again inside the last frame: the same work, with every buffer grown already.
  Renderer& renderer = *renderer_;
  renderer.Render(*scene);
  // The renderer's own allocations: Mesa's software driver allocates inside its draw calls.
  const long before = g_newAllocations.load();
  renderer.Render(*scene);
  EXPECT_EQ(g_newAllocations.load() - before, 0);
  EXPECT_GT(renderer.stats().shadowCasters, 0);
  EXPECT_GT(renderer.stats().particles, 0);
  EXPECT_GT(renderer.stats().quads, 0);
}

}  // namespace
