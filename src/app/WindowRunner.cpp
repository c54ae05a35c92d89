#include "app/WindowRunner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "app/QuitSignals.h"
#include "app/Replay.h"
#include "app/Startup.h"
#include "platform/camera.h"
#include "platform/heap.h"
#include "platform/log.h"
#include "platform/notices.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/sprites.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "platform/window.h"
#include "render/png.h"
#include "render/render_system.h"

namespace oreworks::app {

namespace {

using platform::Window;
using platform::WindowConfig;
using platform::WindowEvents;

using Clock = std::chrono::steady_clock;

constexpr float kMaxFrameTime = 0.1f;  // seconds: a stall never turns into one huge step
constexpr float kFixedFrameTime = 1.f / 60.f;
constexpr long kDefaultScreenshotFrames = 30;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Taken while the program's statics are set up, before main: "first frame"
// counts from here, world loading included.
const Clock::time_point kProgramStart = Clock::now();

// The screen and the main camera follow the drawable size every frame.
void FitToWindow(platform::Scene& scene, const Window& window) {
  const glm::ivec2 size = window.DrawableSize();
  platform::Screen& screen = platform::Screen::Of(scene);
  screen.width = std::max(1, size.x);
  screen.height = std::max(1, size.y);
  screen.dpi = window.Dpi();
  screen.safeInsets = window.SafeInsets();
  if (platform::Camera* camera = platform::Camera::main(scene)) camera->SetPixelSize(screen.width, screen.height);
}

void UpdateTextInput(platform::Scene& scene, Window& window) {
  platform::EventSystem* events = platform::EventSystem::current(scene);
  window.SetTextInput(events && events->WantsTextInput());
}

// The game's own heap by owner beside the whole process (platform/heap.h).
void PrintHeap(const platform::Renderer& renderer) {
  using platform::heap::Owner;
  auto mb = [](int64_t bytes) { return double(bytes) / (1024.0 * 1024.0); };
  const int64_t resident = platform::heap::ResidentBytes();
  const size_t textures =
      platform::SpriteAtlas::Shared().pixels().capacity() + platform::GlyphAtlas::Shared().pixels().capacity();
  std::printf(
      "oreworks: heap: the game's own %.1f MB (our code %.1f%s, of it %.1f on the kept heap; SQLite %.1f, Bullet %.1f, "
      "navigation %.1f; of it mesh data %.1f, texture pixels %.1f); the process %.1f MB resident (the rest: GL driver, "
      "libraries, code)\n",
      mb(platform::heap::GameBytes()), mb(platform::heap::Bytes(Owner::New) + platform::heap::Bytes(Owner::Kept)),
      platform::heap::NewCounted() ? "" : " (operator new not counted)", mb(platform::heap::Bytes(Owner::Kept)),
      mb(platform::heap::Bytes(Owner::Sqlite)), mb(platform::heap::Bytes(Owner::Bullet)),
      mb(platform::heap::Bytes(Owner::Navigation)), mb(int64_t(renderer.meshes().CpuBytes())), mb(int64_t(textures)),
      resident >= 0 ? mb(resident) : -1.0);
}

void PrintFrameTimes(std::vector<double>& ms, const platform::Renderer& renderer, double firstFrameMs, int64_t movers) {
  if (ms.empty()) return;
  double sum = 0;
  for (double v : ms) sum += v;
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size() - 1) + 0.5))]; };
  const std::string gl = renderer.GlRendererName();
  std::printf(
      "oreworks: %zu frames at %dx%d on %s: mean %.2f ms, p50 %.2f ms, p95 %.2f ms, p99 %.2f ms, max %.2f ms; first "
      "frame %.0f ms after the program started\n",
      ms.size(), renderer.width(), renderer.height(), gl.c_str(), sum / double(ms.size()), at(0.5), at(0.95), at(0.99),
      ms.back(), firstFrameMs);
  std::printf("oreworks: shadows: %d settled casters, %.1f movers a frame, the settled map drawn %llu times\n",
              renderer.stats().settledCasters, double(movers) / double(ms.size()),
              static_cast<unsigned long long>(renderer.settledRedraws()));
  PrintHeap(renderer);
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

// How this run steps and when it ends, decided once from the command line.
struct RunPolicy {
  bool fixedStep = false;  // 1/60 s per frame whatever the clock says (screenshots, benchmarks)
  bool paced = true;       // sleep to the --fps cap between frames
  bool vsync = true;
  long frameLimit = -1;                               // quit after this many frames; -1: when the window closes
  const std::filesystem::path* screenshot = nullptr;  // write the last frame here
  bool measure = false;                               // keep frame times and print them at the end (--bench-frames)
  Clock::duration period{};                           // one frame at the --fps cap

  static RunPolicy For(const Options& options) {
    RunPolicy p;
    const bool bench = options.benchFrames.has_value();
    p.screenshot = options.screenshot ? &*options.screenshot : nullptr;
    p.fixedStep = p.screenshot || bench;
    p.paced = !p.fixedStep;
    p.vsync = !bench;
    p.measure = bench;
    if (p.screenshot)
      p.frameLimit = std::max(1L, options.frames.value_or(kDefaultScreenshotFrames));
    else if (bench)
      p.frameLimit = std::max(1L, *options.benchFrames);
    else if (options.frames)
      p.frameLimit = *options.frames;
    p.period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / options.fps));
    return p;
  }
};

// The game in a window, from start-up to shutdown. Frame() is one pass of
// the loop, so a host that owns the loop can call it.
class WindowedRun {
 public:
  // Opens the window, the renderer, the preferences and the scene, and builds
  // it (with --replay: the recording's start state in a fresh folder).
  // Null when any of them cannot start (the reason is printed, `code` is the exit status).
  static std::unique_ptr<WindowedRun> Start(const Options& options, const SceneBuilder& build,
                                            Clock::time_point started, const QuitSignals& signals,
                                            std::function<bool()> done, int* code) {
    std::unique_ptr<WindowedRun> run(new WindowedRun(RunPolicy::For(options), started, signals, std::move(done)));
    *code = 1;
    return run->Open(options, build, code) ? std::move(run) : nullptr;
  }

  // Poll events, step, present, pace. False once the run is over.
  bool Frame() {
    if (!PollEvents()) return false;
    if (asleep_) return true;
    if (!Step()) return false;
    if (policy_.screenshot && frame_ == policy_.frameLimit) {
      if (!WriteScreenshot(*drawn_, *policy_.screenshot)) exitCode_ = 1;
      return false;
    }
    Present();
    Pace();
    return policy_.frameLimit < 0 || frame_ < policy_.frameLimit;
  }

  // OnApplicationQuit and the last preference flush; the exit code (1 when
  // the screenshot failed or progress could not be stored).
  // A replay answers with its own status (3: it parted from the recording).
  int Shutdown() {
    if (replay_) {
      const int replayed = replay_->End(*scene_);
      scene_->Quit();
      return replayed;
    }
    recorder_.Finish();
    scene_->Quit();
    if (policy_.measure) PrintFrameTimes(frameMs_, *drawn_, firstFrameMs_, movers_);
    const int stored = FinalStatus(*prefs_);
    return exitCode_ != 0 ? exitCode_ : stored;
  }

 private:
  WindowedRun(RunPolicy policy, Clock::time_point started, const QuitSignals& signals, std::function<bool()> done)
      : policy_(policy), started_(started), signals_(signals), done_(std::move(done)) {}

  bool Open(const Options& options, const SceneBuilder& build, int* code) {
    WindowConfig config;
    config.width = options.width;
    config.height = options.height;
    config.vsync = policy_.vsync;
    if (options.replay) {
      // Checked before any window opens; the window takes the recorded screen's size.
      replay_ = ReplaySession::Open(options, code);
      if (!replay_) return false;
      config.width = replay_->header().screenWidth;
      config.height = replay_->header().screenHeight;
    }
    *code = 1;
    std::string error;
    window_ = Window::Open(config, &error);
    if (!window_) return Fail(error);
    if (!platform::GlyphAtlas::Shared().EnsureLoaded(&error)) return Fail(error);
    auto renderer = std::make_unique<platform::Renderer>();
    if (!renderer->Init(window_->api(), &error)) return Fail("the renderer cannot start: " + error);
    // Before the scene, which may play sounds until it is gone; the sounds are
    // made here, before the store is opened and the first frame runs.
    audio_ = OpenAudio(true);
    if (!audio_) return false;
    std::string notice;
    prefs_ = replay_ ? replay_->TakePrefs() : OpenPreferences(options, &notice);
    if (!prefs_) return false;
    if (options.seed) platform::Random::Seed(*options.seed);

    scene_ = std::make_unique<platform::Scene>(prefs_.get());
    scene_->GetSystem<platform::Notices>().Post(notice);
    platform::RenderSystem& rendering = scene_->GetSystem<platform::RenderSystem>();
    rendering.Attach(std::move(renderer));
    drawn_ = rendering.renderer();
    if (replay_) {
      replay_->Prepare(*scene_);
    } else {
      FitToWindow(*scene_, *window_);
      if (options.record && !recorder_.Start(*scene_, *options.record, options.seed, &error)) return Fail(error);
    }
    build(*scene_);
    if (replay_) replay_->Started(*scene_);
    if (policy_.measure) frameMs_.reserve(size_t(policy_.frameLimit));
    last_ = Clock::now();
    period_ = policy_.period;
    nextFrame_ = last_ + period_;
    return true;
  }

  static bool Fail(const std::string& error) {
    std::fprintf(stderr, "oreworks: %s\n", error.c_str());
    return false;
  }

  // The window's events: input reaches the scene; quitting, the background
  // and minimising are handled here. False when the run should end. A replay
  // takes its input and its pauses from the recording: live input is blocked,
  // the background only holds the frames back.
  bool PollEvents() {
    WindowEvents events;
    window_->PollEvents(scene_->input(), events);
    if (events.quit || signals_.raised() || (done_ && done_())) return false;
    if (events.enteredBackground && !background_) {
      background_ = true;
      if (!replay_) {
        recorder_.Pause(true);
        scene_->Pause(true);
      }
    }
    if (events.enteredForeground && background_) {
      background_ = false;
      if (!replay_) {
        recorder_.Pause(false);
        scene_->Pause(false);
      }
    }
    asleep_ = background_ || window_->minimised();
    // Nothing is heard while the game is in the background or minimised.
    audio_->SetPaused(asleep_);
    if (asleep_) {
      window_->WaitForEvent(100);
      last_ = Clock::now();
    }
    return true;
  }

  // One frame of the game; false when a replay is over or parted from its recording.
  bool Step() {
    begin_ = Clock::now();
    const float dt =
        policy_.fixedStep ? kFixedFrameTime : std::clamp(float(Seconds(begin_ - last_)), 0.f, kMaxFrameTime);
    last_ = begin_;
    if (replay_) {
      const std::optional<float> recorded = replay_->Next(*scene_);
      if (!recorded) return false;
      scene_->Step(*recorded);
      ++frame_;
      period_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(*recorded));
      return replay_->Check(*scene_);
    }
    FitToWindow(*scene_, *window_);
    UpdateTextInput(*scene_, *window_);
    scene_->Step(dt);
    recorder_.AfterFrame(dt);
    ++frame_;
    return true;
  }

  void Present() {
    const glm::ivec2 size = window_->DrawableSize();
    drawn_->Present(size.x, size.y);
    window_->Swap();
  }

  void Pace() {
    const Clock::time_point end = Clock::now();
    if (frame_ == 1) {
      firstFrameMs_ = Seconds(end - kProgramStart) * 1000;
      // In the log for whoever waits on the game (a script, a test) and to see start-up time in the field.
      char ms[32];
      std::snprintf(ms, sizeof(ms), "%.0f", firstFrameMs_);
      platform::Log::Info({"First frame shown ", ms, " ms after start"});
    }
    if (policy_.measure) {
      frameMs_.push_back(Seconds(end - begin_) * 1000);
      movers_ += drawn_->stats().shadowCasters;
    }
    if (!policy_.paced) return;
    if (nextFrame_ > end)
      std::this_thread::sleep_until(nextFrame_);
    else if (end - nextFrame_ > period_)
      nextFrame_ = end;  // fell behind: do not rush to catch up
    nextFrame_ += period_;
  }

  const RunPolicy policy_;
  const Clock::time_point started_;
  const QuitSignals& signals_;
  const std::function<bool()> done_;  // the caller's own end (the bot's --minutes), asked every frame
  // Members are destroyed in reverse: the scene (and the renderer it owns)
  // goes before the window, while the GL context lives.
  std::unique_ptr<Window> window_;
  std::unique_ptr<platform::Audio> audio_;
  std::unique_ptr<ReplaySession> replay_;  // --replay: the recording and the folder its store lives in
  std::unique_ptr<platform::Prefs> prefs_;
  SessionRecorder recorder_;  // --record
  std::unique_ptr<platform::Scene> scene_;
  const platform::Renderer* drawn_ = nullptr;
  long frame_ = 0;
  bool background_ = false;
  bool asleep_ = false;
  int exitCode_ = 0;
  Clock::time_point last_, begin_, nextFrame_;
  Clock::duration period_{};  // to the next frame: the --fps cap, or the recorded frame time of a replay
  std::vector<double> frameMs_;
  int64_t movers_ = 0;  // shadow casters drawn afresh, summed over the measured frames
  double firstFrameMs_ = 0;
};

}  // namespace

// Start-up, the loop, shutdown.
int RunWindowed(const Options& options, const SceneBuilder& build, const std::function<bool()>& done) {
  const Clock::time_point started = Clock::now();
  // From the very start: a signal during start-up still ends in an orderly quit.
  const QuitSignals signals;
  int code = 1;
  std::unique_ptr<WindowedRun> run = WindowedRun::Start(options, build, started, signals, done, &code);
  if (!run) return code;
  while (run->Frame()) continue;
  return run->Shutdown();
}

}  // namespace oreworks::app
