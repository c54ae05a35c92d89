#pragma once
// Test doubles of the analytics services and the wall clock: a sink that
// records every call, and a clock whose date and time zone the test sets.
#include <string>
#include <string_view>
#include <vector>

#include "platform/analytics.h"
#include "platform/wallclock.h"

namespace testing_support {

struct RecordedEvent {
  std::string service;  // "publisher" or "analytics"
  std::string kind;     // "design" or "progression"
  std::string name;
  float value = 0;                                                          // design events of the publisher
  platform::ProgressionStatus status = platform::ProgressionStatus::Start;  // progression events
  int score = 0;
};

class RecordingAnalytics : public platform::PublisherAnalytics, public platform::AnalyticsService {
 public:
  void TrackDesignEvent(std::string_view name, float value) override {
    events.push_back({"publisher", "design", std::string(name), value});
  }
  void TrackProgressionEvent(platform::ProgressionStatus status, std::string_view name, int score) override {
    events.push_back({"publisher", "progression", std::string(name), 0, status, score});
  }
  void NewDesignEvent(std::string_view name) override { events.push_back({"analytics", "design", std::string(name)}); }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : events) names.push_back(e.name);
    return names;
  }
  const RecordedEvent* Find(std::string_view name) const {
    for (const auto& e : events)
      if (e.name == name) return &e;
    return nullptr;
  }

  std::vector<RecordedEvent> events;
};

class FakeClock : public platform::WallClock {
 public:
  platform::DateTime Now() const override { return now; }
  int UtcOffsetSeconds(platform::DateTime) const override { return offsetSeconds; }
  void AdvanceMinutes(double minutes) { now.ticks += int64_t(minutes * 60 * platform::DateTime::kTicksPerSecond); }

  platform::DateTime now = platform::DateTime::FromUnixSeconds(1'798'102'800);  // 2026-12-24 09:00 UTC
  int offsetSeconds = 3600;
};

}  // namespace testing_support
