/*
 * Turns the argument list into one Options value or one error text, and holds the usage text. A
 * leading command word sets the mode, then a single loop reads the options, checking the form and
 * range of each number as it goes. Rules about which options go together wait until the loop is
 * done, because options may come in any order. The first problem ends parsing and its message goes
 * into ParseResult::error, so a caller has to look at that before using the options.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <string>

namespace oreworks::app {
namespace {
constexpr long kMaxFrames = 1'000'000'000;  // about 190 days at 60 frames a second
// At 60 frames a simulated second this is 360,000,000 frames, which stays below kMaxFrames.
constexpr double kMaxMinutes = 100'000;     // about 70 days of simulated play
constexpr int kMaxRuns = 10'000;
constexpr int kMaxJobs = 1'024;

// Succeeds only when the whole text is one number that fits T. from_chars skips no leading spaces
// and takes no plus sign, and it stops at the first character it can't use, so "12x" leaves ptr
// short of end and is refused. Empty text and values too large for T come back as an error code.
// The range checks are left to the callers.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}
}  // namespace

// The defaults quoted here (60 frames a second, 540x960, seed 1) are plain text, so a changed
// default in Options has to be changed here too. --run is left out because it is internal to
// balance.
std::string Usage() {
  return "usage: oreworks [options]\n"
         "       oreworks stats [--data-dir DIR]\n"
         "                        summarise the analytics log (sessions, play time, levels)\n"
         "       oreworks balance --runs N --minutes M --out DIR [--seed S] [--set PATH=VALUE ...]\n"
         "                        [--jobs J]\n"
         "                        N seeded autoplay runs of M simulated minutes (seeds S, S+1, ...; S is 1\n"
         "                        by default), J at a time (one per core by default), each in a fresh\n"
         "                        temporary data folder; writes DIR/timelines.csv (a row per run and minute)\n"
         "                        and DIR/milestones.csv (when each run first reached each milestone);\n"
         "                        --set changes a value of assets/world.json by its path for these runs\n"
         "                        (upgrades.walkingSpeed.basePrice=40, mines.0.tile.1=3);\n"
         "                        scripts/balance-report DIR [DIR2] draws the plots. Exit 2: a bad\n"
         "                        argument, --set or output folder; 1: a run failed\n"
         "options:\n"
         "  --headless            run without a window (no display needed)\n"
         "  --frames N            stop after N frames (headless steps at 1/60 s)\n"
         "  --data-dir DIR        keep progress in DIR/prefs.db instead of the user's data folder\n"
         "  --seed N              seed the random numbers (reproducible runs)\n"
         "  --autoplay            let the bot play (with --headless: as fast as possible)\n"
         "  --minutes M           autoplay: stop after M minutes of play (headless: simulated at\n"
         "                        1/60 s a frame; in the window: the frames' real times)\n"
         "  --report FILE         autoplay, replay: also write the final JSON report to FILE (headless or window)\n"
         "  --trace               autoplay: print the world state after every frame\n"
         "  --record FILE         record the run (start state, every frame's input) into FILE\n"
         "                        (window or headless, the bot too)\n"
         "  --replay FILE         replay a recording exactly, in a fresh data folder: in the window at the\n"
         "                        recorded pace, with --headless as fast as possible; stops at the first\n"
         "                        frame whose state differs from the recording\n"
         "  --until SECONDS       replay: stop after that many simulated seconds\n"
         "  --screenshot FILE     render the frames, write the last one to FILE (PNG), exit\n"
         "  --fps N               frame rate cap of the window (default 60)\n"
         "  --size WxH            window size in pixels (default 540x960)\n"
         "  --bench-frames N      render N frames and report frame times\n"
         "  --demo                show the renderer's demo scene instead of the island\n"
         "  --cheats              show the cheat panel for this run (add money, reset, unlock,\n"
         "                        next level, jump to a region), whatever assets/GameSettings.json says\n"
         "  --verbose             print every log line (by default only warnings and errors;\n"
         "                        the log file oreworks.log in the data folder keeps them all)\n"
         "  --help                show this help\n"
         "  --version             show the version\n";
}

// Expects the arguments without the program name, since args[0] is compared with the command
// words. When an option is repeated the last value wins, except for --set, which collects them
// all.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  // Returns a copy of r, so a failed result still carries the options read before the error.
  auto fail = [&](std::string message) {
    r.error = std::move(message);
    return r;
  };
  size_t first = 0;
  // The command word counts only in first place; anywhere else "stats" or "balance" falls through
  // to the unknown option error.
  if (!args.empty() && args[0] == "stats") {
    o.stats = true;
    first = 1;
  }
  if (!args.empty() && args[0] == "balance") {
    o.balance = true;
    first = 1;
  }
  for (size_t i = first; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Runs for each option but not for its value, which the value lambda has already stepped over.
    if (o.stats && a != "--data-dir" && a != "--help" && a != "-h")
      return fail("stats takes only --data-dir, not '" + a + "'");
    if (o.balance && a != "--runs" && a != "--minutes" && a != "--out" && a != "--seed" && a != "--set" &&
        a != "--jobs" && a != "--run" && a != "--verbose" && a != "--help" && a != "-h")
      return fail("balance takes --runs, --minutes, --out, --seed, --set, --jobs and --verbose, not '" + a + "'");
    // Takes the next argument as the option's value and moves i past it, so the loop doesn't read
    // it as an option. The text isn't judged here: in "--frames -5" the -5 is taken and then
    // refused by the range check. `a` stays bound to the option's own name after the step, which
    // the messages rely on.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--trace") {
      o.trace = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--cheats") {
      o.cheats = true;
    } else if (a == "--demo") {
      o.demo = true;
    } else if (a == "--frames" || a == "--bench-frames") {
      if (!value(v)) return fail(a + " needs a number of frames");
      long n = 0;
      if (!ParseNumber(v, n) || n < 1 || n > kMaxFrames)
        return fail(a + ": '" + v + "' is not a whole number of frames from 1 to " + std::to_string(kMaxFrames));
      (a == "--frames" ? o.frames : o.benchFrames) = n;
    } else if (a == "--data-dir") {
      if (!value(v) || v.empty()) return fail("--data-dir needs a folder");
      o.dataDir = v;
    } else if (a == "--seed") {
      if (!value(v)) return fail("--seed needs a number");
      uint64_t n = 0;
      // The target is unsigned, so from_chars refuses a minus sign; 0 is a valid seed.
      if (!ParseNumber(v, n)) return fail("--seed: '" + v + "' is not a whole number");
      o.seed = n;
    } else if (a == "--minutes") {
      if (!value(v)) return fail("--minutes needs a number");
      double m = 0;
      // from_chars also reads "inf" and "nan" into a double. A NaN would pass m <= 0 as false, so
      // isfinite has to catch it.
      if (!ParseNumber(v, m) || !std::isfinite(m) || m <= 0)
        return fail("--minutes: '" + v + "' is not a positive number");
      // m * 60 * 60 is the length in frames of 1/60 s. 0.0001 minutes is 0.36 of a frame and is
      // refused; 0.0002 is 0.72 and passes.
      if (m * 60 * 60 < 0.5) return fail("--minutes: '" + v + "' is shorter than one frame (1/60 s)");
      if (m > kMaxMinutes)
        return fail("--minutes: '" + v + "' is more than " + std::to_string(long(kMaxMinutes)) + " minutes");
      o.minutes = m;
    } else if (a == "--runs" || a == "--jobs" || a == "--run") {
      if (!value(v)) return fail(a + " needs a number");
      int n = 0;
      // --run is an index counted from 0, while --runs and --jobs start at 1. That leaves 0 free
      // to mean "not given" in Options::runs and Options::jobs, and the checks after the loop
      // depend on it. Whether the index lies below the number of runs is tested there too, as
      // --runs may follow --run.
      const int min = a == "--run" ? 0 : 1;
      const int max = a == "--jobs" ? kMaxJobs : kMaxRuns;
      if (!ParseNumber(v, n) || n < min || n > max)
        return fail(a + ": '" + v + "' is not a whole number from " + std::to_string(min) + " to " +
                    std::to_string(max));
      if (a == "--runs") o.runs = n;
      if (a == "--jobs") o.jobs = n;
      if (a == "--run") o.balanceRun = n;
    } else if (a == "--out") {
      if (!value(v) || v.empty()) return fail("--out needs a folder");
      o.out = v;
    } else if (a == "--set") {
      if (!value(v)) return fail("--set needs PATH=VALUE, for instance upgrades.walkingSpeed.basePrice=40");
      // Kept as one unsplit PATH=VALUE text, in the order given.
      o.sets.push_back(v);
    } else if (a == "--report") {
      if (!value(v) || v.empty()) return fail("--report needs a file");
      o.report = v;
    } else if (a == "--record" || a == "--replay") {
      if (!value(v) || v.empty()) return fail(a + " needs a file");
      (a == "--record" ? o.record : o.replay) = v;
    } else if (a == "--until") {
      if (!value(v)) return fail("--until needs a number of seconds");
      double t = 0;
      if (!ParseNumber(v, t) || !std::isfinite(t) || t <= 0)
        return fail("--until: '" + v + "' is not a positive number of seconds");
      o.until = t;
    } else if (a == "--screenshot") {
      if (!value(v) || v.empty()) return fail("--screenshot needs a file");
      o.screenshot = v;
    } else if (a == "--fps") {
      if (!value(v)) return fail("--fps needs a number");
      int n = 0;
      if (!ParseNumber(v, n) || n < 1 || n > 1000) return fail("--fps: '" + v + "' is not a frame rate from 1 to 1000");
      o.fps = n;
    } else if (a == "--size") {
      if (!value(v)) return fail("--size needs WIDTHxHEIGHT");
      auto x = v.find('x');
      int w = 0, h = 0;
      // The npos test must come first: without an 'x', x + 1 wraps to 0 and both substr calls
      // return the whole text, so "540" would pass as 540x540. The split is at the first 'x', so
      // "540x960x2" fails on its second half, "960x2".
      if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) || !ParseNumber(v.substr(x + 1), h) || w < 64 ||
          h < 64 || w > 8192 || h > 8192)
        return fail("--size: '" + v + "' is not WIDTHxHEIGHT (64 to 8192 pixels each)");
      o.width = w;
      o.height = h;
    } else {
      return fail("unknown option '" + a + "'");
    }
  }
  if (o.balance) {
    // Comes before the required options, so "balance --help" works on its own.
    if (o.help) return r;
    if (o.runs == 0) return fail("balance needs --runs N");
    if (!o.minutes) return fail("balance needs --minutes M");
    if (!o.out) return fail("balance needs --out DIR, the folder its tables go to");
    // Indexes run from 0 to runs - 1: with --runs 3 the last valid one is --run 2.
    if (o.balanceRun && *o.balanceRun >= o.runs)
      return fail("--run " + std::to_string(*o.balanceRun) + " is not one of the " + std::to_string(o.runs) + " runs");
    // Leaves before the general rules below, which would refuse --minutes without --autoplay and
    // any use of --runs or --out.
    return r;
  }
  // runs and jobs count as given when they aren't 0. balanceRun is an optional instead, because
  // its 0 names the first run.
  if (o.runs || o.out || !o.sets.empty() || o.jobs || o.balanceRun)
    return fail("--runs, --out, --set, --jobs and --run go with the balance command");
  if (o.minutes && !o.autoplay) return fail("--minutes goes with --autoplay");
  if (o.trace && !o.autoplay) return fail("--trace goes with --autoplay");
  if (o.until && !o.replay) return fail("--until goes with --replay");
  if (o.record && o.demo) return fail("--record records the game, not the demo scene");
  // --minutes and --trace aren't listed because they need --autoplay: without it they were refused
  // above, and with it this test refuses the line.
  if (o.replay && (o.record || o.autoplay || o.dataDir || o.demo || o.screenshot || o.benchFrames || o.seed))
    return fail(
        "--replay plays a recording in a fresh data folder; it goes with --headless, --until and --report only");
  if (o.report && !o.autoplay && !o.replay) return fail("--report goes with --autoplay or --replay");
  return r;
}

}  // namespace oreworks::app
