/*
 * Checks the analytics log, which appends each event to a file as one JSON object per line,
 * together with the global sinks that feed it and the date conversions of the wall clock. The
 * fixture supplies a temporary folder and installs a fake clock, so timestamps are exact. Tests
 * send events and then parse the file back, which checks escaping by its result rather than by its
 * bytes.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/analytics.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/wallclock.h"
#include "support/RecordingAnalytics.h"

using platform::AnalyticsLog;
using platform::DateTime;
using platform::ProgressionStatus;
using platform::WallClock;

namespace {

// A malformed line makes parse throw and fails the test. A file that cannot be opened simply
// yields no lines.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

class AnalyticsLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir = std::filesystem::temp_directory_path() / ("oreworks-analytics-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    WallClock::Use(&clock);
  }
  void TearDown() override {
    // The global clock pointer refers to a fixture member, so it is cleared before that member
    // goes away.
    WallClock::Use(nullptr);
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  testing_support::FakeClock clock;
};

TEST_F(AnalyticsLogTest, AppendsOneJsonObjectPerCall) {
  platform::Scene scene;
  scene.SetRealtimeFollowsFrames(true);
  // 30 steps of 1/60 s give the uptime of 0.5 expected below. Real time would make that value
  // unpredictable.
  for (int i = 0; i < 30; ++i) scene.Step(1.f / 60.f);
  const auto file = dir / AnalyticsLog::kFileName;
  AnalyticsLog log(file);
  log.TrackDesignEvent("Session:2:Started", 90.5f);
  clock.AdvanceMinutes(1);
  log.TrackProgressionEvent(ProgressionStatus::Complete, "Level \"1\"", 0);
  log.NewDesignEvent("PlaytimeReached:660.0167");

  const auto lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["time"], "2026-12-24T09:00:00.000Z");
  EXPECT_EQ(lines[0]["uptime"], 0.5);
  EXPECT_EQ(lines[0]["service"], "publisher");
  EXPECT_EQ(lines[0]["event"], "design");
  EXPECT_EQ(lines[0]["name"], "Session:2:Started");
  EXPECT_EQ(lines[0]["value"], 90.5);
  EXPECT_EQ(lines[1]["time"], "2026-12-24T09:01:00.000Z");
  EXPECT_EQ(lines[1]["event"], "progression");
  EXPECT_EQ(lines[1]["status"], "complete");
  EXPECT_EQ(lines[1]["name"], "Level \"1\"");
  EXPECT_EQ(lines[1]["score"], 0);
  EXPECT_EQ(lines[2]["service"], "analytics");
  EXPECT_EQ(lines[2]["name"], "PlaytimeReached:660.0167");
  // This call takes no value, and the member is left out rather than written as zero or null.
  EXPECT_FALSE(lines[2].contains("value"));
}

// Every name reads back as it was given, whatever it holds; a byte that is
// not UTF-8 reads back as U+FFFD. Values read back as the float's shortest
// decimal, a whole number included.
TEST_F(AnalyticsLogTest, NamesAndValuesOfAnyKindReadBackAsGiven) {
  struct Case {
    std::string name, readBack;
    float value;
    // The expected value is a double literal because the text is the float's shortest decimal.
    // 0.1f is logged as 0.1, whereas widening it directly would give about 0.1000000015.
    double valueBack;
  };
  // A hex escape swallows every hex digit after it, so the literal is split between \x9F and the
  // letter e. The null byte is added as a std::string because a plain literal would end there. In
  // the last two rows each bad byte becomes one U+FFFD.
  const Case cases[] = {
      {"plain", "plain", 3, 3.0},
      {"quote \" back\\slash", "quote \" back\\slash", 0.1f, 0.1},
      {"tab\tline\ncr\r bell\x07 nul" + std::string(1, '\0'), "tab\tline\ncr\r bell\x07 nul" + std::string(1, '\0'),
       -2.5f, -2.5},
      {"Gr\xC3\xB6\xC3\x9F"
       "e \xE2\x82\xAC \xF0\x9F\x98\x80",
       "Gr\xC3\xB6\xC3\x9F"
       "e \xE2\x82\xAC \xF0\x9F\x98\x80",
       1e20f, 1e20},
      {"cut \xC3", "cut \xEF\xBF\xBD", 1e-7f, 1e-7},
      {"stray \x80 and \xFF", "stray \xEF\xBF\xBD and \xEF\xBF\xBD", 660.0167f, 660.0167},
  };
  const auto file = dir / AnalyticsLog::kFileName;
  AnalyticsLog log(file);
  for (const Case& c : cases) log.TrackDesignEvent(c.name, c.value);
  const auto lines = ReadLines(file);
  // Stops the test on a mismatch, since the loop uses the same index for both lists.
  ASSERT_EQ(lines.size(), std::size(cases));
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i]["name"].get<std::string>(), cases[i].readBack) << i;
    // The value 3 must be written with a fraction, as 3.0, or the parser would read it as an
    // integer.
    EXPECT_TRUE(lines[i]["value"].is_number_float()) << i;
    EXPECT_EQ(lines[i]["value"].get<double>(), cases[i].valueBack) << i;
  }
}

TEST_F(AnalyticsLogTest, WithoutAFileOrIntoAMissingFolderNothingIsWrittenAndNothingBreaks) {
  AnalyticsLog none;
  none.TrackDesignEvent("GameLaunched", 0);
  EXPECT_TRUE(std::filesystem::is_empty(dir));

  platform::LogCapture capture;
  AnalyticsLog broken(dir / "missing" / AnalyticsLog::kFileName);
  broken.TrackDesignEvent("GameLaunched", 0);
  broken.NewDesignEvent("LevelReached:2");
  EXPECT_EQ(capture.Count(platform::LogLevel::Warning, "cannot append"), 1) << "warned once per run of failures";
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST_F(AnalyticsLogTest, TheDefaultSinksWriteWhereTheApplicationSays) {
  const auto file = dir / AnalyticsLog::kFileName;
  platform::Analytics::SetLogFile(file);
  platform::Analytics::Publisher().TrackDesignEvent("GameLaunched", 0);
  platform::Analytics::Service().NewDesignEvent("LevelReached:2");
  testing_support::RecordingAnalytics recorder;
  platform::Analytics::Use(&recorder, &recorder);
  platform::Analytics::Publisher().TrackDesignEvent("Recorded", 1);
  // Returns to the default sinks before the recorder is destroyed, so that no global pointer to it
  // remains.
  platform::Analytics::Use(nullptr, nullptr);
  platform::Analytics::SetLogFile({});
  platform::Analytics::Publisher().TrackDesignEvent("Dropped", 0);
  // GameLaunched and LevelReached:2 reach the file through the two default sinks. Recorded went to
  // the recorder, and Dropped came after the file was unset.
  EXPECT_EQ(ReadLines(file).size(), 2u);
  EXPECT_EQ(recorder.events.size(), 1u);
}

TEST(WallClock, DatesAndTicks) {
  EXPECT_EQ(WallClock::FormatUtc(DateTime{0}), "0001-01-01T00:00:00.000Z");
  EXPECT_EQ(WallClock::FormatUtc(DateTime{DateTime::kMaxTicks}), "9999-12-31T23:59:59.999Z");
  EXPECT_EQ(WallClock::FormatUtc(DateTime::FromUnixSeconds(0)), "1970-01-01T00:00:00.000Z");
  // One tick before the epoch rounds down to -1. Division that truncates towards zero would give
  // 0.
  EXPECT_EQ(DateTime{DateTime::kUnixEpochTicks - 1}.UnixSeconds(), -1);
  EXPECT_FALSE(DateTime::FromTicks(-1));
  EXPECT_FALSE(DateTime::FromTicks(DateTime::kMaxTicks + 1));
  testing_support::FakeClock clock;
  // The offset is minus 5 h 30 min, which turns 09:00 UTC into 03:30 local time.
  clock.offsetSeconds = -5 * 3600 - 1800;
  EXPECT_EQ(clock.FormatLocal(DateTime::FromUnixSeconds(1'798'102'800)), "2026-12-24 03:30");
  // The system clock is today, not 1970 or the year 9999.
  const int64_t now = WallClock().Now().UnixSeconds();
  EXPECT_GT(now, 1'700'000'000);
  EXPECT_LT(now, 4'000'000'000);
}

}  // namespace
