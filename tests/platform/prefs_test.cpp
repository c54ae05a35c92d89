/*
 * Checks a typed key-value store, first in memory and then on files in a temporary folder. The
 * file tests mostly write through one store, let it close and open the same path again; the close
 * must come first, since an open store keeps its file locked. The harder cases bring in the
 * operating system: a file-size limit that makes writes fail, a forked writer that is killed, and
 * a second process holding the file, with pipes ordering the processes. The last tests put garbage
 * or a blocked folder in the store's place and check what is kept and reported.
 */
#include "platform/prefs.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Error = Prefs::OpenError;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// ------------------------------------------------------------ in memory --

TEST(PrefsMemory, ReadsGiveTheValueOnlyForTheTypeItWasWrittenWith) {
  auto prefs = Prefs::InMemory();
  prefs->SetInt("int", 5);
  prefs->SetFloat("float", 2.5f);
  prefs->SetString("text", "hello");
  // Every key is read through all three getters with defaults that were never stored, so a default
  // cannot pass for a value: the float getter on "int" must give -1, not 5 converted.
  struct Case {
    const char* key;
    int i;
    float f;
    const char* s;
    bool has;
  } cases[] = {
      {"int", 5, -1.f, "def", true},
      {"float", -1, 2.5f, "def", true},
      {"text", -1, -1.f, "hello", true},
      {"missing", -1, -1.f, "def", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(prefs->GetInt(c.key, -1), c.i);
    EXPECT_EQ(prefs->GetFloat(c.key, -1.f), c.f);
    EXPECT_EQ(prefs->GetString(c.key, "def"), c.s);
    EXPECT_EQ(prefs->FindString(c.key) != nullptr, std::string_view(c.key) == "text");
    EXPECT_EQ(prefs->HasKey(c.key), c.has);
  }
  EXPECT_EQ(prefs->GetInt("missing"), 0);
  EXPECT_EQ(prefs->GetString("missing"), "");

  prefs->SetInt("text", 3);  // a write replaces the type too
  EXPECT_EQ(prefs->FindString("text"), nullptr);
  EXPECT_EQ(prefs->GetInt("text"), 3);
}

TEST(PrefsMemory, DeletesAndPendingChanges) {
  auto prefs = Prefs::InMemory();
  EXPECT_TRUE(prefs->File().empty());
  EXPECT_FALSE(prefs->HasPendingChanges());
  prefs->SetInt("a", 1);
  prefs->SetString("b", "x");
  EXPECT_TRUE(prefs->HasPendingChanges());
  EXPECT_TRUE(prefs->Flush());
  EXPECT_FALSE(prefs->HasPendingChanges());

  prefs->SetInt("a", 1);  // the value it already holds
  prefs->SetString("b", "x");
  EXPECT_FALSE(prefs->HasPendingChanges());

  prefs->DeleteKey("a");
  EXPECT_FALSE(prefs->HasKey("a"));
  EXPECT_EQ(prefs->GetInt("a", 9), 9);
  EXPECT_TRUE(prefs->HasPendingChanges());
  EXPECT_TRUE(prefs->Flush());
  prefs->DeleteKey("a");  // already gone
  EXPECT_FALSE(prefs->HasPendingChanges());

  prefs->DeleteAll();
  EXPECT_FALSE(prefs->HasKey("b"));
  EXPECT_TRUE(prefs->HasPendingChanges());
  prefs->SetInt("a", 2);
  EXPECT_EQ(prefs->GetInt("a"), 2);
}

TEST(PrefsMemory, DefaultFileFollowsDataDirThenXdgThenHome) {
  // The data folder is used as it is, while the XDG and home paths gain an oreworks folder. An
  // empty or relative XDG_DATA_HOME counts as unset, so the last two cases end up under HOME.
  struct Case {
    std::optional<fs::path> dataDir;
    const char* xdg;  // null: unset
    const char* home;
    fs::path expected;
  } cases[] = {
      {"/data", "/xdg", "/home/p", "/data/prefs.db"},
      {std::nullopt, "/xdg", "/home/p", "/xdg/oreworks/prefs.db"},
      {std::nullopt, nullptr, "/home/p", "/home/p/.local/share/oreworks/prefs.db"},
      {std::nullopt, "", "/home/p", "/home/p/.local/share/oreworks/prefs.db"},
      {std::nullopt, "relative", "/home/p", "/home/p/.local/share/oreworks/prefs.db"},
  };
  // Copies the text, because the pointer from getenv may be invalid after the setenv calls in the
  // loop. No value and an empty value stay distinct, so an unset variable is unset again
  // afterwards.
  auto saved = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  auto restore = [](const char* name, const std::optional<std::string>& v) {
    if (v)
      setenv(name, v->c_str(), 1);
    else
      unsetenv(name);
  };
  auto xdg = saved("XDG_DATA_HOME"), home = saved("HOME");
  // The checks are EXPECTs so that a failing case still reaches the restore calls below; the
  // environment belongs to the whole process and later tests would inherit these paths.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    restore("XDG_DATA_HOME", c.xdg ? std::optional<std::string>(c.xdg) : std::nullopt);
    setenv("HOME", c.home, 1);
    EXPECT_EQ(Prefs::DefaultFile(c.dataDir), c.expected);
  }
  restore("XDG_DATA_HOME", xdg);
  restore("HOME", home);
}

// --------------------------------------------------------------- on disk --

class PrefsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "oreworks-prefs-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    file_ = dir_ / "data" / "oreworks" / "prefs.db";  // folders Open must create
  }
  void TearDown() override { fs::remove_all(dir_); }

  // ASSERT macros cannot be used in a function that returns a value, so a failed open comes back
  // as null and the callers check the pointer before using it.
  std::unique_ptr<Prefs> OpenOk() {
    Prefs::OpenResult r = Prefs::Open(file_);
    EXPECT_EQ(r.error, Error::None) << r.message;
    EXPECT_NE(r.prefs, nullptr);
    return std::move(r.prefs);
  }

  fs::path dir_;
  fs::path file_;
};

TEST_F(PrefsFile, ValuesSurviveAReopenBitExact) {
  // Values that an ordinary comparison would not judge: -0 equals 0, and a NaN is not equal even
  // to itself. That is why the reads below compare the 32 bits instead.
  const float floats[] = {0.f,
                          -0.f,
                          0.1f,
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::denorm_min(),
                          -std::numeric_limits<float>::infinity(),
                          std::bit_cast<float>(0x7fc12345u)};  // a NaN with a payload
  const int ints[] = {0, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
  // The length of 10 is needed: built from the bare literal, the string would end at the nul after
  // 3 characters.
  const std::string texts[] = {"", std::string("nul\0inside", 10), "ünïcødé ⛏", std::string(20000, 'j')};
  {
    auto prefs = OpenOk();
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(prefs->File(), file_);
    for (size_t n = 0; n < std::size(floats); ++n) prefs->SetFloat("f" + std::to_string(n), floats[n]);
    for (size_t n = 0; n < std::size(ints); ++n) prefs->SetInt("i" + std::to_string(n), ints[n]);
    for (size_t n = 0; n < std::size(texts); ++n) prefs->SetString("s" + std::to_string(n), texts[n]);
    prefs->SetString("retyped", "was text");
    ASSERT_TRUE(prefs->Flush());
    EXPECT_FALSE(prefs->HasPendingChanges());
    prefs->SetInt("retyped", 7);
    prefs->SetInt("unflushed", 11);  // written by the store's destructor
  }
  auto prefs = OpenOk();
  ASSERT_NE(prefs, nullptr);
  for (size_t n = 0; n < std::size(floats); ++n)
    EXPECT_EQ(std::bit_cast<uint32_t>(prefs->GetFloat("f" + std::to_string(n), 99.f)),
              std::bit_cast<uint32_t>(floats[n]))
        << n;
  for (size_t n = 0; n < std::size(ints); ++n) EXPECT_EQ(prefs->GetInt("i" + std::to_string(n), 99), ints[n]) << n;
  for (size_t n = 0; n < std::size(texts); ++n)
    EXPECT_EQ(prefs->GetString("s" + std::to_string(n), "?"), texts[n]) << n;
  EXPECT_EQ(prefs->FindString("retyped"), nullptr);
  EXPECT_EQ(prefs->GetInt("retyped"), 7);
  EXPECT_EQ(prefs->GetInt("unflushed"), 11);
  EXPECT_FALSE(prefs->HasPendingChanges());
}

TEST_F(PrefsFile, DeletionsArePersisted) {
  {
    auto prefs = OpenOk();
    ASSERT_NE(prefs, nullptr);
    prefs->SetInt("a", 1);
    prefs->SetFloat("b", 2);
    prefs->SetString("c", "3");
    ASSERT_TRUE(prefs->Flush());
    prefs->DeleteKey("c");
    ASSERT_TRUE(prefs->Flush());
  }
  {
    auto prefs = OpenOk();
    ASSERT_NE(prefs, nullptr);
    EXPECT_FALSE(prefs->HasKey("c"));
    EXPECT_EQ(prefs->GetInt("a"), 1);
    // The order counts: were the clearing applied after the write, the reopened store would have
    // no "after" key.
    prefs->DeleteAll();
    prefs->SetInt("after", 4);  // written after the table is cleared, in the same transaction
    ASSERT_TRUE(prefs->Flush());
  }
  auto prefs = OpenOk();
  ASSERT_NE(prefs, nullptr);
  EXPECT_FALSE(prefs->HasKey("a"));
  EXPECT_FALSE(prefs->HasKey("b"));
  EXPECT_EQ(prefs->GetInt("after"), 4);
}

// Tests run as root, where folder permissions block no write. A file-size
// limit does: the kernel refuses to grow the write-ahead log past it, which
// SQLite sees as a failed write, as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);  // a failed write instead of a killed process
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    // The limit goes before the handler, the reverse of the constructor, so at no moment can a
    // write past the limit meet the default action, which kills the process.
    setrlimit(RLIMIT_FSIZE, &previous_);
    signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_{};
  sighandler_t previousHandler_;
};

TEST_F(PrefsFile, FailedFlushIsLoggedAndRetriedWithoutLosingChanges) {
  auto prefs = OpenOk();
  ASSERT_NE(prefs, nullptr);
  prefs->SetInt("before", 1);
  ASSERT_TRUE(prefs->Flush());
  const std::string big(1 << 20, 's');
  LogCapture log;
  {
    FileSizeLimit limit(64 * 1024);
    prefs->SetString("save_data", big);
    prefs->SetInt("after", 2);
    prefs->DeleteKey("before");
    EXPECT_FALSE(prefs->Flush());
    EXPECT_TRUE(prefs->HasPendingChanges());
    EXPECT_FALSE(prefs->Flush());  // still failing: tried again, not logged again
    EXPECT_EQ(prefs->GetInt("after"), 2);
  }
  // Two failed flushes, one error line. Its count of 3 is made of save_data and after, which were
  // set, and before, which was deleted: a deletion counts as a change.
  ASSERT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains(file_.string())) << log.Lines()[0].text;
  EXPECT_TRUE(log.Contains("3 changed keys")) << log.Lines()[0].text;

  EXPECT_TRUE(prefs->Flush());
  EXPECT_FALSE(prefs->HasPendingChanges());
  EXPECT_EQ(log.Count(LogLevel::Info, "again after 2 failed attempts"), 1);
  prefs.reset();
  auto reopened = OpenOk();
  ASSERT_NE(reopened, nullptr);
  EXPECT_TRUE(reopened->GetString("save_data") == big);  // not EXPECT_EQ: a mismatch would print a megabyte
  EXPECT_EQ(reopened->GetInt("after"), 2);
  EXPECT_FALSE(reopened->HasKey("before"));
}

// Reads one 4-byte counter from a pipe, waiting at most 10 s. False at end of file or time-out.
bool ReadCounter(int fd, int32_t& value) {
  // When the writer is dead and the pipe empty, poll still returns 1 for the hang-up and read then
  // gives 0 bytes, which ends as false; a time-out makes poll return 0.
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, 10000) != 1) return false;
  return read(fd, &value, sizeof value) == sizeof value;
}

// The letters repeat every 26 numbers, so 1 and 27 both give b; the number at the end keeps their
// texts apart.
std::string TextFor(int32_t n) { return std::string(6000, char('a' + n % 26)) + std::to_string(n); }

// The child's loop: every iteration changes three keys and flushes, then
// reports the counter it has made durable.
[[noreturn]] void RunWriter(const fs::path& file, int report) {
  Prefs::OpenResult r = Prefs::Open(file);
  if (!r.prefs) _exit(1);
  // Going on from the stored counter makes the numbers rise across the rounds, so the test can
  // tell a new report from the state the last round left.
  for (int32_t n = r.prefs->GetInt("counter") + 1;; ++n) {
    r.prefs->SetInt("counter", n);
    r.prefs->SetFloat("half", float(n) * 0.5f);
    r.prefs->SetString("text", TextFor(n));
    if (r.prefs->Flush() && write(report, &n, sizeof n) != sizeof n) _exit(1);
  }
}

TEST_F(PrefsFile, KilledWriterLeavesEveryFlushedValueReadable) {
  int32_t previous = 0;
  for (int reports : {3, 40, 150}) {
    SCOPED_TRACE(reports);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      RunWriter(file_, pipeFds[1]);
    }
    // The parent must give up its copy of the write end. With it open, the pipe would not reach
    // its end when the child dies, and the last read would wait out the full 10 s.
    close(pipeFds[1]);
    int32_t flushed = -1;
    int32_t value = 0;
    for (int n = 0; n < reports && ReadCounter(pipeFds[0], value); ++n) flushed = value;
    kill(child, SIGKILL);
    // Reaping the child first makes sure that it writes no more and has let go of the file before
    // the test opens it.
    waitpid(child, nullptr, 0);
    while (ReadCounter(pipeFds[0], value)) flushed = value;  // reports already in the pipe
    close(pipeFds[0]);
    ASSERT_GT(flushed, previous) << "the writer reported nothing";

    auto prefs = OpenOk();
    ASSERT_NE(prefs, nullptr);
    int32_t counter = prefs->GetInt("counter");
    // The kill may land after a flush and before its report: one more is fine.
    EXPECT_GE(counter, flushed);
    // If the last report read is 40 and the kill lands between flush 41 and its report, the file
    // holds 41; 42 would need a report for 41 in the pipe.
    EXPECT_LE(counter, flushed + 1);
    // One transaction per flush: the three keys always come from the same iteration.
    EXPECT_EQ(prefs->GetFloat("half"), float(counter) * 0.5f);
    EXPECT_EQ(prefs->GetString("text"), TextFor(counter));
    previous = counter;
  }
}

TEST_F(PrefsFile, OpenWhileAnotherProcessHoldsTheFileIsLockedUntilItDies) {
  // The child sends one byte on ready once its Open has returned. Nothing is ever written to hold,
  // so the child stays blocked with the store open.
  int ready[2], hold[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(hold), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Prefs::OpenResult r = Prefs::Open(file_);
    char c = r.prefs ? 'R' : 'F';
    if (write(ready[1], &c, 1) != 1) _exit(1);
    read(hold[0], &c, 1);  // blocks until killed
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'R');

  Prefs::OpenResult second = Prefs::Open(file_);
  EXPECT_EQ(second.error, Error::Locked);
  EXPECT_EQ(second.prefs, nullptr);
  EXPECT_NE(second.message.find(file_.string()), std::string::npos) << second.message;
  EXPECT_NE(second.message.find("another running copy"), std::string::npos) << second.message;

  kill(child, SIGKILL);  // the kernel drops the lock with the process
  waitpid(child, nullptr, 0);
  for (int fd : {ready[0], ready[1], hold[0], hold[1]}) close(fd);
  EXPECT_NE(OpenOk(), nullptr);
}

// "prefs.db.broken-YYYYmmdd-HHMMSS", optionally followed by "-<n>".
bool IsKeptName(std::string_view name) {
  // In the stamp, d stands for a digit and the dash for a place that holds none.
  constexpr std::string_view stem = "prefs.db.broken-", stamp = "dddddddd-dddddd";
  if (!name.starts_with(stem) || name.size() < stem.size() + stamp.size()) return false;
  name.remove_prefix(stem.size());
  for (size_t n = 0; n < stamp.size(); ++n)
    if ((stamp[n] == 'd') != (std::isdigit(static_cast<unsigned char>(name[n])) != 0)) return false;
  name.remove_prefix(stamp.size());
  // The rest may be empty or a dash with digits: -2 passes, a lone dash or -2x does not.
  return name.empty() || (name.size() > 1 && name[0] == '-' && name.find_first_not_of("0123456789", 1) == name.npos);
}

TEST_F(PrefsFile, GarbageFileIsKeptAsideAndAFreshStoreOpens) {
  std::vector<fs::path> kept;
  for (const std::string& garbage : {std::string(5000, 'g'), std::string("not a database at all\n")}) {
    SCOPED_TRACE(garbage.size());
    WriteFile(file_, garbage);
    // A log left under the old name would lie beside the fresh store, so it has to move along with
    // the file it belongs to.
    WriteFile(fs::path(file_) += "-wal", "stale log");
    Prefs::OpenResult r = Prefs::Open(file_);
    EXPECT_EQ(r.error, Error::Unreadable);
    ASSERT_NE(r.prefs, nullptr) << r.message;
    EXPECT_TRUE(IsKeptName(r.movedAside.filename().string())) << r.movedAside;
    EXPECT_EQ(r.movedAside.parent_path(), file_.parent_path());
    EXPECT_EQ(ReadFile(r.movedAside), garbage);
    EXPECT_EQ(ReadFile(fs::path(r.movedAside) += "-wal"), "stale log");
    EXPECT_NE(r.message.find(r.movedAside.string()), std::string::npos) << r.message;
    kept.push_back(r.movedAside);

    r.prefs->SetInt("fresh", 1);
    ASSERT_TRUE(r.prefs->Flush());
    r.prefs.reset();
    auto reopened = OpenOk();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetInt("fresh"), 1);
  }
  // A second damaged file, even within the same second, never replaces the first one kept.
  ASSERT_NE(kept[0], kept[1]);
  EXPECT_EQ(ReadFile(kept[0]).size(), 5000u);
}

TEST_F(PrefsFile, FolderThatCannotBeMadeIsReportedWithoutAStore) {
  // A plain file in the folder's place stops even root, which folder permissions would not.
  WriteFile(dir_ / "blocker", "a file where the folder should be");
  file_ = dir_ / "blocker" / "prefs.db";
  Prefs::OpenResult r = Prefs::Open(file_);
  // The same code as for a garbage file, but here no store comes with it: the pointer, not the
  // code, tells whether there is one to use.
  EXPECT_EQ(r.error, Error::Unreadable);
  EXPECT_EQ(r.prefs, nullptr);
  EXPECT_NE(r.message.find((dir_ / "blocker").string()), std::string::npos) << r.message;
}

}  // namespace
}  // namespace platform
