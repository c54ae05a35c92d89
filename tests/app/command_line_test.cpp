#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdlib>
#include <string>

#include "app/CommandLine.h"
#include "support/Paths.h"

using oreworks::app::ParseCommandLine;

TEST(CommandLineTest, AcceptsTheDocumentedOptions) {
  auto r = ParseCommandLine({"--headless", "--frames", "120", "--data-dir", "/tmp/x", "--seed", "7"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(ParseCommandLine({"--autoplay", "--minutes", "0.0003"}).error, "") << "one frame is enough";
  EXPECT_EQ(ParseCommandLine({"--autoplay", "--minutes", "100000"}).error, "");
  EXPECT_TRUE(r.options.headless);
  EXPECT_EQ(r.options.frames, 120);
  EXPECT_EQ(r.options.dataDir->string(), "/tmp/x");
  EXPECT_EQ(r.options.seed, 7u);
}

TEST(CommandLineTest, RejectsBadInputWithAReason) {
  struct Case {
    std::vector<std::string> args;
    std::string reason;
  };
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
  };
  for (const Case& c : cases) {
    auto r = ParseCommandLine(c.args);
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.args[0] << " gave: " << r.error;
  }
}

namespace {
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
  char dir[] = "/tmp/oreworks-cli-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  EXPECT_EQ(RunProgram(std::string("--headless --frames 5 --data-dir ") + dir), 0);
  std::system((std::string("rm -rf ") + dir).c_str());
}
