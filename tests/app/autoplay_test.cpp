// The game played end to end by the autoplay bot, as a child process on a
// real preference database: progress over ten simulated minutes, a resumed
// run on the same folder, a run killed with SIGKILL at a random moment, and
// fifty kills in a row, each run resuming what the last one left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/prefs.h"
#include "platform/resources.h"
#include "support/IntegrityCheck.h"
#include "support/Paths.h"

using testing_support::IntegrityCheck;

namespace {

namespace fs = std::filesystem;
using platform::Json;

// Ten simulated minutes take about 5 s of wall time in the normal build and
// about 11 s under AddressSanitizer (on one core of the development machine),
// so every build plays the full length.
constexpr double kMinutes = 10;

class TempDir {
 public:
  TempDir() {
    path_ = fs::temp_directory_path() /
            ("oreworks_autoplay_" + std::to_string(getpid()) + "_" + std::to_string(counter_++));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

int RunGame(const std::string& args) {
  const std::string command = testing_support::ProgramPath() + " " + args + " > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Json ReadJsonFile(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  auto json = platform::Resources::ParseJson(text.str(), file.string(), nullptr);
  return json.value_or(Json());
}

// What the database holds: the bought tiles of the save document (only a tile
// that can be bought keeps an "unlocked" flag), currencies and the level.
struct Stored {
  bool opened = false;
  std::string message;
  int tiles = -1;
  float money = -1, coal = -1, copper = -1, iron = -1;
  int level = -1;  // shown level (stored level + 1)
  int onboarding = -1;
};

Stored ReadDatabase(const fs::path& dir) {
  Stored s;
  platform::Prefs::OpenResult opened = platform::Prefs::Open(platform::Prefs::DefaultFile(dir));
  s.message = opened.message;
  if (!opened.prefs || opened.error != platform::Prefs::OpenError::None) return s;
  s.opened = true;
  platform::Prefs& p = *opened.prefs;
  s.money = p.GetFloat("money_ammount", -1);
  s.coal = p.GetFloat("coal_ammount", 0);
  s.copper = p.GetFloat("copper_ore_ammount", 0);
  s.iron = p.GetFloat("iron_ore_ammount", 0);
  s.level = p.GetInt("player_level", 0) + 1;
  s.onboarding = p.GetInt("onboarding", -1);
  auto doc = platform::Resources::ParseJson(p.GetString("save_data"), "save_data", nullptr);
  if (!doc) return s;
  s.tiles = 0;
  for (const auto& [id, record] : (*doc)["entities"].items())
    if (record.contains("data") && record["data"].value("unlocked", false)) ++s.tiles;
  return s;
}

TEST(Autoplay, PlaysTenMinutesFromScratchAndASecondRunResumes) {
  TempDir dir;
  const fs::path first = dir.path() / "first.json";
  ASSERT_EQ(RunGame("--headless --autoplay --seed 7 --minutes " + std::to_string(kMinutes) + " --data-dir " +
                    dir.path().string() + " --report " + first.string()),
            0);
  const Json a = ReadJsonFile(first);
  ASSERT_TRUE(a.is_object()) << "no report";
  for (const char* key : {"simulated_seconds", "frames", "wall_seconds", "level", "xp", "money", "coal", "copper_ore",
                          "iron_ore", "tiles_unlocked", "buildings_completed", "ore_collected", "upgrades_bought"})
    EXPECT_TRUE(a.contains(key)) << key;
  EXPECT_GE(a["buildings_completed"].get<int>(), 1) << "the bot pays construction sites on its rounds";
  EXPECT_NEAR(a["simulated_seconds"].get<double>(), kMinutes * 60, 0.1);
  EXPECT_GE(a["level"].get<int>(), 2);
  EXPECT_GE(a["tiles_unlocked"].get<int>(), 1);
  EXPECT_GT(a["money_earned"].get<double>(), 0);
  EXPECT_GT(a["ore_collected"].get<int>(), 0);
  EXPECT_GE(a["first_mine_seconds"].get<double>(), 0);
  EXPECT_LT(a["first_mine_seconds"].get<double>(), 10) << "a new player mines within 10 s";

  // What the first run left in the database is what it reported last.
  const Stored db = ReadDatabase(dir.path());
  ASSERT_TRUE(db.opened) << db.message;
  EXPECT_EQ(db.tiles, a["tiles_unlocked"].get<int>());
  EXPECT_FLOAT_EQ(db.money, a["money"].get<float>());
  EXPECT_FLOAT_EQ(db.coal, a["coal"].get<float>());
  EXPECT_EQ(db.level, a["level"].get<int>());
  EXPECT_EQ(db.onboarding, 0);

  const fs::path second = dir.path() / "second.json";
  ASSERT_EQ(RunGame("--headless --autoplay --seed 8 --minutes 0.1 --data-dir " + dir.path().string() + " --report " +
                    second.string()),
            0);
  const Json start = ReadJsonFile(second)["start"];
  ASSERT_TRUE(start.is_object());
  EXPECT_EQ(start["tiles_unlocked"].get<int>(), db.tiles) << "the bought tiles are still unlocked";
  EXPECT_FLOAT_EQ(start["money"].get<float>(), db.money) << "as stored: no second starting grant";
  EXPECT_FLOAT_EQ(start["coal"].get<float>(), db.coal);
  EXPECT_FLOAT_EQ(start["copper_ore"].get<float>(), db.copper);
  EXPECT_EQ(start["level"].get<int>(), db.level);
  EXPECT_EQ(start["buildings_completed"], a["buildings_completed"]) << "the buildings still stand";
}

// One "trace" line of the bot: the state after a frame.
struct TraceLine {
  double t = 0;
  int level = 0;
  int tiles = 0;
};

// "trace t=... level=... <one field per currency> tiles=... buildings=...":
// the currencies between depend on the world, so tiles= is looked up by name.
bool ParseTrace(const std::string& line, TraceLine& out) {
  if (std::sscanf(line.c_str(), "trace t=%lf level=%d", &out.t, &out.level) != 2) return false;
  const size_t tiles = line.find(" tiles=");
  return tiles != std::string::npos && std::sscanf(line.c_str() + tiles, " tiles=%d", &out.tiles) == 1;
}

// Runs the bot with --trace until its simulated time reaches `killAt`, then
// kills it with SIGKILL. The trace lines it printed; empty if it ended first.
std::vector<TraceLine> RunUntilKilled(const fs::path& dir, double killAt, const char* minutes = "60") {
  int out[2];
  if (pipe(out) != 0) return {};
  const pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    freopen("/dev/null", "w", stderr);
    const std::string program = testing_support::ProgramPath();
    const std::string data = dir.string();
    execl(program.c_str(), program.c_str(), "--headless", "--autoplay", "--trace", "--minutes", minutes, "--data-dir",
          data.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  FILE* stream = fdopen(out[0], "r");
  std::vector<TraceLine> trace;
  char buffer[512];
  bool killed = false;
  while (std::fgets(buffer, sizeof buffer, stream)) {
    TraceLine line;
    if (!ParseTrace(buffer, line)) continue;
    trace.push_back(line);
    if (!killed && line.t >= killAt) {
      kill(pid, SIGKILL);
      killed = true;
    }
  }
  std::fclose(stream);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!killed || !WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) trace.clear();
  return trace;
}

// The last trace line at least 2 s before the final one: what the file must hold.
TraceLine TwoSecondsBeforeTheEnd(const std::vector<TraceLine>& trace) {
  TraceLine before = trace.front();
  for (const TraceLine& l : trace)
    if (l.t <= trace.back().t - 2.0) before = l;
  return before;
}

TEST(Autoplay, KilledAtARandomMomentLeavesADatabaseThatResumesLosingAtMostTwoSeconds) {
  TempDir dir;
  std::random_device device;
  const unsigned seed = device();
  std::mt19937 rng(seed);
  const double killAt = std::uniform_real_distribution<double>(45, 150)(rng);  // simulated seconds
  SCOPED_TRACE("kill at t=" + std::to_string(killAt) + " (seed " + std::to_string(seed) + ")");

  const std::vector<TraceLine> trace = RunUntilKilled(dir.path(), killAt, "5");
  ASSERT_FALSE(trace.empty()) << "the run was killed while playing";

  // Everything the run had reached 2 seconds before its last reported frame is in the database.
  const TraceLine last = trace.back();
  const TraceLine before = TwoSecondsBeforeTheEnd(trace);
  const Stored db = ReadDatabase(dir.path());
  ASSERT_TRUE(db.opened) << "the database opens: " << db.message;
  EXPECT_GE(db.tiles, before.tiles) << "tiles bought more than 2 s before the kill are kept";
  EXPECT_LE(db.tiles, last.tiles + 1);
  EXPECT_GE(db.level, before.level);
  EXPECT_EQ(db.onboarding, 0);

  const fs::path report = dir.path() / "resumed.json";
  ASSERT_EQ(RunGame("--headless --autoplay --minutes 0.05 --data-dir " + dir.path().string() + " --report " +
                    report.string()),
            0);
  const Json start = ReadJsonFile(report)["start"];
  ASSERT_TRUE(start.is_object());
  EXPECT_EQ(start["tiles_unlocked"].get<int>(), db.tiles);
  EXPECT_FLOAT_EQ(start["money"].get<float>(), db.money);
  EXPECT_EQ(start["level"].get<int>(), db.level);
}

// SIGKILL at 50 random moments of play, each run resuming what the last one
// left: the file passes the integrity check every time, the next run starts
// from it, and it holds everything reached 2 s before the kill.
TEST(Autoplay, FiftyKillsAtRandomMomentsEachLeaveAnIntactFileThatResumesLosingAtMostTwoSeconds) {
  TempDir dir;
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  int tiles = 0, level = 1;  // what the file held before each run
  for (int kill = 0; kill < 50; ++kill) {
    const double killAt = std::uniform_real_distribution<double>(0.3, 6)(rng);  // simulated seconds
    SCOPED_TRACE("kill " + std::to_string(kill) + " at t=" + std::to_string(killAt));
    const std::vector<TraceLine> trace = RunUntilKilled(dir.path(), killAt);
    ASSERT_FALSE(trace.empty()) << "the run was killed while playing";
    EXPECT_EQ(trace.front().tiles, tiles) << "the run resumed from the file";
    EXPECT_EQ(trace.front().level, level);
    const TraceLine last = trace.back();
    const TraceLine before = TwoSecondsBeforeTheEnd(trace);
    ASSERT_EQ(IntegrityCheck(platform::Prefs::DefaultFile(dir.path())), "ok");
    const Stored db = ReadDatabase(dir.path());
    ASSERT_TRUE(db.opened) << db.message;
    EXPECT_GE(std::max(db.tiles, 0), before.tiles);
    EXPECT_GE(db.level, before.level);
    EXPECT_LE(db.tiles, last.tiles + 1);
    tiles = std::max(db.tiles, 0);  // no document yet: nothing bought
    level = db.level;
  }
}

}  // namespace
