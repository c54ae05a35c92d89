// The recording file itself: what the writer keeps reads back the same
// (events, clocks, screen, pauses, the start store with every type, state
// lines), and keeping a frame allocates nothing, state lines included once
// their storage exists.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/Recording.h"
#include "app/Replay.h"
#include "content/Island.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "services/HapticsManager.h"
#include "support/AllocationCounter.h"

namespace {

namespace fs = std::filesystem;
using namespace oreworks::app;

// Only builds a name; the caller creates and removes the file. The process id keeps test processes
// running side by side from sharing one, so within a process each test needs its own name.
fs::path TempFile(const char* name) {
  return fs::temp_directory_path() / (std::string("oreworks_") + name + "_" + std::to_string(getpid()));
}

// Checks the writer twice: first the raw lines of the file, then the same file through
// ReadRecording, so an error that writer and reader share still shows in the text.
TEST(RecordingFile, WhatIsWrittenReadsBackTheSame) {
  const fs::path file = TempFile("roundtrip.rec");
  RecordingHeader header;
  // The space matters: a reader that takes one word would return only "1.2.3".
  header.version = "1.2.3 beta";
  header.worldHash = "0123456789abcdef";
  header.seed = 42;
  header.realtimeFollowsFrames = false;
  header.screenWidth = 540;
  header.screenHeight = 960;
  header.screenDpi = 210;
  auto store = platform::Prefs::InMemory();
  store->SetInt("onboarding", 0);
  // Negative zero equals zero under ==, so the check further down looks at the sign bit; NaN
  // equals nothing, so it is checked with isnan.
  store->SetFloat("money_ammount", -0.0f);
  store->SetFloat("nan", std::nanf(""));
  // Quotes, spaces, a percent sign, an equals sign and a line break, all of which a line-based
  // text format could mangle.
  store->SetString("save_data", "{\"a b\":\"100% = yes\"}\nline two");
  header.prefs = store->TakeSnapshot();

  std::string error;
  {
    // Lives only in this block, so the writer is gone before the file is opened for reading.
    RecordingWriter writer;
    ASSERT_TRUE(writer.Open(file, header, &error)) << error;
    const platform::InputEvent events[] = {
        {platform::InputEvent::Kind::Press, {10.25f, 20.5f}, platform::Key::Count, 0},
        {platform::InputEvent::Kind::Move, {1.f / 3.f, 7e-8f}, platform::Key::Count, 0},
        {platform::InputEvent::Kind::KeyDown, {}, platform::Key::S, 0},
        {platform::InputEvent::Kind::Text, {}, platform::Key::Count, 0x1F600},
        {platform::InputEvent::Kind::Release, {-1e10f, 123456789.f}, platform::Key::Count, 0},
    };
    writer.Events(events);
    writer.Frame(0.0166666675f, 1.25, 540, 960, 210, nullptr, false);
    writer.Pause(true);
    // The size differs from the frame before, so a "w" line is expected ahead of this frame's "f"
    // line. The first frame kept the header's 540 by 960 at 210 and has none.
    writer.Frame(0.0333f, 1.5, 960, 540, 210, nullptr, true);
    StateDigest state = DigestFrom({{"currency.money", "12.5"}, {"tiles", "0110"}});
    writer.Frame(0.0333f, 1.75, 960, 540, 210, &state, false);
    writer.End(state);
  }
  // The lines as the file has them: floats in 9 significant digits (17 for
  // the real-time clock), the same bytes C's "%.9g" gives.
  {
    std::ifstream in(file);
    std::string line;
    // Skips the header; the first event line comes right after "start". If "start" is missing, the
    // loop runs to the end of the file and the first getline below fails.
    while (std::getline(in, line) && line != "start") {
    }
    const std::string key = "k " + std::to_string(int(platform::Key::S)) + " 1";
    // 0x1F600 is 128512 in decimal, and 123456789 becomes 123456792 because floats of that size
    // lie 8 apart.
    for (const char* expected :
         {"p 10.25 20.5", "m 0.333333343 6.99999987e-08", key.c_str(), "t 128512", "r -1e+10 123456792",
          "f d=0.0166666675 t=1.25", "b", "w 960 540 210", "f d=0.0333000012 t=1.5"}) {
      ASSERT_TRUE(std::getline(in, line));
      EXPECT_EQ(line, expected);
    }
  }
  const auto read = ReadRecording(file, &error);
  ASSERT_TRUE(read) << error;
  // Removed before the remaining checks, since a failed ASSERT returns from the test at once; from
  // here on only the parsed result is used.
  fs::remove(file);
  EXPECT_EQ(read->header.version, "1.2.3 beta");
  EXPECT_EQ(read->header.seed, 42u);
  EXPECT_FALSE(read->header.realtimeFollowsFrames);
  ASSERT_EQ(read->header.prefs.size(), 4u);
  auto restored = platform::Prefs::InMemory();
  restored->Restore(read->header.prefs);
  // The fallbacks (7 here, 1 for the floats) differ from what was stored, so a lost key cannot
  // pass for a restored one.
  EXPECT_EQ(restored->GetInt("onboarding", 7), 0);
  EXPECT_TRUE(std::signbit(restored->GetFloat("money_ammount", 1)));
  EXPECT_TRUE(std::isnan(restored->GetFloat("nan", 1)));
  EXPECT_EQ(restored->GetString("save_data"), "{\"a b\":\"100% = yes\"}\nline two");

  ASSERT_EQ(read->frames.size(), 3u);
  const RecordedFrame& first = read->frames[0];
  ASSERT_EQ(first.events.size(), 5u);
  EXPECT_EQ(first.events[0].pos, glm::vec2(10.25f, 20.5f));
  EXPECT_EQ(first.events[1].pos, glm::vec2(1.f / 3.f, 7e-8f)) << "positions round-trip exactly";
  EXPECT_EQ(first.events[2].key, platform::Key::S);
  EXPECT_EQ(first.events[3].codepoint, 0x1F600u);
  EXPECT_EQ(first.events[4].pos, glm::vec2(-1e10f, 123456789.f));
  EXPECT_EQ(first.dt, 0.0166666675f);
  EXPECT_EQ(first.realtime, 1.25);
  EXPECT_TRUE(read->frames[1].paused);
  EXPECT_EQ(read->frames[1].screenWidth, 960);
  EXPECT_EQ(read->frames[2].dt, 0.0333f);
  ASSERT_EQ(read->states.size(), 1u);
  // Frames count from 1 here: the digest went in with the third frame, which is frames[2].
  EXPECT_EQ(read->states[0].frame, 3);
  EXPECT_EQ(read->states[0].digest.hash, DigestFrom({{"currency.money", "12.5"}, {"tiles", "0110"}}).hash);
  ASSERT_TRUE(read->end);
  EXPECT_EQ(read->end->digest.values, read->states[0].digest.values);
}

TEST(RecordingFile, KeepingFramesOfTheIslandAllocatesNothing) {
  auto world = oreworks::LoadWorldData("world", nullptr);
  ASSERT_TRUE(world);
  // The scene holds a bare pointer to this store, so it is declared first and destroyed last.
  auto prefs = platform::Prefs::InMemory();
  platform::Scene scene(prefs.get());
  scene.SetRealtimeFollowsFrames(true);
  oreworks::HapticsManager::ResetApplicationState();
  const fs::path file = TempFile("frames.rec");
  SessionRecorder recorder;
  std::string error;
  ASSERT_TRUE(recorder.Start(scene, file, std::nullopt, &error)) << error;
  oreworks::BuildIsland(scene, *world);
  for (int i = 0; i < 2 * kStateEveryFrames; ++i) {  // warm up: state storage made once
    scene.input().QueuePointerMove({100.f + float(i), 300});
    scene.Step(1.f / 60.f);
    recorder.AfterFrame(1.f / 60.f);
  }
  long allocations = 0;
  // Runs for three state intervals, so the measured span covers frames with state lines as well as
  // plain ones.
  for (int i = 0; i < 3 * kStateEveryFrames; ++i) {
    scene.input().QueuePointerMove({200.f + float(i), 300});
    scene.Step(1.f / 60.f);
    // Read after Step, so the scene's own allocations stay out and only those in AfterFrame count.
    const long before = testing_support::g_allocations.load();  // this thread's
    recorder.AfterFrame(1.f / 60.f);
    allocations += testing_support::g_allocations.load() - before;
  }
  recorder.Finish();
  scene.Quit();
  fs::remove(file);
  EXPECT_EQ(allocations, 0);
}

}  // namespace
