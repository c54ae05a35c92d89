#pragma once
// The wall clock: which day and hour it is, and the local time zone. The
// engine clock (time.h) counts the seconds of a run; this one says when the
// run happens (the analytics' session dates, the time stamps of their lines).
//
// An instant is a DateTime: 100-ns ticks since 0001-01-01 00:00:00 UTC in the
// proleptic Gregorian calendar, valid from 0 to kMaxTicks (the last tick of
// the year 9999). The range is wider than std::chrono::system_clock's on
// Linux (±292 years around 1970), hence the type of our own.
//
// The clock is injectable: tests set the date, move it by hand and switch the
// time zone; the game uses the system clock (the zone is the process's TZ,
// read through localtime_r, as GCC 12 has no std::chrono::current_zone).
// Main thread.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct DateTime {
  static constexpr int64_t kTicksPerSecond = 10'000'000;
  static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;      // 9999-12-31 23:59:59.9999999
  static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 00:00:00

  int64_t ticks = 0;  // UTC

  // Empty outside 0..kMaxTicks.
  static std::optional<DateTime> FromTicks(int64_t ticks);
  static DateTime FromUnixSeconds(int64_t seconds) { return {kUnixEpochTicks + seconds * kTicksPerSecond}; }
  int64_t UnixSeconds() const;  // rounded down
  // Seconds from `earlier` to this instant (negative when this one is earlier).
  double SecondsSince(DateTime earlier) const { return double(ticks - earlier.ticks) / double(kTicksPerSecond); }
  auto operator<=>(const DateTime&) const = default;
};

class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual DateTime Now() const;  // the system clock
  // Local time minus UTC at that instant, in seconds (summer time included).
  virtual int UtcOffsetSeconds(DateTime at) const;

  // "2026-12-24 10:50" in this clock's local time.
  std::string FormatLocal(DateTime at) const;
  // "2026-12-24T09:50:52.123Z" (UTC, milliseconds).
  static std::string FormatUtc(DateTime at);
  // The same into `out` (no heap), cut to fit; its length.
  static size_t FormatUtc(DateTime at, char* out, size_t size);
  // Reads FormatUtc's form back (milliseconds optional); empty for anything else.
  static std::optional<DateTime> ParseUtc(std::string_view text);

  // The clock the game reads: the system's unless a test set another.
  static const WallClock& Current();
  static void Use(const WallClock* clock);  // null restores the system clock
};

}  // namespace platform
