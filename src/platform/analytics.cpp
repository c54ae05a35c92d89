#include "platform/analytics.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>
#include <system_error>

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/wallclock.h"

namespace platform {
namespace {

// A float as its shortest decimal text, read back as a double: 12.3456f is
// written 12.3456, not 12.345600128173828.
double Readable(float value) {
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  if (ec != std::errc()) return double(value);
  double out = 0;
  std::from_chars(text, end, out);
  return out;
}

nlohmann::ordered_json Header(std::string_view service, std::string_view event) {
  nlohmann::ordered_json line;
  line["time"] = WallClock::FormatUtc(WallClock::Current().Now());
  Scene* scene = Scene::Current();
  line["uptime"] = scene ? Readable(float(scene->time().realtimeSinceStartup)) : 0.0;
  line["service"] = service;
  line["event"] = event;
  return line;
}

AnalyticsLog& DefaultLog() {
  static AnalyticsLog log;
  return log;
}
PublisherAnalytics* g_publisher = nullptr;
AnalyticsService* g_service = nullptr;

}  // namespace

std::string_view ProgressionStatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start:
      return "start";
    case ProgressionStatus::Complete:
      return "complete";
    case ProgressionStatus::Fail:
      return "fail";
  }
  return "start";
}

void AnalyticsLog::TrackDesignEvent(std::string_view name, float value) {
  if (file_.empty()) return;
  nlohmann::ordered_json line = Header("publisher", "design");
  line["name"] = name;
  line["value"] = Readable(value);
  Append(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void AnalyticsLog::TrackProgressionEvent(ProgressionStatus status, std::string_view name, int score) {
  if (file_.empty()) return;
  nlohmann::ordered_json line = Header("publisher", "progression");
  line["status"] = ProgressionStatusName(status);
  line["name"] = name;
  line["score"] = score;
  Append(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void AnalyticsLog::NewDesignEvent(std::string_view name) {
  if (file_.empty()) return;
  nlohmann::ordered_json line = Header("analytics", "design");
  line["name"] = name;
  Append(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void AnalyticsLog::Append(const std::string& line) {
  std::FILE* f = std::fopen(file_.c_str(), "ab");
  bool ok = f != nullptr;
  if (f) {
    ok = std::fwrite(line.data(), 1, line.size(), f) == line.size() && std::fputc('\n', f) != EOF;
    ok = std::fclose(f) == 0 && ok;
  }
  if (!ok && !failing_) Log::Warning("[Analytics] cannot append to " + file_.string() + "; events are dropped");
  failing_ = !ok;
}

PublisherAnalytics& Analytics::Publisher() { return g_publisher ? *g_publisher : DefaultLog(); }
AnalyticsService& Analytics::Service() { return g_service ? *g_service : DefaultLog(); }

void Analytics::Use(PublisherAnalytics* publisher, AnalyticsService* service) {
  g_publisher = publisher;
  g_service = service;
}

void Analytics::SetLogFile(std::filesystem::path file) { DefaultLog().SetFile(std::move(file)); }

}  // namespace platform
