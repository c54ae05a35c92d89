/*
 * Plays a set of autoplay games as child processes of this same program and merges their rows into
 * tables. Without a run number, RunSet checks the output folder, starts and polls the children and
 * joins their files; with one, PlayOneRun plays a single game and writes its two row files. Both
 * sides meet through the arguments, the exit status and the files named by RunFile, so a change to
 * any of these has to be made on both. Joining begins only after all children ended with status 0.
 */
#include "app/Balance.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/BalanceProbe.h"
#include "app/HeadlessRunner.h"
#include "app/QuitSignals.h"
#include "app/Startup.h"
#include "platform/process.h"
#include "platform/resources.h"

namespace oreworks::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRunsFolder = ".balance-runs";
constexpr const char* kTimelines = "timelines.csv";
constexpr const char* kMilestones = "milestones.csv";
constexpr int kLogLinesShown = 20;  // of a failed run's output
constexpr auto kPollInterval = std::chrono::milliseconds(20);

int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "oreworks balance: %s\n", message.c_str());
  return code;
}

// Without --seed the set starts at 1; with seed 5, run 3 plays seed 8. Parent and child both
// compute it, so the reported seed is the one played.
uint64_t SeedOf(const Options& options, int run) { return options.seed.value_or(1) + uint64_t(run); }

fs::path RunFile(const fs::path& runs, int run, const char* what) {
  return runs / ("run-" + std::to_string(run) + "." + what);
}

// Seventeen significant digits are enough to read a double back unchanged, so a child gets the
// very minutes the set was given.
std::string Exact(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  return buffer;
}

// A new, empty folder of our own under the system's temporary folder.
std::optional<fs::path> MakeTempFolder(std::string* error) {
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  if (ec) {
    *error = "no temporary folder: " + ec.message();
    return std::nullopt;
  }
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, "oreworks-balance-%08x%08x", random(), random());
    const fs::path dir = base / name;
    // A folder of that name that already exists gives false without an error, which leads to
    // another attempt; a real error ends the search below.
    if (fs::create_directory(dir, ec)) return dir;
    if (ec) {
      *error = "cannot create a folder in " + base.string() + ": " + ec.message();
      return std::nullopt;
    }
  }
  *error = "cannot find a free folder name in " + base.string();
  return std::nullopt;
}

// Follows one run for the tables.
class ProbeWatch : public AutoplayWatch {
 public:
  // The probe needs the scene and the world, so it is made only here. One that is still null after
  // the run means that the game did not start.
  void Started(platform::Scene& scene, const WorldData& world) override {
    probe = std::make_unique<BalanceProbe>(scene, world);
  }
  void AfterFrame(double seconds) override {
    probe->AfterFrame(seconds);
    played = seconds;
  }
  std::unique_ptr<BalanceProbe> probe;
  double played = 0;
};

// One run of the set, in this process (started by the set with --run K).
int PlayOneRun(const Options& options) {
  // The run number, the output folder and the minutes are read without a test here, so the caller
  // must have set them.
  const int run = *options.balanceRun;
  const uint64_t seed = SeedOf(options, run);
  const fs::path runs = *options.out / kRunsFolder;
  std::string error;
  std::optional<fs::path> data = MakeTempFolder(&error);
  if (!data) return Fail(1, "run " + std::to_string(run) + ": " + error);

  // A fresh set of options: what is not copied below keeps its default in the game.
  Options game;
  game.headless = true;
  game.autoplay = true;
  game.minutes = options.minutes;
  game.seed = seed;
  game.dataDir = *data;
  game.sets = options.sets;
  game.verbose = options.verbose;
  ProbeWatch watch;
  const int code = RunHeadless(game, &watch);
  std::error_code ec;
  // Removed before the exit status is looked at, so a failed run does not keep its data folder
  // either. A failure to remove it is ignored.
  fs::remove_all(*data, ec);
  if (code != 0) return code;
  if (!watch.probe) return Fail(1, "run " + std::to_string(run) + ": the game did not start");
  const double wanted = *options.minutes * 60;
  // A shortfall of up to a sixtieth of a second is accepted: of 600 seconds, 599.99 passes and
  // 599.98 fails.
  if (watch.played + 1e-6 < wanted - 1.0 / 60)
    return Fail(1, "run " + std::to_string(run) + " stopped after " + std::to_string(watch.played) + " of " +
                       std::to_string(wanted) + " simulated seconds");

  // The probe's rows and milestones are stored values, so they can still be written once the game
  // is over.
  std::ofstream timeline(RunFile(runs, run, "timeline.csv"));
  watch.probe->WriteTimeline(timeline, run, seed);
  std::ofstream milestones(RunFile(runs, run, "milestones.csv"));
  watch.probe->WriteMilestones(milestones, run, seed);
  // Closing flushes the buffers, so an error that shows only then, such as a full disk, is seen by
  // the test below.
  timeline.close();
  milestones.close();
  if (!timeline || !milestones)
    return Fail(1, "cannot write the rows of run " + std::to_string(run) + " to " + runs.string());
  return 0;
}

// The last lines of a run's output, for the message of a failed run.
std::string Tail(const fs::path& file) {
  std::ifstream in(file);
  std::deque<std::string> lines;
  // Holds at most kLogLinesShown lines at a time, however long the log; a file that cannot be
  // opened yields an empty text.
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
    if (lines.size() > size_t(kLogLinesShown)) lines.pop_front();
  }
  std::string text;
  for (const std::string& l : lines) text += "  " + l + "\n";
  return text;
}

// Joins the runs' files `part` (in run order) below `header` into `target`,
// written beside it first and renamed into place.
bool Join(const fs::path& runs, int count, const char* part, const std::string& header, const fs::path& target,
          std::string* error) {
  // In the target's own folder, so the rename stays within one file system and readers do not meet
  // a half-written table.
  const fs::path temp = target.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary);
    out << header << "\n";
    for (int run = 0; run < count; ++run) {
      std::ifstream in(RunFile(runs, run, part), std::ios::binary);
      if (!in) {
        *error = "run " + std::to_string(run) + " left no " + part + " rows";
        return false;
      }
      // Copies the bytes as they are. Inserting a buffer that yields no characters sets the
      // stream's fail bit, so an empty part also ends in the error below.
      out << in.rdbuf();
    }
    out.close();
    if (!out) {
      *error = "cannot write " + temp.string();
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (ec) *error = "cannot write " + target.string() + ": " + ec.message();
  return !ec;
}

// The arguments of run `run`'s process: the set's own, with --run.
std::vector<std::string> RunArguments(const Options& options, int run) {
  // Passes the set's first seed, not the run's own: the child adds the run number itself, and
  // adding it here too would count it twice.
  std::vector<std::string> args{"balance",
                                "--runs",
                                std::to_string(options.runs),
                                "--minutes",
                                Exact(*options.minutes),
                                "--out",
                                options.out->string(),
                                "--seed",
                                std::to_string(options.seed.value_or(1)),
                                "--run",
                                std::to_string(run)};
  for (const std::string& set : options.sets) {
    args.push_back("--set");
    args.push_back(set);
  }
  if (options.verbose) args.push_back("--verbose");
  return args;
}

int RunSet(const Options& options) {
  const fs::path out = *options.out;
  std::error_code ec;
  if (fs::exists(out, ec) && !fs::is_directory(out, ec))
    return Fail(2, "--out " + out.string() + " is a file, not a folder");
  fs::create_directories(out, ec);
  if (ec) return Fail(2, "cannot create the folder " + out.string() + ": " + ec.message());
  // Checked before anything is deleted or started, so earlier results stay untouched.
  for (const char* table : {kTimelines, kMilestones})
    if (fs::exists(out / table, ec))
      return Fail(
          2, out.string() + " already holds balance results (" + table + "): choose another folder or remove them");
  bool refused = false;
  // Loaded here although the children play the game: a refused --set is reported before any
  // process starts, and the joined table's header needs the world's currencies.
  std::shared_ptr<const WorldData> world = LoadWorld(options.sets, &refused);
  if (!world) return refused ? 2 : 1;
  const fs::path runs = out / kRunsFolder;
  fs::remove_all(runs, ec);  // the rows of a set that was stopped
  fs::create_directory(runs, ec);
  if (ec) return Fail(2, "cannot write to the folder " + out.string() + ": " + ec.message());
  const fs::path program = platform::ExecutablePath();
  if (program.empty()) return Fail(1, "cannot find the program's own file to start the runs");

  // With 8 processors and 3 runs this gives 3; with --jobs 2 it gives 2.
  const int jobs = std::min(options.jobs > 0 ? options.jobs : platform::ProcessorCount(), options.runs);
  std::printf("oreworks balance: %d runs of %s simulated minutes, %d at a time, into %s\n", options.runs,
              Exact(*options.minutes).c_str(), jobs, out.string().c_str());
  std::fflush(stdout);
  const auto started = std::chrono::steady_clock::now();
  const QuitSignals signals;
  struct Running {
    int run;
    platform::ChildProcess child;
    std::chrono::steady_clock::time_point started;
  };
  std::vector<Running> running;
  // next is the first run not yet started; failed stays -1 until a run fails.
  int next = 0, finished = 0, failed = -1, failedStatus = 0;
  std::string startError;
  while (true) {
    // Fixed for the whole pass. A failure met further down takes effect on the next pass, which
    // starts nothing more and ends the other children.
    const bool stopping = failed >= 0 || signals.raised() || !startError.empty();
    while (!stopping && next < options.runs && int(running.size()) < jobs) {
      std::optional<platform::ChildProcess> child =
          platform::ChildProcess::Start(program, RunArguments(options, next), RunFile(runs, next, "log"), &startError);
      // The message left in startError makes the next pass stop the set; next has not moved, so
      // this run does not count as started.
      if (!child) break;
      running.push_back({next++, std::move(*child), std::chrono::steady_clock::now()});
    }
    // Asked again on each pass until the children are gone. The loop does not end before that, so
    // no child is still writing when the run folder is removed.
    if (stopping)
      for (Running& r : running) r.child.Terminate();
    // The index moves on only past a child that still runs; erasing an ended one brings its
    // successor to the same place.
    for (size_t i = 0; i < running.size();) {
      std::optional<int> status = running[i].child.Poll();
      if (!status) {
        ++i;
        continue;
      }
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - running[i].started).count();
      if (*status == 0) {
        ++finished;
        std::printf("oreworks balance: run %d (seed %llu) played in %.1f s [%d/%d]\n", running[i].run,
                    static_cast<unsigned long long>(SeedOf(options, running[i].run)), seconds, finished, options.runs);
        std::fflush(stdout);
      } else if (failed < 0 && !signals.raised()) {
        // Only the first failure is kept. Children that end badly because they were terminated, by
        // this loop or after a signal, are not blamed.
        failed = running[i].run;
        failedStatus = *status;
      }
      running.erase(running.begin() + long(i));
    }
    // An empty list is not enough to finish: while runs remain and nothing stops the set, the next
    // pass starts more.
    if (running.empty() && (stopping || next >= options.runs)) break;
    std::this_thread::sleep_for(kPollInterval);
  }

  if (signals.raised() || !startError.empty() || failed >= 0) {
    std::string message;
    if (signals.raised()) {
      message = "stopped before the end: no results written";
    } else if (!startError.empty()) {
      message = startError + ": no results written";
    } else {
      const fs::path log = out / ("run-" + std::to_string(failed) + ".log");
      // Moved out of the run folder first, because that folder is deleted below. Tail then reads
      // the log at its new place.
      fs::rename(RunFile(runs, failed, "log"), log, ec);
      message = "run " + std::to_string(failed) + " (seed " + std::to_string(SeedOf(options, failed)) +
                ") failed with exit status " + std::to_string(failedStatus) + "; no results written; its output (" +
                log.string() + ") ends:\n" + Tail(log);
    }
    fs::remove_all(runs, ec);
    return Fail(1, message);
  }

  std::string error;
  // The header comes from the parent's world and the rows from the children's; their columns match
  // because RunArguments hands on the same overrides.
  if (!Join(runs, options.runs, "timeline.csv", BalanceProbe::TimelineHeader(*world), out / kTimelines, &error) ||
      !Join(runs, options.runs, "milestones.csv", BalanceProbe::MilestonesHeader(), out / kMilestones, &error)) {
    fs::remove_all(runs, ec);
    return Fail(1, error);
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  platform::Json about{{"runs", options.runs}, {"minutes", *options.minutes}, {"seed", options.seed.value_or(1)},
                       {"sets", options.sets}, {"version", OREWORKS_VERSION}, {"world", world->source},
                       {"jobs", jobs},         {"wall_seconds", wall}};
  std::ofstream aboutFile(out / "balance.json");
  aboutFile << about.dump(2) << "\n";
  aboutFile.close();
  // The run folder goes whether or not the description could be written, as the rows are in the
  // tables by now.
  fs::remove_all(runs, ec);
  if (!aboutFile) return Fail(1, "cannot write " + (out / "balance.json").string());
  std::printf("oreworks balance: %d runs in %.1f s: %s and %s in %s (scripts/balance-report %s draws the plots)\n",
              options.runs, wall, kTimelines, kMilestones, out.string().c_str(), out.string().c_str());
  return 0;
}

}  // namespace

int RunBalance(const Options& options) { return options.balanceRun ? PlayOneRun(options) : RunSet(options); }

}  // namespace oreworks::app
