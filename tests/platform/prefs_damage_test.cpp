// The preference store against files that are not what it expects and disks
// that misbehave: a foreign log, another program's database, a store that
// cannot be written, a full disk, a power cut, a second copy through a hard
// link.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/log.h"
#include "platform/prefs.h"
#include "support/IntegrityCheck.h"
#include "support/TestVfs.h"

using testing_support::IntegrityCheck;

namespace platform {
namespace {

namespace fs = std::filesystem;
using Error = Prefs::OpenError;
using testing_support::TestVfs;

// Reads the raw bytes. A file that cannot be opened gives an empty string, so a comparison with
// non-empty content still fails.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Appends to the name without a separator: prefs.db and -wal give prefs.db-wal, the name under
// which SQLite looks for its log.
fs::path Suffixed(fs::path p, std::string_view suffix) { return p += suffix; }

// Runs SQL on a database of our own making (not through Prefs).
void Sql(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
}

class PrefsDamage : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "oreworks-prefs-damage-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    file_ = dir_ / "prefs.db";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A store holding the player's progress, closed cleanly (no log beside it).
  void WriteProgress() {
    // The store closes when r goes out of scope, after the flush. Later tests look for the 16 to
    // tell the player's store from a fresh one.
    Prefs::OpenResult r = Prefs::Open(file_);
    ASSERT_EQ(r.error, Error::None) << r.message;
    r.prefs->SetInt("player_level", 16);
    r.prefs->SetString("save_data", std::string(12000, 'p'));
    ASSERT_TRUE(r.prefs->Flush());
  }

  // Every file whose name starts with "prefs.db.broken-".
  std::vector<fs::path> Kept() const {
    // A moved log carries the same prefix, so it is listed too: a count of one says that the
    // database was kept and that no side file went with it.
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path().filename().string().starts_with("prefs.db.broken-")) out.push_back(entry.path());
    return out;
  }

  fs::path dir_, file_;
};

TEST_F(PrefsDamage, AForeignLogIsKeptAsideWithTheFileByteForByteAndNeverReplayedIntoIt) {
  WriteProgress();
  const std::string player = ReadFile(file_);
  // A log of another database, left beside the player's file.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ / "other.db").c_str(), &other), SQLITE_OK);
  // Automatic checkpoints are off, so the inserts stay in the log: 40 blobs of 3000 bytes make
  // 120000, above the 100000 asserted below.
  Sql(other, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE t(x);");
  for (int n = 0; n < 40; ++n) Sql(other, "INSERT INTO t VALUES(randomblob(3000))");
  // Copied while the other connection is open, because closing the last connection checkpoints the
  // log and deletes it.
  fs::copy_file(dir_ / "other.db-wal", Suffixed(file_, "-wal"));
  sqlite3_close(other);
  const std::string log = ReadFile(Suffixed(file_, "-wal"));
  ASSERT_GT(log.size(), 100000u);

  Prefs::OpenResult r = Prefs::Open(file_);
  ASSERT_NE(r.prefs, nullptr) << r.message;
  EXPECT_TRUE(r.error == Error::Unreadable || r.error == Error::Foreign) << r.message;
  ASSERT_FALSE(r.movedAside.empty()) << r.message;
  EXPECT_NE(r.message.find(r.movedAside.string()), std::string::npos) << r.message;
  EXPECT_TRUE(ReadFile(r.movedAside) == player) << "the kept file is the player's, unchanged";
  EXPECT_TRUE(ReadFile(Suffixed(r.movedAside, "-wal")) == log) << "the log is kept beside it";
  EXPECT_FALSE(r.prefs->HasKey("player_level")) << "a fresh store";
  r.prefs.reset();
  // A log of the fresh store's own may be here; only the foreign bytes must be gone from this
  // name.
  EXPECT_FALSE(fs::exists(Suffixed(file_, "-wal")) && ReadFile(Suffixed(file_, "-wal")) == log);
  Prefs::OpenResult again = Prefs::Open(file_);
  EXPECT_EQ(again.error, Error::None) << again.message;
}

TEST_F(PrefsDamage, ADatabaseOfSomethingElseIsKeptAsideAndTheGameStartsFresh) {
  // The second case has a table of the right name but other columns, so a check of the table name
  // alone would take it for the game's and fail here.
  struct Case {
    const char* name;
    const char* sql;
  } cases[] = {
      {"other tables", "CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT); INSERT INTO notes VALUES(1, 'mine');"},
      {"a prefs table of other columns",
       "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT);"
       "INSERT INTO prefs VALUES('player_level', '17');"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts in an empty folder, otherwise the file kept by the first case would make
    // Kept() return two in the second.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    Sql(db, c.sql);
    sqlite3_close(db);
    const std::string original = ReadFile(file_);

    LogCapture capture;
    Prefs::OpenResult r = Prefs::Open(file_);
    EXPECT_EQ(r.error, Error::Foreign) << r.message;
    ASSERT_NE(r.prefs, nullptr) << r.message;
    EXPECT_NE(r.message.find("not the game's"), std::string::npos) << r.message;
    ASSERT_EQ(Kept().size(), 1u);
    EXPECT_EQ(Kept()[0], r.movedAside);
    EXPECT_TRUE(ReadFile(r.movedAside) == original);
    r.prefs->SetInt("fresh", 1);
    EXPECT_TRUE(r.prefs->Flush());
    r.prefs.reset();
    Prefs::OpenResult again = Prefs::Open(file_);
    EXPECT_EQ(again.error, Error::None) << again.message;
    EXPECT_EQ(again.prefs->GetInt("fresh"), 1);
  }
}

TEST_F(PrefsDamage, ADatabaseWithTheGamesTableAndOthersIsOurs) {
  WriteProgress();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
  // The counterpart of the test above: an additional table does not make the file foreign as long
  // as the game's own table is there.
  Sql(db, "CREATE TABLE extra(x)");
  sqlite3_close(db);
  Prefs::OpenResult r = Prefs::Open(file_);
  EXPECT_EQ(r.error, Error::None) << r.message;
  ASSERT_NE(r.prefs, nullptr);
  EXPECT_EQ(r.prefs->GetInt("player_level"), 16);
}

TEST_F(PrefsDamage, AStoreThatCannotBeWrittenIsFoundAtOpenWithItsCause) {
  WriteProgress();
  // A budget of -1 sets no limit and 0 lets no write through. The causes are compared as prefixes,
  // since the read-only message goes on with the file's path.
  struct Case {
    const char* name;
    bool readOnly;
    int64_t budget;
    const char* cause;
  } cases[] = {
      {"read-only file", true, -1, "Progress cannot be saved: the file is read-only: "},
      {"full disk", false, 0, "Progress cannot be saved: the disk is full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the open result and so destroyed after it, also when an ASSERT returns
    // early: SQLite needs the VFS for as long as a connection uses it.
    TestVfs vfs;
    vfs.readOnly = c.readOnly;
    vfs.writeBudget = c.budget;
    LogCapture capture;
    Prefs::OpenResult r = Prefs::Open(file_, {.vfs = vfs.Name()});
    EXPECT_EQ(r.error, Error::Unwritable) << r.message;
    ASSERT_NE(r.prefs, nullptr) << r.message;
    EXPECT_EQ(r.prefs->GetInt("player_level"), 16) << "everything is still loaded";
    EXPECT_TRUE(r.prefs->Problem().starts_with(c.cause)) << r.prefs->Problem();
    EXPECT_EQ(r.message, r.prefs->Problem());
    if (c.readOnly) {
      EXPECT_NE(r.prefs->Problem().find(file_.string()), std::string::npos);
    }
    r.prefs->SetInt("player_level", 17);
    EXPECT_FALSE(r.prefs->Flush());
    EXPECT_TRUE(r.prefs->HasPendingChanges());
    EXPECT_TRUE(r.prefs->Problem().starts_with(c.cause)) << r.prefs->Problem();
    r.prefs.reset();
  }
  // Opened through the default VFS, where writing works again. It reads 16, so the 17 from the
  // failed flushes never reached the file.
  Prefs::OpenResult r = Prefs::Open(file_);
  EXPECT_EQ(r.error, Error::None) << r.message;
  EXPECT_EQ(r.prefs->GetInt("player_level"), 16);
  EXPECT_TRUE(r.prefs->Problem().empty());
}

TEST_F(PrefsDamage, ADiskThatFillsUpIsReportedUntilAWriteSucceeds) {
  TestVfs vfs;
  Prefs::OpenResult r = Prefs::Open(file_, {.vfs = vfs.Name()});
  ASSERT_EQ(r.error, Error::None) << r.message;
  LogCapture capture;
  vfs.writeBudget = 1000;
  r.prefs->SetString("save_data", std::string(50000, 's'));
  EXPECT_FALSE(r.prefs->Flush());
  EXPECT_EQ(r.prefs->Problem(), "Progress cannot be saved: the disk is full");
  vfs.writeBudget = -1;
  EXPECT_TRUE(r.prefs->Flush());
  EXPECT_TRUE(r.prefs->Problem().empty());
}

// A small tmpfs, where the test may mount one: the log that fills the disk
// is checkpointed and truncated, and the write goes through.
TEST_F(PrefsDamage, OnARealFullDiskTheLogIsTruncatedAndTheWriteRetried) {
  const fs::path mountPoint = dir_ / "small";
  fs::create_directories(mountPoint);
  if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=400k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here; the write-failing VFS covers the full disk";
  // Destroyed after the stores declared below it, also on an early return, so the mount is gone
  // before TearDown deletes the folder around it. MNT_DETACH unmounts even if something still uses
  // the mount.
  struct Unmount {
    fs::path at;
    ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
  } unmount{mountPoint};
  file_ = mountPoint / "prefs.db";
  {
    // A big text first, checkpointed into the file when the store closes:
    // the file has the room it needs, only the log grows from here on.
    Prefs::OpenResult r = Prefs::Open(file_);
    ASSERT_EQ(r.error, Error::None) << r.message;
    r.prefs->SetString("save_data", std::string(60000, 'b'));
    ASSERT_TRUE(r.prefs->Flush());
  }
  Prefs::OpenResult r = Prefs::Open(file_);
  ASSERT_EQ(r.error, Error::None) << r.message;
  // Every flush adds to the log (nothing checkpoints below 1000 pages) until the disk is full.
  LogCapture capture;
  // At SQLite's default page size of 4096 bytes, 300 flushes of even one page each would log about
  // 1.2 MB, three times the 400k of the mount, so the loop cannot finish without the log being
  // reused.
  int stored = 0;
  for (int n = 0; n < 300; ++n) {
    r.prefs->SetInt("n", n);
    r.prefs->SetString("small", std::string(200, char('a' + n % 26)));
    stored += r.prefs->Flush() ? 1 : 0;
  }
  EXPECT_EQ(stored, 300) << "every flush got through after the log was truncated";
  EXPECT_TRUE(r.prefs->Problem().empty()) << r.prefs->Problem();
  r.prefs.reset();
  Prefs::OpenResult again = Prefs::Open(file_);
  ASSERT_NE(again.prefs, nullptr) << again.message;
  EXPECT_EQ(again.prefs->GetInt("n", -1), 299);
}

TEST_F(PrefsDamage, ASecondCopyThroughAHardLinkOrWithoutASideFileIsLockedOut) {
  Prefs::OpenResult first = Prefs::Open(file_);
  ASSERT_EQ(first.error, Error::None) << first.message;
  fs::create_directories(dir_ / "elsewhere");
  // A second name for the same file, in another folder: a side file next to the first path would
  // not stop an Open through this one.
  fs::create_hard_link(file_, dir_ / "elsewhere" / "prefs.db");
  Prefs::OpenResult linked = Prefs::Open(dir_ / "elsewhere" / "prefs.db");
  EXPECT_EQ(linked.error, Error::Locked) << linked.message;
  EXPECT_EQ(linked.prefs, nullptr);
  fs::remove(Suffixed(file_, ".lock"));  // no side file to delete any more; the file itself is locked
  Prefs::OpenResult same = Prefs::Open(file_);
  EXPECT_EQ(same.error, Error::Locked) << same.message;
}

// Power cuts at random moments of a writer that flushes every "frame": the
// file always passes the integrity check and keeps all but the last commits
// since the log was synced.
TEST_F(PrefsDamage, APowerCutLeavesAnIntactFileLosingAtMostTheUnsyncedCommits) {
  std::mt19937 rng(std::random_device{}());
  // Lives outside the loop: it carries the last flushed number from one cut to the next, where it
  // is compared with the number the file still holds.
  int counter = 0;
  for (int cut = 0; cut < 8; ++cut) {
    SCOPED_TRACE("cut " + std::to_string(cut));
    TestVfs vfs;
    Prefs::OpenResult r = Prefs::Open(file_, {.vfs = vfs.Name()});
    ASSERT_NE(r.prefs, nullptr) << r.message;
    ASSERT_TRUE(r.error == Error::None) << r.message;
    const int resumed = r.prefs->GetInt("counter", 0);
    EXPECT_GE(resumed, counter - Prefs::kSyncEveryWrites) << "at most one sync interval lost";
    // Between one write and three sync intervals, so the cut may fall before the first sync or
    // well after it.
    const int writes = std::uniform_int_distribution<int>(1, 3 * Prefs::kSyncEveryWrites)(rng);
    for (counter = resumed + 1; counter <= resumed + writes; ++counter) {
      r.prefs->SetInt("counter", counter);
      r.prefs->SetString("text", std::string(3000 + counter % 5000, char('a' + counter % 26)));
      ASSERT_TRUE(r.prefs->Flush());
    }
    // The loop leaves the counter one past the last flush: resumed 5 with 3 writes flushes 6, 7
    // and 8 and ends at 9, so this steps back to 8.
    --counter;
    // The cut comes before the store is closed, so that closing cannot save what a real power cut
    // would lose. The VFS is restored only once the store is gone.
    vfs.PowerCut();
    r.prefs.reset();
    vfs.Restore();
    EXPECT_EQ(IntegrityCheck(file_), "ok");
  }
}

}  // namespace
}  // namespace platform
