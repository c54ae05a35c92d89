/*
 * Drives the analytics reporter through simulated application runs and reads back the events it
 * sends. Start builds a fresh scene on the same in-memory preference store, so launch mark,
 * session count, last quit date and total play time carry from run to run. Time comes from stepped
 * frames for play time and from a fake clock for the gap between sessions, so no test waits. The
 * closing tests check the two text conversions on their own: the stored date and the number
 * format.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "services/NumberText.h"
#include "services/OrvaneEventCall.h"
#include "support/RecordingAnalytics.h"
#include "support/SceneFixture.h"

using oreworks::GeneralNumberText;
using oreworks::OrvaneEventCall;
using platform::DateTime;
using platform::LogCapture;
using platform::ProgressionStatus;
using testing::ElementsAre;
using testing_support::FakeClock;
using testing_support::RecordingAnalytics;

namespace {

// One application run after another on the same preference store, each a
// scene of its own with the reporter and the test's sink and clock.
class OrvaneEventCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Analytics and the wall clock keep pointers to the fixture's members, so TearDown must detach
    // them before the fixture is destroyed.
    platform::Analytics::Use(&sink, &sink);
    platform::WallClock::Use(&clock);
  }
  void TearDown() override {
    // The scene goes first, while sink and clock are still attached. Left to the destructor, it
    // would outlive both, since members are destroyed in reverse order of declaration.
    scene.reset();
    platform::Analytics::Use(nullptr, nullptr);
    platform::WallClock::Use(nullptr);
  }

  void Start(bool arcadeIdle = false) {
    // Without this reset the next line would construct the new scene before the old one is
    // destroyed, and two runs would overlap.
    scene.reset();
    scene = std::make_unique<platform::Scene>(prefs.get());
    // Real time advances with the stepped frames, so a minute of play costs 3600 steps and no
    // waiting.
    scene->SetRealtimeFollowsFrames(true);
    scene->Build([&](platform::Scene& s) { reporter = Add(s, arcadeIdle); });
  }
  static OrvaneEventCall* Add(platform::Scene& s, bool arcadeIdle) {
    auto* r = s.CreateGameObject("Analytics")->AddComponent<OrvaneEventCall>();
    // Set inside the Build callback, right after the component is added, so that the reporter has
    // its mode when it starts.
    r->isArcadeIdle = arcadeIdle;
    return r;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene->Step(testing_support::kFrame);
  }
  // Plays `seconds` of real time (frames of 1/60 s), then quits.
  void PlayAndQuit(float seconds) {
    // Fractions of a frame are cut off: 2.5 s gives 150 frames.
    Frames(int(seconds * 60));
    scene->Quit();
  }

  // Declared before the scene so that it is destroyed after it; the scene holds a plain pointer to
  // the store.
  std::unique_ptr<platform::Prefs> prefs = platform::Prefs::InMemory();
  std::unique_ptr<platform::Scene> scene;
  OrvaneEventCall* reporter = nullptr;
  RecordingAnalytics sink;
  FakeClock clock;
};

TEST_F(OrvaneEventCallTest, VeryFirstStartReportsLaunchAndFirstSession) {
  LogCapture log;
  Start();
  ASSERT_EQ(sink.events.size(), 2u);
  EXPECT_EQ(sink.events[0].name, "GameLaunched");
  // With no earlier quit on record the gap is 0, and so is the launch event's value.
  EXPECT_EQ(sink.events[0].value, 0);
  EXPECT_EQ(sink.events[1].name, "Session:1:Started");
  EXPECT_EQ(sink.events[1].value, 0);
  EXPECT_TRUE(log.Contains("1st Session"));
  EXPECT_TRUE(log.Contains("sessions: 1"));
  EXPECT_EQ(prefs->GetInt("first_launch"), 1);
  EXPECT_EQ(prefs->GetInt("SessionStarted"), 1);
  EXPECT_EQ(reporter->timeSinceLastSession, 0);
}

TEST_F(OrvaneEventCallTest, SecondStartNinetyMinutesAfterAQuitReportsTheGap) {
  Start();
  PlayAndQuit(2.5f);
  const std::string stored = prefs->GetString("lastSessionDate");
  EXPECT_EQ(stored.front(), '-') << "the local-time mark is the sign bit";
  // Reading the text back gives the clock's time at the quit, with the sign bit masked off.
  EXPECT_EQ(OrvaneEventCall::ParseDateText(stored), clock.now);
  const auto* played = sink.Find("Session:1:Played");
  ASSERT_NE(played, nullptr);
  // The tolerance of 0.02 s is a little more than one frame of 1/60 s.
  EXPECT_NEAR(played->value, 2.5f, 0.02f);

  sink.events.clear();
  clock.AdvanceMinutes(90);
  LogCapture log;
  Start();
  EXPECT_THAT(sink.Names(), ElementsAre("Session:2:Started")) << "the launch is reported once per installation";
  // The value sent with a session start is the gap in minutes, not seconds.
  EXPECT_FLOAT_EQ(sink.events[0].value, 90);
  EXPECT_TRUE(log.Contains("Sessions are: 2 and time since last session is: 90"));
  EXPECT_EQ(prefs->GetInt("SessionStarted"), 2);
}

// What the stored date and the clock do to the gap before the next session.
TEST_F(OrvaneEventCallTest, GapBeforeASessionFromTheStoredDate) {
  struct Case {
    const char* what;
    const char* stored;   // nullptr: the quit's own date
    double minutesLater;  // the clock between the quit and the next start
    int offsetAtStart;    // the time zone at the next start (the quit ran at +3600)
    float expectedMinutes;
  };
  // Moving the offset from 3600 to 7200 must leave the gap at 90 minutes, not 150. A clock set
  // back gives 0 rather than -45, and so does a stored text that cannot be read as a date.
  const Case cases[] = {
      {"proper quit", nullptr, 30, 3600, 30},
      {"summer time began in between", nullptr, 90, 7200, 90},
      {"clock set back", nullptr, -45, 3600, 0},
      {"not a number", "yesterday", 90, 3600, 0},
      {"number with trailing text", "-8584664000000000000x", 90, 3600, 0},
      {"empty", "", 90, 3600, 0},
      {"ticks past the year 9999", "-5764607523034234881", 90, 3600, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prefs->DeleteAll();
    // Assigning to the member keeps its address, which the wall clock was given in SetUp.
    clock = FakeClock{};
    Start();
    scene->Quit();
    // Overwrites the date after Quit, because quitting writes its own.
    if (c.stored) prefs->SetString("lastSessionDate", c.stored);
    clock.AdvanceMinutes(c.minutesLater);
    clock.offsetSeconds = c.offsetAtStart;
    sink.events.clear();
    Start();
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].name, "Session:2:Started");
    EXPECT_NEAR(sink.events[0].value, c.expectedMinutes, 1e-3f);
    // A clock set back still has a previous date; its gap is merely held at 0. An unreadable text
    // leaves no date at all, though both report 0 minutes.
    EXPECT_EQ(reporter->previousDate.has_value(), c.stored == nullptr);
  }
}

TEST_F(OrvaneEventCallTest, SessionsStopCountingAtOneHundred) {
  // Marks the launch as already reported, so that an empty event list speaks for the session count
  // alone.
  prefs->SetInt("first_launch", 1);
  prefs->SetInt("SessionStarted", 100);
  Start();
  EXPECT_TRUE(sink.events.empty());
  EXPECT_EQ(prefs->GetInt("SessionStarted"), 100);
  PlayAndQuit(1);
  // The cap stops the start event and the counting, but the quit still reports time played under
  // session 100.
  EXPECT_THAT(sink.Names(), ElementsAre("Session:100:Played"));

  // The last counted step: 99 becomes 100 and is reported.
  prefs->SetInt("SessionStarted", 99);
  sink.events.clear();
  Start();
  EXPECT_THAT(sink.Names(), ElementsAre("Session:100:Started"));
}

TEST_F(OrvaneEventCallTest, LevelProgressionNamesCountFromOne) {
  Start();
  sink.events.clear();
  LogCapture log;
  // Levels are passed counting from zero and reported plus one, so 0 becomes "Level 1" and 9
  // becomes "Level 10".
  reporter->LevelStarted(0);
  reporter->LevelCompleted(4);
  reporter->LevelFailed(9);
  ASSERT_EQ(sink.events.size(), 3u);
  const std::pair<ProgressionStatus, const char*> expected[] = {{ProgressionStatus::Start, "Level 1"},
                                                                {ProgressionStatus::Complete, "Level 5"},
                                                                {ProgressionStatus::Fail, "Level 10"}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sink.events[i].kind, "progression");
    EXPECT_EQ(sink.events[i].status, expected[i].first);
    EXPECT_EQ(sink.events[i].name, expected[i].second);
    EXPECT_EQ(sink.events[i].score, 0);
  }
  EXPECT_TRUE(log.Contains("Level started: 1"));
  EXPECT_TRUE(log.Contains("Level Completed: 5"));
  EXPECT_TRUE(log.Contains("Level Failed: 10"));
}

TEST_F(OrvaneEventCallTest, WithoutArcadeIdleNoPlaytimeAndNoLevelReached) {
  Start(false);
  sink.events.clear();
  reporter->LevelReached("3");
  reporter->PlaytimeReached(60);
  // Runs 61 s, past the minute at which a play-time report would be due; the direct calls above
  // must stay silent as well.
  Frames(61 * 60);
  EXPECT_TRUE(sink.events.empty());

  Start(true);
  sink.events.clear();
  LogCapture log;
  reporter->LevelReached("3");
  EXPECT_THAT(sink.Names(), ElementsAre("LevelReached:3"));
  EXPECT_EQ(sink.events[0].service, "analytics");
  EXPECT_TRUE(log.Contains("Level Reached: 3"));
}

TEST_F(OrvaneEventCallTest, PlaytimeIsAddedEachRealMinute) {
  // Ten minutes from earlier runs; new minutes are added on top of them.
  prefs->SetFloat("totalPlaytime", 600);
  Start(true);
  sink.events.clear();
  LogCapture log;
  // 7230 frames are 120.5 s; the extra half second leaves room for the second report after the
  // two-minute mark.
  Frames(2 * 60 * 60 + 30);
  ASSERT_EQ(sink.events.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const std::string& name = sink.events[i].name;
    ASSERT_EQ(name.rfind("PlaytimeReached:", 0), 0u) << name;
    EXPECT_EQ(sink.events[i].service, "analytics");
    // The prefix "PlaytimeReached:" is 16 characters long, so the number starts there: about 660
    // in the first event and 720 in the second. The tolerance allows for a minute that ends part
    // of a frame late.
    EXPECT_NEAR(std::stof(name.substr(16)), 660.f + 60.f * float(i), 0.1f);
  }
  EXPECT_NEAR(prefs->GetFloat("totalPlaytime"), 720, 0.1f);
  EXPECT_TRUE(log.Contains("Playtime Reached: 66"));
  EXPECT_TRUE(log.Contains(" seconds"));
}

// A scene reload builds the reporter again while the first one, kept across
// loads, still runs: the newcomer removes itself without a launch, a session
// or a second play-time routine.
TEST_F(OrvaneEventCallTest, DuplicateAfterASceneReloadReportsNothing) {
  scene = std::make_unique<platform::Scene>(prefs.get());
  scene->SetRealtimeFollowsFrames(true);
  scene->RegisterScene(0, [](platform::Scene& s) { Add(s, true); });
  scene->LoadScene(0);
  OrvaneEventCall* first = OrvaneEventCall::Instance();
  ASSERT_NE(first, nullptr);
  Frames(10);
  // Loaded twice more at different moments of the first minute, so that an extra routine would add
  // reports of its own to the count below.
  scene->LoadScene(0);
  Frames(10);
  scene->LoadScene(0);
  Frames(61 * 60);
  // One routine: one play-time report in the minute.
  ASSERT_EQ(sink.events.size(), 3u);
  // Three scene loads leave one launch and one session, since the duplicates remove themselves
  // before reporting.
  EXPECT_EQ(sink.events[0].name, "GameLaunched");
  EXPECT_EQ(sink.events[1].name, "Session:1:Started");
  EXPECT_EQ(sink.events[2].name.rfind("PlaytimeReached:6", 0), 0u) << sink.events[2].name;
  EXPECT_EQ(prefs->GetInt("SessionStarted"), 1);
  EXPECT_EQ(scene->FindObjectsOfType<OrvaneEventCall>(true).size(), 1u);
  EXPECT_EQ(OrvaneEventCall::Instance(), first);
  // Quitting adds a single played event, which shows that one reporter is left to hear it.
  scene->Quit();
  EXPECT_EQ(sink.events.back().name, "Session:1:Played");
  EXPECT_EQ(sink.events.size(), 4u);
}

// Wiping the whole store during play (the cheat reset) starts the player
// over: the launch and a first session are reported as at a next start, and
// play time counts from nothing again.
TEST_F(OrvaneEventCallTest, AWipedStoreStartsOverAsAFirstRun) {
  prefs->SetFloat("totalPlaytime", 600);
  prefs->SetInt("first_launch", 1);
  // The run below counts as session 5, so "Session:1:Started" after the wipe can come only from
  // starting over.
  prefs->SetInt("SessionStarted", 4);
  Start(true);
  Frames(30 * 60);
  sink.events.clear();
  // Half a minute has already been played here. The next frame notices the missing keys and writes
  // them again.
  prefs->DeleteAll();
  Frames(1);
  EXPECT_THAT(sink.Names(), ElementsAre("GameLaunched", "Session:1:Started"));
  EXPECT_EQ(prefs->GetInt("first_launch"), 1);
  EXPECT_EQ(prefs->GetInt("SessionStarted"), 1);
  // 80 s since the start but about 50 s since the wipe, so an unreset timer would have reported by
  // now.
  Frames(50 * 60);
  EXPECT_EQ(sink.events.size(), 2u) << "the minute counts from the wipe";
  Frames(11 * 60);
  ASSERT_EQ(sink.events.size(), 3u);
  // The total restarts as well: the report reads about 60 rather than 660.
  EXPECT_EQ(sink.events[2].name.rfind("PlaytimeReached:60", 0), 0u) << sink.events[2].name;
  Frames(10);
  EXPECT_EQ(sink.events.size(), 3u) << "nothing more while the store keeps its keys";
}

TEST(OrvaneDateText, RoundTripsAndRefusesWhatIsNoDate) {
  const DateTime date = DateTime::FromUnixSeconds(1'798'102'800);
  const std::string text = OrvaneEventCall::DateText(date);
  // Bit 63 marks local time, which makes the signed number negative; the date itself sits in the
  // low 62 bits.
  EXPECT_EQ(text, std::to_string(int64_t(uint64_t(date.ticks) | (uint64_t(1) << 63))));
  EXPECT_EQ(OrvaneEventCall::ParseDateText(text), date);
  // A date without the local mark (or with bit 62 set) still reads its low 62 bits.
  EXPECT_EQ(OrvaneEventCall::ParseDateText(std::to_string(date.ticks)), date);
  EXPECT_EQ(OrvaneEventCall::ParseDateText(std::to_string(date.ticks | (int64_t(1) << 62))), date);
  // The whole text must be a number: blanks on either side, an exponent or a bare sign refuse it,
  // and so does the last entry, which is too large for 64 bits.
  for (const char* bad : {"", "-", "abc", "12 ", " 12", "1e5", "99999999999999999999"})
    EXPECT_FALSE(OrvaneEventCall::ParseDateText(bad)) << '"' << bad << '"';
  // The limit is inclusive: kMaxTicks itself is a date, one tick more is not.
  EXPECT_FALSE(OrvaneEventCall::ParseDateText(std::to_string(DateTime::kMaxTicks + 1)));
  EXPECT_TRUE(OrvaneEventCall::ParseDateText(std::to_string(DateTime::kMaxTicks)));
}

TEST(GeneralNumberText, IntegersPlainFloatsSevenDigitsNoExponent) {
  // Digits are rounded to seven significant ones and large values are padded with zeros: 12345678
  // becomes 12345680. Trailing zeros are dropped, so 90 has no decimal point, and very small or
  // large values are written out in full.
  const std::pair<float, const char*> cases[] = {
      {0.f, "0"},
      {90.f, "90"},
      {0.5f, "0.5"},
      {-2.25f, "-2.25"},
      {660.0167f, "660.0167"},
      {1.f / 3.f, "0.3333333"},
      {0.0001f, "0.0001"},
      {12345678.f, "12345680"},
      {1e9f, "1000000000"},
      {659.99999f, "660"},
      {123.45678f, "123.4568"},
      {1e-8f, "0.00000001"},
  };
  for (auto [value, text] : cases) EXPECT_EQ(GeneralNumberText(value), text) << value;
  EXPECT_EQ(GeneralNumberText(100), "100");
}

}  // namespace
