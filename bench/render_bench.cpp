// Renderer costs: the CPU gather per mesh renderer, and whole demo frames on
// Mesa's software GL (surfaceless EGL, no display) at phone sizes.
#include <benchmark/benchmark.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/DemoScene.h"
#include "platform/camera.h"
#include "platform/light.h"
#include "platform/mesh.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "render/frame.h"
#include "render/render_system.h"

using namespace platform;

namespace {

// A grid of `count` cubes (every tenth transparent) under a sun, seen from above.
void BuildGrid(Scene& scene, int count) {
  scene.Build([count](Scene& s) {
    GameObject* camera = s.CreateGameObject("Camera");
    camera->AddComponent<Camera>();
    // The position is set first because LookAt aims from where the camera stands.
    camera->transform().SetPosition({0, 30, -30});
    camera->transform().LookAt({0, 0, 10});
    s.CreateGameObject("Sun")->AddComponent<DirectionalLight>()->transform().SetRotation(Euler({50, 30, 0}));
    // Finds the smallest square grid that holds all cubes: for 1000 it stops at 32, as 31 × 31 is
    // only 961.
    int columns = 1;
    while (columns * columns < count) ++columns;
    for (int i = 0; i < count; ++i) {
      GameObject* go = s.CreateGameObject("Cube");
      // Columns are centred on x and rows run away along z. With 1000 cubes, cube 0 lands at x
      // -16, z 0 and cube 999 at x -9, z 31.
      go->transform().SetPosition({float(i % columns) - columns / 2.f, 0, float(i / columns)});
      go->AddComponent<MeshRenderer>(Meshes::Cube(), glm::vec4(1, 1, 1, i % 10 ? 1.f : 0.5f));
    }
  });
}

void BM_GatherMeshRenderers(benchmark::State& state) {
  auto prefs = Prefs::InMemory();
  Scene scene(prefs.get());
  BuildGrid(scene, int(state.range(0)));
  // The gatherer and the frame outlive the loop, so each iteration fills the same frame object
  // again. The scene is not stepped in between, so the input stays the same.
  FrameGatherer gatherer;
  FrameData frame;
  for (auto _ : state) {
    gatherer.Gather(scene, 540, 960, frame);
    benchmark::DoNotOptimize(frame.opaque.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GatherMeshRenderers)->Arg(100)->Arg(1000)->Arg(10000);

bool MakeContext() {
  // The static runs the set-up once per process. Later calls get the stored answer, a failure
  // included, and rely on the context still being current on this thread.
  static bool made = [] {
    EGLDisplay d = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (!d || !eglInitialize(d, &major, &minor)) return false;
    // Must come before eglCreateContext: EGL's default API is OpenGL ES, and the profile asked for
    // below is desktop OpenGL.
    eglBindAPI(EGL_OPENGL_API);
    const EGLint attributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext c = eglCreateContext(d, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    // No surface is bound for drawing or reading, so there is no window framebuffer to draw into.
    return c && eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, c);
  }();
  return made;
}

// One demo frame (scene step + draw, finished on the GPU) at width × height.
void BM_DemoFrame(benchmark::State& state) {
  if (!MakeContext()) {
    state.SkipWithError("no surfaceless EGL context");
    return;
  }
  const int width = int(state.range(0)), height = int(state.range(1));
  // The scene holds a raw pointer to the preferences, so they are declared first and destroyed
  // last.
  auto prefs = Prefs::InMemory();
  auto scene = std::make_unique<Scene>(prefs.get());
  auto renderer = std::make_unique<Renderer>();
  std::string error;
  // Needs the current context from MakeContext, which is why that check comes first.
  if (!renderer->Init(GlApi::GL33Core, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  scene->GetSystem<RenderSystem>().Attach(std::move(renderer));
  Screen& screen = Screen::Of(*scene);
  screen.width = width;
  screen.height = height;
  oreworks::app::BuildDemoScene(*scene);
  // The camera can only be looked up once the scene has been built, so its size is set here and
  // not beside the screen's.
  Camera::main(*scene)->SetPixelSize(width, height);
  // Ten untimed frames keep the cost of the first frames out of the result.
  for (int i = 0; i < 10; ++i) scene->Step(1.f / 60.f);
  for (auto _ : state) {
    scene->Step(1.f / 60.f);
    // Waits until GL has finished the frame. Without it the timer could stop while drawing is
    // still queued.
    glFinish();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["pixels"] = double(width) * height;
  scene.reset();  // the renderer's GL objects go while the context is current
}
BENCHMARK(BM_DemoFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

// The sun's shadow maps on a small target (so the maps are most of the
// work): a 40 × 40 field of cubes that keep still and range(0) cubes that
// walk every frame. _Ours lets the still ones settle into the cached map;
// _Baseline draws every caster into the map each frame.
void ShadowFrames(benchmark::State& state, bool settling) {
  if (!MakeContext()) {
    state.SkipWithError("no surfaceless EGL context");
    return;
  }
  auto prefs = Prefs::InMemory();
  auto scene = std::make_unique<Scene>(prefs.get());
  auto renderer = std::make_unique<Renderer>();
  std::string error;
  if (!renderer->Init(GlApi::GL33Core, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  // Set while this function still owns the renderer; Attach takes it over two lines down.
  renderer->SetShadowSettling(settling);
  // This reference stays usable after the move, because the object itself stays put and only its
  // owner changes. It must not be used after scene.reset().
  Renderer& drawn = *renderer;
  scene->GetSystem<RenderSystem>().Attach(std::move(renderer));
  Screen& screen = Screen::Of(*scene);
  screen.width = screen.height = 64;
  std::vector<Transform*> walkers;
  scene->Build([&](Scene& s) {
    GameObject* camera = s.CreateGameObject("Camera");
    camera->AddComponent<Camera>()->SetPixelSize(64, 64);
    camera->transform().SetPosition({0, 25, -25});
    camera->transform().LookAt({0, 0, 5});
    s.CreateGameObject("Sun")->AddComponent<DirectionalLight>()->transform().SetRotation(Euler({50, 30, 0}));
    GameObject* ground = s.CreateGameObject("Ground");
    ground->AddComponent<MeshRenderer>(Meshes::Plane(), glm::vec4(0.5f, 0.7f, 0.4f, 1));
    ground->transform().SetLocalScale({80, 1, 80});
    for (int i = 0; i < 1600; ++i) {
      GameObject* go = s.CreateGameObject("Cube");
      // Spreads 1600 cubes over 40 columns and 40 rows, one unit apart: cube 0 is at x -20, z -10
      // and cube 1599 at x 19, z 29.
      go->transform().SetPosition({float(i % 40) - 20, 0.5f, float(i / 40) - 10});
      go->transform().SetLocalScale(glm::vec3(0.6f));
      go->AddComponent<MeshRenderer>(Meshes::Cube(), glm::vec4(0.8f, 0.6f, 0.4f, 1));
    }
    for (int i = 0; i < int(state.range(0)); ++i) {
      GameObject* go = s.CreateGameObject("Walker");
      go->AddComponent<MeshRenderer>(Meshes::IcoSphere(1), glm::vec4(0.2f, 0.3f, 0.9f, 1));
      walkers.push_back(&go->transform());
    }
  });
  int frame = 0;
  auto step = [&] {
    ++frame;
    // Each walker swings 8 units either side of x 0, shifted by its index so that they don't move
    // in step. Lanes are 2 apart in z, from -5 for walker 0 to 9 for walker 7. The position
    // depends on the frame number, so a walker moves every frame and doesn't settle.
    for (size_t i = 0; i < walkers.size(); ++i)
      walkers[i]->SetPosition({std::sin(frame * 0.05f + float(i)) * 8, 1.2f, float(i % 10) * 2 - 5});
    scene->Step(1.f / 60.f);
    glFinish();
  };
  // Runs past the settling limit before timing starts, so the still cubes have had time to enter
  // the cached map. The baseline runs the same frames, which puts its walkers at the same
  // positions.
  for (uint32_t i = 0; i < FrameGatherer::kSettleFrames + 5; ++i) step();
  for (auto _ : state) step();
  state.SetItemsProcessed(state.iterations());
  // The counters are read before the reset below, which destroys the renderer along with the
  // scene.
  state.counters["settled"] = drawn.stats().settledCasters;
  state.counters["movers"] = drawn.stats().shadowCasters;
  scene.reset();
}
void BM_ShadowFrame_Ours(benchmark::State& state) { ShadowFrames(state, true); }
void BM_ShadowFrame_Baseline(benchmark::State& state) { ShadowFrames(state, false); }
// Both variants take the same arguments, so they compare pairwise: 0 walkers shows a field that is
// wholly still, 8 adds a few casters that move.
BENCHMARK(BM_ShadowFrame_Ours)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShadowFrame_Baseline)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
