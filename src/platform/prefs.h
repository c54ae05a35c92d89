#pragma once
// The preference store: int, float and text values by key, with defaults on a
// miss. Every value lives in memory (loaded once at Open); Set/Delete change
// memory and remember which keys changed; Flush writes those changes to the
// SQLite file in one transaction. Reads never touch the file.
//
// The scene calls Flush at the end of every frame and at quit, so a crash or
// a killed process loses at most the writes of the frame in flight. A power
// cut loses at most what was written since the log was last synced: commits
// run with synchronous=NORMAL, and one commit in every kSyncEveryWrites (or
// after kSyncSeconds) syncs the log, so about 4 s at most.
//
// File (WAL journal), one table:
//   CREATE TABLE prefs(key    TEXT PRIMARY KEY NOT NULL,
//                      type   INTEGER NOT NULL, -- 0 int, 1 float, 2 text
//                      ivalue INTEGER,          -- the int, or the float's IEEE-754 bit pattern
//                      svalue TEXT)             -- the text, byte for byte (NUL bytes kept)
// A float is kept as its bit pattern, not as REAL: SQLite stores NaN as NULL
// and may store an integral REAL as an integer (losing -0.0); the pattern
// reads back bit-exact. Rows of an unknown type are skipped with a warning.
//
// Which files are ours: a missing or empty file (a new store), or an SQLite
// database holding exactly this `prefs` table (other tables beside it are
// left alone). A database without it, or with a `prefs` table of other
// columns, belongs to something else: it is kept aside like a damaged file.
// A database with no schema at all holds nothing and is used as new.
//
// Keeping aside: the file and its -wal, -shm and -journal go, byte for byte
// as they were before SQLite opened them, to "<file>.broken-YYYYmmdd-HHMMSS"
// (the logs with their suffixes after it); the connection is closed without
// a checkpoint, so a foreign log is never replayed into the player's file.
//
// Writable: Open ends with a write transaction (a row written and removed),
// so a read-only file or folder, a full disk or a log that cannot be made
// shows at start: the store still opens with every value loaded, error is
// Unwritable and Problem() names the cause. A full disk at a flush gets one
// more try after the log is checkpointed and truncated.
//
// Locking: Open takes an exclusive flock on the database file itself for the
// store's lifetime (so neither a deleted side file nor a hard link elsewhere
// lets a second copy in); the kernel drops it when the process dies, even by
// SIGKILL. Where the file system has no advisory locks (a browser's), the
// store opens unlocked. The lock's descriptor is closed only after SQLite's
// connection: closing any descriptor of the file would drop SQLite's own
// POSIX locks on it.
//
// Threads: main thread only (the scene's thread). Not thread-safe.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/kept_heap.h"

namespace platform {

class Prefs {
 public:
  enum class OpenError {
    None,        // opened as it was
    Locked,      // held by another running copy of the game; prefs is null
    Unreadable,  // damaged (moved aside, fresh store opened) or cannot be opened at all (prefs null)
    Foreign,     // a database of something else (moved aside, fresh store opened)
    Unwritable,  // opened and loaded, but it cannot be written: see Problem()
  };
  struct OpenOptions {
    const char* vfs = nullptr;  // an SQLite VFS by name (tests); null: the default
  };

  struct OpenResult {
    std::unique_ptr<Prefs> prefs;  // null when the file cannot be used at all
    OpenError error = OpenError::None;
    std::string message;               // for the player when error != None; names the file
    std::filesystem::path movedAside;  // where a damaged file was kept ("<file>.broken-YYYYmmdd-HHMMSS")
  };

  // A store that never touches disk (tests). Flush just forgets the changes.
  static std::unique_ptr<Prefs> InMemory();
  // Opens (creating the folder and the file when missing) and loads every value.
  // A file that is not a database, or a corrupt one, is renamed to
  // "<file>.broken-YYYYmmdd-HHMMSS" (with its -wal beside it), a fresh store is
  // opened and error = Unreadable with movedAside set. Never throws.
  static OpenResult Open(const std::filesystem::path& file, const OpenOptions& options);
  static OpenResult Open(const std::filesystem::path& file) { return Open(file, OpenOptions{}); }
  // dataDir/prefs.db when given, else $XDG_DATA_HOME/oreworks/prefs.db, else
  // $HOME/.local/share/oreworks/prefs.db.
  static std::filesystem::path DefaultFile(const std::optional<std::filesystem::path>& dataDir);

  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  // Reading a key written with another type gives the default.
  int GetInt(std::string_view key, int def = 0) const;
  float GetFloat(std::string_view key, float def = 0) const;
  std::string GetString(std::string_view key, std::string_view def = {}) const;
  const KeptString* FindString(std::string_view key) const;  // null unless a text; valid until the next Set/Delete*

  // Writing a key replaces its value and its type. Writing the value a key
  // already holds changes nothing (no pending change). Overwriting an existing
  // key allocates nothing when a text keeps its length (or shrinks).
  void SetInt(std::string_view key, int v);
  void SetFloat(std::string_view key, float v);
  void SetString(std::string_view key, std::string_view v);
  bool HasKey(std::string_view key) const;  // of any type
  std::vector<std::string> Keys() const;    // every key held, sorted (tools and tests)

  // Every value with its type, sorted by key (a recording keeps the store it
  // started from); Restore replaces the whole store with such a copy.
  struct Value {
    enum class Type : uint8_t { Int, Float, String };
    Type type = Type::Int;
    int32_t i = 0;
    float f = 0;
    std::string s;
  };
  using Snapshot = std::vector<std::pair<std::string, Value>>;
  Snapshot TakeSnapshot() const;
  void Restore(const Snapshot& snapshot);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes every change since the last successful flush in one transaction.
  // True when written, or when nothing changed (then no SQLite call is made).
  // False on failure (disk full, read-only folder, I/O error): the failure is
  // logged with the file and SQLite's reason (once per run of failures), the
  // changes stay pending and the next Flush writes them again.
  bool Flush();
  bool HasPendingChanges() const { return deletedAll_ || !dirty_.empty(); }
  uint64_t WriteCount() const { return writes_; }  // flushes that wrote something, so far
  // For the player, empty while writes succeed: "Progress cannot be saved: "
  // and the cause ("the disk is full", "the file is read-only: PATH", "the
  // folder is read-only: DIR", else SQLite's reason and the file). Set by an
  // unwritable store at Open and by a failed flush; cleared by the next
  // successful one.
  const std::string& Problem() const { return problem_; }

  static constexpr int kSyncEveryWrites = 240;  // commits between two that sync the log
  static constexpr double kSyncSeconds = 4;     // or real seconds since the last synced commit

  const std::filesystem::path& File() const { return file_; }  // empty for in-memory

 private:
  enum class Type : uint8_t { Deleted, Int, Float, String };  // Deleted: removed, awaiting a flush
  struct Entry {
    Type type = Type::Deleted;
    bool dirty = false;  // listed in dirty_
    int32_t i = 0;
    float f = 0;
    KeptString s;  // on the kept heap: a text that grows takes its room there
  };
  struct KeyHash {
    using is_transparent = void;  // lookups by string_view build no std::string
    size_t operator()(std::string_view k) const noexcept { return std::hash<std::string_view>{}(k); }
  };
  // On the kept heap: a key written for the first time in a frame (a level
  // reached) finds its node and key text there.
  using Map = std::unordered_map<KeptString, Entry, KeyHash, std::equal_to<>,
                                 kept_heap::Allocator<std::pair<const KeptString, Entry>>>;
  using Node = Map::value_type;  // node-based map: a Node* stays valid until that key is erased
  struct Store;                  // the SQLite file and its lock (prefs_sqlite.cpp)

  Prefs();
  const Entry* Find(std::string_view key) const;  // null when missing or deleted
  Node& Slot(std::string_view key);               // the key's node, created when missing
  void MarkDirty(Node& node);
  void ForgetChanges();  // after a successful write: clear the change list, erase deleted keys

  std::filesystem::path file_;
  std::unique_ptr<Store> store_;  // null for in-memory
  Map values_;
  KeptVector<Node*> dirty_;  // changed keys since the last successful flush, each once
  bool deletedAll_ = false;  // DeleteAll since the last successful flush (written first)
  uint64_t writes_ = 0;
  std::string problem_;  // see Problem()
};

}  // namespace platform
