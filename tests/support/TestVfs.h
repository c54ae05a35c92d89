#pragma once
// TestVfs: an SQLite VFS for tests, a shim over the default one that can
// make the disk misbehave:
//
// | mode          | effect                                                         |
// |---------------|----------------------------------------------------------------|
// | readOnly      | the database file opens read-only, as a read-only file would  |
// | writeBudget   | writes succeed until that many bytes were written, then fail |
// |               | with SQLITE_FULL (a disk that fills up); -1: no limit          |
// | PowerCut()    | from then on nothing reaches the disk; Restore() then puts     |
// |               | every file back as it was at its last sync (what a power cut  |
// |               | leaves) and removes the shared-memory index                   |
//
// Registered under Name() (not as the default) while it lives; one at a time.
// Main thread only.
#include <cstdint>
#include <map>
#include <string>

struct sqlite3_vfs;

namespace testing_support {

class TestVfs {
 public:
  static constexpr const char* kName = "oreworks-test";

  TestVfs();
  ~TestVfs();
  TestVfs(const TestVfs&) = delete;
  TestVfs& operator=(const TestVfs&) = delete;

  const char* Name() const { return kName; }

  bool readOnly = false;
  int64_t writeBudget = -1;

  void PowerCut() { dead_ = true; }
  // Writes back what each file held at its last sync (a file never synced
  // since it was created goes away), removes every "-shm" and ends the cut.
  void Restore();
  int Syncs() const { return syncs_; }

  // --- used by the VFS methods ---
  struct File;
  bool Dead() const { return dead_; }
  bool Spend(int64_t bytes);  // false once the write budget is exhausted
  void Synced(const std::string& path, const std::string& bytes);
  void Opened(const std::string& path, bool existed, const std::string& bytes);
  void Deleted(const std::string& path);  // gone for good (a power cut does not bring it back)
  sqlite3_vfs* Real() const { return real_; }

 private:
  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs* vfs_ = nullptr;
  bool dead_ = false;
  int syncs_ = 0;
  // Per file: what a power cut leaves (the content at its last sync); absent: the file would not survive.
  std::map<std::string, std::string> durable_;
  std::map<std::string, bool> seen_;  // every file opened, for Restore
};

}  // namespace testing_support
