/*
 * Runs the game without a window, in fixed steps, until the frames are used up or a quit signal is
 * seen. RunHeadless opens the world, preferences and audio, builds the game into a scene, then
 * either counts frames itself or hands the loop to RunAutoplay, where a bot acts around each step.
 * Both loops close the same way: the recorder finishes, the scene quits, and FinalStatus then
 * turns the preference store's outcome into the exit code.
 */
#include "app/HeadlessRunner.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/Autoplay.h"
#include "app/QuitSignals.h"
#include "app/Replay.h"
#include "app/Startup.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/notices.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace oreworks::app {

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr double kDefaultMinutes = 10;

// "Copper ore" reads "copper ore" inside a line.
std::string InLine(std::string title) {
  // tolower is undefined for a negative char, so the byte goes through unsigned char first.
  if (!title.empty()) title[0] = char(std::tolower(static_cast<unsigned char>(title[0])));
  return title;
}

// Each held piece ends in ", ", which is why the format runs "%stiles" together: 12 of "Copper
// ore" gives "copper ore 12, tiles bought ...", and holding nothing leaves no stray comma.
void PrintProgress(const AutoplayState& s, const AutoplayReport& r) {
  std::string held;
  char amount[64];
  for (const AutoplayState::Held& h : s.held) {
    std::snprintf(amount, sizeof amount, " %.0f, ", double(h.amount));
    held += InLine(h.title) + amount;
  }
  std::printf(
      "autoplay: minute %d: level %d (xp %.0f/%.0f), %stiles bought %d, buildings %d, ore collected %ld, upgrades %d\n",
      int(s.simulatedSeconds / 60 + 0.5), s.level, double(s.xp), double(s.xpNeeded), held.c_str(), s.tilesUnlocked,
      s.buildingsCompleted, r.oreCollected, r.upgradesBought);
  std::fflush(stdout);
}

void PrintTrace(const AutoplayState& s) {
  std::string held;
  char amount[64];
  for (const AutoplayState::Held& h : s.held) {
    std::snprintf(amount, sizeof amount, "=%g ", double(h.amount));
    held += h.id + amount;
  }
  std::printf("trace t=%.4f level=%d xp=%g %stiles=%d buildings=%d\n", s.simulatedSeconds, s.level, double(s.xp),
              held.c_str(), s.tilesUnlocked, s.buildingsCompleted);
  std::fflush(stdout);
}

int RunAutoplay(platform::Scene& scene, const WorldData& world, const Options& options, SessionRecorder& recorder,
                const QuitSignals& signals, AutoplayWatch* watch) {
  // Minutes times 3600 frames, rounded to the nearest: the default 10 gives 36000.
  const long frames = long(options.minutes.value_or(kDefaultMinutes) * 60 * 60 + 0.5);
  const auto started = std::chrono::steady_clock::now();
  AutoplayBot bot(scene, world, options.seed.value_or(0));
  if (watch) watch->Started(scene, world);
  // The signal is looked at only between frames, so a frame that has begun also gets its
  // recording, bot and watch calls.
  for (long f = 1; f <= frames && !signals.raised(); ++f) {
    bot.BeforeFrame();
    scene.Step(kFrame);
    recorder.AfterFrame(kFrame);
    bot.AfterFrame();
    if (watch) watch->AfterFrame(double(f) / 60.0);  // frames of 1/60 s, counted as the bot counts them
    if (options.trace) PrintTrace(bot.State());
    if (f % 3600 == 0) PrintProgress(bot.State(), bot.Report());
  }
  // The recording is closed before Quit, so nothing the quit does to the scene comes after its
  // end; the plain loop in RunHeadless keeps the same order.
  recorder.Finish();
  scene.Quit();
  AutoplayReport report = bot.Report();
  report.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const std::string json = report.ToJson();
  std::printf("%s\n", json.c_str());
  // The JSON is already on stdout by now, so an unwritable report path costs the exit status but
  // not the report.
  if (options.report) {
    std::ofstream out(*options.report);
    out << json << "\n";
    if (!out) {
      std::fprintf(stderr, "oreworks: cannot write the report to %s\n", options.report->c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace

int RunHeadless(const Options& options, AutoplayWatch* watch) {
  // From the very start: SIGTERM or SIGINT end the run with the orderly quit.
  const QuitSignals signals;
  std::shared_ptr<const WorldData> world = LoadWorld(options.sets);
  if (!world) return 1;
  std::string notice;
  auto prefs = OpenPreferences(options, &notice);
  if (!prefs) return 1;
  // Seeded before the scene exists, so random draws made while the game is built repeat too.
  if (options.seed) platform::Random::Seed(*options.seed);
  // Silent: a headless run opens no audio device. Declared before the scene, which may play until it goes.
  std::unique_ptr<platform::Audio> audio = OpenAudio(false);
  if (!audio) return 1;

  // The scene holds a raw pointer to the preferences; being declared after them and the audio, it
  // is destroyed before both.
  platform::Scene scene(prefs.get());
  scene.GetSystem<platform::Notices>().Post(notice);
  scene.SetRealtimeFollowsFrames(true);
  SessionRecorder recorder;
  if (options.record) {
    std::string error;
    if (!recorder.Start(scene, *options.record, options.seed, &error)) {
      std::fprintf(stderr, "oreworks: %s\n", error.c_str());
      return 1;
    }
  }
  BuildGame(scene, world);
  // No window sets the viewport here: the camera renders, as it were, to the
  // headless screen, so world-to-screen points (fly icons) land in UI space.
  const platform::Screen& screen = platform::Screen::Of(scene);
  if (platform::Camera* camera = platform::Camera::main(scene)) camera->SetPixelSize(screen.width, screen.height);
  if (options.autoplay) {
    const int status = RunAutoplay(scene, *world, options, recorder, signals, watch);
    // Read after RunAutoplay has quit the scene; a failure of the run itself takes precedence over
    // this status.
    const int stored = FinalStatus(*prefs);
    return status != 0 ? status : stored;
  }

  const long frames = options.frames.value_or(600);
  long stepped = 0;
  while (stepped < frames && !signals.raised()) {
    scene.Step(kFrame);
    recorder.AfterFrame(kFrame);
    ++stepped;
  }
  recorder.Finish();
  scene.Quit();
  std::printf("oreworks: stepped %ld frames headless\n", stepped);
  return FinalStatus(*prefs);
}

}  // namespace oreworks::app
