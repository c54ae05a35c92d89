/*
 * Turns the analytics log, one JSON object per line, into a printed summary. RunStats finds and
 * opens the file, ReadAnalytics folds its lines into sessions and level times, and FormatStats
 * lays the result out as text without any I/O of its own. Lines are taken in file order, because
 * session boundaries and running play time both depend on what came before.
 */
#include "app/Stats.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string_view>

#include "platform/analytics.h"
#include "platform/prefs.h"

namespace oreworks::app {
namespace {

// The number after `prefix` in `name` ("Session:12:Started" -> 12), or 0.
int NumberAfter(std::string_view name, std::string_view prefix, std::string_view suffix = {}) {
  // The `<=` demands at least one character between prefix and suffix, which also keeps the two
  // from overlapping in a short name.
  if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) return 0;
  const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  int n = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // The whole middle must be digits: "12x", "0", a negative number or one too big for int all give
  // 0, which callers read as "no match".
  return ec == std::errc() && end == digits.data() + digits.size() && n > 0 ? n : 0;
}

struct Event {
  std::string name;
  std::string event;
  double uptime = 0;
  double value = 0;
  std::optional<platform::DateTime> time;
};

// Only a string "name" is required; another field that is absent or of the wrong type keeps its
// default.
std::optional<Event> ParseLine(const std::string& line) {
  // With exceptions off, broken JSON yields a discarded value, which is no object and so ends as
  // nullopt.
  const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) return std::nullopt;
  Event e;
  e.name = j["name"].get<std::string>();
  if (auto it = j.find("event"); it != j.end() && it->is_string()) e.event = it->get<std::string>();
  if (auto it = j.find("uptime"); it != j.end() && it->is_number()) e.uptime = it->get<double>();
  if (auto it = j.find("value"); it != j.end() && it->is_number()) e.value = it->get<double>();
  if (auto it = j.find("time"); it != j.end() && it->is_string())
    e.time = platform::WallClock::ParseUtc(it->get<std::string>());
  if (!std::isfinite(e.uptime) || e.uptime < 0) e.uptime = 0;
  return e;
}

// Text wider than the column is returned whole, so a long value shifts its row and loses nothing.
std::string Pad(std::string text, size_t width, bool right = false) {
  if (text.size() >= width) return text;
  const std::string fill(width - text.size(), ' ');
  return right ? fill + text : text + fill;
}

}  // namespace

AnalyticsStats ReadAnalytics(std::istream& in) {
  AnalyticsStats stats;
  double before = 0;  // play time of the sessions before the current one
  double lastUptime = -1;
  bool sawStart = false;  // the current session has its start line
  int highest = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const std::optional<Event> e = ParseLine(line);
    if (!e) {
      ++stats.unreadable;
      continue;
    }
    ++stats.events;
    const int started = NumberAfter(e->name, "Session:", ":Started");
    // Uptimes 0, 5, 300, 2 make two sessions, split at the 2; an equal uptime does not split. A
    // start line that follows other lines of its run joins them, since sawStart is still false.
    if (stats.sessions.empty() || e->uptime < lastUptime || (started && sawStart)) {
      // Must come before emplace_back, while back() is still the finished session and its length
      // is final.
      if (!stats.sessions.empty()) before += stats.sessions.back().seconds;
      stats.sessions.emplace_back();
      stats.sessions.back().started = e->time;
      sawStart = false;
    }
    lastUptime = e->uptime;
    SessionStats& s = stats.sessions.back();
    // Once the Played line has set the length, later lines of the session no longer stretch it.
    if (!s.quit) s.seconds = std::max(s.seconds, e->uptime);
    if (started) {
      s.number = started;
      sawStart = true;
    }
    if (NumberAfter(e->name, "Session:", ":Played")) {
      s.seconds = e->value;
      s.quit = true;
    }
    const int level =
        e->event == "progression" ? NumberAfter(e->name, "Level ") : NumberAfter(e->name, "LevelReached:");
    if (level) {
      if (s.firstLevel == 0) s.firstLevel = level;
      s.lastLevel = std::max(s.lastLevel, level);
      // `highest` spans all sessions, so a level seen again later adds no entry. With 600 s played
      // before and an uptime of 30, the entry holds 630 and 30.
      if (level > highest) {
        highest = level;
        stats.levels.push_back({level, stats.sessions.size() - 1, before + e->uptime, e->uptime});
      }
    }
  }
  // A second pass, as lengths are final only after the last line. Going forward lets levels carry
  // across several silent sessions in a row.
  for (size_t i = 0; i < stats.sessions.size(); ++i) {
    SessionStats& s = stats.sessions[i];
    stats.totalSeconds += s.seconds;
    // A session that reported no level stayed where the one before ended.
    if (s.firstLevel == 0 && i > 0) s.firstLevel = s.lastLevel = stats.sessions[i - 1].lastLevel;
  }
  return stats;
}

std::string FormatDuration(double seconds) {
  // Rounded before the unit is chosen, so 59.6 gives "1 min 00 s" and not "60 s". From an hour on,
  // seconds are dropped: 3725 gives "1 h 02 min".
  const long total = std::lround(std::max(0.0, seconds));
  char text[48];
  if (total < 60)
    std::snprintf(text, sizeof text, "%ld s", total);
  else if (total < 3600)
    std::snprintf(text, sizeof text, "%ld min %02ld s", total / 60, total % 60);
  else
    std::snprintf(text, sizeof text, "%ld h %02ld min", total / 3600, total / 60 % 60);
  return text;
}

std::string FormatStats(const AnalyticsStats& stats, const platform::WallClock& clock) {
  std::string out;
  out += "Sessions: " + std::to_string(stats.sessions.size()) + "\n";
  out += "Total play time: " + FormatDuration(stats.totalSeconds) + "\n";
  if (stats.unreadable)
    out += std::to_string(stats.unreadable) + (stats.unreadable == 1 ? " line was" : " lines were") +
           " not an analytics event and skipped\n";
  if (stats.sessions.empty()) return out;

  out += "\nSession  Started (local)   Play time      Levels\n";
  for (size_t i = 0; i < stats.sessions.size(); ++i) {
    const SessionStats& s = stats.sessions[i];
    std::string levels = s.firstLevel ? std::to_string(s.firstLevel) : "-";
    // ReadAnalytics sets both levels or neither, so "-" gets no arrow.
    if (s.lastLevel != s.firstLevel) levels += " -> " + std::to_string(s.lastLevel);
    if (!s.quit) levels += "  (ended without a quit)";
    out += Pad(s.number ? std::to_string(s.number) : "-", 7, true) + "  " +
           Pad(s.started ? clock.FormatLocal(*s.started) : "?", 16) + "  " + Pad(FormatDuration(s.seconds), 13) + "  " +
           levels + "\n";
  }
  if (stats.levels.empty()) return out;
  out += "\nTime to each level\nLevel  Play time      Session  Into the session\n";
  for (const LevelTime& l : stats.levels) {
    const SessionStats& s = stats.sessions[l.session];
    out += Pad(std::to_string(l.level), 5, true) + "  " + Pad(FormatDuration(l.playSeconds), 13) + "  " +
           Pad(s.number ? std::to_string(s.number) : "-", 7, true) + "  " + FormatDuration(l.sessionSeconds) + "\n";
  }
  return out;
}

int RunStats(const Options& options) {
  // The log is looked for in the folder that holds the preferences file.
  const auto file = platform::Prefs::DefaultFile(options.dataDir).parent_path() / platform::AnalyticsLog::kFileName;
  std::ifstream in(file);
  if (!in) {
    std::fprintf(stderr, "oreworks: no analytics to read: %s does not exist yet (the game writes it while it runs)\n",
                 file.c_str());
    return 1;
  }
  const AnalyticsStats stats = ReadAnalytics(in);
  std::printf("Analytics of %s (%ld events)\n%s", file.c_str(), stats.events,
              FormatStats(stats, platform::WallClock::Current()).c_str());
  return 0;
}

}  // namespace oreworks::app
