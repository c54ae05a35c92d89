// The preference store's file: the lock, the SQLite connection, loading at
// Open, one transaction per Flush, and keeping a damaged or foreign file aside.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>

#include "platform/heap.h"
#include "platform/kept_heap.h"
#include "platform/log.h"
#include "platform/prefs.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace platform {
namespace {

constexpr int kTypeInt = 0;  // values of the `type` column
constexpr int kTypeFloat = 1;
constexpr int kTypeString = 2;

// WITHOUT ROWID: the key's b-tree is the table, so loading every row reads
// every page a later write touches (a damaged page shows up at Open, not as
// flushes that fail forever).
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL,"
    " ivalue INTEGER, svalue TEXT) WITHOUT ROWID";
constexpr const char* kSelectAll = "SELECT key, type, ivalue, svalue FROM prefs";
// The write of Open's first transaction: a row put in and taken out again.
constexpr const char* kProbe =
    "INSERT OR REPLACE INTO prefs(key, type, ivalue, svalue) VALUES('.write-probe', 0, 0, NULL);"
    "DELETE FROM prefs WHERE key = '.write-probe'";

// SQLite's heap is the kept heap (kept_heap.h): the SQLite we link is built
// without its lookaside buffers, so every statement step and commit allocates
// small blocks, which made every frame that flushed the store allocate; with
// freed blocks kept and handed out again, a store that writes the same keys
// frame after frame allocates nothing once warm. Set up before the first
// connection of the process (afterwards SQLite refuses a new allocator and
// keeps its own, which is also fine).
namespace sqlite_heap {
void* Malloc(int bytes) { return kept_heap::Allocate(size_t(std::max(bytes, 1)), heap::Owner::Sqlite); }
void Free(void* p) { kept_heap::Free(p); }
int Size(void* p) { return int(kept_heap::SizeOf(p)); }
void* Realloc(void* p, int bytes) { return p ? kept_heap::Reallocate(p, size_t(std::max(bytes, 1))) : Malloc(bytes); }
int Roundup(int bytes) { return int(kept_heap::RoundUp(size_t(std::max(bytes, 1)))); }
int Init(void*) { return SQLITE_OK; }
void Shutdown(void*) {}

void InstallOnce() {
  static const bool installed = [] {
    static const sqlite3_mem_methods methods{Malloc, Free, Realloc, Size, Roundup, Init, Shutdown, nullptr};
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
  }();
  (void)installed;
}
}  // namespace sqlite_heap

// The files SQLite keeps beside the database.
constexpr std::string_view kSideFiles[] = {"-wal", "-shm", "-journal"};

std::string Quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

std::filesystem::path WithSuffix(const std::filesystem::path& p, std::string_view suffix) {
  std::filesystem::path out = p;
  out += suffix;
  return out;
}

// "<file>.broken-YYYYmmdd-HHMMSS", with "-2", "-3"... when one of that second is already kept.
std::filesystem::path BrokenName(const std::filesystem::path& file) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, ".broken-%Y%m%d-%H%M%S", &local);
  std::filesystem::path name = WithSuffix(file, stamp);
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(name, ec); ++n) name = WithSuffix(file, stamp + ("-" + std::to_string(n)));
  return name;
}

bool IsDamaged(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool IsRegularFile(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

std::optional<std::string> ReadWhole(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return std::move(s).str();
}

bool WriteWhole(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  return bool(out);
}

bool Writable(const std::filesystem::path& p) { return ::access(p.c_str(), W_OK) == 0; }

Prefs::OpenResult Failure(Prefs::OpenError error, std::string message) {
  Prefs::OpenResult r;
  r.error = error;
  r.message = std::move(message);
  return r;
}

double SecondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

struct Prefs::Store {
  std::filesystem::path file;
  const char* vfs = nullptr;
  int lockFd = -1;
  sqlite3* db = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* erase = nullptr;
  sqlite3_stmt* eraseAll = nullptr;
  std::string error;  // SQLite's reason for the last failed call
  int errorCode = SQLITE_OK;
  int errorErrno = 0;      // the system's errno behind it, when SQLite knows one
  int failures = 0;        // failed flushes in a row
  std::string lastLogged;  // reason last logged, so a disk that stays full logs once
  int writesSinceSync = 0;
  double lastSync = SecondsNow();
  // The files as they were before SQLite opened them, when a log lay beside
  // the database (reading may replay or rebuild it); empty otherwise.
  std::vector<std::pair<std::string, std::string>> before;  // suffix ("" for the file), bytes

  ~Store() {
    Disconnect();
    Unlock();
  }

  // Takes an exclusive flock on the database file. False with `error` set;
  // `locked` tells another holder from an I/O failure.
  bool Lock(bool& locked) {
    lockFd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
      lockFd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);  // a read-only file is still locked (and reported later)
    if (lockFd < 0) {
      error = std::strerror(errno);
      return false;
    }
    int rc;
    do rc = ::flock(lockFd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0) return true;
    if (errno == ENOSYS || errno == EOPNOTSUPP || errno == ENOLCK || errno == EINVAL) {
      Log::Warning("[Prefs] " + Quoted(file) + " cannot be locked here (" + std::strerror(errno) +
                   "); a second copy of the game would not be stopped");
      return true;
    }
    locked = errno == EWOULDBLOCK;
    error = std::strerror(errno);
    return false;
  }

  void Unlock() {
    if (lockFd >= 0) ::close(lockFd);
    lockFd = -1;
  }

  // Whether the file is empty or starts with SQLite's header, read through
  // the lock's descriptor (opening another one and closing it would be
  // harmless now, but not once SQLite holds locks).
  bool LooksLikeDatabase() {
    static constexpr char kHeader[] = "SQLite format 3";  // 16 bytes with its NUL
    char head[sizeof kHeader] = {};
    const ssize_t got = ::pread(lockFd, head, sizeof head, 0);
    if (got <= 0 || (size_t(got) == sizeof head && std::memcmp(head, kHeader, sizeof head) == 0)) return true;
    error = "it does not start with the header of an SQLite database";
    return false;
  }

  // Before SQLite sees them: when a log lies beside the file, the file and
  // its logs are read into memory, so that what is kept aside is what was
  // there. Without a log SQLite's reading changes nothing on disk.
  void RememberFiles() {
    before.clear();
    bool log = false;
    for (std::string_view suffix : kSideFiles) log = log || IsRegularFile(WithSuffix(file, suffix));
    if (!log) return;
    for (std::string_view suffix : {std::string_view(), kSideFiles[0], kSideFiles[1], kSideFiles[2]})
      if (std::optional<std::string> bytes = ReadWhole(WithSuffix(file, suffix)))
        before.emplace_back(std::string(suffix), std::move(*bytes));
  }

  // Opens the connection and sets it up; checks that the file is ours.
  // Returns SQLite's code with `error` set on failure; `foreign` tells a
  // database of something else.
  int Connect(bool& foreign) {
    foreign = false;
    sqlite_heap::InstallOnce();
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, vfs);
    if (rc != SQLITE_OK) return Fail(rc);
    sqlite3_extended_result_codes(db, 1);
    // Closing must never checkpoint: a log that turns out not to be ours
    // would be written into the file that is about to be kept aside.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // The schema first: a file that is not a database fails here, at the
    // first read of its header, and nothing has been written to it yet.
    bool fresh = false;
    if ((rc = CheckSchema(foreign, fresh)) != SQLITE_OK || foreign) return rc;
    if ((rc = SetUp()) != SQLITE_OK) return rc;
    if (!fresh) return SQLITE_OK;
    if ((rc = Exec(kSchema)) != SQLITE_OK) return rc;
    // A new file stays empty until the log is first checkpointed, and SQLite
    // throws away a log beside an empty file: after a power cut every write
    // would be lost. Checkpointed now, the file holds its header and table.
    // (Should it fail, the write probe that follows tells why.)
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
  }

  // Once the file is known to be ours, closing may checkpoint the log into
  // it again (and remove the log), as usual.
  void Trust() { sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr); }

  void Disconnect() {
    for (sqlite3_stmt** s : {&begin, &commit, &rollback, &upsert, &erase, &eraseAll}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    sqlite3_close(db);
    db = nullptr;
  }

  int Fail(int rc) {
    errorCode = rc;
    errorErrno = db ? sqlite3_system_errno(db) : 0;
    error = std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + " (SQLite code " + std::to_string(rc) + ")";
    return rc;
  }

  int Exec(const char* sql) {
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? rc : Fail(rc);
  }

  int SetUp() {
    sqlite3_stmt* mode = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &mode, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(mode);
    const unsigned char* journal = rc == SQLITE_ROW ? sqlite3_column_text(mode, 0) : nullptr;
    bool wal = journal && std::strcmp(reinterpret_cast<const char*>(journal), "wal") == 0;
    if (rc == SQLITE_ROW) rc = SQLITE_OK;
    if (rc != SQLITE_OK) Fail(rc);
    sqlite3_finalize(mode);
    if (rc != SQLITE_OK) return rc;
    if (!wal) Log::Warning("[Prefs] " + Quoted(file) + " cannot use a write-ahead log; writes will be slower");
    return Exec("PRAGMA synchronous=NORMAL");
  }

  // Ours: no schema at all (new: `fresh`), or a `prefs` table with our columns.
  int CheckSchema(bool& foreign, bool& fresh) {
    sqlite3_stmt* names = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT type, name FROM sqlite_schema", -1, &names, nullptr);
    if (rc != SQLITE_OK) return Fail(rc);
    bool any = false, ours = false;
    std::string others;
    while ((rc = sqlite3_step(names)) == SQLITE_ROW) {
      any = true;
      const char* type = reinterpret_cast<const char*>(sqlite3_column_text(names, 0));
      const char* name = reinterpret_cast<const char*>(sqlite3_column_text(names, 1));
      if (type && name && std::strcmp(type, "table") == 0 && std::strcmp(name, "prefs") == 0)
        ours = true;
      else if (type && name && std::strcmp(type, "table") == 0 && others.size() < 200)
        others += (others.empty() ? "" : ", ") + std::string(name);
    }
    if (rc != SQLITE_DONE) Fail(rc);
    sqlite3_finalize(names);
    if (rc != SQLITE_DONE) return rc;
    fresh = !any;
    if (fresh) return SQLITE_OK;
    if (!ours) {
      foreign = true;
      error = "it is a database of something else (tables: " + (others.empty() ? std::string("none") : others) + ")";
      return SQLITE_OK;
    }
    sqlite3_stmt* columns = nullptr;
    rc = sqlite3_prepare_v2(db, kSelectAll, -1, &columns, nullptr);
    sqlite3_finalize(columns);
    if (rc == SQLITE_OK) return rc;
    if (IsDamaged(rc)) return Fail(rc);
    foreign = true;
    error = "its prefs table is not the game's (" + std::string(sqlite3_errmsg(db)) + ")";
    return SQLITE_OK;
  }

  // Loads every row into `values`. SQLite's code, with `error` set on failure.
  int Load(Map& values) {
    sqlite3_stmt* rows = nullptr;
    int rc = sqlite3_prepare_v2(db, kSelectAll, -1, &rows, nullptr);
    if (rc != SQLITE_OK) return Fail(rc);
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW) LoadRow(rows, values);
    if (rc != SQLITE_DONE) Fail(rc);
    sqlite3_finalize(rows);
    if (rc != SQLITE_DONE) return rc;
    Trust();
    return PrepareAll();
  }

  void LoadRow(sqlite3_stmt* row, Map& values) {
    auto text = [row](int col) {
      const char* p = reinterpret_cast<const char*>(sqlite3_column_text(row, col));
      return std::string(p ? p : "", size_t(sqlite3_column_bytes(row, col)));
    };
    std::string key = text(0);
    int type = sqlite3_column_int(row, 1);
    bool integer = sqlite3_column_type(row, 2) == SQLITE_INTEGER;
    int64_t i = sqlite3_column_int64(row, 2);
    Entry e;
    if (type == kTypeInt && integer && i >= std::numeric_limits<int32_t>::min() &&
        i <= std::numeric_limits<int32_t>::max()) {
      e.type = Type::Int;
      e.i = int32_t(i);
    } else if (type == kTypeFloat && integer && i >= 0 && i <= std::numeric_limits<uint32_t>::max()) {
      e.type = Type::Float;
      e.f = std::bit_cast<float>(uint32_t(i));
    } else if (type == kTypeString && sqlite3_column_type(row, 3) == SQLITE_TEXT) {
      e.type = Type::String;
      e.s.assign(text(3));
    } else {
      Log::Warning("[Prefs] skipped the malformed value of '" + key + "' in " + Quoted(file));
      return;
    }
    values.insert_or_assign(KeptString(key), std::move(e));
  }

  int Prepare(const char* sql, sqlite3_stmt*& stmt) {
    int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    return rc == SQLITE_OK ? rc : Fail(rc);
  }

  int PrepareAll() {
    const std::pair<const char*, sqlite3_stmt**> statements[] = {
        {"BEGIN IMMEDIATE", &begin},
        {"COMMIT", &commit},
        {"ROLLBACK", &rollback},
        {"INSERT OR REPLACE INTO prefs(key, type, ivalue, svalue) VALUES(?1, ?2, ?3, ?4)", &upsert},
        {"DELETE FROM prefs WHERE key = ?1", &erase},
        {"DELETE FROM prefs", &eraseAll},
    };
    for (const auto& [sql, stmt] : statements)
      if (int rc = Prepare(sql, *stmt); rc != SQLITE_OK) return rc;
    return SQLITE_OK;
  }

  // Open's write: false (with `error`) when the store cannot be written.
  bool Probe() {
    if (sqlite3_db_readonly(db, "main") == 1) {
      errorCode = SQLITE_READONLY;
      errorErrno = 0;
      error = "SQLite opened it read-only";
      return false;
    }
    if (!Step(begin)) return false;
    if (Exec(kProbe) != SQLITE_OK || !Step(commit)) {
      RollbackIfOpen();
      return false;
    }
    return true;
  }

  // The player's words for why writing failed (after "Progress cannot be saved: ").
  std::string Cause() const {
    const int primary = errorCode & 0xff;
    if (primary == SQLITE_FULL || errorErrno == ENOSPC || errorErrno == EDQUOT || errorErrno == EFBIG)
      return "the disk is full";
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    for (std::string_view suffix : kSideFiles) {
      std::error_code ec;
      if (std::filesystem::is_directory(WithSuffix(file, suffix), ec))
        return "a folder is in the way of its log: " + WithSuffix(file, suffix).string();
    }
    const bool readOnly = primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_CANTOPEN ||
                          errorErrno == EACCES || errorErrno == EPERM || errorErrno == EROFS;
    if (readOnly || primary == SQLITE_IOERR) {
      // The folder first: on a read-only folder (or file system) the file is
      // usually read-only too, and the folder is what must change.
      if (!Writable(folder)) return "the folder is read-only: " + folder.string();
      if (!Writable(file)) return "the file is read-only: " + file.string();
      for (std::string_view suffix : kSideFiles)
        if (IsRegularFile(WithSuffix(file, suffix)) && !Writable(WithSuffix(file, suffix)))
          return "the file is read-only: " + WithSuffix(file, suffix).string();
      if (readOnly && (errorCode == SQLITE_READONLY_DIRECTORY)) return "the folder is read-only: " + folder.string();
      if (readOnly) return "the file is read-only: " + file.string();
    }
    return error + " (" + file.string() + ")";
  }

  // Runs a bound statement to completion and resets it. False with `error` set.
  bool Step(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) Fail(rc);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE;
  }

  void RollbackIfOpen() {
    if (sqlite3_get_autocommit(db)) return;
    sqlite3_step(rollback);
    sqlite3_reset(rollback);
  }

  bool WriteRow(const Node& node) {
    const Entry& e = node.second;
    // SQLITE_STATIC: the key and text outlive the statement step; the reset in Step ends their use.
    if (e.type == Type::Deleted) {
      sqlite3_bind_text64(erase, 1, node.first.data(), node.first.size(), SQLITE_STATIC, SQLITE_UTF8);
      return Step(erase);
    }
    sqlite3_bind_text64(upsert, 1, node.first.data(), node.first.size(), SQLITE_STATIC, SQLITE_UTF8);
    switch (e.type) {
      case Type::Int:
        sqlite3_bind_int(upsert, 2, kTypeInt);
        sqlite3_bind_int64(upsert, 3, e.i);
        sqlite3_bind_null(upsert, 4);
        break;
      case Type::Float:
        sqlite3_bind_int(upsert, 2, kTypeFloat);
        sqlite3_bind_int64(upsert, 3, std::bit_cast<uint32_t>(e.f));
        sqlite3_bind_null(upsert, 4);
        break;
      default:
        sqlite3_bind_int(upsert, 2, kTypeString);
        sqlite3_bind_null(upsert, 3);
        sqlite3_bind_text64(upsert, 4, e.s.data(), e.s.size(), SQLITE_STATIC, SQLITE_UTF8);
        break;
    }
    return Step(upsert);
  }

  bool WriteAll(bool deletedAll, const KeptVector<Node*>& dirty) {
    // Every kSyncEveryWrites commits, or kSyncSeconds after the last synced
    // one, this commit syncs the log: the most a power cut can take back.
    const double now = SecondsNow();
    const bool sync = ++writesSinceSync >= kSyncEveryWrites || now - lastSync >= kSyncSeconds;
    if (sync) Exec("PRAGMA synchronous=FULL");
    bool ok = Step(begin) && (!deletedAll || Step(eraseAll));
    for (size_t n = 0; ok && n < dirty.size(); ++n) ok = WriteRow(*dirty[n]);
    ok = ok && Step(commit);
    if (sync) {
      const std::string reason = error;
      const int code = errorCode, sysErrno = errorErrno;
      Exec("PRAGMA synchronous=NORMAL");
      error = reason, errorCode = code, errorErrno = sysErrno;  // the write's reason, not the pragma's
      if (ok) writesSinceSync = 0, lastSync = now;
    }
    if (!ok) RollbackIfOpen();
    return ok;
  }

  bool DiskFull() const {
    return (errorCode & 0xff) == SQLITE_FULL || errorErrno == ENOSPC || errorErrno == EDQUOT || errorErrno == EFBIG;
  }

  bool Write(bool deletedAll, const KeptVector<Node*>& dirty) {
    bool ok = WriteAll(deletedAll, dirty);
    if (!ok && DiskFull()) {
      // The log may be what fills the disk: fold it into the file, empty it, try once more.
      const std::string reason = error;
      const int code = errorCode, sysErrno = errorErrno;
      sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
      ok = WriteAll(deletedAll, dirty);
      if (!ok) error = reason, errorCode = code, errorErrno = sysErrno;
    }
    if (ok) {
      if (failures > 0)
        Log::Info("[Prefs] saved to " + Quoted(file) + " again after " + std::to_string(failures) + " failed attempts");
      failures = 0;
      lastLogged.clear();
      return true;
    }
    ++failures;
    if (error != lastLogged) {
      const char* keys = dirty.size() == 1 ? " changed key" : " changed keys";
      Log::Error("[Prefs] could not save " + std::to_string(dirty.size()) + keys +
                 (deletedAll ? " and the deletion of all keys" : "") + " to " + Quoted(file) + ": " + error +
                 "; they stay in memory and are written at the next flush");
      lastLogged = error;
    }
    return false;
  }

  // Keeps the file and its logs under a kept name and takes them away from
  // the file's place. The connection is closed first, without a checkpoint.
  // Empty on failure, with `error` extended.
  std::filesystem::path KeepAside() {
    const std::filesystem::path aside = BrokenName(file);
    std::error_code ec;
    if (!before.empty()) {
      // Copies of the files as they were before SQLite opened them.
      for (const auto& [suffix, bytes] : before)
        if (!WriteWhole(WithSuffix(aside, suffix), bytes)) {
          error += "; keeping a copy failed: cannot write " + WithSuffix(aside, suffix).string();
          for (const auto& [written, unused] : before) std::filesystem::remove(WithSuffix(aside, written), ec);
          Disconnect();
          return {};
        }
      Disconnect();
      for (std::string_view suffix : {std::string_view(), kSideFiles[0], kSideFiles[1], kSideFiles[2]})
        std::filesystem::remove(WithSuffix(file, suffix), ec);
    } else {
      Disconnect();
      std::filesystem::rename(file, aside, ec);
      if (ec) {
        error += "; moving it aside failed: " + ec.message();
        return {};
      }
      // Logs SQLite made while reading hold nothing; a log left beside a
      // fresh file could be replayed into it.
      for (std::string_view suffix : kSideFiles) std::filesystem::remove(WithSuffix(file, suffix), ec);
    }
    before.clear();
    return aside;
  }
};

Prefs::Prefs() = default;

Prefs::~Prefs() {
  // A last chance for changes nobody flushed (the scene flushes at quit).
  if (store_ && HasPendingChanges()) Flush();
}

Prefs::OpenResult Prefs::Open(const std::filesystem::path& file, const OpenOptions& options) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec)
    return Failure(OpenError::Unreadable,
                   "cannot create the folder " + Quoted(file.parent_path()) + " for the preferences: " + ec.message());

  auto prefs = std::unique_ptr<Prefs>(new Prefs());
  prefs->file_ = file;
  prefs->store_ = std::make_unique<Store>();
  Store& store = *prefs->store_;
  store.file = file;
  store.vfs = options.vfs;
  bool locked = false;
  if (!store.Lock(locked)) {
    if (locked)
      return Failure(OpenError::Locked, "the preference file " + Quoted(file) +
                                            " is in use by another running copy of Oreworks; close it and try again");
    return Failure(OpenError::Unreadable,
                   "cannot open or lock the preference file " + Quoted(file) + ": " + store.error);
  }

  OpenResult result;
  store.RememberFiles();
  bool foreign = false;
  int rc = store.LooksLikeDatabase() ? store.Connect(foreign) : SQLITE_NOTADB;
  if (rc == SQLITE_OK && !foreign) rc = store.Load(prefs->values_);
  if (IsDamaged(rc) || foreign) {
    const std::string reason = store.error;
    prefs->values_.clear();
    result.movedAside = store.KeepAside();
    if (result.movedAside.empty())
      return Failure(OpenError::Unreadable, "the preference file " + Quoted(file) + " cannot be used (" + store.error +
                                                ") and could not be kept aside; it was left untouched");
    result.error = foreign ? OpenError::Foreign : OpenError::Unreadable;
    result.message = "the preference file " + Quoted(file) + (foreign ? " was not the game's: " : " was damaged (") +
                     reason + (foreign ? "" : ")") + "; it was kept as " + Quoted(result.movedAside) +
                     " and the game starts with fresh progress";
    // The kept file took the lock's descriptor with it: lock the new one.
    store.Unlock();
    if (!store.Lock(locked))
      return Failure(locked ? OpenError::Locked : OpenError::Unreadable,
                     result.message + "; the new file cannot be locked: " + store.error);
    rc = store.Connect(foreign);
    if (rc == SQLITE_OK && !foreign) rc = store.Load(prefs->values_);
  }
  store.before.clear();
  if (rc != SQLITE_OK || foreign) {
    result.error = OpenError::Unreadable;
    result.message = "cannot open the preference file " + Quoted(file) + ": " + store.Cause();
    if (!result.movedAside.empty()) result.message += "; the damaged file was kept as " + Quoted(result.movedAside);
    return result;
  }
  if (!store.Probe()) {
    prefs->problem_ = "Progress cannot be saved: " + store.Cause();
    Log::Error("[Prefs] " + Quoted(file) + " cannot be written: " + store.error);
    if (result.error == OpenError::None) {
      result.error = OpenError::Unwritable;
      result.message = prefs->problem_;
    } else {
      result.message += "; " + prefs->problem_;
    }
  }
  result.prefs = std::move(prefs);
  return result;
}

bool Prefs::Flush() {
  if (!HasPendingChanges()) return true;
  if (store_ && !store_->Write(deletedAll_, dirty_)) {
    problem_ = "Progress cannot be saved: " + store_->Cause();
    return false;
  }
  problem_.clear();
  ForgetChanges();
#if defined(__EMSCRIPTEN__)
  // In the browser the file lives in memory: the page copies it to its
  // persistent storage (IndexedDB) after every write.
  if (store_)
    EM_ASM({
      if (Module["oreworksPersist"]) Module["oreworksPersist"]();
    });
#endif
  return true;
}

}  // namespace platform
