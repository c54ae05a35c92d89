// The preference store's file: the lock, the SQLite connection, loading at
// Open, one transaction per Flush, and moving a damaged file aside.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>

#include "platform/log.h"
#include "platform/prefs.h"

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

Prefs::OpenResult Failure(Prefs::OpenError error, std::string message) {
  Prefs::OpenResult r;
  r.error = error;
  r.message = std::move(message);
  return r;
}

}  // namespace

struct Prefs::Store {
  std::filesystem::path file;
  int lockFd = -1;
  sqlite3* db = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* erase = nullptr;
  sqlite3_stmt* eraseAll = nullptr;
  std::string error;       // SQLite's reason for the last failed call
  int failures = 0;        // failed flushes in a row
  std::string lastLogged;  // reason last logged, so a disk that stays full logs once

  ~Store() {
    Disconnect();
    if (lockFd >= 0) ::close(lockFd);
  }

  // Takes "<file>.lock". False with `error` set; `locked` tells another holder from an I/O failure.
  bool Lock(bool& locked) {
    std::filesystem::path lockFile = WithSuffix(file, ".lock");
    lockFd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd < 0) {
      error = "cannot create the lock file " + Quoted(lockFile) + ": " + std::strerror(errno);
      return false;
    }
    int rc;
    do rc = ::flock(lockFd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0) return true;
    locked = errno == EWOULDBLOCK;
    error = std::strerror(errno);
    return false;
  }

  // Whether the file is missing, empty or starts with SQLite's header. Checked
  // before SQLite opens it: SQLite deletes a log it cannot use when it closes,
  // and the log of a damaged file is kept with it.
  bool LooksLikeDatabase() {
    static constexpr char kHeader[] = "SQLite format 3";  // 16 bytes with its NUL
    char head[sizeof kHeader] = {};
    std::ifstream in(file, std::ios::binary);
    in.read(head, sizeof head);
    if (in.gcount() == 0 || std::memcmp(head, kHeader, sizeof head) == 0) return true;
    error = "it does not start with the header of an SQLite database";
    return false;
  }

  // Opens the connection, sets it up and loads every row into `values`.
  // Returns SQLite's code (SQLITE_OK on success) with `error` set on failure.
  int Connect(Map& values) {
    int rc =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) return Fail(rc);
    if ((rc = SetUp()) != SQLITE_OK) return rc;
    if ((rc = Load(values)) != SQLITE_OK) return rc;
    return PrepareAll();
  }

  void Disconnect() {
    for (sqlite3_stmt** s : {&begin, &commit, &rollback, &upsert, &erase, &eraseAll}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    sqlite3_close(db);
    db = nullptr;
  }

  int Fail(int rc) {
    error = std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + " (SQLite code " + std::to_string(rc) + ")";
    return rc;
  }

  int Exec(const char* sql) {
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? rc : Fail(rc);
  }

  int SetUp() {
    sqlite3_extended_result_codes(db, 1);
    // A file that is not a database fails here, at the first read of its header.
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
    if ((rc = Exec("PRAGMA synchronous=NORMAL")) != SQLITE_OK) return rc;
    return Exec(kSchema);
  }

  int Load(Map& values) {
    sqlite3_stmt* rows = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, type, ivalue, svalue FROM prefs", -1, &rows, nullptr);
    if (rc != SQLITE_OK) return Fail(rc);
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW) LoadRow(rows, values);
    if (rc != SQLITE_DONE) Fail(rc);
    sqlite3_finalize(rows);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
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
      e.s = text(3);
    } else {
      Log::Warning("[Prefs] skipped the malformed value of '" + key + "' in " + Quoted(file));
      return;
    }
    values.insert_or_assign(std::move(key), std::move(e));
  }

  int Prepare(const char* sql, sqlite3_stmt*& stmt) {
    int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    return rc == SQLITE_OK ? rc : Fail(rc);
  }

  int PrepareAll() {
    const std::pair<const char*, sqlite3_stmt**> statements[] = {
        {"BEGIN", &begin},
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

  // Runs a bound statement to completion and resets it. False with `error` set.
  bool Step(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) Fail(rc);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE;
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

  bool WriteAll(bool deletedAll, const std::vector<Node*>& dirty) {
    if (!Step(begin)) return false;
    if (deletedAll && !Step(eraseAll)) return false;
    for (const Node* node : dirty)
      if (!WriteRow(*node)) return false;
    return Step(commit);
  }

  bool Write(bool deletedAll, const std::vector<Node*>& dirty) {
    if (WriteAll(deletedAll, dirty)) {
      if (failures > 0)
        Log::Info("[Prefs] saved to " + Quoted(file) + " again after " + std::to_string(failures) + " failed attempts");
      failures = 0;
      lastLogged.clear();
      return true;
    }
    // A failed COMMIT (or a statement error) can leave the transaction open.
    if (!sqlite3_get_autocommit(db)) {
      sqlite3_step(rollback);
      sqlite3_reset(rollback);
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

  // Renames the damaged file (and its write-ahead log) to a kept name. Empty on failure.
  std::filesystem::path MoveAside() {
    std::filesystem::path aside = BrokenName(file);
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    if (ec) {
      error += "; moving it aside failed: " + ec.message();
      return {};
    }
    // A log left beside a fresh file could be replayed into it, so it goes with the file.
    for (std::string_view suffix : {"-wal", "-journal"})
      if (std::filesystem::exists(WithSuffix(file, suffix), ec))
        std::filesystem::rename(WithSuffix(file, suffix), WithSuffix(aside, suffix), ec);
    std::filesystem::remove(WithSuffix(file, "-shm"), ec);  // an index of the log, rebuilt on demand
    return aside;
  }
};

Prefs::Prefs() = default;

Prefs::~Prefs() {
  // A last chance for changes nobody flushed (the scene flushes at quit).
  if (store_ && HasPendingChanges()) Flush();
}

Prefs::OpenResult Prefs::Open(const std::filesystem::path& file) {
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
  bool locked = false;
  if (!store.Lock(locked)) {
    if (locked)
      return Failure(OpenError::Locked, "the preference file " + Quoted(file) +
                                            " is in use by another running copy of Oreworks; close it and try again");
    return Failure(OpenError::Unreadable, "cannot lock the preference file " + Quoted(file) + ": " + store.error);
  }

  OpenResult result;
  int rc = store.LooksLikeDatabase() ? store.Connect(prefs->values_) : SQLITE_NOTADB;
  if (IsDamaged(rc)) {
    std::string reason = store.error;
    store.Disconnect();
    prefs->values_.clear();
    result.movedAside = store.MoveAside();
    if (result.movedAside.empty())
      return Failure(OpenError::Unreadable, "the preference file " + Quoted(file) + " is damaged (" + store.error +
                                                ") and could not be kept aside; it was left untouched");
    result.error = OpenError::Unreadable;
    result.message = "the preference file " + Quoted(file) + " was damaged (" + reason + "); it was kept as " +
                     Quoted(result.movedAside) + " and the game starts with fresh progress";
    rc = store.Connect(prefs->values_);
  }
  if (rc != SQLITE_OK) {
    result.error = OpenError::Unreadable;
    result.message = "cannot open the preference file " + Quoted(file) + ": " + store.error;
    if (!result.movedAside.empty()) result.message += "; the damaged file was kept as " + Quoted(result.movedAside);
    return result;
  }
  result.prefs = std::move(prefs);
  return result;
}

bool Prefs::Flush() {
  if (!HasPendingChanges()) return true;
  if (store_ && !store_->Write(deletedAll_, dirty_)) return false;
  ForgetChanges();
  return true;
}

}  // namespace platform
