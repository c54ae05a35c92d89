// The windowed game: input translation and the frame loop in-process on
// SDL's offscreen video driver, and the real program under a virtual X
// display (xvfb-run) for screenshots, signals and the no-display message.
#include "platform/window.h"
#include "platform/window_sdl.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/DemoScene.h"
#include "app/WindowRunner.h"
#include "platform/camera.h"
#include "platform/light.h"
#include "platform/mesh.h"
#include "platform/prefs.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/ui.h"

using namespace oreworks::app;
namespace fs = std::filesystem;
using namespace platform;

// SDL, D-Bus and Mesa keep some allocations until the process ends; they are
// not ours to free. Pinning those libraries keeps them loaded past SDL_Quit,
// so leak reports still name them and the suppressions below match. libGL
// and libGLX are loaded and dropped again by every window: pinned too, or the
// leak checker at exit trips over the thread-local storage they left behind.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libLLVM\nleak:libgallium\nleak:swrast_dri\nleak:libEGL_mesa\nleak:libglapi\nleak:libEGL.so\n"
         "leak:libGLdispatch\nleak:libdbus\nleak:libSDL2\nleak:libepoxy\n";
}

namespace {

const bool g_systemLibrariesPinned = [] {
  for (const char* lib : {"libEGL.so.1", "libEGL_mesa.so.0", "libGLdispatch.so.0", "libglapi.so.0", "libGL.so.1",
                          "libGLX.so.0", "libdbus-1.so.3", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
    dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
  return true;
}();

// A fresh folder per test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/oreworks-window-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

struct ShellRun {
  int exitCode = -1;
  std::string output;  // stdout and stderr
};

ShellRun RunShell(const std::string& command) {
  ShellRun r;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof(buffer), pipe)) r.output.append(buffer, n);
  const int status = pclose(pipe);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

std::string ProgramPath() {
  const char* bin = std::getenv("OREWORKS_BIN");
  return bin ? std::string(bin) + "/oreworks" : std::string();
}

bool HaveXvfbRun() { return RunShell("command -v xvfb-run").exitCode == 0; }

// xvfb-run with its own display number range per process, so parallel tests do not race for
// one; a game that never ends fails the test instead of hanging it. Under the sanitizers the
// child skips the leak check: X11 and Mesa are unloaded before it exits, so their leftovers
// cannot be told from ours (the in-process tests check our side).
std::string XvfbRun() {
  return "timeout 120 env ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" xvfb-run -a -n " +
         std::to_string(100 + getpid() % 800) + " -s '-screen 0 1280x1024x24' ";
}

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  // Colour 0..1 at pixel (x, y), origin bottom left like screen points.
  glm::vec3 At(glm::vec2 p) const {
    const int x = std::clamp(int(p.x), 0, width - 1), y = std::clamp(int(p.y), 0, height - 1);
    const uint8_t* px = &rgba[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4];
    return glm::vec3(px[0], px[1], px[2]) / 255.f;
  }
};

bool LoadPng(const fs::path& file, Image& out) {
  int channels = 0;
  unsigned char* data = stbi_load(file.c_str(), &out.width, &out.height, &channels, 4);
  if (!data) return false;
  out.rgba.assign(data, data + size_t(out.width) * size_t(out.height) * 4);
  stbi_image_free(data);
  return true;
}

::testing::AssertionResult Near(glm::vec3 actual, glm::vec3 expected, float tolerance) {
  if (glm::all(glm::lessThanEqual(glm::abs(actual - expected), glm::vec3(tolerance))))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << actual.r << ", " << actual.g << ", " << actual.b << "), want ("
                                       << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

// ---------------------------------------------------------------- pure parts --

TEST(WindowCoordinates, PointsAndTouchesBecomeDrawablePixelsFromTheBottomLeft) {
  struct Case {
    const char* name;
    glm::vec2 point;
    glm::ivec2 window, drawable;
    glm::vec2 expected;
  };
  const Case cases[] = {
      {"top-left point", {0, 0}, {540, 960}, {540, 960}, {0.5f, 959.5f}},
      {"bottom-right point", {539, 959}, {540, 960}, {540, 960}, {539.5f, 0.5f}},
      {"high-DPI doubles", {10, 20}, {540, 960}, {1080, 1920}, {21, 1879}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const glm::vec2 p = PointsToPixels(c.point.x, c.point.y, c.window, c.drawable);
    EXPECT_FLOAT_EQ(p.x, c.expected.x);
    EXPECT_FLOAT_EQ(p.y, c.expected.y);
  }
  const glm::vec2 t = TouchToPixels(0.25f, 0.25f, {1080, 1920});
  EXPECT_FLOAT_EQ(t.x, 270);
  EXPECT_FLOAT_EQ(t.y, 1440);
}

TEST(WindowKeys, TheGamesKeysMapAndOthersDoNot) {
  EXPECT_EQ(KeyFromSdl(SDLK_s), Key::S);
  EXPECT_EQ(KeyFromSdl(SDLK_p), Key::P);
  EXPECT_EQ(KeyFromSdl(SDLK_b), Key::B);
  EXPECT_EQ(KeyFromSdl(SDLK_KP_ENTER), Key::Enter);
  EXPECT_EQ(KeyFromSdl(SDLK_BACKSPACE), Key::Backspace);
  EXPECT_FALSE(KeyFromSdl(SDLK_q).has_value());
}

// ------------------------------------------------- in-process, offscreen SDL --

class OffscreenWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    window = Window::Open(WindowConfig{}, &error);
    ASSERT_TRUE(window) << error;
  }
  void TearDown() override {
    window.reset();
    unsetenv("SDL_VIDEODRIVER");
  }
  static void Push(SDL_Event e) { SDL_PushEvent(&e); }
  static SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  static SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    return e;
  }
  // Drains the queue into the input and starts a frame with it.
  WindowEvents Frame() {
    WindowEvents events;
    window->PollEvents(input, events);
    input.BeginFrame();
    return events;
  }

  std::unique_ptr<Window> window;
  platform::Input input;
};

TEST_F(OffscreenWindow, LeftMouseButtonIsThePointer) {
  ASSERT_EQ(window->DrawableSize(), glm::ivec2(540, 960));
  Push(Mouse(SDL_MOUSEBUTTONDOWN, 100, 200, SDL_BUTTON_RIGHT));
  Push(Mouse(SDL_MOUSEBUTTONDOWN, 100, 200, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
  Frame();
  EXPECT_FALSE(input.GetPointer()) << "right button and touch-made mouse events are not the pointer";

  Push(Mouse(SDL_MOUSEBUTTONDOWN, 100, 200));
  Frame();
  EXPECT_TRUE(input.GetPointerDown());
  EXPECT_FLOAT_EQ(input.PointerPosition().x, 100.5f);
  EXPECT_FLOAT_EQ(input.PointerPosition().y, 759.5f);
  Push(Mouse(SDL_MOUSEBUTTONUP, 120, 200));
  Frame();
  EXPECT_TRUE(input.GetPointerUp());
  EXPECT_FALSE(input.GetPointer());
}

TEST_F(OffscreenWindow, OnlyTheFirstFingerIsThePointer) {
  Push(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
  Push(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));
  Frame();
  EXPECT_TRUE(input.GetPointerDown());
  EXPECT_FLOAT_EQ(input.PointerPosition().x, 270);
  EXPECT_FLOAT_EQ(input.PointerPosition().y, 720);

  Push(Finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f));
  Push(Finger(SDL_FINGERUP, 8, 0.1f, 0.1f));
  Frame();
  EXPECT_TRUE(input.GetPointer()) << "the second finger lifting does not release the first";
  EXPECT_FLOAT_EQ(input.PointerPosition().x, 270);

  Push(Finger(SDL_FINGERUP, 7, 0.5f, 0.5f));
  Frame();
  EXPECT_TRUE(input.GetPointerUp());
  Push(Finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f));
  Frame();
  EXPECT_TRUE(input.GetPointerDown()) << "once the first lifts, the next finger down leads";
}

TEST_F(OffscreenWindow, KeysIgnoreAutoRepeatAndTextArrivesAsCodePoints) {
  Push(KeyEvent(SDL_KEYDOWN, SDLK_s));
  Frame();
  EXPECT_TRUE(input.GetKeyDown(Key::S));
  Push(KeyEvent(SDL_KEYDOWN, SDLK_s, 1));
  Frame();
  EXPECT_FALSE(input.GetKeyDown(Key::S));
  EXPECT_TRUE(input.GetKey(Key::S));
  Push(KeyEvent(SDL_KEYUP, SDLK_s));
  Frame();
  EXPECT_TRUE(input.GetKeyUp(Key::S));

  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof(text.text.text), "a\xC3\xA9");
  Push(text);
  Frame();
  EXPECT_EQ(input.TextTyped(), (std::vector<unsigned>{'a', 0xE9}));
}

TEST_F(OffscreenWindow, QuitAndBackgroundEventsAreReported) {
  SDL_Event e{};
  e.type = SDL_APP_WILLENTERBACKGROUND;
  Push(e);
  e.type = SDL_APP_DIDENTERFOREGROUND;
  Push(e);
  WindowEvents events = Frame();
  EXPECT_TRUE(events.enteredBackground);
  EXPECT_TRUE(events.enteredForeground);
  EXPECT_FALSE(events.quit);
  e.type = SDL_QUIT;
  Push(e);
  EXPECT_TRUE(Frame().quit);
}

// Records what the loop did to it; asks SDL to quit at a given frame.
class LoopProbe : public platform::Component {
 public:
  long quitAt = 3;
  long pausedAt = -1, resumedAt = -1;
  void Update() override {
    Component::Update();
    if (time().frameCount != quitAt) return;
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
  }
  void OnApplicationPause(bool paused) override {
    Component::OnApplicationPause(paused);
    (paused ? pausedAt : resumedAt) = time().frameCount;
    prefs().SetInt(paused ? "probe_paused" : "probe_resumed", int(time().frameCount));
  }
  void OnApplicationQuit() override {
    Component::OnApplicationQuit();
    prefs().SetInt("probe_quit_frame", int(time().frameCount));
  }
};

class WindowedLoop : public ::testing::Test {
 protected:
  void SetUp() override { setenv("SDL_VIDEODRIVER", "offscreen", 1); }
  void TearDown() override { unsetenv("SDL_VIDEODRIVER"); }
  Options Windowed() {
    Options o;
    o.dataDir = dir.path();
    o.fps = 1000;  // no need to wait for frames
    return o;
  }
  std::unique_ptr<platform::Prefs> Reopen() {
    auto opened = platform::Prefs::Open(platform::Prefs::DefaultFile(dir.path()));
    return std::move(opened.prefs);
  }
  TempDir dir;
};

TEST_F(WindowedLoop, ClosingTheWindowQuitsWithHooksAndAFlushThenExitsZero) {
  const int code = RunWindowed(Windowed(), [](platform::Scene& s) {
    s.Build([](platform::Scene& b) { b.CreateGameObject("Probe")->AddComponent<LoopProbe>(); });
  });
  EXPECT_EQ(code, 0);
  auto prefs = Reopen();
  ASSERT_TRUE(prefs);
  EXPECT_EQ(prefs->GetInt("probe_quit_frame", -1), 3);
}

TEST_F(WindowedLoop, BackgroundPausesAndStopsFramesUntilTheAppReturns) {
  LoopProbe* probe = nullptr;
  std::thread returner;
  const int code = RunWindowed(Windowed(), [&](platform::Scene& s) {
    s.Build([&](platform::Scene& b) {
      probe = b.CreateGameObject("Probe")->AddComponent<LoopProbe>();
      probe->quitAt = 6;
    });
    SDL_Event e{};
    e.type = SDL_APP_WILLENTERBACKGROUND;
    SDL_PushEvent(&e);
    returner = std::thread([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      SDL_Event back{};
      back.type = SDL_APP_DIDENTERFOREGROUND;
      SDL_PushEvent(&back);
    });
  });
  returner.join();
  EXPECT_EQ(code, 0);
  auto prefs = Reopen();
  ASSERT_TRUE(prefs);
  EXPECT_EQ(prefs->GetInt("probe_paused", -1), 0) << "paused before the first frame, preferences flushed";
  EXPECT_EQ(prefs->GetInt("probe_resumed", -1), 0) << "no frame ran while in the background";
  EXPECT_EQ(prefs->GetInt("probe_quit_frame", -1), 6);
}

// ------------------------------------------------------ the real program --

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    program = ProgramPath();
    ASSERT_FALSE(program.empty()) << "OREWORKS_BIN is not set (ctest sets it to the build folder)";
    ASSERT_TRUE(fs::exists(program)) << program;
  }
  std::string program;
  TempDir dir;
};

TEST_F(Program, WithoutADisplaySaysHowToRunAndExitsOne) {
  const ShellRun r = RunShell("timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + Quote(program) +
                              " --data-dir " + Quote(dir.path()));
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("xvfb-run"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
}

// Where the demo scene puts things on a 540×960 screen, from the scene itself.
struct DemoLayout {
  glm::vec2 sky, tile, button;
  glm::vec3 tileLit;  // the tile's colour in full sun
};

DemoLayout LayOutDemo() {
  auto prefs = platform::Prefs::InMemory();
  platform::Scene scene(prefs.get());
  platform::Screen& screen = platform::Screen::Of(scene);
  screen.width = 540;
  screen.height = 960;
  BuildDemoScene(scene);
  platform::Camera* camera = platform::Camera::main(scene);
  camera->SetPixelSize(540, 960);
  scene.Step(1.f / 60.f);

  DemoLayout layout;
  layout.sky = {4, 955};
  const platform::GameObject* tile = scene.Find(demo::kFreeTileName);
  const glm::vec3 top = tile->transform().position() + glm::vec3(0, 0.2f, 0);
  layout.tile = glm::vec2(camera->WorldToScreenPoint(top));
  const platform::Rect button = platform::RectTransform::Of(*scene.Find(demo::kButtonName)).ScreenRect();
  layout.button = {button.x + button.width * 0.12f, button.y + button.height * 0.7f};

  const glm::vec3 albedo = glm::vec3(tile->GetComponent<platform::MeshRenderer>()->material.color);
  const platform::DirectionalLight* sun = platform::DirectionalLight::main(scene);
  const float facing = std::max(0.f, glm::dot(glm::vec3(0, 1, 0), -sun->direction()));
  const glm::vec3 ambient = platform::RenderSettings::Of(scene).ambientColor;
  layout.tileLit = albedo * (ambient + sun->color * sun->intensity * facing);
  return layout;
}

TEST_F(Program, ScreenshotOfTheDemoShowsSkyLitTileAndButton) {
  if (!HaveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps installs it)";
  const fs::path shot = dir.path() / "demo.png";
  const ShellRun r = RunShell(XvfbRun() + Quote(program) + " --demo --data-dir " + Quote(dir.path()) +
                              " --screenshot " + Quote(shot) + " --frames 30");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  Image image;
  ASSERT_TRUE(LoadPng(shot, image)) << "no PNG at " << shot;
  ASSERT_EQ(image.width, 540);
  ASSERT_EQ(image.height, 960);

  const DemoLayout layout = LayOutDemo();
  EXPECT_TRUE(Near(image.At(layout.sky), glm::vec3(demo::kSkyColor), 0.01f)) << "sky";
  EXPECT_TRUE(Near(image.At(layout.tile), layout.tileLit, 0.03f)) << "a tile in full sun";
  EXPECT_TRUE(Near(image.At(layout.button), glm::vec3(demo::kButtonColor), 0.03f)) << "the button";
}

TEST_F(Program, TerminateSignalQuitsCleanlyAndKeepsWhatTheQuitWrote) {
  if (!HaveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps installs it)";
  const fs::path pidFile = dir.path() / "pid";
  // The shell becomes the game (exec), so the pid it writes is the game's.
  const std::string command = XvfbRun() + "sh -c 'echo $$ > \"$0\"; exec \"$@\"' " + Quote(pidFile) + " " +
                              Quote(program) + " --demo --data-dir " + Quote(dir.path());
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  ASSERT_TRUE(pipe);
  const fs::path db = platform::Prefs::DefaultFile(dir.path());
  pid_t pid = 0;
  for (int i = 0; i < 300 && (pid == 0 || !fs::exists(db)); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::ifstream(pidFile) >> pid;
  }
  ASSERT_GT(pid, 0) << "the game did not start";
  // Let it run some frames: start-up under the sanitizers on a busy machine takes a while.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  kill(pid, SIGTERM);
  std::string output;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof(buffer), pipe)) output.append(buffer, n);
  const int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;

  auto opened = platform::Prefs::Open(db);
  ASSERT_TRUE(opened.prefs) << opened.message;
  EXPECT_GT(opened.prefs->GetInt("demo_quit_frame", -1), 0) << "the demo's quit hook ran after frames and was flushed";
}

// A window that goes away under the game: destroyed (as some window managers
// and `xdotool windowclose` do) or its X connection cut (`xdotool
// windowkill`). Either is an orderly quit: exit 0, the quit hook ran and its
// write was flushed.
TEST_F(Program, ALostWindowQuitsInOrderAndKeepsWhatTheQuitWrote) {
  if (!HaveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps installs it)";
  if (RunShell("command -v xdotool").exitCode != 0) GTEST_SKIP() << "xdotool is not installed (scripts/install-deps)";
  for (const char* how : {"windowclose", "windowkill"}) {
    SCOPED_TRACE(how);
    const TempDir data;
    // Inside the virtual display (its only window is the game's): start the
    // demo, wait for its window and its first frame (the game logs it; under
    // the sanitizers on a busy machine that can take seconds after the window
    // shows), take the window away, and end with the game's own exit status.
    // (A game that hangs is killed, so it cannot hold the test's pipe open.)
    const std::string script =
        std::string("timeout -s KILL 90 \"$0\" --demo --data-dir \"$1\" & pid=$!; ") +
        "w=$(xdotool search --sync --name Oreworks | head -1); " +
        "for i in $(seq 600); do grep -qs \"First frame shown\" \"$1/oreworks.log\" && break; sleep 0.1; done; " +
        "sleep 0.2; xdotool " + how + " \"$w\"; wait $pid";
    const ShellRun r = RunShell(XvfbRun() + "sh -c " + Quote(script) + " " + Quote(program) + " " + Quote(data.path()));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    auto opened = platform::Prefs::Open(platform::Prefs::DefaultFile(data.path()));
    ASSERT_TRUE(opened.prefs) << opened.message;
    EXPECT_GT(opened.prefs->GetInt("demo_quit_frame", -1), 0) << "the quit hook ran and was flushed: " << r.output;
  }
}

// The bot in the window: the report counts the frame time the window really
// ran (at 30 frames a second, not frames/60), measures the wall clock, goes to
// --report FILE too, and the run ends by itself after --minutes.
TEST_F(Program, AutoplayInTheWindowReportsItsRealClocksAndEndsAfterItsMinutes) {
  if (!HaveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps installs it)";
  const fs::path reportFile = dir.path() / "report.json";
  const ShellRun r = RunShell(XvfbRun() + Quote(program) + " --autoplay --minutes 0.05 --fps 30 --data-dir " +
                              Quote(dir.path()) + " --report " + Quote(reportFile));
  ASSERT_EQ(r.exitCode, 0) << "ends by itself after its 3 seconds: " << r.output;
  std::ifstream in(reportFile);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  const auto report = platform::Resources::ParseJson(text, "report", &error);
  ASSERT_TRUE(report) << error << " in " << text;
  const double simulated = (*report)["simulated_seconds"].get<double>();
  const double wall = (*report)["wall_seconds"].get<double>();
  const double frames = (*report)["frames"].get<double>();
  EXPECT_GE(simulated, 3.0);
  EXPECT_LT(simulated, 3.5) << "stops once its minutes are played";
  EXPECT_GT(simulated, frames / 45) << "frames of 1/30 s, not 1/60 s: " << text;
  EXPECT_GE(wall, simulated * 0.95) << text;
  EXPECT_NEAR((*report)["speed"].get<double>(), simulated / wall, 1e-6) << text;
  EXPECT_NE(r.output.find(text.substr(0, 40)), std::string::npos) << "the same report is printed";
}

}  // namespace
