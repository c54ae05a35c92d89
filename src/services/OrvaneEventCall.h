#pragma once
// OrvaneEventCall: reports launches, sessions, play time and level progress
// to the two analytics services (platform/analytics.h) and keeps the counters
// it needs in the preference store. Lives once, across scene loads.
//
// Preference keys:
// | key               | type   | meaning                                                    |
// |-------------------|--------|------------------------------------------------------------|
// | "first_launch"    | int    | 1 once GameLaunched was reported                           |
// | "SessionStarted"  | int    | sessions reported so far, at most kMaxSessions             |
// | "lastSessionDate" | text   | the wall-clock instant of the last quit, in the date form  |
// |                   |        | below                                                      |
// | "totalPlaytime"   | float  | real-time seconds played, added once per full minute       |
//
// Date form: the decimal text of a signed 64-bit integer whose low 62 bits
// are the instant's UTC ticks (DateTime) and whose bit 63 marks a local time,
// so the text starts with a minus sign. Reading masks the two top bits off;
// text that is not such a number, or ticks past the year 9999, count as no
// date.
//
// Hooks:
// | hook              | what happens                                                   |
// |-------------------|----------------------------------------------------------------|
// | Awake             | another live OrvaneEventCall exists (a scene reload built this |
// |                   | one again): destroy the own object and do nothing more, now or |
// |                   | later. Otherwise become Instance and survive scene loads.      |
// | Start             | minutes since the last quit, GameLaunched, SessionStarted, and |
// |                   | with isArcadeIdle the play-time routine                        |
// | Update            | the store was wiped during play (the cheat reset): the player   |
// |                   | starts over, so the launch and a first session are reported as |
// |                   | at a next start, and play time counts again from 0             |
// | OnApplicationQuit | "lastSessionDate" <- now, then SessionPlayed                   |
//
// The minutes since the last session are measured between UTC instants, so a
// change to or from summer time in between does not add or take an hour, and
// a clock set back gives 0, never a negative gap.
#include <optional>
#include <string>
#include <string_view>

#include "platform/analytics.h"
#include "platform/object.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/wallclock.h"

namespace oreworks {

class OrvaneEventCall : public platform::Component {
 public:
  static constexpr int kMaxSessions = 100;
  static constexpr float kPlaytimeInterval = 60;  // real-time seconds between play-time reports

  // --- state ---
  float timeSinceLastSession = 0;                  // minutes from the previous quit to this start; 0 until known
  int sessions = 0;                                // session counter, loaded then raised once per session
  std::optional<platform::DateTime> previousDate;  // the previous quit, as stored; empty when none
  platform::DateTime nowDate;                      // the start, later the quit
  // --- configuration (scene) ---
  bool isArcadeIdle = false;  // enables the play-time routine, LevelReached and PlaytimeReached
  // The services and the clock; null: the process's (platform::Analytics, WallClock::Current).
  platform::PublisherAnalytics* publisher = nullptr;
  platform::AnalyticsService* service = nullptr;
  const platform::WallClock* clock = nullptr;

  // The live reporter: the one held, else the first found in the scene; null when none.
  static OrvaneEventCall* Instance();

  void GameLaunched();    // "GameLaunched" (value 0) once per installation
  void SessionStarted();  // "Session:<n>:Started" unless kMaxSessions were counted
  void SessionPlayed();   // "Session:<n>:Played" with the real-time seconds since start
  // Progression "Level <levelID + 1>" with score 0.
  void LevelStarted(int levelID);
  void LevelCompleted(int levelID);
  void LevelFailed(int levelID);
  void LevelReached(std::string_view levelID);  // "LevelReached:<id>", only with isArcadeIdle
  void PlaytimeReached(float seconds);          // "PlaytimeReached:<seconds>", only with isArcadeIdle

  // The date form above, and back (empty for text that is no such date).
  static std::string DateText(platform::DateTime date);
  static std::optional<platform::DateTime> ParseDateText(std::string_view text);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  void BeginSession();  // the minutes since the last quit, GameLaunched, SessionStarted, the play-time routine
  platform::Routine CountPlaytime();
  platform::PublisherAnalytics& Publisher() const;
  platform::AnalyticsService& Service() const;
  const platform::WallClock& Clock() const;

  static inline platform::Ref<OrvaneEventCall> instance_;
  bool duplicate_ = false;  // built again by a scene reload: removes itself, reports nothing
  bool started_ = false;    // Start ran: a quit may report the session
};

}  // namespace oreworks
