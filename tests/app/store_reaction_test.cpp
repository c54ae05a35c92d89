// The program's reactions to a preference store it cannot use as it is: a
// database of something else, a log that belongs to another database, a
// full disk and a read-only folder. Each is told on stderr; the kept copies
// are byte for byte what was there; progress that could not be stored makes
// the exit status 1.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/Paths.h"

namespace {

namespace fs = std::filesystem;

struct GameRun {
  int status = -1;
  std::string err;
};

// The program with `args`; its stderr is kept.
GameRun RunGame(const std::string& args) {
  GameRun run;
  const std::string command = testing_support::ProgramPath() + " " + args + " 2>&1 >/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[1024];
  while (std::fgets(buffer, sizeof buffer, pipe)) run.err += buffer;
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Sql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(db);
}

// The one "prefs.db.broken-*" file in `dir` (not its logs), or empty.
fs::path Kept(const fs::path& dir) {
  fs::path found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("prefs.db.broken-") && !name.ends_with("-wal") && !name.ends_with("-shm")) {
      if (!found.empty()) return {};
      found = entry.path();
    }
  }
  return found;
}

class StoreReaction : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "oreworks-reaction-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    if (mounted_) umount2(mount_.c_str(), MNT_DETACH);
    fs::remove_all(dir_);
  }
  // A small tmpfs at dir_/small, where the test may mount one.
  bool MountSmall(const char* size) {
    mount_ = dir_ / "small";
    fs::create_directories(mount_);
    mounted_ = mount("tmpfs", mount_.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
    return mounted_;
  }
  std::string Data(const fs::path& d) const { return "--data-dir " + d.string(); }

  fs::path dir_, mount_;
  bool mounted_ = false;
};

TEST_F(StoreReaction, ADatabaseOfSomethingElseIsKeptByteForByteAndTheGameStartsFresh) {
  const fs::path file = dir_ / "prefs.db";
  Sql(file, "CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT); INSERT INTO notes VALUES(1, 'keep me');");
  const std::string original = ReadFile(file);
  const GameRun run = RunGame("--headless --frames 30 " + Data(dir_));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("was not the game's"), std::string::npos) << run.err;
  const fs::path kept = Kept(dir_);
  ASSERT_FALSE(kept.empty());
  EXPECT_NE(run.err.find(kept.string()), std::string::npos) << run.err;
  EXPECT_TRUE(ReadFile(kept) == original);
  EXPECT_EQ(RunGame("--headless --frames 5 " + Data(dir_)).err.find("broken"), std::string::npos)
      << "the fresh store is the game's";
}

TEST_F(StoreReaction, AForeignLogBesideThePlayersFileIsKeptWithItAndNotReplayedIntoIt) {
  ASSERT_EQ(RunGame("--headless --autoplay --minutes 0.5 " + Data(dir_)).status, 0);
  const fs::path file = dir_ / "prefs.db";
  const std::string player = ReadFile(file);
  ASSERT_GT(player.size(), 4096u);
  // The log of another database, left beside the player's file.
  const fs::path other = dir_ / "other.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE t(x);", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  for (int n = 0; n < 30; ++n) sqlite3_exec(db, "INSERT INTO t VALUES(randomblob(3000))", nullptr, nullptr, nullptr);
  fs::copy_file(fs::path(other) += "-wal", fs::path(file) += "-wal");
  sqlite3_close(db);
  const std::string log = ReadFile(fs::path(file) += "-wal");

  const GameRun run = RunGame("--headless --frames 30 " + Data(dir_));
  EXPECT_EQ(run.status, 0) << run.err;
  const fs::path kept = Kept(dir_);
  ASSERT_FALSE(kept.empty()) << run.err;
  EXPECT_NE(run.err.find(kept.string()), std::string::npos) << run.err;
  EXPECT_TRUE(ReadFile(kept) == player) << "the player's file, unchanged";
  EXPECT_TRUE(ReadFile(fs::path(kept) += "-wal") == log) << "the log beside it";
}

TEST_F(StoreReaction, AFullDiskIsToldAndTheExitStatusSaysProgressWasNotStored) {
  if (!MountSmall("600k")) GTEST_SKIP() << "cannot mount a tmpfs here (the full disk is covered with a test VFS)";
  ASSERT_EQ(RunGame("--headless --frames 30 " + Data(mount_)).status, 0);
  {
    // Fill what is left of the disk.
    std::ofstream filler(mount_ / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), std::streamsize(block.size()))) {
    }
  }
  const GameRun run = RunGame("--headless --autoplay --minutes 0.5 " + Data(mount_));
  EXPECT_EQ(run.status, 1) << run.err;
  // Either at start (no room for the log's index) or at the first writes.
  EXPECT_NE(run.err.find("the disk is full"), std::string::npos) << run.err;
}

TEST_F(StoreReaction, AReadOnlyFolderIsToldAndTheExitStatusSaysProgressWasNotStored) {
  if (!MountSmall("2m")) GTEST_SKIP() << "cannot mount a tmpfs here (a read-only file is covered with a test VFS)";
  ASSERT_EQ(RunGame("--headless --frames 30 " + Data(mount_)).status, 0);
  ASSERT_EQ(mount("tmpfs", mount_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
  const GameRun run = RunGame("--headless --autoplay --minutes 0.5 " + Data(mount_));
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("read-only"), std::string::npos) << run.err;
}

}  // namespace
