#pragma once
// Recordings: a play session kept as the start state plus every frame's
// input, so that the session can be replayed exactly (see ARCHITECTURE.md,
// "Recordings", for the file format).
//
// RecordingWriter is handed each frame's input events (from the Input frame
// observer), the frame time, the real-time clock, the screen and the
// pause state, and appends one line per event and per frame; every
// simulated second it adds the game's state digest, and at the end the final
// digest. Each line is in the file as soon as it is written (a mapped file,
// platform/append_file.h), or, where the file cannot be mapped, by the end of
// every frame in which the preference store wrote something; either way a
// crash leaves a recording that replays at least as far as the saved game.
//
// RecordingReader reads a whole file: the header, every complete frame, the
// state lines. A truncated last line (a killed run) is dropped.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/StateDigest.h"
#include "platform/append_file.h"
#include "platform/input.h"
#include "platform/prefs.h"

namespace oreworks::app {

// 2: state lines name what every storage holds and what every worker does.
// A recording of format 1 would read as "diverged" at its first state line,
// so it is refused with the reason instead.
inline constexpr int kRecordingFormat = 2;
inline constexpr int kStateEveryFrames = 60;  // a state line every simulated second at 60 fps

// What a run depends on, written before the first frame.
struct RecordingHeader {
  std::string version;                 // the program's version
  std::string worldHash;               // FNV-1a of the world file's bytes, 16 hex digits
  std::optional<uint64_t> seed;        // --seed; none: the generator's own start
  bool realtimeFollowsFrames = false;  // headless runs: real time is frame time
  int screenWidth = 0, screenHeight = 0;
  float screenDpi = 0;
  platform::Prefs::Snapshot prefs;  // the preference store as the run found it
};

struct RecordedFrame {
  float dt = 0;
  double realtime = 0;  // the scene's real-time clock in this frame (ignored when it follows frames)
  int screenWidth = 0, screenHeight = 0;
  float screenDpi = 0;
  bool paused = false;   // the run went to the background before this frame
  bool resumed = false;  // and came back
  std::vector<platform::InputEvent> events;
};

struct RecordedState {
  long frame = 0;  // 1-based: the digest after that frame
  StateDigest digest;
};

struct Recording {
  RecordingHeader header;
  std::vector<RecordedFrame> frames;
  std::vector<RecordedState> states;  // every kStateEveryFrames frames, in order
  std::optional<RecordedState> end;   // the final digest; none when the run was cut short
};

// The hash a recording keeps of the world file.
std::string HashWorldFile(const std::filesystem::path& file);

class RecordingWriter {
 public:
  // Opens (truncating) `file`; false with `error` set when it cannot be written.
  bool Open(const std::filesystem::path& file, const RecordingHeader& header, std::string* error);

  // The events of the frame about to run (the Input frame observer).
  void Events(std::span<const platform::InputEvent> events);
  // Before the frame's Step: a background pause or a return since the last frame.
  void Pause(bool paused);
  // After the frame's Step: its time, real time and screen; every
  // kStateEveryFrames frames also the digest. `flush`: the store wrote this frame.
  void Frame(float dt, double realtime, int width, int height, float dpi, const StateDigest* digestOrNull, bool flush);
  // The final digest, then the file is closed.
  void End(const StateDigest& digest);
  long frames() const { return frames_; }

 private:
  void Line(const char* text, size_t length);
  platform::AppendFile file_;  // every line in the file once written, where it maps
  long frames_ = 0;
  float lastDt_ = -1;
  int width_ = 0, height_ = 0;
  float dpi_ = 0;
  bool realtimeFollowsFrames_ = false;
  char line_[160];
  std::string stateLine_;  // reused for every state line
};

// Reads `file`. Nullopt with `error` set ("file: line N: reason") when it is
// not a recording; a recording cut mid-line keeps its complete frames.
std::optional<Recording> ReadRecording(const std::filesystem::path& file, std::string* error);

}  // namespace oreworks::app
