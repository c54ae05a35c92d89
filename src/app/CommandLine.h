#pragma once
// The oreworks command line: parsing and usage text.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace oreworks::app {

struct Options {
  bool stats = false;  // `oreworks stats`: summarise the analytics log and exit
  // `oreworks balance`: a set of seeded autoplay runs written as tables.
  bool balance = false;
  int runs = 0;                              // balance: how many runs
  std::optional<std::filesystem::path> out;  // balance: the folder of the tables
  std::vector<std::string> sets;             // balance: world-file overrides PATH=VALUE, in order
  int jobs = 0;                              // balance: runs at once (0: one per core)
  std::optional<int> balanceRun;             // balance, internal: play only this run (a child process)
  bool headless = false;
  std::optional<long> frames;  // stop after N frames
  std::optional<std::filesystem::path> dataDir;
  std::optional<uint64_t> seed;
  bool help = false;
  bool version = false;
  bool demo = false;    // window: the renderer's demo scene instead of the island
  bool cheats = false;  // the cheat panel for this run, whatever the settings asset says
  bool autoplay = false;
  std::optional<double> minutes;  // autoplay: simulated minutes to play
  std::optional<std::filesystem::path> report;
  bool trace = false;                           // autoplay: one state line after every frame
  std::optional<std::filesystem::path> record;  // write a recording of the run here
  std::optional<std::filesystem::path> replay;  // replay this recording
  std::optional<double> until;                  // replay: simulated seconds to stop at
  bool verbose = false;                         // info lines on the terminal too (the log file always has them)
  std::optional<std::filesystem::path> screenshot;
  int fps = 60;
  std::optional<long> benchFrames;  // report frame times over N frames
  int width = 540, height = 960;
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the command line was understood
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string Usage();

}  // namespace oreworks::app
