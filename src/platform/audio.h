#pragma once
// Sound: effects synthesized at start-up from a few parameters, mixed in real
// time through OpenAL (OpenAL Soft on the desktop, the browser's OpenAL in the
// web build; only the core 1.1 API is used, so both take the same path).
//
// Three steps, top to bottom:
//   1. A SoundBank is read from assets/sounds.json (ParseSoundBank checks it
//      and names the place of a bad value).
//   2. RenderSound turns one variant of a SoundDef into mono 16-bit samples
//      (tone or noise layers, each with its envelope, pitch sweep, filters).
//   3. Audio opens the output device, renders every variant into a buffer
//      and plays sounds on a fixed pool of sources:
//
// | rule              | what happens                                                 |
// |-------------------|--------------------------------------------------------------|
// | voice limit       | a sound already playing `voices` times stops its oldest      |
// |                   | voice and reuses it                                          |
// | pool full         | the oldest one-shot voice of any sound is taken              |
// | pitch variation   | each play is detuned by a random factor in 1 ± pitchVariation|
// | min interval      | a play sooner than minInterval s after the last one of the   |
// |                   | same sound is dropped (steps that come every frame)          |
// | combo             | a play within comboWindow s of the previous one of the same  |
// |                   | sound rises comboStep semitones (at most comboMax steps)     |
// | world sounds      | placed in the world; louder near the listener (the camera),  |
// |                   | full within refDistance, silent beyond maxDistance           |
// | muted (switch)    | new plays are dropped, playing ones fall silent at once;     |
// |                   | loops keep running silently and are heard again on unmute    |
// | paused (background)| every playing source halts and resumes where it was        |
// | no device         | everything is accepted and nothing is heard (said once in    |
// |                   | the log)                                                     |
// Playing allocates nothing: sources, voices and buffers exist from Open on.
//
// Coordinates: the game's world is left-handed (+Z forward); positions and
// directions are mirrored on Z on their way to OpenAL, so left stays left.
//
// Main thread only (OpenAL mixes on its own thread behind the API).
#include <glm/vec3.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// ------------------------------------------------------------ definitions --
enum class Waveform { Sine, Square, Triangle, Saw, Noise };

// One tone or noise burst inside a sound. Times in seconds, frequencies in Hz.
struct SoundLayer {
  Waveform wave = Waveform::Sine;
  float start = 0;         // after the beginning of the sound
  float duration = 0.1f;   // from the start of the attack to the end of the release
  float frequency = 440;   // at the start
  float frequencyEnd = 0;  // at the end, reached by an exponential sweep; 0 keeps `frequency`
  float attack = 0.005f;   // rise from 0 to full
  float decay = 0.05f;     // fall from full to `sustain`
  float sustain = 0.5f;    // level held until the release (0..1)
  float release = 0.05f;   // fall to 0 at the end of `duration`
  float noise = 0;         // share of white noise mixed into the tone (0..1)
  float duty = 0.5f;       // square wave: share of the period that is high
  float lowpass = 0;       // cut-off of a 2-pole low-pass filter; 0: none
  float highpass = 0;      // cut-off of a 2-pole high-pass filter; 0: none
  float tremoloRate = 0;   // swells per second (a loop fits a whole number of them)
  float tremoloDepth = 0;  // 0..1: how far each swell dips
  float gain = 1;
};

struct SoundDef {
  std::string name;
  // Each variant is one rendering; a play picks one at random.
  std::vector<std::vector<SoundLayer>> variants;
  float gain = 1;            // 0..1
  float pitchVariation = 0;  // 0..0.5
  int voices = 4;            // plays of this sound heard at once
  bool world = false;        // placed in the world and faded by distance
  bool loop = false;         // plays until stopped; its end is cross-faded into its start
  float refDistance = 8;     // world units: full volume within
  float maxDistance = 40;    // world units: silent beyond
  float minInterval = 0;     // seconds between two plays; sooner ones are dropped
  float comboWindow = 0;     // seconds; 0: no combo
  float comboStep = 0;       // semitones per quick succession
  int comboMax = 0;          // most steps of a combo
};

struct SoundBank {
  std::vector<SoundDef> sounds;
  // The sound of that name, or null.
  const SoundDef* Find(std::string_view name) const;
};

// Reads the JSON text of a bank ("sounds": a map from name to definition).
// On failure returns nullopt and sets `error` to `sourceName`, the place
// (line and column, or the path of the bad value) and the reason.
std::optional<SoundBank> ParseSoundBank(std::string_view text, std::string_view sourceName, std::string* error);
// The bank of the game: assets/sounds.json (see resources.h for the folder).
std::optional<SoundBank> LoadSoundBank(std::string* error);

// One variant as mono 16-bit samples at `sampleRate`; peaks are kept below
// full scale. The same definition always renders the same samples.
std::vector<int16_t> RenderSound(const SoundDef& sound, size_t variant, int sampleRate);

// ------------------------------------------------------------------ audio --
using SoundId = int;  // index into the bank; -1: none

// A playing (or finished) voice. Reads as nothing once the voice was stolen or stopped.
struct VoiceHandle {
  uint32_t index = 0;  // pool slot + 1; 0: none
  uint32_t generation = 0;
  explicit operator bool() const { return index != 0; }
};

struct PlayOptions {
  glm::vec3 position{0, 0, 0};  // world sounds: where it sounds
  float gain = 1;               // on top of the sound's own gain
};

class Audio {
 public:
  struct Config {
    bool openDevice = true;  // false: silent from the start (headless runs)
    int sources = 32;        // size of the source pool
    int sampleRate = 44100;  // of the rendered buffers
  };

  // Opens the default output device and renders every sound of `bank`. When
  // no device opens (or none is wanted) the result is silent and says so once
  // in the log; it is never null.
  static std::unique_ptr<Audio> Open(SoundBank bank, const Config& config);
  static std::unique_ptr<Audio> Open(SoundBank bank) { return Open(std::move(bank), Config{}); }
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // The audio the game plays through (set by the runner), or null.
  static Audio* Current();
  static void SetCurrent(Audio* audio);

  bool HasDevice() const { return device_ != nullptr; }
  const SoundBank& bank() const { return bank_; }
  SoundId Find(std::string_view name) const;

  // Plays a sound (see the table above). An unknown id or name plays nothing.
  VoiceHandle Play(SoundId sound, const PlayOptions& options = {});
  VoiceHandle Play(std::string_view name, const PlayOptions& options = {}) { return Play(Find(name), options); }
  void Stop(VoiceHandle voice);
  bool IsPlaying(VoiceHandle voice) const;
  // Of a live voice: its gain (on top of the sound's) and its place.
  void SetVoice(VoiceHandle voice, const PlayOptions& options);

  // The listener: the camera's world position, forward and up.
  void SetListener(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& up);
  void SetMuted(bool muted);
  bool muted() const { return muted_; }
  void SetPaused(bool paused);
  bool paused() const { return paused_; }
  // Advances the clock that times combos and intervals (real seconds).
  void Update(float dt) { clock_ += double(dt); }

  // Counters for tests and the log.
  int PlayingVoices(SoundId sound = -1) const;  // -1: of every sound
  float Pitch(VoiceHandle voice) const;         // of a live voice (1: as rendered); 0 otherwise
  long plays() const { return plays_; }         // voices started
  long steals() const { return steals_; }       // voices cut short to make room

 private:
  struct Voice {
    unsigned source = 0;
    SoundId sound = -1;
    uint64_t started = 0;  // play sequence number; the lowest is the oldest
    uint32_t generation = 1;
    bool loop = false;
    bool halted = false;  // paused by SetPaused
  };
  struct Recent {
    double last = -1e9;  // clock of the last play
    int step = 0;        // of the combo
  };

  Audio() = default;
  Voice* Live(VoiceHandle handle);
  const Voice* Live(VoiceHandle handle) const;
  bool Busy(const Voice& voice) const;
  Voice* PickVoice(SoundId sound);
  void Place(const Voice& voice, const SoundDef& def, const PlayOptions& options);
  float NextRandom();  // uniform in [0, 1)

  SoundBank bank_;
  std::vector<std::vector<unsigned>> buffers_;  // per sound, per variant
  std::vector<Voice> voices_;
  std::vector<Recent> recent_;  // per sound
  void* device_ = nullptr;      // ALCdevice
  void* context_ = nullptr;     // ALCcontext
  uint64_t sequence_ = 0;
  uint32_t random_ = 0x9e3779b9u;
  double clock_ = 0;
  long plays_ = 0;
  long steals_ = 0;
  bool muted_ = false;
  bool paused_ = false;
};

}  // namespace platform
