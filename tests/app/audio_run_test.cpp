// The program's audio device: a headless run opens none (and says so once),
// the window opens the output device and is heard. Both runs write through
// OpenAL Soft's file-writing backend, configured for the child alone.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/Paths.h"
#include "support/WaveCapture.h"

namespace fs = std::filesystem;
using testing_support::WaveCapture;
using testing_support::WaveFile;

namespace {

struct ShellRun {
  // Stays -1 when the pipe cannot be opened, and is -1 again when the shell ends by a signal.
  int exitCode = -1;
  std::string output;
};

// Runs the command through the shell with stderr merged into the output. The pipe is read to its
// end before pclose, so a talkative child cannot block on a full pipe while this side waits for
// it.
ShellRun Shell(const std::string& command) {
  ShellRun r;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) r.output.append(buffer, n);
  const int status = pclose(pipe);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class AudioRun : public ::testing::Test {
 protected:
  AudioRun() {
    // The process id keeps test processes running at the same time out of each other's folders.
    dir = fs::temp_directory_path() / ("oreworks-audio-run-" + std::to_string(getpid()));
    fs::create_directories(dir);
    wave = dir / "out.wav";
    WaveCapture::WriteConfig(dir / "alsoft.conf", wave);
  }
  ~AudioRun() override {
    // The error_code overload reports a failed removal instead of throwing, which would end the
    // process from a destructor.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string Env() const { return "env ALSOFT_CONF='" + (dir / "alsoft.conf").string() + "' ALSOFT_DRIVERS=wave "; }
  std::string Program() const {
    return "'" + testing_support::ProgramPath() + "' --data-dir '" + (dir / "data").string() + "' ";
  }

  fs::path dir, wave;
};

TEST_F(AudioRun, HeadlessOpensNoAudioDeviceAndSaysSoOnce) {
  // A hang fails too: timeout stops the run and returns 124, not 0.
  const ShellRun r = Shell("timeout 120 " + Env() + Program() + "--headless --frames 120 --verbose");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_FALSE(fs::exists(wave)) << "a device was opened";
  EXPECT_EQ(Count(r.output, "[Audio] No audio device opened (headless): the game runs without sound"), 1) << r.output;
}

TEST_F(AudioRun, TheWindowOpensTheDeviceAndTheIslandIsHeard) {
  if (Shell("command -v xvfb-run").exitCode != 0) GTEST_SKIP() << "xvfb-run is not installed";
  // The server number falls in 100 to 899, so process id 4321 gives 421, and -a lets xvfb-run pick
  // another if that one is taken. The leak setting comes last in ASAN_OPTIONS, where it overrides
  // an earlier value; the escaped quotes leave the variable for the shell to expand.
  const ShellRun r =
      Shell("timeout 120 env ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" " + Env() + "xvfb-run -a -n " +
            std::to_string(100 + getpid() % 800) + " " + Program() + "--frames 90 --size 270x480");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  WaveFile heard;
  ASSERT_TRUE(testing_support::ReadWave(wave, heard)) << "no device was opened";
  EXPECT_GT(heard.Peak(0, heard.Seconds()), 100) << "the sea at the start is heard";
  EXPECT_EQ(Count(r.output, "[Audio]"), 0) << r.output;
}

}  // namespace
