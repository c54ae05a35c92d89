/*
 * Checks how an analytics log becomes a play summary: ReadAnalytics turns JSON lines into sessions
 * and levels, and FormatStats prints them in the clock's local time. Most tests feed hand-written
 * log lines through a string stream, so every expected number can be worked out from the text.
 * Durations and the stats command line are checked on their own. The last test runs the real
 * program, which must play before stats has a log to read.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "app/CommandLine.h"
#include "app/Stats.h"
#include "support/Paths.h"
#include "support/RecordingAnalytics.h"

using oreworks::app::AnalyticsStats;
using oreworks::app::FormatDuration;
using oreworks::app::FormatStats;
using oreworks::app::ParseCommandLine;
using oreworks::app::ReadAnalytics;

namespace {

// Builds one log line in the shape ReadAnalytics reads. The strings go in unescaped, so they must
// hold no quotes or backslashes, and a line of 256 characters or more would be cut short.
std::string Line(const char* time, double uptime, const char* event, const char* name, double value = 0) {
  char text[256];
  std::snprintf(text, sizeof text,
                R"({"time":"%s","uptime":%g,"service":"publisher","event":"%s","name":"%s","value":%g})", time, uptime,
                event, name, value);
  return text;
}

// Two played sessions and a third that crashed, with the levels the island reports.
const std::string kLog = Line("2026-12-24T09:00:00.000Z", 0, "design", "GameLaunched") + "\n" +
                         Line("2026-12-24T09:00:00.000Z", 0, "design", "Session:1:Started") + "\n" +
                         Line("2026-12-24T09:00:00.000Z", 0, "progression", "Level 1") + "\n" +
                         Line("2026-12-24T09:01:40.000Z", 100, "progression", "Level 1") + "\n" +
                         Line("2026-12-24T09:01:40.000Z", 100, "design", "LevelReached:2") + "\n" +
                         Line("2026-12-24T09:01:40.000Z", 100, "progression", "Level 2") + "\n" +
                         Line("2026-12-24T09:05:00.000Z", 300, "design", "Session:1:Played", 300.5) + "\n" +
                         "not json at all\n" + "\n" +
                         Line("2026-12-24T11:00:00.000Z", 0, "design", "Session:2:Started", 115) + "\n" +
                         Line("2026-12-24T11:00:00.000Z", 0, "progression", "Level 2") + "\n" +
                         Line("2026-12-24T11:03:20.000Z", 200, "design", "LevelReached:3") + "\n" +
                         Line("2026-12-24T11:03:20.000Z", 200, "progression", "Level 3") + "\n" +
                         Line("2026-12-24T11:10:00.000Z", 600, "design", "Session:2:Played", 600) + "\n" +
                         R"({"time":"2026-12-24T12:00:00.000Z","name":42})" + "\n" +
                         Line("2026-12-24T12:00:00.000Z", 0, "design", "Session:3:Started", 50) + "\n" +
                         Line("2026-12-24T12:00:00.000Z", 0, "progression", "Level 3") + "\n" +
                         Line("2026-12-24T12:00:30.000Z", 30, "design", "PlaytimeReached:930") + "\n";

TEST(StatsTest, SessionsPlayTimeAndLevelsFromTheLog) {
  std::istringstream in(kLog);
  const AnalyticsStats stats = ReadAnalytics(in);
  EXPECT_EQ(stats.events, 15);
  // The plain text line and the one whose name is a number; the blank line counts neither here nor
  // as an event.
  EXPECT_EQ(stats.unreadable, 2);
  ASSERT_EQ(stats.sessions.size(), 3u);
  const struct {
    int number;
    double seconds;
    bool quit;
    int first, last;
  } expected[] = {{1, 300.5, true, 1, 2}, {2, 600, true, 2, 3}, {3, 30, false, 3, 3}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(stats.sessions[i].number, expected[i].number);
    // A quit session takes its length from the Played value, 300.5, not from that line's uptime of
    // 300. Session 3 has no Played line, so its last uptime, 30, stands in.
    EXPECT_DOUBLE_EQ(stats.sessions[i].seconds, expected[i].seconds);
    EXPECT_EQ(stats.sessions[i].quit, expected[i].quit);
    EXPECT_EQ(stats.sessions[i].firstLevel, expected[i].first);
    EXPECT_EQ(stats.sessions[i].lastLevel, expected[i].last);
  }
  EXPECT_DOUBLE_EQ(stats.totalSeconds, 930.5);
  ASSERT_EQ(stats.levels.size(), 3u);
  EXPECT_EQ(stats.levels[1].level, 2);
  // Level 2 was reached at uptime 100 of the first session, with no earlier sessions to add.
  EXPECT_DOUBLE_EQ(stats.levels[1].playSeconds, 100);
  EXPECT_EQ(stats.levels[2].level, 3);
  // An index into sessions, not a session number: 1 is the second session, which the printed table
  // shows as 2.
  EXPECT_EQ(stats.levels[2].session, 1u);
  EXPECT_DOUBLE_EQ(stats.levels[2].playSeconds, 300.5 + 200) << "the sessions before count in full";
  EXPECT_DOUBLE_EQ(stats.levels[2].sessionSeconds, 200);

  testing_support::FakeClock clock;  // UTC+1
  const std::string text = FormatStats(stats, clock);
  EXPECT_NE(text.find("Sessions: 3\n"), std::string::npos) << text;
  // 930.5 s rounds up to 931, which is 15 min 31 s.
  EXPECT_NE(text.find("Total play time: 15 min 31 s\n"), std::string::npos) << text;
  EXPECT_NE(text.find("2 lines were not an analytics event and skipped"), std::string::npos) << text;
  // The log says 11:00 UTC; the clock's hour ahead makes it 12:00.
  EXPECT_NE(text.find("      2  2026-12-24 12:00  10 min 00 s    2 -> 3\n"), std::string::npos) << text;
  EXPECT_NE(text.find("30 s           3  (ended without a quit)\n"), std::string::npos) << text;
  // 500.5 s of play rounds to 501, or 8 min 21 s; the 200 s within the session give 3 min 20 s.
  EXPECT_NE(text.find("    3  8 min 21 s           2  3 min 20 s\n"), std::string::npos) << text;
}

// Runs past the hundredth session send no start line: a new run is told by
// its uptime starting again.
TEST(StatsTest, RunsWithoutAStartLineAreSessionsToo) {
  std::istringstream in(Line("2026-12-24T09:00:00.000Z", 0, "progression", "Level 4") + "\n" +
                        Line("2026-12-24T09:10:00.000Z", 600, "design", "Session:100:Played", 600) + "\n" +
                        Line("2026-12-24T10:00:00.000Z", 0, "progression", "Level 4") + "\n" +
                        Line("2026-12-24T10:00:09.000Z", 9, "design", "Session:100:Played", 9) + "\n");
  const AnalyticsStats stats = ReadAnalytics(in);
  ASSERT_EQ(stats.sessions.size(), 2u);
  // No start line was seen, so the number stays 0 even though the Played line names session 100.
  EXPECT_EQ(stats.sessions[0].number, 0);
  // Uptime falling from 600 to 0 splits the runs, and their Played values add up: 600 + 9.
  EXPECT_DOUBLE_EQ(stats.totalSeconds, 609);
  std::istringstream empty("");
  EXPECT_EQ(FormatStats(ReadAnalytics(empty), testing_support::FakeClock{}), "Sessions: 0\nTotal play time: 0 s\n");
}

TEST(StatsTest, Durations) {
  EXPECT_EQ(FormatDuration(0), "0 s");
  EXPECT_EQ(FormatDuration(59.4), "59 s");
  EXPECT_EQ(FormatDuration(245), "4 min 05 s");
  // From an hour up the seconds are dropped: 3725 s is 1 h 2 min and 5 s.
  EXPECT_EQ(FormatDuration(3725), "1 h 02 min");
  EXPECT_EQ(FormatDuration(-3), "0 s");
}

TEST(StatsTest, CommandLine) {
  auto r = ParseCommandLine({"stats", "--data-dir", "/tmp/x"});
  // Stops here on a parse error, before dataDir is dereferenced below.
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(r.options.stats);
  EXPECT_EQ(r.options.dataDir->string(), "/tmp/x");
  EXPECT_NE(ParseCommandLine({"stats", "--headless"}).error.find("stats takes only --data-dir"), std::string::npos);
  // The word stats is a command only in first place; after an option it is rejected as an unknown
  // one.
  EXPECT_NE(ParseCommandLine({"--headless", "stats"}).error.find("unknown option 'stats'"), std::string::npos);
}

// The game writes the log into its data folder; stats reads it back.
TEST(StatsTest, ProgramWritesTheLogAndSummarisesIt) {
  // A writable array, because mkdtemp replaces the X's in place.
  char dir[] = "/tmp/oreworks-stats-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string program = testing_support::ProgramPath();
  const std::string data = std::string(" --data-dir ") + dir;
  // Runs the program on the shared data folder and returns its exit status, or -1 if it did not
  // exit normally. The arguments go before --data-dir, which keeps stats in first place.
  auto run = [&](const std::string& args, std::string* out = nullptr) {
    FILE* p = popen((program + " " + args + data + " 2>/dev/null").c_str(), "r");
    std::string text;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, p)) text.append(buffer, n);
    const int status = pclose(p);
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(run("stats"), 1) << "no log yet";
  EXPECT_EQ(run("--headless --frames 120"), 0);
  EXPECT_EQ(run("--headless --frames 60"), 0);
  std::string summary;
  EXPECT_EQ(run("stats", &summary), 0);
  EXPECT_NE(summary.find("Sessions: 2\n"), std::string::npos) << summary;
  // The 120 and 60 frames of the two runs make 180, which is 3 s at 60 frames a second. Both runs
  // must land in the same log for this to add up.
  EXPECT_NE(summary.find("Total play time: 3 s\n"), std::string::npos) << summary;
  EXPECT_NE(summary.find("      1  "), std::string::npos) << summary;
  // Level 1 is reported with no play time before it.
  EXPECT_NE(summary.find("    1  0 s"), std::string::npos) << summary;
  std::system((std::string("rm -rf ") + dir).c_str());
}

}  // namespace
