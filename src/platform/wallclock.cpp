/*
 * Converts 100-ns ticks to and from text. Formatting goes from ticks to whole Unix seconds, then
 * to calendar fields; parsing runs the other way and ends in the range check of FromTicks. Only
 * Now and the local offset depend on the clock object, so a clock set with Use changes those,
 * while the static UTC functions ignore it.
 */
#include "platform/wallclock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

namespace platform {
namespace {

// Not owned: a clock passed to Use must outlive its time here.
const WallClock* g_clock = nullptr;

// Floor division, so instants before 1970 fall into the right second.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

std::tm BrokenDown(int64_t unixSeconds) {
  std::tm tm{};
  const std::time_t t = std::time_t(unixSeconds);
  gmtime_r(&t, &tm);
  return tm;
}

}  // namespace

std::optional<DateTime> DateTime::FromTicks(int64_t ticks) {
  if (ticks < 0 || ticks > kMaxTicks) return std::nullopt;
  return DateTime{ticks};
}

// The tick just before 1970 is -1 from the epoch and gives second -1, not 0.
int64_t DateTime::UnixSeconds() const { return FloorDiv(ticks - kUnixEpochTicks, kTicksPerSecond); }

DateTime WallClock::Now() const {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const int64_t hundredNs =
      std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>>(since).count();
  return DateTime{DateTime::kUnixEpochTicks + hundredNs};
}

int WallClock::UtcOffsetSeconds(DateTime at) const {
  const std::time_t t = std::time_t(at.UnixSeconds());
  std::tm local{};
  if (!localtime_r(&t, &local)) return 0;
  // timegm reads the local broken-down time as if it were UTC: the gap is the offset.
  return int(timegm(&local) - t);
}

std::string WallClock::FormatLocal(DateTime at) const {
  // Shifts the instant and breaks it down as UTC, so an overriding clock's offset is honoured.
  // With 3600, 09:50 UTC prints as 10:50.
  const std::tm tm = BrokenDown(at.UnixSeconds() + UtcOffsetSeconds(at));
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                tm.tm_min);
  return text;
}

size_t WallClock::FormatUtc(DateTime at, char* out, size_t size) {
  // Without this, size - 1 below would wrap around.
  if (size == 0) return 0;
  const int64_t seconds = at.UnixSeconds();
  const std::tm tm = BrokenDown(seconds);
  // UnixSeconds rounds down, so the remainder is never negative and millis stays within 0 to 999,
  // even before 1970.
  const int millis = int((at.ticks - DateTime::FromUnixSeconds(seconds).ticks) / 10'000);
  const int n = std::snprintf(out, size, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                              tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
  // snprintf returns the length it wanted: with size 10, 24 becomes 9.
  return n < 0 ? 0 : std::min(size_t(n), size - 1);
}

std::string WallClock::FormatUtc(DateTime at) {
  char text[96];
  return std::string(text, FormatUtc(at, text, sizeof text));
}

std::optional<DateTime> WallClock::ParseUtc(std::string_view text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0, used = 0;
  // sscanf needs a terminating null, which a string_view need not have.
  const std::string copy(text);
  // %n stores the characters read and is not counted among the 6.
  if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second, &used) != 6)
    return std::nullopt;
  std::string_view rest = text.substr(size_t(used));
  // Five characters are the dot, three digits and the Z.
  if (rest.size() == 5 && rest[0] == '.') {
    for (char c : rest.substr(1, 3)) {
      if (c < '0' || c > '9') return std::nullopt;
      millis = millis * 10 + (c - '0');
    }
    rest = rest.substr(4);
  }
  if (rest != "Z" || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
    return std::nullopt;
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  const int64_t seconds = int64_t(timegm(&tm));
  // Year 0000 gives negative ticks, so the result is empty.
  return DateTime::FromTicks(DateTime::FromUnixSeconds(seconds).ticks + int64_t(millis) * 10'000);
}

const WallClock& WallClock::Current() {
  static const WallClock system;
  return g_clock ? *g_clock : system;
}

void WallClock::Use(const WallClock* clock) { g_clock = clock; }

}  // namespace platform
