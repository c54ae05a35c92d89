#pragma once
// `oreworks stats`: what the local analytics log (analytics.jsonl in the data
// folder, written by the game and by the bot alike) says about play, as a
// short summary for the designer: sessions, total play time, the levels of
// each session and the play time it took to reach each level.
//
// Sessions are told apart by their "Session:<n>:Started" line, or by the
// run's uptime starting again from 0 (runs past the hundredth session send
// no start line). A session's length is its "Session:<n>:Played" value, or
// the uptime of its last line when it ended without a quit (a crash, a kill).
// Levels come from the progression lines ("Level <n>") and "LevelReached:<n>".
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "platform/wallclock.h"

namespace oreworks::app {

struct SessionStats {
  int number = 0;                             // from its start line; 0 when it had none
  std::optional<platform::DateTime> started;  // time of its first line
  double seconds = 0;                         // play time (real seconds)
  bool quit = false;                          // ended with a quit (its Played line was seen)
  int firstLevel = 0;                         // levels as the player reads them (from 1); 0: none seen
  int lastLevel = 0;
};

struct LevelTime {
  int level = 0;
  size_t session = 0;         // index into AnalyticsStats::sessions
  double playSeconds = 0;     // play time from the first session's start
  double sessionSeconds = 0;  // play time into that session
};

struct AnalyticsStats {
  std::vector<SessionStats> sessions;
  std::vector<LevelTime> levels;  // the first level seen, then each higher level once, in order
  double totalSeconds = 0;
  long events = 0;
  long unreadable = 0;  // lines that are not an analytics event (skipped)
};

AnalyticsStats ReadAnalytics(std::istream& in);
// The summary text; dates in `clock`'s local time.
std::string FormatStats(const AnalyticsStats& stats, const platform::WallClock& clock);
// "42 s", "4 min 05 s", "1 h 02 min".
std::string FormatDuration(double seconds);

// Reads the log of options.dataDir (or the user's data folder) and prints the
// summary. 0 on success; 1 with a message when there is no log to read.
int RunStats(const Options& options);

}  // namespace oreworks::app
