// Record and replay, end to end through the program: a recorded minute of
// bot play replays to the same state, headless and in the window; a run in
// the window driven by real X pointer input (xdotool under xvfb-run)
// replays headless to the same end; a recording cut by a kill replays up
// to its last complete frame, an edited event is found at the frame where
// the game parts from the recording, and recordings of another world,
// version or format are refused with the reason.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "support/Paths.h"

namespace {

namespace fs = std::filesystem;
using platform::Json;

class TempDir {
 public:
  TempDir() {
    path_ = fs::temp_directory_path() / ("oreworks_replay_" + std::to_string(getpid()) + "_" + std::to_string(n_++));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  static inline int n_ = 0;
  fs::path path_;
};

struct Result {
  int status = -1;
  std::string output;  // stdout and stderr
};

Result Shell(const std::string& command) {
  Result run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

Result RunGame(const std::string& args, const std::string& env = "") {
  return Shell(env + " " + testing_support::ProgramPath() + " " + args);
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

bool Have(const std::string& command) { return Shell("command -v " + command + " >/dev/null").status == 0; }

// xvfb-run with its own display number range per process, so parallel tests
// do not race for one; a run that never ends fails instead of hanging.
std::string XvfbRun() {
  return "timeout 300 env ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" xvfb-run -a -n " +
         std::to_string(100 + getpid() % 800) + " -s '-screen 0 1280x1024x24' ";
}

Json Report(const fs::path& file) {
  return platform::Resources::ParseJson(ReadFile(file), file.string(), nullptr).value_or(Json());
}

// One recorded minute of bot play, made once for the whole suite.
class RecordReplay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    const Result made = RunGame("--headless --autoplay --minutes 1 --seed 7 --data-dir " +
                                (dir_->path() / "play").string() + " --record " + Recording().string());
    ASSERT_EQ(made.status, 0) << made.output;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static fs::path Recording() { return dir_->path() / "minute.rec"; }
  static std::vector<std::string> RecordingLines() { return Lines(ReadFile(Recording())); }
  // The hash on the recording's end line.
  static std::string EndHash(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) {
      if (l.rfind("e ", 0) != 0) continue;
      std::istringstream words(l);
      std::string tag, frame, hash;
      words >> tag >> frame >> hash;
      return hash;
    }
    return "";
  }
  Result Replay(const fs::path& recording, const fs::path& report, const std::string& env = "") {
    return RunGame("--replay " + recording.string() + " --headless --report " + report.string(), env);
  }

  static inline TempDir* dir_ = nullptr;
  TempDir scratch_;
};

TEST_F(RecordReplay, ABotMinuteReplaysToTheSameStateAndReport) {
  const std::vector<std::string> lines = RecordingLines();
  const std::string hash = EndHash(lines);
  ASSERT_EQ(hash.size(), 16u);
  const fs::path report = scratch_.path() / "report.json";
  const Result replay = Replay(Recording(), report);
  ASSERT_EQ(replay.status, 0) << replay.output;
  const Json r = Report(report);
  EXPECT_EQ(r["frames"], 3600);
  EXPECT_EQ(r["state"]["hash"], hash);
  // (a level-up waiting at the end shows 0 XP)
  EXPECT_TRUE(r["state"]["values"]["xp"] != "0" || r["state"]["values"]["level"] != "1")
      << "the bot played: the recording is not of an idle minute";
  // A second replay gives the same again.
  const Result again = Replay(Recording(), scratch_.path() / "again.json");
  EXPECT_EQ(again.status, 0) << again.output;
  EXPECT_EQ(Report(scratch_.path() / "again.json"), r);
}

TEST_F(RecordReplay, ARecordingCutMidFrameReplaysUpToItsLastCompleteFrame) {
  const std::string text = ReadFile(Recording());
  size_t cut = text.size() * 6 / 10;
  while (text[cut] == '\n') ++cut;  // inside a line
  const std::string kept = text.substr(0, cut);
  long complete = 0;
  for (const std::string& l : Lines(kept.substr(0, kept.rfind('\n') + 1)))
    complete += l == "f" || l.rfind("f ", 0) == 0;
  // As a file that was written out ends, and as a mapped one does: the zero
  // bytes of the room it had taken after the cut.
  for (const std::string& tail : {std::string(), std::string(5000, '\0')}) {
    SCOPED_TRACE(tail.size());
    const fs::path cutFile = scratch_.path() / "cut.rec";
    std::ofstream(cutFile, std::ios::binary) << kept << tail;
    const fs::path report = scratch_.path() / "report.json";
    const Result replay = Replay(cutFile, report);
    ASSERT_EQ(replay.status, 0) << replay.output;
    EXPECT_NE(replay.output.find("cut short"), std::string::npos) << replay.output;
    EXPECT_EQ(Report(report)["frames"], complete);
  }
}

TEST_F(RecordReplay, AnEditedEventIsFoundAtTheFrameWhereTheGamePartsFromTheRecording) {
  std::vector<std::string> lines = RecordingLines();
  long frame = 0;
  long firstEdited = -1;
  for (std::string& l : lines) {
    if (l == "f" || l.rfind("f ", 0) == 0) ++frame;
    if (frame >= 600 && frame < 1200 && l.rfind("m ", 0) == 0) {
      l = "m 20 20";  // the drag goes elsewhere
      if (firstEdited < 0) firstEdited = frame + 1;
    }
  }
  ASSERT_GT(firstEdited, 0) << "the bot dragged between frames 600 and 1200";
  const fs::path edited = scratch_.path() / "edited.rec";
  std::ofstream(edited, std::ios::binary) << Join(lines);
  const Result replay = Replay(edited, scratch_.path() / "report.json");
  EXPECT_EQ(replay.status, 3) << replay.output;
  const size_t at = replay.output.find("diverged at frame ");
  ASSERT_NE(at, std::string::npos) << replay.output;
  const long reported = std::stol(replay.output.substr(at + 18));
  EXPECT_GE(reported, firstEdited);
  EXPECT_EQ(reported % 60, 0) << "found at the first state check after the edit";
  EXPECT_LE(reported, 1260);
  EXPECT_NE(replay.output.find("recorded "), std::string::npos) << "names the value apart: " << replay.output;
}

TEST_F(RecordReplay, RecordingsOfAnotherWorldOrVersionOrNoRecordingAtAllAreRefused) {
  // Another world: the same assets with a changed world file.
  const fs::path assets = scratch_.path() / "assets";
  fs::copy(platform::Resources::AssetDir(), assets, fs::copy_options::recursive);
  { std::ofstream(assets / "world.json", std::ios::app) << "\n"; }
  Result replay = Replay(Recording(), scratch_.path() / "r.json", "OREWORKS_ASSETS=" + assets.string());
  EXPECT_EQ(replay.status, 2) << replay.output;
  EXPECT_NE(replay.output.find("another world"), std::string::npos) << replay.output;

  // Another version.
  std::vector<std::string> lines = RecordingLines();
  ASSERT_EQ(lines[1].rfind("version ", 0), 0u);
  lines[1] = "version 0.0.1-old";
  const fs::path old = scratch_.path() / "old.rec";
  std::ofstream(old, std::ios::binary) << Join(lines);
  replay = Replay(old, scratch_.path() / "r.json");
  EXPECT_EQ(replay.status, 2) << replay.output;
  EXPECT_NE(replay.output.find("0.0.1-old"), std::string::npos) << replay.output;

  // The same version, but written before the state lines held storages and
  // workers: refused up front rather than found "diverged" at its first state line.
  lines = RecordingLines();
  ASSERT_EQ(lines[0], "oreworks-recording 2");
  lines[0] = "oreworks-recording 1";
  std::ofstream(old, std::ios::binary) << Join(lines);
  replay = Replay(old, scratch_.path() / "r.json");
  EXPECT_EQ(replay.status, 2) << replay.output;
  EXPECT_NE(replay.output.find("recording format 1"), std::string::npos) << replay.output;
  EXPECT_NE(replay.output.find("this program reads format 2"), std::string::npos) << replay.output;
  EXPECT_EQ(replay.output.find("diverged"), std::string::npos) << replay.output;

  // Not a recording.
  const fs::path text = scratch_.path() / "notes.txt";
  std::ofstream(text) << "hello\n";
  replay = Replay(text, scratch_.path() / "r.json");
  EXPECT_EQ(replay.status, 2) << replay.output;
  EXPECT_NE(replay.output.find("not an oreworks recording"), std::string::npos) << replay.output;
}

TEST_F(RecordReplay, ABotRunReplaysInTheWindowAtTheRecordedPace) {
  if (!Have("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps installs it)";
  const fs::path report = scratch_.path() / "report.json";
  const auto started = std::chrono::steady_clock::now();
  const Result replay =
      RunGame("--replay " + Recording().string() + " --until 2 --report " + report.string(), XvfbRun());
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_EQ(replay.status, 0) << replay.output;
  const Json r = Report(report);
  EXPECT_EQ(r["frames"], 120) << "two simulated seconds, the states at frames 60 and 120 checked on the way";
  EXPECT_GE(wall, 2.0) << "the window plays the frames at their recorded times, not as fast as it can";
}

// Drives the windowed game with the X server's own pointer: a drag toward the
// coal rocks left of the miner, held until the miner has mined some (the
// state lines in the recording show coal; held by time it would fall short
// when a loaded machine runs few frames), then SIGTERM ends the run in order.
// The drag starts once frames run (the first save flushes a frame line into
// the recording) and the pointer is in the window: SDL drops a click that
// arrives together with the window's focus.
constexpr const char* kDriveScript = R"(#!/bin/sh
game="$1"; recording="$2"; data="$3"
"$game" --record "$recording" --data-dir "$data" &
pid=$!
w=$(timeout 120 xdotool search --sync --onlyvisible --name '^Oreworks$' | head -1)
[ -n "$w" ] || { echo "no game window"; kill $pid; exit 9; }
i=0
until grep -q '^f' "$recording" 2>/dev/null; do
  i=$((i + 1)); [ $i -lt 1200 ] || { echo "no frame ran"; kill $pid; exit 9; }
  sleep 0.1
done
xdotool mousemove --window "$w" 270 600
sleep 1
xdotool mousedown 1 sleep 0.3 mousemove --window "$w" 230 600
# The pointer keeps going left while it is held: should a stalled frame fold
# the press and the first moves into one, the joystick still gets a direction.
i=0; x=230
until grep -q 'currency.coal=[1-9]' "$recording"; do
  i=$((i + 1)); [ $i -lt 1200 ] || { echo "the miner mined nothing"; break; }
  [ $x -le 20 ] || x=$((x - 3))
  xdotool mousemove --window "$w" $x 590
  sleep 0.1
done
xdotool mouseup 1
sleep 0.5
kill -TERM $pid
wait $pid
)";

TEST_F(RecordReplay, ARunInTheWindowDrivenByRealPointerInputReplaysHeadlessToTheSameEnd) {
  if (!Have("xvfb-run") || !Have("xdotool"))
    GTEST_SKIP() << "xvfb-run or xdotool is not installed (scripts/install-deps installs them)";
  const fs::path script = scratch_.path() / "drive.sh";
  std::ofstream(script) << kDriveScript;
  const fs::path recording = scratch_.path() / "window.rec";
  const Result played = Shell(XvfbRun() + "sh " + script.string() + " " + testing_support::ProgramPath() + " " +
                              recording.string() + " " + (scratch_.path() / "data").string());
  ASSERT_EQ(played.status, 0) << played.output;
  const std::vector<std::string> lines = Lines(ReadFile(recording));
  int presses = 0, moves = 0, releases = 0, frames = 0;
  std::string input;  // the pointer's lines, with the frame they came before, for a failure's message
  for (const std::string& l : lines) {
    frames += l == "f" || l.rfind("f ", 0) == 0;
    presses += l.rfind("p ", 0) == 0;
    moves += l.rfind("m ", 0) == 0;
    releases += l.rfind("r ", 0) == 0;
    if (l.rfind("p ", 0) == 0 || l.rfind("m ", 0) == 0 || l.rfind("r ", 0) == 0)
      input += "frame " + std::to_string(frames + 1) + ": " + l + "\n";
  }
  EXPECT_GE(presses, 1);
  EXPECT_GE(moves, 2);
  EXPECT_GE(releases, 1);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "clock wall"), lines.end()) << "the window's own clock";
  const std::string hash = EndHash(lines);
  ASSERT_EQ(hash.size(), 16u) << "the run ended in order and wrote its end state";

  const fs::path report = scratch_.path() / "report.json";
  const Result replay = Replay(recording, report);
  ASSERT_EQ(replay.status, 0) << replay.output;
  const Json r = Report(report);
  EXPECT_EQ(r["state"]["hash"], hash);
  EXPECT_NE(r["state"]["values"]["currency.coal"], "0")
      << "the drag took the miner to the rocks; " << frames << " frames, the pointer:\n"
      << input << played.output;
}

}  // namespace
