// Renderer costs: the CPU gather per mesh renderer, and whole demo frames on
// Mesa's software GL (surfaceless EGL, no display) at phone sizes.
#include <benchmark/benchmark.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <memory>
#include <string>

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
    camera->transform().SetPosition({0, 30, -30});
    camera->transform().LookAt({0, 0, 10});
    s.CreateGameObject("Sun")->AddComponent<DirectionalLight>()->transform().SetRotation(Euler({50, 30, 0}));
    int columns = 1;
    while (columns * columns < count) ++columns;
    for (int i = 0; i < count; ++i) {
      GameObject* go = s.CreateGameObject("Cube");
      go->transform().SetPosition({float(i % columns) - columns / 2.f, 0, float(i / columns)});
      go->AddComponent<MeshRenderer>(Meshes::Cube(), glm::vec4(1, 1, 1, i % 10 ? 1.f : 0.5f));
    }
  });
}

void BM_GatherMeshRenderers(benchmark::State& state) {
  auto prefs = Prefs::InMemory();
  Scene scene(prefs.get());
  BuildGrid(scene, int(state.range(0)));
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
  static bool made = [] {
    EGLDisplay d = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (!d || !eglInitialize(d, &major, &minor)) return false;
    eglBindAPI(EGL_OPENGL_API);
    const EGLint attributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext c = eglCreateContext(d, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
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
  auto prefs = Prefs::InMemory();
  auto scene = std::make_unique<Scene>(prefs.get());
  auto renderer = std::make_unique<Renderer>();
  std::string error;
  if (!renderer->Init(GlApi::GL33Core, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  scene->GetSystem<RenderSystem>().Attach(std::move(renderer));
  Screen& screen = Screen::Of(*scene);
  screen.width = width;
  screen.height = height;
  oreworks::app::BuildDemoScene(*scene);
  Camera::main(*scene)->SetPixelSize(width, height);
  for (int i = 0; i < 10; ++i) scene->Step(1.f / 60.f);
  for (auto _ : state) {
    scene->Step(1.f / 60.f);
    glFinish();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["pixels"] = double(width) * height;
  scene.reset();  // the renderer's GL objects go while the context is current
}
BENCHMARK(BM_DemoFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
