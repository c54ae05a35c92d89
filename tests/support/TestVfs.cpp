/*
 * Wraps SQLite's default VFS: the methods below forward to the real file object, which sits right
 * behind a File header in the same memory block. Write, Truncate, Sync and Delete first ask the
 * owning TestVfs whether the power is off, and if so report success without touching the disk.
 * Open and Sync hand file contents to the owner, which keeps them in memory as the state a power
 * cut would leave. Restore writes those copies back and forgets them, so tracking of a file starts
 * again at its next open.
 */
#include "support/TestVfs.h"

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>

namespace testing_support {

// SQLite allocates the memory and passes it around as sqlite3_file*, so base must stay the first
// member for the cast in Of to hold.
struct TestVfs::File {
  sqlite3_file base;
  TestVfs* owner;
  std::string* path;  // owned; null for temporary files without a name
  // The real VFS's object starts just past this struct; szOsFile, set in the constructor, reserves
  // room for both.
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

namespace {

using File = TestVfs::File;
File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

// Reads through the real methods, so neither the budget nor a power cut affects it. A failed size
// query or an empty file gives an empty string.
std::string Content(sqlite3_file* real) {
  sqlite3_int64 size = 0;
  if (real->pMethods->xFileSize(real, &size) != SQLITE_OK || size <= 0) return {};
  std::string bytes(size_t(size), '\0');
  real->pMethods->xRead(real, bytes.data(), int(size), 0);
  return bytes;
}

int Close(sqlite3_file* f) {
  File* file = Of(f);
  const int rc = file->real()->pMethods ? file->real()->pMethods->xClose(file->real()) : SQLITE_OK;
  // SQLite frees the block without running a destructor, so the path must be deleted by hand here.
  delete file->path;
  file->path = nullptr;
  return rc;
}
int Read(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
  return Of(f)->real()->pMethods->xRead(Of(f)->real(), out, amount, offset);
}
int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
  File* file = Of(f);
  if (file->owner->Dead()) return SQLITE_OK;  // the power is off: nothing reaches the disk
  // A write over the budget is refused whole, with no partial write, and all files of this VFS
  // draw on the same budget.
  if (!file->owner->Spend(amount)) return SQLITE_FULL;
  return file->real()->pMethods->xWrite(file->real(), data, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  File* file = Of(f);
  if (file->owner->Dead()) return SQLITE_OK;
  return file->real()->pMethods->xTruncate(file->real(), size);
}
int Sync(sqlite3_file* f, int flags) {
  File* file = Of(f);
  if (file->owner->Dead()) return SQLITE_OK;
  const int rc = file->real()->pMethods->xSync(file->real(), flags);
  // The snapshot is taken only after the real sync succeeded, and holds the whole file as it reads
  // now.
  if (rc == SQLITE_OK && file->path) file->owner->Synced(*file->path, Content(file->real()));
  return rc;
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Of(f)->real()->pMethods->xFileSize(Of(f)->real(), size); }
int Lock(sqlite3_file* f, int level) { return Of(f)->real()->pMethods->xLock(Of(f)->real(), level); }
int Unlock(sqlite3_file* f, int level) { return Of(f)->real()->pMethods->xUnlock(Of(f)->real(), level); }
int CheckReservedLock(sqlite3_file* f, int* out) {
  return Of(f)->real()->pMethods->xCheckReservedLock(Of(f)->real(), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  return Of(f)->real()->pMethods->xFileControl(Of(f)->real(), op, arg);
}
int SectorSize(sqlite3_file* f) { return Of(f)->real()->pMethods->xSectorSize(Of(f)->real()); }
int DeviceCharacteristics(sqlite3_file* f) { return Of(f)->real()->pMethods->xDeviceCharacteristics(Of(f)->real()); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return Of(f)->real()->pMethods->xShmMap(Of(f)->real(), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Of(f)->real()->pMethods->xShmLock(Of(f)->real(), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { Of(f)->real()->pMethods->xShmBarrier(Of(f)->real()); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Of(f)->real()->pMethods->xShmUnmap(Of(f)->real(), deleteFlag); }
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  *out = nullptr;  // no memory-mapped pages: every read goes through Read
  (void)f, (void)offset, (void)amount;
  return SQLITE_OK;
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
  (void)f, (void)offset, (void)page;
  return SQLITE_OK;
}

// The entries are positional and must follow the order of sqlite3_io_methods. Version 3 tells
// SQLite that the shared-memory methods, which WAL needs, and Fetch and Unfetch are present.
const sqlite3_io_methods kMethods = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    Fetch,
    Unfetch,
};

int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  TestVfs* owner = static_cast<TestVfs*>(vfs->pAppData);
  File* file = Of(f);
  // Stays null until the real open succeeds, because SQLite may call xClose after a failed open
  // when the methods are set.
  file->base.pMethods = nullptr;
  file->owner = owner;
  file->path = nullptr;
  std::memset(file->real(), 0, size_t(owner->Real()->szOsFile));
  // Must be asked before the real open, which may create the file.
  bool existed = false;
  if (name) {
    std::error_code ec;
    existed = std::filesystem::exists(name, ec);
  }
  // Only the main database is downgraded; journals and WAL files keep their flags. CREATE goes
  // too, since it is valid only together with READWRITE.
  if (owner->readOnly && (flags & SQLITE_OPEN_MAIN_DB) && (flags & SQLITE_OPEN_READWRITE)) {
    flags &= ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    flags |= SQLITE_OPEN_READONLY;
  }
  const int rc = owner->Real()->xOpen(owner->Real(), name, file->real(), flags, outFlags);
  if (rc != SQLITE_OK) return rc;
  file->base.pMethods = &kMethods;
  if (name) {
    file->path = new std::string(name);
    // Bytes found at the open count as already durable; a file created here has no durable copy
    // until its first sync.
    owner->Opened(*file->path, existed, existed ? Content(file->real()) : std::string());
  }
  return SQLITE_OK;
}

int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
  TestVfs* owner = static_cast<TestVfs*>(vfs->pAppData);
  if (owner->Dead()) return SQLITE_OK;
  const int rc = owner->Real()->xDelete(owner->Real(), name, syncDir);
  if (rc == SQLITE_OK) owner->Deleted(name);
  return rc;
}
// Answers from the real disk even during a power cut, so a file whose Delete was swallowed still
// exists here.
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  sqlite3_vfs* real = static_cast<TestVfs*>(vfs->pAppData)->Real();
  return real->xAccess(real, name, flags, out);
}
int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  sqlite3_vfs* real = static_cast<TestVfs*>(vfs->pAppData)->Real();
  return real->xFullPathname(real, name, size, out);
}
int Randomness(sqlite3_vfs* vfs, int n, char* out) {
  sqlite3_vfs* real = static_cast<TestVfs*>(vfs->pAppData)->Real();
  return real->xRandomness(real, n, out);
}
int Sleep(sqlite3_vfs* vfs, int micro) {
  sqlite3_vfs* real = static_cast<TestVfs*>(vfs->pAppData)->Real();
  return real->xSleep(real, micro);
}
int CurrentTime(sqlite3_vfs* vfs, double* out) {
  sqlite3_vfs* real = static_cast<TestVfs*>(vfs->pAppData)->Real();
  return real->xCurrentTime(real, out);
}
int GetLastError(sqlite3_vfs* vfs, int n, char* out) {
  sqlite3_vfs* real = static_cast<TestVfs*>(vfs->pAppData)->Real();
  return real->xGetLastError(real, n, out);
}
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
  sqlite3_vfs* real = static_cast<TestVfs*>(vfs->pAppData)->Real();
  return real->xCurrentTimeInt64(real, out);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace

TestVfs::TestVfs() {
  real_ = sqlite3_vfs_find(nullptr);
  vfs_ = new sqlite3_vfs{};
  vfs_->iVersion = 2;
  // SQLite allocates this many bytes per file, enough for the header and the real object behind
  // it.
  vfs_->szOsFile = int(sizeof(File)) + real_->szOsFile;
  vfs_->mxPathname = real_->mxPathname;
  vfs_->zName = kName;
  vfs_->pAppData = this;
  vfs_->xOpen = Open;
  vfs_->xDelete = Delete;
  vfs_->xAccess = Access;
  vfs_->xFullPathname = FullPathname;
  vfs_->xRandomness = Randomness;
  vfs_->xSleep = Sleep;
  vfs_->xCurrentTime = CurrentTime;
  vfs_->xGetLastError = GetLastError;
  vfs_->xCurrentTimeInt64 = CurrentTimeInt64;
  // Zero keeps the real VFS as the default, so only connections that ask for this name come here.
  sqlite3_vfs_register(vfs_, 0);
}

// Connections using this VFS must be closed first, as they hold pointers to vfs_ and to this
// object.
TestVfs::~TestVfs() {
  sqlite3_vfs_unregister(vfs_);
  delete vfs_;
}

// A negative budget means no limit. With 100 left, a write of 60 leaves 40; a second write of 60
// fails and sets the budget to 0, so later non-empty writes fail too, even small ones.
bool TestVfs::Spend(int64_t bytes) {
  if (writeBudget < 0) return true;
  if (writeBudget < bytes) {
    writeBudget = 0;
    return false;
  }
  writeBudget -= bytes;
  return true;
}

void TestVfs::Synced(const std::string& path, const std::string& bytes) {
  ++syncs_;
  durable_[path] = bytes;
}

// Only the first open sets the baseline. If a file held "A", got an unsynced "B" and was reopened,
// taking its content again would wrongly make "B" durable.
void TestVfs::Opened(const std::string& path, bool existed, const std::string& bytes) {
  if (seen_.count(path)) return;
  seen_[path] = true;
  if (existed) durable_[path] = bytes;
}

void TestVfs::Deleted(const std::string& path) { durable_.erase(path); }

// Goes by seen_ rather than durable_, so files that were never synced, or were deleted, are found
// and removed as well.
void TestVfs::Restore() {
  for (const auto& [path, unused] : seen_) {
    std::error_code ec;
    if (auto it = durable_.find(path); it != durable_.end())
      WriteFile(path, it->second);
    else
      std::filesystem::remove(path, ec);
    // The real VFS creates this file itself, so it never passes through Open and is not in seen_.
    // Most paths have none, and the error code absorbs that.
    std::filesystem::remove(path + "-shm", ec);
  }
  // The write budget, the read-only switch and the sync count keep their values.
  seen_.clear();
  durable_.clear();
  dead_ = false;
}

}  // namespace testing_support
