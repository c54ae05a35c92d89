#include "app/WindowRunner.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/QuitSignals.h"
#include "app/Startup.h"
#include "app/Window.h"
#include "platform/camera.h"
#include "platform/notices.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "render/png.h"
#include "render/render_system.h"

namespace oreworks::app {

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kMaxFrameTime = 0.1f;  // seconds: a stall never turns into one huge step
constexpr float kFixedFrameTime = 1.f / 60.f;
constexpr long kDefaultScreenshotFrames = 30;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The screen and the main camera follow the drawable size every frame.
void FitToWindow(platform::Scene& scene, const Window& window) {
  const glm::ivec2 size = window.DrawableSize();
  platform::Screen& screen = platform::Screen::Of(scene);
  screen.width = std::max(1, size.x);
  screen.height = std::max(1, size.y);
  screen.dpi = window.Dpi();
  if (platform::Camera* camera = platform::Camera::main(scene)) camera->SetPixelSize(screen.width, screen.height);
}

void UpdateTextInput(platform::Scene& scene, Window& window) {
  platform::EventSystem* events = platform::EventSystem::current(scene);
  window.SetTextInput(events && events->WantsTextInput());
}

void PrintFrameTimes(std::vector<double>& ms, int width, int height, double firstFrameMs) {
  if (ms.empty()) return;
  double sum = 0;
  for (double v : ms) sum += v;
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size() - 1) + 0.5))]; };
  const char* gl = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::printf(
      "oreworks: %zu frames at %dx%d on %s: mean %.2f ms, p50 %.2f ms, p95 %.2f ms, max %.2f ms; first frame %.0f ms "
      "after start\n",
      ms.size(), width, height, gl ? gl : "?", sum / double(ms.size()), at(0.5), at(0.95), ms.back(), firstFrameMs);
}

bool WriteScreenshot(const platform::Renderer& renderer, const std::filesystem::path& file) {
  std::vector<uint8_t> pixels;
  std::string error;
  if (!renderer.ReadPixels(pixels) || !platform::WritePng(file, renderer.width(), renderer.height(), pixels, &error)) {
    std::fprintf(stderr, "oreworks: %s\n", error.empty() ? "no frame to write" : error.c_str());
    return false;
  }
  std::printf("oreworks: wrote %s (%dx%d)\n", file.c_str(), renderer.width(), renderer.height());
  return true;
}

}  // namespace

int RunWindowed(const Options& options, const SceneBuilder& build) {
  const Clock::time_point started = Clock::now();
  // From the very start: a signal during start-up still ends in an orderly quit.
  const QuitSignals signals;
  const bool screenshot = options.screenshot.has_value();
  const bool bench = options.benchFrames.has_value();
  const bool fixedStep = screenshot || bench;

  WindowConfig config;
  config.width = options.width;
  config.height = options.height;
  config.vsync = !bench;
  std::string error;
  std::unique_ptr<Window> window = Window::Open(config, &error);
  if (!window) {
    std::fprintf(stderr, "oreworks: %s\n", error.c_str());
    return 1;
  }
  if (!platform::GlyphAtlas::Shared().EnsureLoaded(&error)) {
    std::fprintf(stderr, "oreworks: %s\n", error.c_str());
    return 1;
  }
  auto renderer = std::make_unique<platform::Renderer>();
  if (!renderer->Init(window->api(), &error)) {
    std::fprintf(stderr, "oreworks: the renderer cannot start: %s\n", error.c_str());
    return 1;
  }

  // Before the scene, which may play sounds until it is gone; the sounds are
  // made here, before the store is opened and the first frame runs.
  std::unique_ptr<platform::Audio> audio = OpenAudio(true);
  if (!audio) return 1;
  std::string notice;
  std::unique_ptr<platform::Prefs> prefs = OpenPreferences(options, &notice);
  if (!prefs) return 1;
  if (options.seed) platform::Random::Seed(*options.seed);

  // Declared after the window: the scene (and the renderer it owns) goes first, while the GL context lives.
  platform::Scene scene(prefs.get());
  scene.GetSystem<platform::Notices>().Post(notice);
  platform::RenderSystem& rendering = scene.GetSystem<platform::RenderSystem>();
  rendering.Attach(std::move(renderer));
  const platform::Renderer& drawn = *rendering.renderer();
  FitToWindow(scene, *window);
  build(scene);

  long frameLimit = -1;
  if (screenshot) frameLimit = std::max(1L, options.frames.value_or(kDefaultScreenshotFrames));
  if (bench) frameLimit = std::max(1L, *options.benchFrames);
  if (!screenshot && !bench && options.frames) frameLimit = *options.frames;
  std::vector<double> frameMs;
  if (bench) frameMs.reserve(size_t(frameLimit));
  double firstFrameMs = 0;

  const Clock::duration period =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / options.fps));
  Clock::time_point last = Clock::now();
  Clock::time_point nextFrame = last + period;
  bool background = false;
  int exitCode = 0;
  for (long frame = 0; frameLimit < 0 || frame < frameLimit;) {
    WindowEvents events;
    window->PollEvents(scene.input(), events);
    if (events.quit || signals.raised()) break;
    if (events.enteredBackground && !background) {
      background = true;
      scene.Pause(true);
    }
    if (events.enteredForeground && background) {
      background = false;
      scene.Pause(false);
    }
    // Nothing is heard while the game is in the background or minimised.
    audio->SetPaused(background || window->minimised());
    if (background || window->minimised()) {
      window->WaitForEvent(100);
      last = Clock::now();
      continue;
    }

    const Clock::time_point begin = Clock::now();
    const float dt = fixedStep ? kFixedFrameTime : std::clamp(float(Seconds(begin - last)), 0.f, kMaxFrameTime);
    last = begin;
    FitToWindow(scene, *window);
    UpdateTextInput(scene, *window);
    scene.Step(dt);
    ++frame;
    if (screenshot && frame == frameLimit) {
      if (!WriteScreenshot(drawn, *options.screenshot)) exitCode = 1;
      break;
    }
    const glm::ivec2 size = window->DrawableSize();
    drawn.Present(size.x, size.y);
    window->Swap();

    const Clock::time_point end = Clock::now();
    if (frame == 1) firstFrameMs = Seconds(end - started) * 1000;
    if (bench) frameMs.push_back(Seconds(end - begin) * 1000);
    if (fixedStep) continue;
    if (nextFrame > end)
      std::this_thread::sleep_until(nextFrame);
    else if (end - nextFrame > period)
      nextFrame = end;  // fell behind: do not rush to catch up
    nextFrame += period;
  }

  scene.Quit();
  if (bench) PrintFrameTimes(frameMs, drawn.width(), drawn.height(), firstFrameMs);
  const int stored = FinalStatus(*prefs);
  return exitCode != 0 ? exitCode : stored;
}

}  // namespace oreworks::app
