/*
 * Checks the command line at two levels: the parser is called directly with lists of arguments,
 * and the built program is started through the shell to see its exit codes and its output. The
 * parser reports a refusal as text in `error`, and an empty text means success, so the tests look
 * there before they trust the options. Runs that play the game get a data folder of their own,
 * made before the start and removed at the end. The log test depends on its order, because each
 * start moves the previous log aside.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/CommandLine.h"
#include "support/Paths.h"

using oreworks::app::ParseCommandLine;

TEST(CommandLineTest, AcceptsTheDocumentedOptions) {
  auto r = ParseCommandLine({"--headless", "--frames", "120", "--data-dir", "/tmp/x", "--seed", "7"});
  // Stops on a failure, because the optional `dataDir` is dereferenced below.
  ASSERT_EQ(r.error, "");
  // 0.0003 minutes are 0.018 seconds, just over one frame at 60 frames a second (about 0.0167).
  // The next line takes the largest length allowed, so the limit itself is included.
  EXPECT_EQ(ParseCommandLine({"--autoplay", "--minutes", "0.0003"}).error, "") << "one frame is enough";
  EXPECT_EQ(ParseCommandLine({"--autoplay", "--minutes", "100000"}).error, "");
  EXPECT_TRUE(r.options.headless);
  EXPECT_EQ(r.options.frames, 120);
  EXPECT_EQ(r.options.dataDir->string(), "/tmp/x");
  EXPECT_EQ(r.options.seed, 7u);
  EXPECT_FALSE(r.options.verbose) << "quiet unless asked";
  EXPECT_TRUE(ParseCommandLine({"--headless", "--verbose"}).options.verbose);
  EXPECT_NE(oreworks::app::Usage().find("--verbose"), std::string::npos) << "--help lists it";
}

TEST(CommandLineTest, RejectsBadInputWithAReason) {
  struct Case {
    std::vector<std::string> args;
    std::string reason;
  };
  // Numbers are tried just outside their limits and far beyond them. 9223372036854775807 is the
  // largest signed 64-bit value and 99999999999999999999 does not fit in one, yet both must be
  // refused for their range and not as malformed. "nan" needs a case of its own because
  // comparisons with it are false, so a plain test for zero or less would let it through.
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--frames"}, "--frames needs a number of frames"},
      {{"--frames", "ten"}, "is not a whole number"},
      {{"--frames", "-3"}, "is not a whole number"},
      {{"--seed", "1.5"}, "is not a whole number"},
      {{"--fps", "0"}, "is not a frame rate"},
      {{"--size", "10x10"}, "is not WIDTHxHEIGHT"},
      {{"--minutes", "3"}, "--minutes goes with --autoplay"},
      {{"--autoplay", "--minutes", "nan"}, "is not a positive number"},
      {{"--autoplay", "--minutes", "inf"}, "is not a positive number"},
      {{"--autoplay", "--minutes", "-1"}, "is not a positive number"},
      {{"--autoplay", "--minutes", "0"}, "is not a positive number"},
      {{"--autoplay", "--minutes", "1e300"}, "is more than 100000 minutes"},
      {{"--autoplay", "--minutes", "1e-9"}, "is shorter than one frame"},
      {{"--frames", "0"}, "from 1 to 1000000000"},
      {{"--frames", "9223372036854775807"}, "from 1 to 1000000000"},
      {{"--frames", "99999999999999999999"}, "from 1 to 1000000000"},
      {{"--bench-frames", "1000000001"}, "from 1 to 1000000000"},
      {{"--record", "r.rec", "--demo"}, "records the game, not the demo"},
      {{"--replay", "r.rec", "--seed", "3"}, "goes with --headless, --until and --report only"},
      {{"--replay", "r.rec", "--data-dir", "/tmp/x"}, "goes with --headless, --until and --report only"},
      {{"--until", "3"}, "--until goes with --replay"},
  };
  for (const Case& c : cases) {
    auto r = ParseCommandLine(c.args);
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.args[0] << " gave: " << r.error;
  }
}

namespace {
// Discards the program's output and returns its exit code, or -1 if the command did not exit
// normally.
int RunProgram(const std::string& args) {
  std::string cmd = testing_support::ProgramPath() + " " + args + " >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

TEST(CommandLineTest, ProgramExitCodes) {
  EXPECT_EQ(RunProgram("--help"), 0);
  EXPECT_EQ(RunProgram("--version"), 0);
  EXPECT_EQ(RunProgram("--no-such-flag"), 2);
  EXPECT_EQ(RunProgram("--headless --frames abc"), 2);
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char dir[] = "/tmp/oreworks-cli-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  EXPECT_EQ(RunProgram(std::string("--headless --frames 5 --data-dir ") + dir), 0);
  std::system((std::string("rm -rf ") + dir).c_str());
}

namespace {
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
}  // namespace

// The terminal shows warnings and errors only, unless --verbose; the log file
// in the data folder keeps every line, and the run before is kept as ".1".
TEST(CommandLineTest, InfoLinesGoToTheLogFileAndToTheTerminalOnlyWithVerbose) {
  char dir[] = "/tmp/oreworks-log-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::filesystem::path data = dir;
  const std::filesystem::path err = data / "stderr.txt";
  // Each call overwrites the captured error output, so the file shows the latest run alone, while
  // the data folder and its logs carry over from one call to the next.
  auto run = [&](const std::string& extra) {
    // Loading the save logs an info line at every start.
    const std::string cmd = testing_support::ProgramPath() + " --headless --frames 5 --data-dir " + dir + " " + extra +
                            " >/dev/null 2>" + err.string();
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };

  ASSERT_EQ(run(""), 0);
  EXPECT_EQ(ReadFile(err).find("[info]"), std::string::npos) << ReadFile(err);
  // Read before the second start, which renames this file to ".1"; the copy is what the renamed
  // file is compared with.
  const std::string first = ReadFile(data / "oreworks.log");
  EXPECT_NE(first.find("[info] [SaveManager::LoadData] save_data"), std::string::npos) << first;

  ASSERT_EQ(run("--verbose"), 0);
  EXPECT_NE(ReadFile(err).find("[info] [SaveManager::LoadData] save_data"), std::string::npos) << ReadFile(err);
  EXPECT_EQ(ReadFile(data / "oreworks.log.1"), first) << "the previous run's file is kept";
  EXPECT_NE(ReadFile(data / "oreworks.log").find("[info]"), std::string::npos);
  std::filesystem::remove_all(data);
}
