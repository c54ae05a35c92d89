/*
 * Turns game events into analytics names and sends them to one of two services: launch, session
 * and progression events go to the publisher, LevelReached and PlaytimeReached to the other. Start
 * opens a session through BeginSession, a coroutine then adds up play time, and quitting stores
 * the date from which the next start measures its gap. Update opens a session again when the
 * launch flag has vanished from the store. The duplicate flag keeps a second reporter out of these
 * hooks.
 */
#include "services/OrvaneEventCall.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "platform/log.h"
#include "platform/prefs.h"
#include "services/NumberText.h"

namespace oreworks {

namespace Log = platform::Log;

namespace {
constexpr const char* kFirstLaunchKey = "first_launch";
constexpr const char* kSessionsKey = "SessionStarted";
constexpr const char* kLastSessionDateKey = "lastSessionDate";
constexpr const char* kTotalPlaytimeKey = "totalPlaytime";
constexpr uint64_t kLocalKind = uint64_t(1) << 63;
constexpr uint64_t kTicksMask = (uint64_t(1) << 62) - 1;

std::string SessionEvent(int sessions, const char* what) { return "Session:" + std::to_string(sessions) + ":" + what; }

// Pieces joined in a buffer of its own: the short event names raised in
// frames (a level-up) take nothing from the heap.
class ShortText {
 public:
  // Pieces that do not fit in the 96 bytes are cut off silently. No terminator is written, so the
  // text is readable only with its length.
  ShortText(std::initializer_list<std::string_view> pieces) {
    for (std::string_view piece : pieces) {
      const size_t n = std::min(piece.size(), sizeof text_ - size_);
      std::memcpy(text_ + size_, piece.data(), n);
      size_ += n;
    }
  }
  // The view points into this object's own buffer. A temporary passed as an argument lives until
  // the call returns, but a receiver that keeps the view would be left with a dangling one.
  operator std::string_view() const { return {text_, size_}; }

 private:
  char text_[96];
  size_t size_ = 0;
};

// Ids count from 0 while names count from 1, so id 0 becomes "Level 1".
ShortText LevelName(int levelID) { return {"Level ", GeneralNumberText(levelID + 1)}; }
}  // namespace

OrvaneEventCall* OrvaneEventCall::Instance() {
  // The reference is empty until Awake has run, so an earlier caller falls through to the search.
  // What the search finds is held, and any other reporter whose Awake runs afterwards treats
  // itself as the duplicate.
  if (OrvaneEventCall* held = instance_.Get(); held && !held->duplicate_) return held;
  platform::Scene* scene = platform::Scene::Current();
  if (!scene) return nullptr;
  for (OrvaneEventCall* found : scene->FindObjectsOfType<OrvaneEventCall>(true))
    if (!found->duplicate_ && !found->IsDestroyRequested()) {
      instance_ = found;
      return found;
    }
  return nullptr;
}

std::string OrvaneEventCall::DateText(platform::DateTime date) {
  // The bit is set in unsigned arithmetic, and the cast back to signed makes the number negative:
  // 0 ticks would give "-9223372036854775808".
  return std::to_string(int64_t(uint64_t(date.ticks) | kLocalKind));
}

std::optional<platform::DateTime> OrvaneEventCall::ParseDateText(std::string_view text) {
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed, so "12ab" fails although its start parses, and a number
  // beyond 64 bits fails through the error code.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return platform::DateTime::FromTicks(int64_t(uint64_t(value) & kTicksMask));
}

platform::PublisherAnalytics& OrvaneEventCall::Publisher() const {
  return publisher ? *publisher : platform::Analytics::Publisher();
}
platform::AnalyticsService& OrvaneEventCall::Service() const {
  return service ? *service : platform::Analytics::Service();
}
const platform::WallClock& OrvaneEventCall::Clock() const { return clock ? *clock : platform::WallClock::Current(); }

void OrvaneEventCall::GameLaunched() {
  if (prefs().GetInt(kFirstLaunchKey, 0) != 0) return;
  Publisher().TrackDesignEvent("GameLaunched", 0);
  prefs().SetInt(kFirstLaunchKey, 1);
}

void OrvaneEventCall::SessionStarted() {
  // At the limit nothing is sent or stored and the counter stays at 100, so later quits still
  // report "Session:100:Played".
  if (sessions >= kMaxSessions) return;
  ++sessions;
  const std::string name = SessionEvent(sessions, "Started");
  if (sessions == 1) {
    Publisher().TrackDesignEvent(name, 0);
    Log::Info("1st Session");
  } else {
    Publisher().TrackDesignEvent(name, timeSinceLastSession);
    Log::Info("Sessions are: " + GeneralNumberText(sessions) +
              " and time since last session is: " + GeneralNumberText(timeSinceLastSession));
  }
  prefs().SetInt(kSessionsKey, sessions);
  Log::Info("sessions: " + GeneralNumberText(sessions));
}

void OrvaneEventCall::SessionPlayed() {
  // Counts from process start, so after a wipe during play the value still includes the time
  // before it.
  const float seconds = float(time().realtimeSinceStartup);
  Publisher().TrackDesignEvent(SessionEvent(sessions, "Played"), seconds);
  Log::Info("Session Time: " + GeneralNumberText(seconds));
}

void OrvaneEventCall::LevelStarted(int levelID) {
  Publisher().TrackProgressionEvent(platform::ProgressionStatus::Start, LevelName(levelID), 0);
  Log::Info({"Level started: ", GeneralNumberText(levelID + 1)});
}

void OrvaneEventCall::LevelCompleted(int levelID) {
  Publisher().TrackProgressionEvent(platform::ProgressionStatus::Complete, LevelName(levelID), 0);
  Log::Info({"Level Completed: ", GeneralNumberText(levelID + 1)});
}

void OrvaneEventCall::LevelFailed(int levelID) {
  Publisher().TrackProgressionEvent(platform::ProgressionStatus::Fail, LevelName(levelID), 0);
  Log::Info({"Level Failed: ", GeneralNumberText(levelID + 1)});
}

void OrvaneEventCall::LevelReached(std::string_view levelID) {
  if (!isArcadeIdle) return;
  Service().NewDesignEvent(ShortText{"LevelReached:", levelID});
  Log::Info({"Level Reached: ", levelID});
}

void OrvaneEventCall::PlaytimeReached(float seconds) {
  if (!isArcadeIdle) return;
  const std::string text = GeneralNumberText(seconds);
  Service().NewDesignEvent(ShortText{"PlaytimeReached:", text});
  Log::Info({"Playtime Reached: ", text, " seconds"});
}

void OrvaneEventCall::Awake() {
  Component::Awake();
  // A scene reload builds the reporter again while the first one, kept
  // across loads, still runs: the newcomer removes itself.
  OrvaneEventCall* live = instance_.Get();
  if (live && live != this) {
    duplicate_ = true;
    scene().Destroy(&gameObject());
    return;
  }
  instance_ = this;
  scene().DontDestroyOnLoad(&gameObject());
}

void OrvaneEventCall::Start() {
  Component::Start();
  if (duplicate_) return;
  started_ = true;
  BeginSession();
}

// Order matters: SessionStarted raises the loaded counter and sends the gap, so both must be set
// before it runs. With no sessions stored, the date is not looked up and the gap stays 0.
void OrvaneEventCall::BeginSession() {
  nowDate = Clock().Now();
  sessions = prefs().GetInt(kSessionsKey, 0);
  timeSinceLastSession = 0;
  previousDate.reset();
  if (sessions > 0) {
    const platform::KeptString* stored = prefs().FindString(kLastSessionDateKey);
    previousDate = stored ? ParseDateText(*stored) : std::nullopt;
    if (previousDate) {
      const double minutes = nowDate.SecondsSince(*previousDate) / 60;
      // A quit 90 seconds ago gives 1.5 minutes.
      timeSinceLastSession = minutes > 0 ? float(minutes) : 0.f;
    }
  }
  GameLaunched();
  SessionStarted();
  // After a wipe the old routine still holds the former total in a local variable and would write
  // it back; stopping it lets the new one start from the emptied store.
  StopAllCoroutines();
  if (isArcadeIdle) StartCoroutine(CountPlaytime());
}

// BeginSession sets the flag again through GameLaunched, so a wipe triggers this once and not on
// every frame.
void OrvaneEventCall::Update() {
  Component::Update();
  // GameLaunched stored the flag at start; only wiping the whole store takes it away.
  if (started_ && !duplicate_ && prefs().GetInt(kFirstLaunchKey, 0) == 0) BeginSession();
}

platform::Routine OrvaneEventCall::CountPlaytime() {
  float total = prefs().GetFloat(kTotalPlaytimeKey, 0);
  double then = time().realtimeSinceStartup;
  for (;;) {
    co_await platform::WaitForSecondsRealtime{kPlaytimeInterval};
    const double now = time().realtimeSinceStartup;
    // Adds the measured time, not the nominal interval: waking after 60.5 seconds adds 60.5. The
    // unfinished interval before a quit is never added.
    total += float(now - then);
    then = now;
    prefs().SetFloat(kTotalPlaytimeKey, total);
    PlaytimeReached(total);
  }
}

void OrvaneEventCall::OnApplicationQuit() {
  Component::OnApplicationQuit();
  // Before Start the session counter has not been loaded, so reporting then would send session 0
  // and overwrite the stored quit date.
  if (duplicate_ || !started_) return;
  nowDate = Clock().Now();
  prefs().SetString(kLastSessionDateKey, DateText(nowDate));
  SessionPlayed();
}

void OrvaneEventCall::OnDestroy() {
  Component::OnDestroy();
  // A departing duplicate must leave the live reporter's reference alone.
  if (instance_ == this) instance_.Reset();
}

}  // namespace oreworks
