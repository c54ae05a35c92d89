// The audio layer: the sound bank's checks, the synthesizer, and the mixer
// heard through OpenAL Soft's file-writing backend (no sound card needed).
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>
#include <string>
#include <thread>

#include "platform/log.h"
#include "support/AllocationCounter.h"
#include "support/WaveCapture.h"

using namespace platform;
using testing_support::WaveCapture;
using testing_support::WaveFile;

namespace {

constexpr int kRate = 44100;

// Loads the game's own sound definitions. If that fails, the error is recorded as a test failure
// and an empty bank is returned, so the optional is never dereferenced while empty.
SoundBank GameBank() {
  std::string error;
  std::optional<SoundBank> bank = LoadSoundBank(&error);
  EXPECT_TRUE(bank) << error;
  return bank ? *bank : SoundBank{};
}

// Sleeps in real time, because the device mixes by its own clock and not by calls from the test.
void Wait(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Plays through a device writing to the capture file; Finish() closes it and reads the file.
class Heard {
 public:
  // The capture is set up before the device opens. The start time is taken only after Open
  // returns, so Now() lags behind the file's time by whatever Open spent.
  explicit Heard(SoundBank bank) {
    WaveCapture::Get();
    audio = Audio::Open(std::move(bank));
    started = Clock::now();
  }
  // Seconds since the device was opened.
  double Now() const { return std::chrono::duration<double>(Clock::now() - started).count(); }
  // Reads the clock first, then destroys the Audio to close the device, and only then reads the
  // file. Afterwards the audio pointer is null, so references a test took to it must not be used
  // again.
  WaveFile Finish() {
    const double open = Now();
    audio.reset();
    WaveFile wave;
    EXPECT_TRUE(WaveCapture::Get().Read(wave));
    // The file runs on the device's clock, which started while Open rendered
    // the buffers: line it up with ours at its end.
    shift = wave.Seconds() - open;
    return wave;
  }
  // Valid only after Finish has set the shift. If the file lasts 1.0 s and the device was open for
  // 0.8 s by our clock, the shift is 0.2 and our moment 0.4 lies at 0.6 in the file.
  double At(double ours) const { return ours + shift; }  // our moment in the file's time

  std::unique_ptr<Audio> audio;
  double shift = 0;

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point started;
};

}  // namespace

// --- the bank ----------------------------------------------------------------

TEST(SoundBankTest, RefusesBrokenDefinitionsWithThePlaceAndTheReason) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Each expected message gives the file name, the path to the offending member with list
  // positions as numbers, and the reason.
  const Case cases[] = {
      {R"({"sounds": {}})", "test.json: /sounds: expected a map of one or more sounds"},
      {R"({"noises": {}})", "test.json: /: missing member \"sounds\""},
      {R"({"sounds": {"a": {"layers": [{"atack": 0.1}]}}})", "test.json: /sounds/a/layers/0/atack: unknown parameter"},
      {R"({"sounds": {"a": {"layers": [{"wave": "sawtooth"}]}}})",
       "test.json: /sounds/a/layers/0/wave: expected one of sine, square, triangle, saw, noise"},
      {R"({"sounds": {"a": {"voices": 0, "layers": [{}]}}})",
       "test.json: /sounds/a/voices: expected a whole number from 1 to 32"},
      {R"({"sounds": {"a": {"layers": [{"freq": "high"}]}}})", "test.json: /sounds/a/layers/0/freq: expected a number"},
      {R"({"sounds": {"a": {"layers": [{"sustain": 2}]}}})",
       "test.json: /sounds/a/layers/0/sustain: expected a number from 0 to 1"},
      {R"({"sounds": {"a": {"layers": [{}], "variants": [{"layers": [{}]}]}}})",
       "test.json: /sounds/a: needs either \"layers\" or \"variants\""},
      {R"({"sounds": {"a": {"variants": [{"layers": []}]}}})",
       "test.json: /sounds/a/variants/0/layers: expected a list of one or more layers"},
      {R"({"sounds": {"a": {"world": true, "refDistance": 10, "maxDistance": 5, "layers": [{}]}}})",
       "test.json: /sounds/a/maxDistance: must be greater than refDistance"},
      {R"({"sounds": {"a": {"combo": {"window": 0.3, "steps": 2}, "layers": [{}]}}})",
       "test.json: /sounds/a/combo/steps: unknown parameter"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseSoundBank(c.text, "test.json", &error)) << c.text;
    // Compares the whole message, so a right reason reported at the wrong place fails too.
    EXPECT_EQ(error, c.error) << c.text;
  }
  std::string error;
  EXPECT_FALSE(ParseSoundBank("{\"sounds\": {\n  \"a\": ]", "test.json", &error));
  EXPECT_NE(error.find("test.json"), std::string::npos) << error;
  EXPECT_NE(error.find("test.json:2:"), std::string::npos) << error;
}

TEST(SoundBankTest, EverySoundTheGamePlaysIsDefinedAndRendersAudibleWithinFullScale) {
  const SoundBank bank = GameBank();
  for (const char* name : {"pickaxe_hit", "ore_pickup", "coin_gain", "coin_spend", "trade_step", "tile_rise",
                           "level_up", "popup_open", "popup_close", "button_tap", "locked", "sea", "worker_hired",
                           "construction_stage", "build_complete", "cart_ride", "wonder_unlocked"})
    EXPECT_TRUE(bank.Find(name)) << name;
  for (const SoundDef& sound : bank.sounds) {
    float length = 0;
    // A sound lasts until its latest layer ends: one that starts at 0.1 s and runs for 0.3 s
    // carries it to 0.4 s. The first variant is measured because variant 0 is the one rendered
    // below.
    for (const SoundLayer& l : sound.variants.front()) length = std::max(length, l.start + l.duration);
    const std::vector<int16_t> samples = RenderSound(sound, 0, kRate);
    // The length is widened from float before rounding up, which matters: 0.2f is slightly more
    // than 0.2, so it gives 8821 samples and not 8820.
    EXPECT_EQ(samples.size(), size_t(std::ceil(double(length) * kRate))) << sound.name;
    int peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 1000) << sound.name << " is all but silent";
    // The ceiling is 95% of the 16-bit maximum: 31128 after truncation, plus one for rounding, so
    // 31129.
    EXPECT_LE(peak, int(0.95f * 32767) + 1) << sound.name << " clips";
  }
  // Three different pickaxe hits, each rendered the same every time.
  const SoundDef& hit = *bank.Find("pickaxe_hit");
  ASSERT_EQ(hit.variants.size(), 3u);
  // A set drops equal entries, so a size of 3 proves that the variants all differ from one
  // another.
  std::set<std::vector<int16_t>> renderings;
  for (size_t v = 0; v < 3; ++v) renderings.insert(RenderSound(hit, v, kRate));
  EXPECT_EQ(renderings.size(), 3u);
  EXPECT_EQ(RenderSound(hit, 1, kRate), RenderSound(hit, 1, kRate));
}

TEST(SoundBankTest, EnvelopeSweepAndLoopSeam) {
  std::string error;
  std::optional<SoundBank> bank = ParseSoundBank(
      R"({"sounds": {
        "blip": {"layers": [{"wave": "square", "duration": 0.2, "freq": 100, "freqEnd": 400,
                             "attack": 0.05, "decay": 0, "sustain": 1, "release": 0.05}]},
        "hum": {"loop": true, "layers": [{"wave": "noise", "duration": 1, "lowpass": 400, "tremoloRate": 1.3,
                                          "tremoloDepth": 0.5}]}}})",
      "test.json", &error);
  ASSERT_TRUE(bank) << error;
  const std::vector<int16_t> blip = RenderSound(*bank->Find("blip"), 0, kRate);
  // Silent at both ends, full in the middle.
  EXPECT_LT(std::abs(blip.front()), 100);
  EXPECT_LT(std::abs(blip.back()), 1000);
  // A square wave stands at plus or minus its level, so a single sample away from the ramps is
  // enough to show full volume.
  EXPECT_GT(std::abs(blip[blip.size() / 2]), 30000);
  // The sweep: the square wave flips sign about 2 × f times a second, four times as often at the end.
  auto flips = [&](size_t from, size_t to) {
    // Counts sign changes between neighbouring samples, with from included and to excluded.
    int n = 0;
    for (size_t i = from + 1; i < to; ++i) n += (blip[i] > 0) != (blip[i - 1] > 0);
    return n;
  };
  // Compares the second and the ninth tenth, slices of about 0.02 s. The outermost tenths are left
  // out because the envelope is near silence there. Both slices lie inside the sweep rather than
  // at its ends, so the ratio asked for is 2.5 and not the full 4.
  const size_t tenth = blip.size() / 10;
  EXPECT_GT(flips(8 * tenth, 9 * tenth), 2.5 * flips(tenth, 2 * tenth));

  // A loop joins its end to its start as smoothly as any two neighbours inside it.
  const std::vector<int16_t> hum = RenderSound(*bank->Find("hum"), 0, kRate);
  double step = 0;
  for (size_t i = 1; i < hum.size(); ++i) step += std::abs(hum[i] - hum[i - 1]);
  // There is one step fewer than there are samples, so this is the mean jump between neighbours.
  step /= double(hum.size() - 1);
  // Single steps in noise vary widely around their mean, hence the factor of 6. The constant
  // leaves some room when the mean itself is small.
  EXPECT_LT(std::abs(hum.front() - hum.back()), 6 * step + 50);
}

// --- the mixer ---------------------------------------------------------------

TEST(AudioTest, WithoutADeviceEverythingIsAcceptedSilentlyAndSaidOnce) {
  // Capturing starts before either Open call, and the single count at the end covers both objects
  // together.
  LogCapture log;
  std::unique_ptr<Audio> first = Audio::Open(GameBank(), {.openDevice = false});
  std::unique_ptr<Audio> second = Audio::Open(GameBank(), {.openDevice = false});
  EXPECT_FALSE(first->HasDevice());
  EXPECT_FALSE(first->Play("pickaxe_hit"));
  first->SetMuted(true);
  first->SetPaused(true);
  first->SetListener({1, 2, 3}, {0, 0, 1}, {0, 1, 0});
  EXPECT_EQ(first->PlayingVoices(), 0);
  EXPECT_EQ(log.Count(LogLevel::Info, "[Audio] No audio device opened (headless): the game runs without sound"), 1);
}

TEST(AudioTest, AHitIsHeardAtTheMomentItIsPlayedAndNotBefore) {
  Heard heard(GameBank());
  // Without a device there would be no recording to examine, so the test stops here.
  ASSERT_TRUE(heard.audio->HasDevice());
  // Leaves a stretch of silence in the recording, in which a sound that came too early would show.
  Wait(0.4);
  const double played = heard.Now();
  ASSERT_TRUE(heard.audio->Play("button_tap"));
  Wait(0.4);
  const WaveFile wave = heard.Finish();
  const double onset = wave.Onset(2000);
  ASSERT_GE(onset, 0) << "nothing was heard";
  EXPECT_NEAR(onset, heard.At(played), 0.15);  // the mixer runs in steps of about 20 ms, late under load
  // Demands exact silence until 10 ms before the onset, so even a faint early start below the
  // threshold of 2000 is noticed.
  EXPECT_EQ(wave.Peak(0, onset - 0.01), 0);
}

TEST(AudioTest, AHundredHitsInOneSecondKeepToTheVoiceLimitAndAllocateNothing) {
  Heard heard(GameBank());
  Audio& audio = *heard.audio;
  const SoundId hit = audio.Find("pickaxe_hit");
  // The sound id doubles as an index into the bank's list of sounds.
  const int limit = audio.bank().sounds[size_t(hit)].voices;
  audio.Play(hit);  // the first play may set up the mixer's own voices
  long allocations = 0;
  int most = 0;
  for (int i = 0; i < 100; ++i) {
    // Our own allocations: OpenAL Soft allocates inside alSourcei(AL_BUFFER) on its own heap.
    const long before = testing_support::g_newAllocations.load();
    // The x position cycles from 0 to 6, so positioned playback is part of what is measured.
    const VoiceHandle voice = audio.Play(hit, {{float(i % 7), 0, 2}});
    allocations += testing_support::g_newAllocations.load() - before;
    EXPECT_TRUE(voice);
    most = std::max(most, audio.PlayingVoices(hit));
    Wait(0.01);
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_LE(most, limit);
  EXPECT_EQ(most, limit);  // the hits come faster than they end
  EXPECT_GT(audio.steals(), 50);
  // The 100 hits of the loop plus the one played before it.
  EXPECT_EQ(audio.plays(), 101);
  const WaveFile wave = heard.Finish();
  EXPECT_GT(wave.Peak(0, wave.Seconds()), 5000);
}

TEST(AudioTest, StolenVoicesReadAsStoppedAndAFullPoolTakesTheOldestOneShot) {
  SoundBank bank = GameBank();
  Heard heard(std::move(bank));
  Audio& audio = *heard.audio;
  // The loop starts first and is therefore the oldest voice of all. A pool that chose by age alone
  // would take it before any hit.
  const VoiceHandle sea = audio.Play("sea");
  std::vector<VoiceHandle> hits;
  // Four hits fill this sound's own voice limit, so the fifth has to replace the oldest of them.
  // If the limit in the bank changes, this count must change with it.
  for (int i = 0; i < 4; ++i) hits.push_back(audio.Play("pickaxe_hit"));
  const VoiceHandle fifth = audio.Play("pickaxe_hit");
  EXPECT_FALSE(audio.IsPlaying(hits[0])) << "the oldest hit gave way";
  EXPECT_TRUE(audio.IsPlaying(hits[1]));
  EXPECT_TRUE(audio.IsPlaying(fifth));
  // Fill the whole pool with other one-shots: the loop is never taken.
  for (int i = 0; i < 40; ++i) {
    // Each sound has its own voice limit, so repeating just one could not fill the pool. Nine
    // different sounds over 40 rounds make 360 plays with no waiting between them.
    audio.Play("button_tap");
    audio.Play("coin_gain");
    audio.Play("locked");
    audio.Play("level_up");
    audio.Play("tile_rise");
    audio.Play("popup_open");
    audio.Play("popup_close");
    audio.Play("ore_pickup");
    audio.Play("trade_step");
  }
  EXPECT_TRUE(audio.IsPlaying(sea));
  audio.Stop(sea);
  EXPECT_FALSE(audio.IsPlaying(sea));
}

TEST(AudioTest, QuickPickupsRiseInPitchAndAPauseStartsTheComboAgain) {
  Heard heard(GameBank());
  Audio& audio = *heard.audio;
  const SoundDef& pickup = *audio.bank().Find("ore_pickup");
  std::vector<float> pitches;
  for (int i = 0; i < 5; ++i) {
    pitches.push_back(audio.Pitch(audio.Play("ore_pickup")));
    // The combo runs on the time handed to Update, so no real waiting is needed. The 0.1 s must
    // stay below the combo window for the pitch to keep rising.
    audio.Update(0.1f);
  }
  // The step is in semitones: a step of 2 would multiply the pitch by 2^(2/12), about 1.12. Both
  // pitches carry their own random variation, so their ratio may be off by roughly twice that
  // amount.
  for (size_t i = 1; i < pitches.size(); ++i)
    EXPECT_NEAR(pitches[i] / pitches[i - 1], std::exp2(pickup.comboStep / 12), 2 * pickup.pitchVariation + 0.01) << i;
  // Goes just past the window, so the next pickup counts as the first again and plays at a pitch
  // near 1.
  audio.Update(pickup.comboWindow + 0.1f);
  EXPECT_NEAR(audio.Pitch(audio.Play("ore_pickup")), 1, pickup.pitchVariation + 0.001);
}

TEST(AudioTest, WorldSoundsComeFromTheirSideAndFadeOutOfReach) {
  Heard heard(GameBank());
  Audio& audio = *heard.audio;
  // The listener looks along +Z: +X is to its right.
  audio.SetListener({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
  Wait(0.2);
  const double right = heard.Now();
  audio.Play("pickaxe_hit", {{4, 0, 0}});
  Wait(0.4);
  const double far = heard.Now();
  // Straight ahead but 100 units away, so distance alone has to silence it.
  audio.Play("pickaxe_hit", {{0, 0, 100}});
  Wait(0.4);
  const WaveFile wave = heard.Finish();
  // The window opens 0.05 s early and closes 0.3 s after the play, which allows for mixer delay
  // and still ends before the distant hit at 0.4 s.
  const double r0 = heard.At(right) - 0.05, r1 = heard.At(right) + 0.3;
  EXPECT_GT(wave.Energy(r0, r1, 1), 2 * wave.Energy(r0, r1, 0)) << "right channel louder than the left";
  EXPECT_GT(wave.Peak(r0, r1), 3000);
  // An exact zero also requires the first hit to have died away within the 0.35 s before this
  // window opens.
  EXPECT_EQ(wave.Peak(heard.At(far) - 0.05, wave.Seconds()), 0) << "beyond maxDistance nothing is heard";
}

TEST(AudioTest, MutedAndPausedAreSilentAndALoopCarriesOnAfterBoth) {
  Heard heard(GameBank());
  Audio& audio = *heard.audio;
  const VoiceHandle sea = audio.Play("sea");
  ASSERT_TRUE(sea);
  double marks[5];
  // Notes when a phase begins and lets it last 0.6 s. Phases 0, 2 and 4 are audible, 1 is muted
  // and 3 is paused.
  auto phase = [&](int i) {
    marks[i] = heard.Now();
    Wait(0.6);
  };
  phase(0);
  audio.SetMuted(true);
  EXPECT_FALSE(audio.Play("button_tap")) << "plays while muted are dropped";
  phase(1);
  audio.SetMuted(false);
  phase(2);
  audio.SetPaused(true);
  EXPECT_FALSE(audio.Play("button_tap"));
  // A paused loop still counts as playing although it is silent. That lets it carry on in phase 4
  // without a new Play.
  EXPECT_TRUE(audio.IsPlaying(sea));
  phase(3);
  audio.SetPaused(false);
  phase(4);
  const WaveFile wave = heard.Finish();
  const double margin = 0.15;
  for (int i = 0; i < 5; ++i) {
    // Trims 0.15 s from both ends of a phase and examines the middle 0.3 s, because a change of
    // state reaches the recording a little late.
    const int peak = wave.Peak(heard.At(marks[i]) + margin, heard.At(marks[i]) + 0.6 - margin);
    if (i == 1 || i == 3)
      EXPECT_EQ(peak, 0) << "phase " << i;
    else
      EXPECT_GT(peak, 300) << "phase " << i;
  }
}
