#pragma once
// The two analytics services the game reports to, as small interfaces:
//
// | service            | calls                                                   |
// |--------------------|---------------------------------------------------------|
// | PublisherAnalytics | design event (name, value), progression event          |
// |                    | (status, name, score)                                   |
// | AnalyticsService   | design event (name)                                     |
//
// The game ships with one local sink for both (AnalyticsLog): every call is
// appended as one JSON object per line to analytics.jsonl in the player's
// data folder. Nothing leaves the machine; there is no network code. The
// `oreworks stats` command reads that file back.
//
// Calls are fire-and-forget: a sink reports no failure to the game. Main thread.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/kept_heap.h"

namespace platform {

class WallClock;

enum class ProgressionStatus : uint8_t { Start, Complete, Fail };
std::string_view ProgressionStatusName(ProgressionStatus status);  // "start", "complete", "fail"

class PublisherAnalytics {
 public:
  virtual ~PublisherAnalytics() = default;
  virtual void TrackDesignEvent(std::string_view name, float value) = 0;
  virtual void TrackProgressionEvent(ProgressionStatus status, std::string_view name, int score) = 0;
};

class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  virtual void NewDesignEvent(std::string_view name) = 0;
};

// Appends each call to `file` as one line, written and closed at once (a
// crash loses nothing reported before it):
//   {"time":"2026-12-24T09:50:52.123Z","uptime":12.5,"service":"publisher","event":"design",
//    "name":"Session:2:Started","value":90}
//   {"time":...,"uptime":...,"service":"publisher","event":"progression","status":"start","name":"Level 1","score":0}
//   {"time":...,"uptime":...,"service":"analytics","event":"design","name":"PlaytimeReached:660"}
// "time" is the wall clock's instant (UTC); "uptime" the real-time seconds of
// the current scene's run (Time::realtimeSinceStartup, which follows the
// frames in headless runs), so bot runs read like played ones. An empty file
// path writes nothing. A failed write is logged once per run of failures.
class AnalyticsLog : public PublisherAnalytics, public AnalyticsService {
 public:
  explicit AnalyticsLog(std::filesystem::path file = {}) : file_(std::move(file)) {}
  const std::filesystem::path& File() const { return file_; }
  void SetFile(std::filesystem::path file) { file_ = std::move(file); }

  void TrackDesignEvent(std::string_view name, float value) override;
  void TrackProgressionEvent(ProgressionStatus status, std::string_view name, int score) override;
  void NewDesignEvent(std::string_view name) override;

  static constexpr const char* kFileName = "analytics.jsonl";

 private:
  void Append(std::string_view line);
  std::filesystem::path file_;
  KeptString line_;  // the line being written, its room kept from one event to the next
  bool failing_ = false;
};

// The sinks the game reports to. By default one AnalyticsLog serves both; it
// writes nothing until the application gives it a file (SetLogFile).
namespace Analytics {
PublisherAnalytics& Publisher();
AnalyticsService& Service();
// Replaces the sinks (tests record with their own); null restores the default log.
void Use(PublisherAnalytics* publisher, AnalyticsService* service);
// Where the default log writes; empty: nowhere.
void SetLogFile(std::filesystem::path file);
}  // namespace Analytics

}  // namespace platform
