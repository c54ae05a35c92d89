// A file appended to piece by piece: after Close it holds exactly what was
// appended, however far it grew; a writer killed mid-run leaves every piece
// it appended (each one is in the file the moment Append returns).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/append_file.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Piece(long n) { return "piece " + std::to_string(n) + (n % 7 ? "\n" : " with more text in it\n"); }

class AppendFileTest : public ::testing::Test {
 protected:
  fs::path file_ = fs::temp_directory_path() / ("oreworks_append_" + std::to_string(getpid()));
  ~AppendFileTest() override { fs::remove(file_); }
};

TEST_F(AppendFileTest, HoldsExactlyWhatWasAppendedPastItsFirstRoom) {
  std::string expected;
  {
    platform::AppendFile out;
    std::string error;
    ASSERT_TRUE(out.Open(file_.string(), &error)) << error;
    EXPECT_TRUE(out.mapped());
    for (long n = 0; expected.size() < (size_t(5) << 20) / 2; ++n) {  // 2.5 MiB: grown twice
      const std::string piece = Piece(n);
      ASSERT_TRUE(out.Append(piece.data(), piece.size()));
      expected += piece;
      if (n % 1000 == 0) {
        ASSERT_TRUE(out.Flush());
      }
    }
    const std::string big(100000, 'x');  // one piece larger than any buffer
    ASSERT_TRUE(out.Append(big.data(), big.size()));
    expected += big;
  }
  EXPECT_EQ(fs::file_size(file_), expected.size());
  EXPECT_TRUE(ReadAll(file_) == expected);

  // A file that does not map (a device) is written out instead.
  platform::AppendFile device;
  ASSERT_TRUE(device.Open("/dev/null", nullptr));
  EXPECT_FALSE(device.mapped());
  EXPECT_TRUE(device.Append(expected.data(), expected.size()));
  EXPECT_TRUE(device.Flush());

  platform::AppendFile nowhere;
  std::string error;
  EXPECT_FALSE(nowhere.Open((file_ / "no" / "folder").string(), &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(AppendFileTest, AKilledWriterLeavesEveryPieceItAppended) {
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(report[0]);
    platform::AppendFile out;
    if (!out.Open(file_.string(), nullptr)) _exit(1);
    for (long n = 0;; ++n) {  // never flushed, never closed
      const std::string piece = Piece(n);
      if (!out.Append(piece.data(), piece.size())) _exit(1);
      if (n % 100 == 0 && write(report[1], &n, sizeof n) != sizeof n) _exit(1);
    }
  }
  close(report[1]);
  long appended = -1, n = 0;
  while (appended < 20000 && read(report[0], &n, sizeof n) == sizeof n) appended = n;
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  while (read(report[0], &n, sizeof n) == sizeof n) appended = n;  // reports still in the pipe
  close(report[0]);
  ASSERT_GE(appended, 20000) << "the writer stopped early";

  const std::string text = ReadAll(file_);
  const size_t lastLine = text.rfind('\n');
  ASSERT_NE(lastLine, std::string::npos);
  std::string expected;
  long pieces = 0;
  while (expected.size() < lastLine + 1) expected += Piece(pieces++);
  ASSERT_EQ(expected.size(), lastLine + 1) << "the pieces are not whole and in order";
  EXPECT_TRUE(text.compare(0, expected.size(), expected) == 0) << "the pieces are not whole and in order";
  EXPECT_GT(pieces, appended) << "a piece reported appended is missing";
  // Past them: at most the start of the next piece, then the zeros of the room taken.
  const std::string rest = text.substr(expected.size());
  const size_t zeros = rest.find('\0');
  EXPECT_EQ(Piece(pieces).compare(0, std::min(zeros, rest.size()), rest, 0, std::min(zeros, rest.size())), 0);
  if (zeros != std::string::npos) {
    EXPECT_EQ(rest.find_first_not_of('\0', zeros), std::string::npos);
  }
}

}  // namespace
