/*
 * Appends pieces to a file by one of two routes chosen in Open: a memory mapping, where Append
 * copies and grows through Map, or a stdio stream fed from buffer_. Once a write or a growth
 * fails, failed_ makes later Appends return false until the next Open.
 */
#include "platform/append_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/log.h"

#if defined(__linux__)
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace platform {

bool AppendFile::Open(const std::string& path, std::string* error) {
  Close();
  path_ = path;
  failed_ = false;
  end_ = used_ = 0;
#if defined(__linux__)
  // A shared writable mapping needs read access as well, hence O_RDWR.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ >= 0 && !Map(kFirstMapping)) {
    // Not a file that maps: written out instead, from an empty file again
    // (the room taken for the mapping given back).
    [[maybe_unused]] const int emptied = ::ftruncate(fd_, 0);
    file_ = ::fdopen(fd_, "wb");
    if (!file_) ::close(fd_);
    fd_ = -1;
  }
#else
  file_ = std::fopen(path.c_str(), "wb");
#endif
  if (!IsOpen()) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  if (file_) {
    std::setvbuf(file_, nullptr, _IONBF, 0);  // buffer_ is the buffer
    buffer_ = std::make_unique<char[]>(kBuffer);
  }
  return true;
}

#if defined(__linux__)
bool AppendFile::Map(size_t size) {
  // Extends the file along with its blocks, so each mapped page has file behind it.
  if (::posix_fallocate(fd_, 0, off_t(size)) != 0) return false;
  void* at = map_ ? ::mremap(map_, mapped_, size, MREMAP_MAYMOVE)
                  : ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  // The old mapping is still valid after a failed mremap, so map_ and mapped_ stay unchanged for
  // Close.
  if (at == MAP_FAILED) return false;
  map_ = static_cast<char*>(at);
  mapped_ = size;
  return true;
}
#else
bool AppendFile::Map(size_t) { return false; }
#endif

bool AppendFile::Append(const char* data, size_t size) {
  if (failed_ || !IsOpen()) return false;
  if (map_) {
    // With 1,048,576 bytes mapped and 1,000,000 used, a piece of 100,000 doubles the mapping; a
    // piece larger than that gets exactly the room it needs.
    if (size > mapped_ - end_ && !Map(std::max(2 * mapped_, end_ + size))) {
      failed_ = true;
      Log::Warning(path_ + " stops here: it cannot grow (" + std::strerror(errno) + ")");
      return false;
    }
    std::memcpy(map_ + end_, data, size);
    end_ += size;
    return true;
  }
  // Buffered pieces go out first, which keeps the order when a piece too big for the buffer is
  // written directly.
  if (size > kBuffer - used_ && !Flush()) return false;
  if (size > kBuffer) {
    if (std::fwrite(data, 1, size, file_) != size) failed_ = true;
    return !failed_;
  }
  std::memcpy(buffer_.get() + used_, data, size);
  used_ += size;
  return true;
}

bool AppendFile::Flush() {
  if (!file_ || !used_) return !failed_;
  const bool written = std::fwrite(buffer_.get(), 1, used_, file_) == used_;
  used_ = 0;
  if (!written) failed_ = true;
  return written;
}

void AppendFile::Close() {
#if defined(__linux__)
  if (map_) {
    ::munmap(map_, mapped_);
    map_ = nullptr;
    mapped_ = 0;
    if (::ftruncate(fd_, off_t(end_)) != 0)
      Log::Warning(path_ + " keeps zero bytes past its end: " + std::strerror(errno));
    ::close(fd_);
    fd_ = -1;
  }
#endif
  if (file_) {
    Flush();
    std::fclose(file_);
    file_ = nullptr;
  }
}

}  // namespace platform
